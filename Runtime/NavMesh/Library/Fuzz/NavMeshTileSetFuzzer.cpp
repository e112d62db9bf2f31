// libFuzzer target for navigation tile sets: arbitrary bytes converted from the other byte order (or
// not), built into a mesh and asked a few questions. A damaged set must end in a refusing status at
// worst, never in a crash, a hang, a leak or a huge allocation.
//
// Input: one mode byte, then the tile set. Mode bit 0x01 converts the set's byte order first (a set
// whose conversion fails is dropped, as the engine drops it).
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few sets from
// the tests' tile writer into that folder (a seed corpus).

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/NavMesh/Library/NavMeshSwapEndian.h"
#include "Runtime/NavMesh/Library/NavQuery.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTileWriter.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
enum
{
    kModeSwapEndian = 0x01
};

void WriteNavSeed(const std::string& folder, const char* name, UInt8 mode, const navtest::Bytes& set)
{
    WriteFuzzerSeed(folder, name, mode, set.data(), set.size());
}

void WriteNavSeeds(const std::string& folder)
{
    navtest::GridDesc grid;
    grid.tilesX = grid.tilesZ = 2;
    grid.cellsPerTile = 2;
    grid.open = [](int gx, int gz) { return !(gx == 1 && gz == 2); };
    grid.area = [](int gx, int) { return gx % 2; };
    grid.offMesh.push_back({{0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, 0.5f, true, 0xff});
    WriteNavSeed(folder, "grid-little", 0, navtest::BuildGridMesh(grid).set);
    WriteNavSeed(folder, "grid-big", kModeSwapEndian, navtest::BuildGridMesh(grid, true).set);
    grid.tree = false;
    WriteNavSeed(folder, "grid-without-tree", 0, navtest::BuildGridMesh(grid).set);
}

// A few questions around the middle of the first tile.
void AskNavQueries(TiledNavMesh& mesh, NavQuery& query)
{
    const NavMeshTile* tile = nullptr;
    for (int i = 0; i < mesh.GetTileCapacity() && tile == nullptr; i++)
        tile = mesh.GetTile(i)->header != nullptr ? mesh.GetTile(i) : nullptr;
    if (tile == nullptr)
        return;
    const float* bmin = tile->header->bmin;
    const float* bmax = tile->header->bmax;
    const float a[3] = {bmin[0], (bmin[1] + bmax[1]) * 0.5f, bmin[2]};
    const float b[3] = {bmax[0], (bmin[1] + bmax[1]) * 0.5f, bmax[2]};
    const float extents[3] = {(bmax[0] - bmin[0]) * 0.5f + 1, (bmax[1] - bmin[1]) + 1,
                              (bmax[2] - bmin[2]) * 0.5f + 1};
    const LayerFilter filter;
    PolyRef startRef = 0, endRef = 0;
    float start[3] = {a[0], a[1], a[2]}, end[3] = {b[0], b[1], b[2]};
    query.NearestPolygon(a, extents, filter, &startRef, start);
    query.NearestPolygon(b, extents, filter, &endRef, end);
    if (startRef == 0 || endRef == 0)
        return;
    PolyRef path[64];
    int count = 0;
    if (NavMeshStatusInProgress(query.BeginPathSearch(startRef, endRef, start, end, filter)))
        query.StepPathSearch(256, nullptr);
    query.EndPathSearch(path, &count, 64);
    float points[3 * 16];
    UInt8 flags[16];
    PolyRef refs[16];
    int corners = 0;
    if (count > 0)
        query.BuildStraightPath(start, end, path, count, points, flags, refs, &corners, 16);
    float t, hit[3], normal[3];
    PolyRef visited[32];
    int visitedCount = 0;
    query.CastRay(startRef, start, end, filter, &t, hit, normal, visited, &visitedCount, 32);
    query.SlideAlongSurface(startRef, start, end, filter, hit, visited, &visitedCount, 32);
    UInt32 wallFlags = 0;
    query.NearestEdge(startRef, start, filter, &wallFlags, normal, hit);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
    if (const char* seeds = std::getenv("ENGINE_FUZZ_WRITE_SEEDS"))
        WriteNavSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    std::vector<unsigned char> set(data + 1, data + size);
    if ((data[0] & kModeSwapEndian) && !dtNavMeshSetSwapEndian(set.data(), set.size()))
        return 0;
    TiledNavMesh* mesh = CreateTiledNavMesh();
    NavQuery* query = NavQuery::Create();
    if (NavMeshStatusSucceeded(mesh->InitFromTileSet(set.data(), set.size())) &&
        NavMeshStatusSucceeded(query->Init(mesh, 256)))
        AskNavQueries(*mesh, *query);
    NavQuery::Destroy(query);
    DestroyTiledNavMesh(mesh);
    return 0;
}
