/*
 * Pins down the size, mip and classification functions of the texture formats with expected values
 * worked out by hand. The size and mip tests pick small images at block and minimum-size edges.
 * The two query tests run over the numbers from -1 to 64, so numbers that are not formats are
 * covered as well. The tests share no state and can run in any order.
 */
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <set>

TEST(TextureFormat, ImageSizesFollowEachFormatsRule)
{
    struct Case
    {
        int width, height, format, bytes;
    };
    // Sides are chosen to force rounding. 3x5 DXT1 needs 1 x 2 blocks of 8 bytes, so 16; 5x5 DXT5
    // needs 2 x 2 blocks of 16, so 64. Formats 30 to 33 are raised to a minimum image first: 2x2
    // in format 31 counts as 16x8 at 2 bits per pixel, which is 32 bytes.
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {3, 5, kTexFormatDXT1, 16},
        {5, 5, kTexFormatDXT5, 64},
        {4, 4, 30, 32},
        {2, 2, 31, 32},
        {4, 4, 32, 32},
        {2, 2, 33, 32},
        {1, 1, 34, 8},
        // ETC1 sides that are no multiple of 4 still take whole blocks.
        {5, 5, 34, 32},
        {6, 4, 34, 16},
        {8, 8, 35, 32},
        {8, 8, 36, 64},
        {64, 64, 39, 0},
        {3, 2, kTexFormatRGB24, 18},
        {2, 2, kTexFormatARGBFloat, 64},
        {2, 2, kTexFormatBGRA32, 16},
        {2, 2, 20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, MipChains)
{
    EXPECT_EQ(CalculateMipMapCount(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(1024, 3, 1), 11);
    // Depth counts like the other two sides: 64 has its highest bit at index 6, so 7 levels.
    EXPECT_EQ(CalculateMipMapCount(2, 2, 64), 7);
    // 4x2 RGBA32: 32 + 8 + 4 bytes.
    EXPECT_EQ(CalculateFullMipChainSize(4, 2, kTexFormatRGBA32), 44);
    // Every DXT1 level is at least one block.
    EXPECT_EQ(CalculateMipMapsSize(8, 8, kTexFormatDXT1, 4), 32 + 8 + 8 + 8);
    EXPECT_EQ(CalculateMipMapsSize(0, 8, kTexFormatRGBA32, 4), 0);
    EXPECT_EQ(CalculateMipMapsSize(8, 8, kTexFormatRGBA32, 0), 0);
}

TEST(TextureFormat, PredicatesAnswerExactlyTheirSets)
{
    const std::set<int> pixelAccess = {1, 2, 3, 4, 5, 6, 7, 8, 13, 37};
    const std::set<int> atc = {35, 36};
    const std::set<int> unsized = {38, 39, 40};
    // A new format number must be added to these sets as well, because numbers absent from a set
    // are checked to answer false.
    const std::set<int> compressed = {10, 11, 12, 30, 31, 32, 33, 34, 35, 36, 38, 39, 40};
    for (int format = -1; format <= 64; ++format)
    {
        EXPECT_EQ(IsPixelAccessTextureFormat(format), pixelAccess.count(format) == 1) << format;
        EXPECT_EQ(IsCompressedATCTextureFormat(format), atc.count(format) == 1) << format;
        EXPECT_EQ(IsUnsizedCompressedTextureFormat(format), unsized.count(format) == 1) << format;
        EXPECT_EQ(IsAnyCompressedTextureFormat(format), compressed.count(format) == 1) << format;
    }
}

TEST(TextureFormat, FormatQueries)
{
    const std::set<int> alpha = {1, 2, 4, 5, 6, 9, 11, 12, 13, 31, 33, 36, 37, 39};
    for (int format = -1; format <= 64; ++format)
    {
        EXPECT_EQ(IsValidTextureFormat(format),
                  (format >= 1 && format <= 13) || (format >= 30 && format <= 40))
            << format;
        EXPECT_EQ(HasAlphaTextureFormat(format), alpha.count(format) == 1) << format;
        const bool blocks = (format >= 10 && format <= 12) || (format >= 34 && format <= 36);
        EXPECT_EQ(GetTextureFormatBlockSize(format), blocks ? 4 : 1) << format;
    }
    EXPECT_EQ(GetMinimumDecodeSize(30), 16);
    EXPECT_EQ(GetMinimumDecodeSize(33), 8);
    EXPECT_EQ(GetMinimumDecodeSize(kTexFormatDXT1), 4);
    EXPECT_EQ(GetMinimumDecodeSize(kTexFormatRGBA32), 1);
}
