#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Transform/Transform.h"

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
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        Manager().SetNavMesh(nullptr, nullptr);
    }

    static NavMeshManager& Manager() { return *GetNavMeshManagerPtr(); }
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
    const CrowdObstacle* record = crowd.GetObstacle(slot);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(2.0f, record->position[0]);
    EXPECT_EQ(0.5f, record->radius);
    EXPECT_EQ(2.0f, record->height);

    Transform& transform = obstacle.GetGameObject().GetComponent<Transform>();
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

    const int live = crowd.GetObstacleCount();
    obstacle.SetEnabled(false);
    EXPECT_EQ(-1, obstacle.GetObstacleSlot());
    EXPECT_EQ(live - 1, crowd.GetObstacleCount());
}
} // namespace
