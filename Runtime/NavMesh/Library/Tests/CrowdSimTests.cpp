/*
 * Tests how the crowd keeps its agents, obstacles and move requests, mostly without stepping the
 * simulation. A world is built on a grid room, agents are added by position, and a move request is
 * queued until UpdatePathRequests searches for a path and installs it in the agent's corridor. The
 * tests therefore look at the state before and after that call. Indices returned by the add
 * functions are stable handles, and the tests check that they survive growth and removal.
 */
#include "Runtime/NavMesh/Library/Tests/CrowdTestSupport.h"

using namespace navtest;

TEST(CrowdSim, FifthAgentDoublesTheCapacityKeepingAgents)
{
    CrowdWorld w(OpenRoom(8), 4);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(i, w.Add(0.5f + float(i), 0.5f, kAgentAvoidance));
    // The temporary vector lives until the end of this statement. The velocity is read again after
    // the growth below, so it has to be kept by value.
    w.crowd.SetAgentVelocity(2, std::vector<float>{1, 0, 2}.data());
    EXPECT_EQ(4, w.crowd.GetMaxAgents());
    EXPECT_EQ(4, w.Add(4.5f, 4.5f, kAgentAvoidance));
    EXPECT_EQ(8, w.crowd.GetMaxAgents());
    for (int i = 0; i < 4; i++)
    {
        const SimAgent* agent = w.crowd.GetAgent(i);
        ASSERT_TRUE(agent->active);
        EXPECT_EQ(0.5f + float(i), agent->position[0]);
        EXPECT_EQ(1, agent->corridor.GetPathCount());
        // The corridor must move along with its agent when storage grows: agent i still stands on
        // cell (i, 0).
        EXPECT_EQ(w.grid.RefAt(i, 0), agent->corridor.GetFirstPoly());
    }
    EXPECT_EQ(2.0f, w.crowd.GetAgent(2)->velocity[2]);
    EXPECT_FALSE(w.crowd.GetAgent(5)->active);
    // With a capacity of 8, index 5 is an unused slot that can still be read, while index 8 is the
    // first out of range and gives null.
    EXPECT_EQ(nullptr, w.crowd.GetAgent(8));
    // Off the mesh: no polygon within the half extents.
    EXPECT_EQ(-1, w.Add(50.0f, 50.0f, 0));
}

TEST(CrowdSim, ObstacleSlotsAreReusedAndStayInTheGrid)
{
    CrowdWorld w(OpenRoom(8));
    EXPECT_EQ(0, w.crowd.AddObstacle());
    EXPECT_EQ(1, w.crowd.AddObstacle());
    EXPECT_EQ(2, w.crowd.AddObstacle());
    w.crowd.RemoveObstacle(0);
    // Removing a free slot or one that was never handed out has no effect, so the count goes from
    // 3 to 2 just once.
    w.crowd.RemoveObstacle(0);
    w.crowd.RemoveObstacle(7);
    EXPECT_EQ(2, w.crowd.GetObstacleCount());

    // Slot 2 stays movable and in the grid: an avoiding agent next to it lists it.
    const int agent = w.Add(4.5f, 4.5f, kAgentAvoidance);
    const float beside[3] = {5.0f, 0, 4.5f};
    // Slot 2 is now equal to the obstacle count. Slots have to be checked against the capacity,
    // since a check against the count would reject this live obstacle.
    w.crowd.SetObstaclePosition(2, beside);
    w.crowd.SetObstacleShape(2, 0.4f, 2.0f);
    RecordingTimer timer;
    w.crowd.Update(0.1f, nullptr, timer);
    const SimAgent* a = w.crowd.GetAgent(agent);
    ASSERT_EQ(1, a->neighbourCount);
    EXPECT_EQ(1 + 2, a->neighbours[0].id); // active count + slot
    EXPECT_LT(a->position[0], 4.5f);       // pushed away from it

    // The freed slot 0 is filled before a new one is taken. Slot 3 then fills the capacity of 4,
    // and the next obstacle doubles it to 8.
    EXPECT_EQ(0, w.crowd.AddObstacle());
    EXPECT_EQ(3, w.crowd.AddObstacle());
    EXPECT_EQ(4, w.crowd.GetObstacleCapacity());
    EXPECT_EQ(4, w.crowd.AddObstacle());
    EXPECT_EQ(8, w.crowd.GetObstacleCapacity());
    EXPECT_EQ(5, w.crowd.GetObstacleCount());
    // The shape set before the growth is still there afterwards.
    EXPECT_EQ(0.4f, w.crowd.GetObstacle(2)->radius);
}

