/*
 * Tests the job scheduler from the outside, using jobs that record how often and on which thread
 * they ran. The usual path is to begin a group for a number of jobs, submit functions with a data
 * pointer and a result slot, wait for the group, then compare counters and results. Some tests
 * check before the wait instead, to prove that a job ran inside the submit call or on a worker.
 * The tests own the data handed to jobs, so it has to stay in place until its group has been
 * waited for.
 */
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <atomic>
#include <dirent.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Threads of this process whose name is "ZeltaWorker".
int CountWorkerThreads()
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    // -1 cannot be mistaken for a count, so an unreadable directory fails the comparison with 0 as
    // well as the one with 128.
    if (tasks == nullptr)
        return -1;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string name = ReadWholeFile(std::string("/proc/self/task/") + entry->d_name + "/comm");
        // Reading comm yields the name followed by a newline, so the newline is part of the
        // comparison. The name has 11 characters and fits the 15 the kernel keeps.
        if (name == "ZeltaWorker\n")
            ++count;
    }
    closedir(tasks);
    return count;
}

// One job of a batch: counts how often it ran and hands back a value derived from its index.
struct CountedJob
{
    // A counter rather than a flag, so that a job run twice shows up as 2. The atomic members also
    // make the struct impossible to copy or move, so a vector of these has to be built at its
    // final size.
    std::atomic<int> runs{0};
    std::atomic<ThreadID> thread{0};
    size_t index = 0;
};

void* RunCountedJob(void* userData)
{
    CountedJob* job = static_cast<CountedJob*>(userData);
    job->runs.fetch_add(1);
    job->thread = Thread::GetCurrentThreadID();
    // Differs from the nullptr the slots start with, and from job to job, so a missed or swapped
    // slot is noticed: index 0 gives 1, index 1 gives 4.
    return reinterpret_cast<void*>(job->index * 3 + 1);
}

// The result slots are plain pointers, so this may be called only after the group has been waited
// for.
void ExpectEachRanOnceWithResult(const std::vector<CountedJob>& jobs, const std::vector<void*>& results)
{
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        EXPECT_EQ(jobs[i].runs.load(), 1) << "job " << i;
        EXPECT_EQ(results[i], reinterpret_cast<void*>(i * 3 + 1)) << "job " << i;
    }
}

// Submits one CountedJob per slot into a new group and waits for it.
void RunBatch(JobScheduler& scheduler, std::vector<CountedJob>& jobs, std::vector<void*>& results)
{
    const JobGroupID group = scheduler.BeginGroup(int(jobs.size()));
    ASSERT_NE(group, JobScheduler::kNoJobGroup);
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        // Set before the submit, because the job may run inside SubmitJob or on a worker at once.
        jobs[i].index = i;
        ASSERT_TRUE(scheduler.SubmitJob(group, RunCountedJob, &jobs[i], &results[i]));
    }
    scheduler.WaitForGroup(group);
}

// A job submitted while a worker is between finding nothing and falling asleep is left for the owner's
// wait, so tests that need a worker to pick a job up let fresh workers fall asleep first.
void LetWorkersFallAsleep()
{
    Thread::Sleep(0.05);
}

// Waits (bounded) until the flag is set by another thread.
bool WaitUntil(const std::atomic<bool>& flag)
{
    // At 1 ms or more per turn the limit is 20 seconds or a little longer, so a job that never
    // runs fails the test instead of hanging it.
    for (int i = 0; i < 20000 && !flag.load(); ++i)
        Thread::Sleep(0.001);
    return flag.load();
}
} // namespace

TEST(JobSchedulerTests, OneWorkerPerProcessorButOneAtMost128)
{
    // The expected count is one less than the processors, held between 0 and 128: 8 gives 7, 129
    // is the first to reach 128, and 200 is cut to it.
    const struct
    {
        int processors;
        int workers;
    } cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {8, 7}, {128, 127}, {129, 128}, {200, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(JobScheduler::WorkerCountForProcessors(c.processors), c.workers) << c.processors;
}

TEST(JobSchedulerTests, CreateStartsNamedWorkersAndDestroyStopsThem)
{
    // The scheduler is global, so this holds only if a test that created one before has also
    // destroyed it.
    ASSERT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler(200);
    ASSERT_NE(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), 128);
    EXPECT_EQ(CountWorkerThreads(), 128);
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    EXPECT_EQ(CountWorkerThreads(), 0);

    // Without a count the system's number of online processors decides.
    CreateJobScheduler();
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), JobScheduler::WorkerCountForProcessors(int(processors)));
    DestroyJobScheduler();
}

