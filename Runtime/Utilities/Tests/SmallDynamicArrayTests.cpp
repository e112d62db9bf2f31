/*
 * Checks small_dynamic_array, which keeps a few elements within the object and moves to an outside
 * block when they no longer fit. With room for two ints inside, each test can cross that border in
 * a few steps and then check both the contents and where they live.
 */
#include "Runtime/Utilities/small_dynamic_array.h"

#include <gtest/gtest.h>

namespace
{
typedef small_dynamic_array<int, 2> SmallArray;

// Storage is inside when the data pointer falls within the object's own bytes.
bool StoresInside(const SmallArray& array)
{
    const char* object = reinterpret_cast<const char*>(&array);
    const char* data = reinterpret_cast<const char*>(array.data());
    return data >= object && data < object + sizeof(array);
}

void ExpectElements(const SmallArray& array, std::initializer_list<int> expected)
{
    // A failed ASSERT leaves only this helper, before any out-of-range read; the calling test goes
    // on.
    ASSERT_EQ(array.size(), expected.size());
    size_t i = 0;
    for (int value : expected)
        EXPECT_EQ(array[i++], value) << "element " << i - 1;
}
} // namespace

TEST(SmallDynamicArrayTests, KeepsItsFirstElementsInsideAndMovesThemOutWhenFull)
{
    SmallArray array(kMemAudio);
    array.push_back(1);
    array.push_back(2);
    EXPECT_TRUE(StoresInside(array));
    EXPECT_EQ(array.capacity(), 2u);
    array.push_back(array[0]); // an own element, read before the storage moves
    EXPECT_FALSE(StoresInside(array));
    EXPECT_EQ(array.capacity(), 4u);
    ExpectElements(array, {1, 2, 1});
    array.clear(); // keeps the block, as a vector's clear does
    EXPECT_FALSE(StoresInside(array));
    EXPECT_EQ(array.capacity(), 4u);
}

TEST(SmallDynamicArrayTests, EraseResizeAndCopyInsideAndOutside)
{
    SmallArray array(kMemAudio);
    // Five sevens, which the next two writes turn into 7 1 7 3 7.
    array.resize(5, 7);
    array[1] = 1;
    array[3] = 3;
    array.erase(array.begin());                      // 1 7 3 7
    array.erase(array.begin() + 1, array.begin() + 2); // 1 3 7
    array.pop_back();                                // 1 3
    ExpectElements(array, {1, 3});

    SmallArray copy(array);
    // The source grew to five elements, but its copy needs room for only two.
    EXPECT_TRUE(StoresInside(copy));
    ExpectElements(copy, {1, 3});

    SmallArray large(kMemAudio);
    large.resize(3, 9);
    copy = large;
    EXPECT_FALSE(StoresInside(copy));
    ExpectElements(copy, {9, 9, 9});
    copy = array;
    ExpectElements(copy, {1, 3});
}
