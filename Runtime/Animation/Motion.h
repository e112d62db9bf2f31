#pragma once
// Motion: the abstract base of animation clips, the part other objects link to as users. A changed
// motion tells every user through one message.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UsageLinkList.h"

class MessageIdentifier;

class Motion : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Motion, NamedObject)
public:
    Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this) {}

    // ---- virtual operations added by Motion, in slot order -----------------------------------------
    // No class of the legacy animation system answers true.
    virtual bool ValidateIfRetargetable(bool /*showWarning*/) { return false; }

    // Users link themselves in; the motion only sends to them.
    UsageLinkList& GetUsers() { return m_Users; }
    // Sends the message to every user, last to first; users may unlink during the walk.
    void NotifyObjectUsers(const MessageIdentifier& message) { m_Users.SendMessage(message); }

protected:
    ~Motion() override = default; // the user list unlinks every user

private:
    UsageLinkList m_Users;
};
