#pragma once
// At most one player per executable path and user: the first instance holds an exclusive lock on a
// lock file and listens on a local socket next to it; a second instance finds the lock taken, asks
// over the socket whether the other side is the player (the identity message), hands it its
// activation text and quits.
//
// Both files are in $XDG_RUNTIME_DIR (else /tmp), named after the instance name and the user id,
// with permission 0600; the first instance accepts connections only from its own user.
//
// Protocol on one connection, second to first: a request byte ('I' identity, 'A' activation), a
// UInt32 byte count, that many bytes; the first answers each request with one UInt32 (identity: the
// identity number; activation: 1).

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Word.h"

// The instance name of an executable: its path's last 30 characters, every one that is not an ASCII
// letter or digit replaced by '-'.
EngineString MakeSingleInstanceName(const char* executablePath);

class SingleInstance
{
public:
    explicit SingleInstance(const char* name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True (and remembered) when another instance holds the lock. False makes this the first instance:
    // it keeps the lock for its life and listens for other instances. A lock that cannot be taken for
    // another reason counts as the first instance.
    bool CheckForOtherInstance();
    // Second instance: true when the other instance answers the identity request within 200 ms.
    bool FindOtherInstanceWindow();
    // Second instance: sends text with its terminating zero; the other side's answer (1), or 0 when it
    // does not answer within a second.
    int ActivateOtherInstance(const char* text);

    // First instance, from its message loop: answers the requests of waiting instances without
    // blocking on an empty queue; each activation text received is appended to texts.
    void ServiceOtherInstances(EngineStringArray& texts);

    // The number both sides derive from the name; never 0.
    UInt32 GetIdentityMessage() const { return m_IdentityMessage; }
    const EngineString& GetLockFilePath() const { return m_LockPath; }
    const EngineString& GetSocketPath() const { return m_SocketPath; }

private:
    void StartListening();
    void ServiceConnection(int connection, EngineStringArray& texts);

    EngineString m_Name;
    EngineString m_LockPath;   // the lock file ("mutex")
    EngineString m_SocketPath; // where the first instance listens
    int m_LockFd = -1;         // first instance: the locked file, open for the process's life
    int m_ListenFd = -1;       // first instance: the listening socket
    int m_OtherFd = -1;        // second instance: the connection to the first one
    bool m_OtherInstance = false;
    UInt32 m_IdentityMessage = 0;
};
