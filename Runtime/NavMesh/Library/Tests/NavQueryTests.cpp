/*
 * Checks path searches, straight paths, polygon lookup, heights and portal points, including
 * damaged data and bad input. LoadedGrid builds and loads a grid of unit cells, and its FindPath
 * runs a whole search in the required order: begin, step while in progress, end. The polygons this
 * yields then feed BuildStraightPath, which turns them into corner points. A query holds one
 * search at a time in these tests, and each is ended before the next begins. Later tests put in
 * values that are not numbers, infinities, a zero tile size and negative costs, where the main
 * demand is that calls return and give a usable status.
 */
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace navtest;

namespace
{
// 4×4 cells over 2×2 tiles: an L from cell (0,0) up the x = 0 column and along the z = 3 row.
GridDesc LCorridor()
{
    // Seven cells are open: four in the column and four in the row, with cell (0,3) shared. The
    // tests rely on that number for the path length and for the size of a full collection.
    GridDesc desc;
    desc.tilesX = desc.tilesZ = 2;
    desc.cellsPerTile = 2;
    desc.open = [](int gx, int gz) { return gx == 0 || gz == 3; };
    return desc;
}

struct LoadedGrid
{
    GridMesh grid;
    MeshPtr mesh;
    QueryPtr query;

    explicit LoadedGrid(const GridDesc& desc, int maxNodes = 2048) : grid(BuildGridMesh(desc))
    {
        NavMeshStatus status;
        mesh = LoadMesh(grid.set, &status);
        // A failed load is reported here, but construction goes on, because EXPECT does not leave
        // the constructor.
        EXPECT_EQ(kNavMeshSuccess, status);
        query = MakeQuery(mesh.get(), maxNodes);
    }

    // Runs one search from start to finish and returns the status of EndPathSearch, which replaces
    // the one from stepping. A default filter is a temporary that lives until this call returns,
    // which is long enough because the search also ends in here.
    NavMeshStatus FindPath(const float* start, const float* end, std::vector<PolyRef>& path,
                           const LayerFilter& filter = LayerFilter())
    {
        // The casts cut the coordinates down to cell indices. That fits cells only for points at
        // or above 0, so (0.5, 0.5) becomes cell (0,0).
        const PolyRef startRef = grid.RefAt(int(start[0]), int(start[2]));
        const PolyRef endRef = grid.RefAt(int(end[0]), int(end[2]));
        NavMeshStatus status = query->BeginPathSearch(startRef, endRef, start, end, filter);
        // A search can be settled by BeginPathSearch alone, for instance when start and end share
        // a polygon, and then there is nothing to step.
        if (NavMeshStatusInProgress(status))
            status = query->StepPathSearch(100000, nullptr);
        path.assign(256, 0);
        int count = 0;
        status = query->EndPathSearch(path.data(), &count, 256);
        // Cuts the 256 prepared entries to the ones written, so an empty vector means that no path
        // came back.
        path.resize(size_t(count));
        return status;
    }
};
} // namespace

TEST(NavQuery, EqualStartAndEndGiveThatPolygon)
{
    LoadedGrid g(LCorridor());
    const float p[3] = {0.5f, 0, 0.5f};
    const float q[3] = {0.7f, 0, 0.2f};
    const PolyRef ref = g.grid.RefAt(0, 0);
    // Success straight away, not in progress: the path can be fetched without a single step.
    EXPECT_EQ(kNavMeshSuccess, g.query->BeginPathSearch(ref, ref, p, q, LayerFilter()));
    PolyRef path[4] = {};
    int count = 0;
    EXPECT_EQ(kNavMeshSuccess, g.query->EndPathSearch(path, &count, 4));
    ASSERT_EQ(1, count);
    EXPECT_EQ(ref, path[0]);
}

TEST(NavQuery, UnreachableEndGivesPartialPathToTheNearestReachedPolygon)
{
    GridDesc desc;
    desc.cellsPerTile = 4;
    // Closed column 2 separates the start in column 0 from the end in column 3.
    desc.open = [](int gx, int) { return gx != 2; };
    LoadedGrid g(desc);
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {3.5f, 0, 2.5f};
    std::vector<PolyRef> path;
    const NavMeshStatus status = g.FindPath(start, end, path);
    EXPECT_EQ(kNavMeshSuccess | kNavMeshPartialResult, status);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(g.grid.RefAt(0, 0), path.front());
    // Of the cells that can be reached, (1,2) is nearest to the end: same row, right beside the
    // closed column.
    EXPECT_EQ(g.grid.RefAt(1, 2), path.back());
}

