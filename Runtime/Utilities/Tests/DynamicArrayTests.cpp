/*
 * Covers the growth, editing, copying, memory label and alignment of dynamic_array, with each test
 * working on arrays of its own.
 */
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

TEST(DynamicArrayTests, GrowsByDoublingFromOneAndKeepsItsLabel)
{
    dynamic_array<int> array(kMemAudio);
    // Capacity after each push: it doubles only when full, so the fourth push still fits in 4 and
    // the fifth makes it 8.
    size_t capacities[] = {1, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i)
    {
        array.push_back(i);
        EXPECT_EQ(array.capacity(), capacities[i]);
    }
    EXPECT_EQ(array.get_memory_label(), kMemAudio);
    dynamic_array<int> fresh;
    EXPECT_EQ(fresh.get_memory_label(), kMemDynamicArray);
}

TEST(DynamicArrayTests, PushingAnOwnElementWhileGrowingCopiesItFirst)
{
    dynamic_array<int> array;
    array.push_back(7);
    // The array is full at size 1, and again at size 2 for the next push, so the argument refers
    // to storage that growth replaces. The value must be taken before the old block is released.
    array.push_back(array[0]);
    array.push_back(array[1]);
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[2], 7);
}

TEST(DynamicArrayTests, InsertEraseResizeAndCopy)
{
    dynamic_array<int> array;
    for (int i = 0; i < 6; ++i)
        array.push_back(i);
    array.erase(array.begin() + 1, array.begin() + 3); // 0 3 4 5
    array.insert(array.begin() + 1, 9);                // 0 9 3 4 5
    array.erase(array.end() - 1);                      // 0 9 3 4
    array.resize(6, -1);                               // 0 9 3 4 -1 -1
    int expected[] = {0, 9, 3, 4, -1, -1};
    ASSERT_EQ(array.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(array[i], expected[i]);

    dynamic_array<int> copy(array);
    array.clear();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(copy.size(), 6u);
    EXPECT_EQ(copy[1], 9);
}

TEST(DynamicArrayTests, HonoursARequestedAlignment)
{
    // The second template argument is the alignment in bytes.
    dynamic_array<float, 64> array;
    array.resize_uninitialized(100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 64, 0u);
}
