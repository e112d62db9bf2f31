#include "Runtime/Allocator/AllocatorSanitizer.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/TempStackAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr UInt32 kPoolSize = 1024 * 1024;

// Header and guard words are poisoned in sanitizer builds.
ENGINE_NO_SANITIZE_ADDRESS UInt32 SizeWord(const void* p)
{
    UInt32 word;
    memcpy(&word, static_cast<const char*>(p) - 8, 4);
    return word;
}
ENGINE_NO_SANITIZE_ADDRESS UInt32 PaddingWord(const void* p)
{
    UInt32 word;
    memcpy(&word, static_cast<const char*>(p) - 12, 4);
    return word;
}
ENGINE_NO_SANITIZE_ADDRESS UInt16 MagicWord(const void* p)
{
    UInt16 word;
    memcpy(&word, static_cast<const char*>(p) - 2, 2);
    return word;
}
ENGINE_NO_SANITIZE_ADDRESS UInt32 GuardAfter(const void* p, size_t size)
{
    UInt32 word;
    memcpy(&word, static_cast<const char*>(p) + size, 4);
    return word;
}
} // namespace

TEST(DynamicHeapAllocator, QuarterOfPoolSplitsLargeFromPooled)
{
    DynamicHeapAllocator heap(kPoolSize, 0, true, "TEST");
    void* large = heap.Allocate(300000, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetReservedSize(), 300000u); // a block of its own, no pool
    void* pooled = heap.Allocate(200000, 16);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(heap.GetReservedSize(), 300000u + kPoolSize);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_TRUE(heap.Contains(pooled));
    EXPECT_EQ(heap.GetAllocationSize(large), 300000u);
    EXPECT_EQ(heap.GetAllocatedSize(), 500000u);
    EXPECT_EQ(heap.GetAllocatedSizeWithOverhead(), 500000u + 2 * (16 + 11));

    heap.Deallocate(large);
    EXPECT_EQ(heap.GetReservedSize(), kPoolSize);
    EXPECT_FALSE(heap.Contains(large));
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(pooled);
}

