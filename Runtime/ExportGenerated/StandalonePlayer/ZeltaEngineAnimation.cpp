// Bindings of the legacy animation classes. AnimationEvent and AnimationCurve are native records owned by
// their managed objects; AnimationClip and Animation are engine objects; an AnimationState belongs to its
// component, and its one managed twin finds it through the state's scripting slot.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// Managed keys are four floats in the native order and cross bytewise.
static_assert(sizeof(Keyframe) == 4 * sizeof(float));

// ---- AnimationState twins -----------------------------------------------------------------------------------

MonoObject* StateToScriptingObject(AnimationState* state)
{
    // No state becomes a null managed object instead of an exception. GetState and the queued-play
    // bindings pass their results straight through here, so a script sees null when the component
    // gives no state; GetStateAtIndex tests for null itself and raises.
    if (state == nullptr)
        return nullptr;
    // The managed object is kept in the state's scripting slot, so repeated calls for one state
    // hand back the same object, and scripts can compare states by reference. ResolveState makes
    // the opposite trip, from the managed object back to the slot.
    return GetOrCreateCachedScriptingWrapper(state->GetScriptingSlot(),
                                             GetMonoManager().GetCommonClasses().animationState);
}

// ---- AnimationEvent ----------------------------------------------------------------------------------------

const char kEventOutOfScope[] = "Animation Event is out of scope";

// The managed event's source code: 1 for an event a script made.
bool IsScriptMadeEvent(MonoObject* self)
{
    // Looked up once, on the first call, and kept for the rest of the run, so the common classes
    // must be loaded before any event is checked. For a reference type Mono counts the offset from
    // the start of the object, header included, which is why it is added to self directly.
    static const int offset = int(mono_field_get_offset(
        mono_class_get_field_from_name(GetMonoManager().GetCommonClasses().animationEvent, "m_Source")));
    // A raw read of the managed field: m_Source must stay a 32-bit integer with this name on the
    // managed side, and self must not be null.
    return *reinterpret_cast<const SInt32*>(reinterpret_cast<const char*>(self) + offset) == 1;
}

// A null reference and a managed event with no native record raise the same message. The
// dereference below relies on the raise not returning.
AnimationEvent& ResolveEvent(MonoObject* self)
{
    AnimationEvent* event =
        self != nullptr ? static_cast<AnimationEvent*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (event == nullptr)
        RaiseNullException("%s", kEventOutOfScope);
    return *event;
}

// An event playback handed to a script belongs to the clip: the script may only read it.
void CheckEventWritable(MonoObject* self)
{
    // A null self is let through because IsScriptMadeEvent would read memory at that address;
    // ResolveEvent, which the setters call next, raises for it.
    if (self != nullptr && !IsScriptMadeEvent(self))
        RaiseZeltaException("AnimationEvents sent by an Animation Event callback may not modify the "
                            "AnimationEvent data");
}

// Every setter of an event field comes through here or repeats its two steps. The write check runs
// first, so an event from playback, with a source other than 1, is refused with the message about
// callbacks even if its native record is gone.
AnimationEvent& ResolveWritableEvent(MonoObject* self)
{
    CheckEventWritable(self);
    return ResolveEvent(self);
}

// The native record is allocated under kMemAnimation, and AnimationEvent_CUSTOM_Destroy names the
// same label. The two have to be changed together.
void AnimationEvent_CUSTOM_Create(MonoObject* self)
{
    InitNativeRecord<AnimationEvent>(self, kMemAnimation);
}

void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    CleanupNativeRecord<AnimationEvent>(self, kMemAnimation);
}

// Bound under two names, get_data and get_stringParameter, so both managed properties read the one
// native string. The text crosses as a C string and so ends at its first null character.
MonoString* AnimationEvent_Get_stringParameter(MonoObject* self)
{
    return ScriptingStringNew(ResolveEvent(self).data.c_str());
}

void AnimationEvent_Set_stringParameter(MonoObject* self, MonoString* value)
{
    // Resolved in a statement of its own, so that a refused or missing event raises before any
    // string is converted. Written as one assignment, C++17 would evaluate the right side first
    // and a temporary string would already exist when the raise happens.
    AnimationEvent& event = ResolveWritableEvent(self);
    event.data = ScriptingStringToCpp(value);
}

float AnimationEvent_Get_floatParameter(MonoObject* self)
{
    return ResolveEvent(self).floatParameter;
}

void AnimationEvent_Set_floatParameter(MonoObject* self, float value)
{
    ResolveWritableEvent(self).floatParameter = value;
}

int AnimationEvent_Get_intParameter(MonoObject* self)
{
    return ResolveEvent(self).intParameter;
}

void AnimationEvent_Set_intParameter(MonoObject* self, int value)
{
    ResolveWritableEvent(self).intParameter = value;
}

// The options cross as a plain integer in both directions; neither this getter nor the setter
// checks the value against a set of known options.
int AnimationEvent_Get_messageOptions(MonoObject* self)
{
    return ResolveEvent(self).messageOptions;
}

