#pragma once
// Cheap main-thread test for the allocators' hot paths: the kernel thread ID is read once per
// thread and kept in a thread-local word.

#include "Runtime/Threads/Thread.h"

inline thread_local ThreadID t_AllocatorThreadID = 0;

inline bool AllocatorIsOnMainThread()
{
    ThreadID id = t_AllocatorThreadID;
    if (__builtin_expect(id == 0, 0))
        t_AllocatorThreadID = id = Thread::GetCurrentThreadID();
    return id == Thread::mainThreadId;
}
