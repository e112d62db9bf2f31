/*
 * Builds an 8 by 8 cell mesh with a wall and one off-mesh link, initialises a query and a corridor
 * on it, then swaps in counting allocation hooks and drives the path search, ray, surface and
 * corridor calls once. Later calls use what earlier ones produced: the nearest polygons feed the
 * search, its path feeds the straight path and the corridor, and the moved corridor feeds the wall
 * cache. Most results are ignored, because the final count is what the test is about.
 */
#include "Runtime/NavMesh/Library/Corridor.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

using namespace navtest;

// Every query and corridor operation runs on what InitFromTileSet, NavQuery::Init and
// Corridor::Init allocated: the hooks see nothing afterwards.
TEST(NavMeshAllocation, NothingIsAllocatedAfterInitialisation)
{
    GridDesc desc;
    desc.tilesX = desc.tilesZ = 2;
    desc.cellsPerTile = 4;
    // Column 3 is closed for rows 0 to 5, so a route from column 0 to column 6 has to climb to row
    // 6 or 7 and come back down.
    desc.open = [](int gx, int gz) { return !(gx == 3 && gz < 6); };
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {2.5f, 0, 2.5f}, 0.5f, true, 0xff});
    const GridMesh grid = BuildGridMesh(desc);
    MeshPtr mesh = LoadMesh(grid.set);
    QueryPtr query = MakeQuery(mesh.get(), 512);
    Corridor corridor;
    ASSERT_TRUE(corridor.Init(mesh.get(), 256));
    WallCache walls;

    // Must follow the Init calls, whose allocations are allowed. It is also destroyed before the
    // objects above it, so the default hooks are back when they are freed.
    CountingAllocator counter;
    const LayerFilter filter;
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {6.5f, 0, 1.5f}, extents[3] = {1, 1, 1};
    PolyRef startRef = 0, endRef = 0;
    float nearest[3];
    query->NearestPolygon(start, extents, filter, &startRef, nearest);
    query->NearestPolygon(end, extents, filter, &endRef, nearest);
    // A zero reference would leave the calls below with nothing to work on, and the count would
    // prove little.
    ASSERT_NE(0u, startRef);
    ASSERT_NE(0u, endRef);
    query->BeginPathSearch(startRef, endRef, start, end, filter);
    query->StepPathSearch(1000, nullptr);
    PolyRef path[64];
    int count = 0;
    // Plain success also shows that the 1000 steps were enough to reach the goal, as a partial
    // result would add a detail bit.
    ASSERT_EQ(kNavMeshSuccess, query->EndPathSearch(path, &count, 64));
    float points[3 * 16];
    UInt8 flags[16];
    PolyRef refs[16];
    int corners = 0;
    query->BuildStraightPath(start, end, path, count, points, flags, refs, &corners, 16);
    float t, hit[3], normal[3], cost;
    UInt32 blocking;
    PolyRef visited[32];
    int visitedCount;
    query->CastRay(startRef, start, end, filter, &t, hit, normal, visited, &visitedCount, 32);
    query->CastRayCost(startRef, start, end, filter, &t, normal, &blocking, &cost);
    query->SlideAlongSurface(startRef, start, end, filter, hit, visited, &visitedCount, 32);
    query->LocalPolygonsAround(startRef, start, 2.0f, filter, visited, nullptr, &visitedCount, 32);
    query->NearestEdge(startRef, start, filter, &blocking, normal, hit);

    corridor.Reset(startRef, start);
    corridor.SetCorridor(end, path, count, false);
    corridor.FindCorners(points, flags, refs, 16, *query);
    const float step[3] = {1.2f, 0, 0.8f};
    corridor.MovePosition(step, *query, filter);
    corridor.MoveTargetPosition(end, *query, filter);
    corridor.OptimiseVisibility(end, 5.0f, *query, filter);
    corridor.OptimiseTopology(*query, filter);
    walls.Update(corridor.GetFirstPoly(), corridor.GetPosition(), 2.0f, *query, filter);

    EXPECT_EQ(0, CountingAllocator::Count());
}