TEST(JobSchedulerTests, WithoutWorkersJobsRunInsideSubmit)
{
    CreateJobScheduler(1);
    JobScheduler& scheduler = *GetJobScheduler();
    EXPECT_EQ(scheduler.GetWorkerCount(), 0);
    EXPECT_EQ(CountWorkerThreads(), 0);

    const JobGroupID group = scheduler.BeginGroup(2);
    ASSERT_NE(group, JobScheduler::kNoJobGroup);
    CountedJob job;
    job.index = 5;
    void* result = nullptr;
    ASSERT_TRUE(scheduler.SubmitJob(group, RunCountedJob, &job, &result));
    // Checked before WaitForGroup, so the job must have run inside SubmitJob. Its index 5 gives
    // the result 5 * 3 + 1 = 16.
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_EQ(result, reinterpret_cast<void*>(16));
    EXPECT_EQ(job.thread.load(), Thread::GetCurrentThreadID());
    EXPECT_TRUE(scheduler.SubmitJob(group, RunCountedJob, &job, nullptr)); // no result slot
    EXPECT_EQ(job.runs.load(), 2);
    scheduler.WaitForGroup(group);
    DestroyJobScheduler();
}

TEST(JobSchedulerTests, EveryJobRunsOnceAndItsResultIsSeenAfterWaiting)
{
    for (int workers : {0, 1, 3, 8})
    {
        SCOPED_TRACE(workers);
        JobScheduler scheduler(workers);
        // Groups are reused round after round while workers may still be inside them.
        for (int round = 0; round < 40; ++round)
        {
            // Jobs and slots live for one round only, so WaitForGroup must not return while a
            // worker can still write to them.
            std::vector<CountedJob> jobs(300);
            std::vector<void*> results(jobs.size(), nullptr);
            RunBatch(scheduler, jobs, results);
            ExpectEachRanOnceWithResult(jobs, results);
        }
    }
}

TEST(JobSchedulerTests, WorkersRunJobsWhileTheOwnerHasNotWaitedYet)
{
    JobScheduler scheduler(2);
    LetWorkersFallAsleep();
    const JobGroupID group = scheduler.BeginGroup(1);
    std::atomic<bool> ran{false};
    auto setFlag = [](void* flag) -> void*
    {
        static_cast<std::atomic<bool>*>(flag)->store(true);
        return nullptr;
    };
    ASSERT_TRUE(scheduler.SubmitJob(group, setFlag, &ran, nullptr));
    // The flag has to be polled before WaitForGroup: the wait would let the owner run the job
    // itself and hide an idle worker.
    EXPECT_TRUE(WaitUntil(ran)); // a worker, not the owner, ran it
    // All jobs finished before waiting: waiting returns at once and frees the group.
    scheduler.WaitForGroup(group);
    LogListenerCapture log;
    // Taking all groups at once shows that the one above was given back; had it stayed taken, one
    // of these calls would return kNoJobGroup.
    JobGroupID groups[JobScheduler::kJobGroupCount];
    for (JobGroupID& each : groups)
        EXPECT_NE(each = scheduler.BeginGroup(1), JobScheduler::kNoJobGroup);
    // These groups were begun for one job but got none, so the wait has to go by the jobs
    // submitted, not by the number announced.
    for (JobGroupID each : groups)
        scheduler.WaitForGroup(each);
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST(JobSchedulerTests, WaitingThreadRunsItsGroupWhileEveryWorkerIsBusy)
{
    JobScheduler scheduler(1);
    // Occupy the only worker until released.
    struct Blocker
    {
        std::atomic<bool> started{false};
        std::atomic<bool> release{false};
    } blocker;
    auto block = [](void* userData) -> void*
    {
        Blocker* b = static_cast<Blocker*>(userData);
        b->started = true;
        while (!b->release.load())
            Thread::Sleep(0.001);
        return nullptr;
    };
    LetWorkersFallAsleep();
    const JobGroupID busy = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(busy, block, &blocker, nullptr));
    // Until the worker is known to be inside the blocking job, it could still pick up jobs of the
    // batch below and break the thread check.
    ASSERT_TRUE(WaitUntil(blocker.started));

    std::vector<CountedJob> jobs(100);
    std::vector<void*> results(jobs.size(), nullptr);
    RunBatch(scheduler, jobs, results);
    ExpectEachRanOnceWithResult(jobs, results);
    for (const CountedJob& job : jobs)
        EXPECT_EQ(job.thread.load(), Thread::GetCurrentThreadID());

    // Has to come before the wait, which would otherwise never end. The wait in turn keeps the
    // blocker alive until the worker has left it.
    blocker.release = true;
    scheduler.WaitForGroup(busy);
}

TEST(JobSchedulerTests, WithNoFreeGroupJobsRunOnTheCallerInsteadOfBeingDropped)
{
    JobScheduler scheduler(3);
    JobGroupID groups[JobScheduler::kJobGroupCount];
    for (JobGroupID& group : groups)
        ASSERT_NE(group = scheduler.BeginGroup(4), JobScheduler::kNoJobGroup);

    LogListenerCapture log;
    // All groups are taken and none has been waited for, so this call must fail. The kNoJobGroup
    // it returns is still a valid argument for SubmitJob and WaitForGroup.
    const JobGroupID fifth = scheduler.BeginGroup(4);
    EXPECT_EQ(fifth, JobScheduler::kNoJobGroup);
    EXPECT_TRUE(log.Contains("JobScheduler: too many job groups"));

    CountedJob job;
    job.index = 2;
    void* result = nullptr;
    EXPECT_TRUE(scheduler.SubmitJob(fifth, RunCountedJob, &job, &result));
    EXPECT_EQ(job.runs.load(), 1); // ran before SubmitJob returned
    EXPECT_EQ(result, reinterpret_cast<void*>(7));
    EXPECT_EQ(job.thread.load(), Thread::GetCurrentThreadID());
    scheduler.WaitForGroup(fifth); // returns at once

    for (JobGroupID group : groups)
        scheduler.WaitForGroup(group);
    // Every group is free again.
    for (JobGroupID& group : groups)
        EXPECT_NE(group = scheduler.BeginGroup(1), JobScheduler::kNoJobGroup);
    for (JobGroupID group : groups)
        scheduler.WaitForGroup(group);
}

