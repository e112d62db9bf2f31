#pragma once
// Every thread the engine creates itself: named for the debugger, with a priority, attached to the
// memory manager for its lifetime; its owner can ask it to quit and wait for it.

#include "Runtime/Utilities/BaseTypes.h"

#include <pthread.h>

typedef UInt32 ThreadID; // the kernel's thread identifier

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Run(EntryFunction entry, void* userData, UInt32 stackSize = 0, int processor = -1);
    void WaitForExit(bool signalQuit = true);
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    void SetName(const char* name) { m_Name = name; }

    bool IsRunning() const { return m_Running; }
    bool IsQuitSignaled() const { return m_QuitSignaled; }
    void SignalQuit() { m_QuitSignaled = true; }
    void ExternalEarlySetRunningFalse() { m_Running = false; }
    ThreadID GetThreadID() const { return m_ThreadID; }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadID id) { return GetCurrentThreadID() == id; }
    static bool EqualsCurrentThreadIDForAssert(ThreadID id) { return EqualsCurrentThreadID(id); }
    static bool EqualsThreadID(ThreadID a, ThreadID b) { return a == b; }
    static bool CurrentThreadIsMainThread() { return GetCurrentThreadID() == mainThreadId; }
    static double GetThreadRunningTime(ThreadID threadID);

    // Written by the player's start-up before any other thread runs.
    static ThreadID mainThreadId;

private:
    static void* RunThreadWrapper(void* thread);

    pthread_t m_Handle;
    bool m_HasHandle;                // the OS thread exists and was not joined yet
    volatile ThreadID m_ThreadID;    // filled when the thread starts
    void* m_UserData;
    EntryFunction m_EntryPoint;
    volatile bool m_Running;         // from Run until the entry function has returned
    volatile bool m_QuitSignaled;    // request to the entry function to finish
    ThreadPriority m_Priority;
    const char* m_Name;              // debugger name; null for none
};

void SetThreadDebuggerName(ThreadID threadID, const char* name);
