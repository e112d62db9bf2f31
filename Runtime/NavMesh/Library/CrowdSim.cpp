/*
 * Owns the storage of the crowd and the operations through which callers change single agents and
 * obstacles between steps. Agent records, requests, filters and link traversals sit in parallel
 * arrays that share one slot index, and AddAgent grows them together through GrowAgents. Obstacles
 * have their own pair of arrays, doubled by AddObstacle, and either kind of growth rebuilds the
 * neighbour grid to the new capacities. Init must succeed before agents can be added. Growth moves
 * the records, so callers should keep slot indices rather than pointers.
 */
#include "Runtime/NavMesh/Library/CrowdSim.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace
{
// Positional values in the member order of VelocityPlannerParams, so reordering that struct would
// shift them without a compile error. Init copies the set into all planner slots.
const VelocityPlannerParams kDefaultPlannerParams = {0.7f, 0.2f, 0.1f, 0.8f, 1.0f, 0.0f, 2.0f, 0, 7, 3, 3};

// Takes one raw block and constructs the elements in place. T() value-initialises, so a plain
// record such as PathRequest starts zeroed. Returns null when the allocation fails; release the
// array with DeleteCrowdArray and the same n.
template <typename T> T* NewCrowdArray(int n)
{
    void* block = NavMeshAllocate(sizeof(T) * size_t(n));
    if (block == nullptr)
        return nullptr;
    T* array = static_cast<T*>(block);
    for (int i = 0; i < n; i++)
        new (&array[i]) T();
    return array;
}

// Runs the destructors by hand because the block came from NavMeshAllocate, not from new[]. A null
// array is accepted, which lets GrowAgents clean up after a partial failure.
template <typename T> void DeleteCrowdArray(T* array, int n)
{
    if (array == nullptr)
        return;
    for (int i = 0; i < n; i++)
        array[i].~T();
    NavMeshFree(array);
}

// Frees one complete set of per-agent arrays, either the crowd's own or a half-built set in
// GrowAgents. The count n must be the one the arrays were created with.
void DeleteAgentArrays(SimAgent* agents, PathRequest* requests, LayerFilter* filters,
                       LinkTraversal* traversals, SimAgent** active, int n)
{
    DeleteCrowdArray(agents, n);
    DeleteCrowdArray(requests, n);
    DeleteCrowdArray(filters, n);
    DeleteCrowdArray(traversals, n);
    // The active list holds bare pointers into the agent array, so it has no destructors to run.
    NavMeshFree(active);
}
} // namespace

// --- Storage ---

CrowdSim::~CrowdSim()
{
    Purge();
    // Purge leaves the path queue alone, so the destructor releases it separately.
    m_PathQueue.Purge();
}

// Returns the crowd to its empty state. Pointers and counts are reset as well as freed, because
// Init calls this first and may be run again on a used crowd.
void CrowdSim::Purge()
{
    // Needs m_MaxAgents for the destructor loops, so the count is cleared afterwards.
    DeleteAgentArrays(m_Agents, m_Requests, m_Filters, m_Traversals, m_ActiveList, m_MaxAgents);
    m_Agents = nullptr;
    m_Traversals = nullptr;
    m_Filters = nullptr;
    m_Requests = nullptr;
    m_ActiveList = nullptr;
    m_MaxAgents = 0;
    m_RequestCount = 0;
    NeighbourGrid::Destroy(m_Grid);
    m_Grid = nullptr;
    VelocityPlanner::Destroy(m_Planner);
    m_Planner = nullptr;
    NavQuery::Destroy(m_Query);
    m_Query = nullptr;
    NavMeshFree(m_PathResult);
    m_PathResult = nullptr;
    NavMeshFree(m_ObstacleUsed);
    NavMeshFree(m_Obstacles);
    m_ObstacleUsed = nullptr;
    m_Obstacles = nullptr;
    m_ObstacleCapacity = m_ObstacleCount = 0;
    m_VelocitySampleCount = 0;
}

