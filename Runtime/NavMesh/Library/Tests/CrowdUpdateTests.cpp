/*
 * Steps the whole crowd and checks what comes out: phase order, neighbour choice, braking, link
 * traversal, and a crossing of fifty agents. Each test queues its moves first and then calls
 * Update, which also works off the path requests, so no separate request call is needed. Results
 * are read from the agents after a step, often by exact comparison, because equal input must give
 * equal floats. Link tests drive the agent through the states walking, waiting at the link, on the
 * link and walking again, by changing the link's flags on the mesh between steps.
 */
#include "Runtime/NavMesh/Library/Tests/CrowdTestSupport.h"

#include "Runtime/NavMesh/Library/NavMeshGeometry.h"

#include <cstring>

using namespace navtest;

namespace
{
// kAgentTraverseLinks is left out, since the crossing room has no links.
const UInt8 kCrowdFlags = kAgentAnticipateTurns | kAgentAvoidance | kAgentSeparation |
                          kAgentOptimiseVisibility | kAgentOptimiseTopology | kAgentBraking;

// The timer is created with reporting off, so these steps record no phases.
void Step(CrowdSim& crowd, int steps = 1, float dt = 0.1f)
{
    RecordingTimer timer;
    for (int i = 0; i < steps; i++)
        crowd.Update(dt, nullptr, timer);
}

// Neighbour ids are positions in the list of active agents, not agent indices. The two agree in
// these tests as long as each agent added is active. Ids from the active count upwards stand for
// obstacles.
bool Lists(const SimAgent& agent, int activeIndex)
{
    for (int k = 0; k < agent.neighbourCount; k++)
    {
        if (agent.neighbours[k].id == activeIndex)
            return true;
    }
    return false;
}
} // namespace

TEST(CrowdUpdate, NoActiveAgentLeavesRequestsAlone)
{
    CrowdWorld w(OpenRoom(4));
    const int agent = w.Add(0.5f, 0.5f, 0);
    ASSERT_TRUE(w.MoveTo(agent, 3.5f, 3.5f));
    // Clearing the field directly, instead of removing the agent, keeps its request in the queue.
    // The update must then return before it handles requests or reports a phase, even with
    // reporting on.
    w.crowd.GetAgent(agent)->active = 0;
    RecordingTimer timer(true);
    w.crowd.Update(0.1f, nullptr, timer);
    EXPECT_EQ(1, w.crowd.GetRequestCount());
    EXPECT_TRUE(timer.events.empty());
}

TEST(CrowdUpdate, PhasesAreReportedInOrderOnlyWhileEnabled)
{
    CrowdWorld w(OpenRoom(4));
    const int agent = w.Add(0.5f, 0.5f, kAgentAvoidance);
    ASSERT_TRUE(w.MoveTo(agent, 3.5f, 3.5f));
    RecordingTimer timer(true);
    w.crowd.Update(0.1f, nullptr, timer);
    // A negative number closes the phase of the same value. Phases nest: 4 and 5 run inside 3, and
    // 2 runs inside 1. Phase 7 is reported twice, as two separate spans.
    const std::vector<int> expected = {6, -6, 3, 4, -4, 5, -5, -3, 7, -7, 1, 2, -2, -1, 8, -8, 7, -7};
    EXPECT_EQ(expected, timer.events);

    // The step is the same with reporting off.
    CrowdWorld quiet(OpenRoom(4));
    const int other = quiet.Add(0.5f, 0.5f, kAgentAvoidance);
    ASSERT_TRUE(quiet.MoveTo(other, 3.5f, 3.5f));
    RecordingTimer silent(false);
    quiet.crowd.Update(0.1f, nullptr, silent);
    EXPECT_TRUE(silent.events.empty());
    // Compares the bytes, so even a difference in the last bit caused by reporting would fail.
    EXPECT_EQ(0, std::memcmp(w.crowd.GetAgent(agent)->position, quiet.crowd.GetAgent(other)->position,
                             sizeof(float) * 3));
}

