// Bindings of ZeltaEngine.AnimationCurve: a keyframe curve, a native record owned by its managed object.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// Managed keys are four floats in the native order and cross bytewise.
static_assert(sizeof(Keyframe) == 4 * sizeof(float));

// Gives managed AnimationCurve objects their native keyframe record and the calls that work on it.
// Init creates the record and Cleanup releases it; between the two, each call fetches the record
// from the managed object and raises if there is none. Calls that name a key also check its index
// before the curve is touched. Whole key arrays are copied as raw bytes both ways, and arrays
// coming in are sorted by time before use.
AnimationCurve& ResolveCurve(MonoObject* self)
{
    AnimationCurve* curve =
        self != nullptr ? static_cast<AnimationCurve*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (curve == nullptr)
        RaiseNullException("%s", "");
    return *curve;
}

// A negative index raises before the curve is looked at; one past the keys after.
AnimationCurve& ResolveCurveAtKey(MonoObject* self, int index)
{
    // Because this comes first, an index of -1 on a null curve raises the index error, not the
    // null one.
    if (index < 0)
        RaiseIndexOutOfRangeException("%s", "");
    AnimationCurve& curve = ResolveCurve(self);
    // With 3 keys, 0 to 2 pass and 3 raises; on an empty curve no index passes.
    if (index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("%s", "");
    return curve;
}

// Keys a script sets may carry NaN times: they sort after every number, so that the sort's order
// stays strict and the keys stay in the array.
bool KeyTimeBefore(const Keyframe& a, const Keyframe& b)
{
    // With b NaN, a comes first only if it is a number, and two NaNs count as equal. With only a
    // NaN, the comparison below is false. Times 2, NaN, 1 thus sort to 1, 2, NaN.
    if (std::isnan(b.time))
        return !std::isnan(a.time);
    return a.time < b.time;
}

// Replaces all the keys, whatever their order in the managed array. A count of zero leaves the
// curve empty. The sort is not stable, so keys with equal times may end up in either order.
void SetCurveKeys(AnimationCurve& curve, MonoArray* keys)
{
    const int count = GetScriptingArraySizeOrZero(keys);
    dynamic_array<Keyframe>& stored = curve.GetKeys();
    // The new slots hold no meaningful values until the copy below fills all of them.
    stored.resize_uninitialized(size_t(count));
    if (count > 0)
        std::memcpy(stored.data(), GetScriptingArrayStart(keys), size_t(count) * sizeof(Keyframe));
    curve.InvalidateCache();
    std::sort(stored.begin(), stored.end(), KeyTimeBefore);
    // The sort moves keys directly in the curve's array, behind the curve's back, so whatever it
    // cached must be dropped once the order is final.
    curve.InvalidateCache();
}

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve& curve = InitNativeRecord<AnimationCurve>(self, kMemAnimation);
    // A null array leaves the new record as it was made, while an empty one still goes through
    // SetCurveKeys.
    if (keys != nullptr)
        SetCurveKeys(curve, keys);
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    // The memory label must stay the one Init used, since the record was allocated under it.
    CleanupNativeRecord<AnimationCurve>(self, kMemAnimation);
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return ResolveCurve(self).Evaluate(time);
}

// Takes a bare time and value and lets the curve smooth the key; AddKey_Internal below passes a
// complete Keyframe, tangents included, to plain AddKey.
int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    return ResolveCurve(self).AddKeyAndSmooth(time, value);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key)
{
    return ResolveCurve(self).AddKey(*key);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key)
{
    return ResolveCurveAtKey(self, index).MoveKey(index, *key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    // The end of the range is exclusive: key 2 is removed as 2 to 3. The index check has already
    // kept index + 1 within the key count.
    ResolveCurveAtKey(self, index).RemoveKeys(index, index + 1);
}

int AnimationCurve_Get_length(MonoObject* self)
{
    return ResolveCurve(self).GetKeyCount();
}

// Returned by value, so it too depends on the managed key having the native layout of four floats,
// 16 bytes.
Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index)
{
    return ResolveCurveAtKey(self, index).GetKey(index);
}

