// Engine messages sent to a game object reach its script behaviours: each behaviour whose script has a
// method of the message's name is called with the message's argument made into a script argument.

#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Camera/RenderManager.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/CollisionScripting.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
// What collision methods report to the game object, so that physics only records the contacts scripts
// can receive.
const UInt32 kSupportsCollisionStay = 0x1;
const UInt32 kSupportsCollisionEnterExit = 0x2;
const UInt32 kSupportsWillRenderObject = 0x10;
const UInt32 kSupportsAnimatorMove = 0x40;
const UInt32 kSupportsAnimatorIK = 0x80;

// The method table starts with the fixed methods and continues with a slot for each message ID, so
// message 5 is found at kFixedMethodCount + 5.
int MessageMethodIndex(int messageID)
{
    return MonoScriptCache::kFixedMethodCount + messageID;
}

// The class of the method's first parameter; null when it has none.
MonoClass* FirstParameterClass(const ScriptingMethod& method)
{
    // The iterator must start as null: mono then returns the first parameter, or null when there
    // is none.
    MonoMethodSignature* signature = mono_method_signature(method.monoMethod);
    void* iterator = nullptr;
    MonoType* type = signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr;
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

// A managed object handed on unchanged; refused, with the reason logged, when the method expects a
// class the object is not of.
bool AddManagedObjectArgument(ScriptingArguments& arguments, MonoObject* object, const ScriptingMethod& method,
                              const MonoBehaviour& behaviour)
{
    // A null object skips the class test, since null fits a parameter of any class. A method
    // without parameters also has nothing to compare with.
    MonoClass* expected = object != nullptr ? FirstParameterClass(method) : nullptr;
    if (expected != nullptr)
    {
        MonoClass* actual = mono_object_get_class(object);
        // An object of a derived class passes. The last argument keeps interfaces out of the test,
        // so the comparison follows base classes alone.
        if (actual != expected && !mono_class_is_subclass_of(actual, expected, false))
        {
            char message[1024];
            snprintf(message, sizeof(message), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                     mono_method_get_name(method.monoMethod), mono_class_get_name(expected), mono_class_get_name(actual));
            ErrorStringObject(static_cast<const char*>(message), behaviour.GetInstanceID());
            return false;
        }
    }
    return arguments.AddObject(object);
}

// False when the argument kind has no script form or does not fit the method.
bool SetupArgumentsForMessage(ScriptingArguments& arguments, const MessageData& data, const ScriptingMethod& method,
                              const MonoBehaviour& behaviour)
{
    switch (data.type)
    {
    // This pointer already is a managed object and can only be checked against the method's
    // parameter, whereas a collision below is an engine record that has to be converted first.
    case kMessageDataControllerColliderHit:
        return AddManagedObjectArgument(arguments, data.GetPointer<MonoObject>(), method, behaviour);
    case kMessageDataNone:
        return true;
    case kMessageDataInt:
        return arguments.AddInt(data.GetInt());
    case kMessageDataBool:
        return arguments.AddBoolean(data.GetBool());
    case kMessageDataFloat:
        return arguments.AddFloat(data.GetFloat());
    case kMessageDataCollision:
        return arguments.AddObject(ConvertCollisionToScripting(*data.GetPointer<const Collision>()));
    default:
        // The kinds from kMessageDataInt upwards that have no case above are refused. A lower
        // number means that the data points to an engine object, which is passed as its managed
        // counterpart.
        if (data.type >= kMessageDataInt)
            return false;
        return arguments.AddObject(ObjectToScriptingObject(data.GetPointer<Object>()));
    }
}
} // namespace

void MonoBehaviour::InitializeClass()
{
    // Both functions take the same message ID and turn it into a table index with
    // MessageMethodIndex, so the question whether a message can be handled and the call itself
    // look at the same slot.
    Zelta::GameObject::RegisterAllMessagesHandler(ClassID(MonoBehaviour), &MonoBehaviour::HandleNotifyMessage,
                                                  &MonoBehaviour::CanHandleMessage);
    // The cast is unchecked: a behaviour handed to this callback has to be a MonoBehaviour.
    RenderManager::SetRenderObjectCallback(
        [](Behaviour& behaviour) { static_cast<MonoBehaviour&>(behaviour).CallOnRenderObject(); });
}