TEST(CrowdUpdate, SmallerPriorityValueYieldsAndIsNotListed)
{
    CrowdWorld w(OpenRoom(8));
    const int yielding = w.Add(3.5f, 4.0f, kAgentAvoidance, 0.3f, 2.0f, 10);
    const int keeping = w.Add(4.5f, 4.0f, kAgentAvoidance, 0.3f, 2.0f, 20);
    ASSERT_TRUE(w.MoveTo(yielding, 7.5f, 4.0f));
    ASSERT_TRUE(w.MoveTo(keeping, 0.5f, 4.0f));
    // Closing at 2 m/s over a 0.4 m gap: 0.2 s to contact.
    w.crowd.SetAgentVelocity(yielding, std::vector<float>{1, 0, 0}.data());
    w.crowd.SetAgentVelocity(keeping, std::vector<float>{-1, 0, 0}.data());
    Step(w.crowd);
    // Avoidance is one-sided here: the agent with priority 10 lists the one with 20 and has to go
    // round it, while the other does not list it in return.
    EXPECT_TRUE(Lists(*w.crowd.GetAgent(yielding), 1));
    EXPECT_FALSE(Lists(*w.crowd.GetAgent(keeping), 0));
}

// Two agents at the same point with the same goal have no direction between them to separate
// along. Their order breaks the tie: heading towards +x, the first goes to smaller z and the
// second to larger z.
TEST(CrowdUpdate, CoincidentAgentsPartSidewaysByIndex)
{
    CrowdWorld w(OpenRoom(8));
    const int a = w.Add(2.5f, 4.0f, kAgentAvoidance);
    const int b = w.Add(2.5f, 4.0f, kAgentAvoidance);
    ASSERT_TRUE(w.MoveTo(a, 7.5f, 4.0f));
    ASSERT_TRUE(w.MoveTo(b, 7.5f, 4.0f));
    Step(w.crowd);
    const float za = w.crowd.GetAgent(a)->position[2], zb = w.crowd.GetAgent(b)->position[2];
    EXPECT_LT(za, 4.0f);
    EXPECT_GT(zb, 4.0f);
}

TEST(CrowdUpdate, BrakingStopsExactlyOnTheGoal)
{
    CrowdWorld w(OpenRoom(8));
    const int agent = w.Add(1.5f, 1.5f, kAgentBraking | kAgentAvoidance);
    ASSERT_TRUE(w.MoveTo(agent, 5.25f, 1.75f));
    const SimAgent* a = w.crowd.GetAgent(agent);
    int steps = 0;
    // The exact comparison is intended. 5.25 and 1.75 have exact float values, and braking must
    // land on the goal rather than near it. The limit of 100 steps, 10 seconds, ends the loop if
    // it never does.
    while ((a->position[0] != 5.25f || a->position[2] != 1.75f) && steps < 100)
    {
        Step(w.crowd);
        steps++;
    }
    ASSERT_LT(steps, 100);
    EXPECT_EQ(0.0f, a->velocity[0]);
    EXPECT_EQ(0.0f, a->velocity[2]);
    EXPECT_EQ(1, a->corridor.GetPathCount());
    EXPECT_EQ(w.grid.RefAt(5, 1), a->corridor.GetFirstPoly());
    // It stays there.
    Step(w.crowd, 3);
    EXPECT_EQ(5.25f, a->position[0]);
    EXPECT_EQ(0.0f, a->velocity[0]);
}

