// The persistent manager across threads: objects read off the main thread wait, invisible, in the
// activation queue until the main thread integrates them per frame, all at once or on dereference.
#include "Runtime/Serialize/Persistent/Tests/PersistentTestObjects.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace
{
// Each test gets a new manager, a scratch folder of its own and an empty awake log. TearDown
// deletes the loaded objects while their manager still exists and drops the manager last.
class PersistentThreadedTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializePersistentTestClasses(); }
    void SetUp() override
    {
        m_Manager = std::make_unique<TestPersistentManager>();
        s_AwakeOrder.clear();
    }
    void TearDown() override
    {
        // The hooks are static, so one left set would still run in the next test's awakes.
        PersistentTestObject::s_OnAwake = nullptr;
        PersistentTestObject::s_OnThreadedAwake = nullptr;
        // The objects are gathered before the first one is deleted, so the deletions do not
        // disturb the search. An object left over would still be found under its ID, which the
        // next test's manager may hand out again.
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(Object), &objects);
        for (Object* object : objects)
            if (object->GetInstanceID() > 0)
                DeleteObjectInternal(object);
        m_Manager.reset();
    }

    PersistentManager& Manager() { return *m_Manager; }
    // Gives the instance ID for a path ID in a file without loading the object; the path may name
    // a file that does not exist.
    int IDOf(const std::string& path, int localIdentifier)
    {
        return Manager().GetInstanceIDFromPathAndFileID(path, localIdentifier);
    }
    // Runs work on another thread while the main thread integrates per frame with the budget, until
    // the work has returned.
    void RunWhileIntegrating(const std::function<void()>& work, float budget)
    {
        // Set after work has returned, so the loop integrates for as long as work may be waiting.
        // Joining at once would hang work that ends in AllowIntegrationAndWait, which needs this
        // thread to empty the queue.
        std::atomic<bool> done(false);
        std::thread loader(
            [&]()
            {
                work();
                done = true;
            });
        while (!done)
        {
            Manager().IntegrateThreadedObjects(budget);
            Thread::Sleep(0.001);
        }
        loader.join();
    }

    // Main-thread awake: record the order and dereference the object's reference (loading it).
    static void RecordAndResolve(PersistentTestObject& object)
    {
        // The ID is recorded before the dereference, because that can load another object whose
        // awake also lands here; the outer object then stands ahead of the nested one.
        s_AwakeOrder.push_back(object.GetInstanceID());
        object.m_Ref.Get();
    }

    // Static because the awake hook is a plain function pointer and has no fixture to reach; SetUp
    // empties it.
    static std::vector<int> s_AwakeOrder;
    ScratchFolder m_Folder;
    std::unique_ptr<TestPersistentManager> m_Manager;
};
std::vector<int> PersistentThreadedTest::s_AwakeOrder;

// Follows one object from its read on another thread to its awake on the main thread. In between
// it can be reached through the queue but is missing from the instance-ID table, and only its
// threaded awake has run.
TEST_F(PersistentThreadedTest, AnObjectLoadedOffTheMainThreadWaitsUntilDereferenced)
{
    const std::string path = m_Folder.File("assets");
    ASSERT_TRUE(WriteTestFile(path, {{1, 41}}));
    const int id = IDOf(path, 1);

    Object* first = nullptr;
    Object* second = nullptr;
    std::thread loader(
        [&]()
        {
            first = Manager().LoadObject(id);
            second = InstanceIDToObjectThreadSafe(id); // answered from the queue, not read again
        });
    loader.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);

    PersistentTestObject* object = static_cast<PersistentTestObject*>(first);
    EXPECT_TRUE(object->m_ThreadedAwake);
    EXPECT_EQ(object->m_AwakeCount, 0);
    EXPECT_EQ(object->m_CheckCount, 0); // checked on the main thread, just before its awake
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_TRUE(Manager().IsObjectAvailable(id));
    EXPECT_TRUE(Manager().IsThreadLoadedOrLoading(id));

    // Integration is not allowed outside AllowIntegrationAndWait: the per-frame step leaves it queued.
    Manager().IntegrateThreadedObjects(1.0f);
    EXPECT_TRUE(Manager().HasThreadedObjectsToIntegrate());

    // The dereference takes the object out of the queue, checks its consistency and then awakes
    // it, so the one check sees zero awakes before it.
    EXPECT_EQ(LoadTestObject(id), object);
    EXPECT_EQ(Object::IDToPointer(id), object);
    EXPECT_EQ(object->m_AwakeMode, kDidLoadThreaded);
    EXPECT_EQ(object->m_AwakeCount, 1);
    EXPECT_EQ(object->m_CheckCount, 1);
    EXPECT_EQ(object->m_AwakeCountAtCheck, 0);
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    // The queue no longer holds the ID, so a second activation finds nothing to hand out.
    EXPECT_EQ(Manager().ActivateThreadedObject(id), nullptr);
}