// Builds the crowd from empty. A false return leaves the parts already made in their members,
// where the next Purge finds them. maxAgents must be at least 1, since GrowAgents refuses to grow
// to zero.
bool CrowdSim::Init(int maxAgents, float maxAgentRadius, TiledNavMesh* mesh, int pathIterationBudget)
{
    Purge();
    m_Mesh = mesh;
    m_PathIterationBudget = pathIterationBudget;
    // The search box scales with the largest agent: a radius of 0.5 gives half extents of 1.0,
    // 0.75 and 1.0.
    m_QueryHalfExtents[0] = m_QueryHalfExtents[2] = 2.0f * maxAgentRadius;
    m_QueryHalfExtents[1] = 1.5f * maxAgentRadius;
    m_Planner = VelocityPlanner::Create();
    if (m_Planner == nullptr || !m_Planner->Init(SimAgent::kMaxNeighbours, WallCache::kMaxSegments))
        return false;
    for (VelocityPlannerParams& params : m_PlannerParams)
        params = kDefaultPlannerParams;
    m_PathResult = static_cast<PolyRef*>(NavMeshAllocate(sizeof(PolyRef) * kMaxPathResult));
    if (m_PathResult == nullptr || !m_PathQueue.Init(kMaxPathResult, kQueueSearchNodes, mesh))
        return false;
    m_ObstacleUsed = static_cast<UInt8*>(NavMeshAllocate(kInitialObstacles));
    m_Obstacles = static_cast<CrowdObstacle*>(NavMeshAllocate(sizeof(CrowdObstacle) * kInitialObstacles));
    // A failed obstacle allocation does not fail Init. The capacity stays 0, and AddObstacle then
    // returns -1.
    if (m_ObstacleUsed != nullptr && m_Obstacles != nullptr)
    {
        std::memset(m_ObstacleUsed, 0, kInitialObstacles);
        m_ObstacleCapacity = kInitialObstacles;
    }
    m_Query = NavQuery::Create();
    if (m_Query == nullptr || NavMeshStatusFailed(m_Query->Init(mesh, kQueryNodes)))
        return false;
    m_RequestCount = 0;
    return GrowAgents(maxAgents);
}

// Replaces the per-agent arrays with larger ones, keeping slot indices. All new arrays are
// allocated before an old one is touched, so a failure leaves the crowd as it was.
bool CrowdSim::GrowAgents(int n)
{
    if (n <= m_MaxAgents)
        return false;
    SimAgent* agents = NewCrowdArray<SimAgent>(n);
    PathRequest* requests = NewCrowdArray<PathRequest>(n);
    LayerFilter* filters = NewCrowdArray<LayerFilter>(n);
    LinkTraversal* traversals = NewCrowdArray<LinkTraversal>(n);
    SimAgent** active = static_cast<SimAgent**>(NavMeshAllocate(sizeof(SimAgent*) * size_t(n)));
    if (agents == nullptr || requests == nullptr || filters == nullptr || traversals == nullptr ||
        active == nullptr)
    {
        DeleteAgentArrays(agents, requests, filters, traversals, active, n);
        return false;
    }
    const int old = m_MaxAgents;
    // Old slots are carried over, requests included, so m_RequestCount stays correct. New slots
    // are marked free. The active list is not copied because Update refills it.
    for (int i = 0; i < n; i++)
    {
        if (i < old)
        {
            agents[i] = std::move(m_Agents[i]);
            requests[i] = m_Requests[i];
            filters[i] = m_Filters[i];
            traversals[i] = m_Traversals[i];
            continue;
        }
        agents[i].active = 0;
        traversals[i].active = 0;
    }
    // The old arrays were built with the old count, so their destructors must run over that count
    // and not n.
    DeleteAgentArrays(m_Agents, m_Requests, m_Filters, m_Traversals, m_ActiveList, old);
    m_Agents = agents;
    m_Requests = requests;
    m_Filters = filters;
    m_Traversals = traversals;
    m_ActiveList = active;
    m_MaxAgents = n;
    RebuildNeighbourGrid();
    return true;
}

