/*
 * Tests the NavMesh asset from its raw tile set to its queries. Make stores the bytes in a new
 * object and calls Create, which builds the tiled mesh and the query that paths, samples, raycasts
 * and edge searches need. The tests then check the results on small grids of one-unit cells, where
 * the expected numbers can be worked out by hand. Others cover data that yields no mesh, and
 * loading in both byte orders.
 */
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>

using namespace navtest;

namespace
{
class NavMeshTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }

    // Each object is held through a unique_ptr until the fixture ends, so the returned reference
    // stays valid when a later call makes the vector grow. Create has to follow SetMeshData, as it
    // builds from those bytes.
    NavMesh& Make(const Bytes& set)
    {
        m_Objects.emplace_back(new ScopedObject(Object::Produce(ClassID(NavMesh))));
        NavMesh& mesh = static_cast<NavMesh&>(**m_Objects.back());
        mesh.SetMeshData(set.data(), set.size());
        mesh.Create();
        return mesh;
    }
    NavMesh& MakeGrid(const GridDesc& desc) { return Make(BuildGridMesh(desc).set); }

    std::vector<std::unique_ptr<ScopedObject>> m_Objects;
};

// A grid with the given number of cells along each side of a tile, so Room(4) has its far wall at
// x = 4.
GridDesc Room(int cells)
{
    GridDesc desc;
    desc.cellsPerTile = cells;
    return desc;
}

// Appends the most significant byte first whatever the host's own order is: 0x01020304 becomes 01
// 02 03 04.
void PutBigEndian32(dynamic_array<UInt8>& bytes, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(UInt8(value >> shift));
}

TEST_F(NavMeshTest, EmptyOrBrokenDataLeavesNoMesh)
{
    const LayerFilter filter;
    {
        LogListenerCapture log;
        NavMesh& empty = Make(Bytes());
        // Empty data counts as an asset without a mesh and not as an error, so nothing may be
        // logged. Broken data, below, must be reported.
        EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_EQ(nullptr, empty.GetTiledMesh());
        NavMeshPath path;
        // A marker value: with no query the call returns 0 and must leave the caller's path as it
        // was.
        path.polygonCount = 7;
        EXPECT_EQ(0, empty.CalculatePolygonPath(Vector3f(0, 0, 0), Vector3f(1, 0, 1), filter, path));
        EXPECT_EQ(7, path.polygonCount);
        NavMeshQueryHit hit;
        hit.distance = 5.0f;
        EXPECT_FALSE(empty.SamplePosition(Vector3f(0, 0, 0), hit, filter, 1.0f));
        EXPECT_EQ(5.0f, hit.distance); // untouched without a query
    }
    LogListenerCapture log;
    Bytes broken = BuildGridMesh(Room(2)).set;
    // Half of a valid set, so the start still reads properly and the failure comes from the
    // missing rest.
    broken.resize(broken.size() / 2);
    NavMesh& mesh = Make(broken);
    EXPECT_TRUE(log.Contains("Creating NavMesh failed"));
    EXPECT_EQ(nullptr, mesh.GetTiledMesh());
    EXPECT_EQ(nullptr, mesh.GetQuery());
}

TEST_F(NavMeshTest, QueryExtentsComeFromTheFirstSlotsHeader)
{
    NavMesh& grid = MakeGrid(Room(4));
    const NavMeshTileHeader* header = grid.GetTiledMesh()->GetTile(0)->header;
    // The extents take the agent's radius for x and its height for y, both from the tile in slot
    // 0.
    EXPECT_EQ(header->walkableRadius, grid.GetQueryExtents().x);
    EXPECT_EQ(header->walkableHeight, grid.GetQueryExtents().y);

    // The only tile in slot 1: slot 0 (an empty entry) has no header.
    const NavMeshParams params = Params(4.0f);
    const Bytes set = WriteTileSet(
        params, {{TileBaseRef(params, 0), {}}, {TileBaseRef(params, 1), WriteTile(SquareTile(0, 0, 4))}});
    NavMesh& second = Make(set);
    ASSERT_NE(nullptr, second.GetQuery());
    // Without a header in slot 0 the extents fall back to 1 on each axis, even though slot 1 holds
    // a usable tile.
    EXPECT_EQ(Vector3f(1, 1, 1), second.GetQueryExtents());

    // A set of no tiles at all: a mesh with no slot 0, whose queries find nothing.
    NavMesh& none = Make(WriteTileSet(params, {}));
    ASSERT_NE(nullptr, none.GetQuery());
    EXPECT_EQ(Vector3f(1, 1, 1), none.GetQueryExtents());
    NavMeshPath path;
    EXPECT_EQ(0, none.CalculatePolygonPath(Vector3f(0, 0, 0), Vector3f(1, 0, 1), LayerFilter(), path));
}

