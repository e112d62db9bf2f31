/*
 * Reads, writes and tests whole files by path. Reads go through a scoped descriptor from
 * OpenSharedFile, so a shared lock is held for the length of the call, and they fail while a File
 * has the same file open for writing. Writing goes through File and its exclusive mode. The
 * existence tests only call stat, which takes no lock, so they also answer for files that are open
 * elsewhere.
 */
#include "PlatformDependent/Linux/FileUtilities.h"

#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileDescriptor.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A descriptor opened for reading with the read mode's sharing, closed when this goes.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const char* path)
    {
        // A path that ToSystemPath refuses leaves m_Fd at -1, just like a failed open, so callers
        // test IsOpen alone.
        EngineString systemPath;
        if (ToSystemPath(path, systemPath))
            m_Fd = OpenSharedFile(systemPath.c_str(), kReadPermission);
    }
    ~ReadOnlyFile()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    // A copy would close the same descriptor a second time.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return m_Fd >= 0; }
    // -1 when it cannot be read.
    SInt64 GetSize() const
    {
        struct stat status;
        return fstat(m_Fd, &status) == 0 ? SInt64(status.st_size) : -1;
    }
    // True only when exactly size bytes were read at position.
    bool ReadExactly(SInt64 position, void* buffer, SInt64 size) const
    {
        // ReadFully starts at the descriptor's current offset, hence the move first. A size of 0
        // succeeds, a negative one fails.
        return lseek(m_Fd, off_t(position), SEEK_SET) == off_t(position) &&
               ReadFully(m_Fd, buffer, size) == size;
    }

private:
    int m_Fd = -1;
};

bool StatPath(const char* path, struct stat& status)
{
    EngineString systemPath;
    return ToSystemPath(path, systemPath) && stat(systemPath.c_str(), &status) == 0;
}
} // namespace

bool ReadFromFile(const char* path, void* buffer, SInt64 position, SInt64 size)
{
    ReadOnlyFile file(path);
    if (!file.IsOpen())
        return false;
    SInt64 fileSize = file.GetSize();
    // This compares with the whole size only; a range running past the end is caught by the short
    // read. With a 10-byte file, position 8 and size 4 pass here, then 2 bytes arrive and the
    // result is false.
    if (fileSize < 0 || fileSize < size || position < 0)
        return false;
    return file.ReadExactly(position, buffer, size);
}

bool ReadStringFromFile(EngineString* output, const char* path)
{
    ReadOnlyFile file(path);
    if (!file.IsOpen())
        return false;
    SInt64 size = file.GetSize();
    if (size < 0)
        return false;
    output->resize(size_t(size));
    if (!file.ReadExactly(0, output->data(), size))
    {
        output->clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, SInt64 size, const char* path)
{
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    bool written = file.Write(data, size);
    file.Close();
    return written;
}

UInt64 GetFileLength(const char* path)
{
    ReadOnlyFile file(path);
    if (!file.IsOpen())
        return 0;
    SInt64 size = file.GetSize();
    return size < 0 ? 0 : UInt64(size);
}

bool IsFileCreated(const char* path)
{
    struct stat status;
    // Devices and pipes count as files too. stat follows links, so a link whose target is gone
    // counts as absent.
    return StatPath(path, status) && !S_ISDIR(status.st_mode);
}

bool IsDirectoryCreated(const char* path)
{
    struct stat status;
    return StatPath(path, status) && S_ISDIR(status.st_mode);
}

bool CreateDirectoryAtPath(const char* path)
{
    // Both tests come before mkdir, so an existing file or folder is answered without a console
    // message.
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    EngineString systemPath;
    // The reason printed when the path cannot be converted and mkdir is not reached.
    int error = ENOENT;
    if (ToSystemPath(path, systemPath))
    {
        if (mkdir(systemPath.c_str(), 0777) == 0)
            return true;
        // Saved at once, because the calls that build the message may change errno.
        error = errno;
    }
    ConsolePrintf("CreateDirectory '%s' failed: %s\n", PathToAbsolutePath(path).c_str(), strerror(error));
    return false;
}

bool SetFileFlags(const char* path, UInt32 mask, UInt32 values)
{
    (void)mask;
    (void)values;
    struct stat status;
    return StatPath(path, status);
}
