#include "PlatformDependent/Linux/SingleInstance.h"

#include "PlatformDependent/Linux/Clock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const size_t kInstanceNameLength = 30;
const double kIdentityTimeoutSeconds = 0.2;
// The first instance answers an activation as soon as it reads it; the bound only keeps a second
// instance from waiting for ever on a first one that stopped servicing its socket.
const double kActivationTimeoutSeconds = 1.0;
// Activation texts are short ("dummy"); anything larger is not one of ours.
const UInt32 kMaxPayloadBytes = 64 * 1024;

const char kIdentityRequest = 'I';
const char kActivationRequest = 'A';

EngineString GetRuntimeFolder()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat status;
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &status) == 0 && S_ISDIR(status.st_mode))
        return EngineString(runtime);
    return EngineString("/tmp");
}

// A registered-window-message-like number (0xC000 to 0xFFFF) that both instances derive from the name.
UInt32 MakeIdentityMessage(const EngineString& name)
{
    UInt32 hash = 2166136261u; // FNV-1a
    for (char c : name + "IdentityMessage")
        hash = (hash ^ UInt8(c)) * 16777619u;
    return 0xC000u | (hash & 0x3FFFu);
}

// Transfers exactly size bytes before the deadline (seconds of GetTimeSinceStartup).
bool TransferWithDeadline(int fd, void* buffer, size_t size, double deadline, bool receive)
{
    char* bytes = static_cast<char*>(buffer);
    while (size > 0)
    {
        int millisecondsLeft = int((deadline - GetTimeSinceStartup()) * 1000.0);
        if (millisecondsLeft <= 0)
            return false;
        struct pollfd waiting = {fd, short(receive ? POLLIN : POLLOUT), 0};
        int ready = poll(&waiting, 1, millisecondsLeft);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t done = receive ? recv(fd, bytes, size, MSG_DONTWAIT)
                               : send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (done < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= size_t(done);
    }
    return true;
}

bool SendRequest(int fd, char kind, const void* payload, UInt32 size, double timeout)
{
    double deadline = GetTimeSinceStartup() + timeout;
    char header[5] = {kind};
    memcpy(header + 1, &size, 4);
    return TransferWithDeadline(fd, header, sizeof(header), deadline, false) &&
           TransferWithDeadline(fd, const_cast<void*>(payload), size, deadline, false);
}

// The other side's UInt32 answer to a request, or 0 when none comes in time.
UInt32 SendRequestAndWait(int fd, char kind, const void* payload, UInt32 size, double timeout)
{
    double deadline = GetTimeSinceStartup() + timeout;
    UInt32 answer = 0;
    if (!SendRequest(fd, kind, payload, size, timeout) ||
        !TransferWithDeadline(fd, &answer, 4, deadline, true))
        return 0;
    return answer;
}

bool MakeSocketAddress(const EngineString& path, sockaddr_un& address)
{
    memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool IsSameUser(int connection)
{
    struct ucred credentials;
    socklen_t length = sizeof(credentials);
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == getuid();
}
} // namespace

EngineString MakeSingleInstanceName(const char* executablePath)
{
    EngineString name(executablePath);
    if (name.size() > kInstanceNameLength)
        name.erase(0, name.size() - kInstanceNameLength);
    for (char& c : name)
    {
        if (!IsAsciiLetterOrDigit(c))
            c = '-';
    }
    return name;
}

SingleInstance::SingleInstance(const char* name) : m_Name(name)
{
    // The user id stands where the desktop's name stood: instances of other users never meet.
    EngineString base =
        GetRuntimeFolder() + "/" + m_Name + "-SingleInstanceMutex-" + IntToString(int(getuid()));
    m_LockPath = base + ".lock";
    m_SocketPath = base + ".socket";
    m_IdentityMessage = MakeIdentityMessage(m_Name);
}

SingleInstance::~SingleInstance()
{
    if (m_ListenFd >= 0)
    {
        unlink(m_SocketPath.c_str()); // while the lock still keeps a new first instance away
        close(m_ListenFd);
    }
    if (m_OtherFd >= 0)
        close(m_OtherFd);
    if (m_LockFd >= 0)
        close(m_LockFd);
}

bool SingleInstance::CheckForOtherInstance()
{
    // O_NOFOLLOW and the owner check keep a file planted by someone else in a shared /tmp from
    // being used (or a link from redirecting the open).
    int fd = open(m_LockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        m_OtherInstance = errno == EACCES;
        return m_OtherInstance;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != getuid())
    {
        WarningString(Format("Single instance: '%s' is not this user's file; running without the check",
                             m_LockPath.c_str()));
        close(fd);
        return false;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0)
    {
        close(fd);
        m_OtherInstance = errno == EAGAIN || errno == EACCES;
        return m_OtherInstance;
    }
    m_LockFd = fd;
    StartListening();
    return false;
}

void SingleInstance::StartListening()
{
    sockaddr_un address;
    if (!MakeSocketAddress(m_SocketPath, address))
        return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // Holding the lock, any socket file left here is a crashed instance's.
    unlink(m_SocketPath.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(m_SocketPath.c_str(), 0600) != 0 || listen(fd, 8) != 0)
    {
        close(fd);
        return;
    }
    m_ListenFd = fd;
}

bool SingleInstance::FindOtherInstanceWindow()
{
    if (!m_OtherInstance || m_IdentityMessage == 0 || m_OtherFd >= 0)
        return m_OtherFd >= 0;
    sockaddr_un address;
    if (!MakeSocketAddress(m_SocketPath, address))
        return false;
    // Not blocking: a first instance that stopped accepting lets its queue fill up, and a blocking
    // connect to a full queue would wait for it for ever. A full queue is no answer.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        SendRequestAndWait(fd, kIdentityRequest, nullptr, 0, kIdentityTimeoutSeconds) != m_IdentityMessage)
    {
        close(fd);
        return false;
    }
    m_OtherFd = fd;
    return true;
}

int SingleInstance::ActivateOtherInstance(const char* text)
{
    if (m_OtherFd < 0)
        return 0;
    return int(SendRequestAndWait(m_OtherFd, kActivationRequest, text, UInt32(strlen(text) + 1),
                                  kActivationTimeoutSeconds));
}

void SingleInstance::ServiceOtherInstances(EngineStringArray& texts)
{
    if (m_ListenFd < 0)
        return;
    for (;;)
    {
        int connection = accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
        {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: nobody else waiting
        }
        if (IsSameUser(connection))
            ServiceConnection(connection, texts);
        close(connection);
    }
}

void SingleInstance::ServiceConnection(int connection, EngineStringArray& texts)
{
    for (;;)
    {
        double deadline = GetTimeSinceStartup() + kIdentityTimeoutSeconds;
        char header[5];
        UInt32 size;
        if (!TransferWithDeadline(connection, header, sizeof(header), deadline, true))
            return;
        memcpy(&size, header + 1, 4);
        if (size > kMaxPayloadBytes)
            return;
        EngineString payload(size, '\0');
        if (!TransferWithDeadline(connection, payload.data(), size, deadline, true))
            return;
        UInt32 answer = 0;
        if (header[0] == kIdentityRequest)
            answer = m_IdentityMessage;
        else if (header[0] == kActivationRequest)
        {
            texts.push_back(EngineString(payload.c_str())); // up to its terminating zero
            answer = 1;
        }
        if (!TransferWithDeadline(connection, &answer, 4, deadline, false))
            return;
    }
}
