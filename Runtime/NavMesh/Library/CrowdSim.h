#pragma once
// The crowd: every navigation agent of one loaded mesh, with its corridor, steering corners,
// off-mesh link traversal and velocity planning against neighbours, obstacles and walls. The
// navigation manager owns one crowd per mesh and steps it once per frame; engine agents and
// obstacles read and write their records through the operations below. Nothing allocates inside
// Update: per-agent storage grows only in AddAgent, obstacle storage only in AddObstacle.
//
// Sections (by file): CrowdSim.cpp storage, agents and obstacles · CrowdPathRequests.cpp move
// requests and the path request queue's results · CrowdUpdate.cpp the simulation step.

#include "Runtime/NavMesh/Library/Corridor.h"
#include "Runtime/NavMesh/Library/NeighbourGrid.h"
#include "Runtime/NavMesh/Library/PathRequestQueue.h"
#include "Runtime/NavMesh/Library/VelocityPlanner.h"

enum AgentUpdateFlags
{
    kAgentAnticipateTurns = 1,
    kAgentAvoidance = 2, // neighbours, walls and velocity planning
    kAgentSeparation = 4,
    kAgentOptimiseVisibility = 8,
    kAgentOptimiseTopology = 16,
    kAgentTraverseLinks = 32, // off-mesh links are crossed automatically
    kAgentBraking = 64
};

enum SimAgentState
{
    kSimAgentIdle = 0, // no path being followed
    kSimAgentWalking = 1,
    kSimAgentOnLink = 2,
    kSimAgentWaitingAtLink = 3
};

// The block the engine agent copies in.
struct SimAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    SInt32 priority;    // smaller values yield to larger ones
    UInt8 updateFlags;  // AgentUpdateFlags
    UInt8 plannerIndex; // 0-7
    UInt32 includeMask; // written into the agent's filter before every query
    void* userData;     // the engine agent; never dereferenced here
};

struct AgentNeighbour
{
    int id; // below the active count: an active-list position; otherwise active count + obstacle slot
    float key;
};

struct SimAgent
{
    enum
    {
        kMaxNeighbours = 8,
        kMaxCorners = 4
    };

    Corridor corridor;
    WallCache walls;
    SimAgentParams params;
    AgentNeighbour neighbours[kMaxNeighbours];
    int neighbourCount;
    PolyRef cornerPolys[kMaxCorners];
    float cornerPoints[kMaxCorners * 3];
    UInt8 cornerFlags[kMaxCorners]; // StraightPathFlags
    int cornerCount;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float plannedVelocity[3];
    float measuredVelocity[3]; // the previous position while an update runs
    float topologyTime;        // seconds since the corridor's topology was last optimised
    float desiredSpeed;
    UInt8 state; // SimAgentState
    UInt8 active;
    UInt8 stopped;
    UInt8 braking;
    UInt8 pendingRequest;
};

struct LinkTraversal
{
    float startPoint[3]; // the agent's position when the traversal began
    float entryPoint[3];
    float exitPoint[3];
    PolyRef link;
    float elapsed;
    float length;
    UInt8 active;
};

struct CrowdObstacle
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

enum PathRequestState
{
    kPathRequestNone = 0, // or failed
    kPathRequestDone = 1,
    kPathRequestWaiting = 2, // for a free queue slot
    kPathRequestQueued = 3,
    kPathRequestAdjustOnly = 4
};

struct PathRequest
{
    enum
    {
        kMaxScratch = 32
    };

    UInt8 state; // PathRequestState
    int agent;
    PolyRef targetRef;
    float targetPoint[3];
    PathQueueHandle handle;
    PolyRef adjustedRef; // 0 = no adjustment pending
    float adjustedPoint[3];
    PolyRef scratch[kMaxScratch]; // from the target polygon; where a moved target went meanwhile
    int scratchCount;
};

// Phases reported to the timer, in the step's order: 6, 3 (enclosing 4 and 5), 7, 1 (with 2 around
// each planner call), 8, 7.
enum CrowdPhase
{
    kCrowdPhasePlanning = 1,
    kCrowdPhasePlannerCall = 2,
    kCrowdPhaseNeighbourhood = 3,
    kCrowdPhaseGrid = 4,
    kCrowdPhaseNeighboursAndWalls = 5,
    kCrowdPhasePathRequests = 6,
    kCrowdPhaseSteering = 7,
    kCrowdPhaseIntegration = 8
};

// The manager's timing sink; the step reports phases only while the second flag byte is set.
class CrowdTimer
{
public:
    virtual ~CrowdTimer() = default;
    virtual void Begin(int phase) = 0;
    virtual void End(int phase) = 0;

    UInt8 flags[2] = {0, 0};
};

struct CrowdDebugInfo
{
    int agentIndex;               // active-list position of the agent to record, −1 for none
    PlannerDebugSamples* samples; // receives that agent's scored samples; may be null
};

class CrowdSim
{
public:
    enum
    {
        kMaxPlannerParams = 8,
        kMaxPathResult = 256,
        kCorridorCapacity = 256,
        kQueueSearchNodes = 4096,
        kQueryNodes = 512,
        kInitialObstacles = 4
    };

    CrowdSim() = default;
    ~CrowdSim();
    CrowdSim(const CrowdSim&) = delete;
    CrowdSim& operator=(const CrowdSim&) = delete;

    // --- Storage, agents and obstacles (CrowdSim.cpp) ---
    bool Init(int maxAgents, float maxAgentRadius, TiledNavMesh* mesh, int pathIterationBudget);
    void Purge();

