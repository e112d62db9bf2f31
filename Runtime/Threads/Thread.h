#pragma once
// Every thread the engine creates itself: named for the debugger, with a priority, attached to the
// memory manager for its lifetime; its owner can ask it to quit and wait for it.

#include "Runtime/Utilities/BaseTypes.h"

#include <atomic>
#include <pthread.h>

typedef UInt32 ThreadID; // the kernel's thread identifier (gettid)

// Any other value is taken as a raw operating-system priority (see Thread.cpp for the mapping).
// Of type int: scripts may hand any integer (a loading or download priority), and the engine maps the
// values it does not name (see OSPriorityFromThreadPriority).
enum ThreadPriority : int
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4
};

// How threads are started where the system's libraries work only on threads they made themselves: a
// Winelib program calls Wine's Win32 libraries, which need Wine's own per-thread data, so a thread of
// ours that calls them must be one Wine started.
struct ThreadCreator
{
    // Starts entry(argument) on a new thread; false when it could not. The handle is the creator's own.
    bool (*start)(void* (*entry)(void*), void* argument, UInt32 stackSize, void** outHandle);
    // Waits until that thread has ended, then releases the handle.
    void (*join)(void* handle);
    // Releases the handle without waiting; the thread ends on its own.
    void (*release)(void* handle);
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread. Returns once the thread exists and its ID is known.
    // stackSize 0 takes the default; the processor is ignored on this platform.
    void Run(EntryFunction entry, void* userData, UInt32 stackSize = 0, int processor = -1);
    // Optionally signals quit, waits for the entry function to return and releases the OS thread.
    void WaitForExit(bool signalQuit = true);
    // Before Run only records the value; Run applies it when it is not normal.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    void SetName(const char* name) { m_Name = name; }

    bool IsRunning() const { return m_Running; }
    bool IsQuitSignaled() const { return m_QuitSignaled; }
    void SignalQuit() { m_QuitSignaled = true; }
    // For entry functions whose useful life ends early: WaitForExit then no longer waits for them.
    void ExternalEarlySetRunningFalse()
    {
        m_EndedEarly = true;
        m_Running = false;
    }
    ThreadID GetThreadID() const { return m_ThreadID; }

    // Sleeps whole milliseconds (truncated); less than one yields the processor.
    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();
    // Runs first on every thread this class starts, before its entry point; null for none. The crash
    // handler sets it so that each thread gets what a crash on it needs (its own signal stack).
    typedef void (*StartHook)();
    static void SetStartHook(StartHook hook);
    // Threads started from now on go through creator (null: POSIX threads, the default). Threads already
    // running keep what started them.
    static void SetCreator(const ThreadCreator* creator);
    static bool EqualsCurrentThreadID(ThreadID id) { return GetCurrentThreadID() == id; }
    static bool EqualsCurrentThreadIDForAssert(ThreadID id) { return EqualsCurrentThreadID(id); }
    static bool EqualsThreadID(ThreadID a, ThreadID b) { return a == b; }
    static bool CurrentThreadIsMainThread() { return GetCurrentThreadID() == mainThreadId; }
    // Seconds of user plus kernel time of a thread of this process; 0 when it cannot be read.
    static double GetThreadRunningTime(ThreadID threadID);

    // Written by the player's start-up before any other thread runs.
    static ThreadID mainThreadId;

private:
    static void* RunThreadWrapper(void* thread);

    pthread_t m_Handle;
    const ThreadCreator* m_Creator;   // what started the running thread; null for a POSIX thread
    void* m_CreatorHandle;            // the creator's handle of it
    bool m_HasHandle;                 // the OS thread exists and was not released yet
    std::atomic<ThreadID> m_ThreadID; // published by the new thread before its entry function runs
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;      // from Run until the entry function has returned
    std::atomic<bool> m_QuitSignaled; // request to the entry function to finish
    std::atomic<bool> m_EndedEarly;   // ExternalEarlySetRunningFalse was called during this run
    ThreadPriority m_Priority;
    const char* m_Name; // debugger name; null for none
};

// Names a thread of this process for debuggers and tools (at most 15 characters are kept).
void SetThreadDebuggerName(ThreadID threadID, const char* name);
