/*
 * Drives a TLSF pool through its C interface and pins down exact sizes, addresses, printed text
 * and failure results. The fixture owns the memory and builds the pool in it; tests then allocate,
 * free or resize and read the outcome back through the heap walker or the consistency check, where
 * 0 means consistent. The exact numbers rest on 3,196 bytes of pool overhead and a 4-byte header
 * between neighbouring blocks.
 */
#include "Runtime/Allocator/TLSF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
struct Block
{
    void* pointer;
    size_t size;
    bool used;
};

// The walker takes a plain function pointer, so the lambda captures nothing and gets the vector
// through the user argument.
std::vector<Block> Walk(tlsf_t tlsf)
{
    std::vector<Block> blocks;
    tlsf_walk_heap(
        tlsf,
        [](void* pointer, size_t size, int used, void* user) {
            static_cast<std::vector<Block>*>(user)->push_back({pointer, size, used != 0});
        },
        &blocks);
    return blocks;
}

// A pool in 16-byte aligned memory, freed with the fixture.
class TLSFPool : public testing::Test
{
protected:
    // The division drops up to 15 bytes, so extra chunks keep the vector at least as large as the
    // pool: 100,003 bytes give 6,252 chunks, or 100,032 bytes. A second call replaces the earlier
    // pool, whose handle and blocks must not be used afterwards.
    tlsf_t Create(size_t bytes)
    {
        m_Memory.assign(bytes / 16 + 2, {});
        return tlsf_create(m_Memory.data(), bytes);
    }
    struct alignas(16) Chunk
    {
        char bytes[16];
    };
    std::vector<Chunk> m_Memory;
};
} // namespace

TEST_F(TLSFPool, PoolBelowMinimumIsRefusedWithPrintedMessage)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(Create(3207), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tlsf_create: Pool size must be between 3208 and 1073745020 bytes.\n");
}

// 3,208 bytes less 3,196 of overhead leave 12. Taking them uses up the pool, so even one byte is
// then refused.
TEST_F(TLSFPool, SmallestPoolOffersOneTwelveByteBlock)
{
    tlsf_t tlsf = Create(3208);
    ASSERT_NE(tlsf, nullptr);
    std::vector<Block> blocks = Walk(tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 12u);
    EXPECT_FALSE(blocks[0].used);

    void* p = tlsf_malloc(tlsf, 12);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, 1), nullptr);
    tlsf_free(tlsf, p);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
}

TEST_F(TLSFPool, PoolOffersSizeMinusOverheadInOneFreeBlock)
{
    tlsf_t tlsf = Create(100003); // rounded down to a multiple of 4 first
    ASSERT_NE(tlsf, nullptr);
    std::vector<Block> blocks = Walk(tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 100000u - 3196u);
    EXPECT_EQ(static_cast<char*>(blocks[0].pointer) - reinterpret_cast<char*>(tlsf), 3192);
}

TEST_F(TLSFPool, OneByteTakesTwelveByteBlock)
{
    tlsf_t tlsf = Create(8192);
    void* p = tlsf_malloc(tlsf, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf_block_size(p), 12u);
    EXPECT_EQ(tlsf_malloc(tlsf, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, size_t(1) << 30), nullptr);
}

// 1,000 bytes are searched from the list of 1,008 to 1,023: a free 1,004-byte block (one list
// lower) is passed over, a free 1,008-byte block is taken.
TEST_F(TLSFPool, SearchStartsAtTheNextListBoundary)
{
    for (size_t freeSize : {size_t(1004), size_t(1008)})
    {
        tlsf_t tlsf = Create(65536);
        void* candidate = tlsf_malloc(tlsf, freeSize);
        // Stops the freed candidate from merging with the rest of the pool. Merged, it would start
        // one large block, and the 1,000 bytes could be cut from that address in both rounds.
        void* spacer = tlsf_malloc(tlsf, 16);
        ASSERT_NE(spacer, nullptr);
        tlsf_free(tlsf, candidate);
        void* p = tlsf_malloc(tlsf, 1000);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p == candidate, freeSize == 1008) << freeSize;
        EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    }
}

TEST_F(TLSFPool, NeighbouringReleasesMergeIntoOneBlock)
{
    // Room for exactly three blocks: the overhead covers the first header, and the two fours are
    // the others. Once a and b are free, the header between them becomes usable too: 100 + 4 + 100
    // = 204.
    tlsf_t tlsf = Create(3196 + 100 + 4 + 100 + 4 + 200);
    void* a = tlsf_malloc(tlsf, 100);
    void* b = tlsf_malloc(tlsf, 100);
    void* c = tlsf_malloc(tlsf, 200);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(tlsf_malloc(tlsf, 4), nullptr); // the pool is full

    tlsf_free(tlsf, a);
    tlsf_free(tlsf, b);
    std::vector<Block> blocks = Walk(tlsf);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(blocks[0].size, 204u);
    EXPECT_EQ(tlsf_malloc(tlsf, 204), a);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
}

