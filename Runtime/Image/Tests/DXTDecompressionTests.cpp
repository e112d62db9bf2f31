/*
 * Checks the software DXT decoder on compressed blocks built by hand, so each expected pixel can
 * be worked out from the block's bytes. One helper packs an eight-byte colour block, and another
 * decodes a single 4x4 block and returns its 16 pixels row by row. DXT3 and DXT5 blocks are made
 * by putting eight alpha bytes in front of such a colour block. The last test covers several
 * blocks, a destination wider than the image, and refused formats.
 */
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A DXT1 colour block: end points c0, c1 (5:6:5) and one index byte per row.
std::vector<UInt8> MakeDXTColorBlock(UInt16 c0, UInt16 c1, UInt8 row0, UInt8 row1, UInt8 row2, UInt8 row3)
{
    // End points are stored low byte first. Each index byte holds four 2-bit indices with the
    // leftmost pixel in the lowest bits, so 0xE4 (binary 11 10 01 00) gives indices 0, 1, 2, 3.
    return {static_cast<UInt8>(c0),
            static_cast<UInt8>(c0 >> 8),
            static_cast<UInt8>(c1),
            static_cast<UInt8>(c1 >> 8),
            row0,
            row1,
            row2,
            row3};
}

std::vector<ColorRGBA32> DecodeOneBlock(int format, const std::vector<UInt8>& block)
{
    // The odd fill colour matches no expected pixel, so a pixel the decoder leaves unwritten shows
    // up in the caller's comparisons.
    std::vector<ColorRGBA32> pixels(16, ColorRGBA32(1, 2, 3, 4));
    EXPECT_TRUE(DecompressDXTImage(format, 4, 4, block.data(), 4, 4, pixels.data()));
    return pixels;
}
} // namespace

