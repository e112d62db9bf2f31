/*
 * Tests threads, mutexes and semaphores with real threads, and checks their effect through the
 * kernel's own view: nice values, names under proc and processor time. Many tests park a thread:
 * it signals that it has started, holds while the test inspects it, and ends once it is released
 * and joined. The objects shared with a thread are mostly locals of the test, so the join has to
 * come before they go out of scope. Captured log entries show which misuse is reported and that
 * correct use stays silent.
 */
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <atomic>
#include <cerrno>
#include <sys/resource.h>
#include <time.h>

#include <gtest/gtest.h>

namespace
{
// Reports its own nice value and thread ID, then holds until released.
struct ParkedThread
{
    Semaphore started;
    Semaphore release;
    // 999 lies outside the nice range of -20 to 19, so a value that was never written cannot pass
    // for a real one.
    std::atomic<int> nice{999};
    std::atomic<ThreadID> id{0};
};

void* ParkEntry(void* userData)
{
    ParkedThread* parked = static_cast<ParkedThread*>(userData);
    parked->id = Thread::GetCurrentThreadID();
    errno = 0;
    parked->nice = getpriority(PRIO_PROCESS, 0);
    // Signalled only after both values are stored, so a test that has waited for it can read them.
    parked->started.Signal();
    parked->release.WaitForSignal();
    return nullptr;
}

int NiceOf(ThreadID id)
{
    // On Linux the nice value belongs to the single thread, and PRIO_PROCESS accepts a thread ID
    // to select it.
    return getpriority(PRIO_PROCESS, id);
}

void* ReturnImmediately(void*)
{
    return nullptr;
}
} // namespace

TEST(ThreadTests, PrioritySetBeforeRunAppliesWhenTheThreadStarts)
{
    const int creatorNice = getpriority(PRIO_PROCESS, 0);
    // Lowering a nice value needs a privilege. From a start at 8, for example, the step to 5 could
    // be refused, and the expected values would not hold.
    if (creatorNice > 5)
        GTEST_SKIP() << "the test process already runs below the priorities under test";

    struct Case
    {
        ThreadPriority priority;
        int expectedNice;
    };
    const Case cases[] = {
        {kLowPriority, 10},
        {kBelowNormalPriority, 5},
        {kNormalPriority, creatorNice}, // normal leaves the inherited default untouched
    };
    for (const Case& c : cases)
    {
        ParkedThread parked;
        Thread thread;
        // No thread exists yet, so this only stores the priority. RunThreadWrapper applies it
        // before it calls the entry function, which is why ParkEntry already reads the new value.
        thread.SetPriority(c.priority);
        thread.Run(ParkEntry, &parked);
        parked.started.WaitForSignal();
        EXPECT_EQ(parked.nice, c.expectedNice) << "priority " << c.priority;
        EXPECT_EQ(NiceOf(thread.GetThreadID()), c.expectedNice) << "priority " << c.priority;
        EXPECT_EQ(thread.GetThreadID(), parked.id);
        // The thread holds until this signal, so WaitForExit would never return without it.
        parked.release.Signal();
        thread.WaitForExit();
    }
}

TEST(ThreadTests, PriorityChangedWhileRunningAppliesAtOnce)
{
    if (getpriority(PRIO_PROCESS, 0) > 5)
        GTEST_SKIP() << "the test process already runs below the priorities under test";
    ParkedThread parked;
    Thread thread;
    thread.Run(ParkEntry, &parked);
    parked.started.WaitForSignal();
    // The thread is running now, so SetPriority applies the change itself, using the thread ID.
    // Going from normal to 5 and then to 10 only raises the nice value, which needs no privilege;
    // the opposite order could be refused.
    thread.SetPriority(kBelowNormalPriority);
    EXPECT_EQ(NiceOf(thread.GetThreadID()), 5);
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(NiceOf(thread.GetThreadID()), 10);
    EXPECT_EQ(thread.GetPriority(), kLowPriority);
    parked.release.Signal();
    thread.WaitForExit();
}

TEST(ThreadTests, NameIsGivenToTheThreadCutToFifteenCharacters)
{
    ParkedThread parked;
    Thread thread;
    thread.SetName("ZeltaWorkerWithALongName");
    thread.Run(ParkEntry, &parked);
    parked.started.WaitForSignal();
    const std::string commPath = "/proc/self/task/" + std::to_string(thread.GetThreadID()) + "/comm";
    // The first 15 characters are kept, and the proc file adds the newline when it is read.
    EXPECT_EQ(ReadWholeFile(commPath), "ZeltaWorkerWith\n");

    // Another thread can name it too.
    SetThreadDebuggerName(thread.GetThreadID(), "Renamed");
    // The calling thread is not the one being named, so this covers the path that writes to the
    // comm file instead of calling pthread_setname_np.
    EXPECT_EQ(ReadWholeFile(commPath), "Renamed\n");
    parked.release.Signal();
    thread.WaitForExit();
}