void AnimationEvent_Set_messageOptions(MonoObject* self, int value)
{
    ResolveWritableEvent(self).messageOptions = value;
}

float AnimationEvent_Get_time(MonoObject* self)
{
    return ResolveEvent(self).time;
}

// Changes the script's own record and nothing else. Since AddEvent gives the clip a copy, setting
// the time of an event after it was added does not move the one in the clip; the same holds for
// the other setters.
void AnimationEvent_Set_time(MonoObject* self, float value)
{
    ResolveWritableEvent(self).time = value;
}

MonoString* AnimationEvent_Get_functionName(MonoObject* self)
{
    return ScriptingStringNew(ResolveEvent(self).functionName.c_str());
}

void AnimationEvent_Set_functionName(MonoObject* self, MonoString* value)
{
    // The same order as in the stringParameter setter: the event is checked and resolved before
    // the managed string is converted.
    AnimationEvent& event = ResolveWritableEvent(self);
    event.functionName = ScriptingStringToCpp(value);
}

// The record holds a reference by instance ID, not a pointer, so the managed object is looked up
// anew from the ID at each read.
MonoObject* AnimationEvent_Get_objectReferenceParameter(MonoObject* self)
{
    return PPtrToScriptingObject(ResolveEvent(self).objectReferenceParameter.GetInstanceID());
}

// A null or destroyed object stores 0.
void AnimationEvent_Set_objectReferenceParameter(MonoObject* self, MonoObject* value)
{
    // The two steps of ResolveWritableEvent are written out here so that the value is resolved
    // between them. A read-only event is therefore refused before the value is looked at, while a
    // null event raises only after it.
    CheckEventWritable(self);
    Object* object = ResolveScriptingWrapper(value, ClassID(Object));
    ResolveEvent(self).objectReferenceParameter.SetInstanceID(object != nullptr ? object->GetInstanceID() : 0);
}

// An event whose stateSender is null, one that no state has sent, gives null here. The table binds
// no setter for this property, so a script cannot assign a sender.
MonoObject* AnimationEvent_Get_animationState(MonoObject* self)
{
    return StateToScriptingObject(ResolveEvent(self).stateSender);
}

// ---- AnimationClip -----------------------------------------------------------------------------------------

AnimationClip& ResolveClip(MonoObject* self)
{
    return ResolveSelf<AnimationClip>(self);
}

// Runs from the managed constructor side: self exists already and gets its native clip here. The
// order matters, because AwakeFromLoad comes last and so sees a clip that is reset to defaults and
// already tied to its wrapper.
void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* self)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->Reset();
    ConnectScriptingWrapperToObject(self, clip);
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// This is the end of the clip's range, not the end minus the start: a clip whose range runs from 1
// to 3 reports 3, with a startTime of 1. The table binds get_stopTime to this function too, so
// length and stopTime are equal.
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

// The bounds are written through a pointer the managed caller supplies instead of being returned.
// The managed struct is treated as a native AABB, here and in the setter, so the two layouts must
// stay the same.
void AnimationClip_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = ResolveClip(self).GetBounds();
}

void AnimationClip_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    ResolveClip(self).SetBounds(*value);
}

// The checks run in a fixed order: the type, then the script class if one is needed, then the
// clip. The strings are converted last, as arguments, when nothing in this function can raise any
// more for the type or the clip.
void AnimationClip_CUSTOM_SetCurve(MonoObject* self, MonoString* relativePath, MonoObject* type,
                                   MonoString* propertyName, MonoObject* curve)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    MonoClass* klass = ScriptingTypeRegistry::GetTypeFromReflectionType(type);
    // Despite its name the call yields a class ID, not a yes or no. The ID tells the clip which
    // kind of object the curve animates.
    const int classID = IsObjectOrScriptableObjectType(klass);
    MonoScript* script = nullptr;
    if (classID == ClassID(MonoBehaviour))
    {
        // All script classes share the MonoBehaviour class ID, so the ID alone cannot tell them
        // apart and the MonoScript has to go along with it. For built-in classes script stays
        // null.
        script = MonoScriptManager::FindRuntimeScript(klass);
        if (script == nullptr)
        {
            // An unknown script class is logged and the call returns without raising, so the
            // managed caller carries on and the clip is left as it was. The clip has not been
            // resolved yet, so a destroyed clip goes unnoticed on this path.
            ErrorString("The script class couldn't be found");
            return;
        }
    }
    AnimationClip& clip = ResolveClip(self);
    // A null curve is not an error here: it reaches SetCurve as a null pointer, and so does a
    // managed curve that has no native record. That differs from AddEvent, which raises for a null
    // event.
    const AnimationCurve* native =
        curve != nullptr ? static_cast<const AnimationCurve*>(GetNativePointerFromScriptingObject(curve)) : nullptr;
    clip.SetCurve(ScriptingStringToCpp(relativePath), classID, script, ScriptingStringToCpp(propertyName), native);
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
    // The event is examined before the clip, so a null event raises even when the clip is
    // destroyed as well. The test below covers both a null reference and a managed event with no
    // native record.
    const AnimationEvent* native =
        event != nullptr ? static_cast<const AnimationEvent*>(GetNativePointerFromScriptingObject(event)) : nullptr;
    if (native == nullptr)
        RaiseNullException("(null)");
    ResolveClip(self).AddEvent(*native);
}

