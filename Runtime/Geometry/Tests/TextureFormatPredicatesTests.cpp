/*
 * Checks the three texture format predicates against explicit sets of format numbers, over a range
 * reaching past both ends of them.
 */
#include "Runtime/Geometry/TextureFormatPredicates.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST(TextureFormatPredicatesTests, EachPredicateAnswersExactlyItsSet)
{
    const std::set<int> atc = {35, 36};
    const std::set<int> unsized = {38, 39, 40};
    const std::set<int> compressed = {10, 11, 12, 30, 31, 32, 33, 34, 35, 36, 38, 39, 40};
    // The loop also covers the gaps: 37, for one, must be refused by all three.
    for (int format = -1; format <= 64; format++)
    {
        EXPECT_EQ(IsCompressedATCTextureFormat(format), atc.count(format) == 1) << format;
        EXPECT_EQ(IsUnsizedCompressedTextureFormat(format), unsized.count(format) == 1) << format;
        EXPECT_EQ(IsAnyCompressedTextureFormat(format), compressed.count(format) == 1) << format;
    }
}
} // namespace
