// libFuzzer target for navigation tile sets: arbitrary bytes converted from the other byte order (or
// not), built into a mesh, asked path, straight-path, portal and surface questions across its first
// tiles and around their off-mesh links (also with points that are not finite), the paths found
// followed by an agent's corridor, and a small crowd stepped across the first tile.
// A damaged set must end in a refusing status at worst, never in a crash, a hang, a leak or a huge
// allocation.
//
// Input: one mode byte, then the tile set. Mode bit 0x01 converts the set's byte order first (a set
// whose conversion fails is dropped, as the engine drops it); bit 0x02 asks with a layer cost that is
// not a number. With bit 0x04 the rest is a serialized file instead: its NavMesh objects are read (the
// file's byte order decides whether the tile set is converted), woken as a load wakes them, asked the
// asset's own queries and the same questions, and a small crowd is stepped on each.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few sets from
// the tile writer into that folder (a seed corpus); build.sh adds the asset tool's baked NavMesh files
// (Tools/assettool/Tests/corpus/navmesh*.assets, both byte orders) behind the mode byte 0x04.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Serialize/Fuzz/SerializedFileFuzzing.h"
#include "Runtime/NavMesh/Library/CrowdSim.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/NavMeshSwapEndian.h"
#include "Runtime/NavMesh/Library/NavQuery.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Tools/navmeshwriter/NavMeshTileWriter.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
enum
{
    kModeSwapEndian = 0x01,
    kModeHostileCosts = 0x02, // the queries' filter gives layer 0 a cost that is not a number
    kModeNavMeshAsset = 0x04  // the input is a serialized file of NavMesh objects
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
    WriteNavSeed(folder, "grid-hostile-costs", kModeHostileCosts, navtest::BuildGridMesh(grid).set);
}

const int kMaxTilesAsked = 4;
const int kMaxPath = 64;

// Two points of a query: positions on the mesh, or points that are not finite numbers.
struct QueryPoints
{
    PolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
};

// A found path followed by an agent's corridor: corners, moves of both ends (the target sliding
// along the surface), shortcuts, link traversals and the walls around it.
void DriveCorridor(const TiledNavMesh& mesh, NavQuery& query, const LayerFilter& filter, const QueryPoints& p,
                   const PolyRef* path, int count, bool partial)
{
    Corridor corridor;
    if (!corridor.Init(&mesh, kMaxPath))
        return;
    corridor.Reset(p.startRef, p.start);
    corridor.SetCorridor(p.end, path, count, partial);
    float corners[3 * 8];
    UInt8 flags[8];
    PolyRef polys[8];
    const int cornerCount = corridor.FindCorners(corners, flags, polys, 8, query);
    float middle[3];
    NavVLerp(middle, p.start, p.end, 0.5f);
    corridor.MovePosition(middle, query, filter);
    corridor.MoveTargetPosition(p.start, query, filter);
    corridor.MoveTargetPosition(p.end, query, filter);
    if (cornerCount > 0)
        corridor.OptimiseVisibility(&corners[3 * (cornerCount - 1)], 30.0f, query, filter);
    corridor.OptimiseTopology(query, filter);
    for (int i = 0; i < cornerCount; i++)
    {
        float entry[3], exit[3];
        if (flags[i] & kStraightPathOffMeshConnection)
            corridor.StartLinkTraversal(polys[i], entry, exit, query);
    }
    WallCache walls;
    walls.Update(corridor.GetFirstPoly(), corridor.GetPosition(), 5.0f, query, filter);
}