namespace
{
void* RunUntilQuit(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    // The loop ends only on the quit flag, so whoever runs this must call WaitForExit with true or
    // the join blocks for good.
    while (!thread->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}
} // namespace

TEST(ThreadTests, WaitForExitSignalsQuitAndTheThreadCanRunAgain)
{
    LogListenerCapture log;
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForExit(); // never started: returns at once

    // The second run shows that Run clears the quit flag, which stays set after the first
    // WaitForExit. Were it kept, the new thread would leave its loop at once.
    for (int run = 0; run < 2; ++run)
    {
        thread.Run(RunUntilQuit, &thread);
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_FALSE(thread.IsQuitSignaled());
        thread.WaitForExit(true);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(thread.IsQuitSignaled());
    }
    EXPECT_TRUE(log.GetEntries().empty());
}

namespace
{
// A creator that starts POSIX threads itself and counts what the Thread asks of it.
std::atomic<int> s_CreatorStarts{0}, s_CreatorJoins{0}, s_CreatorReleases{0};
// The handle is a pthread_t on the heap, passed around as an opaque pointer. Once the start
// succeeds, either the join or the release function gets it and deletes it. The requested stack
// size is ignored.
bool CountingStart(void* (*entry)(void*), void* argument, UInt32, void** outHandle)
{
    pthread_t* handle = new pthread_t;
    if (pthread_create(handle, nullptr, entry, argument) != 0)
    {
        // Thread::Run drops the handle when the start fails and calls neither join nor release, so
        // it has to be freed here.
        delete handle;
        return false;
    }
    ++s_CreatorStarts;
    *outHandle = handle;
    return true;
}
void CountingJoin(void* handle)
{
    ++s_CreatorJoins;
    pthread_join(*static_cast<pthread_t*>(handle), nullptr);
    delete static_cast<pthread_t*>(handle);
}
void CountingRelease(void* handle)
{
    ++s_CreatorReleases;
    pthread_detach(*static_cast<pthread_t*>(handle));
    delete static_cast<pthread_t*>(handle);
}
// A Thread keeps a pointer to its creator from Run until it is joined or released, so this object
// must outlive the threads started with it.
const ThreadCreator kCountingCreator = {CountingStart, CountingJoin, CountingRelease};
} // namespace

TEST(ThreadTests, ACreatorStartsAndJoinsTheThreadsStartedAfterIt)
{
    LogListenerCapture log;
    Thread before;
    ParkedThread parked;
    before.Run(ParkEntry, &parked);
    parked.started.WaitForSignal();
    // Thread::Run reads the creator once and remembers it for that thread, so the thread already
    // running is not affected.
    Thread::SetCreator(&kCountingCreator);
    Thread after;
    after.Run(RunUntilQuit, &after);
    EXPECT_TRUE(after.IsRunning());
    EXPECT_NE(0u, after.GetThreadID());
    after.WaitForExit(true);
    // The setting is shared by the whole process, so it is taken back here; otherwise later tests
    // would start their threads through the counting creator too.
    Thread::SetCreator(nullptr);
    EXPECT_FALSE(after.IsRunning());
    parked.release.Signal();
    before.WaitForExit(); // a POSIX thread still, joined as before
    EXPECT_EQ(1, s_CreatorStarts.load());
    // Still 1 after both threads were joined, because the first one has no creator and went
    // through pthread_join directly.
    EXPECT_EQ(1, s_CreatorJoins.load());
    EXPECT_EQ(0, s_CreatorReleases.load());
    EXPECT_TRUE(log.GetEntries().empty());
}

// The two error cases below leave a released thread to end on its own. Nothing joins it, so under
// ThreadSanitizer its last steps race with the memory manager's shutdown at the end of the process;
// clang's ThreadSanitizer also stops on a thread that releases itself after failing to join itself.
// The build's own switch: clang does not define gcc's __SANITIZE_THREAD__.
#if defined(ENGINE_SANITIZE_THREAD)
#define SKIP_WHEN_THREAD_OUTLIVES_TEST() GTEST_SKIP() << "a released thread races with process shutdown"
#else
#define SKIP_WHEN_THREAD_OUTLIVES_TEST()
#endif

TEST(ThreadTests, ThreadNotWaitedForReportsItWasNotCleanedUp)
{
    SKIP_WHEN_THREAD_OUTLIVES_TEST();
    LogListenerCapture log;
    {
        Thread thread;
        thread.Run(ReturnImmediately, nullptr);
        // The wrapper does not touch the Thread after clearing the running flag, so the object may
        // be destroyed after this loop. The handle is still unjoined, and that alone makes the
        // destructor report an error.
        while (thread.IsRunning())
            Thread::Sleep(0.001);
    }
    std::vector<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Thread was not cleaned up!\n\n");
    EXPECT_EQ(entries[0].type, LogType_Error);
}

namespace
{
void* WaitForOwnExit(void* userData)
{
    // Joining oneself fails, so WaitForExit detaches the thread instead. Its running flag is still
    // set at that point, which triggers the error the test looks for.
    static_cast<Thread*>(userData)->WaitForExit(false);
    return nullptr;
}
} // namespace

TEST(ThreadTests, ThreadWaitingForItselfReportsItIsStillRunning)
{
    SKIP_WHEN_THREAD_OUTLIVES_TEST();
    LogListenerCapture log;
    // Static: the thread's wrapper still touches the object after the owner has stopped waiting.
    static Thread s_Thread;
    s_Thread.Run(WaitForOwnExit, &s_Thread);
    // Waits for the log entry itself, since the owner must not join this thread: the thread gives
    // up its own handle.
    while (log.GetEntries().empty())
        Thread::Sleep(0.001);
    std::vector<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Thread shouldn't be running anymore\n\n");
    EXPECT_EQ(entries[0].type, LogType_Error);
}

TEST(ThreadTests, HighPriorityNeedsPrivilegeAndIsOtherwiseIgnored)
{
    const int creatorNice = getpriority(PRIO_PROCESS, 0);
    ParkedThread parked;
    Thread thread;
    thread.SetPriority(kHighPriority);
    thread.Run(ParkEntry, &parked);
    parked.started.WaitForSignal();
    const int nice = NiceOf(thread.GetThreadID());
    // High priority maps to +2, and -(5 * 2) / 2 gives -5. Without the privilege setpriority fails
    // and the thread keeps the value inherited from its creator.
    EXPECT_TRUE(nice == -5 || nice == creatorNice) << nice;
    parked.release.Signal();
    thread.WaitForExit();
}

TEST(ThreadTests, MainThreadIsRecognised)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    // On Linux the first thread of a process has a thread ID equal to the process ID.
    EXPECT_EQ(Thread::GetCurrentThreadID(), static_cast<ThreadID>(getpid()));

