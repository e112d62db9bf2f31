#include "Runtime/Threads/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

ThreadID Thread::mainThreadId = 0;

ThreadID Thread::GetCurrentThreadID()
{
    static thread_local ThreadID s_CurrentThreadID = static_cast<ThreadID>(syscall(SYS_gettid));
    return s_CurrentThreadID;
}