TEST_F(PersistentThreadedTest, AnObjectIntegratedWhileAnotherThreadAsksForItIsNotReadAgain)
{
    const std::string path = m_Folder.File("assets");
    ASSERT_TRUE(WriteTestFile(path, {{1, 43}}));
    const int id = IDOf(path, 1);

    Object* queued = nullptr;
    // LoadObject returns once the object is queued and does not wait for its integration, so the
    // thread can be joined straight away.
    std::thread([&]() { queued = Manager().LoadObject(id); }).join();
    ASSERT_NE(queued, nullptr);
    // The main thread integrates it between a loading thread's look in the instance-ID table and its
    // call into the persistent manager: the manager answers with the integrated object.
    EXPECT_EQ(Manager().ActivateThreadedObject(id), queued);
    Object* again = nullptr;
    std::thread([&]() { again = Manager().LoadObject(id); }).join();
    EXPECT_EQ(again, queued);
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    EXPECT_EQ(static_cast<PersistentTestObject*>(queued)->m_AwakeCount, 1);
    EXPECT_EQ(static_cast<PersistentTestObject*>(queued)->m_CheckCount, 1);

    // The same for a list read after an integration of everything queued.
    const std::string other = m_Folder.File("other");
    ASSERT_TRUE(WriteTestFile(other, {{1, 44}}));
    const SInt32 ids[] = {IDOf(other, 1)};
    std::thread([&]() { Manager().LoadObjectsThreaded(ids, 1, nullptr); }).join();
    Manager().IntegrateAllThreadedObjects();
    // The first call queued the object and the integration emptied the queue; had this call read
    // it again, the queue would hold an entry.
    std::thread([&]() { Manager().LoadObjectsThreaded(ids, 1, nullptr); }).join();
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
}

// At namespace scope because the hook's lambda becomes a plain function pointer and cannot
// capture; atomic because the main thread sets it while the loader polls it.
std::atomic<bool> s_ReleaseThreadedAwake(false);

// Holds a read inside its threaded awake and checks that neither the per-frame step nor a direct
// activation takes the unfinished object.
TEST_F(PersistentThreadedTest, AnObjectWhoseReadIsUnfinishedStaysQueued)
{
    const std::string path = m_Folder.File("assets");
    ASSERT_TRUE(WriteTestFile(path, {{1, 51}}));
    const int id = IDOf(path, 1);
    s_ReleaseThreadedAwake = false;
    PersistentTestObject::s_OnThreadedAwake = [](PersistentTestObject&)
    {
        while (!s_ReleaseThreadedAwake)
            Thread::Sleep(0.001);
    };

    LogCatcher log;
    std::thread loader([&]() { Manager().LoadObject(id); });
    // The entry is queued before its threaded awake is done, so this wait ends while the loader is
    // still held in the hook.
    while (!Manager().HasThreadedObjectsToIntegrate())
        Thread::Sleep(0.001);
    std::atomic<bool> waited(false);
    std::thread waiter(
        [&]()
        {
            // Permits integration and blocks until the queue has been worked off, which cannot
            // happen while the read is held, so it needs a thread of its own.
            Manager().AllowIntegrationAndWait();
            waited = true;
        });
    // Once integration is allowed the unfinished front entry stalls the per-frame integration.
    for (int i = 0; i < 5000 && !log.Contains("Stalling Integration"); ++i)
    {
        // The loop's 5000 passes sleep about a millisecond each, so a message that never comes
        // ends in a failed expectation after some seconds and not in a hang.
        Manager().IntegrateThreadedObjects(1.0f);
        Thread::Sleep(0.001);
    }
    EXPECT_TRUE(log.Contains("Stalling Integration because ThreadAwake for object is not completed"));
    EXPECT_EQ(Manager().ActivateThreadedObject(id), nullptr);
    EXPECT_TRUE(log.Contains(
        "Internal thread activation error. Activating object that has not been fully thread loaded."));
    EXPECT_TRUE(Manager().IsThreadLoadedOrLoading(id));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // The read is released before its thread is joined. The main thread then goes on integrating
    // until the waiter returns; joining the waiter first would leave the two waiting for each
    // other.
    s_ReleaseThreadedAwake = true;
    loader.join();
    while (!waited)
    {
        Manager().IntegrateThreadedObjects(1.0f);
        Thread::Sleep(0.001);
    }
    waiter.join();
    PersistentTestObject* object = dynamic_pptr_cast<PersistentTestObject>(Object::IDToPointer(id));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_AwakeMode, kDidLoadThreaded);
}