TEST(DynamicHeapAllocator, EmptiedPoolIsReturned)
{
    DynamicHeapAllocator heap(kPoolSize, 0, false, "TEST");
    void* a = heap.Allocate(100, 4);
    void* b = heap.Allocate(100, 4);
    EXPECT_EQ(heap.GetReservedSize(), kPoolSize);
    heap.Deallocate(a);
    EXPECT_EQ(heap.GetReservedSize(), kPoolSize);
    heap.Deallocate(b);
    EXPECT_EQ(heap.GetReservedSize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_FALSE(heap.Contains(b));
}

TEST(DynamicHeapAllocator, FullPoolOpensAnotherAndPromotesServingPool)
{
    DynamicHeapAllocator heap(kPoolSize, 0, false, "TEST");
    // 200,000 bytes round to 200,704: five fill a 1 MB pool.
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(heap.Allocate(200000, 4));
    EXPECT_EQ(heap.GetReservedSize(), 2 * kPoolSize);
    heap.Deallocate(blocks[0]); // room again in the older pool only
    void* again = heap.Allocate(200000, 4);
    EXPECT_EQ(again, blocks[0]);
    EXPECT_EQ(heap.GetReservedSize(), 2 * kPoolSize);
    blocks[0] = again;
    for (void* block : blocks)
        heap.Deallocate(block);
    EXPECT_EQ(heap.GetReservedSize(), 0u);
}

// A heap of one thread keeps released small blocks whole for reuse; when the pool then cannot
// serve a request, the kept blocks are merged back before another pool is opened.
TEST(DynamicHeapAllocator, KeptBlocksAreReusedAndMergedBeforeThePoolGrows)
{
    DynamicHeapAllocator heap(kPoolSize, 0, false, "TEST");
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i)
        blocks.push_back(heap.Allocate(900, 16));
    ASSERT_EQ(heap.GetReservedSize(), kPoolSize);

    heap.Deallocate(blocks[500]);
    EXPECT_EQ(heap.Allocate(900, 16), blocks[500]); // the kept block, as it was

    for (int i = 100; i < 350; ++i) // neighbours: kept, not merged
        heap.Deallocate(blocks[i]);
    void* large = heap.Allocate(200000, 16); // needs them merged
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetReservedSize(), kPoolSize);
    EXPECT_TRUE(heap.CheckIntegrity());

    heap.Deallocate(large);
    for (int i = 0; i < 1000; ++i)
        if (i < 100 || i >= 350)
            heap.Deallocate(blocks[i]);
    EXPECT_EQ(heap.GetReservedSize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST(DynamicHeapAllocator, HeaderRecordsSizePaddingAlignmentAndGuard)
{
    // Shared: its blocks are made for their exact sizes, so some raw starts need padding (a
    // heap of one thread makes small blocks for whole cache bins, all placed alike).
    DynamicHeapAllocator heap(kPoolSize, 0, true, "TEST");
    bool sawPadding = false;
    std::vector<void*> blocks;
    for (size_t size = 1; size < 64; ++size)
    {
        char* p = static_cast<char*>(heap.Allocate(size, 16));
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(SizeWord(p) >> 1, size);
        EXPECT_EQ(MagicWord(p), 0xDFA0 | 4);
        EXPECT_EQ(GuardAfter(p, size), 0xFDFDFDFDu);
        EXPECT_EQ(heap.GetAllocationHeader(p), p - 8);
        if (SizeWord(p) & 1)
        {
            UInt32 padding = PaddingWord(p);
            EXPECT_GE(padding, 4u);
            EXPECT_LT(padding, 16u);
            sawPadding = true;
        }
    }
    EXPECT_TRUE(sawPadding);
    for (void* block : blocks)
        heap.Deallocate(block);
    EXPECT_EQ(heap.GetAllocatedSizeWithOverhead(), 0u);
}

TEST(DynamicHeapAllocator, ReallocateKeepsContentsAcrossAlignmentAndPools)
{
    DynamicHeapAllocator heap(kPoolSize, 0, false, "TEST");
    char* p = static_cast<char*>(heap.Allocate(100, 4));
    for (int i = 0; i < 100; ++i)
        p[i] = char(i);
    p = static_cast<char*>(heap.Reallocate(p, 150, 64)); // new padding: the bytes move
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    p = static_cast<char*>(heap.Reallocate(p, 400000, 8)); // becomes a large allocation
    ASSERT_NE(p, nullptr);
    p = static_cast<char*>(heap.Reallocate(p, 50, 8)); // back into a pool
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(p[i], char(i));
    EXPECT_EQ(heap.GetAllocationSize(p), 50u);
    EXPECT_EQ(GuardAfter(p, 50), 0xFDFDFDFDu);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedSize(), 0u);
}

