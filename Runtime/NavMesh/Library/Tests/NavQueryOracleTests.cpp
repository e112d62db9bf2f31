// Path search, straight paths, nearest polygons and ray casts against answers computed without the
// library (NavMeshOracles.h), on meshes from the test-side generator.
#include "Runtime/NavMesh/Library/Tests/NavMeshOracles.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

#include <cfloat>
#include <random>

using namespace navtest;

namespace
{
// Indexed by area value, 0 to 3 in the layered random grids. The filter and the oracle must be
// given the same costs, or their answers cannot be compared.
const float kLayerCosts[4] = {1.0f, 2.0f, 5.0f, 1.5f};

LayerFilter FilterWithCosts(const float* costs, int count)
{
    LayerFilter filter;
    for (int i = 0; i < count; i++)
        filter.SetLayerCost(i, costs[i]);
    return filter;
}

// Member order matters: the grid is built before the mesh that loads it, and the query is
// destroyed before the mesh it was initialised with.
struct OracleGrid
{
    GridDesc desc;
    GridMesh grid;
    MeshPtr mesh;
    QueryPtr query;

    OracleGrid(const GridDesc& d) : desc(d), grid(BuildGridMesh(d))
    {
        NavMeshStatus status;
        mesh = LoadMesh(grid.set, &status);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(kNavMeshSuccess, status);
        query = MakeQuery(mesh.get(), 4096);
    }

    // Runs a whole search and trims path to the number of polygons found. The returned status is
    // that of EndPathSearch, which also carries the partial-result detail the callers check.
    NavMeshStatus FindPath(const float* start, const float* end, const LayerFilter& filter,
                           std::vector<PolyRef>& path)
    {
        // The casts drop the fraction, which picks the right cell only for positions inside the
        // grid, where coordinates are not negative.
        NavMeshStatus status =
            query->BeginPathSearch(grid.RefAt(int(start[0]), int(start[2])),
                                   grid.RefAt(int(end[0]), int(end[2])), start, end, filter);
        // A search that has already ended after Begin has no steps to run.
        if (NavMeshStatusInProgress(status))
            status = query->StepPathSearch(100000, nullptr);
        path.assign(512, 0);
        int count = 0;
        status = query->EndPathSearch(path.data(), &count, 512);
        path.resize(size_t(count));
        return status;
    }

    // Sums the corner-to-corner distances in x and z, the same measure the visibility oracle uses.
    // For corner i, the terms at i * 3 - 3 and i * 3 - 1 are the x and z of corner i - 1.
    float StraightPathLength(const float* start, const float* end, const std::vector<PolyRef>& path)
    {
        float points[3 * 256];
        int count = 0;
        query->BuildStraightPath(start, end, path.data(), int(path.size()), points, nullptr, nullptr, &count,
                                 256);
        float length = 0;
        for (int i = 1; i < count; i++)
            length += std::hypot(points[i * 3] - points[i * 3 - 3], points[i * 3 + 2] - points[i * 3 - 1]);
        return length;
    }
};

// Makes a 12 by 12 grid, three tiles of four cells each way. The generator is passed by reference,
// so successive calls go on with one seeded sequence and give different grids.
GridDesc RandomGrid(std::mt19937& random, float closedShare, bool layers)
{
    GridDesc desc;
    desc.tilesX = desc.tilesZ = 3;
    desc.cellsPerTile = 4;
    // The lambdas below outlive this function inside desc and its copies, so they share ownership
    // of the cells.
    auto cells = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 144; i++)
    {
        const bool closed = std::uniform_real_distribution<float>(0, 1)(random) < closedShare;
        // One number holds both facts: -1 is closed, 0 to 3 is an open cell's layer.
        cells->push_back(closed ? -1 : (layers ? int(random() % 4) : 0));
    }
    desc.open = [cells](int gx, int gz) { return (*cells)[size_t(gz * 12 + gx)] >= 0; };
    // The oracle's constructor looks up a cost for closed cells too, and -1 would index before the
    // start of its array.
    desc.area = [cells](int gx, int gz) { return std::max(0, (*cells)[size_t(gz * 12 + gx)]); };
    return desc;
}

