#include "PlatformDependent/Linux/FileDescriptor.h"

#include "PlatformDependent/Linux/File.h"
#include "Runtime/Utilities/WriteWhole.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int OpenFlagsFor(int permission)
{
    switch (permission)
    {
    case kReadPermission:
        return O_RDONLY;
    case kWritePermission:
    case kAppendPermission:
        return O_WRONLY | O_CREAT;
    case kReadWritePermission:
        return O_RDWR | O_CREAT;
    default:
        return -1;
    }
}

// False only when another description holds a conflicting lock. A file system without locks (some
// network and user-space ones) opens the file unshared rather than not at all.
bool LockWholeFile(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET; // start 0, length 0: the whole file, however large it grows
    return fcntl(fd, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}
} // namespace

int OpenSharedFile(const char* systemPath, int permission)
{
    int flags = OpenFlagsFor(permission);
    if (flags < 0 || systemPath[0] == '\0')
        return -1;
    // O_NONBLOCK keeps the open of a pipe from waiting for its other end; pipes are refused below.
    int fd;
    do
        fd = open(systemPath, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // Files and devices; folders, pipes and sockets are not files to the engine.
    struct stat status;
    bool ok = fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode) && !S_ISFIFO(status.st_mode) &&
              !S_ISSOCK(status.st_mode);
    ok = ok && fcntl(fd, F_SETFL, 0) == 0; // blocking again
    ok = ok && LockWholeFile(fd, permission == kReadPermission ? F_RDLCK : F_WRLCK);
    // Truncating before the lock is held would destroy a file that someone else has open.
    if (ok && permission == kWritePermission && S_ISREG(status.st_mode))
        ok = ftruncate(fd, 0) == 0;
    if (!ok)
    {
        close(fd);
        return -1;
    }
    return fd;
}

bool IsFileOpenForWriting(int folderFd, const char* name)
{
    int fd = openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_RDLCK; // conflicts only with the exclusive locks of the writing modes
    lock.l_whence = SEEK_SET;
    bool locked = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return locked;
}

SInt64 ReadFully(int fd, void* buffer, SInt64 size)
{
    SInt64 done = 0;
    while (done < size)
    {
        ssize_t got = read(fd, static_cast<char*>(buffer) + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool WriteFully(int fd, const void* buffer, SInt64 size)
{
    return size <= 0 || WriteWhole(fd, buffer, size_t(size));
}
