// The physics manager: start-up and its refusal, scene set-up, the fixed step and the paused refresh,
// its settings against the kit, the layer collision matrix, the serialized form, scene re-creation.

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Drives a physics manager through its setters, updates, loading and scene re-creation, then
// checks the outcome in the kit itself or in the calls logged by the recording back end. A test
// that reads the log first calls RestartOnRecordingKit, which replaces both kit and manager. The
// kit's scene outlives the manager, so several tests undo what they put into it. Boxes made by the
// helper here go straight into the kit without a collider; they are static unless a body is asked
// for, and the caller releases them.
KitActor* CreateKitBox(KitScene& scene, float y, int group, bool dynamic)
{
    KitShapeDesc shape;
    shape.halfExtents = KitVec3{0.5f, 0.5f, 0.5f};
    shape.group = group;
    KitBodyDesc body;
    KitActorDesc actor;
    actor.position = KitVec3{0, y, 0};
    actor.shapes = &shape;
    actor.shapeCount = 1;
    actor.body = dynamic ? &body : nullptr;
    return scene.CreateActor(actor);
}
} // namespace

TEST_F(PhysicsTest, StartUpSetsTheScenesUp)
{
    // The restart initializes the class and then produces a manager, so the log starts with the
    // kit's set-up and the manager's construction comes after it.
    RestartOnRecordingKit();
    const std::vector<std::string> expected = {
        "CreateKitSDK(0x02080300)",
        "SDK.SetParameter(7, 0)", // no improved spring solver
        "SDK.CreateScene(flags 0x40) -> Scene1",
        "SDK.CreateScene(flags 0x40) -> Scene2",
        "Scene2.SetGravity(0, -9.81, 0)",
        "Scene2.SetTiming(1, 8, 1)",
    };
    ASSERT_GE(RecordingKit::Calls().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(RecordingKit::Calls().begin(), RecordingKit::Calls().begin() + 6), expected);
    EXPECT_TRUE(RecordingKit::Called("Scene2.SetActorGroupPairFlags(0, 0, 0)"));
    EXPECT_TRUE(RecordingKit::Called("Scene2.SetActorGroupPairFlags(0, 1, 6)"));
    EXPECT_TRUE(RecordingKit::Called("Scene2.SetActorGroupPairFlags(1, 2, 14)"));
    EXPECT_TRUE(RecordingKit::Called("Scene2.CreateMaterial(0, 0, 0, flags 0)"));
    EXPECT_TRUE(RecordingKit::Called("Scene2.CreateMaterial(0, 0, 0, flags 16)"));
    // The manager's construction: skin width, continuous collision, and the built-in material 0.
    EXPECT_TRUE(RecordingKit::Called("SDK.SetParameter(0, 0.01)"));
    EXPECT_TRUE(RecordingKit::Called("SDK.SetParameter(5, 1)"));
    EXPECT_TRUE(RecordingKit::Called("Scene2.Material0.LoadFromDesc(0.6, 0.6, 0, flags 0, combine 0 0)"));
}

TEST_F(PhysicsTest, RefusedSDKLogsAndLeavesEveryHookInert)
{
    ScopedLogCatcher log;
    RestartOnRecordingKit(true);
    EXPECT_TRUE(log.Contains("Couldn't load physics"));
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    RecordingKit::Calls().clear();
    Manager().SetBounceThreshold(2.0f);
    Manager().SetSolverIterationCount(20);
    Manager().SetGravity(Vector3f(0, -1, 0));
    Manager().IgnoreLayerCollision(8, 9, true);
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(8, 9));
    Manager().Reset();
    Manager().AwakeFromLoad(kDidLoadFromDisk);
    Manager().PhysicsFixedUpdate();
    Manager().PhysicsRefreshWhenPaused();
    Manager().PhysicsRecreateScene();
    EXPECT_TRUE(RecordingKit::Calls().empty());
    EXPECT_EQ(Manager().GetSolverIterationCount(), 6);
    // Without a kit the getter answers 1; with one it reads the skin width, 0.01 after
    // construction.
    EXPECT_EQ(Manager().GetMinPenetrationForPenalty(), 1.0f);
    // Written without a kit, read back without one.
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Manager(), &data);
    ReadObjectFromVector(&Manager(), data);
}