// Sizes the grid from both capacities, so callers update these first: 4 obstacles and 16 agents
// ask for 80. The replacement is complete before the old grid is destroyed, so a failure keeps a
// usable one.
bool CrowdSim::RebuildNeighbourGrid()
{
    NeighbourGrid* grid = NeighbourGrid::Create();
    if (grid == nullptr || !grid->Init((m_ObstacleCapacity + m_MaxAgents) * 4))
    {
        NeighbourGrid::Destroy(grid);
        return false; // the old grid stays
    }
    NeighbourGrid::Destroy(m_Grid);
    m_Grid = grid;
    return true;
}

// Copies the include mask from the agent's parameters into its filter. SetAgentParams changes the
// parameters alone, so queries go through here or AgentFilter to see the latest mask.
void CrowdSim::RefreshFilter(int index)
{
    m_Filters[index].SetIncludeFlags(m_Agents[index].params.includeMask);
}

const LayerFilter& CrowdSim::AgentFilter(int index)
{
    RefreshFilter(index);
    return m_Filters[index];
}

// --- Agents ---

int CrowdSim::AddAgent(const float* point, const SimAgentParams& params)
{
    if (m_Query == nullptr)
        return -1;
    // Takes the lowest free slot. With none free the arrays double, or go from 0 to 1, and the old
    // capacity is the index of the first new slot.
    int index = -1;
    for (int i = 0; i < m_MaxAgents && index < 0; i++)
    {
        if (!m_Agents[i].active)
            index = i;
    }
    if (index < 0)
    {
        index = m_MaxAgents;
        if (!GrowAgents(std::max(1, m_MaxAgents * 2)))
            return -1;
    }
    m_Filters[index].SetIncludeFlags(params.includeMask);
    PolyRef ref = 0;
    float nearest[3];
    // A ref still 0 after the search means no polygon passes the filter within the box, and the
    // agent is refused.
    m_Query->NearestPolygon(point, m_QueryHalfExtents, m_Filters[index], &ref, nearest);
    if (ref == 0)
        return -1;
    SimAgent& agent = m_Agents[index];
    // The slot is not yet marked active, so a failed return leaves it free for the next call.
    if (!agent.corridor.Init(m_Mesh, kCorridorCapacity))
        return -1;
    agent.corridor.Reset(ref, nearest);
    agent.walls.Reset();
    agent.params = params;
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    std::memset(agent.displacement, 0, sizeof(agent.displacement));
    std::memset(agent.measuredVelocity, 0, sizeof(agent.measuredVelocity));
    std::memset(agent.desiredVelocity, 0, sizeof(agent.desiredVelocity));
    std::memset(agent.plannedVelocity, 0, sizeof(agent.plannedVelocity));
    std::memset(agent.velocity, 0, sizeof(agent.velocity));
    agent.topologyTime = 0.0f;
    agent.desiredSpeed = 0.0f;
    NavVCopy(agent.position, nearest);
    agent.state = kSimAgentIdle;
    agent.active = 1;
    agent.stopped = 0;
    agent.braking = 0;
    agent.pendingRequest = 0;
    return index;
}

void CrowdSim::RemoveAgent(int index)
{
    if (index < 0 || index >= m_MaxAgents)
        return;
    // Must run while the traversal record is still active, or the link would stay marked occupied
    // after the agent is gone.
    CompleteLinkTraversal(index);
    m_Agents[index].active = 0;
    m_Agents[index].corridor.Release();
}

SimAgent* CrowdSim::GetAgent(int index)
{
    return index >= 0 && index < m_MaxAgents ? &m_Agents[index] : nullptr;
}

const SimAgent* CrowdSim::GetAgent(int index) const
{
    return index >= 0 && index < m_MaxAgents ? &m_Agents[index] : nullptr;
}

LinkTraversal* CrowdSim::GetLinkTraversal(int index)
{
    return index >= 0 && index < m_MaxAgents ? &m_Traversals[index] : nullptr;
}

void CrowdSim::SetAgentParams(int index, const SimAgentParams& params)
{
    if (SimAgent* agent = GetAgent(index))
        agent->params = params;
}

// Writes the raw position without touching the corridor. The next Update moves the corridor
// towards it unless the agent is on a link; MoveAgentPosition does both at once.
void CrowdSim::SetAgentPosition(int index, const float* point)
{
    if (SimAgent* agent = GetAgent(index))
        NavVCopy(agent->position, point);
}

