// The crowd update of 500 agents walking across a generated 16×16-tile navigation mesh (4×4 cells a
// tile, every cell open), against the plain corridor steps of the same agents alone (finding the
// steering corners and moving along the surface toward the first, at full speed, without neighbours,
// planning or collisions), and against the floor of plain code: the same agents from the same places
// stepped straight toward their targets at full speed (position += velocity * dt), with no mesh,
// corridor or neighbour work at all. One run of 300 frames each after 10 warm frames; the counter
// "allocations" is the library's allocations during the timed frames (expected 0).
#include "Runtime/NavMesh/Library/CrowdSim.h"
#include "Runtime/NavMesh/Library/NavMeshAllocator.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Tools/navmeshwriter/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

// A named namespace: the benchmarks build as one unity file, where other files' anonymous names
// would clash with these.
namespace crowdbench
{
const int kTilesPerSide = 16;
const int kCellsPerTile = 4;
const float kSide = float(kTilesPerSide * kCellsPerTile);
const int kAgents = 500;
const int kWarmFrames = 10;
const int kTimedFrames = 300;
const float kFrameTime = 1.0f / 30.0f;
const float kRadius = 0.3f;
const float kSpeed = 3.5f;

static int s_Allocations = 0;
static void* CountingAllocate(size_t size, int, int)
{
    s_Allocations++;
    return std::malloc(size == 0 ? 1 : size);
}

class SilentTimer : public CrowdTimer
{
public:
    void Begin(int) override {}
    void End(int) override {}
};

// A crowd of agents whose paths cross the mesh: each starts on one side and heads for a random point
// on the far side.
struct CrowdWorkload
{
    navtest::GridMesh grid;
    TiledNavMesh* mesh = nullptr;
    NavQuery* query = nullptr;
    CrowdSim crowd;
    std::vector<int> agents;

    CrowdWorkload()
    {
        navtest::GridDesc desc;
        desc.tilesX = desc.tilesZ = kTilesPerSide;
        desc.cellsPerTile = kCellsPerTile;
        grid = navtest::BuildGridMesh(desc);
        mesh = CreateTiledNavMesh();
        mesh->InitFromTileSet(grid.set.data(), grid.set.size());
        query = NavQuery::Create();
        query->Init(mesh, 2048);
        crowd.Init(4, 10.0f * kRadius, mesh, 100);

        std::mt19937 random(2026);
        std::uniform_real_distribution<float> along(0.5f, kSide - 0.5f), side(0.5f, 8.0f);
        const float extents[3] = {1, 1, 1};
        SimAgentParams params = {};
        params.radius = kRadius;
        params.height = 2.0f;
        params.maxAcceleration = 8.0f;
        params.maxSpeed = kSpeed;
        params.priority = 50;
        params.updateFlags = kAgentAnticipateTurns | kAgentAvoidance | kAgentSeparation |
                             kAgentOptimiseVisibility | kAgentOptimiseTopology | kAgentBraking;
        params.includeMask = 0xffffffffu;
        for (int i = 0; i < kAgents; i++)
        {
            const bool west = i % 2 == 0;
            const float start[3] = {west ? side(random) : kSide - side(random), 0, along(random)};
            const float target[3] = {west ? kSide - side(random) : side(random), 0, along(random)};
            const int agent = crowd.AddAgent(start, params);
            PolyRef ref = 0;
            float nearest[3];
            query->NearestPolygon(target, extents, LayerFilter(), &ref, nearest);
            crowd.RequestMoveTarget(agent, ref, nearest);
            agents.push_back(agent);
        }
        // Every path is searched before timing starts.
        SilentTimer timer;
        while (crowd.GetRequestCount() > 0)
            crowd.UpdatePathRequests();
        for (int i = 0; i < kWarmFrames; i++)
            crowd.Update(kFrameTime, nullptr, timer);
    }

    ~CrowdWorkload()
    {
        crowd.Purge();
        NavQuery::Destroy(query);
        DestroyTiledNavMesh(mesh);
    }
};

void BM_CrowdUpdate(benchmark::State& state)
{
    CrowdWorkload* workload = new CrowdWorkload();
    SilentTimer timer;
    SetNavMeshAllocator(CountingAllocate, std::free);
    s_Allocations = 0;
    for (auto _ : state)
        workload->crowd.Update(kFrameTime, nullptr, timer);
    state.counters["allocations"] = double(s_Allocations);
    SetNavMeshAllocator(nullptr, nullptr);
    // The workload was allocated under the default hooks; it is freed under them too.
    delete workload;
}
BENCHMARK(BM_CrowdUpdate)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

void BM_CorridorStepsAlone(benchmark::State& state)
{
    CrowdWorkload* workload = new CrowdWorkload();
    const LayerFilter filter;
    float corners[3 * SimAgent::kMaxCorners];
    UInt8 flags[SimAgent::kMaxCorners];
    PolyRef polys[SimAgent::kMaxCorners];
    for (auto _ : state)
    {
        for (int index : workload->agents)
        {
            SimAgent& agent = *workload->crowd.GetAgent(index);
            const int n =
                agent.corridor.FindCorners(corners, flags, polys, SimAgent::kMaxCorners, *workload->query);
            if (n == 0)
                continue;
            float toward[3];
            const float distance = NavVDist2D(agent.corridor.GetPosition(), corners);
            const float step = kSpeed * kFrameTime;
            NavVLerp(toward, agent.corridor.GetPosition(), corners, distance > step ? step / distance : 1.0f);
            agent.corridor.MovePosition(toward, *workload->query, filter);
        }
    }
    delete workload;
}
BENCHMARK(BM_CorridorStepsAlone)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
// Positions and targets side by side, as plain code would keep them.
struct PlainAgents
{
    std::vector<float> x, z, targetX, targetZ;
};

void StepPlainAgents(PlainAgents& agents, float dt)
{
    for (size_t i = 0; i < agents.x.size(); ++i)
    {
        const float dx = agents.targetX[i] - agents.x[i], dz = agents.targetZ[i] - agents.z[i];
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (distance == 0.0f)
            continue;
        // Full speed, but the last step lands on the target instead of overshooting it.
        const float speed = std::fmin(kSpeed, distance / dt);
        const float velocityX = dx / distance * speed, velocityZ = dz / distance * speed;
        agents.x[i] += velocityX * dt;
        agents.z[i] += velocityZ * dt;
    }
}

void BM_PlainVelocitySteps(benchmark::State& state)
{
    CrowdWorkload* workload = new CrowdWorkload();
    PlainAgents agents;
    for (int index : workload->agents)
    {
        const SimAgent& agent = *workload->crowd.GetAgent(index);
        agents.x.push_back(agent.position[0]);
        agents.z.push_back(agent.position[2]);
        agents.targetX.push_back(agent.corridor.GetTarget()[0]);
        agents.targetZ.push_back(agent.corridor.GetTarget()[2]);
    }
    delete workload;
    for (auto _ : state)
    {
        StepPlainAgents(agents, kFrameTime);
        benchmark::DoNotOptimize(agents.x.data());
        benchmark::DoNotOptimize(agents.z.data());
    }
}
BENCHMARK(BM_PlainVelocitySteps)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);
} // namespace crowdbench