    ParkedThread parked;
    Thread thread;
    thread.Run(ParkEntry, &parked);
    parked.started.WaitForSignal();
    EXPECT_FALSE(Thread::EqualsCurrentThreadID(thread.GetThreadID()));
    EXPECT_NE(thread.GetThreadID(), Thread::mainThreadId);
    parked.release.Signal();
    thread.WaitForExit();
}

TEST(ThreadTests, SleepBelowOneMillisecondYields)
{
    // Truncated to 0 ms: only yields. Not timed strictly; it merely has to come back.
    for (int i = 0; i < 1000; ++i)
        Thread::Sleep(0.0005);
    // Zero and negative times take the same yielding path, as they are below 1 ms. The last call
    // is 2 ms and really sleeps.
    Thread::Sleep(0.0);
    Thread::Sleep(-1.0);
    Thread::Sleep(0.002);
}

namespace
{
struct BusyThread
{
    Semaphore busyDone;
    Semaphore release;
};

double CurrentThreadCPUSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

void* BusyEntry(void* userData)
{
    BusyThread* busy = static_cast<BusyThread*>(userData);
    volatile unsigned sink = 0;
    // Measures processor time, not elapsed time, so the loop does enough work even on a loaded
    // machine. The running time is reported in clock ticks: at 100 per second, 0.1 s is about 10
    // ticks, well clear of a reading of 0.
    while (CurrentThreadCPUSeconds() < 0.1)
        sink = sink + 1;
    busy->busyDone.Signal();
    // The thread has to stay alive while its time is read, because its entry under proc disappears
    // when it ends.
    busy->release.WaitForSignal();
    return nullptr;
}
} // namespace

