// The navigation groups: mesh queries with no mesh loaded and on a mesh the asset tool baked, layer
// names, paths and their native record's lifetime, agents walking, and the agent settings a script
// writes.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>

namespace
{
// Runs script fixture methods that exercise the navigation bindings and return their results as
// text, which the tests compare with expected strings. The base fixture makes sure only of the
// layer manager, so its tests run without a mesh. The derived fixture loads a baked mesh, hands it
// to the manager through a settings object, and steps the crowd by hand. Where a script changes a
// component, tests also look at the native object or the log, so a value that only the script side
// remembers would not pass.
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
    // With no mesh the text still reads PathComplete, so the status alone does not show that a
    // route was found; the False and the 0 beside it do.
    EXPECT_EQ(Call("NavigationFixture", "NewPath"), "False PathComplete 0");
}

TEST_F(NavigationBindings, LayerNamesAndCostsComeFromTheLayers)
{
    EXPECT_EQ(Call("NavigationFixture", "Layers"), "2 -1 2 0 0");
}

TEST_F(NavigationBindings, ADestroyedPathRaisesInsteadOfReadingFreedMemory)
{
    // Two accesses are reported, joined by a slash. Comparing the whole text means that both must
    // raise, each with an empty message.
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
    // Each case is copied because the call takes addresses of its fields and the elements of a
    // braced list are const. Speed -3 becomes 0 and 2e20 becomes 1E+15, while 3.5 passes through;
    // the stopping distance -2 comes back as it went in.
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
    // The radius and velocity are read from the native component too, since the script's text
    // alone would not show that the values left the wrapper.
    EXPECT_EQ(obstacle->GetRadius(), 1.5f);
    EXPECT_EQ(obstacle->GetVelocity().z, 2.0f);
    LogListenerCapture log;
    // The text equals the one before the bad arguments: a refused value leaves the stored one in
    // place.
    EXPECT_EQ(Call("NavigationFixture", "ObstacleBadArguments", {ObjectToScriptingObject(obstacle)}),
              "1.5 4 1 2");
    EXPECT_TRUE(log.Contains("NavMeshObstacle.radius needs a finite value"));
    // A negative cost clears the override.
    EXPECT_EQ(Call("NavigationFixture", "Link", {ObjectToScriptingObject(link)}), "False 3 False / -1");
    EXPECT_FALSE(link->GetActivated());
    EXPECT_EQ(Call("NavigationFixture", "NoLinkData"), "True");
    // The wrapper is taken while the link still exists, because the native pointer dangles after
    // the destruction. The wrapper outlives its component, and using it must raise. Searching with
    // rfind from position 0 tests only the start of the text, so the message may vary.
    MonoObject* wrapper = ObjectToScriptingObject(link);
    DestroyObjectHighLevel(&object);
    EXPECT_EQ(Call("NavigationFixture", "Link", {wrapper}).rfind("NullReferenceException", 0), 0u);
}
// The mesh the asset tool baked (Fixtures/NavigationMesh.txt), read from its file and named by the
// scene's settings, which the manager adopts.
class BakedNavigationBindings : public NavigationBindings
{
protected:
    void SetUp() override
    {
        NavigationBindings::SetUp();
        // The path and file ID give an instance ID, and turning the PPtr into a raw pointer
        // resolves it to the loaded mesh.
        PPtr<NavMesh> stored;
        stored.SetInstanceID(m_Persistent.GetInstanceIDFromPathAndFileID(NAVIGATION_MESH_FILE, 7));
        m_Mesh = stored;
        // A failed ASSERT leaves SetUp early and the test body is skipped, but TearDown still
        // runs. That is why the pointers start as null and are checked there before anything is
        // destroyed.
        ASSERT_NE(m_Mesh, nullptr);
        ASSERT_NE(m_Mesh->GetQuery(), nullptr);
        m_Settings = Object::Produce<NavMeshSettings>();
        m_Settings->SetNavMesh(m_Mesh);
        // The context's earlier settings are kept so that TearDown can put them back.
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_Settings);
        // Awakening comes last, when the settings already name the mesh and stand in the context.
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    }
    void TearDown() override
    {
        // The walker goes first, while the mesh its agent walks on still exists. The context gets
        // its earlier settings back before these are destroyed, so it does not go on pointing at a
        // deleted object.
        if (m_Walker != nullptr)
            DestroyObjectHighLevel(m_Walker);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_PreviousSettings);
        if (m_Settings != nullptr)
            DestroyObjectHighLevel(m_Settings);
        if (m_Mesh != nullptr)
            DestroyObjectHighLevel(m_Mesh);
        GetNavMeshManagerPtr()->SetNavMesh(nullptr, nullptr);
        NavigationBindings::TearDown();
    }
    NavMeshAgent& Walker(const Vector3f& position)
    {
        // Only one walker is remembered for TearDown, so a test should call this once. The
        // transform is placed before the agent is added, so the agent starts at the given position
        // and not at the origin.
        m_Walker = &CreateGameObjectWithHideFlags("Walker", true, 0, {"Transform"});
        m_Walker->GetComponent<Transform>().SetPosition(position);
        return *static_cast<NavMeshAgent*>(AddComponent(*m_Walker, ClassID(NavMeshAgent)));
    }
    // Frames of the crowd and the agent, as the manager steps them.
    void Step(NavMeshAgent& agent, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The crowd moves first and the agent then takes over the result, both with the same
            // 0.1 s; the other order would leave the transform one frame behind.
            GetNavMeshManagerPtr()->GetCrowd()->Update(0.1f, nullptr, m_Timer);
            agent.UpdateFromCrowd(0.1f);
        }
    }

    TestPersistentManager m_Persistent;
    NavMesh* m_Mesh = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
    GameObject* m_Walker = nullptr;
    NavMeshTimer m_Timer;
};