// ---- AnimationCurve ----------------------------------------------------------------------------------------

AnimationCurve& ResolveCurve(MonoObject* self)
{
    // As with events, a null reference and a curve without its native record are treated alike,
    // and the reference returned stays valid only as long as that record lives.
    AnimationCurve* curve =
        self != nullptr ? static_cast<AnimationCurve*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (curve == nullptr)
        RaiseNullException("%s", "");
    return *curve;
}

// A negative index raises before the curve is looked at; one past the keys after.
AnimationCurve& ResolveCurveAtKey(MonoObject* self, int index)
{
    if (index < 0)
        RaiseIndexOutOfRangeException("%s", "");
    AnimationCurve& curve = ResolveCurve(self);
    // Valid indices run from 0 to the key count minus one: with three keys, 2 passes and 3 raises.
    // Callers can then use the index with no check of their own. An empty curve refuses every
    // index.
    if (index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("%s", "");
    return curve;
}

// Keys a script sets may carry NaN times: they sort after every number, so that the sort's order
// stays strict and the keys stay in the array.
bool KeyTimeBefore(const Keyframe& a, const Keyframe& b)
{
    // With a at NaN and b at 1 this gives false, with the two swapped it gives true, and with both
    // at NaN it gives false, so NaN keys count as equal to each other. A bare less-than would make
    // NaN equal to every number, which breaks the ordering std::sort requires and makes its
    // behavior undefined.
    if (std::isnan(b.time))
        return !std::isnan(a.time);
    return a.time < b.time;
}

// Replaces all keys with the contents of the managed array, used both when a curve is created and
// when a script assigns its keys. Scripts may pass keys in any order: times 2, 0, NaN, 1 end up as
// 0, 1, 2, NaN. Keys with equal times are all kept, but their order among themselves is
// unspecified, since std::sort is not stable.
void SetCurveKeys(AnimationCurve& curve, MonoArray* keys)
{
    // A null array counts as empty, so the curve loses its keys and no exception is raised.
    const int count = GetScriptingArraySizeOrZero(keys);
    dynamic_array<Keyframe>& stored = curve.GetKeys();
    // The elements are left unset because the copy below overwrites every one of them. Nothing may
    // read the keys between these two steps.
    stored.resize_uninitialized(size_t(count));
    // Skipping the copy at zero also keeps GetScriptingArrayStart away from a null array. The
    // bytewise copy is valid because of the size assertion on Keyframe at the top.
    if (count > 0)
        std::memcpy(stored.data(), GetScriptingArrayStart(keys), size_t(count) * sizeof(Keyframe));
    curve.InvalidateCache();
    std::sort(stored.begin(), stored.end(), KeyTimeBefore);
    // The keys were changed through the array itself, not through a method of the curve, so the
    // cache has to be dropped by hand. This call comes after the sort because the sort moves keys
    // to other positions; any new code that edits GetKeys() directly needs the same step.
    curve.InvalidateCache();
}

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    // The record must exist before keys can be stored in it. Null keys leave the curve as
    // InitNativeRecord made it, whereas an empty array goes through SetCurveKeys with a count of
    // zero.
    AnimationCurve& curve = InitNativeRecord<AnimationCurve>(self, kMemAnimation);
    if (keys != nullptr)
        SetCurveKeys(curve, keys);
}

// Releases the record under the memory label that Init allocated it with; keep the two labels
// equal.
void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    CleanupNativeRecord<AnimationCurve>(self, kMemAnimation);
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return ResolveCurve(self).Evaluate(time);
}

// Takes only a time and a value and leaves the tangents to the curve's smoothing.
// INTERNAL_CALL_AddKey_Internal is the variant that stores a complete key as the script filled it
// in.
int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    return ResolveCurve(self).AddKeyAndSmooth(time, value);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key)
{
    return ResolveCurve(self).AddKey(*key);
}

// The index is checked against the current keys before the curve is touched, so a bad index raises
// and leaves the keys unchanged.
int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key)
{
    return ResolveCurveAtKey(self, index).MoveKey(index, *key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    // RemoveKeys takes a half-open range, so index 1 becomes the range from 1 up to but not
    // including 2 and removes a single key. The addition cannot overflow, as the index is already
    // known to be below the key count.
    ResolveCurveAtKey(self, index).RemoveKeys(index, index + 1);
}

int AnimationCurve_Get_length(MonoObject* self)
{
    return ResolveCurve(self).GetKeyCount();
}

// The key is returned by value, as a copy: changing it in a script has no effect on the curve
// until it is written back, for example with MoveKey. The managed declaration must return the same
// four-float struct.
Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index)
{
    return ResolveCurveAtKey(self, index).GetKey(index);
}

