/*
 * Builds small tiles in memory and checks how the mesh stores, numbers, links, refuses and queries
 * them. A tile is described with TileDesc and turned into bytes by WriteTile; the bytes then go
 * into a tile set for LoadMesh, or straight to AddTile on an empty mesh. The first way lets the
 * mesh keep its own copy, while the second only lends it the test's buffer. Expected references
 * are composed with TileBaseRef from slot and salt, with the polygon index in the low bits.
 */
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace navtest;

namespace
{
// A 2×2-cell tile with tree, detail meshes and one off-mesh connection.
TileDesc FullTile()
{
    TileDesc tile;
    tile.verts = {0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0, 0, 1, 0, 1, 1, 0, 2, 2, 0, 0, 2, 0, 1, 2, 0, 2};
    // Cells (0,0), (0,1), (1,0), (1,1); vertex (vx, vz) = vx * 3 + vz.
    auto quad = [&](int cx, int cz, std::vector<UInt16> neis)
    {
        // Edge i runs from vertex i to the next one, so the four neighbour entries stand for the
        // −x, +z, +x and −z sides in that order.
        PolyDesc p;
        auto v = [](int vx, int vz) { return UInt16(vx * 3 + vz); };
        p.verts = {v(cx, cz), v(cx, cz + 1), v(cx + 1, cz + 1), v(cx + 1, cz)};
        p.neis = neis;
        tile.polys.push_back(p);
    };
    // Neighbours are stored as polygon index plus one, and 0 means none. Cell (0,0) has polygon 1
    // on its +z side and polygon 2 on its +x side, hence 2 and 3.
    quad(0, 0, {0, 2, 3, 0});
    quad(0, 1, {0, 0, 4, 1});
    quad(1, 0, {1, 4, 0, 0});
    quad(1, 1, {2, 0, 0, 3});
    // Runs from the centre of cell (0,0) to the centre of cell (1,1). The side value 0xff marks an
    // end that lies in this same tile.
    tile.offMesh.push_back({{0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, 0.5f, true, 0xff});
    return tile;
}

// Byte positions inside a written tile, taken from the same layout function the loader uses, so
// that a test can overwrite one chosen field.
struct TileOffsets
{
    NavMeshTileLayout layout;
    size_t Poly(int i) const { return size_t(layout.polys) + size_t(i) * sizeof(NavMeshPoly); }
};

TileOffsets OffsetsOf(const Bytes& tile)
{
    TileOffsets offsets;
    ComputeNavMeshTileLayout(*reinterpret_cast<const NavMeshTileHeader*>(tile.data()), offsets.layout);
    return offsets;
}

template <typename T> void Put(Bytes& b, size_t offset, T value)
{
    // Copied bytewise because the offset need not be aligned for T.
    std::memcpy(b.data() + offset, &value, sizeof(T));
}

NavMeshStatus AddRawTile(TiledNavMesh& mesh, Bytes& tile)
{
    // Flags 0 leave the bytes with the caller. The mesh points into them and writes its links
    // there, so the buffer must stay in place while the mesh is used. Reference 0 asks for the
    // next free slot.
    return mesh.AddTile(tile.data(), tile.size(), 0, 0, nullptr);
}

MeshPtr EmptyMesh(const NavMeshParams& params, int capacity)
{
    MeshPtr mesh(CreateTiledNavMesh());
    EXPECT_EQ(kNavMeshSuccess, mesh->Init(params, capacity));
    return mesh;
}
} // namespace

TEST(TiledNavMesh, OneTileSetTakesSlotZeroWithItsStoredSalt)
{
    const NavMeshParams params = Params(4);
    const PolyRef stored = TileBaseRef(params, 0, 5);
    MeshPtr mesh = LoadMesh(WriteTileSet(params, {{stored, WriteTile(SquareTile(0, 0, 4))}}));
    const NavMeshTile* tile = mesh->GetTileAt(0, 0, 0);
    ASSERT_EQ(mesh->GetTile(0), tile);
    // A fresh slot has salt 1; the 5 can only come from the stored reference.
    EXPECT_EQ(5u, tile->salt);
    EXPECT_EQ(stored, mesh->GetPolyRefBase(tile));
    EXPECT_TRUE(mesh->IsValidPolyRef(stored));
    EXPECT_EQ(nullptr, mesh->GetTileAt(0, 0, 1));
}

TEST(TiledNavMesh, ReferencesAndSlotsAreChecked)
{
    const NavMeshParams params = Params(4);
    MeshPtr mesh = EmptyMesh(params, 2);
    Bytes first = WriteTile(SquareTile(0, 0, 4));
    PolyRef base = 0;
    ASSERT_EQ(kNavMeshSuccess, mesh->AddTile(first.data(), first.size(), 0, 0, &base));

    Bytes sameCell = WriteTile(SquareTile(0, 0, 4));
    // The cell and layer are already occupied, so the tile is turned away before a slot is taken,
    // and the first tile stays where it was.
    EXPECT_EQ(kNavMeshFailure, AddRawTile(*mesh, sameCell));
    EXPECT_EQ(1, mesh->GetTileCount());
    EXPECT_EQ(mesh->GetTile(0), mesh->GetTileAt(0, 0, 0));

    Bytes other = WriteTile(SquareTile(4, 0, 4, 1, 0));
    // The reference asks for slot 0, which is in use. Slot 1 is free, but a named slot is not
    // swapped for another one.
    EXPECT_EQ(kNavMeshFailure | kNavMeshOutOfMemory,
              mesh->AddTile(other.data(), other.size(), 0, base, nullptr));
    EXPECT_EQ(nullptr, mesh->GetTileAt(1, 0, 0));

    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    // Same slot and polygon as base, but with salt 2 where the slot holds 1.
    const PolyRef stale = TileBaseRef(params, 0, 2);
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, mesh->GetTileAndPolyByRef(stale, &tile, &poly));
    // Reference 0 means no polygon and gives plain failure, without the invalid parameter bit that
    // a wrong salt or polygon index adds.
    EXPECT_EQ(kNavMeshFailure, mesh->GetTileAndPolyByRef(0, &tile, &poly));
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, mesh->GetTileAndPolyByRef(base | 1, &tile, &poly));
    EXPECT_EQ(kNavMeshSuccess, mesh->GetTileAndPolyByRef(base, &tile, &poly));
}

