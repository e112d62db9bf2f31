/*
 * Registers a component class whose class-initialization callback installs one handler for each of
 * nine networking messages, and each handler appends a text line to the receiving instance's
 * m_Messages.
 */
#include "Runtime/Network/Tests/NetworkMessageRecorder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(NetworkMessageRecorder, &NetworkMessageRecorder::InitializeClass, nullptr,
                               nullptr)

namespace
{
// A handler's arguments do not say which message came, so the identifier is a template argument
// and each message gets its own function. An int argument of 3 adds ":3"; other data types leave
// the bare name.
template <MessageIdentifier* kMessage> void RecordMessage(void* receiver, int, MessageData& data)
{
    std::string line = kMessage->messageName;
    if (data.type == kMessageDataInt)
        line += ":" + std::to_string(data.GetInt());
    static_cast<NetworkMessageRecorder*>(receiver)->m_Messages.push_back(line);
}

template <MessageIdentifier* kMessage> void Handle()
{
    GameObject::RegisterMessageHandler(ClassID(NetworkMessageRecorder), *kMessage, &RecordMessage<kMessage>,
                                       0);
}

void RecordNetworkTestClasses()
{
    RegisterClass_NetworkMessageRecorder();
}
RECORD_TEST_CLASSES(RecordNetworkTestClasses);
} // namespace

void NetworkMessageRecorder::InitializeClass()
{
    Handle<&kOnServerInitialized>();
    Handle<&kOnPlayerConnected>();
    Handle<&kOnConnectedToServer>();
    Handle<&kOnPlayerDisconnected>();
    Handle<&kOnDisconnectedFromServer>();
    Handle<&kOnFailedToConnect>();
    Handle<&kOnMasterServerEvent>();
    Handle<&kOnFailedToConnectToMasterServer>();
    Handle<&kOnDisconnectedFromMasterServer>();
}