TEST(CrowdUpdate, AgentWaitsAtALinkUntilItIsActiveAndFree)
{
    // The U of column 0, row 4 and column 6, with an off-mesh link across its mouth.
    GridDesc desc;
    desc.cellsPerTile = 7;
    desc.open = [](int gx, int gz) { return gx == 0 || gx == 6 || gz == 4; };
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 0.5f, false, 0xff});
    CrowdWorld w(desc);
    const PolyRef link = w.grid.offMeshRef[0];
    const int agent = w.Add(0.5f, 1.5f, kAgentTraverseLinks);
    ASSERT_TRUE(w.MoveTo(agent, 6.5f, 1.5f));
    // The link is occupied before the first step, when the path is searched. The path still uses
    // it, and the agent is held at the entry instead of being sent round the U.
    w.mesh->SetOffMeshLinkOccupied(link, true);
    const SimAgent* a = w.crowd.GetAgent(agent);
    for (int i = 0; i < 30 && a->state != kSimAgentWaitingAtLink; i++)
        Step(w.crowd);
    ASSERT_EQ(kSimAgentWaitingAtLink, a->state);
    Step(w.crowd, 3);
    EXPECT_EQ(kSimAgentWaitingAtLink, a->state);
    EXPECT_EQ(0.0f, a->desiredSpeed);

    // Now the link is free but switched off. One condition alone is not enough, so the agent keeps
    // waiting.
    w.mesh->SetOffMeshLinkOccupied(link, false);
    w.mesh->SetOffMeshLinkActivated(link, false);
    Step(w.crowd);
    EXPECT_EQ(kSimAgentWaitingAtLink, a->state);

    w.mesh->SetOffMeshLinkActivated(link, true);
    Step(w.crowd);
    EXPECT_EQ(kSimAgentOnLink, a->state);
    UInt16 state = 0;
    w.mesh->GetOffMeshLinkState(link, &state);
    // Entering the link marks it occupied, which holds back other agents until the traversal ends
    // and clears the mark.
    EXPECT_TRUE(state & kOffMeshLinkOccupied);

    for (int i = 0; i < 30 && a->state == kSimAgentOnLink; i++)
        Step(w.crowd);
    EXPECT_EQ(kSimAgentWalking, a->state);
    w.mesh->GetOffMeshLinkState(link, &state);
    EXPECT_FALSE(state & kOffMeshLinkOccupied);
    EXPECT_GT(a->position[0], 6.0f);
}

namespace
{
// 50 agents in two groups of 25 swap the sides of a 24 × 12 room. Returns every position of every
// step, for comparing runs.
std::vector<float> RunCrossing(int* allocations)
{
    GridDesc desc;
    desc.tilesX = 2;
    desc.cellsPerTile = 12;
    CrowdWorld w(desc);
    const float radius = 0.3f;
    std::vector<int> agents;
    std::vector<float> targets;
    for (int group = 0; group < 2; group++)
    {
        for (int i = 0; i < 25; i++)
        {
            const float x = 2.0f + float(i % 5) * 0.9f;
            // Rows of one group are 1.3 apart and the second group is shifted by 0.6, so opposing
            // rows lie exactly two radii apart and have to make way for each other.
            const float z = 3.0f + float(i / 5) * 1.3f + float(group) * 0.6f;
            const float from = group == 0 ? x : 24.0f - x;
            const float to = group == 0 ? 24.0f - x : x;
            // The world starts with room for 4 agents, so adding 50 makes it grow several times.
            // Only indices are kept here, and agents are looked up again each frame.
            const int agent = w.Add(from, z, kCrowdFlags, radius, 3.0f);
            EXPECT_GE(agent, 0);
            agents.push_back(agent);
            EXPECT_TRUE(w.MoveTo(agent, to, z));
            targets.push_back(to);
            targets.push_back(z);
        }
    }
    std::vector<float> trace;
    const int kFrames = 400;
    int arrivedAt = -1;
    int warmAllocations = 0;
    for (int frame = 0; frame < kFrames && arrivedAt < 0; frame++)
    {
        // Counting starts after the first step, so storage allocated while adding agents, or by
        // that step, is not held against the later ones.
        if (frame == 1)
            warmAllocations = CountingAllocator::Count();
        Step(w.crowd, 1, 1.0f / 30.0f);
        bool arrived = true;
        for (size_t i = 0; i < agents.size(); i++)
        {
            const SimAgent& a = *w.crowd.GetAgent(agents[i]);
            trace.insert(trace.end(), a.position, a.position + 3);
            const float goal[3] = {targets[i * 2], 0.0f, targets[i * 2 + 1]};
            arrived = arrived && NavVDist2D(a.position, goal) < 0.05f;
            // Comparing with earlier agents checks each pair once, 50 × 49 / 2 = 1225 per frame.
            for (size_t j = 0; j < i; j++)
            {
                const SimAgent& b = *w.crowd.GetAgent(agents[j]);
                const float dist = NavVDist2D(a.position, b.position);
                // Agents may overlap by a tenth: centres must stay at least 0.9 × 0.6 = 0.54
                // apart.
                EXPECT_GE(dist, 0.9f * (2.0f * radius))
                    << "frame " << frame << ", agents " << i << " and " << j;
            }
        }
        if (arrived)
            arrivedAt = frame;
    }
    EXPECT_GE(arrivedAt, 0) << "not all agents arrived within " << kFrames << " frames";
    *allocations = CountingAllocator::Count() - warmAllocations;
    return trace;
}
} // namespace

