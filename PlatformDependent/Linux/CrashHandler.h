#pragma once
// The crash report writer. After a crash it creates a report folder holding "error.log" (the crash,
// the registers, the raw stack, every loaded module and the memory status), "crash.dmp" (a minidump,
// see MiniDump.h), "report.ini" (an index for an outside reporter program) and whatever the crash
// callback puts there (the player copies its log), then tells the user where the folder is.
//
// Everything that runs at crash time is signal-safe: raw system calls and stack buffers only. The
// paths are prepared when the handler is built; the report folder itself is created at crash time,
// exclusively, so two processes crashing together never share one.

#include "PlatformDependent/Linux/CrashSignals.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

// Called with the report folder (ending in '/') once it exists, before anything is written into it.
typedef void (*CrashCallback)(const char* reportFolder);

class CrashHandler
{
public:
    // No reporter command: the folder is "Crash_" + the local time stamp of now, in baseFolder (or,
    // when that is read-only, in the per-user data folder + the application name). With one: the
    // folder is "crash_" + 32 random hexadecimal digits in the temporary folder, and the reporter is
    // started with the path of "report.ini" after the report.
    CrashHandler(const char* reporterCommand, const char* applicationName, const char* information,
                 const char* baseFolder);
    ~CrashHandler();
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // Becomes the process's crash filter when no handler is; true when this one is active after.
    bool Install();
    bool IsInstalled() const;
    void AddFile(const char* path, const char* description);
    void SetCrashCallback(CrashCallback callback, bool silent);
    // No report when a debugger is attached; otherwise writes the report, true when written.
    bool ProcessCrash(const CrashContext& crash);

    // The folder the report goes to (before a crash: the one it would be without a clash).
    const char* GetReportFolder() const;

    struct State;

private:
    State* m_State;
};

// The handler's own process crash filter: 1 when the active handler wrote a report, else 0.
int CrashHandlerFilter(const CrashContext& crash);

// True for the host programs and system libraries whose crashes are not the game's to report.
bool IsExcludedCrashModule(const char* moduleName);