// Every way a pooled block can be reallocated keeps its bytes: in place or moved, to a smaller,
// equal or larger alignment, shrinking or growing. Packed blocks cannot grow in place; spaced
// ones (every other block released) can. A smaller alignment once let the heap trim the block
// over the bytes before they moved down to the new padding.
TEST(DynamicHeapAllocator, ReallocateKeepsContentsInEveryCase)
{
    struct ReallocCase
    {
        const char* what;
        size_t oldSize;
        int oldAlignment;
        size_t newSize;
        int newAlignment;
    };
    const ReallocCase kCases[] = {
        {"smaller alignment, same size", 200, 64, 200, 4},
        {"smaller alignment, shrinking", 200, 64, 100, 4},
        {"smaller alignment, growing a little", 200, 64, 230, 4},
        {"smaller alignment, growing far", 200, 64, 3000, 4},
        {"larger alignment, same size", 200, 4, 200, 64},
        {"larger alignment, shrinking", 200, 4, 100, 64},
        {"larger alignment, growing", 200, 4, 3000, 64},
        {"same alignment, shrinking", 200, 16, 50, 16},
        {"same alignment, growing a little", 200, 16, 230, 16},
        {"same alignment, growing far", 200, 16, 3000, 16},
    };
    constexpr int kBlocks = 200;
    for (const ReallocCase& c : kCases)
    {
        for (bool spaced : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.what << (spaced ? ", spaced" : ", packed"));
            DynamicHeapAllocator heap(kPoolSize, 0, true, "TEST");
            char* blocks[kBlocks];
            for (int b = 0; b < kBlocks; ++b)
            {
                blocks[b] = static_cast<char*>(heap.Allocate(c.oldSize, c.oldAlignment));
                for (size_t i = 0; i < c.oldSize; ++i)
                    blocks[b][i] = char(b + i);
            }
            for (int b = 1; spaced && b < kBlocks; b += 2)
            {
                heap.Deallocate(blocks[b]);
                blocks[b] = nullptr;
            }
            size_t kept = c.oldSize < c.newSize ? c.oldSize : c.newSize;
            int corrupted = 0;
            for (int b = 0; b < kBlocks; ++b)
            {
                if (blocks[b] == nullptr)
                    continue;
                char* p = static_cast<char*>(heap.Reallocate(blocks[b], c.newSize, c.newAlignment));
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(c.newAlignment), 0u);
                EXPECT_EQ(heap.GetAllocationSize(p), c.newSize);
                EXPECT_EQ(GuardAfter(p, c.newSize), 0xFDFDFDFDu);
                for (size_t i = 0; i < kept; ++i)
                {
                    if (p[i] != char(b + i))
                    {
                        ++corrupted;
                        break;
                    }
                }
                blocks[b] = p;
            }
            EXPECT_EQ(corrupted, 0);
            EXPECT_TRUE(heap.CheckIntegrity());
            for (char* p : blocks)
                heap.Deallocate(p);
            EXPECT_EQ(heap.GetAllocatedSizeWithOverhead(), 0u);
            EXPECT_EQ(heap.GetReservedSize(), 0u);
        }
    }
}

// The heap moves the block and releases the old one: the old header's overhead must still be the
// one taken off the books.
TEST(DynamicHeapAllocator, ReallocateThatMovesKeepsOverheadBooks)
{
    DynamicHeapAllocator heap(kPoolSize, 0, true, "TEST");
    char* p = static_cast<char*>(heap.Allocate(100, 16));
    void* neighbour = heap.Allocate(100, 16); // no room to grow in place
    memset(p, 0x5A, 100);
    char* moved = static_cast<char*>(heap.Reallocate(p, 3000, 16));
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved, p);
    EXPECT_EQ(moved[99], 0x5A);
    EXPECT_EQ(heap.GetAllocatedSizeWithOverhead(), 3100u + 2 * (16 + 11));
    heap.Deallocate(moved);
    heap.Deallocate(neighbour);
    EXPECT_EQ(heap.GetAllocatedSizeWithOverhead(), 0u);
}

// A reallocation that cannot get its new block fails and leaves the old one live and unchanged.
TEST(DynamicHeapAllocator, FailedReallocateKeepsOldBlock)
{
    DynamicHeapAllocator heap(kPoolSize, 0, true, "TEST");
    for (size_t oldSize : {size_t(100), size_t(300000)}) // pooled and large
    {
        char* p = static_cast<char*>(heap.Allocate(oldSize, 16));
        memset(p, 0x3C, oldSize);
        testing::internal::CaptureStdout();
        EXPECT_EQ(heap.Reallocate(p, size_t(1) << 50, 16), nullptr);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(heap.Contains(p));
        EXPECT_EQ(heap.GetAllocationSize(p), oldSize);
        EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
        EXPECT_EQ(p[oldSize - 1], 0x3C);
        heap.Deallocate(p);
        EXPECT_EQ(heap.GetReservedSize(), 0u);
    }
}