void AskPathQueries(const TiledNavMesh& mesh, NavQuery& query, const LayerFilter& filter,
                    const QueryPoints& p)
{
    PolyRef path[kMaxPath];
    int count = 0;
    if (NavMeshStatusInProgress(query.BeginPathSearch(p.startRef, p.endRef, p.start, p.end, filter)))
        query.StepPathSearch(256, nullptr);
    const NavMeshStatus found = query.EndPathSearch(path, &count, kMaxPath);
    float points[3 * 16];
    UInt8 flags[16];
    PolyRef refs[16];
    int corners = 0;
    if (count > 0)
        query.BuildStraightPath(p.start, p.end, path, count, points, flags, refs, &corners, 16);
    for (int i = 0; i + 1 < count; i++)
    {
        float left[3], right[3];
        UInt8 fromType, toType;
        query.PortalBetween(path[i], path[i + 1], left, right, &fromType, &toType);
    }
    if (count > 0)
        DriveCorridor(mesh, query, filter, p, path, count, (found & kNavMeshPartialResult) != 0);
}

void AskSurfaceQueries(NavQuery& query, const LayerFilter& filter, const QueryPoints& p)
{
    float t, hit[3], normal[3], cost, height;
    PolyRef visited[32], parents[32];
    int visitedCount = 0;
    UInt32 blocking = 0;
    query.CastRay(p.startRef, p.start, p.end, filter, &t, hit, normal, visited, &visitedCount, 32);
    query.CastRayCost(p.startRef, p.start, p.end, filter, &t, normal, &blocking, &cost);
    query.SlideAlongSurface(p.startRef, p.start, p.end, filter, hit, visited, &visitedCount, 32);
    query.LocalPolygonsAround(p.startRef, p.start, 3.0f, filter, visited, parents, &visitedCount, 32);
    float segments[6 * 16];
    PolyRef segmentRefs[16];
    int segmentCount = 0;
    query.PolygonWallPieces(p.startRef, filter, segments, segmentRefs, &segmentCount, 16);
    query.NearestEdge(p.startRef, p.start, filter, &blocking, normal, hit);
    query.PolygonHeight(p.endRef, p.end, &height);
    query.ClosestPointInPolygon(p.endRef, p.end, hit);
}

// Questions between two points of a tile, first snapped to the mesh, then taken as they are.
void AskBetween(const TiledNavMesh& mesh, NavQuery& query, const LayerFilter& filter, const float* a,
                const float* b, const float* extents)
{
    QueryPoints p;
    NavVCopy(p.start, a);
    NavVCopy(p.end, b);
    query.NearestPolygon(a, extents, filter, &p.startRef, p.start);
    query.NearestPolygon(b, extents, filter, &p.endRef, p.end);
    if (p.startRef == 0 || p.endRef == 0)
        return;
    AskPathQueries(mesh, query, filter, p);
    AskSurfaceQueries(query, filter, p);
    // The same polygons with points that are no numbers at all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p.start[1] = nan;
    p.end[0] = std::numeric_limits<float>::infinity();
    AskPathQueries(mesh, query, filter, p);
    AskSurfaceQueries(query, filter, p);
}

// To a tile's first off-mesh polygon and from it: the surface walks read its neighbour codes too.
void AskAroundOffMesh(const TiledNavMesh& mesh, NavQuery& query, const LayerFilter& filter,
                      const NavMeshTile& tile, const float* extents)
{
    if (tile.header->offMeshConCount <= 0)
        return;
    const OffMeshConnection& con = tile.offMeshCons[0];
    QueryPoints p;
    NavVCopy(p.start, &con.pos[0]);
    NavVCopy(p.end, &con.pos[3]);
    query.NearestPolygon(&con.pos[0], extents, filter, &p.startRef, p.start);
    p.endRef = mesh.GetPolyRefBase(&tile) | PolyRef(con.poly);
    if (p.startRef == 0)
        return;
    AskPathQueries(mesh, query, filter, p);
    std::swap(p.startRef, p.endRef);
    AskSurfaceQueries(query, filter, p);
}

// A polygon's centre: the mean of its vertices.
void PolygonCentre(const NavMeshTile& tile, const NavMeshPoly& poly, float* centre)
{
    centre[0] = centre[1] = centre[2] = 0;
    for (int i = 0; i < poly.vertCount; i++)
        for (int k = 0; k < 3; k++)
            centre[k] += tile.verts[poly.verts[i] * 3 + k] / float(poly.vertCount);
}