TEST_F(PersistentThreadedTest, AFileReadOnTheLoadingThreadIsIntegratedFrameByFrame)
{
    const std::string shared = m_Folder.File("shared");
    const std::string level = m_Folder.File("level");
    ASSERT_TRUE(WriteTestFile(shared, {{1, 100}}));
    std::vector<TestObjectRecord> records;
    // Record i holds path ID i, value i and a reference to object 1 of file 1. File 1 is the first
    // entry of the external list, here the shared file.
    for (int i = 1; i <= 20; ++i)
        records.push_back({i, i, 1, 1});
    ASSERT_TRUE(WriteTestFile(level, records, {shared}));
    PersistentTestObject::s_OnAwake = &RecordAndResolve;

    float progressValue = 0.0f;
    ProgressInfo progress;
    progress.target = &progressValue;
    // The progress runs up to this maximum and not to 1: 20 objects counted of a total of 20 give
    // 0.9.
    progress.maximum = 0.9f;
    std::vector<SInt32> identifiers, ids;
    int result = -1;
    // A budget of 0 still integrates at least one ready object per call.
    RunWhileIntegrating(
        [&]()
        {
            // The identifier list starts empty and comes back filled with the file's path IDs.
            // Waiting afterwards keeps the loader, and with it the integration loop, going until
            // the queue is empty.
            result = Manager().LoadFileCompletelyThreaded(level, &identifiers, &ids, -1, false, &progress);
            Manager().AllowIntegrationAndWait();
        },
        0.0f);

    EXPECT_EQ(result, 0);
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(identifiers.front(), 1);
    EXPECT_EQ(identifiers.back(), 20);
    EXPECT_FLOAT_EQ(progress.total, 20.0f);
    EXPECT_FLOAT_EQ(progressValue, 0.9f);
    for (int i = 0; i < 20; ++i)
    {
        PersistentTestObject* object = dynamic_pptr_cast<PersistentTestObject>(Object::IDToPointer(ids[i]));
        ASSERT_NE(object, nullptr);
        // The IDs come back in path-ID order, so ids[0] belongs to path ID 1, whose value is 1.
        EXPECT_EQ(object->m_Value, i + 1);
        EXPECT_TRUE(object->m_ThreadedAwake);
        EXPECT_EQ(object->m_AwakeMode, kDidLoadThreaded);
        EXPECT_EQ(object->m_CheckCount, 1);
        EXPECT_EQ(object->m_AwakeCountAtCheck, 0);
        EXPECT_TRUE(object->IsPersistent());
    }
    // Queue order, and the shared object loaded on the main thread from inside the first awake.
    EXPECT_EQ(s_AwakeOrder.front(), ids[0]);
    PersistentTestObject* sharedObject =
        dynamic_pptr_cast<PersistentTestObject>(Object::IDToPointer(IDOf(shared, 1)));
    ASSERT_NE(sharedObject, nullptr);
    EXPECT_EQ(sharedObject->m_AwakeMode, kDidLoadFromDisk);
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    EXPECT_EQ(
        Manager().LoadFileCompletelyThreaded(m_Folder.File("none"), nullptr, nullptr, -1, false, nullptr), 1);
}

TEST_F(PersistentThreadedTest, ALevelFileTakesOneContiguousRangeOfNonPersistentIDs)
{
    const std::string level = m_Folder.File("level1");
    // The first record refers to path ID 7 of its own file, since file 0 means the file itself.
    ASSERT_TRUE(WriteTestFile(level, {{1, 1, 0, 7}, {2, 2}, {7, 7}}));
    // With the highest ID at 10040 and IDs two apart, path ID n gets 10042 + 2n: 1 gives 10044, 2
    // gives 10046 and 7 gives 10056. The IDs for 3 to 6 are passed over, and the next one handed
    // out is 10058.
    Manager().GetRemapper().SetHighestInstanceID(10040);

    std::vector<SInt32> identifiers = {1, 2, 7};
    std::vector<SInt32> ids;
    std::thread loader(
        [&]() { Manager().LoadFileCompletelyThreaded(level, &identifiers, &ids, 3, true, nullptr); });
    loader.join();
    EXPECT_EQ(ids, (std::vector<SInt32>{10044, 10046, 10056}));
    EXPECT_EQ(Manager().GetRemapper().GetHighestInstanceID(), 10056);
    EXPECT_EQ(IDOf(m_Folder.File("later"), 1), 10058);
    // The range is gone: the level's IDs are no longer tied to the file.
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(10046, identifier));

    PersistentTestObject::s_OnAwake = &RecordAndResolve;
    // The first awake dereferences 10056 ahead of that object's turn; the order expected below
    // shows that this does not bring its awake forward.
    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(s_AwakeOrder, (std::vector<int>{10044, 10046, 10056}));
    PersistentTestObject* first = dynamic_pptr_cast<PersistentTestObject>(Object::IDToPointer(10044));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    EXPECT_EQ(first->m_CheckCount, 1);
    EXPECT_EQ(first->m_AwakeCountAtCheck, 0);
    EXPECT_EQ(first->m_Ref.GetInstanceID(), 10056); // a reference inside the file, by arithmetic
}

