/*
 * Checks the surface queries of a navigation mesh: ray casts, sliding, wall pieces, nearest edges
 * and local neighbourhoods. Every test but the last describes a grid of unit cells in a GridDesc,
 * which SurfaceGrid turns into mesh data, then a loaded mesh, then a query. Cell (gx, gz) covers x
 * from gx to gx + 1 and z from gz to gz + 1, so the expected numbers can be read off the grid. The
 * last test builds its tile by hand to get links that loop. Three queries are repeated with too
 * small a buffer and must then return success plus the too-small flag, with the count equal to the
 * buffer size.
 */
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

#include <cfloat>
#include <cmath>

using namespace navtest;

namespace
{
// Members are destroyed in reverse order, so the query goes before the mesh whose raw pointer it
// was made from.
struct SurfaceGrid
{
    GridMesh grid;
    MeshPtr mesh;
    QueryPtr query;

    explicit SurfaceGrid(const GridDesc& desc) : grid(BuildGridMesh(desc))
    {
        mesh = LoadMesh(grid.set);
        query = MakeQuery(mesh.get());
    }
};

GridDesc OneTile(int cells)
{
    GridDesc desc;
    desc.cellsPerTile = cells;
    return desc;
}
} // namespace

TEST(NavQuerySurface, CastRayEndsInsideOrAtAWallWithItsNormal)
{
    GridDesc desc = OneTile(4);
    // Column 2 is closed, which leaves a wall at x = 2 and cuts column 3 off from the start.
    desc.open = [](int gx, int) { return gx != 2; };
    SurfaceGrid g(desc);
    const float start[3] = {0.5f, 0, 0.5f};
    float t, hit[3], normal[3];
    PolyRef visited[8];
    int count = 0;
    const float inside[3] = {1.5f, 0, 3.5f};
    ASSERT_EQ(kNavMeshSuccess, g.query->CastRay(g.grid.RefAt(0, 0), start, inside, LayerFilter(), &t, hit,
                                                normal, visited, &count, 8));
    // CastRay reports a ray that meets no wall as FLT_MAX, not as 1.
    EXPECT_EQ(FLT_MAX, t);
    EXPECT_EQ(g.grid.RefAt(1, 3), visited[count - 1]);

    const float beyond[3] = {4.5f, 0, 0.5f};
    ASSERT_EQ(kNavMeshSuccess, g.query->CastRay(g.grid.RefAt(0, 0), start, beyond, LayerFilter(), &t, hit,
                                                normal, visited, &count, 8));
    // The ray is 4 units long from x = 0.5 and meets the wall at x = 2, so t = (2 - 0.5) / 4 =
    // 0.375.
    EXPECT_NEAR(0.375f, t, 1e-6f);
    EXPECT_NEAR(2.0f, hit[0], 1e-5f);
    // Only the axis of the normal is pinned down here; its sign is left open.
    EXPECT_NEAR(1.0f, std::fabs(normal[0]), 1e-6f);
    EXPECT_EQ(0.0f, normal[1]);
    EXPECT_EQ(0.0f, normal[2]);
    ASSERT_EQ(2, count);

    EXPECT_EQ(kNavMeshSuccess | kNavMeshBufferTooSmall,
              g.query->CastRay(g.grid.RefAt(0, 0), start, beyond, LayerFilter(), &t, hit, normal, visited,
                               &count, 1));
    EXPECT_EQ(1, count);
}

TEST(NavQuerySurface, CastRayCostSumsLayerCostsUntilARejectedPolygon)
{
    GridDesc desc = OneTile(6);
    // Columns 1 and 2 are in layer 1, which costs 3 per unit below; column 3 carries flag 2, which
    // a filter built with mask 1 rejects.
    desc.area = [](int gx, int) { return gx == 1 || gx == 2 ? 1 : 0; };
    desc.flags = [](int gx, int) { return gx == 3 ? 2u : 1u; };
    SurfaceGrid g(desc);
    LayerFilter filter(1);
    filter.SetLayerCost(1, 3.0f);
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {5.5f, 0, 0.5f};
    float t, normal[3], cost;
    UInt32 blocking = 0;
    ASSERT_EQ(kNavMeshSuccess,
              g.query->CastRayCost(g.grid.RefAt(0, 0), start, end, filter, &t, normal, &blocking, &cost));
    // The blocking value is the flags of the polygon that stopped the ray, here column 3.
    EXPECT_EQ(2u, blocking);
    // The ray stops at x = 3, which is 2.5 of its 5 units.
    EXPECT_NEAR(0.5f, t, 1e-6f);
    // Half a unit in column 0 at cost 1, then a whole unit in each of columns 1 and 2 at cost 3,
    // gives 6.5; nothing is added past the stop.
    EXPECT_NEAR(0.5f * 1 + 1 * 3 + 1 * 3, cost, 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(normal[0]), 1e-6f);

    const float near[3] = {1.5f, 0, 0.5f};
    ASSERT_EQ(kNavMeshSuccess,
              g.query->CastRayCost(g.grid.RefAt(0, 0), start, near, filter, &t, normal, &blocking, &cost));
    // Unlike CastRay, an unblocked CastRayCost gives t = 1, with blocking flags and normal x of 0.
    EXPECT_EQ(1.0f, t);
    EXPECT_EQ(0u, blocking);
    EXPECT_NEAR(0.5f + 0.5f * 3, cost, 1e-5f);
    EXPECT_EQ(0.0f, normal[0]);
}

