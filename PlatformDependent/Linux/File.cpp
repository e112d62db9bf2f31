/*
 * Reads and writes a file through a descriptor while keeping its own record of the file offset.
 * Open sets that record, transfers advance it, and the positioned calls go through MoveTo, which
 * seeks only when the record differs from the target. A recorded position of -1 means the offset
 * is unknown, which forces a seek before the next positioned transfer.
 */
#include "PlatformDependent/Linux/File.h"

#include "PlatformDependent/Linux/FileDescriptor.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <unistd.h>

namespace
{
const int kOpenAttempts = 5;
const double kRetryWaitSeconds = 0.2;

std::atomic<FileOpenRetryHook> s_RetryHook{nullptr};

int OpenPath(const char* path, int permission)
{
    EngineString systemPath;
    if (!ToSystemPath(path, systemPath))
        return -1;
    return OpenSharedFile(systemPath.c_str(), permission);
}

} // namespace

File::~File()
{
    Close();
}

bool File::Open(const char* path, int permission, int options)
{
    Close();
    m_Path = path;
    m_Position = 0;
    for (int attempt = 1;; ++attempt)
    {
        m_Fd = OpenPath(path, permission);
        // With kFileOpenRetry there are at most 5 attempts and 4 waits of 0.2 seconds, so 0.8
        // seconds of sleep before giving up. The hook runs before each wait.
        if (m_Fd >= 0 || (options & kFileOpenRetry) == 0 || attempt >= kOpenAttempts)
            break;
        if (FileOpenRetryHook hook = s_RetryHook.load())
            hook(attempt);
        Thread::Sleep(kRetryWaitSeconds);
    }
    if (m_Fd < 0)
        return false;
    if (permission == kAppendPermission)
    {
        // Appending starts at the end of the file, so the recorded position has to start there
        // too.
        off_t end = lseek(m_Fd, 0, SEEK_END);
        if (end < 0)
        {
            Close();
            return false;
        }
        m_Position = end;
    }
    return true;
}

bool File::Close()
{
    // Linux releases the descriptor even when close reports EINTR, so that is not an error and
    // close must not be repeated.
    if (m_Fd >= 0 && close(m_Fd) != 0 && errno != EINTR)
        ErrorString("Closing file " + m_Path);
    m_Fd = -1;
    m_Path.clear();
    return true;
}

bool File::MoveTo(SInt64 position)
{
    // The second test keeps a request for -1 from matching the unknown position.
    if (position == m_Position && position >= 0)
        return true;
    if (position < 0 || lseek(m_Fd, off_t(position), SEEK_SET) != off_t(position))
    {
        m_Position = -1;
        return false;
    }
    m_Position = position;
    return true;
}

SInt64 File::Read(void* buffer, SInt64 size)
{
    if (m_Fd < 0)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    SInt64 read = ReadFully(m_Fd, buffer, size);
    if (read < 0)
        return 0;
    m_Position += read;
    return read;
}

SInt64 File::ReadAt(SInt64 position, void* buffer, SInt64 size)
{
    if (m_Fd < 0)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!MoveTo(position))
        return 0;
    // All or nothing: a short read returns 0. The descriptor may have moved partway by then, so
    // the position becomes unknown.
    if (ReadFully(m_Fd, buffer, size) != size)
    {
        m_Position = -1;
        return 0;
    }
    m_Position += size;
    return size;
}

bool File::Write(const void* buffer, SInt64 size)
{
    if (m_Fd < 0)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!WriteFully(m_Fd, buffer, size))
        return false;
    m_Position += size;
    return true;
}

bool File::WriteAt(SInt64 position, const void* buffer, SInt64 size)
{
    if (m_Fd < 0)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!MoveTo(position))
        return false;
    if (!WriteFully(m_Fd, buffer, size))
    {
        // Part of the data may have been written, so the next positioned call must seek again.
        m_Position = -1;
        return false;
    }
    m_Position += size;
    return true;
}

void SetFileOpenRetryHook(FileOpenRetryHook hook)
{
    s_RetryHook.store(hook);
}
