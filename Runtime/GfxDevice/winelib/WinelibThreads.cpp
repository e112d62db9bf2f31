/*
 * Starts threads with CreateThread, both for the engine's Thread class and for a whole program.
 * Thread gets a table of start, join and release functions, and a small heap block carries the
 * entry point to the new thread. The program path instead keeps its data on the caller's stack and
 * blocks until the thread ends.
 */
#include "Runtime/GfxDevice/winelib/WinelibThreads.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Thread.h"

#include <windows.h>

namespace
{
struct Win32ThreadStart
{
    void* (*entry)(void*);
    void* argument;
};

DWORD WINAPI RunWin32Thread(void* parameter)
{
    const Win32ThreadStart start = *static_cast<Win32ThreadStart*>(parameter);
    delete static_cast<Win32ThreadStart*>(parameter);
    start.entry(start.argument);
    return 0;
}

bool StartWin32Thread(void* (*entry)(void*), void* argument, UInt32 stackSize, void** outHandle)
{
    // On the heap because the new thread may read it after this function has returned; that thread
    // deletes it, or this function does when no thread started.
    Win32ThreadStart* start = new Win32ThreadStart{entry, argument};
    HANDLE handle = CreateThread(nullptr, SIZE_T(stackSize), RunWin32Thread, start, 0, nullptr);
    if (handle == nullptr)
    {
        delete start;
        return false;
    }
    *outHandle = handle;
    return true;
}

void JoinWin32Thread(void* handle)
{
    WaitForSingleObject(static_cast<HANDLE>(handle), INFINITE);
    CloseHandle(static_cast<HANDLE>(handle));
}

// Closes the handle without waiting; the thread itself runs on.
void ReleaseWin32Thread(void* handle)
{
    CloseHandle(static_cast<HANDLE>(handle));
}

const ThreadCreator s_Win32ThreadCreator = {StartWin32Thread, JoinWin32Thread, ReleaseWin32Thread};

struct ProgramRun
{
    int (*program)(int, char**);
    int argc;
    char** argv;
    int result;
};

DWORD WINAPI RunProgram(void* parameter)
{
    ProgramRun& run = *static_cast<ProgramRun*>(parameter);
    run.result = run.program(run.argc, run.argv);
    return 0;
}
} // namespace

void UseWin32ThreadsForEngineThreads()
{
    Thread::SetCreator(&s_Win32ThreadCreator);
}

int RunOnWineThread(int (*program)(int argc, char** argv), int argc, char** argv)
{
    // The program's main thread must share the one heap of the C run time like every later thread: a heap
    // of its own, made at its first allocation, would be out of reach of the memory returns.
    LowLevelAllocator::SetUpSystemHeap();
    ProgramRun run = {program, argc, argv, 1};
    // Reserves 8 MiB (8 << 20) of address space; without the flag that size would be committed at
    // once.
    HANDLE thread =
        CreateThread(nullptr, 8 << 20, RunProgram, &run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr)
        return 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return run.result;
}