TEST(NavQuery, BadReferencesAndEmptyBoxes)
{
    LoadedGrid g(LCorridor());
    EXPECT_EQ(0xffffu, g.query->PolygonFlags(0));
    // Setting the low bits turns a good reference into one that names no polygon, and it gets the
    // same 0xffff as reference 0.
    EXPECT_EQ(0xffffu, g.query->PolygonFlags(g.grid.RefAt(0, 0) | 0x3f));
    EXPECT_EQ(1u, g.query->PolygonFlags(g.grid.RefAt(0, 0)));
    const float p[3] = {0.5f, 0, 0.5f};
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam,
              g.query->BeginPathSearch(0, g.grid.RefAt(0, 0), p, p, LayerFilter()));

    const float far[3] = {50, 0, 50};
    const float extents[3] = {1, 1, 1};
    PolyRef ref = 123;
    float point[3] = {7, 8, 9};
    // Finding nothing is a success with reference 0. The point keeps its old contents, so callers
    // must test the reference before they use the point.
    EXPECT_EQ(kNavMeshSuccess, g.query->NearestPolygon(far, extents, LayerFilter(), &ref, point));
    EXPECT_EQ(0u, ref);
    EXPECT_EQ(7.0f, point[0]);
    EXPECT_EQ(8.0f, point[1]);
    EXPECT_EQ(9.0f, point[2]);
}

TEST(NavQuery, OnePolygonWithStartAtGoalGivesOneEndPoint)
{
    LoadedGrid g(LCorridor());
    const float p[3] = {0.5f, 0, 0.5f};
    const PolyRef ref = g.grid.RefAt(0, 0);
    float points[3 * 4];
    UInt8 flags[4];
    PolyRef refs[4];
    int count = 0;
    EXPECT_EQ(kNavMeshSuccess, g.query->BuildStraightPath(p, p, &ref, 1, points, flags, refs, &count, 4));
    ASSERT_EQ(1, count);
    // When start and goal coincide there is no separate start point: the one point carries the end
    // flag and reference 0.
    EXPECT_EQ(kStraightPathEnd, flags[0]);
    EXPECT_EQ(0u, refs[0]);
}

TEST(NavQuery, LCorridorStraightPathTurnsAtTheInnerCorner)
{
    LoadedGrid g(LCorridor());
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {3.5f, 0, 3.5f};
    std::vector<PolyRef> path;
    ASSERT_EQ(kNavMeshSuccess, g.FindPath(start, end, path));
    // The route uses every open cell of the L: four up the column, then three more along the row.
    ASSERT_EQ(7u, path.size());
    float points[3 * 8];
    UInt8 flags[8];
    PolyRef refs[8];
    int count = 0;
    ASSERT_EQ(kNavMeshSuccess, g.query->BuildStraightPath(start, end, path.data(), int(path.size()), points,
                                                          flags, refs, &count, 8));
    ASSERT_EQ(3, count);
    // The column spans x from 0 to 1 and the row z from 3 to 4, so the shortest line bends at (1,
    // 3).
    const float expected[3][3] = {{0.5f, 0, 0.5f}, {1, 0, 3}, {3.5f, 0, 3.5f}};
    // A corner between start and end has no flags.
    const UInt8 expectedFlags[3] = {kStraightPathStart, 0, kStraightPathEnd};
    for (int i = 0; i < 3; i++)
    {
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(expected[i][k], points[i * 3 + k], 1e-5f) << "corner " << i;
        EXPECT_EQ(expectedFlags[i], flags[i]) << "corner " << i;
    }
    EXPECT_EQ(path[0], refs[0]);
    EXPECT_EQ(0u, refs[2]);

    // Room for exactly the three points still reports a buffer that is too small, so a caller
    // needs one spare entry to get a plain success.
    for (int max : {3, 2, 1})
    {
        EXPECT_EQ(kNavMeshSuccess | kNavMeshBufferTooSmall,
                  g.query->BuildStraightPath(start, end, path.data(), int(path.size()), points, flags, refs,
                                             &count, max))
            << max;
        EXPECT_EQ(max, count);
    }
}