// Across each of the first tiles from corner to corner, and from its first polygon to its last;
// with the default costs, then (when the mode asks) with a layer cost that is not a number.
void AskNavQueries(TiledNavMesh& mesh, NavQuery& query, UInt8 mode)
{
    LayerFilter filter;
    if (mode & kModeHostileCosts)
        filter.SetLayerCost(0, std::numeric_limits<float>::quiet_NaN());
    int asked = 0;
    for (int i = 0; i < mesh.GetTileCapacity() && asked < kMaxTilesAsked; i++)
    {
        const NavMeshTile* tile = mesh.GetTile(i);
        if (tile->header == nullptr)
            continue;
        asked++;
        const float* bmin = tile->header->bmin;
        const float* bmax = tile->header->bmax;
        const float a[3] = {bmin[0], (bmin[1] + bmax[1]) * 0.5f, bmin[2]};
        const float b[3] = {bmax[0], (bmin[1] + bmax[1]) * 0.5f, bmax[2]};
        const float extents[3] = {(bmax[0] - bmin[0]) * 0.5f + 1, (bmax[1] - bmin[1]) + 1,
                                  (bmax[2] - bmin[2]) * 0.5f + 1};
        AskBetween(mesh, query, filter, a, b, extents);
        AskAroundOffMesh(mesh, query, filter, *tile, extents);
        if (tile->header->polyCount > 1)
        {
            float first[3], last[3];
            PolygonCentre(*tile, tile->polys[0], first);
            PolygonCentre(*tile, tile->polys[tile->header->polyCount - 1], last);
            const float near[3] = {0.5f, 1.0f, 0.5f};
            AskBetween(mesh, query, filter, first, last, near);
        }
    }
}
} // namespace

namespace
{
class SilentTimer : public CrowdTimer
{
public:
    SilentTimer() { flags[1] = 1; }
    void Begin(int) override {}
    void End(int) override {}
};

// Four agents on the first tile's polygons (its first, its last, the first off-mesh link's ends),
// each sent to another, with five obstacles among them, stepped for a second and a half. Room for
// two agents and four obstacles at first, so that both grow.
void StepCrowd(TiledNavMesh& mesh)
{
    const NavMeshTile* tile = nullptr;
    for (int i = 0; i < mesh.GetTileCapacity() && tile == nullptr; i++)
        tile = mesh.GetTile(i)->header != nullptr ? mesh.GetTile(i) : nullptr;
    if (tile == nullptr || tile->header->polyCount <= 0)
        return;
    CrowdSim crowd;
    if (!crowd.Init(2, 1.5f, &mesh, 100))
        return;
    float points[4][3];
    PolygonCentre(*tile, tile->polys[0], points[0]);
    PolygonCentre(*tile, tile->polys[tile->header->polyCount - 1], points[1]);
    NavVCopy(points[2], points[0]);
    NavVCopy(points[3], points[1]);
    if (tile->header->offMeshConCount > 0)
    {
        NavVCopy(points[2], &tile->offMeshCons[0].pos[0]);
        NavVCopy(points[3], &tile->offMeshCons[0].pos[3]);
    }
    SimAgentParams params = {};
    params.radius = 0.4f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.includeMask = 0xffffffffu;
    const float extents[3] = {2, 2, 2};
    for (int i = 0; i < 4; i++)
    {
        params.updateFlags = UInt8(i == 3 ? 0x7f & ~kAgentAvoidance : 0x7f); // one agent without avoidance
        params.priority = 40 + i % 2;
        params.plannerIndex = UInt8(i);
        const int agent = crowd.AddAgent(points[i], params);
        PolyRef target = 0;
        float nearest[3];
        crowd.GetQuery()->NearestPolygon(points[3 - i], extents, LayerFilter(), &target, nearest);
        if (agent >= 0 && target != 0)
            crowd.RequestMoveTarget(agent, target, nearest);
    }
    for (int i = 0; i < 5; i++)
    {
        const int obstacle = crowd.AddObstacle();
        crowd.SetObstaclePosition(obstacle, points[(i + 1) % 4]);
        crowd.SetObstacleShape(obstacle, 0.5f, 2.0f);
    }
    crowd.RemoveObstacle(2);
    SilentTimer timer;
    for (int step = 0; step < 15; step++)
    {
        if (step == 5)
            crowd.InvalidateAgentPath(0);
        crowd.Update(0.1f, nullptr, timer);
    }
}
} // namespace