// Salts start at 1: a stored reference with salt 0 would give a real polygon the reference 0.
TEST(TiledNavMesh, StoredReferenceWithSaltZeroIsRefused)
{
    const NavMeshParams params = Params(4);
    NavMeshStatus status;
    // With slot 0 and salt 0 the base reference is 0, and a set entry with reference 0 is skipped
    // instead of refused. Setting the polygon bit makes it nonzero, so the entry reaches the salt
    // check.
    MeshPtr mesh = LoadMesh(
        WriteTileSet(params, {{TileBaseRef(params, 0, 0) | 1, WriteTile(SquareTile(0, 0, 4))}}), &status);
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, status);
    EXPECT_EQ(0, mesh->GetTileCount());
}

TEST(TiledNavMesh, TooFewSaltBitsAreRefused)
{
    MeshPtr mesh(CreateTiledNavMesh());
    // Limits of 4096 and 2048 take 12 and 11 bits, which leaves 9 of the 32 for the salt. The pair
    // below takes 11 and 11 and leaves 10, the fewest accepted.
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, mesh->Init(Params(4, 4096, 2048), 1));
    MeshPtr fits(CreateTiledNavMesh());
    EXPECT_EQ(kNavMeshSuccess, fits->Init(Params(4, 2048, 2048), 1));
}

