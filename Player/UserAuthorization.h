#pragma once
// Which devices (webcam, microphone) the user allowed the content to use, the one pending request a
// script made, and the hidden dialog object that asks the user. Granted modes only grow during a run;
// nothing stores them between runs.
#include "Runtime/BaseClasses/PPtr.h"

class AsyncOperation;
namespace Zelta
{
class Component;
class GameObject;
} // namespace Zelta

class UserAuthorizationManager
{
public:
    // The modes are the script API's bit set; they are not interpreted here.
    AsyncOperation* RequestUserAuthorization(int modes);
    // The dialog's answer: completes the pending operation.
    void ReplyToUserAuthorizationRequest(bool granted);
    bool HasNoPendingAuthorizationRequest() const { return m_RequestedModes == 0; }
    int GetRequestedModes() const { return m_RequestedModes; }
    bool HasUserAuthorization(int modes) const { return (m_GrantedModes & modes) == modes; }
    // With a request pending, the dialog's script component (made on first call); otherwise the dialog
    // object is destroyed and the answer is null.
    Zelta::Component* GetUserAuthorizationDialog();

private:
    int m_GrantedModes = 0;
    int m_RequestedModes = 0;
    AsyncOperation* m_PendingOperation = nullptr; // holds one reference while pending
    PPtr<Zelta::GameObject> m_DialogObject;
};

UserAuthorizationManager& GetUserAuthorizationManager();