namespace
{
// The asset's own queries between two corners of its first tile and at its centre.
void AskNavMeshAsset(const NavMesh& asset)
{
    std::vector<Vector3f> vertices;
    std::vector<int> indices;
    asset.Triangulate(vertices, indices);
    // A set of no tiles has no slot 0.
    if (asset.GetTiledMesh()->GetTileCapacity() == 0)
        return;
    const NavMeshTile* tile = asset.GetTiledMesh()->GetTile(0);
    if (tile->header == nullptr)
        return;
    const Vector3f low(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
    const Vector3f high(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
    const Vector3f centre = (low + high) * 0.5f;
    LayerFilter filter;
    NavMeshPath path;
    asset.CalculatePolygonPath(low, high, filter, path);
    Vector3f corners[8];
    asset.CalculateCorners(path, corners, 8);
    NavMeshQueryHit hit;
    asset.SamplePosition(centre, hit, filter, 2.0f);
    asset.Raycast(low, high, hit, filter);
    asset.FindClosestEdge(centre, hit, filter);
}

// Every NavMesh object of a serialized file, read and woken; those whose mesh builds are asked and
// walked on.
void ReadNavMeshAssets(const UInt8* data, size_t size, UInt8 mode)
{
    std::vector<UInt8> bytes(data, data + size);
    SerializedFile file;
    if (!OpenSerializedFileForFuzzing(file, bytes, "navmesh.assets"))
        return;
    std::vector<SInt32> pathIDs;
    file.GetAllFileIDs(&pathIDs);
    for (SInt32 pathID : pathIDs)
    {
        if (file.GetClassID(pathID) != ClassID(NavMesh))
            continue;
        Object* object = nullptr;
        TypeTree* oldType = nullptr;
        bool changed = false;
        file.ReadObject(pathID, 0, kCreateObjectDefault, false, &oldType, &changed, &object);
        if (NavMesh* asset = dynamic_pptr_cast<NavMesh>(object))
        {
            asset->AwakeFromLoad(kDidLoadFromDisk);
            if (asset->GetTiledMesh() != nullptr)
            {
                AskNavMeshAsset(*asset);
                AskNavQueries(*asset->GetTiledMesh(), *asset->GetQuery(), mode);
                StepCrowd(*asset->GetTiledMesh());
            }
        }
        DeleteObjectInternal(object);
    }
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    WriteFuzzerSeedsWhenAsked(WriteNavSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    if (data[0] & kModeNavMeshAsset)
    {
        ReadNavMeshAssets(data + 1, size - 1, data[0]);
        return 0;
    }
    std::vector<unsigned char> set(data + 1, data + size);
    if ((data[0] & kModeSwapEndian) && !dtNavMeshSetSwapEndian(set.data(), set.size()))
        return 0;
    TiledNavMesh* mesh = CreateTiledNavMesh();
    NavQuery* query = NavQuery::Create();
    if (NavMeshStatusSucceeded(mesh->InitFromTileSet(set.data(), set.size())) &&
        NavMeshStatusSucceeded(query->Init(mesh, 256)))
    {
        AskNavQueries(*mesh, *query, data[0]);
        StepCrowd(*mesh);
    }
    NavQuery::Destroy(query);
    DestroyTiledNavMesh(mesh);
    return 0;
}

const FuzzTargetRegistration s_Registration("NavMeshTileSetFuzzer", InitializeTarget, TestOneInput);
} // namespace