TEST(TiledNavMesh, BorderPortalCoversTheSharedPartOfTheEdge)
{
    // Tile (0,0) has an edge along x = 10 from z 0 to 10; tile (1,0) meets it from z 2.5 to 12.5.
    const NavMeshParams params = Params(10);
    TileDesc a;
    a.verts = {0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0};
    // The third entry belongs to the edge at x = 10. A border entry holds the direction of the
    // neighbouring cell: 0 is +x here, and 4 is −x in the other tile.
    a.polys.push_back({{0, 1, 2, 3}, {0, 0, kNavMeshExternalLink | 0, 0}});
    TileDesc b;
    b.x = 1;
    b.verts = {10, 0, 2.5f, 10, 0, 12.5f, 20, 0, 12.5f, 20, 0, 2.5f};
    b.polys.push_back({{0, 1, 2, 3}, {kNavMeshExternalLink | 4, 0, 0, 0}});
    MeshPtr mesh = LoadMesh(WriteTileSet(
        params, {{TileBaseRef(params, 0), WriteTile(a)}, {TileBaseRef(params, 1), WriteTile(b)}}));
    ASSERT_EQ(2, mesh->GetTileCount());
    const std::vector<NavMeshLink> links = LinksOf(*mesh, TileBaseRef(params, 0));
    ASSERT_EQ(1u, links.size());
    EXPECT_EQ(TileBaseRef(params, 1), links[0].ref);
    EXPECT_EQ(2, links[0].edge);
    EXPECT_EQ(0, links[0].side);
    // Edge 2 runs from z 10 to z 0: the stretch it shares, 2.5…10, is t 0.75…0 along it.
    EXPECT_EQ(0, links[0].bmin);
    // Portal limits are stored as bytes: 0.75 * 255 = 191.25, cut to 191.
    EXPECT_EQ(191, links[0].bmax);
    const std::vector<NavMeshLink> back = LinksOf(*mesh, TileBaseRef(params, 1));
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(4, back[0].side);
    // Edge 0 of the second tile runs from z 2.5 to 12.5: the shared part is t 0…0.75.
    EXPECT_EQ(0, back[0].bmin);
    EXPECT_EQ(191, back[0].bmax);
}

TEST(TiledNavMesh, BorderPortalBytesTruncateTheSharedInterval)
{
    // Tile (1,0)'s −x edge runs from z 0 up to z 10; tile (0,0) meets it over 2.5…10: bytes 63 and 255.
    const NavMeshParams params = Params(10);
    TileDesc a;
    a.x = 1;
    a.verts = {10, 0, 0, 10, 0, 10, 20, 0, 10, 20, 0, 0};
    a.polys.push_back({{0, 1, 2, 3}, {kNavMeshExternalLink | 4, 0, 0, 0}});
    TileDesc b;
    b.verts = {0, 0, 2.5f, 0, 0, 12.5f, 10, 0, 12.5f, 10, 0, 2.5f};
    b.polys.push_back({{0, 1, 2, 3}, {0, 0, kNavMeshExternalLink | 0, 0}});
    MeshPtr mesh = LoadMesh(WriteTileSet(
        params, {{TileBaseRef(params, 0), WriteTile(a)}, {TileBaseRef(params, 1), WriteTile(b)}}));
    const std::vector<NavMeshLink> links = LinksOf(*mesh, TileBaseRef(params, 0));
    ASSERT_EQ(1u, links.size());
    EXPECT_EQ(TileBaseRef(params, 1), links[0].ref);
    // The shared part starts at t = 2.5 / 10 = 0.25, and 0.25 * 255 = 63.75. Rounding would give
    // 64, so 63 shows that the fraction is dropped.
    EXPECT_EQ(63, links[0].bmin);
    EXPECT_EQ(255, links[0].bmax);
}