TEST_F(PhysicsTest, FixedStepSimulatesTheMainSceneByTheFixedDelta)
{
    RestartOnRecordingKit();
    static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(0.02f);
    RecordingKit::Calls().clear();
    Manager().PhysicsFixedUpdate();
    // The whole log is compared, so an extra call or another order fails. Scene2 is the one
    // simulated; Scene1 has its caches flushed and nothing else.
    EXPECT_EQ(RecordingKit::Calls(), (std::vector<std::string>{"Scene1.FlushCaches", "Scene2.Simulate(0.02)",
                                                                "Scene2.FlushStream", "Scene2.FetchResults"}));
    RecordingKit::Calls().clear();
    Manager().PhysicsRefreshWhenPaused();
    // The paused refresh simulates a step of 0, so no time passes, and flushes the caches of
    // Scene2 instead of Scene1.
    EXPECT_EQ(RecordingKit::Calls(), (std::vector<std::string>{"Scene2.Simulate(0)", "Scene2.FlushCaches",
                                                                "Scene2.FlushStream", "Scene2.FetchResults"}));
}

TEST_F(PhysicsTest, KitBackedSettingsConvertOnTheWay)
{
    // The kit keeps this threshold negated: 2 is stored as -2, and the getter turns the sign back.
    Manager().SetBounceThreshold(2.0f);
    EXPECT_EQ(GetPhysicsSDK()->GetParameter(kKitBounceThreshold), -2.0f);
    EXPECT_EQ(Manager().GetBounceThreshold(), 2.0f);
    // Sleep velocities are stored squared, 0.15 as 0.0225, and the getter takes the root. Squaring
    // rounds, hence the comparison with a tolerance.
    Manager().SetSleepVelocity(0.15f);
    EXPECT_FLOAT_EQ(GetPhysicsSDK()->GetParameter(kKitDefaultSleepLinVelSquared), 0.0225f);
    EXPECT_FLOAT_EQ(Manager().GetSleepVelocity(), 0.15f);
    Manager().SetSleepAngularVelocity(0.2f);
    EXPECT_FLOAT_EQ(GetPhysicsSDK()->GetParameter(kKitDefaultSleepAngVelSquared), 0.04f);
    Manager().SetMaxAngularVelocity(9.0f);
    EXPECT_EQ(GetPhysicsSDK()->GetParameter(kKitMaxAngularVelocity), 9.0f);
    EXPECT_EQ(Manager().GetMinPenetrationForPenalty(), 0.01f);
    Manager().SetMinPenetrationForPenalty(0.02f);
    EXPECT_EQ(GetPhysicsSDK()->GetParameter(kKitSkinWidth), 0.02f);
    Manager().SetGravity(Vector3f(0, -3, 1));
    EXPECT_EQ(GetPhysicsScene()->GetGravity().z, 1.0f);

    // The count is clamped to 1 through 100: 0 and -5 become 1, 250 becomes 100, and both limits
    // pass unchanged.
    const struct
    {
        int value, stored;
    } counts[] = {{0, 1}, {-5, 1}, {1, 1}, {37, 37}, {100, 100}, {250, 100}};
    for (const auto& c : counts)
    {
        Manager().SetSolverIterationCount(c.value);
        EXPECT_EQ(Manager().GetSolverIterationCount(), c.stored) << c.value;
    }
}

TEST_F(PhysicsTest, LayerCollisionMatrixStaysSymmetricAndChecksLayers)
{
    for (UInt32 mask : Manager().GetLayerCollisionMatrix())
        EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(Manager().GetLayerCollisionMatrix().size(), 32u);
    Manager().IgnoreLayerCollision(8, 9, true);
    // Ignoring 8 and 9 clears bit 9 of row 8 and bit 8 of row 9, leaving 0xFFFFFDFF and
    // 0xFFFFFEFF.
    EXPECT_EQ(Manager().GetLayerCollisionMatrix()[8], ~(1u << 9));
    EXPECT_EQ(Manager().GetLayerCollisionMatrix()[9], ~(1u << 8));
    EXPECT_TRUE(Manager().GetIgnoreLayerCollision(9, 8));
    Manager().IgnoreLayerCollision(9, 8, false);
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(8, 9));
    EXPECT_EQ(Manager().GetLayerCollisionMatrix()[8], 0xFFFFFFFFu);

    const int badPairs[][2] = {{32, 0}, {-1, 0}, {0, 32}};
    for (const auto& pair : badPairs)
    {
        ScopedLogCatcher log;
        Manager().IgnoreLayerCollision(pair[0], pair[1], true);
        EXPECT_FALSE(Manager().GetIgnoreLayerCollision(pair[0], pair[1]));
        EXPECT_TRUE(log.Contains("layer numbers must be between 0 and 32"));
        // One message comes from the setter and one from the getter; the catcher is new for each
        // pair, so the count does not add up over the loop.
        EXPECT_EQ(log.Count(), 2u);
    }
    for (UInt32 mask : Manager().GetLayerCollisionMatrix())
        EXPECT_EQ(mask, 0xFFFFFFFFu);
}