TEST(DynamicHeapAllocator, CountsBlocksBySize)
{
    DynamicHeapAllocator heap(kPoolSize, 0, false, "TEST");
    void* p = heap.Allocate(1000, 4);
    UInt32 counts[32] = {};
    heap.CountUsedBlocksBySize(counts, 32);
    EXPECT_EQ(counts[10], 1u); // 1,024-byte class holds the rounded request
    heap.CountFreeBlocksBySize(counts, 32);
    EXPECT_EQ(counts[19], 1u); // the rest of the 1 MB pool
    heap.Deallocate(p);
}

namespace
{
class TempStack : public testing::Test
{
protected:
    TempStackAllocator m_Stack{64 * 1024, "TEST_TEMP"};
    char* BlockStart()
    {
        void* probe = m_Stack.Allocate(1, 8);
        m_Stack.Deallocate(probe);
        return static_cast<char*>(probe) - TempStackAllocator::kHeaderSize;
    }
};
} // namespace

TEST_F(TempStack, AllocationEndingExactlyAtBlockEndOverflows)
{
    char* start = BlockStart();
    const size_t fits = 64 * 1024 - TempStackAllocator::kHeaderSize - 8;
    const size_t endsAtEnd = 64 * 1024 - TempStackAllocator::kHeaderSize;
    void* p = m_Stack.Allocate(fits, 8);
    EXPECT_EQ(p, start + TempStackAllocator::kHeaderSize);
    m_Stack.Deallocate(p);

    void* overflow = m_Stack.Allocate(endsAtEnd, 8);
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow < start || overflow >= start + 64 * 1024);
    EXPECT_TRUE(m_Stack.Contains(overflow));
    // Once overflowed, later allocations overflow too until it is released.
    void* next = m_Stack.Allocate(16, 8);
    EXPECT_TRUE(next < start || next >= start + 64 * 1024);
    m_Stack.Deallocate(next);
    m_Stack.Deallocate(overflow);
    EXPECT_EQ(m_Stack.Allocate(16, 8), start + TempStackAllocator::kHeaderSize);
}

// Alignments up to and past the block's size, and ones that are no multiple of the header's words (12, 20):
// every allocation is aligned as asked and to the header's 8 bytes, lies wholly inside the block (ending
// before its end) or wholly outside it, and is writable end to end; a sanitizer build catches any byte handed
// out past its space.
TEST_F(TempStack, LargeAlignmentsStayAlignedAndInsideTheirSpace)
{
    char* const block = BlockStart();
    char* const blockEnd = block + 64 * 1024;
    const int kAlignments[] = {8, 12, 16, 20, 24, 40, 64, 4096, 32 * 1024, 64 * 1024, 128 * 1024, 1 << 20};
    const size_t kSizes[] = {1, 100, 30 * 1024, 64 * 1024 - TempStackAllocator::kHeaderSize, 200 * 1024};
    for (int alignment : kAlignments)
    {
        for (size_t size : kSizes)
        {
            // A small allocation below moves the free position off the block's start.
            void* below = m_Stack.Allocate(3, 8);
            char* p = static_cast<char*>(m_Stack.Allocate(size, alignment));
            ASSERT_NE(p, nullptr) << alignment << " " << size;
            const uintptr_t address = reinterpret_cast<uintptr_t>(p);
            EXPECT_EQ(0u, address % uintptr_t(alignment)) << alignment << " " << size;
            EXPECT_EQ(0u, address % TempStackAllocator::kMinAlignment) << alignment << " " << size;
            const bool inBlock = p >= block && p < blockEnd;
            if (inBlock)
                EXPECT_LT(p + size, blockEnd) << alignment << " " << size;
            else
                EXPECT_TRUE(p + size <= block || p >= blockEnd) << alignment << " " << size;
            EXPECT_TRUE(m_Stack.Contains(p));
            EXPECT_EQ(size, m_Stack.GetAllocationSize(p));
            memset(p, 0x5A, size);
            // The next allocation starts past this one's end.
            char* next = static_cast<char*>(m_Stack.Allocate(8, 8));
            ASSERT_NE(next, nullptr);
            EXPECT_TRUE(next >= p + size || next + 8 <= p) << alignment << " " << size;
            memset(next, 0x33, 8);
            EXPECT_EQ(0x5A, static_cast<unsigned char>(p[size - 1]));
            m_Stack.Deallocate(next);
            m_Stack.Deallocate(p);
            m_Stack.Deallocate(below);
        }
    }
    // Everything came back: the block starts over.
    EXPECT_EQ(m_Stack.Allocate(16, 8), block + TempStackAllocator::kHeaderSize);
}

