// The trees' rank directory: the inner nodes counted through it equal a direct count, across the 16-,
// 256- and 65,536-node block boundaries.

#include "Platform/OcclusionKit/OcclusionBlockWriter.h"
#include "Platform/OcclusionKit/OcclusionTreeCodes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
TEST(OcclusionTreeCodes, RankEqualsADirectCountAcrossBlockBoundaries)
{
    std::mt19937 random(55);
    for (uint32_t nodes : {1u, 15u, 16u, 17u, 255u, 256u, 257u, 4097u, 65535u, 65536u, 65537u, 131100u})
    {
        const size_t words = OcclusionCodeWordCount(nodes);
        std::vector<uint32_t> tree(words + OcclusionRankDirectoryBytes(nodes) / 4, 0);
        std::vector<uint8_t> codes(nodes);
        for (uint32_t i = 0; i < nodes; ++i)
        {
            codes[i] = uint8_t(random() % 4);
            tree[i / 16] |= uint32_t(codes[i]) << (2 * (i % 16));
        }
        BuildRankDirectory(reinterpret_cast<unsigned char*>(tree.data() + words), tree.data(), nodes);
        uint32_t inner = 0;
        int mismatches = 0;
        for (uint32_t i = 0; i < nodes; ++i)
        {
            inner += codes[i] != kOcclusionLeafCode;
            mismatches += CountInnerNodes(nodes, tree.data(), i) != inner;
        }
        EXPECT_EQ(mismatches, 0) << nodes << " nodes";
    }
}
// A tree of no nodes (a packed stream may hold one) has neither codes nor a directory to write.
TEST(OcclusionTreeCodes, AnEmptyTreeWritesNothing)
{
    EXPECT_TRUE(OcclusionTreeWords({}).empty());
}
} // namespace
