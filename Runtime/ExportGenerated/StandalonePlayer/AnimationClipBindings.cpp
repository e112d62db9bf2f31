// Bindings of ZeltaEngine.AnimationClip: clips scripts make, their range, curves and events.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <iterator>

namespace
{
// Lets managed scripts create and edit native animation clips. Most bindings turn the managed self
// into its clip through ResolveClip and forward one call; creation instead makes a clip and ties
// it to the wrapper the script already holds. SetCurve and AddEvent also unpack other managed
// arguments, and check those before they look at self. The two tables at the end pair each managed
// name with its function by position, and RegisterAnimationClipBindings hands both over together.
AnimationClip& ResolveClip(MonoObject* self)
{
    return ResolveSelf<AnimationClip>(self);
}

void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* self)
{
    // The wrapper is checked before Produce, so if it is refused there is no new clip left without
    // an owner.
    RequireWrapperToConnect(self);
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->Reset();
    // Connected before the awake call, so the clip already has its managed twin when AwakeFromLoad
    // runs.
    ConnectScriptingWrapperToObject(self, clip);
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Gives the end of the clip's range, not end minus start: a range from 0.5 to 2 yields 2. The
// function table uses this for get_stopTime as well, so a change here alters both properties.
float AnimationClip_Get_length(MonoObject* self)
{
    return ResolveClip(self).GetRange().second;
}

float AnimationClip_Get_startTime(MonoObject* self)
{
    return ResolveClip(self).GetRange().first;
}

float AnimationClip_Get_frameRate(MonoObject* self)
{
    return ResolveClip(self).GetSampleRate();
}

int AnimationClip_Get_wrapMode(MonoObject* self)
{
    return ResolveClip(self).GetWrapMode();
}

void AnimationClip_Set_wrapMode(MonoObject* self, int value)
{
    ResolveClip(self).SetWrapMode(value);
}

void AnimationClip_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = ResolveClip(self).GetBounds();
}

// Bounds cross by pointer in both directions: the getter writes into storage the caller supplies,
// and this setter reads from it.
void AnimationClip_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    ResolveClip(self).SetBounds(*value);
}

// Maps the managed type to a native class ID, plus a script when that ID is MonoBehaviour's,
// because the ID alone can't tell one script class from another. A null curve is not an error
// here: it goes on to the clip as a null pointer.
void AnimationClip_CUSTOM_SetCurve(MonoObject* self, MonoString* relativePath, MonoObject* type,
                                   MonoString* propertyName, MonoObject* curve)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    MonoClass* klass = ScriptingTypeRegistry::GetTypeFromReflectionType(type);
    const int classID = IsObjectOrScriptableObjectType(klass);
    MonoScript* script = nullptr;
    if (classID == ClassID(MonoBehaviour))
    {
        script = MonoScriptManager::FindRuntimeScript(klass);
        // A script class without a MonoScript is only logged, not raised, and the clip stays as it
        // was. Self has not been resolved yet at this point.
        if (script == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
    }
    AnimationClip& clip = ResolveClip(self);
    const AnimationCurve* native =
        curve != nullptr ? static_cast<const AnimationCurve*>(GetNativePointerFromScriptingObject(curve))
                         : nullptr;
    clip.SetCurve(ScriptingStringToCpp(relativePath), classID, script, ScriptingStringToCpp(propertyName),
                  native);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    ResolveClip(self).EnsureQuaternionContinuity();
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    ResolveClip(self).ClearCurves();
}

// The clip keeps a copy of the event.
void AnimationClip_CUSTOM_AddEvent(MonoObject* self, MonoObject* event)
{
    const AnimationEvent* native =
        event != nullptr ? static_cast<const AnimationEvent*>(GetNativePointerFromScriptingObject(event))
                         : nullptr;
    // Catches both a null event and a managed event without a native record. The dereference below
    // relies on the raise not returning.
    if (native == nullptr)
        RaiseNullException("(null)");
    ResolveClip(self).AddEvent(*native);
}

const char* const kAnimationClipBindingNames[] = {
    "ZeltaEngine.AnimationClip::Internal_CreateAnimationClip",
    "ZeltaEngine.AnimationClip::get_length",
    "ZeltaEngine.AnimationClip::get_startTime",
    "ZeltaEngine.AnimationClip::get_stopTime",
    "ZeltaEngine.AnimationClip::get_frameRate",
    "ZeltaEngine.AnimationClip::get_wrapMode",
    "ZeltaEngine.AnimationClip::set_wrapMode",
    "ZeltaEngine.AnimationClip::INTERNAL_get_localBounds",
    "ZeltaEngine.AnimationClip::INTERNAL_set_localBounds",
    "ZeltaEngine.AnimationClip::SetCurve",
    "ZeltaEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
    "ZeltaEngine.AnimationClip::INTERNAL_CALL_ClearCurves",
    "ZeltaEngine.AnimationClip::AddEvent",
    nullptr,
};

// Entry n here serves name n above, so insert, move or remove in both tables at once. Entries are
// untyped pointers: the compiler checks no signature against the managed declaration.
const void* const kAnimationClipBindingFunctions[] = {
    BINDING_FUNCTION(AnimationClip_CUSTOM_Internal_CreateAnimationClip),
    BINDING_FUNCTION(AnimationClip_Get_length),
    BINDING_FUNCTION(AnimationClip_Get_startTime),
    BINDING_FUNCTION(AnimationClip_Get_length),
    BINDING_FUNCTION(AnimationClip_Get_frameRate),
    BINDING_FUNCTION(AnimationClip_Get_wrapMode),
    BINDING_FUNCTION(AnimationClip_Set_wrapMode),
    BINDING_FUNCTION(AnimationClip_CUSTOM_INTERNAL_get_localBounds),
    BINDING_FUNCTION(AnimationClip_CUSTOM_INTERNAL_set_localBounds),
    BINDING_FUNCTION(AnimationClip_CUSTOM_SetCurve),
    BINDING_FUNCTION(AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity),
    BINDING_FUNCTION(AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves),
    BINDING_FUNCTION(AnimationClip_CUSTOM_AddEvent),
    nullptr,
};
// Compares only the lengths, closing null included; two swapped entries would still compile.
static_assert(std::size(kAnimationClipBindingNames) == std::size(kAnimationClipBindingFunctions));
} // namespace

void RegisterAnimationClipBindings()
{
    RegisterInternalCallTable(kAnimationClipBindingNames, kAnimationClipBindingFunctions);
}