TEST_F(TempStack, OutOfOrderReleasesCascadeWhenTopIsReleased)
{
    void* a = m_Stack.Allocate(100, 16);
    void* b = m_Stack.Allocate(100, 16);
    void* c = m_Stack.Allocate(100, 16);
    m_Stack.Deallocate(b);
    m_Stack.Deallocate(a);
    EXPECT_EQ(m_Stack.GetAllocatedSize(), 100u);
    EXPECT_EQ(m_Stack.GetNumberOfAllocations(), 1);
    void* d = m_Stack.Allocate(8, 16); // B and A are only marked: D goes above C
    EXPECT_GT(d, c);
    m_Stack.Deallocate(d);
    m_Stack.Deallocate(c); // pops C, B and A
    EXPECT_EQ(m_Stack.Allocate(100, 16), a);
    EXPECT_EQ(m_Stack.GetReservedSize(), 64u * 1024);
}

TEST_F(TempStack, ReallocateInPlaceMovedAndOverflowed)
{
    char* a = static_cast<char*>(m_Stack.Allocate(64, 16));
    memset(a, 1, 64);
    EXPECT_EQ(m_Stack.Reallocate(a, 1000, 16), a); // the top grows in place
    char* b = static_cast<char*>(m_Stack.Allocate(64, 16));
    memset(b, 2, 64);
    char* movedA = static_cast<char*>(m_Stack.Reallocate(a, 2000, 16)); // not the top: moves
    ASSERT_NE(movedA, a);
    EXPECT_EQ(movedA[63], 1);

    char* big = static_cast<char*>(m_Stack.Allocate(100000, 16)); // overflows
    memset(big, 3, 100000);
    char* bigger = static_cast<char*>(m_Stack.Reallocate(big, 200000, 16));
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger[99999], 3);
    EXPECT_EQ(m_Stack.GetAllocationSize(bigger), 200000u);
    EXPECT_TRUE(m_Stack.Contains(bigger));
    m_Stack.Deallocate(bigger);
    m_Stack.Deallocate(movedA);
    m_Stack.Deallocate(b);
    EXPECT_EQ(m_Stack.GetNumberOfAllocations(), 0);
}

TEST_F(TempStack, FailedReallocateKeepsOldBlock)
{
    char* inBlock = static_cast<char*>(m_Stack.Allocate(64, 16));
    memset(inBlock, 9, 64);
    char* overflow = static_cast<char*>(m_Stack.Allocate(100000, 16));
    memset(overflow, 8, 100000);
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_Stack.Reallocate(inBlock, size_t(1) << 50, 16), nullptr);
    EXPECT_EQ(m_Stack.Reallocate(overflow, size_t(1) << 50, 16), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(inBlock[63], 9);
    EXPECT_EQ(overflow[99999], 8);
    EXPECT_EQ(m_Stack.GetNumberOfAllocations(), 2);
    EXPECT_TRUE(m_Stack.Contains(overflow));
    m_Stack.Deallocate(overflow);
    m_Stack.Deallocate(inBlock);
    EXPECT_EQ(m_Stack.Allocate(16, 16), inBlock);
}

