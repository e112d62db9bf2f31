/*
 * Checks how tile sets are loaded and converted between byte orders, using tiles and sets the
 * writer produces in memory. The loading tests cover skipped entries, an empty tile and detail
 * vertices; the conversion tests demand an exact round trip and a refusal of sizes, counts or
 * versions that do not fit. Malformed input is made by patching or resizing a valid buffer, so
 * each refusal has one cause.
 */
#include "Runtime/NavMesh/Library/NavMeshSwapEndian.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace navtest;

namespace
{
// The conversion tests need varied content to swap: several tiles, a closed cell, three area
// values and an off-mesh link that crosses the grid.
GridDesc FeatureGrid()
{
    GridDesc desc;
    desc.tilesX = 2;
    desc.tilesZ = 2;
    desc.open = [](int gx, int gz) { return !(gx == 2 && gz == 1); };
    desc.area = [](int gx, int) { return gx % 3; };
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {3.5f, 0, 3.5f}, 0.5f, true, 0xff});
    return desc;
}
} // namespace

TEST(NavMeshTileData, EmptySetGivesEmptyMesh)
{
    // The status is requested because LoadMesh returns a mesh even when loading failed.
    NavMeshStatus status;
    MeshPtr mesh = LoadMesh(WriteTileSet(Params(4), {}), &status);
    EXPECT_EQ(kNavMeshSuccess, status);
    EXPECT_EQ(0, mesh->GetTileCount());
    EXPECT_EQ(nullptr, mesh->GetTileAt(0, 0, 0));
}

TEST(NavMeshTileData, EntriesWithReferenceOrSizeZeroAreSkippedButAdvance)
{
    const NavMeshParams params = Params(4);
    const Bytes a = WriteTile(SquareTile(0, 0, 4, 0, 0));
    const Bytes c = WriteTile(SquareTile(4, 0, 4, 1, 0));
    // The first entry carries a whole tile under reference 0: its bytes must be stepped over.
    NavMeshStatus status;
    // Three entries: a full tile under reference 0, a reference with no bytes, and a valid tile.
    // The last one loads properly only if the reader moved past the first two by the right amount.
    MeshPtr mesh = LoadMesh(
        WriteTileSet(params, {{0, a}, {TileBaseRef(params, 1), {}}, {TileBaseRef(params, 2), c}}), &status);
    ASSERT_EQ(kNavMeshSuccess, status);
    EXPECT_EQ(1, mesh->GetTileCount());
    EXPECT_EQ(nullptr, mesh->GetTileAt(0, 0, 0));
    ASSERT_NE(nullptr, mesh->GetTileAt(1, 0, 0));
    // The slot comes from the reference, not from how many tiles were loaded before: the only tile
    // present sits at index 2.
    EXPECT_EQ(mesh->GetTile(2), mesh->GetTileAt(1, 0, 0));
}

TEST(NavMeshTileData, AllZeroTileIs104BytesWithoutTree)
{
    TileDesc empty;
    const Bytes tile = WriteTile(empty);
    ASSERT_EQ(104u, tile.size());
    const NavMeshParams params = Params(4);
    MeshPtr mesh = LoadMesh(WriteTileSet(params, {{TileBaseRef(params, 0), tile}}));
    const NavMeshTile* loaded = mesh->GetTileAt(0, 0, 0);
    ASSERT_NE(nullptr, loaded);
    // The tile is registered like any other, and its missing tree shows as a null pointer, not as
    // the address of an empty section.
    EXPECT_EQ(nullptr, loaded->bvTree);
}

TEST(NavMeshTileData, DetailIndexEqualToVertexCountNamesFirstExtraVertex)
{
    // The square has four corners, numbered 0 to 3, so detail index 4 is the first that names an
    // extra vertex, here the centre raised to 2.
    TileDesc tile = SquareTile(0, 0, 4);
    tile.centreRaise = {2.0f};
    const NavMeshParams params = Params(4);
    MeshPtr mesh = LoadMesh(WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(tile)}}));
    QueryPtr query = MakeQuery(mesh.get());
    const float centre[3] = {2, 0, 2};
    const float halfway[3] = {1, 0, 2}; // halfway from the −x edge (height 0) to the raised centre
    // Starts at a value neither query should give, so a call that writes nothing fails the
    // comparison.
    float height = -1;
    ASSERT_EQ(kNavMeshSuccess, query->DetailHeight(TileBaseRef(params, 0), centre, &height));
    EXPECT_NEAR(2.0f, height, 1e-5f);
    // Height rises linearly from 0 at x = 0 to 2 at x = 2, so x = 1 gives 1.
    ASSERT_EQ(kNavMeshSuccess, query->DetailHeight(TileBaseRef(params, 0), halfway, &height));
    EXPECT_NEAR(1.0f, height, 1e-5f);
}