// Builds a new managed array at each call, so scripts that loop over the keys should fetch it
// once. A curve without keys gives an empty array, not null, and edits to the array reach the
// curve only through SetKeys.
MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = ResolveCurve(self);
    const int count = curve.GetKeyCount();
    MonoArray* keys = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().keyframe, count);
    // A plain memory copy into the managed heap is allowed because keys hold floats and no object
    // references, so the garbage collector has nothing to track in them.
    if (count > 0)
        std::memcpy(GetScriptingArrayStart(keys), curve.GetKeys().data(), size_t(count) * sizeof(Keyframe));
    return keys;
}

// Unlike Init, this passes null on to SetCurveKeys, where it clears the curve.
void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    SetCurveKeys(ResolveCurve(self), keys);
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    ResolveCurveAtKey(self, index).SmoothTangents(index, weight);
}

// The managed wrap modes before the first key and after the last are the curve's pre and post
// infinity settings, passed as plain integers with no range check here.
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

// ---- Animation ---------------------------------------------------------------------------------------------

Animation& ResolveAnimation(MonoObject* self)
{
    return ResolveSelf<Animation>(self);
}

MonoObject* Animation_Get_clip(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveAnimation(self).GetClip());
}

void Animation_Set_clip(MonoObject* self, MonoObject* value)
{
    PPtr<AnimationClip> clip;
    // The clip is handed over by instance ID without being resolved to an AnimationClip here.
    // AddClip and RemoveClip instead resolve their clip and raise when that fails.
    clip.SetInstanceID(GetInstanceIDOfWrapper(value));
    ResolveAnimation(self).SetClip(clip);
}

ScriptingBool Animation_Get_playAutomatically(MonoObject* self)
{
    // Native booleans leave as exactly 1 or 0, and incoming ones go through ScriptingBoolIsTrue.
    // The other boolean properties in these bindings follow the same pattern.
    return ResolveAnimation(self).GetPlayAutomatically() ? 1 : 0;
}

void Animation_Set_playAutomatically(MonoObject* self, ScriptingBool value)
{
    ResolveAnimation(self).SetPlayAutomatically(ScriptingBoolIsTrue(value));
}

int Animation_Get_wrapMode(MonoObject* self)
{
    return ResolveAnimation(self).GetWrapMode();
}

void Animation_Set_wrapMode(MonoObject* self, int value)
{
    ResolveAnimation(self).SetWrapMode(value);
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    ResolveAnimation(self).Stop();
}

void Animation_CUSTOM_Internal_StopByName(MonoObject* self, MonoString* name)
{
    // The component is resolved in its own statement, so a missing one raises before a string is
    // built from the name. The other calls that take a name keep this order, and new ones should
    // too.
    Animation& animation = ResolveAnimation(self);
    animation.Stop(ScriptingStringToCpp(name));
}

void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    animation.Rewind(ScriptingStringToCpp(name));
}

void Animation_CUSTOM_INTERNAL_CALL_Rewind(MonoObject* self)
{
    ResolveAnimation(self).Rewind();
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(MonoObject* self)
{
    ResolveAnimation(self).Sample();
}

ScriptingBool Animation_Get_isPlaying(MonoObject* self)
{
    return ResolveAnimation(self).IsPlaying() ? 1 : 0;
}

ScriptingBool Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    return animation.IsPlaying(ScriptingStringToCpp(name)) ? 1 : 0;
}

// The result tells the script whether the component accepted the request, as reported by its Play
// method. The mode is passed on as a plain integer, unchecked.
ScriptingBool Animation_CUSTOM_Play(MonoObject* self, MonoString* name, int mode)
{
    Animation& animation = ResolveAnimation(self);
    return animation.Play(ScriptingStringToCpp(name), mode) ? 1 : 0;
}

ScriptingBool Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int mode)
{
    return ResolveAnimation(self).PlayDefaultAnimation(mode) ? 1 : 0;
}

void Animation_CUSTOM_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
{
    Animation& animation = ResolveAnimation(self);
    animation.CrossFade(ScriptingStringToCpp(name), fadeLength, mode);
}

void Animation_CUSTOM_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    Animation& animation = ResolveAnimation(self);
    animation.Blend(ScriptingStringToCpp(name), targetWeight, fadeLength);
}

// Returns the managed twin of the state that the component reports for the queued fade, so a
// script can adjust that state. If the component returns no state the script gets null, not an
// exception; PlayQueued behaves the same way.
MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queue,
                                             int mode)
{
    Animation& animation = ResolveAnimation(self);
    return StateToScriptingObject(animation.CrossFadeQueued(ScriptingStringToCpp(name), fadeLength, queue, mode));
}

MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, MonoString* name, int queue, int mode)
{
    Animation& animation = ResolveAnimation(self);
    return StateToScriptingObject(animation.PlayQueued(ScriptingStringToCpp(name), queue, mode));
}

