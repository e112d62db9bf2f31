/*
 * Checks the queue that holds loaded objects until they are woken: which bucket a class ID leads
 * to, and in what order a bucket's objects wake. The fixture produces real objects and keeps them
 * in one list that is deleted after each test. Component wakes are seen through the shared
 * RecordedEvents log, script wakes through the order left in the queue's own bucket. Script orders
 * come from a file-level map read by a callback, which the test installs before waking and takes
 * away afterwards.
 */
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"

#include <map>

#include <gtest/gtest.h>

namespace
{
class AwakeFromLoadQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTests(); }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DeleteObjectInternal(object);
    }

    Object* Make(int classID)
    {
        Object* object = Object::Produce(classID);
        m_Made.push_back(object);
        return object;
    }
    RecorderComponent* MakeRecorder(const char* label)
    {
        // Set before the production so that the new recorder can pick it up; its events then read
        // like "awake:late:1".
        NextLabel() = label;
        return static_cast<RecorderComponent*>(Make(ClassID(RecorderComponent)));
    }

    std::vector<Object*> m_Made;
};

std::map<int, int> s_ExecutionOrders; // instance ID -> script execution order
int ExecutionOrderOf(Object& script)
{
    // operator[] adds a missing ID with the value 0, so a script without an entry counts as
    // execution order 0.
    return s_ExecutionOrders[script.GetInstanceID()];
}
} // namespace

TEST_F(AwakeFromLoadQueueTest, ObjectsGoToTheirBucketsByClass)
{
    struct
    {
        int classID;
        int bucket;
    } const cases[] = {
        {ClassID(TagManager), AwakeFromLoadQueue::kManagersQueue},
        {ClassID(RenderSettings), AwakeFromLoadQueue::kManagersQueue},
        {ClassID(Texture2D), AwakeFromLoadQueue::kAssetQueue},
        {ClassID(TestNamedObject), AwakeFromLoadQueue::kAssetQueue},
        {ClassID(Rigidbody), AwakeFromLoadQueue::kRigidbodyQueue},
        {ClassID(GameObject), AwakeFromLoadQueue::kGameObjectAndComponentQueue},
        {ClassID(Transform), AwakeFromLoadQueue::kGameObjectAndComponentQueue},
        {ClassID(Camera), AwakeFromLoadQueue::kGameObjectAndComponentQueue},
        {ClassID(TerrainData), AwakeFromLoadQueue::kTerrainsQueue},
        {ClassID(MonoBehaviour), AwakeFromLoadQueue::kMonoBehaviourQueue},
    };
    AwakeFromLoadQueue queue;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_EQ(c.bucket, AwakeFromLoadQueue::DetermineBucket(c.classID));
        queue.Add(*Make(c.classID));
    }
    EXPECT_EQ(2, queue.GetBucketSize(AwakeFromLoadQueue::kManagersQueue));
    // GameObject, Transform and Camera share this bucket, hence 3; TagManager and RenderSettings
    // make the 2 above.
    EXPECT_EQ(3, queue.GetBucketSize(AwakeFromLoadQueue::kGameObjectAndComponentQueue));
    EXPECT_EQ(ClassID(Rigidbody), queue.GetItem(AwakeFromLoadQueue::kRigidbodyQueue, 0).classID);
    queue.ClearBucket(AwakeFromLoadQueue::kManagersQueue);
    EXPECT_EQ(0, queue.GetBucketSize(AwakeFromLoadQueue::kManagersQueue));
    queue.Clear();
    EXPECT_EQ(0, queue.GetBucketSize(AwakeFromLoadQueue::kMonoBehaviourQueue));
}

TEST_F(AwakeFromLoadQueueTest, BucketsWakeByInstanceIDAndSkipWhatAnEarlierWakeDestroyed)
{
    RecorderComponent* late = MakeRecorder("late"); // made first: the higher run-time ID
    RecorderComponent* early = MakeRecorder("early");
    RecorderComponent* victim = MakeRecorder("victim");
    AwakeFromLoadQueue queue;
    queue.Add(*late);
    queue.Add(*early);
    queue.Add(*victim);

    // The first woken (lowest ID: the victim) destroys the one after it in instance-ID order.
    static Object* s_Target;
    // A static can be used in the lambda without a capture.
    s_Target = early;
    victim->m_AwakeAction = [](RecorderComponent&) { DeleteObjectInternal(s_Target); };
    // The wake deletes this object, so it must leave the list first or TearDown would delete it a
    // second time.
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), early));
    RecordedEvents().clear();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    // IDs fall with each object made, so the order is victim, early, late. The gap where early
    // stood shows that its entry was skipped.
    EXPECT_EQ((std::vector<std::string>{"awake:victim:1", "awake:late:1"}), RecordedEvents());
}

TEST_F(AwakeFromLoadQueueTest, ScriptsWakeByExecutionOrderThenDescendingInstanceID)
{
    AwakeFromLoadQueue::SetScriptExecutionOrderFunction(&ExecutionOrderOf);
    Object* a = Make(ClassID(MonoBehaviour));
    Object* b = Make(ClassID(MonoBehaviour));
    Object* c = Make(ClassID(MonoBehaviour));
    Object* d = Make(ClassID(MonoBehaviour));
    s_ExecutionOrders = {{a->GetInstanceID(), 50},
                         {b->GetInstanceID(), -100},
                         {c->GetInstanceID(), 0},
                         {d->GetInstanceID(), 0}};
    AwakeFromLoadQueue queue;
    for (Object* script : {a, b, c, d})
        queue.Add(*script);
    queue.AwakeFromLoadInScriptOrder(kActivateAwakeFromLoad);
    // The callback is static state of the queue class and would otherwise stay in force for later
    // tests.
    AwakeFromLoadQueue::SetScriptExecutionOrderFunction(nullptr);

    // c was made before d, so its run-time ID is the higher one.
    const Object* expected[] = {b, c, d, a};
    // Waking leaves the entries in the bucket, sorted: b (-100), then c and d (both 0), then a
    // (50).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], queue.GetItem(AwakeFromLoadQueue::kMonoBehaviourQueue, i).object);
}