TEST_F(BakedNavigationBindings, QueriesSeeTheBakedFloorAndWall)
{
    EXPECT_EQ(Call("NavigationFixture", "BakedQueries"),
              "True PathComplete True 4.0 -4.0 / sample True 3.0 3.0 / in the wall False / ray True -0.9 -1.0 / "
              "edge True 1.1 / triangles True");
}

// A ray toward a huge target stops at the floor's edge.
TEST_F(BakedNavigationBindings, NotANumberAndHugeArgumentsFindNothing)
{
    const std::vector<std::string> expected = {"False 0", "False 0", "False 0", "False False", "False False",
                                               "True True", "False False", "False", "True", "False"};
    EXPECT_EQ(CallStrings("NavigationFixture", "BadArguments"), expected);
}

TEST_F(BakedNavigationBindings, LayerCostsNoPathCanUseAreRefusedAndThePathKept)
{
    LogListenerCapture log;
    EXPECT_EQ(Call("NavigationFixture", "RefusedLayerCosts"),
              "1 same / 1 same / 1 same / 1 same / 1 same / True");
    EXPECT_TRUE(log.Contains("NavMesh.SetLayerCost: a layer cost is a number from 0 to 1e30, not -5; layer 0 "
                             "keeps its cost 1."));
}

TEST_F(BakedNavigationBindings, AnAgentWalksRoundTheWallAndArrives)
{
    NavMeshAgent& agent = Walker(Vector3f(-4, 0, -4));
    MonoObject* wrapper = ObjectToScriptingObject(&agent);
    Vector3f target(4, 0, -4);
    EXPECT_EQ(Call("NavigationFixture", "AgentGo", {wrapper, &target}), "True True");
    // One frame is only 0.1 s, so nearly the whole way still lies ahead when the distance is read.
    Step(agent, 1);
    const std::string walking = Call("NavigationFixture", "AgentState", {wrapper});
    EXPECT_EQ(walking.rfind("True PathComplete ", 0), 0u) << walking;
    // Round the wall's end: further than the straight 8 m.
    EXPECT_GT(std::stof(walking.substr(std::string("True PathComplete ").size())), 12.0f) << walking;
    // Another 200 frames of 0.1 s give the agent 20 s to arrive.
    Step(agent, 200);
    // Arrived, the agent has no path left; the way back goes round the wall again.
    EXPECT_EQ(Call("NavigationFixture", "AgentState", {wrapper}),
              "False PathComplete 0.0 4.0 -4.0 / back True PathComplete 6");
    const Vector3f at = agent.GetGameObject().GetComponent<Transform>().GetPosition();
    EXPECT_NEAR(at.x, 4.0f, 0.1f);
    EXPECT_NEAR(at.z, -4.0f, 0.1f);
}

// Warp and Move refuse positions that are not finite with an error, and the agent stays where it was
// (a warp to one used to leave the transform there, off the crowd).
TEST_F(BakedNavigationBindings, AnAgentRefusesNotANumberAndHugeArguments)
{
    NavMeshAgent& agent = Walker(Vector3f(-4, 0, -4));
    const std::vector<std::string> expected = {"False", "False", "False 0", "True", "False", "-4.0 -4.0", "0"};
    LogListenerCapture log;
    EXPECT_EQ(CallStrings("NavigationFixture", "AgentBadArguments", {ObjectToScriptingObject(&agent)}), expected);
    EXPECT_TRUE(log.Contains("\"Warp\" needs finite coordinates"));
    EXPECT_TRUE(log.Contains("\"Move\" needs finite coordinates"));
    // A crowd index of 0 or more shows that the agent still has its place in the crowd.
    EXPECT_GE(agent.GetCrowdIndex(), 0);
    // A bad number that had slipped into the crowd would reach the transform only through these
    // steps, so the position is checked after them.
    Step(agent, 5);
    const Vector3f at = agent.GetGameObject().GetComponent<Transform>().GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
}
} // namespace