TEST(JobSchedulerTests, MoreJobsThanBegunForRunOnTheCaller)
{
    JobScheduler scheduler(2);
    LogListenerCapture log;
    std::vector<CountedJob> jobs(3);
    std::vector<void*> results(jobs.size(), nullptr);
    const JobGroupID group = scheduler.BeginGroup(2);
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        jobs[i].index = i;
        EXPECT_TRUE(scheduler.SubmitJob(group, RunCountedJob, &jobs[i], &results[i]));
    }
    // The group was begun for two jobs, so the third one, index 2, is the surplus. Looking at it
    // before WaitForGroup shows that it ran during its own submit.
    EXPECT_EQ(jobs[2].runs.load(), 1);
    EXPECT_EQ(jobs[2].thread.load(), Thread::GetCurrentThreadID());
    scheduler.WaitForGroup(group);
    ExpectEachRanOnceWithResult(jobs, results);
    EXPECT_TRUE(log.Contains("more jobs submitted than the group was begun for"));
}

TEST(JobSchedulerTests, InvalidGroupIsReportedAndItsJobNotRun)
{
    JobScheduler scheduler(1);
    CountedJob job;
    const struct
    {
        JobGroupID group;
        bool submit;
        // Text expected on standard output, which includes the source position of the report.
        // Moving the reporting statements in the scheduler means changing these strings as well.
        const char* line;
    } cases[] = {
        {JobScheduler::kJobGroupCount, true, "Line: 206)"},
        {-2, true, "Line: 206)"},
        {JobScheduler::kJobGroupCount, false, "Line: 285)"},
        {100, false, "Line: 285)"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that the message of an earlier case cannot satisfy the
        // check of a later one.
        LogListenerCapture log;
        StdoutCapture output;
        if (c.submit)
            EXPECT_FALSE(scheduler.SubmitJob(c.group, RunCountedJob, &job, nullptr));
        else
            scheduler.WaitForGroup(c.group);
        const std::string written = output.Stop();
        EXPECT_TRUE(log.Contains("Invalid job group ID")) << c.group;
        EXPECT_NE(written.find(c.line), std::string::npos) << written;
    }
    EXPECT_EQ(job.runs.load(), 0);
}

namespace
{
// An outer job that begins, fills and waits for a group of its own.
struct NestedBatch
{
    JobScheduler* scheduler;
    std::vector<CountedJob> jobs;
    std::vector<void*> results;
};

void* RunNestedBatch(void* userData)
{
    NestedBatch* batch = static_cast<NestedBatch*>(userData);
    JobScheduler& scheduler = *batch->scheduler;
    // With every group taken the inner jobs run here, which is what this test also exercises.
    const JobGroupID group = scheduler.BeginGroup(int(batch->jobs.size()));
    for (size_t i = 0; i < batch->jobs.size(); ++i)
    {
        batch->jobs[i].index = i;
        scheduler.SubmitJob(group, RunCountedJob, &batch->jobs[i], &batch->results[i]);
    }
    // This wait runs inside a job and may occupy a worker. It can still finish with every worker
    // in the same position, because a waiting thread runs jobs of its own group.
    scheduler.WaitForGroup(group);
    return batch;
}
} // namespace

TEST(JobSchedulerTests, JobsThatSubmitJobsAllComplete)
{
    for (int workers : {0, 2, 7})
    {
        SCOPED_TRACE(workers);
        JobScheduler scheduler(workers);
        std::vector<NestedBatch> batches(12);
        std::vector<void*> results(batches.size(), nullptr);
        const JobGroupID outer = scheduler.BeginGroup(int(batches.size()));
        for (size_t i = 0; i < batches.size(); ++i)
        {
            batches[i].scheduler = &scheduler;
            // Move assignment takes over the new vector's storage, which works although CountedJob
            // itself cannot be moved. Both vectors must have their final size before the submit,
            // as the inner jobs keep pointers into them.
            batches[i].jobs = std::vector<CountedJob>(50);
            batches[i].results.assign(50, nullptr);
            ASSERT_TRUE(scheduler.SubmitJob(outer, RunNestedBatch, &batches[i], &results[i]));
        }
        scheduler.WaitForGroup(outer);
        for (size_t i = 0; i < batches.size(); ++i)
        {
            // The outer job returns its own batch, so this also shows that each result landed in
            // the slot of its job.
            EXPECT_EQ(results[i], &batches[i]);
            ExpectEachRanOnceWithResult(batches[i].jobs, batches[i].results);
        }
    }
}
