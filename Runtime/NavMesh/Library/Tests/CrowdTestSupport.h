#pragma once
// A crowd on a generated grid mesh, for the crowd and path request tests. The counting allocator is
// installed first so that everything the crowd allocates is counted and freed through it.

#include "Runtime/NavMesh/Library/CrowdSim.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

namespace navtest
{
inline SimAgentParams AgentParams(UInt8 flags, float radius = 0.3f, float maxSpeed = 2.0f,
                                  SInt32 priority = 50)
{
    SimAgentParams params = {};
    params.radius = radius;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = maxSpeed;
    params.priority = priority;
    params.updateFlags = flags;
    params.plannerIndex = 0;
    params.includeMask = 0xffffffffu;
    return params;
}

inline GridDesc OpenRoom(int cells)
{
    GridDesc desc;
    desc.cellsPerTile = cells;
    return desc;
}

struct CrowdWorld
{
    CountingAllocator allocator;
    GridMesh grid;
    MeshPtr mesh;
    QueryPtr query;
    CrowdSim crowd;

    explicit CrowdWorld(const GridDesc& desc, int maxAgents = 4, float maxAgentRadius = 0.3f)
    {
        grid = BuildGridMesh(desc);
        mesh = LoadMesh(grid.set);
        query = MakeQuery(mesh.get());
        EXPECT_TRUE(crowd.Init(maxAgents, maxAgentRadius, mesh.get(), 100));
    }

    PolyRef RefAt(const float* point) const
    {
        const float extents[3] = {1.0f, 1.0f, 1.0f};
        PolyRef ref = 0;
        float nearest[3];
        query->NearestPolygon(point, extents, LayerFilter(), &ref, nearest);
        return ref;
    }

    int Add(float x, float z, UInt8 flags, float radius = 0.3f, float maxSpeed = 2.0f, SInt32 priority = 50)
    {
        const float point[3] = {x, 0.0f, z};
        return crowd.AddAgent(point, AgentParams(flags, radius, maxSpeed, priority));
    }

    bool MoveTo(int agent, float x, float z)
    {
        const float point[3] = {x, 0.0f, z};
        return crowd.RequestMoveTarget(agent, RefAt(point), point);
    }
};

// Records the phases the step reports, as +phase for a begin and −phase for an end.
class RecordingTimer : public CrowdTimer
{
public:
    explicit RecordingTimer(bool reporting = false) { flags[1] = reporting ? 1 : 0; }
    void Begin(int phase) override { events.push_back(phase); }
    void End(int phase) override { events.push_back(-phase); }

    std::vector<int> events;
};
} // namespace navtest