TEST(NavMeshTileData, ConvertingASetTurnsOneByteOrderIntoTheOtherAndBack)
{
    const GridMesh little = BuildGridMesh(FeatureGrid(), false);
    const GridMesh big = BuildGridMesh(FeatureGrid(), true);
    // Without this, a conversion that changed nothing could pass the comparisons below.
    ASSERT_NE(little.set, big.set);
    Bytes bytes = big.set;
    // The conversion works in place, and the same call serves both directions: the first turns the
    // big set into the little one, the second restores it.
    ASSERT_TRUE(dtNavMeshSetSwapEndian(bytes.data(), bytes.size()));
    EXPECT_EQ(little.set, bytes);
    ASSERT_TRUE(dtNavMeshSetSwapEndian(bytes.data(), bytes.size()));
    EXPECT_EQ(big.set, bytes);
}

TEST(NavMeshTileData, ConversionsRefuseWrongSizesAndVersions)
{
    const GridMesh grid = BuildGridMesh(FeatureGrid());
    // The length must match the content exactly: one byte too many is refused just like one too
    // few.
    Bytes longer = grid.set;
    longer.push_back(0);
    EXPECT_FALSE(dtNavMeshSetSwapEndian(longer.data(), longer.size()));
    Bytes shorter = grid.set;
    EXPECT_FALSE(dtNavMeshSetSwapEndian(shorter.data(), shorter.size() - 1));

    Bytes tile = WriteTile(SquareTile(0, 0, 4));
    Bytes tileLonger = tile;
    tileLonger.push_back(0);
    EXPECT_FALSE(SwapTileDataEndian(tileLonger.data(), tileLonger.size()));
    Bytes tileCopy = tile;
    EXPECT_FALSE(SwapTileDataEndian(tileCopy.data(), tileCopy.size() - 1));
    EXPECT_EQ(tile, tileCopy) << "a tile shorter than its sections is not touched";

    // An entry too short for a tile header (here 2 bytes) is refused without reading past it.
    const NavMeshParams params = Params(4);
    const Bytes tiny = WriteTileSet(params, {{TileBaseRef(params, 0), Bytes{0x41, 0x56}}});
    // A heap block of exactly the set's size puts any read past the end outside the allocation,
    // where a memory checker can report it.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[tiny.size()]); // no slack behind it
    std::memcpy(exact.get(), tiny.data(), tiny.size());
    EXPECT_FALSE(dtNavMeshSetSwapEndian(exact.get(), tiny.size()));

    const SInt32 version7 = 7;
    // Overwrites the four bytes at offset 4 of the tile, where its version is stored. The copy is
    // taken after this patch, so the last check shows that neither refused conversion altered the
    // tile.
    std::memcpy(tile.data() + 4, &version7, 4);
    const Bytes before = tile;
    EXPECT_FALSE(SwapTileHeaderEndian(tile.data(), tile.size()));
    EXPECT_FALSE(SwapTileDataEndian(tile.data(), tile.size()));
    EXPECT_EQ(before, tile);
}

TEST(NavMeshTileData, SetWhoseCountOrEntryOverrunsItsBytesIsRefusedBeforeAllocating)
{
    const NavMeshParams params = Params(4);
    Bytes set = WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(SquareTile(0, 0, 4))}});
    // Each case damages its own copy of one valid set. The count is patched at offset 8 and the
    // first entry's size at offset 44.
    const struct
    {
        const char* name;
        std::function<void(Bytes&)> corrupt;
    } cases[] = {
        {"count beyond the bytes",
         [](Bytes& b)
         {
             const SInt32 n = 1000000;
             std::memcpy(b.data() + 8, &n, 4);
         }},
        {"negative count",
         [](Bytes& b)
         {
             const SInt32 n = -3;
             std::memcpy(b.data() + 8, &n, 4);
         }},
        {"entry size beyond the bytes",
         [](Bytes& b)
         {
             // 1 << 30 still fits a signed 32-bit value, so this is a huge positive size and not a
             // negative one.
             const SInt32 s = 1 << 30;
             std::memcpy(b.data() + 44, &s, 4);
         }},
        {"truncated entry", [](Bytes& b) { b.resize(b.size() - 10); }},
    };
    for (const auto& c : cases)
    {
        Bytes bytes = set;
        c.corrupt(bytes);
        // The conversion writes in place, so it gets its own copy and the loader below still sees
        // the bytes as the case left them.
        Bytes converted = bytes;
        EXPECT_FALSE(dtNavMeshSetSwapEndian(converted.data(), converted.size())) << c.name;
        // Created before the counter, so the mesh object's own allocation is not counted, only
        // what InitFromTileSet asks for.
        MeshPtr mesh(CreateTiledNavMesh());
        CountingAllocator counter;
        EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam, mesh->InitFromTileSet(bytes.data(), bytes.size()))
            << c.name;
        EXPECT_EQ(0, CountingAllocator::Count()) << c.name;
    }
}