TEST(ThreadTests, RunningTimeOfABusyThreadIsPositive)
{
    BusyThread busy;
    Thread thread;
    thread.Run(BusyEntry, &busy);
    busy.busyDone.WaitForSignal();
    const double seconds = Thread::GetThreadRunningTime(thread.GetThreadID());
    EXPECT_GT(seconds, 0.0);
    // A generous upper limit that catches a wrong field or a wrong unit without depending on the
    // speed of the machine.
    EXPECT_LT(seconds, 60.0);
    busy.release.Signal();
    thread.WaitForExit();

    // The ID is far above the largest one Linux hands out, so opening its stat file fails and the
    // result is 0.0.
    EXPECT_EQ(Thread::GetThreadRunningTime(0x7FFFFFF0u), 0.0); // no such thread
}

// ---------------------------------------------------------------------------------------------------
// Mutex and Semaphore
// ---------------------------------------------------------------------------------------------------

namespace
{
struct MutexProbe
{
    Mutex* mutex;
    bool isLocked;
    bool tryLock;
};

void* ProbeMutex(void* userData)
{
    MutexProbe* probe = static_cast<MutexProbe*>(userData);
    // Has to be asked before TryLock: once this thread holds the mutex itself, IsLocked answers
    // false.
    probe->isLocked = probe->mutex->IsLocked();
    probe->tryLock = probe->mutex->TryLock();
    if (probe->tryLock)
        probe->mutex->Unlock();
    return nullptr;
}

// Uses a second thread because the mutex is recursive, so the holder could lock it again and learn
// nothing. The probe's plain fields are read only after the join, when the other thread can no
// longer write them.
MutexProbe ProbeFromOtherThread(Mutex& mutex)
{
    MutexProbe probe = {&mutex, false, false};
    Thread thread;
    thread.Run(ProbeMutex, &probe);
    thread.WaitForExit();
    return probe;
}
} // namespace

TEST(MutexTests, IsLockedAnswersForOtherThreadsOnly)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();                   // recursive
    EXPECT_FALSE(mutex.IsLocked()); // the holder sees it free
    // This is the third lock held by this thread, and the next Unlock brings it back to two. The
    // two unlocks further down then release the mutex completely.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();

    MutexProbe held = ProbeFromOtherThread(mutex);
    EXPECT_TRUE(held.isLocked);
    EXPECT_FALSE(held.tryLock);

    mutex.Unlock();
    EXPECT_TRUE(ProbeFromOtherThread(mutex).isLocked); // still held once
    mutex.Unlock();
    MutexProbe released = ProbeFromOtherThread(mutex);
    EXPECT_FALSE(released.isLocked);
    EXPECT_TRUE(released.tryLock);
}

namespace
{
struct SemaphoreWaiter
{
    Semaphore* semaphore;
    std::atomic<bool> done{false};
};

void* WaitOnSemaphore(void* userData)
{
    SemaphoreWaiter* waiter = static_cast<SemaphoreWaiter*>(userData);
    waiter->semaphore->WaitForSignal();
    waiter->done = true;
    return nullptr;
}
} // namespace

TEST(SemaphoreTests, CountStopsAtTheMaximum)
{
    Semaphore semaphore;
    // Of the 300 signals 256 are kept and 44 are lost, so the loop below brings the count back to
    // exactly 0.
    for (int i = 0; i < 300; ++i)
        semaphore.Signal();
    for (int i = 0; i < Semaphore::kMaximumCount; ++i)
        semaphore.WaitForSignal(); // none of these blocks

    // The signals beyond 256 were lost: the next wait blocks until a new signal.
    SemaphoreWaiter waiter;
    waiter.semaphore = &semaphore;
    Thread thread;
    thread.Run(WaitOnSemaphore, &waiter);
    // Gives the thread time to get past the wait if a signal were left over. A slow start could
    // only hide such an error, not make a correct semaphore fail.
    Thread::Sleep(0.05);
    EXPECT_FALSE(waiter.done);
    semaphore.Signal();
    thread.WaitForExit();
    EXPECT_TRUE(waiter.done);
}

TEST(SemaphoreTests, TimedWaitTakesAPendingSignalAndOtherwiseTimesOut)
{
    Semaphore semaphore;
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(10.0)); // taken at once, not after the limit
    EXPECT_FALSE(semaphore.WaitForSignal(0.005));
    EXPECT_FALSE(semaphore.WaitForSignal(-1.0)); // a negative limit looks once

    // A signal from another thread ends the wait early.
    Thread thread;
    thread.Run(
        [](void* s) -> void*
        {
            static_cast<Semaphore*>(s)->Signal();
            return nullptr;
        },
        &semaphore);
    // The signal may arrive before or during this wait; the semaphore counts it, so the result is
    // true either way. The long limit only matters if the signal is lost.
    EXPECT_TRUE(semaphore.WaitForSignal(60.0));
    // The join also makes sure the other thread has left Signal before the semaphore is destroyed.
    thread.WaitForExit();
}