void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame, int lastFrame,
                              ScriptingBool addLoopFrame)
{
    // The clip is resolved before the component, so when both are missing the exception is about
    // the clip. The cast is valid because the wrapper was resolved against the AnimationClip class
    // ID.
    AnimationClip& source = *static_cast<AnimationClip*>(ResolveScriptingWrapperOrRaise(clip, ClassID(AnimationClip)));
    Animation& animation = ResolveAnimation(self);
    animation.AddClip(source, ScriptingStringToCpp(newName), firstFrame, lastFrame, ScriptingBoolIsTrue(addLoopFrame));
}

void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clip)
{
    AnimationClip& removed = *static_cast<AnimationClip*>(ResolveScriptingWrapperOrRaise(clip, ClassID(AnimationClip)));
    ResolveAnimation(self).RemoveClip(removed);
}

// Removes by name where RemoveClip takes the clip object. The names in the binding table carry no
// parameter types, so the two overloads need different names there.
void Animation_CUSTOM_RemoveClip2(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    animation.RemoveClip(ScriptingStringToCpp(name));
}

int Animation_CUSTOM_GetClipCount(MonoObject* self)
{
    return ResolveAnimation(self).GetClipCount();
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(MonoObject* self, int layer)
{
    ResolveAnimation(self).SyncLayer(layer);
}

// A name that matches no state gives null, so scripts can use this to test whether a state exists.
MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    return StateToScriptingObject(animation.GetState(ScriptingStringToCpp(name)));
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index)
{
    // The range check rests on the component returning null for a bad index. Here null raises, in
    // contrast to the lookup by name, where it is an ordinary answer.
    AnimationState* state = ResolveAnimation(self).GetStateAtIndex(index);
    if (state == nullptr)
        RaiseZeltaException("Animation State out of bounds!");
    return StateToScriptingObject(state);
}

int Animation_CUSTOM_GetStateCount(MonoObject* self)
{
    return ResolveAnimation(self).GetStateCount();
}

ScriptingBool Animation_Get_animatePhysics(MonoObject* self)
{
    return ResolveAnimation(self).GetAnimatePhysics() ? 1 : 0;
}

void Animation_Set_animatePhysics(MonoObject* self, ScriptingBool value)
{
    ResolveAnimation(self).SetAnimatePhysics(ScriptingBoolIsTrue(value));
}

int Animation_Get_cullingType(MonoObject* self)
{
    return ResolveAnimation(self).GetCullingType();
}

void Animation_Set_cullingType(MonoObject* self, int value)
{
    ResolveAnimation(self).SetCullingType(value);
}

ScriptingBool Animation_Get_animateOnlyIfVisible(MonoObject* self)
{
    // A yes-or-no view of the culling type: true for kBasedOnRenderers alone, false for every
    // other type.
    return ResolveAnimation(self).GetCullingType() == Animation::kBasedOnRenderers ? 1 : 0;
}

void Animation_Set_animateOnlyIfVisible(MonoObject* self, ScriptingBool value)
{
    // Writing false stores kAlwaysAnimate whatever was set before. A script that reads false from
    // a component with some third culling type and writes it back therefore changes that type.
    ResolveAnimation(self).SetCullingType(ScriptingBoolIsTrue(value) ? Animation::kBasedOnRenderers
                                                                     : Animation::kAlwaysAnimate);
}

void Animation_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = ResolveAnimation(self).GetLocalBounds();
}

void Animation_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    ResolveAnimation(self).SetLocalBounds(*value);
}

// ---- AnimationState ----------------------------------------------------------------------------------------

AnimationState& ResolveState(MonoObject* self)
{
    // The native pointer in a managed state is the address of the state's scripting slot, not of
    // the state itself, so casting it to AnimationState would give a wrong object.
    // FromScriptingSlot gets from the slot to the state that holds it.
    void* slot = self != nullptr ? GetNativePointerFromScriptingObject(self) : nullptr;
    if (slot == nullptr)
        RaiseNullException("%s", "");
    return AnimationState::FromScriptingSlot(slot);
}

ScriptingBool AnimationState_Get_enabled(MonoObject* self)
{
    return ResolveState(self).GetEnabled() ? 1 : 0;
}

void AnimationState_Set_enabled(MonoObject* self, ScriptingBool value)
{
    ResolveState(self).SetEnabled(ScriptingBoolIsTrue(value));
}

float AnimationState_Get_weight(MonoObject* self)
{
    return ResolveState(self).GetWeight();
}

void AnimationState_Set_weight(MonoObject* self, float value)
{
    ResolveState(self).SetWeight(value);
}

int AnimationState_Get_wrapMode(MonoObject* self)
{
    return ResolveState(self).GetWrapMode();
}

void AnimationState_Set_wrapMode(MonoObject* self, int value)
{
    ResolveState(self).SetWrapMode(value);
}

float AnimationState_Get_time(MonoObject* self)
{
    // The cast narrows the state's time to the float that the managed property returns.
    return float(ResolveState(self).GetTime());
}

void AnimationState_Set_time(MonoObject* self, float value)
{
    ResolveState(self).SetTime(value);
}

