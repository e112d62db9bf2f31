// The clip's blob arena: block sizing, alignment, chaining, refusal and release.

#include "Runtime/Animation/ArenaAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Each test drives its own ArenaAllocator through AddBlock, Allocate and Release, then checks the
// block count, the current block's capacity and the returned addresses. Expected addresses are
// offsets from earlier allocations, so the order of calls within a test matters. The figure 4096
// is the default block capacity these tests pin down.
bool IsAlignedTo(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

TEST(ArenaAllocatorTest, WithoutAReservedBlockTheFirstAllocationMakesADefaultBlock)
{
    ArenaAllocator arena(kMemAnimation);
    // A zero-byte reservation succeeds without making a block, so the count stays 0.
    EXPECT_TRUE(arena.AddBlock(0));
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    void* first = arena.Allocate(10, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EXPECT_EQ(arena.GetCurrentBlockCapacity(), 4096u);
    // Only alignment 4 was requested; the stricter check pins the start of a block to 16 bytes.
    EXPECT_TRUE(IsAlignedTo(first, 16));
}

TEST(ArenaAllocatorTest, AReservedBlockHoldsExactlyItsSizeAndThenChains)
{
    ArenaAllocator arena(kMemAnimation);
    ASSERT_TRUE(arena.AddBlock(64));
    EXPECT_EQ(arena.GetCurrentBlockCapacity(), 64u);
    char* a = static_cast<char*>(arena.Allocate(16, 16));
    char* b = static_cast<char*>(arena.Allocate(4, 4));
    char* c = static_cast<char*>(arena.Allocate(40, 4));
    EXPECT_EQ(b, a + 16);
    // The three requests take 16 + 4 + 40 = 60 of the 64 bytes, leaving 4.
    EXPECT_EQ(c, b + 4);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    std::memset(a, 1, 64); // the whole reserved block is usable
    // 16 bytes at alignment 16 may need up to 15 bytes of padding: they no longer fit.
    void* d = arena.Allocate(16, 16);
    EXPECT_TRUE(IsAlignedTo(d, 16));
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_EQ(arena.GetCurrentBlockCapacity(), 4096u);
}

TEST(ArenaAllocatorTest, LargeRequestsGetABlockOfTheirOwnSize)
{
    ArenaAllocator arena(kMemAnimation);
    arena.Allocate(8, 4);
    void* big = arena.Allocate(10000, 4);
    ASSERT_NE(big, nullptr);
    std::memset(big, 2, 10000);
    // 10000 exceeds the default 4096, so the block grows to the request.
    EXPECT_EQ(arena.GetCurrentBlockCapacity(), 10000u);
    EXPECT_TRUE(arena.AddBlock(100));
    EXPECT_EQ(arena.GetCurrentBlockCapacity(), 4096u); // later blocks are at least the default size
    EXPECT_EQ(arena.GetBlockCount(), 3u);
}

TEST(ArenaAllocatorTest, AnImpossibleRequestIsRefusedAndLeavesTheArenaAsItWas)
{
    ArenaAllocator arena(kMemAnimation);
    char* first = static_cast<char*>(arena.Allocate(8, 4));
    // Within 8 bytes of the largest size_t, so adding more than 8 to it would wrap to a small
    // number.
    EXPECT_EQ(arena.Allocate(std::numeric_limits<size_t>::max() - 8, 4), nullptr);
    EXPECT_FALSE(arena.AddBlock(std::numeric_limits<size_t>::max()));
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    // Directly after the first 8 bytes: neither refusal moved the allocation position.
    EXPECT_EQ(arena.Allocate(8, 4), first + 8);
}

TEST(ArenaAllocatorTest, ReleaseFreesEveryBlockAndTheArenaCanBeUsedAgain)
{
    ArenaAllocator arena(kMemAnimation);
    arena.AddBlock(32);
    // Too large for the 32-byte block, so Release has more than one block to free.
    arena.Allocate(5000, 4);
    arena.Release();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    EXPECT_EQ(arena.GetCurrentBlockCapacity(), 0u);
    EXPECT_NE(arena.Allocate(4, 4), nullptr);
}
} // namespace
