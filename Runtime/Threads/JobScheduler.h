#pragma once
// JobScheduler: runs short functions (jobs) on a fixed set of worker threads "ZeltaWorker".
//
// A caller reserves a job group (BeginGroup), submits jobs into it (SubmitJob) and later waits for it
// (WaitForGroup); while waiting it runs the group's remaining jobs itself, so a group completes even
// when every worker is busy elsewhere. Jobs may begin, fill and wait for groups of their own.
//
// Threads: a group is submitted to and waited for by the thread that began it; workers and that thread
// take jobs concurrently through a compare-and-swap on the group's next-job index, so each job runs
// exactly once. The scheduler lock serialises only the group search of idle workers and BeginGroup.

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

// Job results are pointer-sized so that a job can hand back a pointer on 64-bit.
typedef void* (*JobFunc)(void* userData);
typedef int JobGroupID;

class JobScheduler
{
public:
    enum
    {
        kJobGroupCount = 4,
        kMaxWorkerCount = 128,
        // BeginGroup's answer when every group is taken: jobs submitted with it run on the calling
        // thread at once, and waiting for it returns at once.
        kNoJobGroup = -1
    };

    // workerCount 0 runs every job inside SubmitJob. Workers get processor startProcessor + index,
    // or -1 (no preference) when startProcessor is negative.
    JobScheduler(int workerCount, int startProcessor = -1);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // One worker per logical processor but one, at most kMaxWorkerCount; a count below 1 counts as 1.
    static int WorkerCountForProcessors(int processorCount);

    // A group for up to maxJobs jobs, or kNoJobGroup with the error "JobScheduler: too many job groups".
    JobGroupID BeginGroup(int maxJobs);
    // Queues function(userData); its result goes to *result when result is not null. Runs the job at
    // once when there are no workers or the group is kNoJobGroup. False (and the job not run) for an
    // invalid group.
    bool SubmitJob(JobGroupID group, JobFunc function, void* userData, void** result);
    // Runs the group's pending jobs on the calling thread, waits for those still running on workers,
    // then frees the group.
    void WaitForGroup(JobGroupID group);

    int GetWorkerCount() const { return m_WorkerCount; }

private:
    struct JobInfo
    {
        JobFunc function;
        void* userData;
        void** result; // may be null
    };

    // Hot fields first: every job costs a compare-and-swap on nextJob and a decrement of state.
    struct JobGroup
    {
        // -1 free; otherwise outstanding references: 1 for the owner from BeginGroup until
        // WaitForGroup, plus 1 per submitted job not yet finished.
        std::atomic<int> state{-1};
        std::atomic<int> nextJob{0};  // index of the next job to take; never passes jobCount
        std::atomic<int> jobCount{0}; // jobs published so far; slots below it are written
        // Workers that last took a job from this group and have not fetched again; guarded by the
        // scheduler lock. A group is not reset while any is inside, because such a worker may still
        // try the group without the lock.
        int workersInside = 0;
        dynamic_array<JobInfo> jobs; // sized in BeginGroup, never reallocated while the group lives
        Semaphore doneSemaphore;     // signalled when the last outstanding job finishes
    };

    // A counter plus a semaphore: uncontended taking and releasing cost one atomic operation each.
    class SchedulerLock
    {
    public:
        void Lock()
        {
            if (m_Count.fetch_add(1, std::memory_order_acq_rel) > 0)
                m_Semaphore.WaitForSignal();
        }
        void Unlock()
        {
            if (m_Count.fetch_sub(1, std::memory_order_acq_rel) > 1)
                m_Semaphore.Signal();
        }

    private:
        std::atomic<int> m_Count{0};
        Semaphore m_Semaphore;
    };

    static void* WorkerLoop(void* scheduler);
    bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < kJobGroupCount; }
    JobGroupID ReserveGroup(int maxJobs);
    bool TakeJob(JobGroup& group, JobInfo& job);
    bool FetchJob(int& rememberedGroup, JobInfo& job);
    void RunJob(const JobInfo& job);
    void FinishJob(JobGroup& group);
    void WakeWorkers(int jobsToTake);

    JobGroup m_Groups[kJobGroupCount];
    int m_WorkerCount;
    Thread* m_Workers; // m_WorkerCount threads, labelled kMemThread; null without workers
    std::atomic<bool> m_Quit{false};
    SchedulerLock m_Lock;
    Semaphore m_WorkSemaphore;             // idle workers sleep here
    std::atomic<int> m_SleepingWorkers{0}; // workers that announced they are about to sleep
    std::atomic<int> m_CurrentGroup{0};    // the group workers try first
};

// The process's scheduler. processorCount 0 or less asks the system for the number of online
// processors.
void CreateJobScheduler(int processorCount = 0);
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