TEST(NavQuery, DeactivatedOffMeshLinkPassesNoFilter)
{
    GridDesc desc;
    desc.cellsPerTile = 4;
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {3.5f, 0, 3.5f}, 0.5f, true, 0xff});
    LoadedGrid g(desc);
    const PolyRef link = g.grid.offMeshRef[0];
    EXPECT_TRUE(g.query->PolygonPasses(link, LayerFilter()));
    ASSERT_EQ(kNavMeshSuccess, g.mesh->SetOffMeshLinkActivated(link, false));
    EXPECT_FALSE(g.query->PolygonPasses(link, LayerFilter()));
    // Deactivation blocks the link even for the default filter, which accepted it just before. The
    // two cell checks below show ordinary mask matching: the cells have flag 1, so mask 1 passes
    // and mask 2 does not.
    EXPECT_FALSE(g.query->PolygonPasses(link, LayerFilter(1)));
    EXPECT_TRUE(g.query->PolygonPasses(g.grid.RefAt(0, 0), LayerFilter(1)));
    EXPECT_FALSE(g.query->PolygonPasses(g.grid.RefAt(0, 0), LayerFilter(2)));
}

TEST(NavQuery, HugeBoxesAndZeroTileSizesCollectWithoutWalkingEveryCell)
{
    LoadedGrid g(LCorridor());
    const float centre[3] = {2, 0, 2};
    // Around centre 2 this box spans -1 to 5 on x and z, which covers the whole 4 × 4 grid, so
    // both boxes must find the same seven polygons.
    const float small[3] = {3, 1, 3};
    const float huge[3] = {1e9f, 1, 1e9f};
    PolyRef a[32], b[32];
    int countA = 0, countB = 0;
    ASSERT_EQ(kNavMeshSuccess, g.query->CollectPolygons(centre, small, LayerFilter(), a, &countA, 32));
    ASSERT_EQ(kNavMeshSuccess, g.query->CollectPolygons(centre, huge, LayerFilter(), b, &countB, 32));
    EXPECT_EQ(7, countA);
    // The order of collection is not part of the check, so both lists are sorted before they are
    // compared.
    std::sort(a, a + countA);
    std::sort(b, b + countB);
    EXPECT_EQ(std::vector<PolyRef>(a, a + countA), std::vector<PolyRef>(b, b + countB));
    EXPECT_EQ(kNavMeshSuccess | kNavMeshBufferTooSmall,
              g.query->CollectPolygons(centre, huge, LayerFilter(), b, &countB, 3));
    EXPECT_EQ(3, countB);

    // A stored tile size of 0 puts every point in a far cell: still an answer, not an overflow.
    GridMesh flat = BuildGridMesh(LCorridor());
    float zero = 0;
    // The bytes are changed before LoadMesh, so the mesh is loaded with the zero size.
    std::memcpy(flat.set.data() + 12 + 12, &zero, 4);
    MeshPtr mesh = LoadMesh(flat.set);
    QueryPtr query = MakeQuery(mesh.get());
    PolyRef ref = 1;
    // The point output may be null. Only the status is checked, not which polygon was found.
    EXPECT_EQ(kNavMeshSuccess, query->NearestPolygon(centre, small, LayerFilter(), &ref, nullptr));
}

namespace
{
// Ignores the polygon and position, so a height of 5 on a mesh that lies at 0 can only have come
// from the provider.
class ConstantHeight : public HeightProvider
{
public:
    NavMeshStatus GetHeight(PolyRef, const float*, float* height) const override
    {
        *height = 5.0f;
        return kNavMeshSuccess;
    }
};
} // namespace

