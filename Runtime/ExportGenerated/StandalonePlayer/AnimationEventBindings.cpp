// Bindings of ZeltaEngine.AnimationEvent: a method call at a clip time, a native record owned by its
// managed object. An event that playback hands to a handler is read-only.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Shared text for the null exception that ResolveEvent raises. It is passed as an argument to
// "%s", not as the format itself.
const char kEventOutOfScope[] = "Animation Event is out of scope";

// The managed event's source code: 1 for an event a script made.
bool IsScriptMadeEvent(MonoObject* self)
{
    // Mono is asked for the field's offset once, on the first call, and the static keeps it for
    // later ones. For a field of a class the offset counts from the start of the object, header
    // included, so it can be added straight to the object's address.
    static const int offset = int(mono_field_get_offset(
        mono_class_get_field_from_name(GetMonoManager().GetCommonClasses().animationEvent, "m_Source")));
    // This reads the object's memory directly, so self must not be null; CheckEventWritable tests
    // that before calling.
    return *reinterpret_cast<const SInt32*>(reinterpret_cast<const char*>(self) + offset) == 1;
}

// The way in for the getters, and the last step for the setters. A reference is returned, so
// callers need no null test of their own.
AnimationEvent& ResolveEvent(MonoObject* self)
{
    AnimationEvent* event =
        self != nullptr ? static_cast<AnimationEvent*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    // One test covers both a null receiver and a managed object with no native record. The
    // dereference below relies on the raise not returning.
    if (event == nullptr)
        RaiseNullException("%s", kEventOutOfScope);
    return *event;
}

// An event playback handed to a script belongs to the clip: the script may only read it.
void CheckEventWritable(MonoObject* self)
{
    // A null receiver passes this check on purpose: ResolveEvent, which runs next, reports it as
    // out of scope, and IsScriptMadeEvent never reads through null.
    if (self != nullptr && !IsScriptMadeEvent(self))
        RaiseZeltaException("AnimationEvents sent by an Animation Event callback may not modify the "
                            "AnimationEvent data");
}

// The way in for setters that change a field in one step.
AnimationEvent& ResolveWritableEvent(MonoObject* self)
{
    // Permission comes before resolution, so a playback event without a native record raises the
    // read-only error, not the out-of-scope one.
    CheckEventWritable(self);
    return ResolveEvent(self);
}

void AnimationEvent_CUSTOM_Create(MonoObject* self)
{
    // Create and Destroy name the same record type and memory label; change one only together with
    // the other.
    InitNativeRecord<AnimationEvent>(self, kMemAnimation);
}

void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    CleanupNativeRecord<AnimationEvent>(self, kMemAnimation);
}

MonoString* AnimationEvent_Get_stringParameter(MonoObject* self)
{
    return ScriptingStringNew(ResolveEvent(self).data.c_str());
}

void AnimationEvent_Set_stringParameter(MonoObject* self, MonoString* value)
{
    // The event is resolved before the managed string is converted, so a refused write does no
    // conversion and leaves the old text in place.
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

int AnimationEvent_Get_messageOptions(MonoObject* self)
{
    return ResolveEvent(self).messageOptions;
}

void AnimationEvent_Set_messageOptions(MonoObject* self, int value)
{
    // The number is stored as given; no range is enforced here.
    ResolveWritableEvent(self).messageOptions = value;
}

float AnimationEvent_Get_time(MonoObject* self)
{
    return ResolveEvent(self).time;
}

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
    AnimationEvent& event = ResolveWritableEvent(self);
    event.functionName = ScriptingStringToCpp(value);
}

MonoObject* AnimationEvent_Get_objectReferenceParameter(MonoObject* self)
{
    return PPtrToScriptingObject(ResolveEvent(self).objectReferenceParameter.GetInstanceID());
}

// A null or destroyed object stores 0.
void AnimationEvent_Set_objectReferenceParameter(MonoObject* self, MonoObject* value)
{
    // The two halves of ResolveWritableEvent are split here, with the value resolved between them.
    // A read-only event therefore raises before the value is looked at.
    CheckEventWritable(self);
    Object* object = ResolveScriptingWrapper(value, ClassID(Object));
    ResolveEvent(self).objectReferenceParameter.SetInstanceID(object != nullptr ? object->GetInstanceID()
                                                                                : 0);
}

MonoObject* AnimationEvent_Get_animationState(MonoObject* self)
{
    // An event with no sender gives the script null, because AnimationStateToScriptingObject
    // answers null for a null state.
    return AnimationStateToScriptingObject(ResolveEvent(self).stateSender);
}

// Entry i here names entry i of the function table. get_data and set_data are second names for the
// string parameter and lead to the same two functions as get_stringParameter and
// set_stringParameter.
const char* const kAnimationEventBindingNames[] = {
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
    nullptr,
};

// The entries are untyped pointers, so the compiler cannot compare a function's signature with its
// managed declaration; the two must be kept in step by hand.
const void* const kAnimationEventBindingFunctions[] = {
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
    nullptr,
};
// Catches an entry added to one table only (19 bindings and the closing null make 20 in each). Two
// entries in the wrong order still compile.
static_assert(std::size(kAnimationEventBindingNames) == std::size(kAnimationEventBindingFunctions));
} // namespace

void RegisterAnimationEventBindings()
{
    RegisterInternalCallTable(kAnimationEventBindingNames, kAnimationEventBindingFunctions);
}
