// The detail database's density layers: the patch grid a resolution gives, writing and reading counts
// through rectangles of cells (clamped, slots added and removed, only the rectangle's cells touched),
// the prototypes a rectangle supports, and the errors.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <vector>

namespace
{
class DetailDatabaseTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        m_Data = NewTerrainData(33);
        Details().GetDetailPrototypes().resize(3);
        Details().SetDetailResolution(16, 8); // 2 x 2 patches of 8 x 8 cells
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Data);
        TerrainTest::TearDown();
    }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    const DetailPatch& Patch(int x, int y) { return Details().GetPatches()[size_t(x + 2 * y)]; }

    TerrainData* m_Data = nullptr;
};

TEST_F(DetailDatabaseTest, TheResolutionGivesTheGridAndEmptiesIt)
{
    Details().SetDetailResolution(1024, 4);
    EXPECT_EQ(Details().GetPatchCount(), 256);
    EXPECT_EQ(Details().GetPatchSamples(), 8);
    EXPECT_EQ(Details().GetPatches().size(), 256u * 256u);
    EXPECT_TRUE(Details().IsPatchEmpty(255, 255));
    // No patch size counts as the smallest; the count is capped.
    Details().SetDetailResolution(64, 0);
    EXPECT_EQ(Details().GetPatchCount(), 8);
    EXPECT_EQ(Details().GetPatchSamples(), 8);
    Details().SetDetailResolution(-5, 16);
    EXPECT_EQ(Details().GetPatchCount(), 0);
    EXPECT_TRUE(Details().GetPatches().empty());
}

TEST_F(DetailDatabaseTest, AGridTooLargeToAllocateIsRefusedAndTheOldOneKept)
{
    const std::vector<int> one = {5};
    Details().SetLayers(2, 2, 1, 1, 0, one.data());
    ScopedLogCatcher log;
    // 10000 x 10000 patches: about 8 GB of patch records.
    Details().SetDetailResolution(100000, 0);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("cannot be allocated"));
    EXPECT_EQ(Details().GetPatchCount(), 2);
    EXPECT_EQ(Details().GetPatchSamples(), 8);
    ASSERT_EQ(Details().GetPatches().size(), 4u);
    EXPECT_EQ(Patch(0, 0).numberOfObjects[2 * 8 + 2], 5);
}

TEST_F(DetailDatabaseTest, LayersAreWrittenClampedAndReadBackAcrossPatches)
{
    // A 4 x 2 rectangle across the border of the first row's two patches at x = 8.
    const std::vector<int> counts = {1, 300, -4, 7, 0, 2, 3, 255};
    Details().SetLayers(6, 3, 4, 2, 1, counts.data());
    ASSERT_EQ(Patch(0, 0).layerIndices, std::vector<UInt8>{1});
    ASSERT_EQ(Patch(1, 0).layerIndices, std::vector<UInt8>{1});
    EXPECT_TRUE(Patch(0, 1).numberOfObjects.empty());
    EXPECT_EQ(Patch(0, 0).numberOfObjects[3 * 8 + 7], 255);
    EXPECT_EQ(Patch(1, 0).numberOfObjects[4 * 8 + 1], 255);
    EXPECT_FALSE(Details().IsPatchDirty(0, 0)) << "dirty flags are cleared once the users heard";

    std::vector<int> read(8, -1);
    Details().GetLayer(6, 3, 4, 2, 1, read.data());
    EXPECT_EQ(read, (std::vector<int>{1, 255, 0, 7, 0, 2, 3, 255}));
    // Another prototype's cells are left as the buffer had them.
    std::vector<int> untouched(8, -1);
    Details().GetLayer(6, 3, 4, 2, 2, untouched.data());
    EXPECT_EQ(untouched, std::vector<int>(8, -1));

    // All zeros over a patch without the prototype: it stays as it was, and clean.
    const std::vector<int> zeros(4, 0);
    Details().SetLayers(0, 10, 2, 2, 2, zeros.data());
    EXPECT_TRUE(Patch(0, 1).layerIndices.empty());
    EXPECT_TRUE(Patch(0, 1).numberOfObjects.empty());
}

TEST_F(DetailDatabaseTest, AnEmptiedSlotIsRemovedAndLaterSlotsMoveDown)
{
    const std::vector<int> one = {5};
    Details().SetLayers(2, 2, 1, 1, 0, one.data());
    Details().SetLayers(3, 3, 1, 1, 2, one.data());
    ASSERT_EQ(Patch(0, 0).layerIndices, (std::vector<UInt8>{0, 2}));
    const std::vector<int> zero = {0};
    Details().SetLayers(2, 2, 1, 1, 0, zero.data());
    EXPECT_EQ(Patch(0, 0).layerIndices, std::vector<UInt8>{2});
    ASSERT_EQ(Patch(0, 0).numberOfObjects.size(), 64u);
    EXPECT_EQ(Patch(0, 0).numberOfObjects[3 * 8 + 3], 5);

    std::vector<int> supported(3, -1);
    Details().SetLayers(12, 12, 1, 1, 1, one.data());
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 16, 16, nullptr), 2);
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 16, 16, supported.data()), 2);
    EXPECT_EQ(supported, (std::vector<int>{1, 2, -1}));
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 4, 4, supported.data()), 1);
}

TEST_F(DetailDatabaseTest, RectanglesPastTheGridAndBadIndicesWriteNothing)
{
    ScopedLogCatcher log;
    const std::vector<int> counts(4, 9);
    // Starting past the far edge: no cell of the grid lies in the rectangle.
    Details().SetLayers(20, 0, 2, 2, 0, counts.data());
    Details().SetLayers(0, 16, 2, 2, 0, counts.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(Details().IsPatchEmpty(x, y));
    EXPECT_EQ(log.Count(), 0u);

    for (int index : {-1, 3, 256})
        Details().SetLayers(0, 0, 2, 2, index, counts.data());
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_TRUE(log.Contains("Detail index out of bounds in DetailDatabase.SetLayers"));
    EXPECT_TRUE(Details().IsPatchEmpty(0, 0));

    Details().RemoveDetailPrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor"));
    Details().SetDetailResolution(0, 8);
    std::vector<int> read(4, 0);
    Details().GetLayer(0, 0, 2, 2, 0, read.data());
    EXPECT_EQ(Details().GetSupportedLayers(0, 0, 2, 2, nullptr), 0);
    Details().SetLayers(0, 0, 2, 2, 0, counts.data());
    EXPECT_EQ(log.Count(), 7u);
    EXPECT_TRUE(log.Contains("Terrain has zero detail resolution"));
}
} // namespace
