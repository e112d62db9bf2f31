// Message dispatch over a game object's component list, and the start-up of the handler tables.

#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace
{
// Routes messages to components through tables indexed by class ID and message ID. Start-up has a
// fixed order: InitializeMessageIdentifiers creates the handler and the collecting table, the
// Register functions fill that table, and InitializeMessageHandlers merges in base-class handlers
// and hands the result to the handler. Sending then asks the handler whether a class has a
// callback for the message before it resolves a component.
MessageHandler* s_MessageHandler = nullptr;
// Collects the handlers registered by the class initialize callbacks until InitializeMessageHandlers.
MessageForwarders* s_RegisteredForwarders = nullptr;
// Highest class ID derived from Component + 1, computed on the first registration and kept.
int s_ComponentClassCount = -1;

// Returns the class's slot, growing the table first if needed, so the reference is good only until
// a later call resizes it. With a component class count of 200, class 50 sizes the table to 200 in
// one step, while class 250 makes it 251. The table must exist and the ID must not be negative;
// both callers test this.
MessageForwarder& RegisteredForwarder(int classID)
{
    if (s_ComponentClassCount < 0)
    {
        std::vector<int> componentClasses;
        Object::FindAllDerivedClasses(ClassID(Component), &componentClasses, false);
        s_ComponentClassCount = componentClasses.empty() ? 0 : int(componentClasses.back()) + 1;
    }
    size_t size = size_t(s_ComponentClassCount);
    if (size_t(classID) >= size)
        size = size_t(classID) + 1; // a class outside the components still gets its slot
    if (s_RegisteredForwarders->size() < size)
        s_RegisteredForwarders->resize(size);
    return (*s_RegisteredForwarders)[classID];
}
} // namespace

namespace Zelta
{
void GameObject::InitializeMessageIdentifiers()
{
    // The two null tests let a repeated call keep the existing objects and what was registered in
    // them; just the numbering runs again.
    if (s_MessageHandler == nullptr)
        s_MessageHandler = ENGINE_NEW(MessageHandler, kMemNewDelete)();
    if (s_RegisteredForwarders == nullptr)
        s_RegisteredForwarders = ENGINE_NEW(MessageForwarders, kMemNewDelete)();
    s_MessageHandler->InitializeMessageIdentifiers(MessageIdentifier::GetFirstRegistered());
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message,
                                        MessageHandlerFunction handler, int argumentType)
{
    // A negative ID would become a huge index once cast to size_t, so it is refused along with a
    // call that comes too early.
    if (s_RegisteredForwarders == nullptr || classID < 0)
    {
        ErrorString(std::string("Message handler for ") + message.messageName +
                    " registered before the message identifiers were initialized");
        return;
    }
    // An identifier that was never numbered cannot have handlers.
    if (message.messageID < 0)
        return;
    RegisteredForwarder(classID).RegisterMessageHandler(message.messageID, handler, argumentType);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                            CanHandleMessageFunction canHandle)
{
    if (s_RegisteredForwarders == nullptr || classID < 0)
    {
        ErrorString("All-messages handler registered before the message identifiers were initialized");
        return;
    }
    RegisteredForwarder(classID).RegisterAllMessagesHandler(handler, canHandle);
}

void GameObject::InitializeMessageHandlers()
{
    if (s_MessageHandler == nullptr || s_RegisteredForwarders == nullptr)
    {
        ErrorString("Message handlers initialized before the message identifiers");
        return;
    }
    MessageForwarders& forwarders = *s_RegisteredForwarders;

    std::vector<int> registered;
    Object::FindAllDerivedClasses(ClassID(Object), &registered, false);
    // Takes the last ID as the highest, so it relies on ascending order: a last ID of 120 gives
    // 121 slots. The table has to be full size before the merge, which indexes it by registered
    // IDs and holds two slots by reference at once.
    const size_t classCount = registered.empty() ? 0 : size_t(registered.back()) + 1;
    if (forwarders.size() < classCount)
        forwarders.resize(classCount);

    // Base handlers are merged ahead of time, nearest base first, so dispatch never walks bases.
    for (int classID : registered)
    {
        // Climbs until the superclass ID is 0, so slot 0 is not merged as a base. For C deriving
        // from B and B from A, C receives B's messages first and then A's.
        for (int base = Object::GetSuperClassID(int(classID)); base != 0;
             base = Object::GetSuperClassID(base))
            forwarders[classID].AddBaseMessages(forwarders[base]);
    }

    // The collecting table is emptied after the hand-over. A later registration would fill a new
    // slot in it that the handler does not see until this function runs again.
    s_MessageHandler->InitializeForwarders(forwarders);
    forwarders.clear();
}

void GameObject::CleanupMessageHandlers()
{
    ENGINE_DELETE(s_MessageHandler, kMemNewDelete);
    ENGINE_DELETE(s_RegisteredForwarders, kMemNewDelete);
    s_ComponentClassCount = -1;
}

// Dereferences without a test. Code that may run before start-up has created the handler needs
// GetMessageHandlerPtr and a null check.
MessageHandler& GameObject::GetMessageHandler()
{
    return *s_MessageHandler;
}

MessageHandler* GameObject::GetMessageHandlerPtr()
{
    return s_MessageHandler;
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr)
        return;
    const int messageID = message.messageID;
    // The count is re-read after every delivery: a handler may add or remove components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        // Tested before Get(), which may load the component, so entries that do not handle the
        // message stay unresolved.
        if (!handler->HasMessageCallback(classID, messageID))
            continue;
        Component* component = m_Component[i].component.Get();
        if (component != nullptr)
            handler->HandleMessage(component, classID, messageID, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr)
        return false;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!handler->HasMessageCallback(classID, message.messageID))
            continue;
        // Having a callback for the class is not the final answer: the handler is also asked about
        // this very component, and the first one that accepts ends the search.
        Component* component = m_Component[i].component.Get();
        if (component != nullptr && handler->WillHandleMessage(component, classID, message))
            return true;
    }
    return false;
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
}

void Component::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessageAny(message, data);
}

} // namespace Zelta

// Works without a component list: the class ID comes from the receiver itself, and other
// components of its game object are not reached.
void SendMessageDirect(Object& receiver, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = Zelta::GameObject::GetMessageHandlerPtr();
    const int classID = receiver.GetClassID();
    if (handler != nullptr && handler->HasMessageCallback(classID, message.messageID))
        handler->HandleMessage(&receiver, classID, message.messageID, data);
}

bool CheckMessageDataType(int messageID, const MessageData& data)
{
    // An absent handler, a negative (unnumbered) ID or one past the message count gives false
    // before the handler is asked to look the message up.
    const MessageHandler* handler = Zelta::GameObject::GetMessageHandlerPtr();
    return handler != nullptr && messageID >= 0 && messageID < handler->GetMessageCount() &&
           handler->CheckMessageDataType(messageID, data);
}
