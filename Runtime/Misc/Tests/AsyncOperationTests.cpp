// Reference counting and the coroutine callback of asynchronous operations.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Counts destructor runs, as a deleted operation can no longer be asked anything. Tests that read
// it set it to zero first.
int s_Destroyed = 0;

class CountingOperation : public AsyncOperation
{
public:
    void Complete() { MarkDone(); }

protected:
    // Protected, so code outside the class can neither delete an operation nor put one on the
    // stack; it has to go through Release.
    ~CountingOperation() override { ++s_Destroyed; }
};

// Passed as the data pointer to both callbacks below, so a record must stay alive until its
// cleanup has run.
struct CallbackRecord
{
    int calls = 0;
    int cleanups = 0;
    Object* object = nullptr;
};

void RecordCall(Object* object, void* data)
{
    CallbackRecord& record = *static_cast<CallbackRecord*>(data);
    ++record.calls;
    record.object = object;
}

void RecordCleanup(void* data)
{
    ++static_cast<CallbackRecord*>(data)->cleanups;
}
} // namespace

TEST(AsyncOperationTests, StartsWithOneReferenceAndTheLastReleaseDeletes)
{
    s_Destroyed = 0;
    CountingOperation* operation = new CountingOperation();
    EXPECT_EQ(1, operation->GetReferenceCount());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(0.0f, operation->GetProgress());
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->SetAllowSceneActivation(false); // ignored by the base
    EXPECT_TRUE(operation->GetAllowSceneActivation());

    // The count goes from 1 to 2 and back to 1, so this release must not delete.
    operation->Retain();
    operation->Release();
    EXPECT_EQ(0, s_Destroyed);
    operation->Complete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    operation->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(AsyncOperationTests, ReferencesFromManyThreadsDeleteExactlyOnce)
{
    s_Destroyed = 0;
    CountingOperation* operation = new CountingOperation();
    std::vector<std::thread> threads;
    // One reference is taken for each thread before any starts, making 5 with the test's own. Each
    // thread runs 10000 balanced pairs and then gives up its reference, which leaves 1. A count
    // that was not atomic could lose updates and end elsewhere or delete early.
    for (int t = 0; t < 4; ++t)
        operation->Retain();
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [operation]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    operation->Retain();
                    operation->Release();
                }
                operation->Release();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, s_Destroyed);
    EXPECT_EQ(1, operation->GetReferenceCount());
    operation->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(AsyncOperationTests, CoroutineCallbackRunsOnceWithItsObjectAndAlwaysCleansUp)
{
    InitializeEngineForTests();
    ScopedGameObjects scope;
    Transform& behaviourHolder = scope.Make("Waiter");
    CountingOperation* operation = new CountingOperation();

    CallbackRecord record;
    operation->SetCoroutineCallback(&RecordCall, &behaviourHolder, &record, &RecordCleanup);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    operation->InvokeCoroutineCallback();
    operation->InvokeCoroutineCallback(); // cleared after the first
    EXPECT_EQ(1, record.calls);
    EXPECT_EQ(1, record.cleanups);
    EXPECT_EQ(&behaviourHolder, record.object);

    // The waiting object is gone: the callback is skipped, the cleanup still runs.
    CallbackRecord gone;
    Transform& doomed = scope.Make("Doomed");
    operation->SetCoroutineCallback(&RecordCall, &doomed, &gone, &RecordCleanup);
    // The Transform goes with its game object, so the doomed reference must not be used after this
    // line.
    DestroyObjectHighLevel(&doomed.GetGameObject());
    operation->InvokeCoroutineCallback();
    EXPECT_EQ(0, gone.calls);
    EXPECT_EQ(1, gone.cleanups);

    // Clearing runs the cleanup without the callback.
    CallbackRecord cleared;
    operation->SetCoroutineCallback(&RecordCall, &behaviourHolder, &cleared, &RecordCleanup);
    operation->ClearCoroutineCallback();
    // The second clearing finds no callback left, so the cleanup count stays at 1. A repeated
    // cleanup could free its data twice.
    operation->ClearCoroutineCallback();
    EXPECT_EQ(0, cleared.calls);
    EXPECT_EQ(1, cleared.cleanups);
    // No callback is set any more, so this last release cannot reach the records on the stack.
    operation->Release();
}
