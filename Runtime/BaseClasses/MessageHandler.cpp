/*
 * Numbers the messages, collects a class's handlers in a MessageForwarder and builds the bit
 * matrix that tells whether a class takes a message. The order matters:
 * InitializeMessageIdentifiers comes first, because registering a handler under ID -1 does
 * nothing; then handlers are registered and base classes merged; InitializeForwarders comes last,
 * since it copies the forwarders and later changes to the originals don't reach the copy. From
 * then on SetMessageCallbackEnabled changes just the bits, while HandleMessage and
 * WillHandleMessage consult the forwarders and not the bits.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

// ---- MessageForwarder ------------------------------------------------------------------------------------

void MessageForwarder::RegisterMessageHandler(int messageID, MessageHandlerFunction handler, int argumentType)
{
    if (messageID < 0)
        return;
    if (messageID >= int(m_Handlers.size()))
    {
        // A first registration for ID 5 makes both vectors six long, with handlers 0 to 4 null.
        // They must keep equal lengths, because AddBaseMessages decides by m_Handlers alone
        // whether to resize both.
        m_Handlers.resize(messageID + 1, nullptr);
        m_ArgumentTypes.resize(messageID + 1, 0);
    }
    m_Handlers[messageID] = handler;
    m_ArgumentTypes[messageID] = argumentType;
}

void MessageForwarder::RegisterAllMessagesHandler(MessageHandlerFunction handler,
                                                  CanHandleMessageFunction canHandle)
{
    m_AllMessagesHandler = handler;
    m_CanHandleCheck = canHandle;
}

// Takes a snapshot: handlers added to the base later aren't picked up. Filled slots are skipped,
// so the class's own handler wins, and with several bases the nearest must be merged first.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    if (base.m_Handlers.size() > m_Handlers.size())
    {
        m_Handlers.resize(base.m_Handlers.size(), nullptr);
        m_ArgumentTypes.resize(base.m_Handlers.size(), 0);
    }
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        if (m_Handlers[i] == nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ArgumentTypes[i] = base.m_ArgumentTypes[i];
        }
    }
    // The check is inherited with the handler it answers for, so an inherited all-messages handler
    // is never asked through a missing check.
    if (m_AllMessagesHandler == nullptr)
    {
        m_AllMessagesHandler = base.m_AllMessagesHandler;
        m_CanHandleCheck = base.m_CanHandleCheck;
    }
}

// Asks neither the can-handle check nor kSendToScripts; a message with no handler of either kind
// is dropped silently.
void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data) const
{
    MessageHandlerFunction handler = GetHandler(messageID);
    if (handler == nullptr)
        handler = m_AllMessagesHandler;
    if (handler != nullptr)
        handler(receiver, messageID, data);
}

// ---- MessageHandler --------------------------------------------------------------------------------------

namespace
{
bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

struct ByteWiseLess
{
    // Compares the text; the default order for const char* keys would compare addresses and could
    // keep equal names apart.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
} // namespace

void MessageHandler::InitializeMessageIdentifiers(MessageIdentifier* firstRegistered)
{
    // strcmp compares as unsigned char: the byte-wise order of the names.
    std::map<const char*, const MessageIdentifier*, ByteWiseLess> byName;
    for (MessageIdentifier* message = firstRegistered; message != nullptr;
         message = message->GetNextRegistered())
    {
        if (message->options & MessageIdentifier::kNotNumbered)
            continue;
        // insert leaves an existing entry alone, so the definition met first supplies type and
        // options, and later ones are just compared with it.
        auto inserted = byName.insert(std::make_pair(message->messageName, message));
        if (inserted.second)
            continue;
        const MessageIdentifier& first = *inserted.first->second;
        if (first.argumentType != message->argumentType ||
            !SameText(first.scriptArgumentTypeName, message->scriptArgumentTypeName))
        {
            ErrorString(std::string("There are conflicting definitions of the message: ") +
                        message->messageName +
                        ". The parameter of one message has to be the same across all definitions of that "
                        "message.");
        }
        if (first.options != message->options)
            ErrorString(std::string("There are conflicting options of the message: ") + message->messageName);
    }

    m_MessageIDToIdentifier.clear();
    m_MessageNameToID.clear();
    m_MessageIDToIdentifier.reserve(byName.size());
    int messageID = 0;
    // IDs can be given only now, since a name's rank depends on the whole set: a list of "B", "A",
    // "B" gives A 0 and B 1.
    for (const auto& entry : byName)
    {
        m_MessageNameToID[entry.first] = messageID;
        m_MessageIDToIdentifier.push_back(*entry.second);
        m_MessageIDToIdentifier.back().messageID = messageID;
        ++messageID;
    }

    // This second walk also reaches the duplicates that the map rejected, so definitions with the
    // same name share one ID.
    for (MessageIdentifier* message = firstRegistered; message != nullptr;
         message = message->GetNextRegistered())
    {
        if (message->options & MessageIdentifier::kNotNumbered)
            continue;
        message->messageID = MessageNameToID(message->messageName);
    }
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    auto found = m_MessageNameToID.find(name);
    return found != m_MessageNameToID.end() ? found->second : -1;
}

void MessageHandler::InitializeForwarders(const MessageForwarders& forwarders)
{
    m_Forwarders = forwarders;
    m_ClassCount = int(m_Forwarders.size());
    m_MessageCount = int(m_MessageIDToIdentifier.size());
    const size_t bitCount = size_t(m_ClassCount) * size_t(m_MessageCount);
    m_SupportedMessages.clear();
    // Rounds up to whole 32-bit words: 3 classes and 12 messages need 36 bits, hence two words.
    m_SupportedMessages.resize((bitCount + 31) / 32, 0u);

    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[classID];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_MessageIDToIdentifier[messageID];
            bool supported = forwarder.GetHandler(messageID) != nullptr;
            if (!supported && forwarder.GetAllMessagesHandler() != nullptr)
                supported = (message.options & MessageIdentifier::kSendToScripts) != 0;
            if (!supported)
                continue;

            const int declared = forwarder.GetArgumentType(messageID);
            // On a mismatch the bit stays 0 though the handler remains in the forwarder, so
            // dispatch has to test HasMessageCallback first.
            if (declared != 0 && declared != message.argumentType)
            {
                char text[512];
                snprintf(
                    text, sizeof(text),
                    "The message: %s in the class with classID: %d uses a parameter type that is different "
                    "from the message's parameter type: %d != %d.",
                    message.messageName, classID, declared, message.argumentType);
                ErrorString(static_cast<const char*>(text));
                continue;
            }
            // With 3 classes, class 2 and message 11 give bit 2 + 11 * 3 = 35, which is bit 3 of
            // word 1.
            const size_t bit = size_t(classID) + size_t(messageID) * size_t(m_ClassCount);
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

bool MessageHandler::WillHandleMessage(void* receiver, int classID, const MessageIdentifier& message) const
{
    const MessageForwarder& forwarder = m_Forwarders[classID];
    if (forwarder.GetHandler(message.messageID) != nullptr)
        return true;
    if (forwarder.GetAllMessagesHandler() == nullptr ||
        (message.options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    if (forwarder.GetCanHandleCheck() == nullptr)
        return true; // nothing to ask: the all-messages handler gets the message
    // The check gets an empty MessageData, so its answer can't depend on a real argument, just on
    // the receiver and the ID.
    MessageData empty;
    return forwarder.GetCanHandleCheck()(receiver, message.messageID, empty);
}

void MessageHandler::SetMessageCallbackEnabled(int classID, int messageID, bool enabled)
{
    // The unsigned casts turn a negative ID into a huge number, so one comparison rejects both
    // ends. A class served just by its all-messages handler also returns here, its bit unchanged.
    if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount) ||
        m_Forwarders[classID].GetHandler(messageID) == nullptr)
        return;
    const unsigned bit = unsigned(classID) + unsigned(messageID) * unsigned(m_ClassCount);
    if (enabled)
        m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
    else
        m_SupportedMessages[bit >> 5] &= ~(1u << (bit & 31));
}
