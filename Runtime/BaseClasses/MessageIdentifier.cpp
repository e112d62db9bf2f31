#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace
{
// The registration list: plain pointers, constant-initialized, so identifiers constructed by any
// start-up constructor can list themselves whatever the order of the translation units.
MessageIdentifier* s_FirstRegistered = nullptr;
MessageIdentifier* s_LastRegistered = nullptr;
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, int messageOptions, int argument,
                                     const char* scriptArgumentType)
    : messageName(name), scriptArgumentTypeName(scriptArgumentType), messageID(-1), argumentType(argument),
      options(messageOptions)
{
    if (s_LastRegistered != nullptr)
        s_LastRegistered->m_NextRegistered = this;
    else
        s_FirstRegistered = this;
    s_LastRegistered = this;
    m_Registered = true;
}

MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : messageName(other.messageName), scriptArgumentTypeName(other.scriptArgumentTypeName),
      messageID(other.messageID), argumentType(other.argumentType), options(other.options)
{
}

MessageIdentifier& MessageIdentifier::operator=(const MessageIdentifier& other)
{
    // The list membership belongs to the object, not to its value.
    messageName = other.messageName;
    scriptArgumentTypeName = other.scriptArgumentTypeName;
    messageID = other.messageID;
    argumentType = other.argumentType;
    options = other.options;
    return *this;
}

MessageIdentifier::~MessageIdentifier()
{
    if (!m_Registered)
        return;
    // An identifier that goes away must not stay reachable from the list.
    MessageIdentifier* previous = nullptr;
    for (MessageIdentifier* entry = s_FirstRegistered; entry != nullptr; entry = entry->m_NextRegistered)
    {
        if (entry != this)
        {
            previous = entry;
            continue;
        }
        if (previous != nullptr)
            previous->m_NextRegistered = m_NextRegistered;
        else
            s_FirstRegistered = m_NextRegistered;
        if (s_LastRegistered == this)
            s_LastRegistered = previous;
        break;
    }
}

MessageIdentifier* MessageIdentifier::GetFirstRegistered()
{
    return s_FirstRegistered;
}
