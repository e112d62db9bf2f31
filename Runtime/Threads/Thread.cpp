#include "Runtime/Threads/Thread.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

ThreadID Thread::mainThreadId = 0;

namespace
{
std::atomic<const ThreadCreator*> s_Creator{nullptr};
} // namespace

namespace
{
// Priorities follow the Windows scale the engine was designed with: lowest -2, below normal -1,
// normal 0, highest +2 (idle -15 and time-critical +15 at the ends). Values outside the named four
// are taken as such a priority directly.
int OSPriorityFromThreadPriority(int priority)
{
    switch (priority)
    {
    case kLowPriority:
        return -2;
    case kBelowNormalPriority:
        return -1;
    case kNormalPriority:
        return 0;
    case kHighPriority:
        return 2;
    default:
        return priority;
    }
}

// Linux schedules threads by their own nice value. Each step below normal is 5 nice levels (lowest
// -> 10, below normal -> 5), each step above 2.5 (highest -> -5), clamped to the nice range; normal
// is 0, the value a thread starts with.
int NiceFromThreadPriority(int priority)
{
    // Past idle (-15) and time-critical (+15) every value lands on the ends of the nice range anyway;
    // clamped first, a script's far-off value cannot overflow the products below.
    const int osPriority = std::clamp(OSPriorityFromThreadPriority(priority), -15, 15);
    const int nice = osPriority <= 0 ? -5 * osPriority : -(5 * osPriority) / 2;
    return std::clamp(nice, -20, 19);
}

void ApplyThreadPriority(ThreadID threadID, int priority)
{
    // Raising a thread above normal needs a privilege we may not have; the thread then keeps its
    // current priority, which is the best the system allows.
    setpriority(PRIO_PROCESS, threadID, NiceFromThreadPriority(priority));
}
} // namespace

Thread::Thread()
    : m_Handle(), m_Creator(nullptr), m_CreatorHandle(nullptr), m_HasHandle(false), m_ThreadID(0),
      m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(false), m_QuitSignaled(false),
      m_EndedEarly(false), m_Priority(kNormalPriority), m_Name(nullptr)
{
}

Thread::~Thread()
{
    if (m_Running || m_HasHandle)
        ErrorString("Thread was not cleaned up!");
    // Let the system release the thread when it ends; nobody can wait for it any more.
    if (m_HasHandle && m_Creator != nullptr)
        m_Creator->release(m_CreatorHandle);
    else if (m_HasHandle)
        pthread_detach(m_Handle);
}

void Thread::Run(EntryFunction entry, void* userData, UInt32 stackSize, int)
{
    m_EntryPoint = entry;
    m_UserData = userData;
    m_QuitSignaled = false;
    m_EndedEarly = false;
    m_ThreadID = 0;
    m_Running = true;
    // Set before the thread exists: its entry function may already wait for (or release) itself.
    m_HasHandle = true;

    m_Creator = s_Creator.load();
    if (m_Creator != nullptr)
    {
        if (!m_Creator->start(RunThreadWrapper, this, stackSize, &m_CreatorHandle))
        {
            m_Running = false;
            m_HasHandle = false;
            ErrorString("Thread could not be started");
            return;
        }
        m_ThreadID.wait(0);
        return;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
    const int result = pthread_create(&m_Handle, &attributes, RunThreadWrapper, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        m_Running = false;
        m_HasHandle = false;
        ErrorString("Thread could not be started");
        return;
    }
    // The kernel's thread ID is only known on the new thread; callers expect it once Run returns.
    m_ThreadID.wait(0);
}

namespace
{
std::atomic<Thread::StartHook> s_StartHook{nullptr};
} // namespace

void Thread::SetStartHook(StartHook hook)
{
    s_StartHook.store(hook);
}

void Thread::SetCreator(const ThreadCreator* creator)
{
    s_Creator.store(creator);
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().AttachThread();
    if (const StartHook hook = s_StartHook.load())
        hook();

    const ThreadID threadID = GetCurrentThreadID();
    if (thread->m_Name != nullptr)
        SetThreadDebuggerName(threadID, thread->m_Name);
    if (thread->m_Priority != kNormalPriority)
        ApplyThreadPriority(threadID, thread->m_Priority);
    thread->m_ThreadID = threadID;
    thread->m_ThreadID.notify_all();

    void* result = thread->m_EntryPoint(thread->m_UserData);
    thread->m_Running = false; // a sequentially consistent store: the full barrier the owner relies on
    // Nothing below touches the Thread: once the flag is clear its owner may release it.
    GetMemoryManager().DetachThread();
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (m_Running && signalQuit)
        m_QuitSignaled = true;
    if (m_HasHandle)
    {
        // A thread that ended its useful life early is not waited for; every other one is joined,
        // which returns at once when its entry function has already returned.
        // A thread waiting for itself cannot join; it is released to end on its own.
        if (m_Creator != nullptr)
        {
            if ((m_EndedEarly && !m_Running) || EqualsCurrentThreadID(m_ThreadID))
                m_Creator->release(m_CreatorHandle);
            else
                m_Creator->join(m_CreatorHandle);
        }
        else if ((m_EndedEarly && !m_Running) || pthread_join(m_Handle, nullptr) != 0)
            pthread_detach(m_Handle);
        m_HasHandle = false;
    }
    if (m_Running)
        ErrorString("Thread shouldn't be running anymore");
    m_Running = false;
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (m_Running && m_HasHandle && priority != m_Priority)
        ApplyThreadPriority(m_ThreadID, priority);
    m_Priority = priority;
}

void Thread::Sleep(double seconds)
{
    const double milliseconds = std::min(seconds * 1000.0, 1e12); // about 31 years: far beyond any use
    if (!(milliseconds >= 1.0))
    {
        sched_yield();
        return;
    }
    const long long wholeMilliseconds = static_cast<long long>(milliseconds);
    timespec remaining;
    remaining.tv_sec = static_cast<time_t>(wholeMilliseconds / 1000);
    remaining.tv_nsec = static_cast<long>(wholeMilliseconds % 1000) * 1000000L;
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR)
    {
    }
}

ThreadID Thread::GetCurrentThreadID()
{
    static thread_local ThreadID s_CurrentThreadID = static_cast<ThreadID>(syscall(SYS_gettid));
    return s_CurrentThreadID;
}

double Thread::GetThreadRunningTime(ThreadID threadID)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%u/stat", threadID);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0.0;
    char buffer[1024];
    const ssize_t size = read(file, buffer, sizeof(buffer) - 1);
    close(file);
    if (size <= 0)
        return 0.0;
    buffer[size] = '\0';

    // The thread's name (field 2) is in parentheses and may itself hold blanks and parentheses; the
    // fields after the last ')' are fixed: state, then ten numbers, then user and kernel time in ticks.
    const char* fields = strrchr(buffer, ')');
    unsigned long userTicks = 0;
    unsigned long kernelTicks = 0;
    if (fields == nullptr || sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                                    &userTicks, &kernelTicks) != 2)
        return 0.0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0)
        return 0.0;
    return static_cast<double>(userTicks + kernelTicks) / static_cast<double>(ticksPerSecond);
}

void SetThreadDebuggerName(ThreadID threadID, const char* name)
{
    if (name == nullptr)
        return;
    // The kernel keeps 15 characters of a thread name.
    char shortName[16];
    strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';

    if (threadID == Thread::GetCurrentThreadID())
    {
        pthread_setname_np(pthread_self(), shortName);
        return;
    }
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%u/comm", threadID);
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return;
    const ssize_t written = write(file, shortName, strlen(shortName));
    (void)written; // a thread that has ended simply keeps no name
    close(file);
}