float AnimationState_Get_normalizedTime(MonoObject* self)
{
    const AnimationState& state = ResolveState(self);
    // Time in units of the clip's length, without wrapping: with a length of 4, a time of 6 gives
    // 1.5. The division is done first and its result is then narrowed to float.
    return float(state.GetTime() / state.GetLength());
}

void AnimationState_Set_normalizedTime(MonoObject* self, float value)
{
    AnimationState& state = ResolveState(self);
    // The inverse of the getter: with a length of 4, a value of 0.5 sets the time to 2 seconds.
    state.SetTime(value * state.GetLength());
}

float AnimationState_Get_speed(MonoObject* self)
{
    return ResolveState(self).GetSpeed();
}

void AnimationState_Set_speed(MonoObject* self, float value)
{
    ResolveState(self).SetSpeed(value);
}

float AnimationState_Get_normalizedSpeed(MonoObject* self)
{
    const AnimationState& state = ResolveState(self);
    // Playthroughs per second instead of a speed factor: at speed 1 a clip of length 4 gives 0.25.
    // The setter leaves the reverse conversion to the state, unlike normalizedTime, whose setter
    // does it here.
    return state.GetSpeed() / state.GetLength();
}

void AnimationState_Set_normalizedSpeed(MonoObject* self, float value)
{
    ResolveState(self).SetNormalizedSpeed(value);
}

float AnimationState_Get_length(MonoObject* self)
{
    return ResolveState(self).GetLength();
}

int AnimationState_Get_layer(MonoObject* self)
{
    return ResolveState(self).GetLayer();
}

void AnimationState_Set_layer(MonoObject* self, int value)
{
    ResolveState(self).SetLayer(value);
}

MonoObject* AnimationState_Get_clip(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveState(self).GetClip());
}

MonoString* AnimationState_Get_name(MonoObject* self)
{
    return ScriptingStringNew(ResolveState(self).GetName().c_str());
}

void AnimationState_Set_name(MonoObject* self, MonoString* value)
{
    // Resolved before the string is converted, as in the setters of AnimationEvent.
    AnimationState& state = ResolveState(self);
    state.SetName(ScriptingStringToCpp(value));
}

int AnimationState_Get_blendMode(MonoObject* self)
{
    return ResolveState(self).GetBlendMode();
}

void AnimationState_Set_blendMode(MonoObject* self, int value)
{
    ResolveState(self).SetBlendMode(value);
}

// The transform is checked before the state.
void AnimationState_CUSTOM_AddMixingTransform(MonoObject* self, MonoObject* mix, ScriptingBool recursive)
{
    Transform& transform = *static_cast<Transform*>(ResolveScriptingWrapperOrRaise(mix, ClassID(Transform)));
    ResolveState(self).AddMixingTransform(transform, ScriptingBoolIsTrue(recursive));
}

void AnimationState_CUSTOM_RemoveMixingTransform(MonoObject* self, MonoObject* mix)
{
    // Checked before the state, as in AddMixingTransform, so a null or destroyed transform is the
    // first thing reported.
    Transform& transform = *static_cast<Transform*>(ResolveScriptingWrapperOrRaise(mix, ClassID(Transform)));
    ResolveState(self).RemoveMixingTransform(transform);
}