TEST(TiledNavMesh, OffMeshEndsLinkWithinTheirRadius)
{
    const NavMeshParams params = Params(10);
    const struct
    {
        const char* name;
        OffMeshDesc link;
        // The first two say which ends of the connection link to the ground; the third says
        // whether the ground also links back at the far end. The start beyond the radius is 1 unit
        // from the square, more than 0.5. The end in another tile has coordinates inside this
        // square, so its side value 0 and not its position keeps it unlinked.
        bool startLinked, endLinked, endLinksBack;
    } cases[] = {
        {"both ends inside, bidirectional", {{2, 0, 2}, {8, 0, 8}, 0.5f, true, 0xff}, true, true, true},
        {"both ends inside, one way", {{2, 0, 2}, {8, 0, 8}, 0.5f, false, 0xff}, true, true, false},
        {"start beyond the radius", {{-1, 0, 2}, {8, 0, 8}, 0.5f, true, 0xff}, false, true, true},
        {"end in another tile", {{2, 0, 2}, {8, 0, 8}, 0.5f, true, 0}, true, false, false},
    };
    for (const auto& c : cases)
    {
        TileDesc tile = SquareTile(0, 0, 10);
        tile.offMesh.push_back(c.link);
        MeshPtr mesh = LoadMesh(WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(tile)}}));
        // The square has one ground polygon, index 0, so the off-mesh connection's polygon follows
        // at index 1.
        const PolyRef ground = TileBaseRef(params, 0), offMesh = ground | 1;
        bool start = false, end = false;
        for (const NavMeshLink& link : LinksOf(*mesh, offMesh))
        {
            EXPECT_EQ(ground, link.ref) << c.name;
            (link.edge == 0 ? start : end) = true;
        }
        // Counts the ground polygon's links to the connection. Their edge is 0xff, since they do
        // not cross a polygon edge.
        int back = 0;
        for (const NavMeshLink& link : LinksOf(*mesh, ground))
            back += link.ref == offMesh && link.edge == 0xff;
        EXPECT_EQ(c.startLinked, start) << c.name;
        EXPECT_EQ(c.endLinked, end) << c.name;
        // A linked start can be entered from the ground whether or not the connection is one way,
        // while the far end can be entered only if it is bidirectional. Both ends linked gives 2,
        // or 1 when it is one way.
        EXPECT_EQ(int(c.startLinked) + int(c.endLinksBack), back) << c.name;
    }
}

TEST(TiledNavMesh, OffMeshStateChangesCountOnlyWhenTheyChangeSomething)
{
    const NavMeshParams params = Params(10);
    TileDesc tile = SquareTile(0, 0, 10);
    tile.offMesh.push_back({{2, 0, 2}, {8, 0, 8}, 0.5f, true, 0xff});
    tile.offMesh[0].kind = 7;
    MeshPtr mesh = LoadMesh(WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(tile)}}));
    const PolyRef link = TileBaseRef(params, 0) | 1;
    const UInt32 counter = mesh->GetChangeCounter();
    // The counter starts at 1, and loading a tile does not move it.
    EXPECT_EQ(1u, counter);
    // The connection is active after loading, so activating it again changes nothing and is
    // reported as failure.
    EXPECT_EQ(kNavMeshFailure, mesh->SetOffMeshLinkActivated(link, true));
    EXPECT_EQ(counter, mesh->GetChangeCounter());
    EXPECT_EQ(kNavMeshSuccess, mesh->SetOffMeshLinkActivated(link, false));
    EXPECT_EQ(counter + 1, mesh->GetChangeCounter());
    // Starts with all bits set, so reading 0 proves that the call wrote the state.
    UInt16 state = 0xffff;
    ASSERT_EQ(kNavMeshSuccess, mesh->GetOffMeshLinkState(link, &state));
    EXPECT_EQ(0, state);

    OffMeshConnection* con;
    NavMeshPoly* poly;
    ASSERT_TRUE(mesh->GetOffMeshConnection(link, &con, &poly));
    // Zero is a real override and sets the state flag; only a negative cost means that there is
    // none.
    EXPECT_EQ(kNavMeshSuccess, mesh->SetOffMeshLinkCostOverride(link, 0.0f));
    EXPECT_EQ(0.0f, con->costOverride);
    mesh->GetOffMeshLinkState(link, &state);
    EXPECT_EQ(kOffMeshLinkCostOverride, state);
    // A negative cost removes the override. It is stored as -1 whatever its size, and the state
    // flag goes away.
    EXPECT_EQ(kNavMeshSuccess, mesh->SetOffMeshLinkCostOverride(link, -5.0f));
    EXPECT_EQ(-1.0f, con->costOverride);
    mesh->GetOffMeshLinkState(link, &state);
    EXPECT_EQ(0, state);
    // Three changes were counted: the deactivation, the override and its removal.
    EXPECT_EQ(counter + 3, mesh->GetChangeCounter());

    UInt32 user = 0;
    EXPECT_EQ(kNavMeshFailure | kNavMeshNoUserData, mesh->GetOffMeshLinkUserData(link, &user));
    EXPECT_EQ(kNavMeshSuccess, mesh->SetOffMeshLinkUserData(link, 42));
    EXPECT_EQ(kNavMeshSuccess, mesh->GetOffMeshLinkUserData(link, &user));
    EXPECT_EQ(42u, user);
    EXPECT_EQ(kNavMeshSuccess, mesh->SetOffMeshLinkOccupied(link, true));
    // User data and occupation are stored without moving the counter.
    EXPECT_EQ(counter + 3, mesh->GetChangeCounter());
    UInt16 kind = 0;
    EXPECT_EQ(kNavMeshSuccess, mesh->GetOffMeshLinkKind(link, &kind));
    EXPECT_EQ(7, kind);
    EXPECT_EQ(kNavMeshFailure, mesh->GetOffMeshLinkState(TileBaseRef(params, 0), &state))
        << "a ground polygon";
}

