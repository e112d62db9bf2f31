// The crash report writer.
//
// Index
//   Tables           excluded modules
//   Report folder    exclusive creation, the per-user fallback, removal
//   After the report the notice to the user, the reporter program
//   The report       the files of the report folder, in the order they are written
//   CrashHandler     construction, installation
#include "PlatformDependent/Linux/CrashHandler.h"

#include "Platform/Window/MessageBox.h"
#include "PlatformDependent/Linux/CrashErrorLog.h"
#include "PlatformDependent/Linux/CrashNoticeHelper.h"
#include "PlatformDependent/Linux/CrashProcessFacts.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/IniFileWriter.h"
#include "PlatformDependent/Linux/MiniDump.h"
#include "PlatformDependent/Linux/SignalSafeFormat.h"
#include "PlatformDependent/Linux/StackWalker.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/EngineGUID.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// ============================================================================================
// Tables
// ============================================================================================
namespace
{
// Host programs and system libraries whose crashes are not the game's to report.
const char* const kExcludedModules[] = {
    "iexplore.exe",
    "firefox.exe",
    "Flash9.ocx",
    "ntdll.dll",
    "Explorer.EXE",
    "QuickTimeH264.qtx",
    "wmnetmgr.dll",
    "RPCRT4.dll",
    "mshtml.dll",
    "ieframe.dll",
    "dirapi.dll",
    "mswsock.dll",
    "ole32.dll",
    "Download.dll",
    "WebHelper.dll",
    "AcroIEHelper.dll",
    "Shockwave 3d Asset.x32",
    "Flash9b.ocx",
    "Flash9c.ocx",
    "Flash9d.ocx",
    "Flash9e.ocx",
    "Flash9f.ocx",
    "Flash9g.ocx",
};

const UInt32 kBreakpointCode = 0x80000003;
const size_t kMaxPath = 4096;
const char* const kSectionName = "ZeltaCrashHandler";

std::atomic<CrashHandler*> s_ActiveHandler{nullptr};
std::atomic<bool> s_ReportAttempted{false};
} // namespace

bool IsExcludedCrashModule(const char* moduleName)
{
    for (const char* excluded : kExcludedModules)
        if (SafeEqualsIgnoreCase(moduleName, excluded))
            return true;
    return false;
}