// Paired by position with kAnimationBindingFunctions: the entry at one index here names the
// function at the same index there. A binding has to be added, moved or removed at the same place
// in both. The null at the end closes the table, which is registered without a count.
const char* const kAnimationBindingNames[] = {
    "ZeltaEngine.AnimationEvent::Create",
    "ZeltaEngine.AnimationEvent::Destroy",
    "ZeltaEngine.AnimationEvent::get_data",
    "ZeltaEngine.AnimationEvent::set_data",
    "ZeltaEngine.AnimationEvent::get_stringParameter",
    "ZeltaEngine.AnimationEvent::set_stringParameter",
    "ZeltaEngine.AnimationEvent::get_floatParameter",
    "ZeltaEngine.AnimationEvent::set_floatParameter",
    "ZeltaEngine.AnimationEvent::get_intParameter",
    "ZeltaEngine.AnimationEvent::set_intParameter",
    "ZeltaEngine.AnimationEvent::get_objectReferenceParameter",
    "ZeltaEngine.AnimationEvent::set_objectReferenceParameter",
    "ZeltaEngine.AnimationEvent::get_functionName",
    "ZeltaEngine.AnimationEvent::set_functionName",
    "ZeltaEngine.AnimationEvent::get_time",
    "ZeltaEngine.AnimationEvent::set_time",
    "ZeltaEngine.AnimationEvent::get_messageOptions",
    "ZeltaEngine.AnimationEvent::set_messageOptions",
    "ZeltaEngine.AnimationEvent::get_animationState",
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
    "ZeltaEngine.Animation::get_clip",
    "ZeltaEngine.Animation::set_clip",
    "ZeltaEngine.Animation::get_playAutomatically",
    "ZeltaEngine.Animation::set_playAutomatically",
    "ZeltaEngine.Animation::get_wrapMode",
    "ZeltaEngine.Animation::set_wrapMode",
    "ZeltaEngine.Animation::INTERNAL_CALL_Stop",
    "ZeltaEngine.Animation::Internal_StopByName",
    "ZeltaEngine.Animation::Internal_RewindByName",
    "ZeltaEngine.Animation::INTERNAL_CALL_Rewind",
    "ZeltaEngine.Animation::INTERNAL_CALL_Sample",
    "ZeltaEngine.Animation::get_isPlaying",
    "ZeltaEngine.Animation::IsPlaying",
    "ZeltaEngine.Animation::Play",
    "ZeltaEngine.Animation::PlayDefaultAnimation",
    "ZeltaEngine.Animation::CrossFade",
    "ZeltaEngine.Animation::Blend",
    "ZeltaEngine.Animation::CrossFadeQueued",
    "ZeltaEngine.Animation::PlayQueued",
    "ZeltaEngine.Animation::AddClip",
    "ZeltaEngine.Animation::RemoveClip",
    "ZeltaEngine.Animation::RemoveClip2",
    "ZeltaEngine.Animation::GetClipCount",
    "ZeltaEngine.Animation::INTERNAL_CALL_SyncLayer",
    "ZeltaEngine.Animation::GetState",
    "ZeltaEngine.Animation::GetStateAtIndex",
    "ZeltaEngine.Animation::GetStateCount",
    "ZeltaEngine.Animation::get_animatePhysics",
    "ZeltaEngine.Animation::set_animatePhysics",
    "ZeltaEngine.Animation::get_cullingType",
    "ZeltaEngine.Animation::set_cullingType",
    "ZeltaEngine.Animation::get_animateOnlyIfVisible",
    "ZeltaEngine.Animation::set_animateOnlyIfVisible",
    "ZeltaEngine.Animation::INTERNAL_get_localBounds",
    "ZeltaEngine.Animation::INTERNAL_set_localBounds",
    "ZeltaEngine.AnimationState::get_enabled",
    "ZeltaEngine.AnimationState::set_enabled",
    "ZeltaEngine.AnimationState::get_weight",
    "ZeltaEngine.AnimationState::set_weight",
    "ZeltaEngine.AnimationState::get_wrapMode",
    "ZeltaEngine.AnimationState::set_wrapMode",
    "ZeltaEngine.AnimationState::get_time",
    "ZeltaEngine.AnimationState::set_time",
    "ZeltaEngine.AnimationState::get_normalizedTime",
    "ZeltaEngine.AnimationState::set_normalizedTime",
    "ZeltaEngine.AnimationState::get_speed",
    "ZeltaEngine.AnimationState::set_speed",
    "ZeltaEngine.AnimationState::get_normalizedSpeed",
    "ZeltaEngine.AnimationState::set_normalizedSpeed",
    "ZeltaEngine.AnimationState::get_length",
    "ZeltaEngine.AnimationState::get_layer",
    "ZeltaEngine.AnimationState::set_layer",
    "ZeltaEngine.AnimationState::get_clip",
    "ZeltaEngine.AnimationState::get_name",
    "ZeltaEngine.AnimationState::set_name",
    "ZeltaEngine.AnimationState::get_blendMode",
    "ZeltaEngine.AnimationState::set_blendMode",
    "ZeltaEngine.AnimationState::AddMixingTransform",
    "ZeltaEngine.AnimationState::RemoveMixingTransform",
    nullptr,
};

