/*
 * Calls the script method an animation event names, on the scripts of the animated game object.
 * The installed dispatch walks the components of an active object and passes each MonoBehaviour to
 * FireAnimationEventOnBehaviour. That finds the method, lets AddAnimationEventArgument choose the
 * argument from the parameter's type, invokes it and starts a coroutine when the method returns an
 * enumerator. The event belongs to the caller: script code sees it through a native pointer that
 * is set for the call and cleared afterwards.
 */
#include "Runtime/Mono/AnimationEventScripting.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Every script behaviour of the owner's game object receives the event, enabled or not.
bool FireAnimationEventOnScripts(AnimationEvent& event, AnimationState& state, Zelta::Component& owner)
{
    GameObject* gameObject = owner.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // A handler may add or remove components: the count is read again for every entry.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The result is dropped on purpose: a script without the method does not stop the walk to
        // the next one.
        if (gameObject->GetComponentClassIDAtIndex(i) == ClassID(MonoBehaviour))
            FireAnimationEventOnBehaviour(
                event, static_cast<MonoBehaviour&>(gameObject->GetComponentAtIndex(i)), state);
    }
    // True says that the object was active and was walked, not that some script had the method.
    return true;
}
} // namespace

void InstallAnimationEventDispatch()
{
    SetAnimationEventDispatch(&FireAnimationEventOnScripts);
}

void RemoveAnimationEventDispatch()
{
    SetAnimationEventDispatch(nullptr);
}

bool AddAnimationEventArgument(const ScriptingMethod& method, ScriptingArguments& arguments,
                               AnimationEvent& event, MonoObject*& eventObject)
{
    MonoMethodSignature* signature = mono_method_signature(method.monoMethod);
    const uint32_t count = mono_signature_get_param_count(signature);
    if (count == 0)
        return true;
    if (count > 1)
        return false;
    // A null iterator makes the runtime hand out the first parameter.
    void* iterator = nullptr;
    MonoClass* parameter = mono_class_from_mono_type(mono_signature_get_params(signature, &iterator));
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    // The classes are compared exactly, so a double or short parameter is not converted and ends
    // in the false at the bottom.
    if (parameter == common.floatSingle)
        return arguments.AddFloat(event.floatParameter);
    if (parameter == common.int32)
        return arguments.AddInt(event.intParameter);
    if (parameter == common.string)
        return arguments.AddString(event.data.c_str());
    if (parameter == common.animationEvent)
    {
        // The script object only borrows the event. It goes back through eventObject so the caller
        // can cut the pointer after the call.
        eventObject = ScriptingObjectNew(parameter);
        SetNativePointerOnScriptingObject(eventObject, &event);
        return arguments.AddObject(eventObject);
    }
    if (mono_class_is_subclass_of(parameter, common.engineObject, false))
        return arguments.AddObject(PPtrToScriptingObject(event.objectReferenceParameter.GetInstanceID()));
    // An enum class is never equal to int32 above, so it needs this test of its own; it takes the
    // same integer.
    if (mono_class_is_enum(parameter))
        return arguments.AddInt(event.intParameter);
    return false;
}

bool FireAnimationEventOnBehaviour(AnimationEvent& event, MonoBehaviour& behaviour, AnimationState& state)
{
    MonoObject* instance = behaviour.GetInstance();
    if (instance == nullptr)
        return false;
    ScriptingMethod* method = behaviour.FindMethod(event.functionName.c_str());
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    MonoObject* eventObject = nullptr;
    if (!AddAnimationEventArgument(*method, invocation.arguments, event, eventObject))
    {
        DebugStringToFile(
            Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or "
                   "1 parameters and the parameter can only be: string, float, int, enum, Object "
                   "and AnimationEvent.",
                   event.functionName.c_str(), behaviour.GetScriptClassName().c_str()),
            0, __FILE__, __LINE__, kError, behaviour.GetInstanceID());
        // Still true: the behaviour does have a method of that name, even though it was not
        // called.
        return true;
    }
    // Objects the method destroys go only after it returns: the walk, the state and the owner stay.
    const bool disableImmediateDestruction = GetDisableImmediateDestruction();
    // The earlier value is put back after the call, not a plain false, so an event fired inside
    // another handler leaves the outer one's protection on.
    SetDisableImmediateDestruction(true);
    event.stateSender = &state;
    invocation.object = instance;
    invocation.logContext = &behaviour;
    invocation.logException = true;
    MonoObject* result = invocation.Invoke();
    SetDisableImmediateDestruction(disableImmediateDestruction);
    // A coroutine runs its first step inside this call, so stateSender and the event object are
    // cleared only after it.
    if (result != nullptr)
        TryCreateAndRunCoroutine(behaviour, method, result);
    event.stateSender = nullptr;
    // A script that keeps the event object holds one without native data.
    if (eventObject != nullptr)
        SetNativePointerOnScriptingObject(eventObject, nullptr);
    return true;
}