TEST(TiledNavMesh, LinkCapacityZeroLinksNothing)
{
    TileDesc tile = FullTile();
    // With no room for links the free list starts out empty, so linking finds nothing to take, yet
    // the tile itself is still accepted.
    tile.linkCapacity = 0;
    const NavMeshParams params = Params(2);
    NavMeshStatus status;
    MeshPtr mesh = LoadMesh(WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(tile)}}), &status);
    EXPECT_EQ(kNavMeshSuccess, status);
    // Indices 0 to 3 are the ground cells and 4 is the off-mesh polygon.
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(LinksOf(*mesh, TileBaseRef(params, 0) | PolyRef(i)).empty());
}

// A tile is outside input: every count and index is checked before it is linked.
TEST(TiledNavMesh, CorruptTilesAreRefusedAndNeverLinked)
{
    const Bytes good = WriteTile(FullTile());
    const TileOffsets at = OffsetsOf(good);
    // The four ground polygons come first, so index 4 is the off-mesh one.
    const size_t offMeshPoly = at.Poly(4);
    const struct
    {
        const char* name;
        // Damages a good tile in one place. Small fixed offsets such as 24, 28 and 56 lie in the
        // tile header, the others are relative to a section. In a polygon the vertex indices start
        // at byte 4, the neighbours at 16, and bytes 32 and 33 hold the vertex count and the area.
        // Neighbour 6 means polygon index 5, one past the five polygons, because neighbours are
        // stored plus one.
        std::function<void(Bytes&)> corrupt;
    } cases[] = {
        {"sections beyond the size", [](Bytes& b) { b.resize(b.size() - 4); }},
        {"negative count", [](Bytes& b) { Put<SInt32>(b, 28, -1); }},
        {"seven vertices", [&](Bytes& b) { b[at.Poly(0) + 32] = 7; }},
        {"off-mesh with three vertices", [&](Bytes& b) { b[offMeshPoly + 32] = 3; }},
        {"vertex index beyond the vertices", [&](Bytes& b) { Put<UInt16>(b, at.Poly(1) + 4, 200); }},
        {"neighbour beyond the polygons", [&](Bytes& b) { Put<UInt16>(b, at.Poly(0) + 18, 6); }},
        {"border direction 9", [&](Bytes& b) { Put<UInt16>(b, at.Poly(0) + 16, kNavMeshExternalLink | 9); }},
        {"area 32", [&](Bytes& b) { b[at.Poly(2) + 33] = 32; }},
        {"detail triangle index beyond",
         [&](Bytes& b) { Put<UInt16>(b, size_t(at.layout.detailTris) + 2, 9); }},
        {"detail mesh triangles beyond",
         [&](Bytes& b) { Put<UInt32>(b, size_t(at.layout.detailMeshes) + 4, 100); }},
        {"tree leaf beyond the polygons",
         [&](Bytes& b) { Put<SInt32>(b, size_t(at.layout.bvTree) + 16 + 12, 50); }},
        {"tree escape beyond the tree",
         [&](Bytes& b) { Put<SInt32>(b, size_t(at.layout.bvTree) + 12, -60); }},
        {"off-mesh polygon index beyond",
         [&](Bytes& b) { Put<UInt16>(b, size_t(at.layout.offMeshCons) + 32, 40); }},
        {"off-mesh base beyond", [](Bytes& b) { Put<SInt32>(b, 56, 5); }},
        {"polygon count beyond polyBits", [](Bytes& b) { Put<SInt32>(b, 24, 9); }},
        {"off-mesh neighbour beyond the polygons",
         [&](Bytes& b) { Put<UInt16>(b, offMeshPoly + 16, 0x7fff); }},
        {"off-mesh border direction 9",
         [&](Bytes& b) { Put<UInt16>(b, offMeshPoly + 18, kNavMeshExternalLink | 9); }},
        {"vertex height not a number",
         [&](Bytes& b) { Put<float>(b, size_t(at.layout.verts) + 4, std::nanf("")); }},
        {"infinite vertex", [&](Bytes& b)
         { Put<float>(b, size_t(at.layout.verts) + 12, std::numeric_limits<float>::infinity()); }},
        {"off-mesh end not a number",
         [&](Bytes& b) { Put<float>(b, size_t(at.layout.offMeshCons) + 16, std::nanf("")); }},
        {"off-mesh radius infinite", [&](Bytes& b)
         { Put<float>(b, size_t(at.layout.offMeshCons) + 24, std::numeric_limits<float>::infinity()); }},
    };
    for (const auto& c : cases)
    {
        Bytes tile = good;
        c.corrupt(tile);
        // Room for 8 polygons per tile gives 3 polygon bits: the good tile's five fit, the damaged
        // count of 9 does not.
        MeshPtr mesh = EmptyMesh(Params(2, 4, 8), 4);
        EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, AddRawTile(*mesh, tile)) << c.name;
        // A refusal must leave no trace: the tile is neither counted nor found in its cell.
        EXPECT_EQ(0, mesh->GetTileCount()) << c.name;
        EXPECT_EQ(nullptr, mesh->GetTileAt(0, 0, 0)) << c.name;
    }
    // The counterpart to the cases above: the same bytes without damage load into the same kind of
    // mesh, so each refusal comes from its one change.
    Bytes tile = good;
    MeshPtr mesh = EmptyMesh(Params(2, 4, 8), 4);
    EXPECT_EQ(kNavMeshSuccess, AddRawTile(*mesh, tile)) << "the uncorrupted tile loads";
}

