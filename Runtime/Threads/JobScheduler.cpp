#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <new>
#include <unistd.h>

namespace
{
JobScheduler* g_JobScheduler = nullptr;

// Fixed line numbers, so that the log reads the same whatever the layout of this file.
const int kInvalidGroupLineInSubmit = 206;
const int kInvalidGroupLineInWait = 285;

// Job arrays grow in steps of this many records so that a reused group rarely reallocates.
const size_t kJobArrayGranularity = 256;
} // namespace

JobScheduler::JobScheduler(int workerCount, int startProcessor)
    : m_WorkerCount(std::clamp(workerCount, 0, int(kMaxWorkerCount))), m_Workers(nullptr)
{
    if (m_WorkerCount == 0)
        return;
    m_Workers = static_cast<Thread*>(ENGINE_MALLOC(kMemThread, sizeof(Thread) * m_WorkerCount));
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = new (m_Workers + i) Thread();
        worker->SetName("ZeltaWorker");
        worker->Run(WorkerLoop, this, 0, startProcessor < 0 ? -1 : startProcessor + i);
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount == 0)
        return;
    m_Quit.store(true, std::memory_order_seq_cst);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_WorkSemaphore.Signal();
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].WaitForExit(true);
        m_Workers[i].~Thread();
    }
    ENGINE_FREE(kMemThread, m_Workers);
}

int JobScheduler::WorkerCountForProcessors(int processorCount)
{
    return std::clamp(processorCount - 1, 0, int(kMaxWorkerCount));
}

// ---------------------------------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------------------------------

JobGroupID JobScheduler::BeginGroup(int maxJobs)
{
    const JobGroupID group = ReserveGroup(std::max(maxJobs, 0));
    if (group == kNoJobGroup)
        ErrorString("JobScheduler: too many job groups");
    return group;
}

// The first pass prefers a group no worker is inside; the second takes one anyway and waits for its
// workers to leave, since a worker inside may still try the group without the lock.
JobGroupID JobScheduler::ReserveGroup(int maxJobs)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Lock.Lock();
        for (int index = 0; index < kJobGroupCount; ++index)
        {
            JobGroup& group = m_Groups[index];
            if (group.state.load(std::memory_order_acquire) != -1 || (pass == 0 && group.workersInside != 0))
                continue;
            group.state.store(1, std::memory_order_relaxed); // claimed while the lock is let go below
            while (group.workersInside != 0)
            {
                m_Lock.Unlock();
                Thread::Sleep(0);
                m_Lock.Lock();
            }
            group.jobCount.store(0, std::memory_order_relaxed);
            group.nextJob.store(0, std::memory_order_relaxed);
            const size_t capacity =
                (size_t(maxJobs) + kJobArrayGranularity - 1) / kJobArrayGranularity * kJobArrayGranularity;
            group.jobs.reserve(capacity);
            group.jobs.resize_uninitialized(size_t(maxJobs));
            m_Lock.Unlock();
            return index;
        }
        m_Lock.Unlock();
    }
    return kNoJobGroup;
}

bool JobScheduler::SubmitJob(JobGroupID groupID, JobFunc function, void* userData, void** result)
{
    const JobInfo job = {function, userData, result};
    if (groupID == kNoJobGroup)
    {
        // Every group was taken: the work still has to happen, so it happens here.
        RunJob(job);
        return true;
    }
    if (!IsValidGroup(groupID))
    {
        DebugStringToFile("Invalid job group ID", 0, "", kInvalidGroupLineInSubmit, kError);
        return false;
    }
    if (m_WorkerCount == 0)
    {
        RunJob(job);
        return true;
    }

    JobGroup& group = m_Groups[groupID];
    const int index = group.jobCount.load(std::memory_order_relaxed); // only the owner writes it
    if (index >= int(group.jobs.size()))
    {
        // The array must not move while workers read it, so extra jobs run here instead.
        ErrorString("JobScheduler: more jobs submitted than the group was begun for");
        RunJob(job);
        return true;
    }
    group.state.fetch_add(1, std::memory_order_acq_rel);
    group.jobs[index] = job;
    group.jobCount.fetch_add(1, std::memory_order_acq_rel); // publishes the slot written above
    WakeWorkers(index + 1 - group.nextJob.load(std::memory_order_acquire));
    return true;
}

