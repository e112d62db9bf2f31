/*
 * Prints a crash line and the call stack to standard output, then passes the crash to the handler
 * that CreatePlayerCrashHandler built. That set-up also keeps the log file's path in a static
 * buffer, from which the handler's callback copies the file with plain system calls. A count of
 * entries keeps a crash during this work from starting it again. Without an installed handler only
 * the stack is printed.
 */
#include "PlatformDependent/Linux/PlayerCrashHandler.h"

#include "PlatformDependent/Linux/CrashHandler.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/SignalSafeFormat.h"
#include "PlatformDependent/Linux/StackWalker.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
CrashHandler* s_PlayerHandler = nullptr;
std::atomic<int> s_ProcessInternalCrashEntries{0};
// The log file in use when the handler was set up: the crash copies it without asking the log
// channel, whose strings cannot be touched inside a signal handler.
char s_LogFileCopySource[4096] = "";

// Everything the crash lines print goes straight to the log stream's descriptor.
void PrintCrashLine(const char* text)
{
    SafeWriteAll(STDOUT_FILENO, text, SafeLength(text));
}

bool CopyFileContents(const char* source, const char* destination)
{
    const int input = open(source, O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return false;
    const int output = open(destination, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool copied = output >= 0;
    char buffer[16 * 1024];
    while (copied)
    {
        const ssize_t got = read(input, buffer, sizeof(buffer));
        // A read interrupted by a signal is tried again, not taken for the end of the file.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        copied = SafeWriteAll(output, buffer, (size_t)got);
    }
    if (output >= 0)
        close(output);
    close(input);
    return copied;
}

void PlayerLogCopyCallback(const char* reportFolder)
{
    PrintCrashLine("**** Crash! ****\n");
    if (s_LogFileCopySource[0] == '\0')
        return;
    char destination[4096 + 32];
    // No separator is added, so reportFolder has to end with one: "/tmp/r/" gives
    // "/tmp/r/output_log.txt". The 32 extra bytes leave room for the 14-character name.
    SafeFormat(destination, sizeof(destination), "%soutput_log.txt", reportFolder);
    CopyFileContents(s_LogFileCopySource, destination);
}
} // namespace

int winutils::ProcessInternalCrash(const CrashContext& crash, bool useHandler)
{
    const int entry = s_ProcessInternalCrashEntries.load();
    if (entry >= 2)
        return 0;
    // The count is never lowered: entry 0 does the full work, entry 1 prints one line, and from 2
    // on nothing is printed, which also covers a crash while printing that line.
    s_ProcessInternalCrashEntries = entry + 1;
    if (entry == 1)
    {
        PrintCrashLine("Crash in winutils::ProcessInternalCrash(PEXCEPTION_POINTERS pExInfo)");
        return 0;
    }

    // The stack is printed before the handler runs, so the log already holds it when the callback
    // makes its copy.
    PrintCrashLine("Crash!!!\n");
    PlayerCallstackWalker walker(CallstackWalker::kAllOptions, nullptr, getpid());
    walker.PrepareSymbols();
    PrintCrashLine("\n========== OUTPUTING STACK TRACE ==================\n\n");
    walker.WalkStack(crash.context);
    PrintCrashLine("\n========== END OF STACKTRACE ===========\n\n");

    if (useHandler && s_PlayerHandler != nullptr && s_PlayerHandler->IsInstalled())
        return s_PlayerHandler->ProcessCrash(crash) ? 1 : 0;
    return 0;
}

int ProcessInternalCrashFilter(const CrashContext& crash)
{
    return winutils::ProcessInternalCrash(crash, true);
}

void InstallPlayerCrashFilter()
{
    SetProcessCrashFilter(ProcessInternalCrashFilter);
}

CrashHandler* CreatePlayerCrashHandler(const char* executableFolder)
{
    // A second call gives back the existing handler and ignores its executableFolder.
    if (s_PlayerHandler != nullptr)
        return s_PlayerHandler;
    s_PlayerHandler = ENGINE_NEW(CrashHandler, kMemDefault)(nullptr, "Zelta Player",
                                                            "Zelta 4.1.3f3_9174d583c97b", executableFolder);
    // GetNoDialogs is read once, here, so SetNoDialogs has to be called earlier to affect the
    // handler.
    s_PlayerHandler->SetCrashCallback(PlayerLogCopyCallback, GetNoDialogs());
    s_PlayerHandler->Install();
    const EngineString logPath = GetLogFilePath();
    // With no log file the buffer stays empty, and the callback then stops after its banner line.
    SafeCopy(s_LogFileCopySource, sizeof(s_LogFileCopySource), logPath.c_str());
    if (!logPath.empty())
        s_PlayerHandler->AddFile(logPath.c_str(), "Output log file");
    InstallPlayerCrashFilter();
    return s_PlayerHandler;
}

CrashHandler* GetPlayerCrashHandler()
{
    return s_PlayerHandler;
}

void DeletePlayerCrashHandler()
{
    ENGINE_DELETE(s_PlayerHandler, kMemDefault);
    s_LogFileCopySource[0] = '\0';
}