std::array<float, 3> RandomPointIn(std::mt19937& random, int cell, int width)
{
    // Staying 0.1 away from the cell's edges keeps the point clearly in one cell, so that casting
    // its coordinates gives that cell back. With width 12, cell 29 is column 5, row 2.
    std::uniform_real_distribution<float> inCell(0.1f, 0.9f);
    return {float(cell % width) + inCell(random), 0, float(cell / width) + inCell(random)};
}

// Callers draw with random() % size, so the grid must have at least one open cell.
std::vector<int> OpenCells(const GridOracle& oracle)
{
    std::vector<int> cells;
    for (int i = 0; i < oracle.width * oracle.depth; i++)
        if (oracle.open[size_t(i)])
            cells.push_back(i);
    return cells;
}
} // namespace

TEST(NavQueryOracle, ReachabilityAndLinkedChainsMatchDijkstra)
{
    std::mt19937 random(7);
    for (int mesh = 0; mesh < 6; mesh++)
    {
        OracleGrid g(RandomGrid(random, 0.3f, true));
        const GridOracle oracle(g.desc, g.grid, kLayerCosts);
        const LayerFilter filter = FilterWithCosts(kLayerCosts, 4);
        const std::vector<int> cells = OpenCells(oracle);
        for (int pair = 0; pair < 25; pair++)
        {
            // Both ends are drawn independently and may be the same cell, which gives a path of a
            // single polygon.
            const int a = cells[random() % cells.size()], b = cells[random() % cells.size()];
            const auto start = RandomPointIn(random, a, oracle.width),
                       end = RandomPointIn(random, b, oracle.width);
            std::vector<PolyRef> path;
            const NavMeshStatus status = g.FindPath(start.data(), end.data(), filter, path);
            const bool reachable = !oracle.Dijkstra(a, b).empty();
            ASSERT_TRUE(NavMeshStatusSucceeded(status));
            // An unreachable goal is still a success for the search, but flagged as partial; a
            // reachable one must not carry the flag.
            EXPECT_EQ(!reachable, NavMeshStatusDetail(status, kNavMeshPartialResult))
                << "mesh " << mesh << " pair " << pair;
            ASSERT_FALSE(path.empty());
            // Holds for partial paths as well: they begin in the start cell and simply end
            // somewhere other than the goal.
            EXPECT_EQ(g.grid.cellRef[size_t(a)], path.front());
            if (reachable)
            {
                EXPECT_EQ(g.grid.cellRef[size_t(b)], path.back());
            }
            // Each consecutive pair must share a cell edge or be a link and one of its end cells.
            // The chain is not compared with Dijkstra's choice here, only its continuity.
            for (size_t i = 1; i < path.size(); i++)
                EXPECT_TRUE(oracle.Linked(path[i - 1], path[i])) << "mesh " << mesh << " step " << i;
        }
    }
}

// Two routes from the west end of row 0 to its east end: straight along row 0, whose middle is
// the band (layer 1), or the U up column 0, along row 4 and down column 6.
GridDesc BandAndDetour(bool withDirectRow)
{
    GridDesc desc;
    desc.cellsPerTile = 7;
    // Columns 0 and 6 also run on past row 4, where they are dead ends. Without the direct row,
    // cells 1 to 5 of row 0 are closed and only the U remains.
    desc.open = [withDirectRow](int gx, int gz)
    { return gx == 0 || gx == 6 || gz == 4 || (gz == 0 && withDirectRow); };
    desc.area = [](int gx, int gz) { return gz == 0 && gx >= 2 && gx <= 4 ? 1 : 0; };
    return desc;
}