// Two functions appear twice on purpose of the pairing: the stringParameter accessors also serve
// get_data and set_data, and AnimationClip_Get_length also serves get_stopTime. Removing such a
// repeat would shift every later entry onto the wrong name.
const void* const kAnimationBindingFunctions[] = {
    BINDING_FUNCTION(AnimationEvent_CUSTOM_Create),
    BINDING_FUNCTION(AnimationEvent_CUSTOM_Destroy),
    BINDING_FUNCTION(AnimationEvent_Get_stringParameter),
    BINDING_FUNCTION(AnimationEvent_Set_stringParameter),
    BINDING_FUNCTION(AnimationEvent_Get_stringParameter),
    BINDING_FUNCTION(AnimationEvent_Set_stringParameter),
    BINDING_FUNCTION(AnimationEvent_Get_floatParameter),
    BINDING_FUNCTION(AnimationEvent_Set_floatParameter),
    BINDING_FUNCTION(AnimationEvent_Get_intParameter),
    BINDING_FUNCTION(AnimationEvent_Set_intParameter),
    BINDING_FUNCTION(AnimationEvent_Get_objectReferenceParameter),
    BINDING_FUNCTION(AnimationEvent_Set_objectReferenceParameter),
    BINDING_FUNCTION(AnimationEvent_Get_functionName),
    BINDING_FUNCTION(AnimationEvent_Set_functionName),
    BINDING_FUNCTION(AnimationEvent_Get_time),
    BINDING_FUNCTION(AnimationEvent_Set_time),
    BINDING_FUNCTION(AnimationEvent_Get_messageOptions),
    BINDING_FUNCTION(AnimationEvent_Set_messageOptions),
    BINDING_FUNCTION(AnimationEvent_Get_animationState),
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
    BINDING_FUNCTION(Animation_Get_clip),
    BINDING_FUNCTION(Animation_Set_clip),
    BINDING_FUNCTION(Animation_Get_playAutomatically),
    BINDING_FUNCTION(Animation_Set_playAutomatically),
    BINDING_FUNCTION(Animation_Get_wrapMode),
    BINDING_FUNCTION(Animation_Set_wrapMode),
    BINDING_FUNCTION(Animation_CUSTOM_INTERNAL_CALL_Stop),
    BINDING_FUNCTION(Animation_CUSTOM_Internal_StopByName),
    BINDING_FUNCTION(Animation_CUSTOM_Internal_RewindByName),
    BINDING_FUNCTION(Animation_CUSTOM_INTERNAL_CALL_Rewind),
    BINDING_FUNCTION(Animation_CUSTOM_INTERNAL_CALL_Sample),
    BINDING_FUNCTION(Animation_Get_isPlaying),
    BINDING_FUNCTION(Animation_CUSTOM_IsPlaying),
    BINDING_FUNCTION(Animation_CUSTOM_Play),
    BINDING_FUNCTION(Animation_CUSTOM_PlayDefaultAnimation),
    BINDING_FUNCTION(Animation_CUSTOM_CrossFade),
    BINDING_FUNCTION(Animation_CUSTOM_Blend),
    BINDING_FUNCTION(Animation_CUSTOM_CrossFadeQueued),
    BINDING_FUNCTION(Animation_CUSTOM_PlayQueued),
    BINDING_FUNCTION(Animation_CUSTOM_AddClip),
    BINDING_FUNCTION(Animation_CUSTOM_RemoveClip),
    BINDING_FUNCTION(Animation_CUSTOM_RemoveClip2),
    BINDING_FUNCTION(Animation_CUSTOM_GetClipCount),
    BINDING_FUNCTION(Animation_CUSTOM_INTERNAL_CALL_SyncLayer),
    BINDING_FUNCTION(Animation_CUSTOM_GetState),
    BINDING_FUNCTION(Animation_CUSTOM_GetStateAtIndex),
    BINDING_FUNCTION(Animation_CUSTOM_GetStateCount),
    BINDING_FUNCTION(Animation_Get_animatePhysics),
    BINDING_FUNCTION(Animation_Set_animatePhysics),
    BINDING_FUNCTION(Animation_Get_cullingType),
    BINDING_FUNCTION(Animation_Set_cullingType),
    BINDING_FUNCTION(Animation_Get_animateOnlyIfVisible),
    BINDING_FUNCTION(Animation_Set_animateOnlyIfVisible),
    BINDING_FUNCTION(Animation_CUSTOM_INTERNAL_get_localBounds),
    BINDING_FUNCTION(Animation_CUSTOM_INTERNAL_set_localBounds),
    BINDING_FUNCTION(AnimationState_Get_enabled),
    BINDING_FUNCTION(AnimationState_Set_enabled),
    BINDING_FUNCTION(AnimationState_Get_weight),
    BINDING_FUNCTION(AnimationState_Set_weight),
    BINDING_FUNCTION(AnimationState_Get_wrapMode),
    BINDING_FUNCTION(AnimationState_Set_wrapMode),
    BINDING_FUNCTION(AnimationState_Get_time),
    BINDING_FUNCTION(AnimationState_Set_time),
    BINDING_FUNCTION(AnimationState_Get_normalizedTime),
    BINDING_FUNCTION(AnimationState_Set_normalizedTime),
    BINDING_FUNCTION(AnimationState_Get_speed),
    BINDING_FUNCTION(AnimationState_Set_speed),
    BINDING_FUNCTION(AnimationState_Get_normalizedSpeed),
    BINDING_FUNCTION(AnimationState_Set_normalizedSpeed),
    BINDING_FUNCTION(AnimationState_Get_length),
    BINDING_FUNCTION(AnimationState_Get_layer),
    BINDING_FUNCTION(AnimationState_Set_layer),
    BINDING_FUNCTION(AnimationState_Get_clip),
    BINDING_FUNCTION(AnimationState_Get_name),
    BINDING_FUNCTION(AnimationState_Set_name),
    BINDING_FUNCTION(AnimationState_Get_blendMode),
    BINDING_FUNCTION(AnimationState_Set_blendMode),
    BINDING_FUNCTION(AnimationState_CUSTOM_AddMixingTransform),
    BINDING_FUNCTION(AnimationState_CUSTOM_RemoveMixingTransform),
    nullptr,
};
// Catches an entry missing from one table, but compares lengths only. Two swapped entries still
// compile, and the managed method would then call a function with the wrong signature.
static_assert(std::size(kAnimationBindingNames) == std::size(kAnimationBindingFunctions));
} // namespace

// Has to run before any script uses these classes, since their managed methods have no native code
// behind them until the table is registered.
void Export_ZeltaEngineAnimation()
{
    RegisterInternalCallTable(kAnimationBindingNames, kAnimationBindingFunctions);
}
