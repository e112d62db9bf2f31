// From a point to its tile, cell-tree leaf and visibility cell, on data expanded from a packed stream
// (a scene of one leaf; a tile split along x at 0.5 into cells 0 and 1): a point on a stored split goes
// low, on a midpoint split high; points outside the bounds find nothing.

#include "Platform/OcclusionKit/OcclusionCellLookup.h"
#include "Platform/OcclusionKit/Tests/PackedStreamWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
using namespace occlusiontest;

struct alignas(16) LookupQueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};

// The native block of the stream, its tile's stored splits kept or dropped.
std::vector<unsigned char> NativeBlock(bool storedSplits)
{
    const std::vector<unsigned char> stream = Stream({});
    std::vector<unsigned char> block(GetExpandedOcclusionDataSize(stream.data(), stream.size()));
    EXPECT_TRUE(ExpandPackedOcclusionData(block.data(), block.size(), stream.data(), stream.size()));
    uint32_t tileTable, tile, flags;
    std::memcpy(&tileTable, &block[12], 4);
    std::memcpy(&tile, &block[tileTable], 4);
    std::memcpy(&flags, &block[tile + 36], 4);
    if (!storedSplits)
        flags &= ~uint32_t(0x08);
    std::memcpy(&block[tile + 36], &flags, 4);
    return block;
}

// The cell of each point, -1 where none.
std::vector<int> CellsOf(bool storedSplits, const std::vector<std::array<float, 3>>& points)
{
    const std::vector<unsigned char> bytes = NativeBlock(storedSplits);
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    EXPECT_NE(data, nullptr);
    std::vector<int> cells;
    if (data == nullptr)
        return cells;
    std::unique_ptr<LookupQueryBlock> block(new LookupQueryBlock);
    const OcclusionQuery* query = CreateOcclusionQuery(block.get(), data);
    for (const std::array<float, 3>& point : points)
    {
        const int sceneLeaf = FindSceneLeaf(query, point.data());
        const unsigned char* tile = GetOcclusionTile(query, sceneLeaf);
        cells.push_back(tile != nullptr ? GetVisibilityCell(tile, FindCellTreeLeaf(tile, point.data())) : -1);
    }
    FreeOcclusionData(data, nullptr);
    return cells;
}

TEST(OcclusionCellLookup, PointsFindTheirCells)
{
    const std::vector<std::array<float, 3>> points = {
        {0.25f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.1f, 0.9f}, {1.0f, 1.0f, 1.0f},
        {1.5f, 0.5f, 0.5f},  {0.5f, -0.1f, 0.5f}};
    EXPECT_EQ(CellsOf(true, points), (std::vector<int>{0, 0, 1, 1, -1, -1}));
    EXPECT_EQ(CellsOf(false, points), (std::vector<int>{0, 1, 1, 1, -1, -1}));
}

TEST(OcclusionCellLookup, MissingLeavesAndTilesFindNothing)
{
    const std::vector<unsigned char> bytes = NativeBlock(true);
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<LookupQueryBlock> block(new LookupQueryBlock);
    const OcclusionQuery* query = CreateOcclusionQuery(block.get(), data);
    EXPECT_EQ(GetOcclusionTile(query, -1), nullptr);
    EXPECT_EQ(GetOcclusionTile(query, 1), nullptr);
    const unsigned char* tile = GetOcclusionTile(query, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(GetVisibilityCell(tile, -1), -1);
    EXPECT_EQ(GetVisibilityCell(tile, 2), -1);
    FreeOcclusionData(data, nullptr);
}
} // namespace
