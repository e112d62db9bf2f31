/*
 * Checks the allocators behind the runtime records: how addresses are rounded, how heap blocks
 * remember their start, how a fixed buffer serves or refuses requests, and how ConstructRecords
 * builds on top of them.
 */
#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/BufferAllocator.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/MathTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
void* Address(uintptr_t value) { return reinterpret_cast<void*>(value); }
} // namespace

TEST(RuntimeAllocatorTest, AlignAddressRoundsUpToThePowerOfTwo)
{
    // Rounding depends only on the address and the alignment, so an allocator without a buffer
    // will do.
    BufferAllocator allocator(nullptr, 0);
    EXPECT_EQ(allocator.AlignAddress(Address(0x1001), 16), Address(0x1010));
    EXPECT_EQ(allocator.AlignAddress(Address(0x1010), 16), Address(0x1010));
    EXPECT_EQ(allocator.AlignAddress(Address(0x1001), 1), Address(0x1001));
}

TEST(RuntimeAllocatorTest, HeapBlocksAreAlignedAndKeepTheirBlockStartInFront)
{
    HeapAllocator allocator(kMemAnimation);
    for (size_t alignment : {size_t(1), size_t(4), size_t(16), size_t(64)})
    {
        char* block = static_cast<char*>(allocator.Allocate(40, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        void* start;
        // The word just before the block holds the address the heap gave out. It is copied
        // bytewise because a block aligned to 1 or 4 may leave that word misaligned for a pointer.
        std::memcpy(&start, block - sizeof(void*), sizeof(void*));
        EXPECT_LE(static_cast<char*>(start) + sizeof(void*), block);
        // The padding after the stored word is always less than one alignment.
        EXPECT_LT(block, static_cast<char*>(start) + sizeof(void*) + alignment);
        std::memset(block, 0xAB, 40); // the whole request is usable (the sanitizers check it)
        allocator.Deallocate(block);
    }
    allocator.Deallocate(nullptr);
}

TEST(RuntimeAllocatorTest, BufferServesWhatFitsAndRefusesThePast)
{
    alignas(16) char buffer[64];
    BufferAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(allocator.Allocate(40, 16), buffer);
    EXPECT_EQ(allocator.Allocate(32, 4), nullptr); // would end at byte 72
    // The refused request used up nothing: the next block starts at 40 rounded up to 48, and the
    // one after fills bytes 56 to 63.
    EXPECT_EQ(allocator.Allocate(8, 16), buffer + 48);
    EXPECT_EQ(allocator.Allocate(8, 4), buffer + 56);
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
    allocator.Deallocate(nullptr);
}

TEST(RuntimeAllocatorTest, ConstructionDefaultConstructsAndAnswersNullForNothingOrARefusal)
{
    alignas(16) char buffer[64];
    BufferAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(ConstructRecords<xform>(allocator, 0), nullptr);
    xform* transform = ConstructRecords<xform>(allocator, 1);
    ASSERT_NE(transform, nullptr);
    // Records are constructed, not just zeroed: a default transform has the identity rotation and
    // a scale of 1.
    EXPECT_EQ(transform->q.w, 1.0f);
    EXPECT_EQ(transform->s.x, 1.0f);
    EXPECT_EQ(ConstructRecords<xform>(allocator, 1), nullptr); // 48 + 48 > 64

    ArenaAllocator arena(kMemAnimation);
    float4* vectors = ConstructRecords<float4>(arena, 3);
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vectors) % 16, 0u);
}
