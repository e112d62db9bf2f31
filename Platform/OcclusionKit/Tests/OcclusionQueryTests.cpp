// The query context over the data: bound to the scene and its tile table, its arena 16-byte aligned and
// bounded by the block, portal states one bit each, the buffer aligned up.

#include "Platform/OcclusionKit/OcclusionQuery.h"
#include "Platform/OcclusionKit/Tests/OcclusionTestBlocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace occlusiontest;

// Each test builds a query inside a caller-owned block: the first 96 bytes are kept back and the
// rest becomes the arena. The first test binds the query to a small database, while the other two
// pass null data because arena, portal states and buffer need none. The 16-byte alignment of the
// block makes the expected offsets from its start exact.
struct alignas(16) QueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};

TEST(OcclusionQuery, ABoundContextSeesTheSceneTheTilesAndWhetherBoundsAreStored)
{
    // Zero means no bounds are stored. The other value, 400 - 64 = 336, is an offset from the
    // scene block; only its being nonzero is tested, not what lies there.
    for (uint32_t bounds : {0u, kObjectMap - kScene})
    {
        const std::vector<unsigned char> bytes = BlockBuilder().Set(kScene + 72, bounds).Bytes();
        OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
        ASSERT_NE(data, nullptr);
        std::unique_ptr<QueryBlock> block(new QueryBlock);
        OcclusionQuery* query = CreateOcclusionQuery(block.get(), data);
        EXPECT_EQ(query->header, data);
        EXPECT_EQ(query->scene, reinterpret_cast<const unsigned char*>(data) + kScene);
        EXPECT_EQ(query->tileTable->offset, kTileTable);
        EXPECT_EQ(query->tileTable->count, 1u);
        EXPECT_EQ(HasObjectBounds(query), bounds != 0);
        EXPECT_EQ(query->portalStates, nullptr);
        EXPECT_EQ(query->status, 0);
        // The query points into the data, so the data is freed only after the last check.
        FreeOcclusionData(data, nullptr);
    }
}

TEST(OcclusionQuery, TheArenaHandsOutAlignedPiecesUntilTheBlockEnds)
{
    std::unique_ptr<QueryBlock> block(new QueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block.get(), nullptr);
    EXPECT_EQ(query->arenaStart, block->bytes + 96);
    EXPECT_EQ(query->arenaEnd, block->bytes + kOcclusionQueryBytes);
    unsigned char* first = static_cast<unsigned char*>(AllocateFromArena(query, 1));
    unsigned char* second = static_cast<unsigned char*>(AllocateFromArena(query, 17));
    EXPECT_EQ(first, query->arenaStart);
    // One byte takes up 16 and 17 bytes take 32, which leaves the top 48 bytes past the start.
    EXPECT_EQ(second, first + 16);
    EXPECT_EQ(query->arenaTop, second + 32);
    const size_t left = size_t(query->arenaEnd - query->arenaTop);
    // A refused request must not move the top, or the exact fit that follows would fail.
    EXPECT_EQ(AllocateFromArena(query, left + 1), nullptr);
    EXPECT_NE(AllocateFromArena(query, left), nullptr);
    EXPECT_EQ(AllocateFromArena(query, 1), nullptr);
}

TEST(OcclusionQuery, PortalStatesAndTheBuffer)
{
    uint32_t words[2] = {0, 0};
    PortalStateBits states;
    InitPortalStateBits(&states, words, sizeof(words), true);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
    SetPortalState(&states, 33, false);
    SetPortalState(&states, 0, false);
    SetPortalState(&states, 0, true);
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    // Portal 33 is bit 1 of word 1, so closing it clears 0x2.
    EXPECT_EQ(words[1], 0xFFFFFFFDu);

    std::unique_ptr<QueryBlock> block(new QueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block.get(), nullptr);
    SetQueryPortalStates(query, &states);
    EXPECT_EQ(query->portalStates, &states);
    alignas(16) unsigned char buffer[64];
    // An address one byte past a boundary moves up to the next one, at 16.
    SetQueryOcclusionBuffer(query, buffer + 1);
    EXPECT_EQ(query->occlusionBuffer, buffer + 16);
    SetQueryOcclusionBuffer(query, nullptr);
    EXPECT_EQ(query->occlusionBuffer, nullptr);
}
} // namespace
