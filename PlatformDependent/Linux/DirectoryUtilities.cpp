#include "PlatformDependent/Linux/DirectoryUtilities.h"

#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileDescriptor.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One folder's entries, "." and ".." left out; the folder is closed afterwards. The visitor gets the
// folder's descriptor, the entry's name as the disk has it and whether it is a folder (a symbolic link
// never counts as one). True when the listing completed.
template <typename Visitor> bool ForEachDirectoryEntry(DIR* directory, Visitor visit)
{
    if (directory == nullptr)
        return false;
    int fd = dirfd(directory);
    for (;;)
    {
        errno = 0;
        struct dirent* entry = readdir(directory);
        if (entry == nullptr)
            break;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat status;
            isFolder =
                fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        visit(fd, entry->d_name, isFolder);
    }
    bool completed = errno == 0;
    closedir(directory);
    return completed;
}

// An empty folder path names no folder (not the current directory).
bool ToSystemFolder(const char* folder, EngineString& systemFolder)
{
    return folder != nullptr && folder[0] != '\0' && ToSystemPath(folder, systemFolder);
}

DIR* OpenFolder(const char* folder)
{
    EngineString systemFolder;
    return ToSystemFolder(folder, systemFolder) ? opendir(systemFolder.c_str()) : nullptr;
}

// The folder with one '/' at its end, to which entry names are appended.
EngineString WithTrailingSlash(const char* folder)
{
    EngineString path(folder);
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path;
}

// Hidden files (dot files), version-control folders, editor backups and temporary files.
bool IsSkippedByListing(const char* name)
{
    size_t length = strlen(name);
    return name[0] == '.' || StrICmp(name, "cvs") == 0 || name[length - 1] == '~' ||
           (length >= 4 && StrICmp(name + length - 4, ".tmp") == 0);
}

// Engine paths read '\\' as a separator and must be UTF-8, so a name with a '\\' or in another encoding
// has no engine path that reaches it: folder + name would open something else or nothing.
bool HasEnginePath(const char* name)
{
    size_t length = strlen(name);
    UInt16 units[NAME_MAX + 1];
    size_t unitCount = 0;
    return strchr(name, '\\') == nullptr &&
           ConvertUTF8toUTF16Bounded(name, length, units, NAME_MAX + 1, unitCount);
}

// A folder itself, not a symbolic link to one: deleting through a link would empty its target.
bool IsRealDirectory(const char* path)
{
    EngineString systemPath;
    struct stat status;
    return ToSystemPath(path, systemPath) && lstat(systemPath.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

// The entry `name` of the folder open as folderFd (AT_FDCWD: a system path). A file another File holds
// open for writing stays.
bool DeleteFileUnlessOpenForWriting(int folderFd, const char* name)
{
    return !IsFileOpenForWriting(folderFd, name) && unlinkat(folderFd, name, 0) == 0;
}

// The folder `name` of the folder open as parentFd, with everything in it. Entries are reached through
// the folder's own descriptor by the names read from it, never through a path built from them: a name
// is never read as a path, so nothing outside the folder can be reached (the entries include no "..",
// and a name holds no '/'), and a symbolic link put in place of a sub-folder is not followed.
bool DeleteFolderAt(int parentFd, const char* name, int openFlags)
{
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | openFlags);
    DIR* directory = fd >= 0 ? fdopendir(fd) : nullptr;
    if (directory == nullptr)
    {
        if (fd >= 0)
            close(fd);
        return false;
    }
    bool failed = false;
    bool listed = ForEachDirectoryEntry(directory,
                                        [&](int folderFd, const char* entry, bool isFolder)
                                        {
                                            bool deleted =
                                                isFolder ? DeleteFolderAt(folderFd, entry, O_NOFOLLOW)
                                                         : DeleteFileUnlessOpenForWriting(folderFd, entry);
                                            failed |= !deleted;
                                        });
    if (!listed)
        return false;
    bool removed = unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
    return removed && !failed;
}
} // namespace

bool ListDirectoryContents(const char* folder, FilePathSet& paths)
{
    EngineString prefix = WithTrailingSlash(folder);
    bool leftOut = false;
    bool listed = ForEachDirectoryEntry(OpenFolder(folder),
                                        [&](int, const char* name, bool)
                                        {
                                            if (IsSkippedByListing(name))
                                                return;
                                            if (!HasEnginePath(name))
                                                leftOut = true;
                                            else
                                                paths.insert(prefix + name);
                                        });
    if (leftOut)
        WarningString(
            Format("Entries of '%s' whose names hold a '\\' or are not UTF-8 were left out", folder));
    return listed;
}

bool DeleteDirectoryRecursive(const char* folder)
{
    EngineString systemFolder;
    if (!ToSystemFolder(folder, systemFolder))
        return false;
    // The folder named by the caller may be reached through a link; what it holds never is.
    return DeleteFolderAt(AT_FDCWD, systemFolder.c_str(), 0);
}

bool DeleteFileOrDirectory(const char* path)
{
    if (IsRealDirectory(path))
        return DeleteDirectoryRecursive(path);
    EngineString systemPath;
    return ToSystemPath(path, systemPath) && DeleteFileUnlessOpenForWriting(AT_FDCWD, systemPath.c_str());
}

bool IsFileOrDirectoryInUse(const char* path)
{
    if (IsDirectoryCreated(path))
    {
        FilePathSet entries;
        ListDirectoryContents(path, entries);
        for (const EngineString& entry : entries)
        {
            if (IsFileOrDirectoryInUse(entry.c_str()))
                return true;
        }
        return false;
    }
    if (!IsFileCreated(path))
        return false;
    EngineString systemPath;
    if (!ToSystemPath(path, systemPath))
        return false;
    int fd = OpenSharedFile(systemPath.c_str(), kReadWritePermission);
    if (fd < 0)
        return true;
    close(fd);
    return false;
}
