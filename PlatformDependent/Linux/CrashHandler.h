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

// Crash report helpers, exposed for the report's tests.
const char* GetExceptionName(UInt32 code); // "an Unknown exception type" for any other code
bool IsExcludedCrashModule(const char* moduleName);
// "%d-%02d-%02d_%02d%02d%02d" of the local time (utc + offset), seconds rounded down to even. Empty
// outside the years 1980 to 2107 that the stamp's date format holds. Signal-safe.
void FormatFileTimeStamp(SInt64 utcSeconds, long utcOffset, char* buffer, size_t size);

// The report's text buffer: pieces formatted into 8192 bytes, written out whenever more than 7168
// bytes are pending before the next piece.
struct CrashReportText
{
    int file;
    size_t count;
    char buffer[8192];

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Flush();
};
// The raw stack from stackPointer up to end: 8-byte words, four to a line, with their bytes as text.
void WriteStackDump(CrashReportText& text, uintptr_t stackPointer, uintptr_t end);
