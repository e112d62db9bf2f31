/*
 * Checks the corridor an agent follows over small generated grid meshes, the merge functions that
 * splice polygon lists, and the cache of nearby walls. Corridor tests keep one order: Init with
 * the mesh, Reset to a polygon and a point on it, SetCorridor where a longer path is needed, then
 * the move, corner query, link traversal or shortcut whose effect on the polygon list is asserted.
 * Cells are one unit wide, so cell (gx, gz) has its centre at (gx + 0.5, gz + 0.5) and expected
 * polygons can be read off the coordinates.
 */
#include "Runtime/NavMesh/Library/Corridor.h"
#include "Runtime/NavMesh/Library/PathMerge.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

#include <cmath>

using namespace navtest;

namespace
{
// A 7×7 tile: the U of column 0, row 4 and column 6, with an off-mesh link across its mouth.
struct CorridorGrid
{
    // Members are destroyed in reverse order of declaration, so the query goes before the mesh it
    // was made from, and the mesh before the grid data.
    GridMesh grid;
    MeshPtr mesh;
    QueryPtr query;

    CorridorGrid()
    {
        GridDesc desc;
        desc.cellsPerTile = 7;
        desc.open = [](int gx, int gz) { return gx == 0 || gx == 6 || gz == 4; };
        // The link joins the centres of cells (0, 0) and (6, 0). On the ground the same trip is 4
        // cells up, 6 across and 4 down, 14 in place of 6.
        desc.offMesh.push_back({{0.5f, 0, 0.5f}, {6.5f, 0, 0.5f}, 0.5f, false, 0xff});
        grid = BuildGridMesh(desc);
        mesh = LoadMesh(grid.set);
        query = MakeQuery(mesh.get());
    }
};
} // namespace

TEST(Corridor, OffMeshEntryCornerIsNeverPruned)
{
    CorridorGrid g;
    Corridor corridor;
    ASSERT_TRUE(corridor.Init(g.mesh.get(), 256));
    // Within 0.01 of the link's entry: close enough to count as standing on it.
    const float at[3] = {0.505f, 0, 0.5f};
    const float target[3] = {6.5f, 0, 0.5f};
    corridor.Reset(g.grid.RefAt(0, 0), at);
    const PolyRef path[3] = {g.grid.RefAt(0, 0), g.grid.offMeshRef[0], g.grid.RefAt(6, 0)};
    corridor.SetCorridor(target, path, 3, false);
    float points[3 * 4];
    UInt8 flags[4];
    PolyRef polys[4];
    // One corner comes back although the link's entry is only 0.005 from the agent. Dropping it as
    // already reached would hide the link from the caller, who learns of it from this flag and
    // reference.
    ASSERT_EQ(1, corridor.FindCorners(points, flags, polys, 4, *g.query));
    EXPECT_TRUE(flags[0] & kStraightPathOffMeshConnection);
    EXPECT_EQ(g.grid.offMeshRef[0], polys[0]);

    float entry[3], exit[3];
    ASSERT_TRUE(corridor.StartLinkTraversal(g.grid.offMeshRef[0], entry, exit, *g.query));
    // The traversal consumes the ground polygon and the link, so of three polygons only the
    // landing one remains, and the position jumps to the far end at x = 6.5.
    EXPECT_EQ(1, corridor.GetPathCount());
    EXPECT_EQ(g.grid.RefAt(6, 0), corridor.GetFirstPoly());
    EXPECT_NEAR(6.5f, corridor.GetPosition()[0], 1e-5f);
    // The entry is the link's own end point, 0.5, and not the agent's 0.505.
    EXPECT_NEAR(0.5f, entry[0], 1e-5f);
}

TEST(Corridor, LinkTraversalFailsOnTheLastPolygon)
{
    CorridorGrid g;
    Corridor corridor;
    ASSERT_TRUE(corridor.Init(g.mesh.get(), 256));
    const float at[3] = {0.5f, 0, 0.5f};
    corridor.Reset(g.grid.RefAt(0, 0), at);
    const PolyRef path[2] = {g.grid.RefAt(0, 0), g.grid.offMeshRef[0]};
    corridor.SetCorridor(at, path, 2, false);
    float entry[3], exit[3];
    // With the link last in the path there is no polygon to land on. The call fails and must leave
    // both polygons in place.
    EXPECT_FALSE(corridor.StartLinkTraversal(g.grid.offMeshRef[0], entry, exit, *g.query));
    EXPECT_EQ(2, corridor.GetPathCount());
}