void JobScheduler::WaitForGroup(JobGroupID groupID)
{
    if (groupID == kNoJobGroup)
        return; // its jobs already ran inside SubmitJob
    if (!IsValidGroup(groupID))
    {
        DebugStringToFile("Invalid job group ID", 0, "", kInvalidGroupLineInWait, kError);
        return;
    }
    JobGroup& group = m_Groups[groupID];
    // Dropping the owner's reference; when it was the last one every job has already finished.
    if (group.state.fetch_sub(1, std::memory_order_acq_rel) != 1)
    {
        m_CurrentGroup.store(groupID, std::memory_order_relaxed);
        JobInfo job;
        while (TakeJob(group, job))
        {
            RunJob(job);
            FinishJob(group);
        }
        // Whichever thread finishes the last job signals, this one included.
        group.doneSemaphore.WaitForSignal();
    }
    group.state.fetch_sub(1, std::memory_order_acq_rel); // 0 -> -1: free
}

// ---------------------------------------------------------------------------------------------------
// Jobs
// ---------------------------------------------------------------------------------------------------

bool JobScheduler::TakeJob(JobGroup& group, JobInfo& job)
{
    int next = group.nextJob.load(std::memory_order_acquire);
    while (next < group.jobCount.load(std::memory_order_acquire))
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
        {
            job = group.jobs[next];
            return true;
        }
    }
    return false;
}

void JobScheduler::RunJob(const JobInfo& job)
{
    void* value = job.function(job.userData);
    // No fence of its own: FinishJob's releasing decrement, which follows, publishes the result together
    // with everything the job wrote.
    if (job.result != nullptr)
        *job.result = value;
}

void JobScheduler::FinishJob(JobGroup& group)
{
    // Release: the job's effects and result are visible to whoever sees the group finished.
    if (group.state.fetch_sub(1, std::memory_order_acq_rel) == 1)
        group.doneSemaphore.Signal();
}

// At most one wake-up per job still to be taken, and only while workers announced they sleep.
void JobScheduler::WakeWorkers(int jobsToTake)
{
    for (int i = 0; i < jobsToTake; ++i)
    {
        if (m_SleepingWorkers.load(std::memory_order_acquire) <= 0)
            return;
        if (m_SleepingWorkers.fetch_sub(1, std::memory_order_acq_rel) <= 0)
        {
            m_SleepingWorkers.fetch_add(1, std::memory_order_acq_rel); // another submitter got there
            return;
        }
        m_WorkSemaphore.Signal();
    }
}

// ---------------------------------------------------------------------------------------------------
// Workers
// ---------------------------------------------------------------------------------------------------

// rememberedGroup is the group this worker last took a job from (and is inside), -1 for none.
bool JobScheduler::FetchJob(int& rememberedGroup, JobInfo& job)
{
    // A stream of jobs in one group costs one compare-and-swap each.
    if (rememberedGroup >= 0 && rememberedGroup == m_CurrentGroup.load(std::memory_order_relaxed) &&
        TakeJob(m_Groups[rememberedGroup], job))
        return true;

    m_Lock.Lock();
    if (rememberedGroup >= 0)
        --m_Groups[rememberedGroup].workersInside;
    const int start = m_CurrentGroup.load(std::memory_order_relaxed);
    for (int step = 0; step < kJobGroupCount; ++step)
    {
        const int index = (start + step) % kJobGroupCount;
        if (TakeJob(m_Groups[index], job))
        {
            ++m_Groups[index].workersInside;
            m_CurrentGroup.store(index, std::memory_order_relaxed);
            rememberedGroup = index;
            m_Lock.Unlock();
            return true;
        }
    }
    rememberedGroup = -1;
    m_Lock.Unlock();
    return false;
}

void* JobScheduler::WorkerLoop(void* userData)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(userData);
    int rememberedGroup = -1;
    while (!scheduler.m_Quit.load(std::memory_order_acquire))
    {
        JobInfo job;
        if (scheduler.FetchJob(rememberedGroup, job))
        {
            scheduler.RunJob(job);
            scheduler.FinishJob(scheduler.m_Groups[rememberedGroup]);
            continue;
        }
        scheduler.m_SleepingWorkers.fetch_add(1, std::memory_order_acq_rel);
        scheduler.m_WorkSemaphore.WaitForSignal();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The process's scheduler
// ---------------------------------------------------------------------------------------------------

void CreateJobScheduler(int processorCount)
{
    if (processorCount <= 0)
        processorCount = int(sysconf(_SC_NPROCESSORS_ONLN));
    if (processorCount <= 0)
        processorCount = 1;
    g_JobScheduler =
        ENGINE_NEW(JobScheduler, kMemThread)(JobScheduler::WorkerCountForProcessors(processorCount));
}

void DestroyJobScheduler()
{
    ENGINE_DELETE(g_JobScheduler, kMemThread);
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}
