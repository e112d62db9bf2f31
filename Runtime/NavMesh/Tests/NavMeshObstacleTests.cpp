/*
 * Checks how a NavMeshObstacle component keeps its record in the global manager's crowd up to
 * date. The fixture builds a mesh but leaves it to each test to hand it to the manager, since one
 * test needs the crowd without a mesh. MakeObstacle then creates a game object whose component
 * joins the crowd if it can, and the tests change the transform or the component and read the
 * crowd's record directly. TearDown removes both from the shared manager.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstring>
#include <limits>

using namespace navtest;

namespace
{
class NavMeshObstacleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        m_Mesh = LoadMesh(BuildGridMesh(GridDesc()).set);
    }
    // The object goes first and the mesh is taken from the manager second. m_Mesh itself is
    // released only after this, when the fixture is destroyed.
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        Manager().SetNavMesh(nullptr, nullptr);
    }

    static NavMeshManager& Manager() { return *GetNavMeshManagerPtr(); }
    // Can be called once per test: m_Object remembers a single object for TearDown, so a second
    // call would leave the first one behind.
    NavMeshObstacle& MakeObstacle()
    {
        m_Object = &CreateGameObject("Obstacle", {"Transform"});
        m_Object->GetComponent<Transform>().SetPosition(Vector3f(2, 0, 1));
        return *static_cast<NavMeshObstacle*>(AddComponent(*m_Object, ClassID(NavMeshObstacle)));
    }

    MeshPtr m_Mesh;
    GameObject* m_Object = nullptr;
};

TEST_F(NavMeshObstacleTest, WithoutAMeshItStaysOutOfTheCrowd)
{
    Manager().SetNavMesh(nullptr, nullptr);
    NavMeshObstacle& obstacle = MakeObstacle();
    EXPECT_EQ(-1, obstacle.GetObstacleSlot());
    // Setters on an obstacle without a slot must neither fail nor give it one.
    obstacle.SetEnabled(false);
    obstacle.SetRadius(3.0f);
    EXPECT_EQ(-1, obstacle.GetObstacleSlot());
}

TEST_F(NavMeshObstacleTest, TheSlotFollowsTheTransformScaleAndVelocity)
{
    Manager().SetNavMesh(m_Mesh.get(), nullptr);
    NavMeshObstacle& obstacle = MakeObstacle();
    ASSERT_NE(nullptr, Manager().GetNavQuery());
    ASSERT_TRUE(obstacle.IsAddedToManager());
    const int slot = obstacle.GetObstacleSlot();
    ASSERT_GE(slot, 0);
    const CrowdSim& crowd = *Manager().GetCrowd();
    // Adding the component wakes it into the crowd before it is reset: one slot, still its own.
    EXPECT_EQ(1, crowd.GetObstacleCount());
    // The same record pointer is read after each change below, so the test also relies on the slot
    // being updated in place while the obstacle stays enabled.
    const CrowdObstacle* record = crowd.GetObstacle(slot);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(2.0f, record->position[0]);
    EXPECT_EQ(0.5f, record->radius);
    EXPECT_EQ(2.0f, record->height);

    Transform& transform = obstacle.GetGameObject().GetComponent<Transform>();
    // The radius follows the horizontal scale, 0.5 * 2 = 1 even though z is only 1, and the height
    // follows y, 2 * 3 = 6.
    transform.SetLocalScale(Vector3f(2, 3, 1));
    EXPECT_FLOAT_EQ(1.0f, record->radius);
    EXPECT_FLOAT_EQ(6.0f, record->height);
    transform.SetPosition(Vector3f(3, 0, 2));
    EXPECT_EQ(3.0f, record->position[0]);
    EXPECT_EQ(2.0f, record->position[2]);

    obstacle.SetVelocity(Vector3f(1, 0, -1));
    EXPECT_EQ(-1.0f, record->velocity[2]);
    obstacle.SetRadius(-4.0f); // kept at the minimum
    EXPECT_FLOAT_EQ(0.00001f, obstacle.GetRadius());

    // Counted just before disabling, so the check is that exactly one obstacle leaves.
    const int live = crowd.GetObstacleCount();
    obstacle.SetEnabled(false);
    EXPECT_EQ(-1, obstacle.GetObstacleSlot());
    EXPECT_EQ(live - 1, crowd.GetObstacleCount());
}

// A size or velocity that is not finite is refused with an error: the crowd keeps avoiding the obstacle
// as it was (a NaN radius used to be kept, and agents walked through the obstacle's centre).
TEST_F(NavMeshObstacleTest, SizesAndVelocitiesThatAreNotFiniteAreRefused)
{
    Manager().SetNavMesh(m_Mesh.get(), nullptr);
    NavMeshObstacle& obstacle = MakeObstacle();
    // Values that differ from the defaults, so that a refused change can be told apart from a
    // reset.
    obstacle.SetRadius(1.5f);
    obstacle.SetHeight(3.0f);
    obstacle.SetVelocity(Vector3f(1, 0, 2));
    const CrowdObstacle* record = Manager().GetCrowd()->GetObstacle(obstacle.GetObstacleSlot());
    ASSERT_NE(nullptr, record);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    LogListenerCapture log;
    for (float bad : {nan, infinity, -infinity})
    {
        obstacle.SetRadius(bad);
        obstacle.SetHeight(bad);
        obstacle.SetVelocity(Vector3f(0, bad, 0));
        EXPECT_EQ(1.5f, obstacle.GetRadius()) << bad;
        EXPECT_EQ(3.0f, obstacle.GetHeight()) << bad;
        EXPECT_EQ(Vector3f(1, 0, 2), obstacle.GetVelocity()) << bad;
        EXPECT_EQ(1.5f, record->radius) << bad;
        EXPECT_EQ(3.0f, record->height) << bad;
        // The bad number was in y, where the accepted velocity has 0. The whole vector is refused,
        // so x and z keep their old values too.
        EXPECT_EQ(0.0f, record->velocity[1]) << bad;
    }
    for (const char* property : {"radius", "height", "velocity"})
        EXPECT_TRUE(log.Contains(std::string("NavMeshObstacle.") + property + " needs a finite value"))
            << property;

    // Stored sizes that are not finite (a damaged scene) settle at the minimum: the last two fields.
    dynamic_array<UInt8> stored;
    // Writes the obstacle out to get a valid image and then overwrites only its last eight bytes,
    // the two floats for the sizes. Fields added after them would break these offsets.
    WriteObjectToVector(obstacle, &stored);
    ASSERT_GE(stored.size(), 8u);
    std::memcpy(&stored[stored.size() - 8], &nan, 4);
    std::memcpy(&stored[stored.size() - 4], &infinity, 4);
    ReadObjectFromVector(&obstacle, stored);
    // The setters are bypassed when reading, so the limits have to be applied by this call.
    obstacle.CheckConsistency();
    EXPECT_EQ(0.00001f, obstacle.GetRadius());
    EXPECT_EQ(0.00001f, obstacle.GetHeight());
}
} // namespace