TEST(NavQuery, HeightsComeFromTheProviderOrTheDetailMesh)
{
    LoadedGrid g(LCorridor());
    // The point is inside cell (0,0) but 3 units above the mesh, so x stays as it is while the
    // height has to be replaced.
    const float p[3] = {0.25f, 3.0f, 0.75f};
    const PolyRef ref = g.grid.RefAt(0, 0);
    float closest[3];
    ASSERT_EQ(kNavMeshSuccess, g.query->NearestPointOfPolygon(ref, p, closest));
    EXPECT_EQ(0.0f, closest[1]);
    EXPECT_EQ(0.25f, closest[0]);

    // The base class answers through the query it is given. Built without one, as below, it fails.
    const HeightProvider base(g.query.get());
    float height = -1;
    EXPECT_EQ(kNavMeshSuccess, base.GetHeight(ref, p, &height));
    EXPECT_EQ(0.0f, height);
    EXPECT_EQ(kNavMeshFailure, HeightProvider().GetHeight(ref, p, &height));

    ConstantHeight provider;
    g.query->SetHeightProvider(&provider);
    ASSERT_EQ(kNavMeshSuccess, g.query->NearestPointOfPolygon(ref, p, closest));
    EXPECT_EQ(5.0f, closest[1]);
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, g.query->PolygonHeight(0, p, &height));

    // Outside the polygon: the nearest outline point, at its height.
    const float outside[3] = {-1.0f, 0, 0.5f};
    // The provider is a local declared after the grid and so is destroyed first; resetting it here
    // leaves the query without a pointer to it.
    g.query->SetHeightProvider(nullptr);
    ASSERT_EQ(kNavMeshSuccess, g.query->ClosestPointOnOutline(ref, outside, closest));
    EXPECT_EQ(0.0f, closest[0]);
    EXPECT_EQ(0.5f, closest[2]);
}

TEST(NavQuery, SearchNodesSitOnPortalsAwayFromTheirEnds)
{
    const float left[3] = {0, 0, 0}, right[3] = {10, 0, 0};
    const struct
    {
        const char* name;
        float from[3];
        float expectedX;
    } cases[] = {
        {"beside the middle", {4, 0, 3}, 4},
        {"beyond the left end", {-5, 0, 1}, 0.5f},
        {"beyond the right end", {15, 0, 1}, 9.5f},
        {"just inside the left end", {0.2f, 0, 1}, 0.5f},
    };
    for (const auto& c : cases)
    {
        float pos[3];
        PlaceSearchNodeOnPortal(pos, c.from, left, right);
        EXPECT_NEAR(c.expectedX, pos[0], 1e-6f) << c.name;
        EXPECT_EQ(0.0f, pos[2]) << c.name;
    }
    // A portal of squared length 0.0001 or less is its left point.
    const float shortRight[3] = {0.01f, 0, 0};
    const float from[3] = {5, 0, 5};
    float pos[3];
    PlaceSearchNodeOnPortal(pos, from, left, shortRight);
    EXPECT_EQ(0.0f, pos[0]);
    const float longerRight[3] = {0.0101f, 0, 0};
    PlaceSearchNodeOnPortal(pos, from, left, longerRight);
    EXPECT_NEAR(0.0101f * 0.95f, pos[0], 1e-7f);
}

// Vertices that are not numbers (a damaged blob) must not keep the funnel turning for ever.
TEST(NavQuery, StraightPathsOverCorruptVerticesEnd)
{
    GridDesc desc;
    desc.cellsPerTile = 6;
    GridMesh grid = BuildGridMesh(desc);
    // The vertices follow the set header, the tile entry and the tile header, so this sum is the
    // byte offset of the first one.
    const size_t firstVertex =
        sizeof(NavMeshSetHeader) + sizeof(NavMeshSetTileEntry) + sizeof(NavMeshTileHeader);
    const float notANumber = std::nanf("");
    // Six cells a side have seven vertices a side, hence the factor 7. Each vertex is three
    // floats, 12 bytes; x at offset 0 and z at offset 8 are overwritten while y stays.
    for (int v : {3 * 7 + 3, 2 * 7 + 4, 4 * 7 + 2})
    {
        std::memcpy(grid.set.data() + firstVertex + size_t(v) * 12, &notANumber, 4);
        std::memcpy(grid.set.data() + firstVertex + size_t(v) * 12 + 8, &notANumber, 4);
    }
    // The tile is refused at load; queries on what is left still end.
    NavMeshStatus status;
    MeshPtr mesh = LoadMesh(grid.set, &status);
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, status);
    QueryPtr query = MakeQuery(mesh.get());
    const LayerFilter filter; // the search keeps it until it ends
    int answered = 0;
    for (int a = 0; a < 36; a++)
        for (int b = 0; b < 36; b++)
        {
            // The index splits into column a % 6 and row a / 6. The division is between integers,
            // so adding 0.5 gives the cell centre.
            const float start[3] = {a % 6 + 0.5f, 0, a / 6 + 0.5f}, end[3] = {b % 6 + 0.5f, 0, b / 6 + 0.5f};
            // A made-up corridor through cell (3,3). Its polygons need not touch, so the straight
            // path also meets sequences that no search would return.
            const PolyRef path[3] = {grid.RefAt(a % 6, a / 6), grid.RefAt(3, 3), grid.RefAt(b % 6, b / 6)};
            PolyRef found[64];
            int count = 0;
            if (NavMeshStatusInProgress(query->BeginPathSearch(path[0], path[2], start, end, filter)))
                query->StepPathSearch(1000, nullptr);
            query->EndPathSearch(found, &count, 64);
            float points[3 * 16];
            int corners = 0;
            // Flags and references are optional outputs. The statuses are ignored on purpose: the
            // test passes once every pair of cells has returned.
            query->BuildStraightPath(start, end, found, count, points, nullptr, nullptr, &corners, 16);
            query->BuildStraightPath(start, end, path, 3, points, nullptr, nullptr, &corners, 16);
            answered++;
        }
    EXPECT_EQ(36 * 36, answered);
}