// Hundreds of overflowed allocations, moved and released out of order: ownership, contents and the
// stack's links hold throughout, and a pointer the stack never gave out is not claimed.
TEST_F(TempStack, ManyOverflowedAllocationsMovedAndReleasedOutOfOrder)
{
    char* bottom = static_cast<char*>(m_Stack.Allocate(60 * 1024, 16)); // fills most of the block
    std::vector<char*> live;
    for (int i = 0; i < 400; ++i)
    {
        char* p = static_cast<char*>(m_Stack.Allocate(8000 + i, 16));
        ASSERT_NE(p, nullptr);
        memset(p, i & 0xff, 8000 + i);
        live.push_back(p);
    }
    std::mt19937 random(3);
    for (int round = 0; round < 600 && !live.empty(); ++round)
    {
        size_t index = random() % live.size();
        char* p = live[index];
        ASSERT_TRUE(m_Stack.Contains(p));
        size_t size = m_Stack.GetAllocationSize(p);
        int fill = static_cast<unsigned char>(p[0]);
        EXPECT_EQ(static_cast<unsigned char>(p[size - 1]), fill);
        if (round % 3 == 0)
        {
            char* moved = static_cast<char*>(m_Stack.Reallocate(p, size + 5000, 16));
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(static_cast<unsigned char>(moved[size - 1]), fill);
            memset(moved, fill, size + 5000);
            live[index] = moved;
        }
        else
        {
            m_Stack.Deallocate(p);
            live[index] = live.back();
            live.pop_back();
        }
    }
    char outside[64];
    EXPECT_FALSE(m_Stack.Contains(outside + 32));
    while (!live.empty())
    {
        m_Stack.Deallocate(live.back());
        live.pop_back();
    }
    EXPECT_TRUE(m_Stack.Contains(bottom));
    m_Stack.Deallocate(bottom);
    EXPECT_EQ(m_Stack.GetNumberOfAllocations(), 0);
    EXPECT_FALSE(m_Stack.Contains(bottom));
}

namespace
{
// Pages of [begin, begin + bytes) in memory now.
size_t ResidentPages(const void* begin, size_t bytes)
{
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = uintptr_t(begin) & ~(pageSize - 1);
    const size_t pages = (uintptr_t(begin) + bytes - first + pageSize - 1) / pageSize;
    std::vector<unsigned char> states(pages);
    if (mincore(reinterpret_cast<void*>(first), pages * pageSize, states.data()) != 0)
        return size_t(-1);
    size_t resident = 0;
    for (unsigned char state : states)
        resident += state & 1;
    return resident;
}
} // namespace

// A level's objects released from a pool that other live blocks keep: the pages they touched go back to
// the system, and the heap and its live blocks stay as they were.
TEST(DynamicHeapAllocator, FreePagesGoBackToTheSystemAndTheHeapStaysWhole)
{
    DynamicHeapAllocator heap(kPoolSize, 0, false, "TEST");
    char* before = static_cast<char*>(heap.Allocate(64, 16));
    char* level = static_cast<char*>(heap.Allocate(200000, 16));
    char* after = static_cast<char*>(heap.Allocate(64, 16));
    memset(before, 0xAB, 64);
    memset(level, 0xCD, 200000);
    memset(after, 0xEF, 64);
    const size_t touched = ResidentPages(level, 200000);
    EXPECT_GE(touched, 48u);

    heap.Deallocate(level);
    heap.ReturnFreePagesToSystem();
    // Only the pages at either end of the free block, which hold its links, may stay.
    EXPECT_LE(ResidentPages(level, 200000), 2u);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(static_cast<unsigned char>(before[i]), 0xAB);
        EXPECT_EQ(static_cast<unsigned char>(after[i]), 0xEF);
    }

    char* again = static_cast<char*>(heap.Allocate(200000, 16));
    ASSERT_NE(again, nullptr);
    memset(again, 0x5A, 200000);
    EXPECT_EQ(static_cast<unsigned char>(again[199999]), 0x5A);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(again);
    heap.Deallocate(before);
    heap.Deallocate(after);
    EXPECT_EQ(heap.GetReservedSize(), 0u);
}
