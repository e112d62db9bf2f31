/*
 * Starts, joins and releases engine threads through Win32 calls, offered to the thread layer as a
 * table of three functions. The entry and its argument reach the new thread in a small heap block.
 */
#include "Runtime/GfxDevice/d3d9/D3D9Threads.h"

#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct Win32ThreadStart
{
    void* (*entry)(void*);
    void* argument;
};

DWORD WINAPI RunWin32Thread(void* parameter)
{
    // Copied and freed before the entry runs, so the block does not live as long as the thread.
    const Win32ThreadStart start = *static_cast<Win32ThreadStart*>(parameter);
    delete static_cast<Win32ThreadStart*>(parameter);
    start.entry(start.argument);
    return 0;
}

bool StartWin32Thread(void* (*entry)(void*), void* argument, UInt32 stackSize, void** outHandle)
{
    Win32ThreadStart* start = new Win32ThreadStart{entry, argument};
    HANDLE handle = CreateThread(nullptr, SIZE_T(stackSize), RunWin32Thread, start, 0, nullptr);
    if (handle == nullptr)
    {
        // No thread took the block over, so it is freed here.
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

void ReleaseWin32Thread(void* handle)
{
    CloseHandle(static_cast<HANDLE>(handle));
}

const ThreadCreator s_Win32ThreadCreator = {StartWin32Thread, JoinWin32Thread, ReleaseWin32Thread};
} // namespace

void UseWin32ThreadsForEngineThreads()
{
    Thread::SetCreator(&s_Win32ThreadCreator);
}
