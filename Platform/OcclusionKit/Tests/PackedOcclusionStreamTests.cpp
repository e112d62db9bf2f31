// Packed streams: one tile's cells, matrix and maps written bit by bit here, expanded into a native
// block of exactly the predicted size that validates and holds the encoded rows; streams that are cut,
// or whose counts or trees are out of range, give null.

#include "Platform/OcclusionKit/OcclusionData.h"
#include "Platform/OcclusionKit/PackedOcclusionStream.h"
#include "Platform/OcclusionKit/Tests/PackedStreamWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace occlusiontest;

uint32_t Word(const OcclusionData* data, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(data) + offset, 4);
    return word;
}

// The rows of the data's single tile, one word each.
std::vector<uint32_t> Rows(const OcclusionData* data, uint32_t cells)
{
    const uint32_t tile = Word(data, Word(data, 12));
    std::vector<uint32_t> rows;
    for (uint32_t cell = 0; cell < cells; ++cell)
        rows.push_back(Word(data, tile + Word(data, tile + 76) + cell * 4));
    return rows;
}

TEST(PackedOcclusionStream, ExpandsToAValidBlockOfThePredictedSizeHoldingTheRows)
{
    const std::vector<unsigned char> stream = Stream({});
    const size_t predicted = GetExpandedOcclusionDataSize(stream.data(), stream.size());
    ASSERT_GT(predicted, 0u);
    std::vector<unsigned char> block(predicted + 16, 0xCD);
    ASSERT_TRUE(ExpandPackedOcclusionData(block.data(), predicted, stream.data(), stream.size()));
    EXPECT_EQ(block[predicted], 0xCD);
    uint32_t size;
    std::memcpy(&size, &block[4], 4);
    EXPECT_EQ(size, predicted);
    EXPECT_FALSE(ExpandPackedOcclusionData(block.data(), predicted - 1, stream.data(), stream.size()));

    const std::vector<unsigned char> before = stream;
    OcclusionData* data = CreateOcclusionDatabase(stream.data(), stream.size(), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(stream, before);
    EXPECT_EQ(Word(data, 0), 0xD6000005u);
    EXPECT_EQ(GetOcclusionObjectCount(data), 2u);
    EXPECT_EQ(GetOcclusionPortalCount(data), 0u);
    EXPECT_EQ(GetOcclusionObjectUserIndex(data, 0), 7u);
    EXPECT_EQ(GetOcclusionObjectUserIndex(data, 1), 3u);
    // Matrix bits (column 0, cell 0) and (column 1, cell 1); object 0 sits in column 1, object 1 in 0.
    EXPECT_EQ(Rows(data, 2), (std::vector<uint32_t>{0x2, 0x1}));
    const uint32_t tile = Word(data, Word(data, 12));
    EXPECT_EQ(Word(data, tile + 12), 3u);
    EXPECT_EQ(Word(data, tile + 36) & 0xFF, 0x09u);
    EXPECT_EQ(Word(data, tile + 68), 2u | 2u << 16);
    // Level order: the root along x, then two leaves; the leaves' cells and the stored split.
    EXPECT_EQ(Word(data, tile + Word(data, tile + 28)) & 0x3F, 0u | 3u << 2 | 3u << 4);
    EXPECT_EQ(Word(data, tile + Word(data, tile + 72) + 4), 1u);
    float split;
    std::memcpy(&split, reinterpret_cast<const unsigned char*>(data) + tile + Word(data, tile + 60), 4);
    EXPECT_EQ(split, -0.5f);
    FreeOcclusionData(data, nullptr);
}

// A full quadrant that reaches past a 3 x 3 matrix sets only the bits inside it; with no columns there
// is no matrix and every row is empty.
TEST(PackedOcclusionStream, MatrixEdges)
{
    StreamDescription wide;
    wide.columns = wide.cells = 3;
    wide.objectToColumn = {2, 0, 1};
    wide.objectIndexMap = {0, 1, 2};
    wide.leafToCell = {0, 2};
    // Quadrant (2, 2) full (digit 1 first); the others empty.
    wide.side4Symbol = 1;
    const std::vector<unsigned char> wideStream = Stream(wide);
    OcclusionData* data = CreateOcclusionDatabase(wideStream.data(), wideStream.size(), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Rows(data, 3), (std::vector<uint32_t>{0, 0, 0x1}));
    FreeOcclusionData(data, nullptr);

    StreamDescription empty;
    empty.columns = 0;
    const std::vector<unsigned char> emptyStream = Stream(empty);
    data = CreateOcclusionDatabase(emptyStream.data(), emptyStream.size(), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Rows(data, 2), (std::vector<uint32_t>{0, 0}));
    FreeOcclusionData(data, nullptr);
}

TEST(PackedOcclusionStream, StreamsThatDoNotDecodeGiveNull)
{
    const std::vector<unsigned char> whole = Stream({});
    for (size_t cut : {size_t(6), size_t(20), whole.size() / 2, whole.size() - 1})
        EXPECT_EQ(CreateOcclusionDatabase(whole.data(), cut, nullptr), nullptr) << cut;

    StreamDescription version4, unequalMaps, childOutOfRange, leafAxis, leafValueOutOfRange;
    version4.version = 4;
    unequalMaps.objectIndexMap = {1, 2, 3};
    childOutOfRange.firstChild = 9;
    leafAxis.rootAxis = 3;
    leafValueOutOfRange.leafToCell = {0};
    for (const StreamDescription* d : {&version4, &unequalMaps, &childOutOfRange, &leafAxis, &leafValueOutOfRange})
    {
        const std::vector<unsigned char> stream = Stream(*d);
        EXPECT_EQ(GetExpandedOcclusionDataSize(stream.data(), stream.size()), 0u);
        EXPECT_EQ(CreateOcclusionDatabase(stream.data(), stream.size(), nullptr), nullptr);
    }
}
} // namespace
