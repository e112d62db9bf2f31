// The log stream and the log file. While the log file is open, descriptors 1 and 2 both point at it,
// so the output of the C run time, of libraries and of child processes lands in the log as well.
#include "Runtime/Utilities/LogFile.h"

#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/StartupOrder.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/WriteWhole.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Built early and destroyed late, so that globals torn down at exit can still open the log.
EngineString s_LogFilePath __attribute__((init_priority(kStartupLogChannel)));

FILE* s_LogStream = nullptr; // null until the first message (or OpenLogFile) chooses it
int s_SavedStdout = -1;      // duplicates of descriptors 1 and 2 taken before the redirection
int s_SavedStderr = -1;
bool s_Redirected = false;
PlayerLogSettingQuery s_PlayerLogSettingQuery = nullptr;

// What was printed while the choice of stream waited for the player settings: the log file gets these
// start-up messages too, once it opens or when the start-up fails. Capped, so that a start-up that
// logs without end cannot grow it without end.
EngineString s_StartupMessages __attribute__((init_priority(kStartupLogChannel)));
const size_t kStartupMessagesLimit = 256 * 1024;
// The log file a failed start-up copies its messages into (standard output stays where it is).
int s_StartupCopy = -1;

void KeepStartupMessage(const EngineString& text)
{
    // Only for a log file to give them to: without one (the tools, the tests) nothing is kept.
    if (!s_LogFilePath.empty() && s_StartupMessages.size() + text.size() <= kStartupMessagesLimit)
        s_StartupMessages += text;
}

int SaveDescriptor(int descriptor)
{
    // Close-on-exec: child processes must not inherit the saved terminal descriptors.
    return fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

void RestoreDescriptor(int& saved, int descriptor)
{
    if (saved < 0)
        return;
    dup2(saved, descriptor);
    close(saved);
    saved = -1;
}

// Points descriptors 1 and 2 at the file, opened for appending. The stdio streams stay the same
// objects: a failed open leaves standard output exactly as it was.
bool RedirectStandardStreams(const char* path)
{
    fflush(stdout);
    fflush(stderr);
    s_SavedStdout = SaveDescriptor(STDOUT_FILENO);
    s_SavedStderr = SaveDescriptor(STDERR_FILENO);
    if (s_SavedStdout < 0 || s_SavedStderr < 0)
        return false;

    const int file = OpenLogDescriptor(path, O_APPEND);
    if (file < 0)
        return false;
    const bool redirected = dup2(file, STDOUT_FILENO) >= 0 && dup2(STDOUT_FILENO, STDERR_FILENO) >= 0;
    close(file);
    if (!redirected)
        return false;

    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    s_Redirected = true;
    return true;
}

FILE* ChooseLogStream()
{
    if (s_LogStream != nullptr)
        return s_LogStream;
    bool usePlayerLog = false;
    // Before the player settings exist the message goes to standard output and the choice waits.
    if (s_PlayerLogSettingQuery == nullptr || !s_PlayerLogSettingQuery(usePlayerLog))
        return stdout;
    if (usePlayerLog)
    {
        OpenLogFile();
        if (s_Redirected)
            fwrite(s_StartupMessages.data(), 1, s_StartupMessages.size(), s_LogStream);
    }
    else
        s_LogStream = stdout;
    s_StartupMessages.clear();
    s_StartupMessages.shrink_to_fit();
    return s_LogStream;
}

// A write into the log file that fails (a full disk) is said once, on standard error, which then takes
// the log: a log that silently stays empty hides every message after it.
void FallBackToStandardError(int error)
{
    RestoreDescriptor(s_SavedStdout, STDOUT_FILENO);
    RestoreDescriptor(s_SavedStderr, STDERR_FILENO);
    s_Redirected = false;
    clearerr(stdout);
    s_LogStream = stderr;
    fprintf(stderr, "Could not write to the log file '%s' (%s); logging to standard error.\n",
            s_LogFilePath.c_str(), strerror(error));
}

// Formats the whole message, however long (the stream itself takes any length).
EngineString FormatWhole(const char* format, va_list arguments)
{
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0)
        return EngineString();
    EngineString text(size_t(length), '\0');
    vsnprintf(text.data(), size_t(length) + 1, format, arguments);
    return text;
}
} // namespace