void CrowdSim::SetAgentVelocity(int index, const float* velocity)
{
    if (SimAgent* agent = GetAgent(index))
        NavVCopy(agent->velocity, velocity);
}

// The corridor decides where the agent ends up, so the stored position may differ from the
// requested point.
void CrowdSim::MoveAgentPosition(int index, const float* point)
{
    SimAgent* agent = GetAgent(index);
    if (agent == nullptr || !agent->active)
        return;
    RefreshFilter(index);
    agent->corridor.MovePosition(point, *m_Query, m_Filters[index]);
    NavVCopy(agent->position, agent->corridor.GetPosition());
}

// Keeps the path: Steer gives a stopped agent zero speed and AnimateLinkTraversal pauses it, until
// ResumeAgent.
void CrowdSim::StopAgent(int index)
{
    if (SimAgent* agent = GetAgent(index))
        agent->stopped = 1;
}

void CrowdSim::ResumeAgent(int index)
{
    if (SimAgent* agent = GetAgent(index))
        agent->stopped = 0;
}

void CrowdSim::SetAgentPath(int index, const float* pathStart, const float* target, const PolyRef* path,
                            int count, bool partial)
{
    SimAgent* agent = GetAgent(index);
    if (agent == nullptr || !agent->active)
        return;
    m_Traversals[index].active = 0;
    agent->cornerCount = 0;
    Corridor& corridor = agent->corridor;
    // The polygon the agent stands on now. The new path is fitted to it, or else rejected.
    const PolyRef c = corridor.GetFirstPoly();
    RefreshFilter(index);
    const LayerFilter& filter = m_Filters[index];
    bool ok = count > 0;
    if (ok)
    {
        // Skips the part of the path already behind the agent: for path A, B, C, D and an agent on
        // C, i is 2 and the corridor becomes C, D. Without a current polygon the whole path is
        // taken.
        const int i = c == 0 ? 0 : int(std::find(path, path + count, c) - path);
        if (i < count)
        {
            for (int k = i; k < count && ok; k++)
                ok = m_Query->PolygonPasses(path[k], filter);
            if (ok)
                corridor.SetCorridor(target, path + i, count - i, partial);
        }
        else
        {
            const float here[3] = {agent->position[0], agent->position[1], agent->position[2]};
            // The agent's polygon is not on the path, so the corridor is laid from the path's own
            // start and then moved to the agent. It counts as a success when that leads back to
            // polygon c.
            corridor.Reset(path[0], pathStart);
            corridor.SetCorridor(target, path, count, partial);
            corridor.MovePosition(here, *m_Query, filter);
            ok = corridor.GetFirstPoly() == c;
        }
    }
    if (!ok)
    {
        // An unusable path, including an empty one, leaves the agent idle on its current polygon
        // with the corridor marked invalid.
        corridor.Reset(c, agent->position);
        corridor.SetValid(false);
        agent->state = kSimAgentIdle;
        return;
    }
    agent->cornerCount = corridor.FindCorners(agent->cornerPoints, agent->cornerFlags, agent->cornerPolys,
                                              SimAgent::kMaxCorners, *m_Query);
    agent->state = kSimAgentWalking;
}

void CrowdSim::ResetAgentPath(int index)
{
    SimAgent* agent = GetAgent(index);
    if (agent == nullptr || !agent->active)
        return;
    agent->cornerCount = 0;
    agent->pendingRequest = 0;
    agent->corridor.Reset(agent->corridor.GetFirstPoly(), agent->position);
    agent->state = kSimAgentIdle;
    // Steer skips idle agents but Plan does not, so an old desired velocity would keep driving the
    // agent.
    std::memset(agent->desiredVelocity, 0, sizeof(agent->desiredVelocity));
    m_Traversals[index].active = 0;
}

// Sets the state to walking even when no traversal was under way. AnimateLinkTraversal finishes
// crossings by itself for agents with kAgentTraverseLinks; others stay on the link until this is
// called.
void CrowdSim::CompleteLinkTraversal(int index)
{
    SimAgent* agent = GetAgent(index);
    if (agent == nullptr)
        return;
    agent->state = kSimAgentWalking;
    LinkTraversal& traversal = m_Traversals[index];
    // Only a traversal still under way holds its link: an old one's link may be another agent's now.
    if (traversal.active)
        m_Mesh->SetOffMeshLinkOccupied(traversal.link, false);
    traversal.active = 0;
}