TEST(Corridor, CornerUnderTheAgentAndIdenticalMovesChangeNothing)
{
    CorridorGrid g;
    Corridor corridor;
    ASSERT_TRUE(corridor.Init(g.mesh.get(), 256));
    const float at[3] = {0.5f, 0, 2.5f};
    corridor.Reset(g.grid.RefAt(0, 2), at);
    float points[3 * 4];
    UInt8 flags[4];
    // After Reset the corridor has no target away from the agent, so there is no corner to steer
    // to.
    EXPECT_EQ(0, corridor.FindCorners(points, flags, nullptr, 4, *g.query));

    const float target[3] = {6.5f, 0, 4.5f};
    const PolyRef path[9] = {g.grid.RefAt(0, 2), g.grid.RefAt(0, 3), g.grid.RefAt(0, 4),
                             g.grid.RefAt(1, 4), g.grid.RefAt(2, 4), g.grid.RefAt(3, 4),
                             g.grid.RefAt(4, 4), g.grid.RefAt(5, 4), g.grid.RefAt(6, 4)};
    corridor.SetCorridor(target, path, 9, true);
    EXPECT_EQ(kCorridorValid | kCorridorPartial, corridor.GetFlags());
    // Same x and z with another height. The move counts as identical, so the position keeps height
    // 0 instead of taking 7.
    const float same[3] = {0.5f, 7.0f, 2.5f};
    corridor.MovePosition(same, *g.query, LayerFilter());
    EXPECT_EQ(0.0f, corridor.GetPosition()[1]);
    EXPECT_EQ(9, corridor.GetPathCount());

    // Moving up the column drops the polygons left behind.
    const float up[3] = {0.5f, 0, 4.5f};
    corridor.MovePosition(up, *g.query, LayerFilter());
    // Cells (0, 2) and (0, 3) are left behind: 9 − 2 = 7, with (0, 4) now first.
    EXPECT_EQ(7, corridor.GetPathCount());
    EXPECT_EQ(g.grid.RefAt(0, 4), corridor.GetFirstPoly());
    EXPECT_NEAR(4.5f, corridor.GetPosition()[2], 1e-6f);
    EXPECT_EQ(1, corridor.FindCorners(points, flags, nullptr, 4, *g.query)) << "the start corner is pruned";
    EXPECT_EQ(kStraightPathEnd, flags[0]);
}

// Runs the three merge functions through one signature: path buffer, its length, its capacity,
// then the visited polygons and their count. MergeStartMoved puts the visited polygons in front in
// reverse, MergeEndMoved appends them, and MergeShortcut replaces the path's beginning with them.
TEST(Corridor, PathMergesAgainstATable)
{
    struct MergeCase
    {
        const char* name;
        int (*merge)(PolyRef*, int, int, const PolyRef*, int);
        std::vector<PolyRef> path;
        int capacity;
        std::vector<PolyRef> visited;
        std::vector<PolyRef> expected;
    };
    // In "start moved off the path" the lists share 2, so 9 goes in front of 2, 3, 4. In
    // "shortcut" they share 4, so 1, 9 replaces 1, 2, 3 and the tail 4, 5 stays. Without a common
    // polygon the path is unchanged, and a result that is too long loses its end.
    const MergeCase cases[] = {
        {"start moved, no common polygon", MergeStartMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"start moved forward", MergeStartMoved, {1, 2, 3, 4}, 8, {1, 2, 3}, {3, 4}},
        {"start moved off the path", MergeStartMoved, {1, 2, 3, 4}, 8, {2, 9}, {9, 2, 3, 4}},
        {"start moved, cut at capacity", MergeStartMoved, {1, 2, 3, 4, 5}, 5, {1, 7, 8}, {8, 7, 1, 2, 3}},
        {"end moved, no common polygon", MergeEndMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"end moved on", MergeEndMoved, {1, 2, 3}, 8, {3, 4, 5}, {1, 2, 3, 4, 5}},
        {"end moved back", MergeEndMoved, {1, 2, 3, 4}, 8, {4, 3, 2}, {1, 2}},
        {"end moved, cut at capacity", MergeEndMoved, {1, 2, 3}, 4, {3, 4, 5, 6}, {1, 2, 3, 4}},
        {"shortcut, no common polygon", MergeShortcut, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"shortcut meeting the path at its start", MergeShortcut, {1, 2, 3}, 8, {1, 5}, {1, 2, 3}},
        {"shortcut", MergeShortcut, {1, 2, 3, 4, 5}, 8, {1, 9, 4}, {1, 9, 4, 5}},
        {"shortcut, cut at capacity", MergeShortcut, {1, 2, 3}, 3, {1, 7, 8, 2}, {1, 7, 8}},
    };
    for (const MergeCase& c : cases)
    {
        std::vector<PolyRef> path = c.path;
        // The merge works in place, so the buffer is grown to full capacity first. The filler
        // value would show up in the comparison if a merge counted a slot it had not written.
        path.resize(size_t(c.capacity), 0xdead);
        const int count =
            c.merge(path.data(), int(c.path.size()), c.capacity, c.visited.data(), int(c.visited.size()));
        path.resize(size_t(count));
        EXPECT_EQ(c.expected, path) << c.name;
    }
}