TEST(CrowdSim, PathRequestsQueueWaitAndInstall)
{
    CrowdWorld w(OpenRoom(12), 16);
    std::vector<int> agents;
    for (int i = 0; i < 9; i++)
        agents.push_back(w.Add(0.5f, 0.5f + float(i), 0));
    // Two requests in one frame: one request, with the second target.
    ASSERT_TRUE(w.MoveTo(agents[0], 5.5f, 5.5f));
    ASSERT_TRUE(w.MoveTo(agents[0], 3.5f, 0.5f));
    EXPECT_EQ(1, w.crowd.GetRequestCount());
    EXPECT_EQ(3.5f, w.crowd.FindRequest(agents[0])->targetPoint[0]);
    // Short paths: all eight searches finish within one update's budget.
    for (int i = 1; i < 9; i++)
        ASSERT_TRUE(w.MoveTo(agents[i], 3.5f, 0.5f + float(i)));
    const float nowhere[3] = {0, 0, 0};
    // A target without a polygon is refused, and the request already queued for this agent stays
    // as it was.
    EXPECT_FALSE(w.crowd.RequestMoveTarget(agents[0], 0, nowhere));
    // The agent counts as walking from the moment of the request, before it has a path.
    EXPECT_EQ(kSimAgentWalking, w.crowd.GetAgent(agents[8])->state);

    w.crowd.UpdatePathRequests();
    // Eight slots: the ninth request still waits for one; the others were installed.
    ASSERT_EQ(1, w.crowd.GetRequestCount());
    EXPECT_EQ(kPathRequestWaiting, w.crowd.FindRequest(agents[8])->state);
    EXPECT_TRUE(w.crowd.GetAgent(agents[8])->pendingRequest);
    const Corridor& first = w.crowd.GetAgent(agents[0])->corridor;
    EXPECT_EQ(w.grid.RefAt(3, 0), first.GetLastPoly());
    // Cells (0, 0) to (3, 0) in a straight row make four polygons, which also shows that the first
    // target at (5.5, 5.5) was replaced.
    EXPECT_EQ(4, first.GetPathCount());
    EXPECT_EQ(3.5f, first.GetTarget()[0]);
    EXPECT_FALSE(first.GetFlags() & kCorridorPartial);

    // The first update freed the search slots, so the waiting request gets one now and is finished
    // in the same call.
    w.crowd.UpdatePathRequests();
    EXPECT_EQ(0, w.crowd.GetRequestCount());
    EXPECT_EQ(w.grid.RefAt(3, 8), w.crowd.GetAgent(agents[8])->corridor.GetLastPoly());
    EXPECT_FALSE(w.crowd.GetAgent(agents[8])->pendingRequest);
}

TEST(CrowdSim, UnreachableTargetGivesAPartialCorridorEndingNearIt)
{
    GridDesc desc;
    desc.cellsPerTile = 8;
    desc.open = [](int gx, int) { return gx != 4; }; // a wall splits the room
    CrowdWorld w(desc);
    const int agent = w.Add(0.5f, 0.5f, 0);
    ASSERT_TRUE(w.MoveTo(agent, 6.5f, 2.5f));
    w.crowd.UpdatePathRequests();
    const Corridor& corridor = w.crowd.GetAgent(agent)->corridor;
    EXPECT_TRUE(corridor.GetFlags() & kCorridorPartial);
    // Column 4 is closed, so the search ends in cell (3, 2), the reachable one nearest the target.
    // The target is then pulled to that cell's edge at x = 4, keeping z = 2.5.
    EXPECT_EQ(w.grid.RefAt(3, 2), corridor.GetLastPoly());
    EXPECT_FLOAT_EQ(4.0f, corridor.GetTarget()[0]);
    EXPECT_FLOAT_EQ(2.5f, corridor.GetTarget()[2]);
}