    int AddAgent(const float* point, const SimAgentParams& params);
    void RemoveAgent(int index);
    SimAgent* GetAgent(int index);
    const SimAgent* GetAgent(int index) const;
    LinkTraversal* GetLinkTraversal(int index);
    int GetMaxAgents() const { return m_MaxAgents; }
    void SetAgentParams(int index, const SimAgentParams& params);
    void SetAgentPosition(int index, const float* point);
    void SetAgentVelocity(int index, const float* velocity);
    void MoveAgentPosition(int index, const float* point);
    void StopAgent(int index);
    void ResumeAgent(int index);
    void SetAgentPath(int index, const float* pathStart, const float* target, const PolyRef* path, int count,
                      bool partial);
    void ResetAgentPath(int index);
    void CompleteLinkTraversal(int index);
    const LayerFilter& AgentFilter(int index);
    // The agent's filter for changing its layer costs; null outside 0 … maxAgents − 1.
    LayerFilter* GetAgentFilter(int index)
    {
        return index >= 0 && index < m_MaxAgents ? &m_Filters[index] : nullptr;
    }
    void AgentSteeringTarget(float* out, const SimAgent& agent) const;

    void SetPlannerParams(int i, const VelocityPlannerParams& params);
    const VelocityPlannerParams* GetPlannerParams(int i) const;

    int AddObstacle();
    void RemoveObstacle(int slot);
    void SetObstaclePosition(int slot, const float* point);
    void SetObstacleVelocity(int slot, const float* velocity);
    void SetObstacleShape(int slot, float radius, float height);
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }
    int GetObstacleCount() const { return m_ObstacleCount; }
    const CrowdObstacle* GetObstacle(int slot) const;

    NavQuery* GetQuery() { return m_Query; }
    // The box around a point in which agents and destinations look for their polygon.
    const float* GetQueryHalfExtents() const { return m_QueryHalfExtents; }
    int GetVelocitySampleCount() const { return m_VelocitySampleCount; }

    // --- Move requests (CrowdPathRequests.cpp) ---
    bool RequestMoveTarget(int index, PolyRef ref, const float* point);
    bool AdjustMoveTarget(int index, PolyRef ref, const float* point);
    void InvalidateAgentPath(int index);
    void UpdatePathRequests();
    int GetRequestCount() const { return m_RequestCount; }
    const PathRequest* FindRequest(int agent) const;
    PathRequestQueue& GetPathQueue() { return m_PathQueue; }

    // --- The simulation step (CrowdUpdate.cpp) ---
    void Update(float dt, CrowdDebugInfo* debug, CrowdTimer& timer);

private:
    bool GrowAgents(int n);
    bool RebuildNeighbourGrid();
    void RefreshFilter(int index);
    PathRequest* FindRequestOf(int agent);
    PathRequest* AppendRequest(int agent);
    // The agent's request, appended in stateIfNew when it has none; marks the agent pending.
    PathRequest* OpenRequest(int index, PolyRef ref, UInt8 stateIfNew);
    void CompleteQueuedRequest(PathRequest& request);

    // Steps of Update.
    void FillGrid(int activeCount);
    void CollectNeighbours(SimAgent& agent, int activeIndex, int activeCount);
    void RefreshWalls(SimAgent& agent);
    void UpdateTopologyOptimisation(int activeCount, float dt);
    void FindAgentCorners(SimAgent& agent);
    void RefreshPathValidity(SimAgent& agent);
    void TriggerOffMeshLinks(SimAgent& agent);
    void Steer(SimAgent& agent, int activeCount, float dt);
    void Separate(SimAgent& agent, int activeCount);
    void Plan(SimAgent& agent, int activeIndex, int activeCount, CrowdDebugInfo* debug, CrowdTimer& timer);
    void Integrate(SimAgent& agent, float dt);
    void ResolveCollisions(int activeCount);
    void AnimateLinkTraversal(SimAgent& agent, float dt);
    float ShareOf(const SimAgent& agent, SInt32 otherPriority) const;
    // The neighbour an id names now, or nothing when it addresses no live agent or obstacle.
    const SimAgent* NeighbourAgent(int id, int activeCount) const;
    const CrowdObstacle* NeighbourObstacle(int id, int activeCount) const;
    int IndexOf(const SimAgent& agent) const { return int(&agent - m_Agents); }

    TiledNavMesh* m_Mesh = nullptr;
    int m_MaxAgents = 0;
    int m_PathIterationBudget = 0;
    SimAgent* m_Agents = nullptr;
    SimAgent** m_ActiveList = nullptr; // rebuilt each update, in slot order
    LinkTraversal* m_Traversals = nullptr;
    LayerFilter* m_Filters = nullptr;
    PathRequestQueue m_PathQueue;
    VelocityPlannerParams m_PlannerParams[kMaxPlannerParams] = {};
    VelocityPlanner* m_Planner = nullptr;
    NeighbourGrid* m_Grid = nullptr;
    PolyRef* m_PathResult = nullptr; // kMaxPathResult entries
    int m_ObstacleCapacity = 0;
    int m_ObstacleCount = 0;
    UInt8* m_ObstacleUsed = nullptr;
    CrowdObstacle* m_Obstacles = nullptr;
    float m_QueryHalfExtents[3] = {0, 0, 0};
    int m_VelocitySampleCount = 0;
    PathRequest* m_Requests = nullptr;
    int m_RequestCount = 0;
    NavQuery* m_Query = nullptr;
};

// --- Helpers of the step, exposed for their own tests ---
// The ground-plane box an agent may sweep in the next 2 seconds: min x, min z, max x, max z.
void AgentQueryBounds(const float* velocity, const float* position, float radius, float* box);
float DistanceToGoal(const SimAgent& agent, float range);
void SmoothSteerDirection(const SimAgent& agent, float* direction);
// Keeps the max smallest keys in ascending order; returns the new count.
int InsertNeighbour(AgentNeighbour* list, int count, int id, float key, int max);
