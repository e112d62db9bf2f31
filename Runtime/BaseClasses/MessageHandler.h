#pragma once
// Per-class message handler tables and the class-handles-message bit matrix.
//
// Engine classes register one native handler per message from their initialize callbacks; the
// script behaviour class registers one handler for every message that may reach scripts. Once
// registration is over, InitializeMessageHandlers merges base-class handlers into every class and
// freezes the tables: dispatch is then one bit test on the class ID stored in a game object's
// component list and one array index, with no base-class walk.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>
#include <string>
#include <vector>

// A handler: (receiver object, message ID, argument).
typedef void (*MessageHandlerFunction)(void* receiver, int messageID, MessageData& data);
// Whether an all-messages handler will handle the message for this receiver.
typedef bool (*CanHandleMessageFunction)(void* receiver, int messageID, MessageData& data);

// The handlers of one class, indexed by message ID.
class MessageForwarder
{
public:
    // Stores the handler and the argument type it expects (0 = any) at the message ID, growing
    // both vectors with null and 0.
    void RegisterMessageHandler(int messageID, MessageHandlerFunction handler, int argumentType);
    void RegisterAllMessagesHandler(MessageHandlerFunction handler, CanHandleMessageFunction canHandle);

    // Every message slot without a handler takes the base's handler and argument type; without an
    // all-messages handler the base's is taken. The can-handle check goes with the all-messages
    // handler it belongs to.
    void AddBaseMessages(const MessageForwarder& base);

    // The message's own handler when there is one, else the all-messages handler.
    void HandleMessage(void* receiver, int messageID, MessageData& data) const;

    MessageHandlerFunction GetHandler(int messageID) const
    {
        return messageID >= 0 && messageID < int(m_Handlers.size()) ? m_Handlers[messageID] : nullptr;
    }
    int GetArgumentType(int messageID) const
    {
        return messageID >= 0 && messageID < int(m_ArgumentTypes.size()) ? m_ArgumentTypes[messageID] : 0;
    }
    MessageHandlerFunction GetAllMessagesHandler() const { return m_AllMessagesHandler; }
    CanHandleMessageFunction GetCanHandleCheck() const { return m_CanHandleCheck; }

private:
    std::vector<MessageHandlerFunction> m_Handlers; // null where the class has no handler
    std::vector<int> m_ArgumentTypes;               // argument type each handler expects; 0 = any
    MessageHandlerFunction m_AllMessagesHandler = nullptr;
    CanHandleMessageFunction m_CanHandleCheck = nullptr;
};

typedef std::vector<MessageForwarder> MessageForwarders;

// The frozen tables, reached through Zelta::GameObject::GetMessageHandler().
class MessageHandler
{
public:
    // Numbers the identifiers of the registration list: those without kNotNumbered get 0, 1, 2 ... in
    // byte-wise ascending order of their names; conflicting duplicate definitions are reported and the
    // first one stays. The listed identifiers get their IDs; the others keep -1.
    void InitializeMessageIdentifiers(MessageIdentifier* firstRegistered);
    // Takes the (already merged) forwarders and builds the bit matrix, disabling handlers whose
    // argument type differs from their message's.
    void InitializeForwarders(const MessageForwarders& forwarders);

    // Bit (class ID + message ID × class count).
    bool HasMessageCallback(int classID, int messageID) const
    {
        const unsigned bit = unsigned(classID) + unsigned(messageID) * unsigned(m_ClassCount);
        return unsigned(classID) < unsigned(m_ClassCount) && unsigned(messageID) < unsigned(m_MessageCount) &&
               ((m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1u) != 0;
    }
    // Switches a registered handler off (and on again) for a whole class; a class without a handler
    // for the message stays without. The physics manager silences transform changes this way while it
    // moves transforms itself.
    void SetMessageCallbackEnabled(int classID, int messageID, bool enabled);
    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarders[classID].HandleMessage(receiver, messageID, data);
    }
    // A native handler exists: true; else the all-messages handler's check, when the message may go
    // to scripts; false without one.
    bool WillHandleMessage(void* receiver, int classID, const MessageIdentifier& message) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    const MessageIdentifier& MessageIDToMessageIdentifier(int messageID) const
    {
        return m_MessageIDToIdentifier[messageID];
    }
    const char* MessageIDToName(int messageID) const
    {
        return m_MessageIDToIdentifier[messageID].messageName;
    }
    int MessageIDToArgumentType(int messageID) const
    {
        return m_MessageIDToIdentifier[messageID].argumentType;
    }
    // -1 for a name that is not numbered.
    int MessageNameToID(const std::string& name) const;
    // Whether the data's type equals the message's argument type.
    bool CheckMessageDataType(int messageID, const MessageData& data) const
    {
        return data.type == MessageIDToArgumentType(messageID);
    }

private:
    dynamic_array<UInt32> m_SupportedMessages; // message count × class count bits
    MessageForwarders m_Forwarders;            // indexed by class ID
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier; // numbered copies, indexed by message ID
    std::map<std::string, int> m_MessageNameToID;
};

// Whether the data's type equals the message's argument type.
bool CheckMessageDataType(int messageID, const MessageData& data);