TEST_F(NavMeshTest, PathsCornersAndSamples)
{
    NavMesh& mesh = MakeGrid(Room(4));
    const LayerFilter filter;
    NavMeshPath path;
    const int count =
        mesh.CalculatePolygonPath(Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), filter, path);
    // Cells are one unit wide, so going from x = 0.5 to x = 3.5 crosses cells 0, 1, 2 and 3.
    EXPECT_EQ(4, count);
    EXPECT_EQ(NavMeshPath::kComplete, path.status);
    // The path remembers the mesh's change counter, which lets a later change of the mesh be
    // noticed.
    EXPECT_EQ(mesh.GetTiledMesh()->GetChangeCounter(), path.changeStamp);
    Vector3f corners[4];
    // A straight way through open cells needs no turns: two corners are left, and the second is
    // the target.
    ASSERT_EQ(2, mesh.CalculateCorners(path, corners, 4));
    EXPECT_EQ(Vector3f(3.5f, 0, 0.5f), corners[1]);

    NavMeshQueryHit hit;
    EXPECT_TRUE(mesh.SamplePosition(Vector3f(1.25f, 0, 1.25f), hit, filter, 0.0f));
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(1u, hit.mask);
    // The point floats 0.5 above the floor. A reach of 0 misses it and sets the hit to infinity,
    // while a reach of 0.6 finds it at distance 0.5.
    EXPECT_FALSE(mesh.SamplePosition(Vector3f(1.25f, 0.5f, 1.25f), hit, filter, 0.0f));
    EXPECT_TRUE(std::isinf(hit.distance));
    EXPECT_TRUE(std::isinf(hit.position.x));
    EXPECT_TRUE(mesh.SamplePosition(Vector3f(1.25f, 0.5f, 1.25f), hit, filter, 0.6f));
    EXPECT_FLOAT_EQ(0.5f, hit.distance);

    // Across the room: no wall in the way; out of it: the wall at x = 4.
    EXPECT_FALSE(mesh.Raycast(Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 3.5f), hit, filter));
    EXPECT_EQ(Vector3f(3.5f, 0, 3.5f), hit.position);
    EXPECT_TRUE(mesh.Raycast(Vector3f(0.5f, 0, 0.5f), Vector3f(6.5f, 0, 0.5f), hit, filter));
    EXPECT_NEAR(4.0f, hit.position.x, 1e-4f);
    // The ray starts at x = 0.5 and meets the wall at x = 4, so it travels 3.5 of the 6 units
    // asked for.
    EXPECT_NEAR(3.5f, hit.distance, 1e-4f);
    // Only the axis of the normal is checked, not which way it points.
    EXPECT_NEAR(1.0f, std::fabs(hit.normal.x), 1e-5f);

    // The wall at x = 0 is 0.5 away, nearer than those at z = 0 (1.75) and z = 4 (2.25).
    EXPECT_TRUE(mesh.FindClosestEdge(Vector3f(0.5f, 0, 1.75f), hit, filter));
    EXPECT_NEAR(0.0f, hit.position.x, 1e-5f);
    EXPECT_NEAR(0.5f, hit.distance, 1e-5f);
}

TEST_F(NavMeshTest, LongCorridorIsCutTo256AndPartial)
{
    GridDesc desc;
    desc.tilesX = 15;
    desc.cellsPerTile = 20;
    // Leaves one row of 15 * 20 = 300 cells open, so the full way needs 300 polygons, more than
    // the 256 a path keeps.
    desc.open = [](int, int gz) { return gz == 0; };
    NavMesh& mesh = MakeGrid(desc);
    NavMeshPath path;
    const int count =
        mesh.CalculatePolygonPath(Vector3f(0.5f, 0, 0.5f), Vector3f(299.5f, 0, 0.5f), LayerFilter(), path);
    EXPECT_EQ(256, count);
    EXPECT_EQ(NavMeshPath::kPartial, path.status);
}

TEST_F(NavMeshTest, OneQuadTriangulatesIntoTwoTriangles)
{
    const NavMeshParams params = Params(4.0f);
    NavMesh& mesh = Make(WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(SquareTile(0, 0, 4))}}));
    std::vector<Vector3f> vertices;
    // The old entry shows that Triangulate replaces what the vector holds and does not append to
    // it.
    std::vector<int> indices = {9};
    mesh.Triangulate(vertices, indices);
    ASSERT_EQ(4u, vertices.size());
    EXPECT_EQ(Vector3f(0, 0, 4), vertices[1]);
    // The quad is split as a fan around its first corner: 0, 1, 2 and then 0, 2, 3.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2, 3}), indices);
}

TEST_F(NavMeshTest, BothByteOrdersLoad)
{
    const Bytes little = BuildGridMesh(Room(3)).set;
    NavMesh& written = Make(little);
    dynamic_array<UInt8> bytes;
    WriteObjectToVector(written, &bytes);
    ScopedObject native(Object::Produce(ClassID(NavMesh)));
    ReadObjectFromVector(native.get(), bytes);
    // Reading restores only the stored data here. Create must still be called before there is a
    // query.
    static_cast<NavMesh&>(*native).Create();
    ASSERT_NE(nullptr, static_cast<NavMesh&>(*native).GetQuery());

    // The same mesh as a machine of the other byte order stores it: an empty name, the tile set, no
    // heightmaps.
    const Bytes big = BuildGridMesh(Room(3), true).set;
    dynamic_array<UInt8> swapped;
    PutBigEndian32(swapped, 0);
    PutBigEndian32(swapped, UInt32(big.size()));
    for (UInt8 byte : big)
        swapped.push_back(byte);
    // Array data is padded to a multiple of four bytes before the next field, here the heightmap
    // count.
    while (swapped.size() % 4 != 0)
        swapped.push_back(0);
    PutBigEndian32(swapped, 0);
    ScopedObject other(Object::Produce(ClassID(NavMesh)));
    {
        MemoryCacherVectorRead cacher(swapped);
        // The template argument selects the reader that swaps bytes.
        StreamedBinaryRead<true> transfer;
        CachedReader& reader = transfer.Init(0);
        reader.InitRead(cacher, 0, UInt32(swapped.size()));
        other->VirtualRedirectTransfer(transfer);
        // The reader must stop exactly at the end, which shows that the layout written by hand
        // matches the fields the class reads.
        EXPECT_EQ(swapped.size(), reader.End());
    }
    NavMesh& mesh = static_cast<NavMesh&>(*other);
    mesh.Create();
    ASSERT_NE(nullptr, mesh.GetQuery());
    NavMeshPath path;
    EXPECT_EQ(
        3, mesh.CalculatePolygonPath(Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), LayerFilter(), path));
}
} // namespace
