// The entry point of the sample game's Winelib programs: every case runs on a thread Wine starts, which
// is the player's main thread for them. Wine runs a program's own main thread on a stack of its own,
// outside the one the thread's attributes report, and the managed runtime refuses to start there; the
// stacks of the threads Wine starts are the ones their attributes report. The engine's own threads
// (loading, jobs) are started by Wine too: they reach the Direct3D device, and only threads Wine
// started may call into it.
#include "Runtime/GfxDevice/winelib/WinelibThreads.h"
#include "Runtime/Testing/EngineTestMain.h"

#include <windows.h>

namespace
{
struct ProgramArguments
{
    int argc;
    char** argv;
    int result;
};

DWORD WINAPI RunProgram(void* parameter)
{
    ProgramArguments& arguments = *static_cast<ProgramArguments*>(parameter);
    arguments.result = RunEngineTestProgram(arguments.argc, arguments.argv);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    UseWin32ThreadsForEngineThreads();
    ProgramArguments arguments = {argc, argv, 1};
    // The player's main thread gets a stack as large as a Linux process's main thread.
    HANDLE thread = CreateThread(nullptr, 8 << 20, RunProgram, &arguments, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr)
        return 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return arguments.result;
}
