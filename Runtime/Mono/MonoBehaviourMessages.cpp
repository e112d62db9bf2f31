// Engine messages sent to a game object reach its script behaviours: each behaviour whose script has a
// method of the message's name is called with the message's argument made into a script argument.

#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Mono/CollisionScripting.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// What collision methods report to the game object, so that physics only records the contacts scripts
// can receive.
const UInt32 kSupportsCollisionStay = 0x1;
const UInt32 kSupportsCollisionEnterExit = 0x2;

int MessageMethodIndex(int messageID)
{
    return MonoScriptCache::kFixedMethodCount + messageID;
}

// False when the argument kind has no script form.
bool SetupArgumentsForMessage(ScriptingArguments& arguments, const MessageData& data)
{
    switch (data.type)
    {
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
        if (data.type >= kMessageDataInt)
            return false;
        return arguments.AddObject(ObjectToScriptingObject(data.GetPointer<Object>()));
    }
}
} // namespace

void MonoBehaviour::InitializeClass()
{
    Zelta::GameObject::RegisterAllMessagesHandler(ClassID(MonoBehaviour), &MonoBehaviour::HandleNotifyMessage,
                                                  &MonoBehaviour::CanHandleMessage);
}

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
    return mask;
}

bool MonoBehaviour::CanHandleMessage(void* receiver, int messageID, MessageData&)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Component*>(receiver));
    return behaviour->GetInstance() != nullptr && behaviour->Method(MessageMethodIndex(messageID)) != nullptr;
}

void MonoBehaviour::HandleNotifyMessage(void* receiver, int messageID, MessageData& data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Component*>(receiver));
    MonoObject* instance = behaviour->GetInstance();
    ScriptingMethod* method = behaviour->Method(MessageMethodIndex(messageID));
    if (instance == nullptr || method == nullptr)
        return;
    const MessageIdentifier& message =
        Zelta::GameObject::GetMessageHandler().MessageIDToMessageIdentifier(messageID);
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabledScripts) != 0)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = behaviour;
    if (!SetupArgumentsForMessage(invocation.arguments, data))
        return;
    invocation.arguments.AdjustToMethod(method);
    MonoObject* result = invocation.Invoke();
    if (result != nullptr)
        TryCreateAndRunCoroutine(*behaviour, method, result);
}