TEST_F(PhysicsTest, BoxesOnIgnoredLayersPassThroughEachOtherOnlyWhileIgnored)
{
    static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(0.02f);
    for (bool ignore : {true, false})
    {
        SCOPED_TRACE(ignore);
        Manager().IgnoreLayerCollision(8, 9, ignore);
        KitActor* lower = CreateKitBox(*GetPhysicsScene(), 0.0f, 8, false);
        KitActor* upper = CreateKitBox(*GetPhysicsScene(), 2.0f, 9, true);
        // 100 steps of 0.02 make 2 seconds, in which a free fall covers about 19.6 units. The
        // upper box ends near -17.6 if it passes through and near 1 if it lands on the lower one,
        // so the sign of y tells the two apart.
        for (int i = 0; i < 100; ++i)
            Manager().PhysicsFixedUpdate();
        EXPECT_EQ(upper->GetGlobalPosition().y < 0.0f, ignore);
        GetPhysicsScene()->ReleaseActor(*upper);
        GetPhysicsScene()->ReleaseActor(*lower);
    }
}

TEST_F(PhysicsTest, SerializedFormRoundTripAndSwappedRead)
{
    TypeTree tree;
    GenerateTypeTree(Manager(), tree);
    Rows expected{Row(0, "Base", "PhysicsManager", -1, 0x8000)};
    AppendFloats(expected, 1, "m_Gravity", "Vector3f", {"x", "y", "z"}, 0x800);
    AppendPPtr(expected, 1, "m_DefaultMaterial", "PPtr<PhysicMaterial>", 0x800);
    for (const char* name : {"m_BounceThreshold", "m_SleepVelocity", "m_SleepAngularVelocity",
                             "m_MaxAngularVelocity", "m_MinPenetrationForPenalty"})
        expected.push_back(Row(1, name, "float", 4, 0));
    expected.push_back(Row(1, "m_SolverIterationCount", "int", 4, 0));
    expected.push_back(Row(1, "m_RaycastsHitTriggers", "bool", 1, 0x4000));
    AppendVectorHead(expected, 1, "m_LayerCollisionMatrix", 0x1);
    expected.push_back(Row(3, "data", "UInt32", 4, 0x1));
    EXPECT_EQ(FlattenTree(tree), expected);

    Manager().SetBounceThreshold(3.0f);
    Manager().SetSolverIterationCount(9);
    Manager().IgnoreLayerCollision(8, 9, true);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Manager(), &data);
    // The fields before the masks take 52 bytes: gravity 12, the material pointer 8, five floats
    // 20, the iteration count 4, the bool 1 with 3 of padding, and the element count 4. The 32
    // masks add 128, which makes 180.
    ASSERT_EQ(data.size(), 52u + 32u * 4u);
    EXPECT_EQ(ReadWord<float>(data, 20), 3.0f);
    EXPECT_EQ(ReadWord<UInt32>(data, 48), 32u);

    // The 1 overwrites the 3 in the kit, so reading 3 after the load proves that the copy wrote it
    // there; both managers share one kit.
    Manager().SetBounceThreshold(1.0f);
    ScopedObject copy(Object::Produce(ClassID(PhysicsManager)));
    ReadObjectFromVector(copy.get(), data);
    EXPECT_EQ(Manager().GetBounceThreshold(), 3.0f); // read into the kit
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));

    // The other byte order: every 4-byte word swapped, the bool's byte in place.
    dynamic_array<UInt8> swapped(data);
    // Offset 44 is the word with the bool in its first byte; reversing it would move that byte to
    // 47, into the padding.
    for (size_t i = 0; i + 3 < swapped.size(); i += 4)
        if (i != 44)
            std::reverse(swapped.begin() + long(i), swapped.begin() + long(i) + 4);
    Manager().SetBounceThreshold(1.0f);
    ScopedObject swappedCopy(Object::Produce(ClassID(PhysicsManager)));
    ReadSwappedObject(*swappedCopy, swapped);
    dynamic_array<UInt8> fromSwapped(kMemDynamicArray);
    WriteObjectToVector(*swappedCopy, &fromSwapped);
    EXPECT_EQ(StreamBytes(fromSwapped), StreamBytes(data));
}

