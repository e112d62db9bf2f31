#include "PlatformDependent/Linux/ProcessEntry.h"

#include "Platform/Window/MessageBox.h"
#include "Platform/Window/TerminationSignals.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogFile.h"

#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
void* s_PlayerInstance = nullptr;
bool s_NoDialogs = false;
// Built on first use so that errors appended by globals' constructors are kept.
EngineString& ErrorText()
{
    static EngineString text;
    return text;
}

// The modal box runs an event loop of its own, which never reads the window layer's close request:
// while it waits, being told to end (SIGINT, SIGTERM, SIGHUP unless ignored) closes it, and the process
// ends as it would after the box, with exit code 1 (at once: exit-time handlers are not safe in a signal
// handler).
void EndAsDialogClosed(int)
{
    _exit(1);
}

void EndOnTerminationSignals()
{
    InstallTerminationSignalHandler(EndAsDialogClosed, 0);
}

// The window layer shows the box from a child process it forks (which also inherits the crash-notice
// helper's pipe, so the helper would wait on it too). Such a child is killed by the system when this
// process ends, however it ends; the box then goes with it and the helper reads the end of its pipe.
pid_t s_DialogOwner = 0; // this process, once the box is about to show (the process ends after it)

void DieWithDialogOwner()
{
    if (s_DialogOwner == 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != s_DialogOwner) // it ended between the fork and here
        _exit(1);
}

void TieForkedChildrenToThisProcess()
{
    s_DialogOwner = getpid();
    pthread_atfork(nullptr, nullptr, DieWithDialogOwner);
}
} // namespace

void SetPlayerHInstance(void* instance)
{
    s_PlayerInstance = instance;
}

void* GetPlayerHInstance()
{
    return s_PlayerInstance;
}

void SetNoDialogs(bool noDialogs)
{
    s_NoDialogs = noDialogs;
}

bool GetNoDialogs()
{
    return s_NoDialogs;
}

void AppendErrorMessage(const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ConsolePrintf("%s\n", text);
    EngineString& errors = ErrorText();
    if (!errors.empty())
        errors += "\r\n";
    errors += text;
}

EngineString GetErrorMessages()
{
    return ErrorText();
}

void ExitWithErrorDialog(const char* message)
{
    // A start-up that fails before the log file opened still leaves its reasons in the named log file.
    CopyStartupMessagesToLogFile();
    if (!s_NoDialogs)
    {
        EngineString text = message;
        text += "\n\nDetails:\n";
        text += ErrorText();
        EndOnTerminationSignals();
        TieForkedChildrenToThisProcess();
        if (!ShowErrorMessageBox("Error", text.c_str()))
        {
            // No display: the dialog's text goes to the log and, unless the log file already
            // receives standard error, to standard error. Before the log file opens (early start-up
            // errors) the log is standard output, which may be a different place.
            ConsolePrintf("Error: %s\n", text.c_str());
            if (!IsLogFileOpen())
            {
                fprintf(stderr, "Error: %s\n", text.c_str());
                fflush(stderr);
            }
        }
    }
    exit(1);
}

EngineString FormatSystemError(int errorNumber)
{
    const char* description = strerrordesc_np(errorNumber);
    if (description != nullptr)
        return EngineString(description);
    char text[100];
    snprintf(text, sizeof(text), "Unknown error [%i]", errorNumber);
    return EngineString(text);
}

EngineString FormatSystemErrorMessage(const char* prefix, int errorNumber)
{
    EngineString text = prefix;
    text += ":\r\n";
    text += FormatSystemError(errorNumber);
    return text;
}

int GetVersionNumberFromKernelRelease(const char* release)
{
    unsigned major = 0;
    unsigned minor = 0;
    if (release == nullptr || isdigit(static_cast<unsigned char>(release[0])) == 0 ||
        sscanf(release, "%5u.%5u", &major, &minor) != 2)
        return 0;
    return int(10 * major + minor % 10);
}

int GetWindowsVersionNumber()
{
    struct utsname system;
    if (uname(&system) != 0)
        return 0;
    return GetVersionNumberFromKernelRelease(system.release);
}