TEST(NavQuery, PointsThatAreNotFiniteAreRefused)
{
    LoadedGrid g(LCorridor());
    const float good[3] = {0.5f, 0, 0.5f};
    const PolyRef start = g.grid.RefAt(0, 0), end = g.grid.RefAt(3, 3);
    const float nan = std::nanf(""), infinity = std::numeric_limits<float>::infinity();
    // Three bad values on each of three axes are tried, first in the end point and then in the
    // start point. The height axis counts as well.
    for (const float bad : {nan, infinity, -infinity})
        for (int axis = 0; axis < 3; axis++)
        {
            float point[3] = {3.5f, 0, 3.5f};
            point[axis] = bad;
            EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam,
                      g.query->BeginPathSearch(start, end, good, point, LayerFilter()));
            EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam,
                      g.query->BeginPathSearch(end, start, point, good, LayerFilter()));
            PolyRef path[64];
            int count = 0;
            // A refused search leaves nothing to fetch, so ending it fails with a count of 0.
            EXPECT_EQ(kNavMeshFailure, g.query->EndPathSearch(path, &count, 64));
            EXPECT_EQ(0, count);
        }
}

// A layer cost that is not a number makes every comparison of totals false, and a negative one lets
// costs fall along a chain: the search must still never hang a node below its own descendant, so the
// path runs from the start polygon without a polygon twice.
TEST(NavQuery, LayerCostsThatAreNotANumberOrNegativeKeepThePathAChain)
{
    GridDesc desc;
    desc.cellsPerTile = 6;
    // Layers alternate like a chessboard, so every step between edge neighbours enters or leaves a
    // cell with the odd cost.
    desc.area = [](int gx, int gz) { return (gx + gz) % 2; };
    LoadedGrid g(desc);
    for (const float layerCost : {std::nanf(""), -1.0f})
        for (int a = 0; a < 36; a += 5)
            for (int b = 0; b < 36; b += 7)
            {
                LayerFilter filter;
                filter.SetLayerCost(1, layerCost);
                const float start[3] = {a % 6 + 0.5f, 0, a / 6 + 0.5f},
                            end[3] = {b % 6 + 0.5f, 0, b / 6 + 0.5f};
                std::vector<PolyRef> path;
                const NavMeshStatus status = g.FindPath(start, end, path, filter);
                EXPECT_TRUE(NavMeshStatusSucceeded(status)) << a << " to " << b;
                ASSERT_FALSE(path.empty()) << a << " to " << b;
                EXPECT_EQ(g.grid.RefAt(a % 6, a / 6), path.front()) << a << " to " << b;
                std::vector<PolyRef> sorted = path;
                std::sort(sorted.begin(), sorted.end());
                // Sorting brings equal references together, so finding no equal neighbours proves
                // that no polygon occurs twice. A copy is sorted, because the path order carries
                // the chain.
                EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << a << " to " << b;
            }
}

TEST(NavQuery, BoxesEmptyOnOneAxisCollectNothing)
{
    LoadedGrid g(LCorridor());
    const float centre[3] = {2, 0, 2};
    // The x range runs from 3 down to 1 and is empty, while z covers everything. One empty axis
    // has to be enough.
    const float inverted[3] = {-1, 1, 1e9f};
    PolyRef refs[8];
    // Starts above 0 to show that the call resets the count even when it finds nothing.
    int count = 5;
    EXPECT_EQ(kNavMeshSuccess, g.query->CollectPolygons(centre, inverted, LayerFilter(), refs, &count, 8));
    EXPECT_EQ(0, count);
}