// Builds the mask from the methods the script has; without a managed instance it is 0. Enter and
// exit share one bit, so either method sets it. A script with OnCollisionExit and OnAnimatorMove
// gives 0x2 | 0x40 = 0x42.
UInt32 MonoBehaviour::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    UInt32 mask = 0;
    if (Method(MessageMethodIndex(kOnCollisionEnter.messageID)) != nullptr ||
        Method(MessageMethodIndex(kOnCollisionExit.messageID)) != nullptr)
        mask |= kSupportsCollisionEnterExit;
    if (Method(MessageMethodIndex(kOnCollisionStay.messageID)) != nullptr)
        mask |= kSupportsCollisionStay;
    if (Method(MessageMethodIndex(kOnWillRenderObject.messageID)) != nullptr)
        mask |= kSupportsWillRenderObject;
    if (Method(MessageMethodIndex(kOnAnimatorMove.messageID)) != nullptr)
        mask |= kSupportsAnimatorMove;
    if (Method(MessageMethodIndex(kOnAnimatorIK.messageID)) != nullptr)
        mask |= kSupportsAnimatorIK;
    return mask;
}

bool MonoBehaviour::CanHandleMessage(void* receiver, int messageID, MessageData&)
{
    // The untyped receiver has to be a Component pointer. It is cast back to exactly that type
    // first, so that the step down to MonoBehaviour can adjust the address if the class layout
    // requires it.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Component*>(receiver));
    return behaviour->GetInstance() != nullptr && behaviour->Method(MessageMethodIndex(messageID)) != nullptr;
}

// Repeats the tests of CanHandleMessage, so a call without an instance or a matching method does
// nothing. The method then runs with the converted argument, and its result may start a coroutine.
void MonoBehaviour::HandleNotifyMessage(void* receiver, int messageID, MessageData& data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Component*>(receiver));
    MonoObject* instance = behaviour->GetInstance();
    ScriptingMethod* method = behaviour->Method(MessageMethodIndex(messageID));
    if (instance == nullptr || method == nullptr)
        return;
    const MessageIdentifier& message =
        Zelta::GameObject::GetMessageHandler().MessageIDToMessageIdentifier(messageID);
    // Disabled behaviours do receive messages by default; just those marked with this option are
    // held back.
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabledScripts) != 0)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = behaviour;
    // An argument that was refused cancels the call, because the method would otherwise run with a
    // missing or mismatched parameter.
    if (!SetupArgumentsForMessage(invocation.arguments, data, *method, *behaviour))
        return;
    invocation.arguments.AdjustToMethod(method);
    MonoObject* result = invocation.Invoke();
    // A message method may be written as a coroutine, in which case its result is the object to
    // run. A null result leaves nothing to start.
    if (result != nullptr)
        TryCreateAndRunCoroutine(*behaviour, method, result);
}

// Reached through the callback set in InitializeClass. It uses a fixed slot of the method table,
// not one derived from a message ID.
void MonoBehaviour::CallOnRenderObject()
{
    CallUpdateMethod(MonoScriptCache::kRenderObject);
}

// The camera's image filter entry holds this function together with the behaviour, which comes
// back here as the object. The object must therefore be a MonoBehaviour.
void MonoBehaviour::RenderImageFilter(Object* object, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() == nullptr)
        return;
    // A camera can render before the behaviour's first update, so Start is run here if it has not
    // run yet. If that does not succeed, the script's image method is not called.
    if (!behaviour->m_DidStart && !behaviour->CallStartNow())
        return;
    ScriptingMethod* method = behaviour->Method(MonoScriptCache::kRenderImageFilter);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.logContext = behaviour;
    // Arguments are matched by position: the source has to be added before the destination.
    invocation.arguments.AddObject(ObjectToScriptingObject(source));
    invocation.arguments.AddObject(ObjectToScriptingObject(destination));
    invocation.Invoke();
}
