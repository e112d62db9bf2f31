// Vertex welding: merged duplicates and rewritten indices, nothing to merge, signed zeros, meshes past
// 65,536 vertices, and indices out of range.

#include "Runtime/Geometry/WeldVertices.h"

#include <gtest/gtest.h>

TEST(WeldVertices, DuplicatesMergeAndIndicesFollow)
{
    std::vector<Vector3f> positions(4, Vector3f(1.0f, 2.0f, 3.0f));
    std::vector<UInt32> indices = {0, 1, 2, 3, 2, 1};
    std::vector<UInt32> remap;
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].y, 2.0f);
    EXPECT_EQ(remap, (std::vector<UInt32>{0, 0, 0, 0}));
    EXPECT_EQ(indices, (std::vector<UInt32>(6, 0)));

    // Mixed: first-seen order is kept.
    positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0),
                 Vector3f(1, 0, 0)};
    indices = {4, 3, 2, 1, 0};
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[2].x, 2.0f);
    EXPECT_EQ(remap, (std::vector<UInt32>{0, 1, 0, 2, 1}));
    EXPECT_EQ(indices, (std::vector<UInt32>{1, 2, 0, 1, 0}));
}

TEST(WeldVertices, NothingToMerge)
{
    std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    std::vector<UInt32> indices = {2, 1, 0};
    std::vector<UInt32> remap;
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(indices, (std::vector<UInt32>{2, 1, 0}));

    std::vector<Vector3f> none;
    std::vector<UInt32> noIndices;
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
}

TEST(WeldVertices, SignedZerosMerge)
{
    // 0.0 and -0.0 differ only in the sign bit, which the hash drops (times an odd factor it stays the
    // top bit), so they share a bucket and compare equal.
    std::vector<Vector3f> positions = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-0.0f, 0.0f, -0.0f),
                                       Vector3f(0.0f, -0.0f, 0.0f)};
    std::vector<UInt32> indices = {0, 1, 2};
    std::vector<UInt32> remap;
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_EQ(indices, (std::vector<UInt32>{0, 0, 0}));
}

TEST(WeldVertices, MeshesPastSixtyFiveThousandVerticesDoNotWrap)
{
    // 70,000 distinct positions, then a copy of one stored past index 65,536 and of the first.
    const UInt32 distinct = 70000;
    std::vector<Vector3f> positions;
    for (UInt32 i = 0; i < distinct; ++i)
        positions.push_back(Vector3f(float(i), float(i % 7), 0.5f));
    positions.push_back(positions[66000]);
    positions.push_back(positions[0]);
    std::vector<UInt32> indices = {distinct, distinct + 1, 69999, 65536, 0};
    std::vector<UInt32> remap;
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), size_t(distinct));
    EXPECT_EQ(remap[distinct], 66000u);
    EXPECT_EQ(remap[distinct + 1], 0u);
    EXPECT_EQ(indices, (std::vector<UInt32>{66000, 0, 69999, 65536, 0}));
    EXPECT_EQ(positions[69999].x, 69999.0f);
}

TEST(WeldVertices, IndexOutOfRangeChangesNothing)
{
    std::vector<Vector3f> positions(3, Vector3f(1, 1, 1));
    std::vector<UInt32> indices = {0, 3};
    std::vector<UInt32> remap;
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(indices, (std::vector<UInt32>{0, 3}));
}