// Gives the script a fresh array on each call, so edits to it reach the curve only through
// SetKeys. A curve without keys yields an empty array, not null.
MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = ResolveCurve(self);
    const int count = curve.GetKeyCount();
    MonoArray* keys = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().keyframe, count);
    // A plain byte copy will do because a key holds only floats, with no managed references for
    // the garbage collector to track.
    if (count > 0)
        std::memcpy(GetScriptingArrayStart(keys), curve.GetKeys().data(), size_t(count) * sizeof(Keyframe));
    return keys;
}

void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    SetCurveKeys(ResolveCurve(self), keys);
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    ResolveCurveAtKey(self, index).SmoothTangents(index, weight);
}

// The managed wrap modes are the curve's infinity settings: pre applies before the first key and
// post after the last. Values pass through as integers, unchecked here.
int AnimationCurve_Get_preWrapMode(MonoObject* self)
{
    return ResolveCurve(self).GetPreInfinity();
}

void AnimationCurve_Set_preWrapMode(MonoObject* self, int value)
{
    ResolveCurve(self).SetPreInfinity(value);
}

int AnimationCurve_Get_postWrapMode(MonoObject* self)
{
    return ResolveCurve(self).GetPostInfinity();
}

void AnimationCurve_Set_postWrapMode(MonoObject* self, int value)
{
    ResolveCurve(self).SetPostInfinity(value);
}

const char* const kAnimationCurveBindingNames[] = {
    "ZeltaEngine.AnimationCurve::Init",
    "ZeltaEngine.AnimationCurve::Cleanup",
    "ZeltaEngine.AnimationCurve::Evaluate",
    "ZeltaEngine.AnimationCurve::AddKey",
    "ZeltaEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
    "ZeltaEngine.AnimationCurve::INTERNAL_CALL_MoveKey",
    "ZeltaEngine.AnimationCurve::RemoveKey",
    "ZeltaEngine.AnimationCurve::get_length",
    "ZeltaEngine.AnimationCurve::GetKey_Internal",
    "ZeltaEngine.AnimationCurve::GetKeys",
    "ZeltaEngine.AnimationCurve::SetKeys",
    "ZeltaEngine.AnimationCurve::SmoothTangents",
    "ZeltaEngine.AnimationCurve::get_preWrapMode",
    "ZeltaEngine.AnimationCurve::set_preWrapMode",
    "ZeltaEngine.AnimationCurve::get_postWrapMode",
    "ZeltaEngine.AnimationCurve::set_postWrapMode",
    nullptr,
};

// Same order as the names above; the entries are untyped, so a function placed at the wrong index
// would be called with another method's arguments.
const void* const kAnimationCurveBindingFunctions[] = {
    BINDING_FUNCTION(AnimationCurve_CUSTOM_Init),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_Cleanup),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_Evaluate),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_AddKey),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_RemoveKey),
    BINDING_FUNCTION(AnimationCurve_Get_length),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_GetKey_Internal),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_GetKeys),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_SetKeys),
    BINDING_FUNCTION(AnimationCurve_CUSTOM_SmoothTangents),
    BINDING_FUNCTION(AnimationCurve_Get_preWrapMode),
    BINDING_FUNCTION(AnimationCurve_Set_preWrapMode),
    BINDING_FUNCTION(AnimationCurve_Get_postWrapMode),
    BINDING_FUNCTION(AnimationCurve_Set_postWrapMode),
    nullptr,
};
static_assert(std::size(kAnimationCurveBindingNames) == std::size(kAnimationCurveBindingFunctions));
} // namespace

void RegisterAnimationCurveBindings()
{
    RegisterInternalCallTable(kAnimationCurveBindingNames, kAnimationCurveBindingFunctions);
}