int OpenLogDescriptor(const char* path, int extraFlags)
{
    // Without O_NONBLOCK a path naming a pipe nobody reads would hold the start up for good; such a
    // pipe fails to open (ENXIO) instead. Writes block as usual once it is open.
    const int file = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | extraFlags, 0644);
    if (file < 0)
        return -1;
    const int flags = fcntl(file, F_GETFL);
    if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        const int error = errno;
        close(file);
        errno = error; // the caller reports it
        return -1;
    }
    return file;
}

EngineString SetLogFilePath(const EngineString& path)
{
    s_LogFilePath = path;
    const char* overridePath = getenv("ZELTA_LOG_FILE");
    // An empty path means "no log file", whatever the environment says.
    if (!s_LogFilePath.empty() && overridePath != nullptr && overridePath[0] != '\0')
        s_LogFilePath = overridePath;
    return s_LogFilePath;
}

EngineString GetLogFilePath()
{
    return s_LogFilePath;
}

void OpenLogFile()
{
    if (s_LogFilePath.empty() || s_Redirected)
    {
        s_LogStream = stdout;
        return;
    }
    if (!RedirectStandardStreams(s_LogFilePath.c_str()))
    {
        const int error = errno;
        const EngineString path = s_LogFilePath;
        CloseLogFile();
        s_LogStream = stdout;
        // Written straight to the stream now chosen: this may run inside the first message's printing.
        fprintf(s_LogStream, "Could not open the log file '%s' (%s); logging to standard output.\n",
                path.c_str(), strerror(error));
        fflush(s_LogStream);
        return;
    }
    s_LogStream = stdout;
}

bool IsLogFileOpen()
{
    return s_Redirected;
}

void CloseLogFile()
{
    s_LogStream = nullptr;
    fflush(stdout);
    fflush(stderr);
    RestoreDescriptor(s_SavedStdout, STDOUT_FILENO);
    RestoreDescriptor(s_SavedStderr, STDERR_FILENO);
    s_Redirected = false;
    s_LogFilePath.clear();
    if (s_StartupCopy >= 0)
        close(s_StartupCopy);
    s_StartupCopy = -1;
    s_StartupMessages.clear();
}

void PrintToLog(const char* format, va_list arguments)
{
    FILE* stream = ChooseLogStream();
    va_list again;
    va_copy(again, arguments);
    errno = 0;
    if ((s_LogStream == nullptr && !s_LogFilePath.empty()) || s_StartupCopy >= 0)
    {
        // Start-up: the text is kept (or copied) for the log file as well.
        const EngineString text = FormatWhole(format, arguments);
        if (s_LogStream == nullptr)
            KeepStartupMessage(text);
        if (s_StartupCopy >= 0)
            WriteWhole(s_StartupCopy, text.data(), text.size());
        fwrite(text.data(), 1, text.size(), stream);
    }
    else
        vfprintf(stream, format, arguments);
    if ((fflush(stream) != 0 || ferror(stream)) && s_Redirected && stream == stdout)
    {
        FallBackToStandardError(errno != 0 ? errno : EIO);
        vfprintf(stderr, format, again);
        fflush(stderr);
    }
    va_end(again);
}

void CopyStartupMessagesToLogFile()
{
    if (s_LogStream != nullptr || s_LogFilePath.empty() || s_StartupCopy >= 0)
        return;
    s_StartupCopy = OpenLogDescriptor(s_LogFilePath.c_str(), O_APPEND);
    if (s_StartupCopy >= 0)
        WriteWhole(s_StartupCopy, s_StartupMessages.data(), s_StartupMessages.size());
}

void SetPlayerLogSettingQuery(PlayerLogSettingQuery query)
{
    RecordHookTableInstalled("PlayerLogSettingQuery", query != nullptr);
    s_PlayerLogSettingQuery = query;
}
