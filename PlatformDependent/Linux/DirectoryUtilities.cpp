#include "PlatformDependent/Linux/DirectoryUtilities.h"

#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileDescriptor.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One folder's entries, "." and ".." left out. The visitor gets the entry's name and whether it is a
// folder (a symbolic link never counts as one). True when the listing completed.
template <typename Visitor> bool ForEachDirectoryEntry(const char* folder, Visitor visit)
{
    if (folder == nullptr || folder[0] == '\0')
        return false;
    EngineString systemFolder;
    if (!ToSystemPath(folder, systemFolder))
        return false;
    DIR* directory = opendir(systemFolder.c_str());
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
        visit(entry->d_name, isFolder);
    }
    bool completed = errno == 0;
    closedir(directory);
    return completed;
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

// A folder itself, not a symbolic link to one: deleting through a link would empty its target.
bool IsRealDirectory(const char* path)
{
    EngineString systemPath;
    struct stat status;
    return ToSystemPath(path, systemPath) && lstat(systemPath.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

bool DeleteFileUnlessOpenForWriting(const char* path)
{
    EngineString systemPath;
    if (!ToSystemPath(path, systemPath) || IsFileOpenForWriting(systemPath.c_str()))
        return false;
    return unlink(systemPath.c_str()) == 0;
}
} // namespace

bool ListDirectoryContents(const char* folder, FilePathSet& paths)
{
    EngineString prefix = WithTrailingSlash(folder);
    return ForEachDirectoryEntry(folder,
                                 [&](const char* name, bool)
                                 {
                                     if (!IsSkippedByListing(name))
                                         paths.insert(prefix + name);
                                 });
}

bool DeleteDirectoryRecursive(const char* folder)
{
    EngineString prefix = WithTrailingSlash(folder);
    bool failed = false;
    bool listed = ForEachDirectoryEntry(folder,
                                        [&](const char* name, bool isFolder)
                                        {
                                            EngineString path = prefix + name;
                                            bool deleted = isFolder
                                                               ? DeleteDirectoryRecursive(path.c_str())
                                                               : DeleteFileUnlessOpenForWriting(path.c_str());
                                            failed |= !deleted;
                                        });
    if (!listed)
        return false;
    EngineString systemFolder;
    bool removed = ToSystemPath(folder, systemFolder) && rmdir(systemFolder.c_str()) == 0;
    return removed && !failed;
}

bool DeleteFileOrDirectory(const char* path)
{
    if (IsRealDirectory(path))
        return DeleteDirectoryRecursive(path);
    return DeleteFileUnlessOpenForWriting(path);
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
