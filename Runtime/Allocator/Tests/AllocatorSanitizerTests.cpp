// AddressSanitizer sees inside the engine's allocators: live user bytes are addressable, everything
// else they hold (released blocks, kept blocks, headers, guards, free space) is poisoned.
#if defined(ENGINE_SANITIZE)

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/TempStackAllocator.h"

#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <cstring>
#include <vector>

namespace
{
bool IsPoisoned(const void* address)
{
    return __asan_address_is_poisoned(address) != 0;
}
bool AllAddressable(const void* p, size_t size)
{
    return __asan_region_is_poisoned(const_cast<void*>(p), size) == nullptr;
}
bool AllPoisoned(const void* p, size_t size)
{
    const char* bytes = static_cast<const char*>(p);
    for (size_t i = 0; i < size; ++i)
        if (!IsPoisoned(bytes + i))
            return false;
    return true;
}

// Out of line: GCC skips the check of an address it already checked earlier in the same function,
// even across the call that released it.
__attribute__((noinline)) void StoreByte(volatile char* address, char value)
{
    *address = value;
}

struct LabelCase
{
    const char* what;
    MemLabelId label;
};
// Main-thread heap (kept blocks), the heap shared by other threads (locked), the temporary stack.
const LabelCase kLabels[] = {
    {"main-thread heap", kMemDefault}, {"shared heap", kMemThread}, {"temporary stack", kMemDefaultTemp}};
// In a pool (kept and merged sizes), a large block of its own, and a temporary-stack overflow.
const size_t kSizes[] = {1, 13, 100, 1000, 5000, 2 * 1024 * 1024};
} // namespace

TEST(AllocatorSanitizer, LiveUserBytesAreAddressableAndTheBytesAroundThemPoisoned)
{
    for (const LabelCase& labelCase : kLabels)
    {
        for (size_t size : kSizes)
        {
            SCOPED_TRACE(testing::Message() << labelCase.what << ", " << size << " bytes");
            void* keeper = ENGINE_MALLOC(labelCase.label, 16); // the pool stays when p goes
            char* p = static_cast<char*>(ENGINE_MALLOC(labelCase.label, size));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(AllAddressable(p, size));
            EXPECT_TRUE(IsPoisoned(p + size)); // guard, or the next header
            EXPECT_TRUE(IsPoisoned(p - 1));    // header (16-aligned p: a whole granule of it)
            memset(p, 0x6B, size);

            ENGINE_FREE(labelCase.label, p);
            EXPECT_TRUE(IsPoisoned(p));
            EXPECT_TRUE(IsPoisoned(p + size - 1));
            ENGINE_FREE(labelCase.label, keeper);
        }
    }
}

// Released in any order: a block waiting for its turn (a kept block, a temporary allocation under
// a live one) is poisoned at once, and is exposed exactly again when it is handed out anew.
TEST(AllocatorSanitizer, ReleasedBlocksStayPoisonedUntilHandedOutAgain)
{
    for (const LabelCase& labelCase : kLabels)
    {
        SCOPED_TRACE(labelCase.what);
        std::vector<char*> blocks;
        for (int i = 0; i < 8; ++i)
            blocks.push_back(static_cast<char*>(ENGINE_MALLOC(labelCase.label, 40)));
        for (int i = 0; i < 8; i += 2)
            ENGINE_FREE(labelCase.label, blocks[i]);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(AllPoisoned(blocks[i], 40), i % 2 == 0) << i;

        char* again = static_cast<char*>(ENGINE_MALLOC(labelCase.label, 24));
        EXPECT_TRUE(AllAddressable(again, 24));
        EXPECT_TRUE(IsPoisoned(again + 24));
        ENGINE_FREE(labelCase.label, again);
        for (int i = 1; i < 8; i += 2)
            ENGINE_FREE(labelCase.label, blocks[i]);
        for (char* block : blocks)
            EXPECT_TRUE(AllPoisoned(block, 40));
    }
}

// Reallocation in place or by moving: exactly the new size is addressable, the old block's bytes
// are poisoned when it moved, and the contents survive.
TEST(AllocatorSanitizer, ReallocationExposesExactlyTheNewSize)
{
    for (const LabelCase& labelCase : kLabels)
    {
        SCOPED_TRACE(labelCase.what);
        char* p = static_cast<char*>(ENGINE_MALLOC(labelCase.label, 200));
        for (int i = 0; i < 200; ++i)
            p[i] = char(i);
        char* shrunk = static_cast<char*>(ENGINE_REALLOC(labelCase.label, p, 60));
        ASSERT_NE(shrunk, nullptr);
        EXPECT_TRUE(AllAddressable(shrunk, 60));
        EXPECT_TRUE(IsPoisoned(shrunk + 60));

        void* neighbour = ENGINE_MALLOC(labelCase.label, 64); // the next growth cannot stay put
        char* grown = static_cast<char*>(ENGINE_REALLOC(labelCase.label, shrunk, 3000));
        ASSERT_NE(grown, nullptr);
        EXPECT_TRUE(AllAddressable(grown, 3000));
        EXPECT_TRUE(IsPoisoned(grown + 3000));
        if (grown != shrunk)
        {
            EXPECT_TRUE(AllPoisoned(shrunk, 60));
        }
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(grown[i], char(i));

        ENGINE_FREE(labelCase.label, neighbour);
        ENGINE_FREE(labelCase.label, grown);
    }
}

// Heaps and stacks of their own: a new pool and a new stack block hand out nothing yet.
TEST(AllocatorSanitizer, NewPoolAndStackBlockArePoisoned)
{
    DynamicHeapAllocator heap(1024 * 1024, 0, false, "TEST");
    char* p = static_cast<char*>(heap.Allocate(64, 16));
    EXPECT_TRUE(AllAddressable(p, 64));
    EXPECT_TRUE(AllPoisoned(p + 64, 4096)); // the rest of the pool is free space
    heap.Deallocate(p);

    TempStackAllocator stack(64 * 1024, "TEST_TEMP");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    EXPECT_TRUE(AllAddressable(a, 100));
    EXPECT_TRUE(AllPoisoned(a - TempStackAllocator::kHeaderSize, TempStackAllocator::kHeaderSize));
    EXPECT_TRUE(AllPoisoned(a + 100, 4096));
    stack.Deallocate(a);
}

using AllocatorSanitizerDeathTest = testing::Test;

TEST_F(AllocatorSanitizerDeathTest, UseAfterFreeIsReported)
{
    for (const LabelCase& labelCase : kLabels)
    {
        SCOPED_TRACE(labelCase.what);
        EXPECT_DEATH(
            {
                void* keeper = ENGINE_MALLOC(labelCase.label, 16); // the pool stays when p goes
                char* p = static_cast<char*>(malloc_internal(32, 16, labelCase.label, 0, "", __LINE__));
                StoreByte(p, 1);
                free_alloc_internal(p, labelCase.label);
                StoreByte(p, 2);
                ENGINE_FREE(labelCase.label, keeper);
            },
            "heap-use-after-free|use-after-poison");
    }
}

TEST_F(AllocatorSanitizerDeathTest, OneByteOverflowIsReported)
{
    for (const LabelCase& labelCase : kLabels)
    {
        SCOPED_TRACE(labelCase.what);
        EXPECT_DEATH(
            {
                char* p = static_cast<char*>(malloc_internal(13, 16, labelCase.label, 0, "", __LINE__));
                StoreByte(p + 12, 1);
                StoreByte(p + 13, 1);
            },
            "heap-buffer-overflow|use-after-poison");
    }
}

#endif