TEST(NavQueryOracle, RoutesBestByAMarginAreDijkstras)
{
    GridDesc lCorridor;
    lCorridor.tilesX = lCorridor.tilesZ = 2;
    lCorridor.cellsPerTile = 3;
    // Column 0 and row 5 of a 6 by 6 grid share one corner cell, so the route has 6 + 6 - 1 = 11
    // cells, and it crosses tile borders on the way.
    lCorridor.open = [](int gx, int gz) { return gx == 0 || gz == 5; };
    GridDesc shortcut = BandAndDetour(false);
    // The link costs its length, 6, against 14 steps of cost 1 for the U. Its path has three
    // entries: start cell, link, end cell.
    shortcut.offMesh.push_back({{0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 0.5f, false, 0xff});
    // The direct row costs 1 + 5.5 + 10 + 10 + 5.5 + 1 = 33 with a band cost of 10, so the detour
    // at 14 wins with 15 cells. With 1.5 it costs 1 + 1.25 + 1.5 + 1.5 + 1.25 + 1 = 7.5, so the 7
    // cells of row 0 win.
    const struct
    {
        const char* name;
        GridDesc desc;
        float bandCost;
        bool linkActive;
        float start[3], end[3];
        size_t expectedLength;
    } cases[] = {
        {"L corridor", lCorridor, 1, true, {0.5f, 0, 0.5f}, {5.5f, 0, 5.5f}, 11},
        {"U corridor", BandAndDetour(false), 1, true, {0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 15},
        {"costly band: detour", BandAndDetour(true), 10, true, {0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 15},
        {"cheap band: straight through",
         BandAndDetour(true),
         1.5f,
         true,
         {0.5f, 0, 0.5f},
         {6.5f, 0, 0.5f},
         7},
        {"off-mesh shortcut on", shortcut, 1, true, {0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 3},
        {"off-mesh shortcut off", shortcut, 1, false, {0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 15},
    };
    for (const auto& c : cases)
    {
        OracleGrid g(c.desc);
        const float costs[2] = {1, c.bandCost};
        if (!c.linkActive)
        {
            // Switches the link off in the mesh; the oracle learns the same through linkActive
            // when Dijkstra is called.
            ASSERT_EQ(kNavMeshSuccess, g.mesh->SetOffMeshLinkActivated(g.grid.offMeshRef[0], false));
        }
        const GridOracle oracle(c.desc, g.grid, costs);
        std::vector<PolyRef> path;
        ASSERT_EQ(kNavMeshSuccess, g.FindPath(c.start, c.end, FilterWithCosts(costs, 2), path)) << c.name;
        const std::vector<PolyRef> expected = oracle.Dijkstra(oracle.Cell(c.start[0], c.start[2]),
                                                              oracle.Cell(c.end[0], c.end[2]), c.linkActive);
        // Comparing whole sequences is possible because no case has a tie or a near tie between
        // routes.
        EXPECT_EQ(expected, path) << c.name;
        // The length worked out by hand guards against the oracle and the library agreeing on the
        // same wrong route.
        EXPECT_EQ(c.expectedLength, path.size()) << c.name;
    }
}

TEST(NavQueryOracle, StraightPathsStayWithinTheVisibilityGraphBound)
{
    std::mt19937 random(11);
    float worst = 0;
    int compared = 0;
    for (int mesh = 0; mesh < 4; mesh++)
    {
        OracleGrid g(RandomGrid(random, 0.2f, false));
        // Without layers, each cell has area 0, so a single cost is enough.
        const float uniform[1] = {1};
        const GridOracle oracle(g.desc, g.grid, uniform);
        const std::vector<int> cells = OpenCells(oracle);
        for (int pair = 0; pair < 12; pair++)
        {
            const int a = cells[random() % cells.size()], b = cells[random() % cells.size()];
            // An unreachable pair has no straight path to the goal to measure, so it is left out
            // of the comparison.
            if (oracle.Dijkstra(a, b).empty())
                continue;
            const auto start = RandomPointIn(random, a, oracle.width),
                       end = RandomPointIn(random, b, oracle.width);
            std::vector<PolyRef> path;
            ASSERT_EQ(kNavMeshSuccess, g.FindPath(start.data(), end.data(), LayerFilter(), path));
            const float straight = g.StraightPathLength(start.data(), end.data(), path);
            const float shortest = oracle.VisibilityPathLength(start.data(), end.data());
            // The oracle returns a negative length when it finds no path, and the ratio below
            // divides by this value.
            ASSERT_GT(shortest, 0.0f);
            // The shortest walkable length is a lower bound, with a small allowance for rounding
            // and the oracle's sampling tolerance.
            EXPECT_GE(straight, shortest - 1e-3f) << "mesh " << mesh << " pair " << pair;
            // The straight path is pulled tight only inside the polygons the search chose, and
            // another corridor may be shorter, so up to 20 percent extra is accepted.
            EXPECT_LE(straight, shortest * 1.2f) << "mesh " << mesh << " pair " << pair;
            worst = std::max(worst, straight / shortest);
            compared++;
        }
    }
    // The ratio goes into the test report as well as the console, so drift towards the 1.2 limit
    // can be seen before the test fails.
    RecordProperty("WorstStraightToShortestRatio", std::to_string(worst));
    std::printf("straight path / visibility-graph path over %d pairs: worst ratio %.4f\n", compared, worst);
}

TEST(NavQueryOracle, NearestPolygonsMatchBruteForce)
{
    std::mt19937 random(3);
    // Positions reach one unit beyond the 12-unit grid on each side, so some searches start
    // outside it or find nothing.
    std::uniform_real_distribution<float> coordinate(-1.0f, 13.0f), height(-1.0f, 1.0f), extent(0.2f, 2.0f);
    for (bool tree : {false, true})
    {
        GridDesc desc = RandomGrid(random, 0.4f, false);
        // Set before the mesh is built, since the writer reads it from the description.
        desc.tree = tree;
        OracleGrid g(desc);
        const float uniform[1] = {1};
        const GridOracle oracle(desc, g.grid, uniform);
        for (int i = 0; i < 300; i++)
        {
            const float p[3] = {coordinate(random), height(random), coordinate(random)};
            // The vertical extent of 1.5 exceeds the largest height of 1, so height never excludes
            // a cell and only the horizontal extents decide.
            const float extents[3] = {extent(random), 1.5f, extent(random)};
            PolyRef ref = 0;
            float nearest[3];
            ASSERT_EQ(kNavMeshSuccess, g.query->NearestPolygon(p, extents, LayerFilter(), &ref, nearest));
            const float expected = oracle.NearestCellDistanceSq(p, extents);
            if (!tree)
            {
                // Without the tree, both sides must agree on whether anything overlaps at all.
                // With it, a polygon may be found where the oracle finds none.
                ASSERT_EQ(expected < 0, ref == 0) << i;
            }
            if (ref == 0)
                continue;
            // Squared and including height, to match what the oracle returns.
            const float found = (nearest[0] - p[0]) * (nearest[0] - p[0]) +
                                (nearest[1] - p[1]) * (nearest[1] - p[1]) +
                                (nearest[2] - p[2]) * (nearest[2] - p[2]);
            // The tree's quantised boxes are rounded outward: it may see a little further, never less.
            if (tree)
                EXPECT_LE(found, expected < 0 ? FLT_MAX : expected + 1e-5f) << i;
            else
                EXPECT_NEAR(expected, found, 1e-5f) << i;
        }
    }
}

TEST(NavQueryOracle, RayHitsMatchTheFirstWallCrossing)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> offset(-6.0f, 6.0f);
    OracleGrid g(RandomGrid(random, 0.3f, false));
    const float uniform[1] = {1};
    const GridOracle oracle(g.desc, g.grid, uniform);
    const std::vector<int> cells = OpenCells(oracle);
    int hits = 0, inside = 0;
    for (int i = 0; i < 300; i++)
    {
        const int a = cells[random() % cells.size()];
        const auto start = RandomPointIn(random, a, oracle.width);
        // The end may fall in a closed cell or outside the grid; the oracle treats the outer
        // border as a wall too.
        const float end[3] = {start[0] + offset(random), 0, start[2] + offset(random)};
        float t, hit[3], normal[3];
        // With offsets of at most 6 on each axis, a ray passes through roughly a dozen cells, so
        // 64 entries leave ample room.
        PolyRef visited[64];
        int count = 0;
        ASSERT_TRUE(
            NavMeshStatusSucceeded(g.query->CastRay(g.grid.cellRef[size_t(a)], start.data(), end,
                                                    LayerFilter(), &t, hit, normal, visited, &count, 64)));
        const float expected = oracle.FirstWallCrossing(start.data(), end);
        // Only the oracle's value 2 exceeds 1. The ray then reaches its end unobstructed, which
        // the library reports as FLT_MAX.
        if (expected > 1)
        {
            EXPECT_EQ(FLT_MAX, t) << i;
            inside++;
            continue;
        }
        hits++;
        // Both values are fractions of the way from start to end, so they compare directly.
        EXPECT_NEAR(expected, t, 1e-5f) << i;
        // The walls are vertical, so the normal must be of unit length and lie flat.
        EXPECT_NEAR(1.0f, std::hypot(normal[0], normal[2]), 1e-5f) << i;
        EXPECT_EQ(0.0f, normal[1]);
    }
    // Makes sure the random rays exercised both outcomes; otherwise one branch could pass without
    // being tested.
    EXPECT_GT(hits, 50);
    EXPECT_GT(inside, 10);
}