TEST(CrowdUpdate, FiftyAgentsSwapSidesWithoutOverlapIdenticallyAndWithoutAllocating)
{
    int allocations = -1;
    const std::vector<float> first = RunCrossing(&allocations);
    EXPECT_EQ(0, allocations);
    const std::vector<float> second = RunCrossing(&allocations);
    // Each trace ends at the frame of arrival, so equal sizes mean that both runs took equally
    // long. It must hold before memcmp, which reads the first trace's length from both.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), sizeof(float) * first.size()));
}

TEST(CrowdUpdate, WithoutTheTraverseFlagALinkWaitsForCompletion)
{
    GridDesc desc;
    desc.cellsPerTile = 7;
    desc.open = [](int gx, int gz) { return gx == 0 || gx == 6 || gz == 4; };
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 0.5f, false, 0xff});
    CrowdWorld w(desc);
    const PolyRef link = w.grid.offMeshRef[0];
    const int agent = w.Add(0.5f, 2.5f, 0);
    ASSERT_TRUE(w.MoveTo(agent, 6.5f, 1.5f));
    const SimAgent* a = w.crowd.GetAgent(agent);
    Step(w.crowd, 2);
    ASSERT_EQ(kSimAgentWalking, a->state);
    ASSERT_TRUE(a->corridor.GetFlags() & kCorridorValid);
    // A link on the way that closes invalidates the corridor up to it.
    w.mesh->SetOffMeshLinkActivated(link, false);
    Step(w.crowd);
    EXPECT_FALSE(a->corridor.GetFlags() & kCorridorValid);
    w.mesh->SetOffMeshLinkActivated(link, true);
    Step(w.crowd);
    EXPECT_TRUE(a->corridor.GetFlags() & kCorridorValid);

    for (int i = 0; i < 40 && a->state != kSimAgentOnLink; i++)
        Step(w.crowd);
    ASSERT_EQ(kSimAgentOnLink, a->state);
    const float held[3] = {a->position[0], a->position[1], a->position[2]};
    // The agent is held exactly at the traversal's start point. Without the flag the crowd does
    // not move it across, so five more steps change neither its state nor its position.
    EXPECT_EQ(0, std::memcmp(held, w.crowd.GetLinkTraversal(agent)->startPoint, sizeof(held)));
    Step(w.crowd, 5);
    EXPECT_EQ(kSimAgentOnLink, a->state);
    EXPECT_EQ(0, std::memcmp(held, a->position, sizeof(held)));

    // The caller has to end the traversal. This call puts the agent back to walking, frees the
    // link for others and closes the traversal record.
    w.crowd.CompleteLinkTraversal(agent);
    EXPECT_EQ(kSimAgentWalking, a->state);
    UInt16 state = 0;
    w.mesh->GetOffMeshLinkState(link, &state);
    EXPECT_FALSE(state & kOffMeshLinkOccupied);
    EXPECT_FALSE(w.crowd.GetLinkTraversal(agent)->active);
}
