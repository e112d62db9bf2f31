// Bindings of ZeltaEngine.AnimationState: one clip's playback in its component. A state has one managed
// twin, made on first use and held through the state's scripting slot; the twin forgets the state when
// the state goes.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"

#include <iterator>

namespace
{
// What the managed twin holds is the address of the state's scripting slot, not of the state, so
// the pointer must go through FromScriptingSlot. Casting it directly to AnimationState would give
// a wrong address.
AnimationState& ResolveState(MonoObject* self)
{
    void* slot = self != nullptr ? GetNativePointerFromScriptingObject(self) : nullptr;
    // Reached for a null receiver and for a twin that has already forgotten its state; a script
    // that kept the twin too long gets an exception instead of a stale pointer.
    if (slot == nullptr)
        RaiseNullException("%s", "");
    return AnimationState::FromScriptingSlot(slot);
}

ScriptingBool AnimationState_Get_enabled(MonoObject* self)
{
    // The answer is written out as 1 or 0 because a managed bool is a plain number here.
    return ResolveState(self).GetEnabled() ? 1 : 0;
}

void AnimationState_Set_enabled(MonoObject* self, ScriptingBool value)
{
    // The managed value is turned into a real bool by the shared helper, the same way for each
    // flag set in these bindings.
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
    // The cast gives the managed property its float, whatever precision the state keeps its time
    // in.
    return float(ResolveState(self).GetTime());
}

void AnimationState_Set_time(MonoObject* self, float value)
{
    ResolveState(self).SetTime(value);
}

float AnimationState_Get_normalizedTime(MonoObject* self)
{
    const AnimationState& state = ResolveState(self);
    // Time counted in clip lengths, not wrapped into 0 to 1: a time of 3 in a clip of length 2
    // gives 1.5, one whole pass and half of the next. The division comes before the narrowing to
    // float.
    return float(state.GetTime() / state.GetLength());
}

void AnimationState_Set_normalizedTime(MonoObject* self, float value)
{
    AnimationState& state = ResolveState(self);
    // The inverse of the getter: 1.5 on a clip of length 2 sets the time to 3.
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
    // Speed in clip lengths: a speed of 1 on a clip of length 2 gives 0.5, half the clip for each
    // second of playback.
    return state.GetSpeed() / state.GetLength();
}

void AnimationState_Set_normalizedSpeed(MonoObject* self, float value)
{
    // Unlike normalizedTime, the conversion back is left to the state, so the formula is not
    // repeated here.
    ResolveState(self).SetNormalizedSpeed(value);
}

float AnimationState_Get_length(MonoObject* self)
{
    // The table has no setter for length, so scripts can only read it.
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
    AnimationState& state = ResolveState(self);
    // The state is already resolved here, so a missing one raises before the string is converted.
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
    // When both the transform and the state are missing, the script sees the transform's
    // exception. The cast to Transform rests on the class ID asked for in the same call.
    Transform& transform = *static_cast<Transform*>(ResolveScriptingWrapperOrRaise(mix, ClassID(Transform)));
    ResolveState(self).AddMixingTransform(transform, ScriptingBoolIsTrue(recursive));
}

void AnimationState_CUSTOM_RemoveMixingTransform(MonoObject* self, MonoObject* mix)
{
    // Same order as in AddMixingTransform, so both calls fail alike on the same bad arguments.
    Transform& transform = *static_cast<Transform*>(ResolveScriptingWrapperOrRaise(mix, ClassID(Transform)));
    ResolveState(self).RemoveMixingTransform(transform);
}

// Paired by position with the function table below; a name and its function must be added, moved
// or removed together.
const char* const kAnimationStateBindingNames[] = {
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

// Pointers are stored without their types, so parameter and return types must match the managed
// declarations without help from the compiler.
const void* const kAnimationStateBindingFunctions[] = {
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
// Both tables hold 24 bindings and a closing null, 25 entries. The assertion compares lengths
// only, not the pairing.
static_assert(std::size(kAnimationStateBindingNames) == std::size(kAnimationStateBindingFunctions));
} // namespace

// Outside the unnamed namespace because the AnimationEvent bindings use it too, for the state that
// sent an event.
MonoObject* AnimationStateToScriptingObject(AnimationState* state)
{
    // Tested first, since the slot below is reached through the state.
    if (state == nullptr)
        return nullptr;
    // The wrapper is cached in the state's own slot: the first call makes it and later calls find
    // it, so a script that asks twice gets the same object and can compare references. The same
    // slot is what ResolveState later turns back into the state.
    return GetOrCreateCachedScriptingWrapper(state->GetScriptingSlot(),
                                             GetMonoManager().GetCommonClasses().animationState);
}

void RegisterAnimationStateBindings()
{
    // Mono finds an internal call by its registered name, so this must run before a script first
    // calls one of these methods.
    RegisterInternalCallTable(kAnimationStateBindingNames, kAnimationStateBindingFunctions);
}
