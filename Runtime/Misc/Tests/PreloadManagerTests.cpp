// The preload manager: its loading thread, the order of queued operations, the main-thread step,
// blocking waits, the integration budget and stopping.
#include "Runtime/Misc/Tests/LoadingTestSupport.h"

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Clock.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <thread>

namespace
{
// Counts TestOperation destructor runs for the whole process. It carries over from one test to the
// next, so a test that checks it sets it to zero first.
std::atomic<int> s_OperationsDeleted{0};

// A scripted operation whose public fields choose its behaviour and record what the manager did
// with it. The knobs are plain fields and must be set before AddToQueue. The flags a test polls
// while the operation may be running are atomic.
class TestOperation : public PreloadManagerOperation
{
public:
    explicit TestOperation(int tag, std::vector<int>* order = nullptr) : m_Tag(tag), m_Order(order) {}

    // Runs on the loading thread. Appending to the shared order vector takes no lock, which holds
    // only because operations run one at a time and the test reads the vector after waiting for
    // all of them.
    void Perform() override
    {
        // Set ahead of the optional sleep, so a test can catch the operation while it is still
        // running.
        m_Started.store(true);
        // Linux limits thread names to 16 bytes including the terminator, so this buffer holds any
        // name in full.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        m_ThreadName = name;
        if (m_Order != nullptr)
            m_Order->push_back(m_Tag);
        if (m_PerformSeconds > 0.0)
            Thread::Sleep(m_PerformSeconds);
        // Half is neither the start nor the finished value of 1, so a test can tell that the
        // progress stayed put while the operation waited.
        SetProgress(0.5f);
        // Stored after the progress, so whoever sees this flag set also sees progress 0.5.
        m_Performed.store(true);
        // With no main-thread step to follow, the operation has to finish itself here. Otherwise
        // IntegrateMainThread marks it done, so each path marks it once.
        if (!m_HasIntegrate)
            MarkDone();
    }
    void IntegrateMainThread() override
    {
        m_Integrated.store(true);
        MarkDone();
    }
    bool HasIntegrateMainThread() override { return m_HasIntegrate; }
    bool MustCompleteNextFrame() override { return m_MustComplete; }
    bool GetAllowSceneActivation() const override { return m_Allow.load(); }
    void SetAllowSceneActivation(bool allow) override { m_Allow.store(allow); }

    int m_Tag;
    std::vector<int>* m_Order;
    double m_PerformSeconds = 0.0;
    bool m_HasIntegrate = true;
    bool m_MustComplete = false;
    std::atomic<bool> m_Allow{true};
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Performed{false};
    std::atomic<bool> m_Integrated{false};
    std::string m_ThreadName; // written by Perform, read after completion

protected:
    // Protected, so tests cannot delete an operation directly: it goes away when its last
    // reference is released.
    ~TestOperation() override { ++s_OperationsDeleted; }
};

// The counters are plain ints, so they are reliable only while both callbacks run on the thread
// that pumps the manager and reads them.
struct CallbackLog
{
    int calls = 0;
    int cleanups = 0;
};
void CountCall(Object*, void* data)
{
    ++static_cast<CallbackLog*>(data)->calls;
}
void CountCleanup(void* data)
{
    ++static_cast<CallbackLog*>(data)->cleanups;
}

class PreloadManagerTest : public LoadingTest
{
protected:
    // Pumps single steps until the condition holds (or about two seconds pass).
    template <typename Condition> bool PumpUntil(Condition condition)
    {
        // 400 rounds of 5 ms give the two seconds. The condition is tested before each step, so
        // one that already holds costs no step, and it is tested once more on return to count the
        // effect of the last step.
        for (int i = 0; i < 400 && !condition(); ++i)
        {
            GetPreloadManager().UpdatePreloadingSingleStep(false);
            Thread::Sleep(0.005);
        }
        return condition();
    }
};

TEST_F(PreloadManagerTest, TheHighestPriorityRunsFirstAndEqualPrioritiesInQueueOrder)
{
    std::vector<int> order;
    TestOperation* operations[4];
    // Operations 1 and 2 share priority 5 and run in queue order, then 3 with priority 2, then 0
    // with priority 0, which gives 1, 2, 3, 0. That needs all four to be queued before the first
    // one starts.
    const int priorities[4] = {0, 5, 5, 2};
    for (int i = 0; i < 4; ++i)
    {
        operations[i] = new TestOperation(i, &order);
        operations[i]->SetPriority(priorities[i]);
        GetPreloadManager().AddToQueue(operations[i]);
        // One reference belongs to the creator and one to the queue.
        EXPECT_EQ(2, operations[i]->GetReferenceCount());
    }
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    EXPECT_EQ((std::vector<int>{1, 2, 3, 0}), order);
    for (TestOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1.0f, operation->GetProgress());
        EXPECT_EQ("ZeltaPreload", operation->m_ThreadName);
    }
    // The queue's references go when the finished operations are processed.
    GetPreloadManager().UpdatePreloadingSingleStep(false);
    for (TestOperation* operation : operations)
    {
        EXPECT_EQ(1, operation->GetReferenceCount());
        operation->Release();
    }
}

