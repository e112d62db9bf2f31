// Property blocks: entries and values as they are added, and blocks read in place from caller storage.

#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

namespace
{
// Builds a name straight from a number, so that the tests know the index they expect to read back.
FastPropertyName BlockName(int index)
{
    FastPropertyName name;
    name.index = index;
    return name;
}

TEST(MaterialPropertyBlockTest, FloatVectorAndMatrixTakeTwentyOneFloats)
{
    MaterialPropertyBlock block;
    const float vector[4] = {1, 2, 3, 4};
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(10 + i);
    block.AddFloat(BlockName(1), 0.5f);
    block.AddVector(BlockName(2), vector);
    block.AddMatrix(BlockName(3), matrix);

    ASSERT_EQ(3u, block.GetProperties().size());
    ASSERT_EQ(21u, block.GetBuffer().size());
    // The values lie end to end in the order of adding: the float at 0, the vector at 1 to 4 and
    // the matrix at 5 to 20, which makes 1 + 4 + 16 = 21.
    const int firsts[3] = {0, 1, 5};
    const int rows[3] = {1, 1, 4};
    const int cols[3] = {1, 4, 4};
    for (int i = 0; i < 3; ++i)
    {
        const MaterialPropertyBlockEntry& entry = block.GetProperties()[size_t(i)];
        EXPECT_EQ(i + 1, entry.name.index);
        EXPECT_EQ(firsts[i], entry.firstFloat);
        EXPECT_EQ(rows[i], entry.rows);
        EXPECT_EQ(cols[i], entry.cols);
        EXPECT_EQ(1, entry.arraySize);
    }
    EXPECT_EQ(0.5f, block.GetBuffer()[0]);
    EXPECT_EQ(4.0f, block.GetBuffer()[4]);
    // The last matrix element: position 5 + 15 = 20 holds 10 + 15 = 25.
    EXPECT_EQ(25.0f, block.GetBuffer()[20]);

    block.Clear();
    EXPECT_TRUE(block.GetProperties().empty());
    EXPECT_TRUE(block.GetBuffer().empty());
    EXPECT_LE(3u, block.GetProperties().capacity()); // storage kept
}

TEST(MaterialPropertyBlockTest, CallerStorageIsReadInPlaceAndLeftAloneWhenGrowing)
{
    MaterialPropertyBlockEntry entries[1] = {{BlockName(4), 1, 1, 1, 0}};
    float values[1] = {3.0f};
    {
        MaterialPropertyBlock block(entries, 1, values, 1);
        EXPECT_TRUE(block.GetProperties().IsCallerStorage());
        EXPECT_EQ(values, block.GetBuffer().data());
        EXPECT_EQ(3.0f, block.GetBuffer()[0]);

        // Both arrays are full with one element, so adding moves each into storage of the block's
        // own. The old value comes along at 0 and the new one goes to 1.
        block.AddFloat(BlockName(5), 7.0f);
        EXPECT_FALSE(block.GetProperties().IsCallerStorage());
        EXPECT_FALSE(block.GetBuffer().IsCallerStorage());
        ASSERT_EQ(2u, block.GetBuffer().size());
        EXPECT_EQ(3.0f, block.GetBuffer()[0]);
        EXPECT_EQ(7.0f, block.GetBuffer()[1]);
        EXPECT_EQ(1, block.GetProperties()[1].firstFloat);

        MaterialPropertyBlock copy(block);
        EXPECT_EQ(2u, copy.GetProperties().size());
        // The copy has floats of its own, so a change to one block cannot reach the other.
        EXPECT_NE(block.GetBuffer().data(), copy.GetBuffer().data());
    }
    {
        // Copying into a block on caller storage moves it first, even when the copy would fit.
        MaterialPropertyBlock source;
        // One entry and one float, exactly what the caller's arrays could hold. Writing in place
        // would therefore be possible and would overwrite the 3.0 and the name 4 checked at the
        // end.
        source.AddFloat(BlockName(6), 9.0f);
        MaterialPropertyBlock block(entries, 1, values, 1);
        block.CopyFrom(source);
        EXPECT_FALSE(block.GetBuffer().IsCallerStorage());
        EXPECT_EQ(9.0f, block.GetBuffer()[0]);
        // The copy replaces the old content instead of adding to it: the first entry is now 6, not
        // 4.
        EXPECT_EQ(6, block.GetProperties()[0].name.index);
    }
    // The caller's storage is untouched by growth and by the block's end.
    EXPECT_EQ(3.0f, values[0]);
    EXPECT_EQ(4, entries[0].name.index);
}
} // namespace
