/*
 * Checks MemoryPool, which cuts large bubbles into equal blocks and keeps released blocks on a
 * free list. Bubbles are made only when a block is needed, so the bubble count shows when the pool
 * had to grow. The tests follow a block from first allocation through release and reuse to the
 * freeing of every bubble.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

#include <set>

TEST(MemoryPoolTests, SmallBlocksAreRaisedToHoldTheFreeListLink)
{
    MemoryPool pool(false, "test", 2, 4096, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), int(sizeof(void*)));
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_NE(pool.Allocate(sizeof(void*)), nullptr);
}

TEST(MemoryPoolTests, BubblesHoldWholeBlocksAndANewBubbleComesWhenTheFirstIsUsedUp)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemPoolAlloc);
    // 4096 / 12 is 341 whole blocks (4092 bytes); the 4 bytes left over are not used.
    ASSERT_EQ(pool.GetBlocksPerBubble(), 341);

    std::set<char*> blocks;
    char* first = static_cast<char*>(pool.Allocate());
    blocks.insert(first);
    for (int i = 1; i < 341; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate());
        EXPECT_EQ(block, first + 12 * i) << "blocks of a bubble are handed out in address order";
        blocks.insert(block);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1);

    char* next = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(pool.GetBubbleCount(), 2);
    EXPECT_EQ(blocks.count(next), 0u);
}

TEST(MemoryPoolTests, ReleasedBlocksAreReusedMostRecentFirst)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(c);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    // Both released blocks are taken again and b is still held, so this one must be another block.
    EXPECT_NE(pool.Allocate(), b);
}

TEST(MemoryPoolTests, RequestLargerThanBlockIsRefused)
{
    MemoryPool pool(false, "test", 24, 1024, kMemPoolAlloc);
    EXPECT_EQ(pool.Allocate(25), nullptr);
    // The refusal comes before any bubble is made.
    EXPECT_EQ(pool.GetBubbleCount(), 0);
    EXPECT_NE(pool.Allocate(24), nullptr);
}

TEST(MemoryPoolTests, DeallocateAllReturnsEveryBubbleAndThePoolStillWorks)
{
    MemoryPool pool(false, "test", 32, 256, kMemPoolAlloc);
    for (int i = 0; i < 20; ++i)
        pool.Allocate();
    // 256 / 32 gives 8 blocks a bubble, so 20 blocks take 8 + 8 + 4.
    EXPECT_EQ(pool.GetBubbleCount(), 3);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1);
}

TEST(MemoryPoolTests, BubbleSmallerThanABlockGivesNoBlocks)
{
    MemoryPool pool(false, "test", 64, 32, kMemPoolAlloc);
    EXPECT_EQ(pool.Allocate(), nullptr);
}

// The registry deletes the pool at cleanup; the sanitizer build reports it if that does not happen.
TEST(MemoryPoolTests, RegisteredPoolIsOwnedByTheRegistry)
{
    // On the heap, unlike the other pools here, because the registry deletes it.
    MemoryPool* pool = ENGINE_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", 56, 32768, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    EXPECT_NE(pool->Allocate(), nullptr);
}