TEST_F(PhysicsTest, OldBounceThresholdNameLoadsIntoTheKit)
{
    Manager().SetBounceThreshold(4.0f);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Manager(), &data);
    TypeTree stored;
    GenerateTypeTree(Manager(), stored);
    // Renaming the field in the type tree makes the unchanged bytes look like data stored under
    // the old spelling; the safe read finds fields through this tree.
    for (TypeTree& field : stored.m_Children)
        if (field.m_Name == "m_BounceThreshold")
            field.m_Name = "m_BounceTreshold";
    Manager().SetBounceThreshold(1.0f);
    ScopedObject copy(Object::Produce(ClassID(PhysicsManager)));
    SafeReadObject(*copy, stored, data, 0);
    EXPECT_EQ(Manager().GetBounceThreshold(), 4.0f);
}

TEST_F(PhysicsTest, StoredMatrixOfAnotherSizeIsResizedBeforeItIsApplied)
{
    const struct
    {
        size_t storedCount;
        UInt32 storedMask;
    } cases[] = {{3, 0x0u}, {40, 0x0u}, {0, 0x0u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.storedCount);
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(Manager(), &data);
        data.resize_uninitialized(52 + c.storedCount * 4);
        const UInt32 count = UInt32(c.storedCount);
        std::memcpy(data.data() + 48, &count, 4);
        for (size_t i = 0; i < c.storedCount; ++i)
            std::memcpy(data.data() + 52 + i * 4, &c.storedMask, 4);
        ScopedObject copy(Object::Produce(ClassID(PhysicsManager)));
        PhysicsManager& loaded = static_cast<PhysicsManager&>(*copy);
        ReadObjectFromVector(copy.get(), data);
        // Reading keeps the stored number of rows; AwakeFromLoad is what brings it to 32, so a
        // loaded manager has to go through it before its matrix is used by layer.
        EXPECT_EQ(loaded.GetLayerCollisionMatrix().size(), c.storedCount);
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_EQ(loaded.GetLayerCollisionMatrix().size(), 32u);
        for (size_t layer = 0; layer < 32; ++layer)
        {
            // Missing rows are filled with collisions on and surplus ones dropped: 3 stored rows
            // leave layers 0 to 2 at zero and 3 to 31 full, while 40 leave 32 zeros.
            const UInt32 mask = layer < c.storedCount ? c.storedMask : 0xFFFFFFFFu;
            EXPECT_EQ(loaded.GetLayerCollisionMatrix()[layer], mask) << layer;
            // With 3 rows stored, row 0 clears bit 31 though the filled row 31 has bit 0 set; the
            // kit's flag for that pair follows row 0, the lower layer.
            EXPECT_EQ(GetPhysicsScene()->GetGroupCollisionFlag(int(layer), 31), (mask >> 31 & 1u) != 0) << layer;
        }
    }
    // The loaded copies applied their matrices to the scene shared with this manager, which now
    // applies its own again.
    Manager().AwakeFromLoad(kDidLoadFromDisk);
}

TEST_F(PhysicsTest, RecreateSceneWaitsForAnEmptySceneAndKeepsMaterialIndices)
{
    PhysicMaterial* first = Object::Produce<PhysicMaterial>();
    PhysicMaterial* second = Object::Produce<PhysicMaterial>();
    first->Reset();
    second->Reset();
    second->SetName("Second");
    first->AwakeFromLoad(kDefaultAwakeFromLoad);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    second->SetBounciness(0.75f);
    const int firstIndex = first->GetMaterialIndex();
    const int secondIndex = second->GetMaterialIndex();
    // Index 0 is the built-in material and two more are created when the scene is set up, so new
    // ones start at 3.
    EXPECT_EQ(firstIndex, 3);
    EXPECT_EQ(secondIndex, 4);

    KitScene* scene = GetPhysicsScene();
    // One actor, even a static one, is enough to hold the re-creation back: the scene pointer
    // stays the same.
    KitActor* left = CreateKitBox(*scene, 0.0f, 0, false);
    Manager().PhysicsRecreateScene();
    EXPECT_EQ(GetPhysicsScene(), scene);
    scene->ReleaseActor(*left);

    Manager().IgnoreLayerCollision(3, 4, true);
    Manager().PhysicsRecreateScene();
    KitScene* fresh = GetPhysicsScene();
    // Shapes name their material by index, so the indices have to survive the move to the new
    // scene along with the values, here a bounciness of 0.75.
    EXPECT_EQ(first->GetMaterialIndex(), firstIndex);
    EXPECT_EQ(second->GetMaterialIndex(), secondIndex);
    KitMaterialDesc desc;
    fresh->GetMaterialFromIndex(secondIndex)->SaveToDesc(desc);
    EXPECT_EQ(desc.restitution, 0.75f);
    // The settings are applied to the fresh scene.
    EXPECT_FALSE(fresh->GetGroupCollisionFlag(3, 4));
    DeleteObjectInternal(first);
    DeleteObjectInternal(second);
    Manager().IgnoreLayerCollision(3, 4, false);
}