void CrowdSim::AgentSteeringTarget(float* out, const SimAgent& agent) const
{
    NavVCopy(out, agent.cornerCount > 0 ? agent.cornerPoints : agent.corridor.GetTarget());
}

void CrowdSim::SetPlannerParams(int i, const VelocityPlannerParams& params)
{
    if (i >= 0 && i < kMaxPlannerParams)
        m_PlannerParams[i] = params;
}

const VelocityPlannerParams* CrowdSim::GetPlannerParams(int i) const
{
    return i >= 0 && i < kMaxPlannerParams ? &m_PlannerParams[i] : nullptr;
}

// --- Obstacles ---

int CrowdSim::AddObstacle()
{
    if (m_ObstacleCapacity == 0)
        return -1;
    int slot = -1;
    // All slots are taken, so the arrays double, for instance from 4 to 8, and the old count 4 is
    // the first new slot. Both blocks must be obtained before the old ones are freed.
    if (m_ObstacleCount >= m_ObstacleCapacity)
    {
        const int capacity = m_ObstacleCapacity * 2;
        UInt8* used = static_cast<UInt8*>(NavMeshAllocate(size_t(capacity)));
        CrowdObstacle* obstacles =
            static_cast<CrowdObstacle*>(NavMeshAllocate(sizeof(CrowdObstacle) * size_t(capacity)));
        if (used == nullptr || obstacles == nullptr)
        {
            NavMeshFree(used);
            NavMeshFree(obstacles);
            return -1;
        }
        std::memset(used, 0, size_t(capacity));
        std::memcpy(used, m_ObstacleUsed, size_t(m_ObstacleCapacity));
        std::memcpy(obstacles, m_Obstacles, sizeof(CrowdObstacle) * size_t(m_ObstacleCapacity));
        NavMeshFree(m_ObstacleUsed);
        NavMeshFree(m_Obstacles);
        m_ObstacleUsed = used;
        m_Obstacles = obstacles;
        slot = m_ObstacleCount;
        m_ObstacleCapacity = capacity;
        RebuildNeighbourGrid();
    }
    else
    {
        // The count is below the capacity, so a zero byte exists and the search finds the lowest
        // one.
        slot = int(std::find(m_ObstacleUsed, m_ObstacleUsed + m_ObstacleCapacity, 0) - m_ObstacleUsed);
    }
    std::memset(&m_Obstacles[slot], 0, sizeof(CrowdObstacle));
    m_ObstacleUsed[slot] = 1;
    m_ObstacleCount++;
    return slot;
}

void CrowdSim::RemoveObstacle(int slot)
{
    if (slot < 0 || slot >= m_ObstacleCapacity || !m_ObstacleUsed[slot])
        return;
    m_ObstacleUsed[slot] = 0;
    m_ObstacleCount--;
}

// The setters check the range but not whether the slot is in use; AddObstacle clears the record
// when it hands the slot out again.
void CrowdSim::SetObstaclePosition(int slot, const float* point)
{
    if (slot >= 0 && slot < m_ObstacleCapacity)
        NavVCopy(m_Obstacles[slot].position, point);
}

void CrowdSim::SetObstacleVelocity(int slot, const float* velocity)
{
    if (slot >= 0 && slot < m_ObstacleCapacity)
        NavVCopy(m_Obstacles[slot].velocity, velocity);
}

void CrowdSim::SetObstacleShape(int slot, float radius, float height)
{
    if (slot >= 0 && slot < m_ObstacleCapacity)
    {
        m_Obstacles[slot].radius = radius;
        m_Obstacles[slot].height = height;
    }
}

const CrowdObstacle* CrowdSim::GetObstacle(int slot) const
{
    return slot >= 0 && slot < m_ObstacleCapacity && m_ObstacleUsed[slot] ? &m_Obstacles[slot] : nullptr;
}
