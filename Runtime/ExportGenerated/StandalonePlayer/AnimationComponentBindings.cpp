// Bindings of ZeltaEngine.Animation: the legacy animation component's settings, playback, clips and states.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Exposes the legacy animation component to managed scripts. Nearly every binding resolves the
// managed self to its Animation, converts the arguments and forwards a single call, so the
// playback rules themselves live in that class. Names arrive as managed strings and are converted
// on the way in, while states leave through AnimationStateToScriptingObject, which keeps one
// managed twin for each. Clips come in by instance ID when set as the default, but as resolved
// objects when added or removed. Two tables matched by position feed the registration at the end.
Animation& ResolveAnimation(MonoObject* self)
{
    return ResolveSelf<Animation>(self);
}

MonoObject* Animation_Get_clip(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveAnimation(self).GetClip());
}

// Builds the PPtr from the wrapper's instance ID alone. Unlike AddClip and RemoveClip, this does
// not go through ResolveScriptingWrapperOrRaise, so the clip argument is not checked against a
// class ID here.
void Animation_Set_clip(MonoObject* self, MonoObject* value)
{
    PPtr<AnimationClip> clip;
    clip.SetInstanceID(GetInstanceIDOfWrapper(value));
    ResolveAnimation(self).SetClip(clip);
}

// The conditional pins the result to exactly 1 or 0 for the managed side, as in the other flag
// getters here; the setters go the other way through ScriptingBoolIsTrue.
ScriptingBool Animation_Get_playAutomatically(MonoObject* self)
{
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

// The mode is passed on as a plain integer, with no range check at this level.
void Animation_Set_wrapMode(MonoObject* self, int value)
{
    ResolveAnimation(self).SetWrapMode(value);
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    ResolveAnimation(self).Stop();
}

// Self is resolved in a statement of its own, so that a failed resolve comes before the name is
// converted into a native string. The other bindings that take a name keep the same order.
void Animation_CUSTOM_Internal_StopByName(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    animation.Stop(ScriptingStringToCpp(name));
}

void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    animation.Rewind(ScriptingStringToCpp(name));
}

// Rewinds without a name, through the overload that takes no argument; Internal_RewindByName is
// the form for one name. The two need different managed names because the table holds names
// without parameter lists.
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

// Asks about one name, whereas get_isPlaying above asks the component as a whole. The managed
// names differ only in the prefix and the capital, so take care to keep their table entries apart.
ScriptingBool Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    return animation.IsPlaying(ScriptingStringToCpp(name)) ? 1 : 0;
}

// Returns the component's own success flag, so a script learns of a failed start from the result
// of the call.
ScriptingBool Animation_CUSTOM_Play(MonoObject* self, MonoString* name, int mode)
{
    Animation& animation = ResolveAnimation(self);
    return animation.Play(ScriptingStringToCpp(name), mode) ? 1 : 0;
}

// Takes no name: the component picks what to play, and only the mode comes from the script.
ScriptingBool Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int mode)
{
    return ResolveAnimation(self).PlayDefaultAnimation(mode) ? 1 : 0;
}

// The argument order differs from Blend: here the fade length follows the name directly, while
// Blend has the target weight in between. Both are floats, so a mix-up would compile.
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

// Hands back the state that the component returns for the queued fade, so that the script can
// adjust it. If the component returns null, the script receives null and nothing is raised.
MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queue,
                                             int mode)
{
    Animation& animation = ResolveAnimation(self);
    return AnimationStateToScriptingObject(
        animation.CrossFadeQueued(ScriptingStringToCpp(name), fadeLength, queue, mode));
}

MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, MonoString* name, int queue, int mode)
{
    Animation& animation = ResolveAnimation(self);
    return AnimationStateToScriptingObject(animation.PlayQueued(ScriptingStringToCpp(name), queue, mode));
}

// Resolves the source clip first, then self, and converts the new name last. With both arguments
// bad, it is therefore the clip that is reported. The frame numbers are passed on unchecked.
void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame,
                              int lastFrame, ScriptingBool addLoopFrame)
{
    // The cast is unchecked in C++; it rests on the class ID given to the resolver.
    AnimationClip& source =
        *static_cast<AnimationClip*>(ResolveScriptingWrapperOrRaise(clip, ClassID(AnimationClip)));
    Animation& animation = ResolveAnimation(self);
    animation.AddClip(source, ScriptingStringToCpp(newName), firstFrame, lastFrame,
                      ScriptingBoolIsTrue(addLoopFrame));
}

// Removes by clip object; the clip is resolved before self, as in AddClip. RemoveClip2 is the form
// that removes by name.
void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clip)
{
    AnimationClip& removed =
        *static_cast<AnimationClip*>(ResolveScriptingWrapperOrRaise(clip, ClassID(AnimationClip)));
    ResolveAnimation(self).RemoveClip(removed);
}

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

// A null state passes through as a managed null, so a script can test for a name by comparing the
// result. GetStateAtIndex treats null as an error instead.
MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name)
{
    Animation& animation = ResolveAnimation(self);
    return AnimationStateToScriptingObject(animation.GetState(ScriptingStringToCpp(name)));
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index)
{
    AnimationState* state = ResolveAnimation(self).GetStateAtIndex(index);
    // The component signals a bad index by returning null, and this is where that turns into an
    // exception. Without the check, the conversion below would quietly give the script null.
    if (state == nullptr)
        RaiseZeltaException("Animation State out of bounds!");
    return AnimationStateToScriptingObject(state);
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

// Carries the full culling type as an integer. animateOnlyIfVisible below reads and writes the
// same setting, so the two properties can't be kept independently.
int Animation_Get_cullingType(MonoObject* self)
{
    return ResolveAnimation(self).GetCullingType();
}

void Animation_Set_cullingType(MonoObject* self, int value)
{
    ResolveAnimation(self).SetCullingType(value);
}

// A yes-or-no view of the culling type: true for kBasedOnRenderers alone, false for every other
// value and not just for kAlwaysAnimate.
ScriptingBool Animation_Get_animateOnlyIfVisible(MonoObject* self)
{
    return ResolveAnimation(self).GetCullingType() == Animation::kBasedOnRenderers ? 1 : 0;
}

// Writes one of two culling types, so it does not keep a third: if cullingType holds another
// value, the getter reads false, and writing that false back replaces it with kAlwaysAnimate.
void Animation_Set_animateOnlyIfVisible(MonoObject* self, ScriptingBool value)
{
    ResolveAnimation(self).SetCullingType(ScriptingBoolIsTrue(value) ? Animation::kBasedOnRenderers
                                                                     : Animation::kAlwaysAnimate);
}

void Animation_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = ResolveAnimation(self).GetLocalBounds();
}

// Reads the box through the caller's pointer, matching the getter, which writes through one.
void Animation_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    ResolveAnimation(self).SetLocalBounds(*value);
}

// Each name is the managed class and method without parameters, so overloads need names of their
// own, as with RemoveClip and RemoveClip2. The closing null is part of the table.
const char* const kAnimationComponentBindingNames[] = {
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
    nullptr,
};

// Matched to the names by position: the function for a new binding goes at the same index as its
// name, before the null.
const void* const kAnimationComponentBindingFunctions[] = {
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
    nullptr,
};
// Guards against an entry added to one table only; it can't notice a wrong order.
static_assert(std::size(kAnimationComponentBindingNames) == std::size(kAnimationComponentBindingFunctions));
} // namespace

void RegisterAnimationComponentBindings()
{
    RegisterInternalCallTable(kAnimationComponentBindingNames, kAnimationComponentBindingFunctions);
}