// A ground polygon with no vertices names none: its unused index slots are never read.
TEST(TiledNavMesh, PolygonsWithoutVerticesAreNeverMeasured)
{
    TileDesc tile = SquareTile(0, 0, 4);
    tile.tree = false;
    PolyDesc empty;
    tile.polys.push_back(empty);
    const NavMeshParams params = Params(4);
    Bytes set = WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(tile)}});
    // The empty polygon's first vertex slot names a vertex far outside the tile.
    const size_t polys =
        sizeof(NavMeshSetHeader) + sizeof(NavMeshSetTileEntry) + sizeof(NavMeshTileHeader) + 4 * 12;
    // Skips the set header, the entry, the tile header and four vertices of 12 bytes, then the
    // square's polygon, to reach the vertex indices of the empty one. The set is patched before
    // loading, so the mesh copies the changed value.
    Put<UInt16>(set, polys + sizeof(NavMeshPoly) + 4, 60000);
    NavMeshStatus status;
    MeshPtr mesh = LoadMesh(set, &status);
    ASSERT_EQ(kNavMeshSuccess, status);
    QueryPtr query = MakeQuery(mesh.get());
    // The box reaches past the 4-unit tile on all sides, so the square is sure to be hit and a
    // second result could only be the empty polygon.
    const float centre[3] = {2, 0, 2}, extents[3] = {4, 4, 4};
    PolyRef refs[8];
    int count = 0;
    ASSERT_EQ(kNavMeshSuccess, query->CollectPolygons(centre, extents, LayerFilter(), refs, &count, 8));
    EXPECT_EQ(1, count);
    // Asks the tile directly with a box shrunk to one point, which must also report the square
    // alone.
    EXPECT_EQ(1, mesh->QueryTilePolys(mesh->GetTile(0), centre, centre, refs, 8));
}
