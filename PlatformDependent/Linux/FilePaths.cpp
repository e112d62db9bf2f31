#include "PlatformDependent/Linux/FilePaths.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace
{
// The longest path the engine accepts, in UTF-16 units with the terminating zero.
const size_t kMaxPathUnits = 1040;

EngineString s_CurrentDirectory;

Mutex s_FolderCacheMutex;
EngineString s_UserAppDataFolder;
EngineString s_TemporaryFolder;

EngineString GetHomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return EngineString(home);
    struct passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
        return EngineString(entry->pw_dir);
    return EngineString();
}

EngineString s_ProgramPath;   // set by SetExecutablePath; empty: /proc/self/exe
EngineString s_ProgramFolder; // s_ProgramPath's folder

EngineString ReadProgramPath()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || size_t(length) >= sizeof(buffer))
        return EngineString();
    return EngineString(buffer, size_t(length));
}

// The executable's folder as the system named it.
const EngineString& ProgramFolder()
{
    if (!s_ProgramPath.empty())
        return s_ProgramFolder;
    static const EngineString s_Folder = GetParentPath(ReadProgramPath());
    return s_Folder;
}

// '\\' is a separator in engine paths, except inside the executable's folder: the system named that
// one, so a '\\' in it belongs to a folder's name (a game installed under "a\\b"). The paths the
// player derives from it (the data folder, the log, the managed runtime) start with it.
void TurnBackslashesIntoSlashes(EngineString& path)
{
    const EngineString& folder = ProgramFolder();
    size_t from = 0;
    if (folder.find('\\') != EngineString::npos && path.compare(0, folder.size(), folder) == 0 &&
        (path.size() == folder.size() || path[folder.size()] == '/'))
        from = folder.size();
    for (size_t i = from; i < path.size(); ++i)
    {
        if (path[i] == '\\')
            path[i] = '/';
    }
}
} // namespace

bool IsAbsoluteFilePath(const char* path)
{
    // No drive letters here: "a:b" is a file name, relative like any other.
    return path != nullptr && (path[0] == '/' || path[0] == '\\');
}

EngineString PathToAbsolutePath(const char* path)
{
    if (IsAbsoluteFilePath(path))
        return EngineString(path);
    if (path == nullptr || path[0] == '\0')
        return s_CurrentDirectory;
    return JoinPath(s_CurrentDirectory, path);
}

void SetCurrentDirectoryPath(const char* path)
{
    s_CurrentDirectory = path;
    TurnBackslashesIntoSlashes(s_CurrentDirectory);
}

EngineString GetCurrentDirectoryPath()
{
    return s_CurrentDirectory;
}

void ClearCurrentDirectoryPath()
{
    s_CurrentDirectory.clear();
    s_CurrentDirectory.shrink_to_fit();
}

bool ToSystemPath(const char* path, EngineString& systemPath)
{
    systemPath = PathToAbsolutePath(path);
    UInt16 units[kMaxPathUnits];
    size_t unitCount = 0;
    if (!ConvertUTF8toUTF16Bounded(systemPath.c_str(), systemPath.size(), units, kMaxPathUnits - 1,
                                   unitCount))
    {
        systemPath.clear();
        return false;
    }
    TurnBackslashesIntoSlashes(systemPath);
    return true;
}

void SetExecutablePath(const EngineString& path)
{
    s_ProgramPath = path;
    s_ProgramFolder = GetParentPath(path);
}

EngineString GetExecutablePath()
{
    if (!s_ProgramPath.empty())
        return s_ProgramPath;
    return ReadProgramPath();
}

EngineString GetExecutableFolder()
{
    return GetParentPath(GetExecutablePath());
}

EngineString GetUserAppDataFolder()
{
    Mutex::AutoLock lock(s_FolderCacheMutex);
    if (s_UserAppDataFolder.empty())
    {
        const char* dataHome = getenv("XDG_DATA_HOME");
        if (dataHome != nullptr && dataHome[0] == '/')
            s_UserAppDataFolder = dataHome;
        else if (EngineString home = GetHomeFolder(); !home.empty())
            s_UserAppDataFolder = home + "/.local/share";
    }
    return s_UserAppDataFolder;
}

EngineString GetTemporaryFolder()
{
    Mutex::AutoLock lock(s_FolderCacheMutex);
    if (s_TemporaryFolder.empty())
    {
        const char* tmp = getenv("TMPDIR");
        s_TemporaryFolder = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
        if (s_TemporaryFolder.back() != '/')
            s_TemporaryFolder += '/';
    }
    return s_TemporaryFolder;
}