// The order of the end points selects the palette: 0xF800 > 0x001F gives four opaque colours, with
// the two mixes at thirds.
TEST(DXTDecompression, FourColorPaletteWhenFirstEndPointIsLarger)
{
    // c0 pure red, c1 pure blue; row 0 uses indices 0, 1, 2, 3.
    const auto pixels =
        DecodeOneBlock(kTexFormatDXT1, MakeDXTColorBlock(0xF800, 0x001F, 0xE4, 0, 0x55, 0xFF));
    EXPECT_EQ(pixels[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(pixels[1], ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(pixels[2], ColorRGBA32(170, 0, 85, 255)); // (2*c0 + c1) / 3
    EXPECT_EQ(pixels[3], ColorRGBA32(85, 0, 170, 255)); // (c0 + 2*c1) / 3
    EXPECT_EQ(pixels[4], ColorRGBA32(255, 0, 0, 255));  // row 1: all index 0
    EXPECT_EQ(pixels[8], ColorRGBA32(0, 0, 255, 255));  // row 2: all index 1
    EXPECT_EQ(pixels[15], ColorRGBA32(85, 0, 170, 255));
}

// End points that are equal count as "not larger", which selects the palette of three colours plus
// transparent black.
TEST(DXTDecompression, EqualEndPointsMakeIndexThreeTransparentBlack)
{
    // 5:6:5 green 0x07E0 expands to (0, 255, 0); index 2 is the halfway mix.
    const auto pixels = DecodeOneBlock(kTexFormatDXT1, MakeDXTColorBlock(0x07E0, 0x07E0, 0xE4, 0, 0, 0));
    EXPECT_EQ(pixels[2], ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(pixels[3], ColorRGBA32(0, 0, 0, 0));
}

TEST(DXTDecompression, DXT3TakesNibbleAlphas)
{
    // Each alpha byte holds two pixels, low nibble first: 0x10 gives 0 then 1, and 0xF2 gives 2
    // then 15. A nibble is widened by 17, so 15 becomes 255. A row takes two bytes, so pixel 4
    // reads the third byte, which is 0.
    std::vector<UInt8> block = {0x10, 0xF2, 0, 0, 0, 0, 0, 0};
    const auto color = MakeDXTColorBlock(0xFFFF, 0, 0, 0, 0, 0);
    block.insert(block.end(), color.begin(), color.end());
    const auto pixels = DecodeOneBlock(kTexFormatDXT3, block);
    EXPECT_EQ(pixels[0], ColorRGBA32(255, 255, 255, 0));
    EXPECT_EQ(pixels[1].a, 17);
    EXPECT_EQ(pixels[2].a, 2 * 17);
    EXPECT_EQ(pixels[3].a, 255);
    EXPECT_EQ(pixels[4].a, 0);
}

TEST(DXTDecompression, DXT5AlphaPalettes)
{
    // Indices 0..7 on pixels 0..7 (3 bits each), then index 7 on pixels 8..15.
    const UInt32 low = 0 | 1 << 3 | 2 << 6 | 3 << 9 | 4 << 12 | 5 << 15 | 6 << 18 | 7u << 21;
    // Eight 3-bit indices fill 24 bits, so the 48 index bits are built as two halves; all ones
    // here means index 7 for each of the last eight pixels.
    const UInt32 high = 0xFFFFFF;
    const auto color = MakeDXTColorBlock(0, 0, 0, 0, 0, 0);
    auto makeBlock = [&](UInt8 a0, UInt8 a1)
    {
        std::vector<UInt8> block = {a0,
                                    a1,
                                    static_cast<UInt8>(low),
                                    static_cast<UInt8>(low >> 8),
                                    static_cast<UInt8>(low >> 16),
                                    static_cast<UInt8>(high),
                                    static_cast<UInt8>(high >> 8),
                                    static_cast<UInt8>(high >> 16)};
        block.insert(block.end(), color.begin(), color.end());
        return block;
    };
    // With a0 > a1 the palette has six steps between the end points. Adding 3 before dividing by 7
    // rounds to nearest: index 2 is 1213 / 7 = 173, where 1210 / 7 would truncate to 172.
    const auto eight = DecodeOneBlock(kTexFormatDXT5, makeBlock(200, 10));
    const int expectedEight[8] = {200,
                                  10,
                                  (6 * 200 + 10 + 3) / 7,
                                  (5 * 200 + 20 + 3) / 7,
                                  (4 * 200 + 30 + 3) / 7,
                                  (3 * 200 + 40 + 3) / 7,
                                  (2 * 200 + 50 + 3) / 7,
                                  (200 + 60 + 3) / 7};
    // With a0 <= a1 only four steps are interpolated, in fifths, and indices 6 and 7 become the
    // constants 0 and 255.
    const auto six = DecodeOneBlock(kTexFormatDXT5, makeBlock(10, 200));
    const int expectedSix[8] = {
        10, 200, (40 + 200 + 2) / 5, (30 + 400 + 2) / 5, (20 + 600 + 2) / 5, (10 + 800 + 2) / 5, 0, 255};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(eight[i].a, expectedEight[i]) << i;
        EXPECT_EQ(six[i].a, expectedSix[i]) << i;
    }
    EXPECT_EQ(eight[15].a, expectedEight[7]);
    EXPECT_EQ(six[15].a, 255);
}

TEST(DXTDecompression, BlocksFillTheirSquaresRowMajor)
{
    // An 8x4 DXT1 image: a red block and a blue block, decoded into rows 12 pixels apart.
    auto blocks = MakeDXTColorBlock(0xF800, 0xF800, 0, 0, 0, 0);
    // Equal end points with all indices 0 make each block a single solid colour.
    const auto blue = MakeDXTColorBlock(0x001F, 0x001F, 0, 0, 0, 0);
    blocks.insert(blocks.end(), blue.begin(), blue.end());
    // Eight columns belong to the image and four are a margin that must keep the value 9.
    std::vector<ColorRGBA32> pixels(12 * 4, ColorRGBA32(9, 9, 9, 9));
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT1, 8, 4, blocks.data(), 12, 4, pixels.data()));
    // Columns 3 and 4 of the last row lie on either side of the block boundary, so swapped or
    // misplaced blocks would fail here.
    EXPECT_EQ(pixels[3 * 12 + 3], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(pixels[3 * 12 + 4], ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(pixels[3 * 12 + 8], ColorRGBA32(9, 9, 9, 9)); // past the image: untouched

    EXPECT_FALSE(DecompressDXTImage(kTexFormatRGBA32, 4, 4, blocks.data(), 4, 4, pixels.data()));
    EXPECT_FALSE(DecompressDXTImage(35, 4, 4, blocks.data(), 4, 4, pixels.data()));
}
