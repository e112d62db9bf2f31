/*
 * Checks a pool that maps polygon references to search nodes, and a heap that orders pointers to
 * those nodes by total. The heap test draws its nodes from a pool, so the pool must outlive the
 * heap's use of them. Parents are stored as pool indices, and a path is written out by following
 * them back to its start.
 */
#include "Runtime/NavMesh/Library/SearchNodePool.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SearchNodePool, FullPoolGivesNoneButStillFindsItsNodes)
{
    SearchNodePool pool;
    ASSERT_TRUE(pool.Init(4, 2));
    for (PolyRef ref = 1; ref <= 4; ref++)
        ASSERT_NE(nullptr, pool.Get(ref * 977));
    // A fifth distinct reference finds all four nodes taken and gets null, and the count stays at
    // 4.
    EXPECT_EQ(nullptr, pool.Get(5 * 977));
    EXPECT_EQ(4, pool.GetNodeCount());
    for (PolyRef ref = 1; ref <= 4; ref++)
    {
        SearchNode* node = pool.Find(ref * 977);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(ref * 977, node->id);
        EXPECT_EQ(node, pool.Get(ref * 977)) << "Get of a stored reference is its node";
    }
    EXPECT_EQ(nullptr, pool.Find(5 * 977));
    pool.Release();
}

TEST(SearchNodePool, ClearedNodesComeBackZeroed)
{
    SearchNodePool pool;
    ASSERT_TRUE(pool.Init(8, 4));
    SearchNode* node = pool.Get(42);
    node->cost = 3;
    node->total = 7;
    node->flags = kSearchNodeClosed | 5;
    pool.Clear();
    EXPECT_EQ(nullptr, pool.Find(42));
    node = pool.Get(42);
    EXPECT_EQ(0.0f, node->cost);
    EXPECT_EQ(0.0f, node->total);
    EXPECT_EQ(0u, node->flags);
    // Index 0 stands for null in both directions, so a real node has a nonzero index.
    EXPECT_EQ(0u, pool.IndexOf(nullptr));
    EXPECT_EQ(nullptr, pool.NodeAt(0));
    EXPECT_EQ(node, pool.NodeAt(pool.IndexOf(node)));
    pool.Release();
}

TEST(OpenHeap, PopsByTotalAndEqualTotalsInPushOrder)
{
    SearchNodePool pool;
    ASSERT_TRUE(pool.Init(16, 8));
    OpenHeap heap;
    ASSERT_TRUE(heap.Init(16));
    const float totals[] = {5, 2, 9, 1, 7};
    for (int i = 0; i < 5; i++)
    {
        SearchNode* node = pool.Get(PolyRef(i + 1));
        node->total = totals[i];
        heap.Push(node);
    }
    const PolyRef expected[] = {4, 2, 1, 5, 3};
    for (PolyRef id : expected)
        EXPECT_EQ(id, heap.Pop()->id);
    EXPECT_TRUE(heap.Empty());

    // The passes push ids 1 and 2 in opposite orders (3 - first is the other id), so a tie is
    // shown to follow the push order and not the id.
    for (PolyRef first : {PolyRef(1), PolyRef(2)})
    {
        SearchNode* older = pool.Find(first);
        SearchNode* newer = pool.Find(3 - first);
        older->total = newer->total = 4;
        heap.Push(older);
        heap.Push(newer);
        EXPECT_EQ(older, heap.Pop());
        EXPECT_EQ(newer, heap.Pop());
    }

    SearchNode* a = pool.Find(1);
    SearchNode* b = pool.Find(4);
    heap.Push(a);
    heap.Push(b);
    b->total = 0;
    // The total was changed while b sat in the heap, so the heap must be told. a still holds 4
    // from the loop and comes out second.
    heap.Modify(b);
    EXPECT_EQ(b, heap.Pop());
    EXPECT_EQ(a, heap.Pop());
    heap.Release();
    pool.Release();
}

TEST(SearchNodePool, ChainsAreWrittenFromTheirStart)
{
    SearchNodePool pool;
    ASSERT_TRUE(pool.Init(8, 4));
    SearchNode* a = pool.Get(10);
    SearchNode* b = pool.Get(20);
    SearchNode* c = pool.Get(30);
    b->SetParentIndex(pool.IndexOf(a));
    c->SetParentIndex(pool.IndexOf(b));
    PolyRef path[4];
    int count = 0;
    EXPECT_TRUE(pool.WriteReversedChain(c, path, &count, 4));
    EXPECT_EQ((std::vector<PolyRef>{10, 20, 30}), std::vector<PolyRef>(path, path + count));
    // The first call turned the parent links round, so from a they now lead to b and c. Written
    // from the start this is 30, 20, 10; room for two keeps 30 and 20 and gives false.
    EXPECT_FALSE(pool.WriteReversedChain(a, path, &count, 2)) << "the chain now runs from c";
    EXPECT_EQ((std::vector<PolyRef>{30, 20}), std::vector<PolyRef>(path, path + count));
    pool.Release();
}