TEST(WallCache, KeepsTheEightNearestSegmentsInOrder)
{
    WallCache cache;
    EXPECT_EQ(0, cache.GetSegmentCount());
    const float segment[6] = {0, 0, 0, 1, 0, 0};
    for (float d : {5.0f, 1.0f, 7.0f, 3.0f, 2.0f, 8.0f, 4.0f, 6.0f})
        cache.AddSegment(d, segment, 1);
    ASSERT_EQ(8, cache.GetSegmentCount());
    // The cache is full and 9 is farther than the last entry, 8, so nothing is inserted.
    cache.AddSegment(9.0f, segment, 0);
    ASSERT_EQ(8, cache.GetSegmentCount());
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(float(i + 1), cache.GetSegment(i).distanceSq);
    // 2.5 goes in after 1 and 2, at index 2. The later entries shift by one, which pushes out 8
    // and leaves 7 last.
    cache.AddSegment(2.5f, segment, 0);
    EXPECT_EQ(2.5f, cache.GetSegment(2).distanceSq);
    EXPECT_EQ(0, cache.GetSegment(2).wall);
    EXPECT_EQ(7.0f, cache.GetSegment(7).distanceSq) << "the farthest is dropped";
}

TEST(WallCache, GathersWallsAroundAPoint)
{
    CorridorGrid g;
    WallCache cache;
    const float at[3] = {0.5f, 0, 4.5f};
    cache.Update(g.grid.RefAt(0, 4), at, 1.0f, *g.query, LayerFilter());
    ASSERT_GT(cache.GetSegmentCount(), 0);
    EXPECT_EQ(0.5f, cache.GetCenter()[2] - 4.0f);
    for (int i = 0; i < cache.GetSegmentCount(); i++)
    {
        EXPECT_LE(cache.GetSegment(i).distanceSq, 1.0f);
        EXPECT_EQ(1, cache.GetSegment(i).wall);
        if (i > 0)
        {
            EXPECT_LE(cache.GetSegment(i - 1).distanceSq, cache.GetSegment(i).distanceSq);
        }
    }
    // The nearest wall is the room's edge at x = 0, half a unit from the point: 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(0.25f, cache.GetSegment(0).distanceSq, 1e-6f);
    // Polygon reference 0 means no polygon. The update must empty the cache rather than keep walls
    // of the previous place.
    cache.Update(0, at, 1.0f, *g.query, LayerFilter());
    EXPECT_EQ(0, cache.GetSegmentCount());
}

TEST(Corridor, ShortcutsReplaceDetoursInAnOpenArea)
{
    GridDesc desc;
    desc.cellsPerTile = 4;
    const GridMesh grid = BuildGridMesh(desc);
    MeshPtr mesh = LoadMesh(grid.set);
    QueryPtr query = MakeQuery(mesh.get());
    const LayerFilter filter;
    const float start[3] = {0.5f, 0, 0.5f}, target[3] = {2.5f, 0, 0.5f};
    // A detour up and back down where the straight row is open.
    const PolyRef detour[7] = {grid.RefAt(0, 0), grid.RefAt(0, 1), grid.RefAt(0, 2), grid.RefAt(1, 2),
                               grid.RefAt(2, 2), grid.RefAt(2, 1), grid.RefAt(2, 0)};

    Corridor topology;
    ASSERT_TRUE(topology.Init(mesh.get(), 256));
    topology.Reset(grid.RefAt(0, 0), start);
    topology.SetCorridor(target, detour, 7, false);
    EXPECT_TRUE(topology.OptimiseTopology(*query, filter));
    const std::vector<PolyRef> direct = {grid.RefAt(0, 0), grid.RefAt(1, 0), grid.RefAt(2, 0)};
    EXPECT_EQ(direct, std::vector<PolyRef>(topology.GetPath(), topology.GetPath() + topology.GetPathCount()));

    Corridor visibility;
    ASSERT_TRUE(visibility.Init(mesh.get(), 256));
    visibility.Reset(grid.RefAt(0, 0), start);
    visibility.SetCorridor(target, detour, 7, false);
    // The target lies exactly 2.0 from the start, equal to the range passed here, so the straight
    // row can replace the whole detour.
    visibility.OptimiseVisibility(target, 2.0f, *query, filter);
    EXPECT_EQ(direct,
              std::vector<PolyRef>(visibility.GetPath(), visibility.GetPath() + visibility.GetPathCount()));

    Corridor shortPath;
    ASSERT_TRUE(shortPath.Init(mesh.get(), 256));
    shortPath.Reset(grid.RefAt(0, 0), start);
    EXPECT_FALSE(shortPath.OptimiseTopology(*query, filter)) << "fewer than three polygons";
}
