// The data block as scenes carry it: classified by its header, copied (converted from the other byte
// order) and checked before use; blocks that cannot be used give null, and the caller's bytes stay as
// they were.

#include "Platform/OcclusionKit/OcclusionData.h"
#include "Platform/OcclusionKit/Tests/OcclusionTestBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace occlusiontest;

// Counts what it hands out and takes back.
class CountingAllocator : public OcclusionAllocator
{
public:
    void* Allocate(size_t size) override
    {
        ++allocations;
        lastSize = size;
        return refuse ? nullptr : std::malloc(size);
    }
    void Free(void* block) override
    {
        ++frees;
        std::free(block);
    }
    int allocations = 0, frees = 0;
    size_t lastSize = 0;
    bool refuse = false;
};

OcclusionData* Create(const std::vector<unsigned char>& bytes)
{
    return CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
}

TEST(OcclusionData, HeaderWordsClassifyByMagicVersionAndAlignment)
{
    alignas(16) uint32_t block[5] = {};
    struct Case
    {
        uint32_t word;
        int status;
    };
    const Case cases[] = {{0xD6000003, 0}, {0xD6000005, 0}, {0xD6000002, 3}, {0xD6000006, 4},
                          {0x050000D6, 5}, {0xD7000005, 2}, {0, 2}};
    for (const Case& c : cases)
    {
        block[0] = c.word;
        EXPECT_EQ(ClassifyOcclusionHeader(block), c.status) << std::hex << c.word;
    }
    block[1] = 0xD6000005;
    EXPECT_EQ(ClassifyOcclusionHeader(block + 1), 6);
    EXPECT_EQ(ClassifyOcclusionHeader(nullptr), 1);
}

TEST(OcclusionData, ABlockInEitherByteOrderIsCopiedAndAnswersItsCountsAndMaps)
{
    for (bool swapped : {false, true})
    {
        const std::vector<unsigned char> bytes = BlockBuilder().Bytes(swapped);
        const std::vector<unsigned char> before = bytes;
        OcclusionData* data = Create(bytes);
        ASSERT_NE(data, nullptr) << swapped;
        EXPECT_EQ(bytes, before);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
        EXPECT_EQ(GetOcclusionObjectCount(data), 3u);
        EXPECT_EQ(GetOcclusionPortalCount(data), 2u);
        EXPECT_EQ(GetOcclusionObjectUserIndex(data, 1), 5u);
        EXPECT_EQ(GetOcclusionPortalUserIndex(data, 1), 11u);
        FreeOcclusionData(data, nullptr);
    }
}

TEST(OcclusionData, PortalStateBytesAreWholeWordsOfOneBitAPortal)
{
    for (auto [portals, stateBytes] : {std::pair{0u, 0u}, {1u, 4u}, {32u, 4u}, {33u, 8u}})
    {
        const std::vector<unsigned char> bytes = BlockBuilder().Set(kScene + 48, portals).Bytes();
        OcclusionData* data = Create(bytes);
        ASSERT_NE(data, nullptr) << portals;
        EXPECT_EQ(GetPortalStateBytes(data), stateBytes) << portals;
        FreeOcclusionData(data, nullptr);
    }
}

// Blocks that cannot be used give null: a wrong header, a size past the bytes, and references (the
// scene, a table, a tile, a tree) that leave the block or are missing where the counts need them.
TEST(OcclusionData, UnusableBlocksGiveNull)
{
    struct Case
    {
        const char* what;
        uint32_t offset, word;
    };
    const Case cases[] = {
        {"version 6", 0, 0xD6000006},
        {"version 2", 0, 0xD6000002},
        {"wrong magic", 0, 0xD5000005},
        {"size past the bytes", 4, kSize + 4},
        {"no scene", 8, 0},
        {"scene past the end", 8, kSize - 16},
        {"scene not aligned", 8, kScene + 4},
        {"tile table missing", 12, 0},
        {"tile past the end", kTileTable, kSize},
        {"tile not aligned", kTileTable, kTile + 8},
        {"object map past the end", 16, kSize - 8},
        {"huge object count", kScene + 44, 0xFFFFFFFF},
        {"cell base table past the end", kScene + 60, kSize},
        {"leaf-to-tile map needed and missing", kScene + 36, 2},
        {"object bounds past the end", kScene + 72, kSize - kScene - 32},
        {"unassigned list missing", kScene + 56, 4},
        {"scene tree without its codes", kScene + 12, 100000},
        {"tile tree codes not aligned", kTile + 28, 2},
        {"tile tree without its codes", kTile + 12, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Create(BlockBuilder().Set(c.offset, c.word).Bytes()), nullptr) << c.what;

    const std::vector<unsigned char> bytes = BlockBuilder().Bytes();
    EXPECT_EQ(CreateOcclusionDatabase(bytes.data(), bytes.size() - 4, nullptr), nullptr);
    EXPECT_EQ(CreateOcclusionDatabase(bytes.data(), 6, nullptr), nullptr);
    EXPECT_EQ(CreateOcclusionDatabase(nullptr, 0, nullptr), nullptr);
    // A swapped block whose size, swapped back, passes the bytes.
    std::vector<unsigned char> swapped = BlockBuilder().Bytes(true);
    swapped.resize(swapped.size() - 16);
    EXPECT_EQ(Create(swapped), nullptr);
}

// The allocator given makes and takes back exactly one allocation; a refused one gives null.
TEST(OcclusionData, TheAllocatorGivenHoldsTheCopy)
{
    const std::vector<unsigned char> bytes = BlockBuilder().Bytes();
    CountingAllocator allocator;
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(allocator.lastSize, bytes.size() + 20);
    FreeOcclusionData(data, &allocator);
    FreeOcclusionData(nullptr, &allocator);
    EXPECT_EQ(allocator.allocations, 1);
    EXPECT_EQ(allocator.frees, 1);

    EXPECT_EQ(CreateOcclusionDatabase(BlockBuilder().Set(0, 0).Bytes().data(), bytes.size(), &allocator), nullptr);
    EXPECT_EQ(allocator.frees, 2);
    allocator.refuse = true;
    EXPECT_EQ(CreateOcclusionDatabase(bytes.data(), bytes.size(), &allocator), nullptr);
}

// Validation converts a block of the other byte order in place; its own size limits the swap.
TEST(OcclusionData, ValidationSwapsTheBlockInPlace)
{
    alignas(16) unsigned char block[kSize + 16];
    const std::vector<unsigned char> swapped = BlockBuilder().Bytes(true);
    std::copy(swapped.begin(), swapped.end(), block);
    std::fill(block + kSize, block + sizeof(block), 0xAB);
    EXPECT_EQ(ValidateOcclusionData(block, sizeof(block)), 0);
    const std::vector<unsigned char> native = BlockBuilder().Bytes();
    EXPECT_TRUE(std::equal(native.begin(), native.end(), block));
    EXPECT_EQ(block[kSize], 0xAB);
    EXPECT_EQ(ValidateOcclusionData(nullptr, 0), 1);
}
} // namespace