// ============================================================================================
// Report folder
// ============================================================================================
namespace
{
// The module holding address, as its file name; "Unknown" when none does.
void GetModuleNameOf(uintptr_t address, char* name, size_t size)
{
    Dl_info info;
    if (dladdr((const void*)address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0')
        SafeCopy(name, size, SafeLastPathComponent(info.dli_fname));
    else
        SafeCopy(name, size, "Unknown");
}
bool IsReadOnlyFolderError(int error)
{
    return error == EACCES || error == EROFS || error == EPERM;
}

// mkdir -p; true when the folder exists after.
bool MakeFolders(const char* path)
{
    char partial[kMaxPath];
    const size_t length = SafeCopy(partial, sizeof(partial), path);
    for (size_t i = 1; i <= length; ++i)
    {
        if (partial[i] != '/' && partial[i] != '\0')
            continue;
        const char saved = partial[i];
        partial[i] = '\0';
        if (mkdir(partial, 0755) != 0 && errno != EEXIST)
            return false;
        partial[i] = saved;
    }
    return true;
}

// Creates base/stem, or base/stem_2, base/stem_3 ... when another crash took the name first.
// Returns 0 with folder and name filled, else the error that stopped it.
int CreateUniqueFolder(const char* base, const char* stem, char* folder, char* name)
{
    for (int suffix = 1; suffix <= 1000; ++suffix)
    {
        if (suffix == 1)
            SafeCopy(name, kMaxPath, stem);
        else
            SafeFormat(name, kMaxPath, "%s_%d", stem, suffix);
        SafeFormat(folder, kMaxPath, "%s/%s/", base, name);
        if (mkdir(folder, 0755) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Removes a folder and everything in it, reading the entries with getdents64 (opendir allocates).
bool RemoveFolderTree(int parent, const char* name, int depth)
{
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    alignas(8) char entries[4096];
    for (;;)
    {
        const long got = syscall(SYS_getdents64, folder, entries, sizeof(entries));
        if (got <= 0)
            break;
        for (long offset = 0; offset < got;)
        {
            const dirent64* entry = reinterpret_cast<const dirent64*>(entries + offset);
            offset += entry->d_reclen;
            if (SafeEquals(entry->d_name, ".") || SafeEquals(entry->d_name, ".."))
                continue;
            if (entry->d_type == DT_DIR && depth < 16)
                RemoveFolderTree(folder, entry->d_name, depth + 1);
            else
                unlinkat(folder, entry->d_name, 0);
        }
    }
    close(folder);
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}
} // namespace

// ============================================================================================
// CrashHandler state
// ============================================================================================
struct CrashHandler::State
{
    typedef std::vector<EngineString, stl_allocator<EngineString>> EntryList;

    EngineString reporterCommand; // program and leading arguments; empty: no reporter
    EngineString applicationName;
    EngineString information; // the version text
    bool silent = false;      // no notice after the report
    CrashCallback callback = nullptr;
    EntryList attachedFiles; // "path|description", in the order added
    CrashFilter previousFilter = nullptr;
    EngineString folderStem;   // "Crash_" + start stamp, or "crash_" + random digits with a reporter
    EngineString baseFolder;   // where the report folder is created
    EngineString fallbackBase; // per-user folder used when baseFolder is read-only; may be empty

    // Filled at crash time, when the folder exists.
    char reportFolder[kMaxPath] = ""; // ends in '/'
    char createdName[kMaxPath] = "";  // the folder's own name, suffix included
    char iniPath[kMaxPath] = "";
    char errorLogPath[kMaxPath] = "";
    char dumpPath[kMaxPath] = "";
    IniFileWriter ini;
    CrashNoticeHelper notice; // running when a display may show the notice
};

namespace
{
// The per-user folder for reports when the executable's folder is read-only: the user's data folder
// and a folder named after the application.
EngineString MakeFallbackBase(const char* applicationName)
{
    const EngineString dataFolder = GetUserAppDataFolder();
    if (dataFolder.empty())
        return dataFolder;
    EngineString product = applicationName[0] != '\0' ? applicationName : "Player";
    for (char& c : product)
        if (c == '/')
            c = '_';
    return JoinPath(dataFolder, product);
}

EngineString WithoutTrailingSlashes(EngineString path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool CreateReportFolder(CrashHandler::State& state)
{
    int error = CreateUniqueFolder(state.baseFolder.c_str(), state.folderStem.c_str(), state.reportFolder,
                                   state.createdName);
    if (error != 0 && IsReadOnlyFolderError(error) && !state.fallbackBase.empty() &&
        MakeFolders(state.fallbackBase.c_str()))
    {
        error = CreateUniqueFolder(state.fallbackBase.c_str(), state.folderStem.c_str(), state.reportFolder,
                                   state.createdName);
    }
    if (error != 0)
    {
        // Into the log stream directly: the log channel's printer is not signal-safe.
        const char* reason = strerrordesc_np(error);
        SafePrint(STDOUT_FILENO, "Could not create the crash report folder in '%s': %s\n",
                  state.baseFolder.c_str(), reason != nullptr ? reason : "unknown error");
        state.reportFolder[0] = '\0';
        return false;
    }
    SafeFormat(state.iniPath, sizeof(state.iniPath), "%sreport.ini", state.reportFolder);
    SafeFormat(state.errorLogPath, sizeof(state.errorLogPath), "%serror.log", state.reportFolder);
    SafeFormat(state.dumpPath, sizeof(state.dumpPath), "%scrash.dmp", state.reportFolder);
    return true;
}

// ============================================================================================
// After the report
// ============================================================================================
bool SameFile(int a, int b)
{
    struct stat first, second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void NotifyUser(const CrashHandler::State& state)
{
    char message[2048];
    // Outside the executable's folder the name alone would not find the report: give the full path.
    const bool inBaseFolder =
        strncmp(state.reportFolder, state.baseFolder.c_str(), state.baseFolder.size()) == 0;
    SafeFormat(
        message, sizeof(message),
        "The game crashed.\nThe crash report folder named \"%s\" next to game executable.\nIt would be "
        "great if you'd send it to the developer of the game!",
        inBaseFolder ? state.createdName : state.reportFolder);
    if (state.notice.Show("Oops!", message))
        return;
    SafePrint(STDERR_FILENO, "%s\n", message);
    if (!SameFile(STDOUT_FILENO, STDERR_FILENO))
        SafePrint(STDOUT_FILENO, "%s\n", message);
}

// Splits the reporter command at blanks (double quotes group), appends the report.ini path and runs
// it. True once the program is running.
bool StartReporter(const CrashHandler::State& state)
{
    char line[2048];
    SafeCopy(line, sizeof(line), state.reporterCommand.c_str());
    char* arguments[64];
    int count = 0;
    for (char* p = line; *p != '\0' && count < 62;)
    {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        const bool quoted = *p == '"';
        if (quoted)
            ++p;
        arguments[count++] = p;
        while (*p != '\0' && (quoted ? *p != '"' : *p != ' '))
            ++p;
        if (*p != '\0')
            *p++ = '\0';
    }
    if (count == 0)
        return false;
    arguments[count++] = const_cast<char*>(state.iniPath);
    arguments[count] = nullptr;

    int failurePipe[2];
    if (pipe2(failurePipe, O_CLOEXEC) != 0)
        return false;
    const pid_t child = _Fork();
    if (child == 0)
    {
        execv(arguments[0], arguments);
        const int error = errno;
        SafeWriteAll(failurePipe[1], &error, sizeof(error));
        _exit(127);
    }
    close(failurePipe[1]);
    int error = 0;
    // The pipe closes without data when exec succeeded.
    const bool failed = child < 0 || read(failurePipe[0], &error, sizeof(error)) > 0;
    close(failurePipe[0]);
    return !failed;
}

// ============================================================================================
// The report
// ============================================================================================
// The report's files are on the disk when they are closed: synced once at the end instead of on
// every write, which would make the dump slow to write.
int CreateReportFile(const char* path)
{
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool WriteCrashReport(const CrashContext& crash, CrashHandler::State& state)
{
    if (s_ReportAttempted.exchange(true))
        return false;
    if (crash.context == nullptr)
        return false;

    char moduleName[kMaxPath];
    GetModuleNameOf((uintptr_t)crash.context->uc_mcontext.gregs[REG_RIP], moduleName, sizeof(moduleName));
    if (IsExcludedCrashModule(moduleName))
        return false;

    if (!CreateReportFolder(state))
        return false;
    if (state.callback != nullptr)
        state.callback(state.reportFolder);

    state.ini.Open(state.iniPath, true);
    state.ini.WriteString(kSectionName, "AppName", state.applicationName.c_str());
    state.ini.WriteString(kSectionName, "Info", state.information.c_str());
    state.ini.WriteString(kSectionName, "FilesPath", state.reportFolder);
    state.ini.Flush();

    CrashReportText text;
    text.count = 0;
    text.file = CreateReportFile(state.errorLogPath);
    if (text.file < 0)
    {
        const char* reason = strerrordesc_np(errno);
        SafePrint(STDOUT_FILENO, "Could not create '%s': %s\n", state.errorLogPath,
                  reason != nullptr ? reason : "unknown error");
        state.ini.Close();
        unlink(state.iniPath);
        rmdir(state.reportFolder);
        return false;
    }
    char entry[kMaxPath + 32];
    SafeFormat(entry, sizeof(entry), "%s|%s", state.errorLogPath, "Error log");
    state.ini.WriteString(kSectionName, "File01", entry);
    int fileNumber = 2;

    char crashTime[32];
    FormatFileTimeStamp((SInt64)time(nullptr), GetCachedUtcOffset(), crashTime, sizeof(crashTime));
    WriteErrorLogText(text, state.applicationName.c_str(), state.information.c_str(), crash, moduleName,
                      crashTime);
    state.ini.WriteString(kSectionName, "Time", crashTime);
    text.Flush();
    fsync(text.file);
    close(text.file);

    const int dump = CreateReportFile(state.dumpPath);
    if (dump >= 0)
    {
        const bool dumped = WriteMiniDump(dump, crash);
        fsync(dump);
        close(dump);
        if (dumped)
        {
            char key[16];
            SafeFormat(key, sizeof(key), "File%02d", fileNumber++);
            SafeFormat(entry, sizeof(entry), "%s|%s", state.dumpPath, "Error dump");
            state.ini.WriteString(kSectionName, key, entry);
        }
        else
            unlink(state.dumpPath);
    }

    for (const EngineString& attached : state.attachedFiles)
    {
        char key[16];
        SafeFormat(key, sizeof(key), "File%02d", fileNumber++);
        state.ini.WriteString(kSectionName, key, attached.c_str());
    }
    state.ini.Close();

    if (state.reporterCommand.empty())
    {
        if (!state.silent)
            NotifyUser(state);
        return true;
    }
    if (StartReporter(state))
        return true;
    RemoveFolderTree(AT_FDCWD, state.reportFolder, 0);
    return false;
}
} // namespace

// ============================================================================================
// CrashHandler
// ============================================================================================
CrashHandler::CrashHandler(const char* reporterCommand, const char* applicationName, const char* information,
                           const char* baseFolder)
{
    m_State = ENGINE_NEW(State, kMemDefault)();
    State& state = *m_State;
    state.applicationName = applicationName != nullptr ? applicationName : "";
    state.information = information != nullptr ? information : "";
    if (reporterCommand != nullptr)
        state.reporterCommand = reporterCommand;

    CacheCrashProcessFacts();
    if (state.reporterCommand.empty())
    {
        // The stamp is the start time of the player, not the time of the crash.
        char stamp[32];
        FormatFileTimeStamp((SInt64)time(nullptr), GetCachedUtcOffset(), stamp, sizeof(stamp));
        state.folderStem = "Crash_";
        state.folderStem += stamp;
        // No folder given: the current one, never the root that "" + "/" would name.
        state.baseFolder =
            WithoutTrailingSlashes(baseFolder != nullptr && baseFolder[0] != '\0' ? baseFolder : ".");
        state.fallbackBase = MakeFallbackBase(state.applicationName.c_str());
    }
    else
    {
        EngineGUID guid;
        guid.Init();
        state.folderStem = "crash_";
        state.folderStem += GUIDToString(guid);
        state.baseFolder = WithoutTrailingSlashes(GetTemporaryFolder());
        MakeFolders(state.baseFolder.c_str());
    }
    SafeFormat(state.reportFolder, sizeof(state.reportFolder), "%s/%s/", state.baseFolder.c_str(),
               state.folderStem.c_str());
}

CrashHandler::~CrashHandler()
{
    CrashHandler* self = this;
    if (s_ActiveHandler.compare_exchange_strong(self, nullptr))
        SetProcessCrashFilter(m_State->previousFilter);
    ENGINE_DELETE(m_State, kMemDefault);
}

bool CrashHandler::Install()
{
    CrashHandler* expected = nullptr;
    if (!s_ActiveHandler.compare_exchange_strong(expected, this))
        return expected == this;
    // The unwinder and the facts that cannot be gathered inside a signal handler, now.
    CacheCrashProcessFacts();
    PrepareStackWalking();
    m_State->previousFilter = SetProcessCrashFilter(CrashHandlerFilter);
    if (m_State->reporterCommand.empty() && !m_State->silent && IsDisplayAvailable())
        m_State->notice.Start();
    return true;
}

bool CrashHandler::IsInstalled() const
{
    return s_ActiveHandler.load() == this;
}

void CrashHandler::AddFile(const char* path, const char* description)
{
    EngineString entry = path != nullptr ? path : "";
    entry += "|";
    entry += description != nullptr ? description : "";
    m_State->attachedFiles.push_back(entry);
}

void CrashHandler::SetCrashCallback(CrashCallback callback, bool silent)
{
    m_State->callback = callback;
    m_State->silent = silent;
}

bool CrashHandler::ProcessCrash(const CrashContext& crash)
{
    if (IsDebuggerAttached())
        return false;
    return WriteCrashReport(crash, *m_State);
}

const char* CrashHandler::GetReportFolder() const
{
    return m_State->reportFolder;
}

int CrashHandlerFilter(const CrashContext& crash)
{
    if (crash.exceptionCode == kBreakpointCode)
        return 0;
    CrashHandler* handler = s_ActiveHandler.load();
    if (handler == nullptr || IsDebuggerAttached())
        return 0;
    return handler->ProcessCrash(crash) ? 1 : 0;
}