TEST(CrowdSim, AdjustWithoutRequestSlidesTheTargetAtOnce)
{
    CrowdWorld w(OpenRoom(8));
    const int agent = w.Add(0.5f, 0.5f, 0);
    ASSERT_TRUE(w.MoveTo(agent, 6.5f, 0.5f));
    w.crowd.UpdatePathRequests();
    const float moved[3] = {6.5f, 0, 1.5f};
    ASSERT_TRUE(w.crowd.AdjustMoveTarget(agent, w.RefAt(moved), moved));
    // The first request is already finished, so this one needs no search: one update moves the
    // corridor's end from cell (6, 0) to (6, 1) and clears the request.
    EXPECT_EQ(kPathRequestAdjustOnly, w.crowd.FindRequest(agent)->state);
    w.crowd.UpdatePathRequests();
    EXPECT_EQ(0, w.crowd.GetRequestCount());
    const Corridor& corridor = w.crowd.GetAgent(agent)->corridor;
    EXPECT_EQ(1.5f, corridor.GetTarget()[2]);
    EXPECT_EQ(w.grid.RefAt(6, 1), corridor.GetLastPoly());
}

TEST(CrowdSim, SetAgentPathInstallsFromTheAgentsPolygonOrFallsBack)
{
    GridDesc desc = OpenRoom(4);
    // Cell (1, 1) has flag 2 and the agent's include mask is 1. They share no bit, so the cell is
    // closed to this agent but not to others.
    desc.flags = [](int gx, int gz) { return gx == 1 && gz == 1 ? 2u : 1u; };
    CrowdWorld w(desc);
    SimAgentParams params = AgentParams(0);
    params.includeMask = 1; // cell (1, 1) is closed to it
    const float at[3] = {0.5f, 0, 0.5f};
    const int agent = w.crowd.AddAgent(at, params);
    // This reference stays valid because no further agent is added, so the agent storage does not
    // grow.
    const SimAgent& a = *w.crowd.GetAgent(agent);
    const float target[3] = {2.5f, 0, 0.5f};
    struct Case
    {
        const char* name;
        std::vector<PolyRef> path;
        float pathStart[3];
        bool walking;
        int count;
    } const cases[] = {
        {"from the agent's polygon",
         {w.grid.RefAt(0, 0), w.grid.RefAt(1, 0), w.grid.RefAt(2, 0)},
         {0.5f, 0, 0.5f},
         true,
         3},
        // Starting one polygon ahead: the corridor is moved back to the agent and reaches its polygon.
        {"from the next polygon", {w.grid.RefAt(1, 0), w.grid.RefAt(2, 0)}, {1.5f, 0, 0.5f}, true, 3},
        {"empty", {}, {0.5f, 0, 0.5f}, false, 1},
        {"through a closed polygon",
         {w.grid.RefAt(0, 0), w.grid.RefAt(1, 1), w.grid.RefAt(2, 0)},
         {0.5f, 0, 0.5f},
         false,
         1},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an idle agent, so a rejected path cannot pass by leaving the
        // previous case's corridor in place.
        w.crowd.ResetAgentPath(agent);
        w.crowd.SetAgentPath(agent, c.pathStart, target, c.path.data(), int(c.path.size()), false);
        EXPECT_EQ(c.walking ? kSimAgentWalking : kSimAgentIdle, a.state) << c.name;
        EXPECT_EQ(c.count, a.corridor.GetPathCount()) << c.name;
        EXPECT_EQ(w.grid.RefAt(0, 0), a.corridor.GetFirstPoly()) << c.name;
        // A rejected path leaves a corridor of just the agent's own polygon, without the valid
        // flag.
        EXPECT_EQ(c.walking, (a.corridor.GetFlags() & kCorridorValid) != 0) << c.name;
        if (c.walking)
        {
            EXPECT_EQ(1, a.cornerCount) << c.name;
            // The installed path is straight, so the target is the one corner, and it is ready
            // before the first step.
            EXPECT_EQ(2.5f, a.cornerPoints[0]) << c.name;
        }
    }
}