TEST_F(TLSFPool, ReallocateGrowsIntoFreeNeighbourAndTrims)
{
    tlsf_t tlsf = Create(65536);
    char* a = static_cast<char*>(tlsf_malloc(tlsf, 100));
    void* b = tlsf_malloc(tlsf, 100);
    void* c = tlsf_malloc(tlsf, 100);
    memset(a, 0x5A, 100);
    tlsf_free(tlsf, b);

    EXPECT_EQ(tlsf_realloc(tlsf, a, 200), a); // absorbs b in place
    EXPECT_EQ(a[99], 0x5A);
    EXPECT_EQ(tlsf_realloc(tlsf, a, 40), a); // trims; the rest becomes free again
    EXPECT_EQ(tlsf_block_size(a), 40u);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);

    char* moved = static_cast<char*>(tlsf_realloc(tlsf, a, 1000)); // c blocks growth: moves
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    // Byte 39 is the last one kept by the trim to 40, so it shows whether the move copied the
    // whole block.
    EXPECT_EQ(moved[39], 0x5A);
    EXPECT_EQ(tlsf_realloc(tlsf, nullptr, 16) != nullptr, true);
    // Size zero frees the block, so null is no failure here and c must not be used again.
    EXPECT_EQ(tlsf_realloc(tlsf, c, 0), nullptr);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
}

// A failed resize leaves the old block with the caller, its size and contents unchanged.
TEST_F(TLSFPool, ReallocateBeyondLimitFailsAndKeepsBlock)
{
    tlsf_t tlsf = Create(65536);
    char* a = static_cast<char*>(tlsf_malloc(tlsf, 64));
    memset(a, 7, 64);
    EXPECT_EQ(tlsf_realloc(tlsf, a, size_t(1) << 30), nullptr);
    EXPECT_EQ(tlsf_realloc(tlsf, a, size_t(1) << 20), nullptr); // larger than the pool
    EXPECT_EQ(tlsf_block_size(a), 64u);
    EXPECT_EQ(a[63], 7);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
}

TEST_F(TLSFPool, CheckReportsCorruptedHeader)
{
    tlsf_t tlsf = Create(65536);
    void* a = tlsf_malloc(tlsf, 64);
    tlsf_malloc(tlsf, 64);
    tlsf_free(tlsf, a);
    ASSERT_EQ(tlsf_check_heap(tlsf), 0);
    // The header is the 4-byte word just before the memory. Without its free bit it disagrees with
    // the free list that still holds the block.
    reinterpret_cast<unsigned*>(a)[-1] &= ~1u; // clear the free bit of a listed block
    EXPECT_LT(tlsf_check_heap(tlsf), 0);
}

TEST_F(TLSFPool, DefaultWalkerPrintsEveryBlock)
{
    tlsf_t tlsf = Create(8192);
    void* p = tlsf_malloc(tlsf, 32);
    testing::internal::CaptureStdout();
    tlsf_walk_heap(tlsf, nullptr, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    char expected[128];
    // Sizes are printed in hexadecimal, so 32 appears as 20; the address in brackets lies 8 bytes
    // before the memory.
    snprintf(expected, sizeof(expected), "\t%p used size: %x (%p)\n", p, 32u, static_cast<char*>(p) - 8);
    EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
    EXPECT_NE(out.find(" free size: "), std::string::npos);
}

// Live blocks are filled with a single byte value, and their first and last bytes are checked
// before a resize or free, where an overlap with a neighbour would show.
TEST_F(TLSFPool, RandomOperationsKeepHeapConsistentAndContentsIntact)
{
    tlsf_t tlsf = Create(1 << 20);
    std::mt19937 random(12345);
    struct Live
    {
        unsigned char* pointer;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 200000; ++step)
    {
        int operation = int(random() % 3);
        if (operation == 0 || live.empty())
        {
            size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
            unsigned char* p = static_cast<unsigned char*>(tlsf_malloc(tlsf, size));
            if (p == nullptr)
                continue;
            unsigned char fill = static_cast<unsigned char>(random());
            memset(p, fill, size);
            live.push_back({p, size, fill});
            continue;
        }
        size_t index = random() % live.size();
        Live& entry = live[index];
        ASSERT_EQ(entry.pointer[0], entry.fill);
        ASSERT_EQ(entry.pointer[entry.size - 1], entry.fill);
        if (operation == 1)
        {
            size_t size = 1 + random() % 2000;
            unsigned char* p = static_cast<unsigned char*>(tlsf_realloc(tlsf, entry.pointer, size));
            if (p == nullptr)
                continue;
            // A resize preserves the smaller of the two sizes: from 300 to 120 bytes, byte 119 is
            // checked. The refill then covers any grown part, because the next check reads the new
            // last byte.
            size_t kept = size < entry.size ? size : entry.size;
            ASSERT_EQ(p[kept - 1], entry.fill);
            memset(p, entry.fill, size);
            entry.pointer = p;
            entry.size = size;
        }
        else
        {
            // Must come before the slot is overwritten, because entry refers to it. Order in the
            // list does not matter, so the last element fills the gap.
            tlsf_free(tlsf, entry.pointer);
            live[index] = live.back();
            live.pop_back();
        }
        if (step % 10000 == 0)
        {
            ASSERT_EQ(tlsf_check_heap(tlsf), 0) << step;
        }
    }
    for (Live& entry : live)
        tlsf_free(tlsf, entry.pointer);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    EXPECT_EQ(Walk(tlsf).size(), 1u); // everything merged back into one block
}
