/*
 * Keeps granted modes as a bit set and lets one request wait at a time. A request either completes
 * at once or stays pending until the reply, which adds the modes if granted and completes the
 * operation in both cases. The dialog follows the same pending state, but is made and destroyed
 * only when it is asked for.
 */
#include "Player/UserAuthorization.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The operation a script waits on: complete at once, or when the user answers.
class UserAuthorizationOperation : public AsyncOperation
{
public:
    static UserAuthorizationOperation* Create(bool complete)
    {
        UserAuthorizationOperation* operation = new UserAuthorizationOperation();
        if (complete)
            operation->Complete();
        return operation;
    }
    void Complete() { MarkDone(); }
};

const int kDialogHideFlags = 1;
} // namespace

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int modes)
{
    if (m_RequestedModes != 0)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return UserAuthorizationOperation::Create(true);
    }
    // All requested bits must be granted: with 1 granted, a request for 3 still waits. Modes of 0
    // pass here, so a pending request is never 0, which is what marks the idle state.
    if (HasUserAuthorization(modes))
        return UserAuthorizationOperation::Create(true);
    m_RequestedModes = modes;
    m_PendingOperation = UserAuthorizationOperation::Create(false);
    // One reference for the script, one kept here until the answer.
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted)
{
    // Must come before the reset below, which clears the modes being granted.
    if (granted)
        m_GrantedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    if (m_PendingOperation != nullptr)
    {
        static_cast<UserAuthorizationOperation*>(m_PendingOperation)->Complete();
        m_PendingOperation->Release();
        m_PendingOperation = nullptr;
    }
}

Zelta::Component* UserAuthorizationManager::GetUserAuthorizationDialog()
{
    Zelta::GameObject* dialog = m_DialogObject;
    if (HasNoPendingAuthorizationRequest())
    {
        if (dialog != nullptr)
            DestroyObjectHighLevel(dialog);
        m_DialogObject = PPtr<Zelta::GameObject>();
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = &CreateGameObjectWithHideFlags("", true, kDialogHideFlags,
                                                {"Transform", "UserAuthorizationDialog"});
        m_DialogObject = dialog;
    }
    return dialog->QueryComponentImplementation(ClassID(MonoBehaviour));
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    // Made on the first call and shared by all callers.
    static UserAuthorizationManager manager;
    return manager;
}
