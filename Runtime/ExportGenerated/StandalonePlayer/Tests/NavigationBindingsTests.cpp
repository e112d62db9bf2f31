// The navigation groups: mesh queries with no mesh loaded, layer names, paths and their native
// record's lifetime, and the agent settings a script writes.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/OffMeshLink.h"

namespace
{
class NavigationBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kNavMeshLayers, ClassID(NavMeshLayers));
    }
};

TEST_F(NavigationBindings, QueriesWithoutAMeshFindNothing)
{
    EXPECT_EQ(Call("NavigationFixture", "SamplePosition"), "False False Infinity Infinity Infinity Infinity");
    // The straight line's length, ending at the target.
    EXPECT_EQ(Call("NavigationFixture", "Raycast"), "False False 5 3 4 0");
    EXPECT_EQ(Call("NavigationFixture", "NewPath"), "False PathComplete 0");
}

TEST_F(NavigationBindings, LayerNamesAndCostsComeFromTheLayers)
{
    EXPECT_EQ(Call("NavigationFixture", "Layers"), "2 -1 2 0 0");
}

TEST_F(NavigationBindings, ADestroyedPathRaisesInsteadOfReadingFreedMemory)
{
    EXPECT_EQ(Call("NavigationFixture", "StatusAfterDestroy"),
              "NullReferenceException:  / NullReferenceException: ");
}

TEST_F(NavigationBindings, SpeedIsClampedAndStoppingDistanceIsNot)
{
    GameObject& object = CreateGameObjectWithHideFlags("Walker", true, 0, {"Transform", "NavMeshAgent"});
    MonoObject* agent = ObjectToScriptingObject(object.QueryComponent<NavMeshAgent>());
    struct Case
    {
        float speed;
        float stoppingDistance;
        const char* expected;
    };
    for (Case c : {Case{-3.0f, -2.0f, "0 -2"}, Case{2e20f, 0.5f, "1E+15 0.5"}, Case{3.5f, 7.0f, "3.5 7"}})
        EXPECT_EQ(Call("NavigationFixture", "Settings", {agent, &c.speed, &c.stoppingDistance}), c.expected)
            << c.speed;
    DestroyObjectHighLevel(&object);
}

TEST_F(NavigationBindings, ObstacleAndLinkSettingsReachTheirComponents)
{
    GameObject& object =
        CreateGameObjectWithHideFlags("Crate", true, 0, {"Transform", "NavMeshObstacle", "OffMeshLink"});
    NavMeshObstacle* obstacle = object.QueryComponent<NavMeshObstacle>();
    OffMeshLink* link = object.QueryComponent<OffMeshLink>();
    EXPECT_EQ(Call("NavigationFixture", "Obstacle", {ObjectToScriptingObject(obstacle)}), "1.5 4 1 2");
    EXPECT_EQ(obstacle->GetRadius(), 1.5f);
    EXPECT_EQ(obstacle->GetVelocity().z, 2.0f);
    // A negative cost clears the override.
    EXPECT_EQ(Call("NavigationFixture", "Link", {ObjectToScriptingObject(link)}), "False 3 False / -1");
    EXPECT_FALSE(link->GetActivated());
    EXPECT_EQ(Call("NavigationFixture", "NoLinkData"), "True");
    MonoObject* wrapper = ObjectToScriptingObject(link);
    DestroyObjectHighLevel(&object);
    EXPECT_EQ(Call("NavigationFixture", "Link", {wrapper}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
