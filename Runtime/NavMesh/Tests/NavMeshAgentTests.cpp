/*
 * Drives a navigation agent through its life in the crowd: joining, pathing, stopping, crossing
 * links, warping and resetting. A test first gives the global manager a mesh, either directly or
 * through a scene settings object, and then creates the agent, which tries to join the crowd as
 * its component is added. Step advances the crowd and then lets the agent carry the result to its
 * transform. The checks compare three views of the same state: the agent's getters, the crowd's
 * own record and the transform. Teardown puts the shared manager and context back, since they
 * outlive the fixture.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>
#include <functional>

using namespace navtest;

namespace
{
// Stands for "unknown" in the distance and destination getters, and serves as an unusable layer
// cost.
const float kInf = std::numeric_limits<float>::infinity();

class NavMeshAgentTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
    void TearDown() override
    {
        // The object goes first, while the mesh and the crowd its agent may have joined are still
        // in place.
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        // Tests m_Settings and not m_PreviousSettings, because the context may have held null
        // before. The old pointer goes back before the settings object is destroyed, so that the
        // context does not point at a dead object.
        if (m_Settings != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_PreviousSettings);
            m_Settings.reset();
            m_Asset.reset();
        }
        // The manager outlives the fixture while m_Mesh is destroyed with it, so the manager has
        // to let go of the mesh here.
        Manager().SetNavMesh(nullptr, nullptr);
    }

    static NavMeshManager& Manager() { return *GetNavMeshManagerPtr(); }
    void UseMesh(const GridDesc& desc)
    {
        m_Mesh = LoadMesh(BuildGridMesh(desc).set);
        Manager().SetNavMesh(m_Mesh.get(), nullptr);
        // ASSERT macros return from the function they stand in and need it to return void, which
        // is why the two mesh helpers return nothing.
        ASSERT_NE(nullptr, Manager().GetNavQuery());
    }
    // A NavMesh asset named by the scene's settings, which the manager adopts.
    void UseSceneMesh(const GridDesc& desc)
    {
        const GridMesh grid = BuildGridMesh(desc);
        // The grid is local to this call, so the link references are kept for tests that look up a
        // link's state later.
        m_OffMeshRefs = grid.offMeshRef;
        m_Asset.reset(new ScopedObject(Object::Produce(ClassID(NavMesh))));
        NavMesh& mesh = static_cast<NavMesh&>(**m_Asset);
        mesh.SetMeshData(grid.set.data(), grid.set.size());
        mesh.Create();
        m_Settings.reset(new ScopedObject(Object::Produce(ClassID(NavMeshSettings))));
        NavMeshSettings& settings = static_cast<NavMeshSettings&>(**m_Settings);
        settings.SetNavMesh(&mesh);
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
        // The settings enter the context before they awake, and the mesh is created before that.
        // The check below shows that awaking them made the manager take over the asset's mesh.
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
        settings.AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_EQ(mesh.GetTiledMesh(), Manager().GetTiledNavMesh());
    }
    NavMeshAgent& MakeAgent(const Vector3f& position)
    {
        // Teardown destroys just the object stored here, so a test makes one agent.
        m_Object = &CreateGameObject("Agent", {"Transform"});
        // The position has to be set before the component is added, because adding it makes the
        // agent look for the mesh at the transform's place. For the same reason a test calls
        // UseMesh or UseSceneMesh before MakeAgent.
        m_Object->GetComponent<Transform>().SetPosition(position);
        return *static_cast<NavMeshAgent*>(AddComponent(*m_Object, ClassID(NavMeshAgent)));
    }
    Transform& TransformOf(NavMeshAgent& agent) { return agent.GetGameObject().GetComponent<Transform>(); }
    // One frame: the crowd steps, then the agent (as the manager does for each of its agents).
    void Step(NavMeshAgent& agent, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The crowd has to move first: UpdateFromCrowd copies what the crowd has just worked
            // out, so the other order would leave the transform one frame behind. A frame is 0.1
            // seconds, so 30 frames are 3 seconds.
            Manager().GetCrowd()->Update(0.1f, nullptr, m_Timer);
            agent.UpdateFromCrowd(0.1f);
        }
    }

    MeshPtr m_Mesh;
    std::unique_ptr<ScopedObject> m_Asset, m_Settings;
    Object* m_PreviousSettings = nullptr;
    std::vector<PolyRef> m_OffMeshRefs;
    GameObject* m_Object = nullptr;
    NavMeshTimer m_Timer;
};

// Each operation that needs the crowd, with the name its message gives it.
const std::vector<std::pair<const char*, std::function<void(NavMeshAgent&)>>>& CrowdOperations()
{
    // The string is the name in the logged message, which can differ from the method called:
    // CalculatePathInternal reports "CalculatePolygonPath" and FindClosestEdge reports
    // "DistanceToEdge". Operations with a result also check what a refused call gives back, such
    // as false, 0 or infinity.
    static const std::vector<std::pair<const char*, std::function<void(NavMeshAgent&)>>> operations = {
        {"SetDestination", [](NavMeshAgent& a) { EXPECT_FALSE(a.SetDestination(Vector3f(1, 0, 1))); }},
        {"GetRemainingDistance", [](NavMeshAgent& a) { EXPECT_EQ(kInf, a.GetRemainingDistance()); }},
        {"SetPath", [](NavMeshAgent& a) { EXPECT_FALSE(a.SetPath(NavMeshPath())); }},
        {"ResetPath", [](NavMeshAgent& a) { a.ResetPath(); }},
        {"CompleteOffMeshLink", [](NavMeshAgent& a) { a.CompleteOffMeshLink(); }},
        {"CalculatePolygonPath",
         [](NavMeshAgent& a)
         {
             NavMeshPath path;
             EXPECT_EQ(0, a.CalculatePathInternal(Vector3f(1, 0, 1), path));
         }},
        {"DistanceToEdge",
         [](NavMeshAgent& a)
         {
             NavMeshQueryHit hit;
             EXPECT_FALSE(a.FindClosestEdge(hit));
         }},
        {"Raycast",
         [](NavMeshAgent& a)
         {
             NavMeshQueryHit hit;
             EXPECT_FALSE(a.Raycast(Vector3f(1, 0, 1), hit));
         }},
        {"SamplePathPosition",
         [](NavMeshAgent& a)
         {
             NavMeshQueryHit hit;
             EXPECT_FALSE(a.SamplePathPosition(~0u, 1.0f, hit));
         }},
        {"Move", [](NavMeshAgent& a) { a.Move(Vector3f(1, 0, 0)); }},
        {"Stop", [](NavMeshAgent& a) { a.Stop(true); }},
        {"Resume", [](NavMeshAgent& a) { a.Resume(); }},
        {"SetLayerCost", [](NavMeshAgent& a) { a.SetLayerCost(3, 2.0f); }},
        {"GetLayerCost", [](NavMeshAgent& a) { EXPECT_EQ(0.0f, a.GetLayerCost(3)); }},
    };
    return operations;
}

void ExpectOutsideTheCrowd(NavMeshAgent& agent)
{
    EXPECT_EQ(-1, agent.GetCrowdIndex());
    // An agent outside the crowd reports status 2, while one that has joined reports 0 even before
    // it has a path.
    EXPECT_EQ(2, agent.GetPathStatus());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    for (const auto& [name, call] : CrowdOperations())
    {
        SCOPED_TRACE(name);
        // A new capture for each operation, so that the count of one error belongs to that call
        // alone. The operations run one after another on the same agent, which must still be
        // outside the crowd after each of them.
        LogListenerCapture log;
        call(agent);
        const std::vector<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(LogType_Error, entries[0].type);
        EXPECT_NE(std::string::npos,
                  entries[0].text.find(
                      std::string("\"") + name +
                      "\" can only be called on an active agent that has been placed on a NavMesh."));
    }
}

TEST_F(NavMeshAgentTest, WithoutAMeshItWarnsAndEveryCrowdOperationLogsItsName)
{
    // The capture has to start before MakeAgent, because the warning is logged while the component
    // is being added.
    LogListenerCapture log;
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    const std::vector<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(LogType_Warning, entries[0].type);
    EXPECT_NE(std::string::npos,
              entries[0].text.find("Failed to create agent because there is no valid NavMesh"));
    ExpectOutsideTheCrowd(agent);
    EXPECT_EQ(Vector3f(0, 0, 0), agent.GetVelocity());
    EXPECT_EQ(Vector3f(0, 0, 0), agent.GetDesiredVelocity());
    // Outside the crowd the position getters fall back to the transform's position and the
    // velocities to zero, but the destination is infinite, so it cannot be mistaken for a real
    // place.
    EXPECT_EQ(Vector3f(1, 0, 1), agent.GetNextPosition());
    EXPECT_EQ(Vector3f(1, 0, 1), agent.GetSteeringTarget());
    EXPECT_EQ(Vector3f(1, 0, 1), agent.GetPathEndPosition());
    EXPECT_EQ(kInf, agent.GetDestination().x);
    EXPECT_FALSE(agent.IsOnOffMeshLink());
    EXPECT_FALSE(agent.IsPathStale());
    NavMeshPath path;
    // Filled with values that look usable, to show that CopyPathTo clears the path it is given
    // even when the agent has none to copy.
    path.polygonCount = 3;
    path.status = NavMeshPath::kComplete;
    agent.CopyPathTo(path);
    EXPECT_EQ(0, path.polygonCount);
    EXPECT_EQ(NavMeshPath::kInvalid, path.status);
}

TEST_F(NavMeshAgentTest, FarFromTheMeshItWarnsAndStaysOut)
{
    UseMesh(GridDesc());
    LogListenerCapture log;
    NavMeshAgent& agent = MakeAgent(Vector3f(50, 0, 50));
    const std::vector<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(LogType_Warning, entries[0].type);
    EXPECT_NE(std::string::npos,
              entries[0].text.find("Failed to create agent because it is not close enough to the NavMesh"));
    ExpectOutsideTheCrowd(agent);
}

TEST_F(NavMeshAgentTest, AJoiningAgentTakesTheLayerCostsAndRefusesLayersOutsideTheTableAndUnusableCosts)
{
    ScopedObject layers(Object::Produce(ClassID(NavMeshLayers)));
    static_cast<NavMeshLayers&>(*layers).SetLayerCost(5, 3.0f);
    Object* previous = GetManagerPtrFromContext(ManagerContext::kNavMeshLayers);
    // The layers stand in the context just while the manager gets its mesh and the agent joins.
    // The old pointer is restored before the first ASSERT, which could otherwise leave the test
    // with the context pointing at the local object. The cost of 3 read afterwards shows that the
    // agent holds its own copy.
    SetManagerPtrInContext(ManagerContext::kNavMeshLayers, &*layers);
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    SetManagerPtrInContext(ManagerContext::kNavMeshLayers, previous);
    ASSERT_GE(agent.GetCrowdIndex(), 0);
    EXPECT_EQ(3.0f, agent.GetLayerCost(5));
    EXPECT_EQ(2.0f, agent.GetLayerCost(2));
    // The two values just outside the range 0 to 31. Two calls are made and two entries expected,
    // so reading a bad index is reported as well as writing one.
    for (int layer : {32, -1})
    {
        SCOPED_TRACE(layer);
        LogListenerCapture log;
        agent.SetLayerCost(layer, 9.0f);
        EXPECT_EQ(0.0f, agent.GetLayerCost(layer));
        const std::vector<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(2u, entries.size());
        EXPECT_NE(std::string::npos, entries[1].text.find("Index out of bounds"));
    }
    // Layer 7 gets a cost of its own first, so that a refused value can be seen to leave it as it
    // was.
    agent.SetLayerCost(7, 4.0f);
    EXPECT_EQ(4.0f, agent.GetLayerCost(7));
    for (float cost : {std::nanf(""), -5.0f, kInf})
    {
        SCOPED_TRACE(cost);
        LogListenerCapture log;
        agent.SetLayerCost(7, cost);
        EXPECT_EQ(4.0f, agent.GetLayerCost(7));
        EXPECT_TRUE(log.Contains("NavMeshAgent.SetLayerCost: a layer cost is a number from 0 to 1e30"));
    }
}

TEST_F(NavMeshAgentTest, ItWalksToItsDestinationAndStopsWithinTheStoppingDistance)
{
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 1.0f, 0.5f));
    agent.SetBaseOffset(1.0f); // the transform rides one unit above the agent's base
    ASSERT_GE(agent.GetCrowdIndex(), 0);
    EXPECT_EQ(0, agent.GetPathStatus());
    agent.SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 3.5f)));
    EXPECT_TRUE(agent.PathPending());
    const SimAgent& crowdAgent = *Manager().GetCrowd()->GetAgent(agent.GetCrowdIndex());

    // A destination on the same polygon only moves the target.
    const int requests = Manager().GetCrowd()->GetRequestCount();
    // The count was read after the first request, so an equal count means that the new destination
    // was taken over without another path search.
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.6f, 0, 3.4f)));
    EXPECT_EQ(requests, Manager().GetCrowd()->GetRequestCount());
    EXPECT_FLOAT_EQ(3.6f, agent.GetStoredDestination().x);

    // A request is answered by the crowd's update, so HasPath turns true after one frame. The
    // straight way from (0.5, 0.5) to (3.6, 3.4) is 3.1 by 2.9, about 4.24 long, so the bound of 5
    // also rules out an infinite distance.
    Step(agent);
    EXPECT_TRUE(agent.HasPath());
    const float start = agent.GetRemainingDistance();
    EXPECT_LT(start, 5.0f);
    int frames = 0;
    // The limit of 30 frames ends the loop if the agent never gets there; the distance check below
    // then fails.
    while (!(agent.GetFlags() & NavMeshAgent::kWithinStoppingDistance) && frames++ < 30)
        Step(agent);
    EXPECT_LT(agent.GetRemainingDistance(), 0.5f);
    EXPECT_TRUE(agent.HasPath());
    // The crowd agent is marked as stopped as soon as it is within the stopping distance, while it
    // still has its path. It is not frozen: the five frames further down bring it the rest of the
    // way to the goal.
    EXPECT_NE(0, crowdAgent.stopped);
    const Vector3f position = TransformOf(agent).GetPosition();
    EXPECT_FLOAT_EQ(crowdAgent.position[0], position.x);
    // The base offset of 1 applies to y alone; x and z are the crowd's values unchanged.
    EXPECT_FLOAT_EQ(crowdAgent.position[1] + 1.0f, position.y);
    EXPECT_FLOAT_EQ(crowdAgent.position[2], position.z);

    // At the goal the path is done: no longer within a stopping distance of anything.
    Step(agent, 5);
    EXPECT_NEAR(3.6f, TransformOf(agent).GetPosition().x, 1e-4f);
    EXPECT_NEAR(3.4f, TransformOf(agent).GetPosition().z, 1e-4f);
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.GetFlags() & NavMeshAgent::kWithinStoppingDistance);

    // Resetting an agent whose path is already done must change nothing.
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.GetFlags() & NavMeshAgent::kWithinStoppingDistance);
}

TEST_F(NavMeshAgentTest, StopWithClearingHoldsTheTransformAndResumeSnapsTheAgentBack)
{
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f)));
    Step(agent, 3);
    ASSERT_GT(agent.GetVelocity().x, 0.0f);

    agent.Stop(true);
    EXPECT_EQ(Vector3f(0, 0, 0), agent.GetVelocity());
    // Stop(true) clears the velocity and also turns off position updates, which is what holds the
    // transform while the crowd agent can still be moved.
    EXPECT_FALSE(agent.GetUpdatePosition());
    const Vector3f held = TransformOf(agent).GetPosition();
    agent.Move(Vector3f(0.5f, 0, 0)); // the crowd agent moves, the transform stays
    Step(agent, 2);
    EXPECT_EQ(held, TransformOf(agent).GetPosition());
    // The bound leaves 0.1 of slack below the 0.5 that was moved.
    EXPECT_GT(agent.GetNextPosition().x, held.x + 0.4f);

    agent.Resume();
    EXPECT_TRUE(agent.GetUpdatePosition());
    // Resume goes back to the transform's position and drops the offset gained by Move. This is
    // read before the next Step, since a frame would already move the agent on along its path.
    EXPECT_FLOAT_EQ(held.x, agent.GetNextPosition().x);
    Step(agent, 5);
    EXPECT_GT(TransformOf(agent).GetPosition().x, held.x);
}

TEST_F(NavMeshAgentTest, AnUnchangedMaskKeepsThePathAndAChangedOneMakesItStale)
{
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 3.5f)));
    Step(agent);
    ASSERT_TRUE(agent.HasPath());
    // A reference into the crowd's own record, so the stamps read below are current ones. A stamp
    // of 0 marks the corridor as stale.
    const Corridor& corridor = Manager().GetCrowd()->GetAgent(agent.GetCrowdIndex())->corridor;
    ASSERT_NE(0u, corridor.GetMeshStamp());
    // Setting the mask the agent already has must not touch the stamp, or each repeated assignment
    // would cost a new path.
    agent.SetWalkableMask(0xFFFFFFFFu);
    EXPECT_NE(0u, corridor.GetMeshStamp());
    // A new mask clears the stamp and also reaches the crowd's filter parameters.
    agent.SetWalkableMask(0x7u);
    EXPECT_EQ(0u, corridor.GetMeshStamp());
    EXPECT_EQ(0x7u, Manager().GetCrowd()->GetAgent(agent.GetCrowdIndex())->params.includeMask);
}

TEST_F(NavMeshAgentTest, APathCopiedFromOneAgentIsFollowedByAnother)
{
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 2.5f)));
    EXPECT_FLOAT_EQ(3.5f, agent.GetDestination().x); // pending: the stored destination
    Step(agent);
    ASSERT_TRUE(agent.HasPath());
    EXPECT_FALSE(agent.IsPathStale());
    EXPECT_EQ(agent.GetPathEndPosition(), agent.GetDestination());
    NavMeshPath path;
    // The same agent plays both parts: its path is copied out, its own is reset, and the copy is
    // handed back to it.
    agent.CopyPathTo(path);
    ASSERT_GT(path.polygonCount, 1);
    EXPECT_EQ(NavMeshPath::kComplete, path.status);
    EXPECT_FLOAT_EQ(2.5f, path.end.z);

    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    // A path with polygons but an invalid status must be refused, and the refusal must leave the
    // agent without a path.
    NavMeshPath invalid = path;
    invalid.status = NavMeshPath::kInvalid;
    EXPECT_FALSE(agent.SetPath(invalid));
    EXPECT_FALSE(agent.HasPath());
    ASSERT_TRUE(agent.SetPath(path));
    // Unlike a destination, a path that is handed over needs no search, so it counts at once,
    // without a Step in between.
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(0, agent.GetPathStatus());
    EXPECT_FLOAT_EQ(2.5f, agent.GetPathEndPosition().z);
    Step(agent, 30);
    EXPECT_NEAR(3.5f, agent.GetNextPosition().x, 1e-3f);
    EXPECT_NEAR(2.5f, agent.GetNextPosition().z, 1e-3f);

    // Moving the next position moves the crowd agent, not the transform.
    agent.SetUpdatePosition(false);
    // With position updates off the two places drift apart: the crowd agent jumps to 1.5 while the
    // transform stays at 3.5, where the walk ended.
    agent.SetNextPosition(Vector3f(1.5f, 0, 1.5f));
    EXPECT_NEAR(1.5f, agent.GetNextPosition().x, 1e-3f);
    EXPECT_NEAR(3.5f, TransformOf(agent).GetPosition().x, 1e-3f);
}

TEST_F(NavMeshAgentTest, TheHeadingTurnsAtTheAngularSpeedAndTransformMovesReachTheCrowd)
{
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    agent.SetAngularSpeed(90.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f))); // along +x: a quarter turn from +z
    Step(agent);
    ASSERT_GT(agent.GetVelocity().x, 0.1f);
    // Angles here are in radians: 90 degrees a second is about 1.571, so one frame of 0.1 seconds
    // turns 0.157 and two turn 0.314. Both are far below the full quarter turn, so the speed limit
    // is what shows.
    const float quarterTurnPerSecond = 3.14159265f / 2.0f;
    EXPECT_NEAR(quarterTurnPerSecond * 0.1f, QuaternionToEuler(TransformOf(agent).GetRotation()).y, 1e-4f);
    Step(agent);
    EXPECT_NEAR(quarterTurnPerSecond * 0.2f, QuaternionToEuler(TransformOf(agent).GetRotation()).y, 1e-4f);
    agent.Stop(true); // the heading holds while stopped with velocity cleared
    Step(agent);
    EXPECT_NEAR(quarterTurnPerSecond * 0.2f, QuaternionToEuler(TransformOf(agent).GetRotation()).y, 1e-4f);

    const SimAgent& crowdAgent = *Manager().GetCrowd()->GetAgent(agent.GetCrowdIndex());
    TransformOf(agent).SetPosition(Vector3f(2.5f, 0, 2.5f));
    // No Step comes before these checks: a change to the transform reaches the crowd at once, even
    // though Stop(true) has turned off updates the other way.
    EXPECT_FLOAT_EQ(2.5f, crowdAgent.position[0]);
    EXPECT_FLOAT_EQ(2.5f, crowdAgent.position[2]);
    TransformOf(agent).SetLocalScale(Vector3f(1, 1, 3));
    // The radius is scaled by the larger of the x and z scales: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(1.5f, crowdAgent.params.radius);
}

TEST_F(NavMeshAgentTest, MeshQueriesStartAtTheCorridorPositionAndSamplingStopsAtAnExcludedPolygon)
{
    // The right half of the room carries flag 2.
    GridDesc desc;
    desc.flags = [](int gx, int) { return gx >= 2 ? 2u : 1u; };
    UseSceneMesh(desc);
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f)));
    Step(agent);
    const Vector3f at = agent.GetNextPosition();
    NavMeshQueryHit hit;

    // The result tells whether the walk along the path was cut short by a polygon outside the
    // mask. Covering the whole distance asked for gives false, and the hit then holds the point
    // reached, here the agent's own position.
    EXPECT_FALSE(agent.SamplePathPosition(~0u, 0.0f, hit));
    EXPECT_EQ(at, hit.position);
    EXPECT_EQ(1u, hit.mask);
    EXPECT_FALSE(agent.SamplePathPosition(~0u, 1.0f, hit)); // stops one unit along the path
    EXPECT_NEAR(at.x + 1.0f, hit.position.x, 1e-4f);
    EXPECT_EQ(1.0f, hit.distance);
    // Flags change between cells 1 and 2, at x = 2, so the walk ends there after 2 - at.x, well
    // before the 10 units asked for.
    EXPECT_TRUE(agent.SamplePathPosition(1u, 10.0f, hit)); // the flag-2 half is outside the mask
    EXPECT_NEAR(2.0f, hit.position.x, 1e-3f);
    EXPECT_NEAR(2.0f - at.x, hit.distance, 1e-3f);
    EXPECT_TRUE(agent.SamplePathPosition(2u, 10.0f, hit)); // the agent's own polygon is outside it
    EXPECT_EQ(0.0f, hit.distance);

    // The room ends at z = 4, so a ray aimed at z = 10 is stopped there.
    EXPECT_TRUE(agent.Raycast(Vector3f(at.x, 0, 10.0f), hit));
    EXPECT_NEAR(4.0f, hit.position.z, 1e-3f);
    EXPECT_TRUE(agent.FindClosestEdge(hit));
    // The nearest walls are x = 0 and z = 0, so the distance is the smaller of the two
    // coordinates.
    EXPECT_NEAR(std::min(at.x, at.z), hit.distance, 1e-3f);
    NavMeshPath path;
    EXPECT_GT(agent.CalculatePathInternal(Vector3f(3.5f, 0, 3.5f), path), 1);
    EXPECT_EQ(NavMeshPath::kComplete, path.status);
}

TEST_F(NavMeshAgentTest, LinkDataAheadAndUnderTheAgentAndSwitchingTheLinkBeingCrossed)
{
    // Two strips joined only by a link from (0.5, 0.5) to (3.5, 0.5).
    GridDesc desc;
    desc.open = [](int gx, int) { return gx == 0 || gx == 3; };
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, 0.5f, true, 0xff});
    UseSceneMesh(desc);
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 2.5f));
    // With automatic crossing on, the agent would go over the link by itself and could not be
    // caught waiting at its start.
    agent.SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 2.5f)));
    Step(agent);
    OffMeshLinkData data;
    // One frame in, the agent has a path but is still on its strip, so the link shows up as the
    // next one and not as the current one.
    EXPECT_FALSE(agent.GetCurrentOffMeshLinkData(data));
    ASSERT_TRUE(agent.GetNextOffMeshLinkData(data));
    EXPECT_EQ(1, data.valid);
    EXPECT_EQ(1, data.activated);
    EXPECT_EQ(0, data.userData);
    EXPECT_NEAR(0.5f, data.startPosition.x, 1e-3f);
    EXPECT_NEAR(3.5f, data.endPosition.x, 1e-3f);

    int frames = 0;
    while (!agent.IsOnOffMeshLink() && frames++ < 40)
        Step(agent);
    ASSERT_TRUE(agent.IsOnOffMeshLink()); // held at the link's start until completed
    ASSERT_TRUE(agent.GetCurrentOffMeshLinkData(data));
    EXPECT_NEAR(3.5f, data.endPosition.x, 1e-3f);
    agent.ActivateCurrentOffMeshLink(false); // no component bound: through the scene's settings
    UInt16 state = 0;
    // The state is read from the mesh itself, by the reference that UseSceneMesh kept.
    Manager().GetTiledNavMesh()->GetOffMeshLinkState(m_OffMeshRefs[0], &state);
    EXPECT_FALSE(state & kOffMeshLinkActivated);
    // The link is switched on again before the crossing is completed. Completing it then lets the
    // agent go on to the far strip.
    agent.ActivateCurrentOffMeshLink(true);
    agent.CompleteOffMeshLink();
    Step(agent, 30);
    EXPECT_FALSE(agent.IsOnOffMeshLink());
    EXPECT_NEAR(3.5f, agent.GetNextPosition().x, 0.05f);
    // With no link ahead the call fails and also clears the data, which still held a valid link
    // from before.
    EXPECT_FALSE(agent.GetNextOffMeshLinkData(data));
    EXPECT_EQ(0, data.valid);
}

TEST_F(NavMeshAgentTest, FieldsAreStoredInTheirStreamOrder)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(0, 0, 0));
    TypeTree tree;
    GenerateTypeTree(agent, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    const std::vector<std::string> expected = {"m_Radius",
                                               "m_Speed",
                                               "m_Acceleration",
                                               "avoidancePriority",
                                               "m_AngularSpeed",
                                               "m_StoppingDistance",
                                               "m_AutoTraverseOffMeshLink",
                                               "m_AutoBraking",
                                               "m_AutoRepath",
                                               "m_Height",
                                               "m_BaseOffset",
                                               "m_WalkableMask",
                                               "m_ObstacleAvoidanceType"};
    // Inherited fields come first in the tree, so just the last 13 names are compared; the size
    // check keeps the iterator arithmetic in range. Stored data follows this order, so moving or
    // renaming a field, including the one without the m_ prefix, changes the format.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(names.end() - expected.size(), names.end()));
}

TEST_F(NavMeshAgentTest, WarpRejoinsTheCrowdWhereTheTransformLands)
{
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3f(3.5f, 0, 0.5f)));
    ASSERT_TRUE(agent.Warp(Vector3f(2.5f, 0, 3.5f)));
    ASSERT_GE(agent.GetCrowdIndex(), 0);
    // Looked up after the warp, since the agent leaves the crowd and joins it again and may get
    // another index.
    const SimAgent& crowdAgent = *Manager().GetCrowd()->GetAgent(agent.GetCrowdIndex());
    EXPECT_FLOAT_EQ(2.5f, crowdAgent.position[0]);
    EXPECT_FLOAT_EQ(3.5f, crowdAgent.position[2]);
    EXPECT_FALSE(agent.HasPath()); // the request did not come along
    // A warp to a place without mesh returns false, yet the transform has moved and the agent has
    // left the crowd.
    EXPECT_FALSE(agent.Warp(Vector3f(50, 0, 50)));
    EXPECT_EQ(-1, agent.GetCrowdIndex());
    EXPECT_EQ(Vector3f(50, 0, 50), TransformOf(agent).GetPosition());
}

TEST_F(NavMeshAgentTest, RemainingDistanceIsInfiniteWhileThePathEndIsBeyondTheCorners)
{
    // A corridor that winds back and forth: far more than four corners to the end.
    GridDesc desc;
    desc.cellsPerTile = 8;
    // Rows 1 and 5 are open just at column 7 and row 3 just at column 0, so the way goes right,
    // left, right and left again, around six wall corners, before it reaches the end.
    desc.open = [](int gx, int gz) { return !((gz == 1 || gz == 5) && gx < 7) && !(gz == 3 && gx > 0); };
    UseMesh(desc);
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3f(0.5f, 0, 7.5f)));
    Step(agent);
    ASSERT_TRUE(agent.HasPath());
    const SimAgent& crowdAgent = *Manager().GetCrowd()->GetAgent(agent.GetCrowdIndex());
    // Guards the index below. The last corner known lacks the end flag, so the rest of the way
    // cannot be measured and the distance is infinite.
    ASSERT_GT(crowdAgent.cornerCount, 0);
    EXPECT_EQ(0, crowdAgent.cornerFlags[crowdAgent.cornerCount - 1] & kStraightPathEnd);
    EXPECT_EQ(kInf, agent.GetRemainingDistance());
}

TEST_F(NavMeshAgentTest, SettersClampAndReachTheCrowdWithTheTransformScale)
{
    UseMesh(GridDesc());
    NavMeshAgent& agent = MakeAgent(Vector3f(1.5f, 0, 1.5f));
    // The negative z scale shows that the size of a scale counts and not its sign: the horizontal
    // factor is 2, from 2 and -1, and the height factor is 3.
    TransformOf(agent).SetLocalScale(Vector3f(2, 3, -1));
    agent.SetRadius(-1.0f);
    agent.SetHeight(0.0f);
    agent.SetSpeed(1e20f);
    agent.SetAcceleration(-2.0f);
    agent.SetAngularSpeed(std::nanf(""));
    agent.SetAvoidancePriority(150);
    // Sizes have a small lower limit instead of 0, the speed is capped at 1e15, and a negative
    // acceleration or an angular speed that is not a number becomes 0.
    EXPECT_FLOAT_EQ(0.00001f, agent.GetRadius());
    EXPECT_FLOAT_EQ(0.00001f, agent.GetHeight());
    EXPECT_EQ(1e15f, agent.GetSpeed());
    EXPECT_EQ(0.0f, agent.GetAcceleration());
    EXPECT_EQ(0.0f, agent.GetAngularSpeed());
    EXPECT_EQ(99, agent.GetAvoidancePriority());

    agent.SetRadius(0.25f);
    agent.SetHeight(1.0f);
    agent.SetAvoidancePriority(-5);
    const SimAgentParams& params = Manager().GetCrowd()->GetAgent(agent.GetCrowdIndex())->params;
    EXPECT_FLOAT_EQ(0.5f, params.radius); // × the larger horizontal scale
    EXPECT_FLOAT_EQ(3.0f, params.height);
    // The crowd holds 99 after a priority of -5, so a negative value does not turn into 0.
    EXPECT_EQ(99, params.priority);
    EXPECT_EQ(kAgentSeparation | kAgentOptimiseVisibility | kAgentOptimiseTopology | kAgentAvoidance |
                  kAgentTraverseLinks | kAgentBraking,
              params.updateFlags);
    // Converting to a base class can change the address, so the pointer is compared in the type
    // the crowd knows its owner by.
    EXPECT_EQ(static_cast<CrowdAgentOwner*>(&agent), params.userData);

    // Without bounds to size it by, a smart reset takes the default size and puts the base back.
    agent.SetBaseOffset(0.5f);
    agent.SmartReset();
    EXPECT_EQ(0.5f, agent.GetRadius());
    EXPECT_EQ(2.0f, agent.GetHeight());
    EXPECT_EQ(0.0f, agent.GetBaseOffset());
    // The default radius of 0.5 is scaled by 2 again, so the reset has reached the crowd too.
    EXPECT_FLOAT_EQ(1.0f, params.radius);
}
} // namespace