TEST_F(PersistentThreadedTest, ObjectsAlreadyInMemoryOrUnknownAreSkippedButCounted)
{
    const std::string path = m_Folder.File("assets");
    ASSERT_TRUE(WriteTestFile(path, {{1, 1}, {2, 2}}));
    const int inMemory = IDOf(path, 1);
    const int toLoad = IDOf(path, 2);
    ASSERT_NE(LoadTestObject(inMemory), nullptr);

    float progressValue = 0.0f;
    ProgressInfo progress;
    progress.target = &progressValue;
    progress.total = 4.0f;
    // All four entries count towards the total of 4, so the progress ends at 1 although one object
    // is read: the first is in memory, 0 names no object and the last has no file.
    const SInt32 ids[] = {inMemory, toLoad, 0, IDOf(m_Folder.File("missing"), 1)};
    std::thread loader([&]() { Manager().LoadObjectsThreaded(ids, 4, &progress); });
    loader.join();
    EXPECT_FLOAT_EQ(progressValue, 1.0f);

    AwakeFromLoadQueue awakeQueue;
    // Takes the queued entries over, after which the manager has nothing left to integrate and the
    // test has to register and awake them itself.
    Manager().CopyActivationQueue(awakeQueue);
    ASSERT_EQ(awakeQueue.GetBucketSize(AwakeFromLoadQueue::kAssetQueue), 1);
    EXPECT_EQ(awakeQueue.GetItem(AwakeFromLoadQueue::kAssetQueue, 0).instanceID, toLoad);
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    // The IDs are registered before the awakes, so the objects can already be found by ID while
    // those run.
    awakeQueue.RegisterObjectInstanceIDs();
    Manager().AwakeQueueObjects(awakeQueue);
    PersistentTestObject* loaded = LoadTestObject(toLoad);
    EXPECT_EQ(loaded->m_AwakeMode, kDidLoadThreaded);
    EXPECT_EQ(loaded->m_CheckCount, 1);
    EXPECT_EQ(loaded->m_AwakeCountAtCheck, 0);
    // Awakes that do not follow a read check nothing.
    AwakeObjectFromLoad(*loaded, kActivateAwakeFromLoad);
    AwakeObjectFromLoad(*loaded, kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(loaded->m_CheckCount, 1);
}

TEST_F(PersistentThreadedTest, TheMainThreadLoadsOtherFilesWhileTheLoadingThreadReads)
{
    const std::string big = m_Folder.File("big");
    const std::string small = m_Folder.File("small");
    std::vector<TestObjectRecord> bigRecords, smallRecords;
    // Both files count their path IDs from 1, but the small one holds negative values, so an
    // object taken from the wrong file shows in its value.
    for (int i = 1; i <= 200; ++i)
        bigRecords.push_back({i, i});
    for (int i = 1; i <= 50; ++i)
        smallRecords.push_back({i, -i});
    ASSERT_TRUE(WriteTestFile(big, bigRecords));
    ASSERT_TRUE(WriteTestFile(small, smallRecords));
    std::vector<int> smallIDs;
    for (int i = 1; i <= 50; ++i)
        smallIDs.push_back(IDOf(small, i));

    std::vector<SInt32> bigIDs;
    std::atomic<bool> done(false);
    std::thread loader(
        [&]()
        {
            Manager().LoadFileCompletelyThreaded(big, nullptr, &bigIDs, -1, false, nullptr);
            Manager().AllowIntegrationAndWait();
            done = true;
        });
    size_t next = 0;
    while (!done)
    {
        // One small object per pass spreads the main thread's loads over the loader's run. If the
        // loader ends first, the remaining ones are not loaded and not checked.
        if (next < smallIDs.size())
        {
            // No ASSERT here: leaving with the loader still running would end the process.
            PersistentTestObject* object = LoadTestObject(smallIDs[next]);
            EXPECT_NE(object, nullptr);
            if (object != nullptr)
            {
                EXPECT_EQ(object->m_Value, -int(next + 1));
            }
            ++next;
        }
        Manager().IntegrateThreadedObjects(0.002f);
    }
    loader.join();
    ASSERT_EQ(bigIDs.size(), 200u);
    for (SInt32 id : bigIDs)
        EXPECT_NE(Object::IDToPointer(id), nullptr);
}
} // namespace