TEST_F(PreloadManagerTest, AnOperationWaitsForSceneActivationWithItsProgressKept)
{
    TestOperation* operation = new TestOperation(0);
    operation->SetAllowSceneActivation(false);
    GetPreloadManager().AddToQueue(operation);

    // Waits for Perform only. With a main-thread step still to come and activation refused, the
    // operation cannot be done yet.
    ASSERT_TRUE(PumpUntil([&] { return operation->m_Performed.load(); }));
    // One operation at a time: the next cannot start while this one waits.
    TestOperation* next = new TestOperation(1);
    GetPreloadManager().AddToQueue(next);
    // A check that something does not happen needs time in which it could: ten updates with pauses
    // give the loading thread a chance to pick up the second operation.
    for (int i = 0; i < 10; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.002);
    }
    EXPECT_FALSE(next->m_Started.load());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FALSE(operation->m_Integrated.load());
    EXPECT_EQ(0.5f, operation->GetProgress());
    EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());

    operation->SetAllowSceneActivation(true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(next->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    operation->Release();
    next->Release();
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteNextFrameMakesTheStepWaitForEverything)
{
    // The slow operation is ahead in the queue at equal priority and does not itself ask to be
    // completed. The urgent one behind it is what makes a single update sit through the 50 ms
    // sleep and finish both.
    TestOperation* slow = new TestOperation(0);
    slow->m_PerformSeconds = 0.05;
    TestOperation* urgent = new TestOperation(1);
    urgent->m_MustComplete = true;
    GetPreloadManager().AddToQueue(slow);
    GetPreloadManager().AddToQueue(urgent);

    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(slow->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    slow->Release();
    urgent->Release();
}

// Its main-thread step asks for another operation that must complete next frame, as a level whose
// teardown or awake loads a level again does, while any are left.
class ChainedOperation : public TestOperation
{
public:
    // Both counters belong to the test and are shared by the whole chain, so they must outlive
    // every link. Each link may be deleted before the test reads the result.
    ChainedOperation(int* performed, int* left) : TestOperation(0), m_Count(performed), m_Left(left)
    {
        m_MustComplete = true;
    }
    void IntegrateMainThread() override
    {
        ++*m_Count;
        if (*m_Left > 0)
        {
            // Counted down before the next link is made, so the chain ends after the given number
            // of follow-ups.
            --*m_Left;
            ChainedOperation* next = new ChainedOperation(m_Count, m_Left);
            GetPreloadManager().AddToQueue(next);
            // Drops the creator's reference, leaving the queue as sole owner. Nobody else releases
            // the link later.
            next->Release();
        }
        // The base step marks this link done; without it the operation would stay unfinished.
        TestOperation::IntegrateMainThread();
    }

private:
    int* m_Count;
    int* m_Left;
};

TEST_F(PreloadManagerTest, WorkQueuedByAMainThreadStepWaitsForTheNextFrame)
{
    s_OperationsDeleted = 0;
    int integrated = 0;
    // Far more links than the three frames need. If an update also ran the work queued during it,
    // the count would run past the frame number at once, yet the chain still ends.
    int left = 100;
    ChainedOperation* first = new ChainedOperation(&integrated, &left);
    GetPreloadManager().AddToQueue(first);
    first->Release();

    for (int frame = 1; frame <= 3; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        EXPECT_EQ(frame, integrated);
        EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued()); // the next one is held
    }
    StopPreloadManager(); // the held one goes without running
    EXPECT_EQ(3, integrated);
    // Three links that ran plus the held one. The test gave up its reference to each, so stopping
    // must have released the last of them.
    EXPECT_EQ(4, s_OperationsDeleted.load());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, AZeroBudgetStillIntegratesOneObjectPerStep)
{
    constexpr int kCount = 8;
    {
        // The scope destroys the source objects and the file builder before loading, so the
        // objects counted later come from the file.
        FixtureObjects objects;
        FixtureFile file;
        for (int i = 1; i <= kCount; ++i)
            file.Add(i, objects.Make(ClassID(Material)));
        ASSERT_TRUE(file.Write(Path("assets")));
    }
    StartPersistentManager();
    std::vector<SInt32> identifiers, ids;
    // Loading on another thread leaves the objects waiting for the main thread to integrate them.
    // Joining first means all eight are ready before any step is measured.
    std::thread reader(
        [&]
        { Manager().LoadFileCompletelyThreaded(Path("assets"), &identifiers, &ids, -1, false, nullptr); });
    reader.join();
    ASSERT_EQ(kCount, int(ids.size()));
    auto integrated = [&]
    {
        // An object counts as integrated once its ID resolves to a pointer.
        return int(std::count_if(ids.begin(), ids.end(),
                                 [](SInt32 id) { return Object::IDToPointer(id) != nullptr; }));
    };

    // The reader's wait lets the main thread integrate; only zero-budget steps do it here.
    std::thread waiter([&] { Manager().AllowIntegrationAndWait(); });
    int firstBatch = 0;
    const double start = GetTimeSinceStartup();
    // The ten-second limit turns a step that makes no progress into a failed check instead of a
    // hang.
    while (integrated() < kCount && GetTimeSinceStartup() - start < 10.0)
    {
        const int before = integrated();
        Manager().IntegrateThreadedObjects(0.0f);
        // Steps taken before the waiter permits integration leave this at 0, and it is overwritten
        // until one integrates something. From then on it keeps the size of that first batch.
        if (before == 0)
            firstBatch = integrated();
    }
    // Taken before the fallback below, which would otherwise hide objects the zero-budget steps
    // failed to integrate.
    const int byZeroBudgetSteps = integrated();
    if (byZeroBudgetSteps < kCount)
        Manager().IntegrateAllThreadedObjects(); // lets the waiter return
    waiter.join();

    EXPECT_EQ(kCount, byZeroBudgetSteps);
    // The budget still counts: the first step that integrated did not take everything.
    EXPECT_GE(firstBatch, 1);
    EXPECT_LT(firstBatch, kCount);
}

TEST_F(PreloadManagerTest, TheIntegrationBudgetFollowsTheLoadingThreadsPriority)
{
    EXPECT_FLOAT_EQ(0.002f, PreloadManager::GetIntegrationTimeBudget(kLowPriority));
    EXPECT_FLOAT_EQ(0.004f, PreloadManager::GetIntegrationTimeBudget(kBelowNormalPriority));
    EXPECT_FLOAT_EQ(0.010f, PreloadManager::GetIntegrationTimeBudget(kNormalPriority));
    EXPECT_FLOAT_EQ(0.050f, PreloadManager::GetIntegrationTimeBudget(kHighPriority));

    // A priority set before the thread starts does not last: starting it sets below normal.
    GetPreloadManager().SetThreadPriority(kHighPriority);
    TestOperation* operation = new TestOperation(0);
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(kBelowNormalPriority, GetPreloadManager().GetThreadPriority());
    // Set again now that the thread runs, and this time the value stays: high priority gives the
    // 50 ms budget.
    GetPreloadManager().SetThreadPriority(kHighPriority);
    EXPECT_FLOAT_EQ(0.050f,
                    PreloadManager::GetIntegrationTimeBudget(GetPreloadManager().GetThreadPriority()));
    operation->Release();
}

TEST_F(PreloadManagerTest, FinishedOperationsRunTheirCoroutineCallbackOnTheMainThread)
{
    GameObject& waiter = CreateGameObject("Waiter", {"Transform"});
    CallbackLog log;
    TestOperation* withStep = new TestOperation(0);
    TestOperation* withoutStep = new TestOperation(1);
    withoutStep->m_HasIntegrate = false;
    withStep->SetCoroutineCallback(&CountCall, &waiter, &log, &CountCleanup);
    withoutStep->SetCoroutineCallback(&CountCall, &waiter, &log, &CountCleanup);
    GetPreloadManager().AddToQueue(withStep);
    GetPreloadManager().AddToQueue(withoutStep);

    // The operation without a main-thread step is already done on the loading thread, but its
    // callback still comes from these pumped steps.
    ASSERT_TRUE(PumpUntil([&] { return log.calls == 2; }));
    EXPECT_EQ(2, log.cleanups);
    EXPECT_TRUE(withStep->m_Integrated.load());
    EXPECT_FALSE(withoutStep->m_Integrated.load());
    EXPECT_TRUE(withoutStep->IsDone());
    EXPECT_EQ(1, withStep->GetReferenceCount());
    withStep->Release();
    withoutStep->Release();
}

TEST_F(PreloadManagerTest, StoppingReleasesQueuedOperationsWithoutRunningThem)
{
    s_OperationsDeleted = 0;
    GameObject& waiter = CreateGameObject("Waiter", {"Transform"});
    CallbackLog log;
    TestOperation* first = new TestOperation(0);
    TestOperation* second = new TestOperation(1);
    first->SetCoroutineCallback(&CountCall, &waiter, &log, &CountCleanup);
    second->SetCoroutineCallback(&CountCall, &waiter, &log, &CountCleanup);
    GetPreloadManager().AddToQueue(first);
    GetPreloadManager().AddToQueue(second);
    // The first operation now lives only through the queue, while the second keeps the test's
    // reference so that its state can be read after stopping.
    first->Release();

    StopPreloadManager();
    EXPECT_EQ(1, s_OperationsDeleted.load()); // the queue held the last reference of the first
    EXPECT_FALSE(second->m_Performed.load());
    EXPECT_EQ(0, log.calls);
    // The cleanup runs even though the callback did not, so data handed over with a callback is
    // still released.
    EXPECT_EQ(2, log.cleanups);
    EXPECT_EQ(1, second->GetReferenceCount());
    second->Release();
    EXPECT_EQ(2, s_OperationsDeleted.load());
}

TEST_F(PreloadManagerTest, StoppingARunningThreadFinishesItsOperationFirst)
{
    TestOperation* operation = new TestOperation(0);
    operation->m_PerformSeconds = 0.05;
    GetPreloadManager().AddToQueue(operation);
    // Ensures the deletion arrives while Perform is in its 50 ms sleep, not before the thread has
    // taken the operation.
    ASSERT_TRUE(PumpUntil([&] { return operation->m_Started.load(); }));
    DeletePreloadManager();
    // This operation has a main-thread step, so being done means that stopping also ran that step,
    // not just Perform.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1, operation->GetReferenceCount());
    operation->Release();
}

TEST_F(PreloadManagerTest, AStoppingStepNeverStartsTheThread)
{
    // Stopping pumps steps while the thread winds down; the thread may quit between two of them.
    TestOperation* operation = new TestOperation(0);
    GetPreloadManager().AddToQueue(operation);
    for (int i = 0; i < 5; ++i)
    {
        // Passing true makes this a stopping step. The pauses would give a wrongly started thread
        // time to reach Perform.
        GetPreloadManager().UpdatePreloadingSingleStep(true);
        Thread::Sleep(0.01);
    }
    EXPECT_FALSE(operation->m_Started.load());
    StopPreloadManager();
    EXPECT_FALSE(operation->m_Performed.load());
    operation->Release();
}

TEST_F(PreloadManagerTest, StoppingDoesNotWaitForeverOnAnOperationHeldFromActivation)
{
    TestOperation* operation = new TestOperation(0);
    operation->SetAllowSceneActivation(false);
    GetPreloadManager().AddToQueue(operation);
    ASSERT_TRUE(PumpUntil([&] { return operation->m_Performed.load(); }));
    StopPreloadManager();
    // Activation was not allowed at any point, so stopping carries out the main-thread step
    // regardless of the refusal.
    EXPECT_TRUE(operation->m_Integrated.load());
    EXPECT_EQ(1, operation->GetReferenceCount());
    operation->Release();
}

TEST_F(PreloadManagerTest, LockingPreloadingHoldsTheNextOperationBack)
{
    GetPreloadManager().LockPreloading();
    TestOperation* operation = new TestOperation(0);
    GetPreloadManager().AddToQueue(operation);
    // Twenty steps with 2 ms pauses would be enough to run this operation if preloading were not
    // locked.
    for (int i = 0; i < 20; ++i)
    {
        GetPreloadManager().UpdatePreloadingSingleStep(false);
        Thread::Sleep(0.002);
    }
    EXPECT_FALSE(operation->m_Performed.load());
    GetPreloadManager().UnlockPreloading();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(PreloadManagerTest, UnloadingUnusedAssetsCompletesInTheMainThreadStep)
{
    Object* unused = Object::Produce(ClassID(Material));
    // The ID is saved now because the pointer must not be used once the unload has destroyed the
    // object.
    const int unusedID = unused->GetInstanceID();
    AsyncOperation* operation = QueueUnloadUnusedAssets();
    EXPECT_FALSE(operation->IsDone());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    operation->Release();
}
} // namespace