TEST(NavQuerySurface, SlideEndsAtTheEndOrTheClosestEdgePointReached)
{
    GridDesc desc = OneTile(4);
    desc.open = [](int gx, int) { return gx != 2; };
    SurfaceGrid g(desc);
    const float start[3] = {0.5f, 0, 0.5f};
    float result[3];
    PolyRef visited[16];
    int count = 0;
    const float near[3] = {0.8f, 0, 0.2f};
    ASSERT_EQ(kNavMeshSuccess, g.query->SlideAlongSurface(g.grid.RefAt(0, 0), start, near, LayerFilter(),
                                                          result, visited, &count, 16));
    EXPECT_EQ(1, count);
    // An end inside the start polygon comes back exactly, so no tolerance is needed.
    EXPECT_EQ(0.8f, result[0]);
    EXPECT_EQ(0.2f, result[2]);

    const float beyond[3] = {3.5f, 0, 0.7f};
    ASSERT_EQ(kNavMeshSuccess, g.query->SlideAlongSurface(g.grid.RefAt(0, 0), start, beyond, LayerFilter(),
                                                          result, visited, &count, 16));
    // The end lies behind the closed column, so the result is the point of the wall x = 2 closest
    // to it, which keeps z = 0.7.
    EXPECT_NEAR(2.0f, result[0], 1e-6f);
    EXPECT_NEAR(0.7f, result[2], 1e-6f);
    ASSERT_EQ(2, count);
    EXPECT_EQ(g.grid.RefAt(0, 0), visited[0]);
    EXPECT_EQ(g.grid.RefAt(1, 0), visited[1]);
}

TEST(NavQuerySurface, BlockedTileBorderEdgeIsOneWallPiece)
{
    // Two tiles of 2×2 cells; the cell beyond the border in row 0 is closed, the one in row 1 open.
    GridDesc desc;
    desc.tilesX = 2;
    desc.cellsPerTile = 2;
    desc.open = [](int gx, int gz) { return !(gx == 2 && gz == 0); };
    SurfaceGrid g(desc);
    // Each piece takes six floats: one end point, then the other.
    float segments[6 * 8];
    PolyRef refs[8];
    int count = 0;
    // Without a reference array only walls are returned; with one, as further down, portals are
    // listed too.
    ASSERT_EQ(kNavMeshSuccess,
              g.query->PolygonWallPieces(g.grid.RefAt(1, 0), LayerFilter(), segments, nullptr, &count, 8));
    // Cell (1,0): its −z edge (no neighbour) and the +x border edge, whole.
    ASSERT_EQ(2, count);
    bool borderFound = false;
    for (int i = 0; i < count; i++)
    {
        const float* s = &segments[i * 6];
        // Both ends at x = 2 pick out the border edge. It runs from z = 1 to z = 0 in one piece.
        if (s[0] == 2 && s[3] == 2)
        {
            borderFound = true;
            EXPECT_EQ(1.0f, s[2]);
            EXPECT_EQ(0.0f, s[5]);
        }
    }
    EXPECT_TRUE(borderFound);

    ASSERT_EQ(kNavMeshSuccess,
              g.query->PolygonWallPieces(g.grid.RefAt(1, 1), LayerFilter(), segments, refs, &count, 8));
    int walls = 0, portalsToNextTile = 0;
    for (int i = 0; i < count; i++)
    {
        // A reference of 0 marks a wall, any other value the neighbour behind a portal.
        walls += refs[i] == 0;
        portalsToNextTile += refs[i] == g.grid.RefAt(2, 1);
    }
    EXPECT_EQ(1, walls) << "only the +z edge";
    EXPECT_EQ(1, portalsToNextTile);
    EXPECT_EQ(kNavMeshSuccess | kNavMeshBufferTooSmall,
              g.query->PolygonWallPieces(g.grid.RefAt(1, 1), LayerFilter(), segments, refs, &count, 2));
    EXPECT_EQ(2, count);
}

TEST(NavQuerySurface, NearestEdgeReportsWallsAndRejectedNeighbours)
{
    GridDesc desc = OneTile(4);
    // Cell (0,1) alone has flag 2, so the filter with mask 1 treats its shared edge as a boundary.
    desc.flags = [](int gx, int gz) { return gx == 0 && gz == 1 ? 2u : 1u; };
    SurfaceGrid g(desc);
    const LayerFilter filter(1);
    // Starts at a value that neither result uses, so the check below proves that the call writes
    // it.
    UInt32 flags = 99;
    float normal[3], hit[3];
    const float nearRejected[3] = {1.2f, 0, 1.5f};
    ASSERT_EQ(kNavMeshSuccess,
              g.query->NearestEdge(g.grid.RefAt(1, 1), nearRejected, filter, &flags, normal, hit));
    // The edge at x = 1 is 0.2 away, nearer than the other three, and the flags are those of the
    // rejected neighbour behind it.
    EXPECT_EQ(2u, flags);
    EXPECT_NEAR(1.0f, hit[0], 1e-6f);
    EXPECT_NEAR(1.5f, hit[2], 1e-6f);

    const float nearBorder[3] = {1.5f, 0, 0.3f};
    ASSERT_EQ(kNavMeshSuccess,
              g.query->NearestEdge(g.grid.RefAt(1, 0), nearBorder, filter, &flags, normal, hit));
    // Nothing lies behind the mesh border at z = 0, so the flags are 0.
    EXPECT_EQ(0u, flags);
    EXPECT_NEAR(1.5f, hit[0], 1e-6f);
    EXPECT_NEAR(0.0f, hit[2], 1e-6f);
    EXPECT_NEAR(1.0f, std::hypot(normal[0], normal[2]), 1e-6f);
    EXPECT_NEAR(1.0f, std::fabs(normal[2]), 1e-6f);
    EXPECT_EQ(kNavMeshFailure, g.query->NearestEdge(0, nearBorder, filter, &flags, normal, hit));
}

TEST(NavQuerySurface, NeighbourhoodHoldsNonOverlappingPolygonsWithTheirParents)
{
    SurfaceGrid g(OneTile(4));
    const float centre[3] = {1.5f, 0, 1.5f};
    PolyRef refs[16], parents[16];
    int count = 0;
    // From the cell's centre the edges are 0.5 away and the corners about 0.71, so a radius of 0.6
    // reaches the four edge neighbours but not the diagonal cells.
    ASSERT_EQ(kNavMeshSuccess, g.query->LocalPolygonsAround(g.grid.RefAt(1, 1), centre, 0.6f, LayerFilter(),
                                                            refs, parents, &count, 16));
    ASSERT_EQ(5, count) << "the cell and its four edge neighbours";
    EXPECT_EQ(g.grid.RefAt(1, 1), refs[0]);
    // The starting polygon has no parent, which is written as 0.
    EXPECT_EQ(0u, parents[0]);
    for (int i = 1; i < count; i++)
        EXPECT_EQ(g.grid.RefAt(1, 1), parents[i]);
    EXPECT_EQ(kNavMeshSuccess | kNavMeshBufferTooSmall,
              g.query->LocalPolygonsAround(g.grid.RefAt(1, 1), centre, 0.6f, LayerFilter(), refs, parents,
                                           &count, 3));
    EXPECT_EQ(3, count);
}

// Two copies of one square, each naming the other behind its +x edge: a ray leaving through that
// edge would pass between them for ever.
TEST(NavQuerySurface, RaysThroughLoopingLinksStop)
{
    TileDesc tile = SquareTile(0, 0, 4);
    // Neighbour entries count polygons from 1 and 0 means none, so 2 names the copy added next and
    // 1 in that copy names this one.
    tile.polys[0].neis = {0, 0, 2, 0};
    tile.polys.push_back(tile.polys[0]);
    tile.polys[1].neis = {0, 0, 1, 0};
    const NavMeshParams params = Params(4);
    MeshPtr mesh = LoadMesh(WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(tile)}}));
    QueryPtr query = MakeQuery(mesh.get());
    // The end lies beyond the square, so the ray has to leave through the looping edge. Both casts
    // must fail rather than run on or report a hit.
    const float start[3] = {2, 0, 2}, end[3] = {8, 0, 2};
    float t, hit[3], normal[3], cost;
    PolyRef visited[4];
    int count = 0;
    EXPECT_TRUE(NavMeshStatusFailed(query->CastRay(TileBaseRef(params, 0), start, end, LayerFilter(), &t, hit,
                                                   normal, visited, &count, 4)));
    UInt32 blocking;
    EXPECT_TRUE(NavMeshStatusFailed(
        query->CastRayCost(TileBaseRef(params, 0), start, end, LayerFilter(), &t, normal, &blocking, &cost)));
}
