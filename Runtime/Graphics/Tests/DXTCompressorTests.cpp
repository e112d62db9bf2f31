/*
 * Checks the DXT compressor by decoding its blocks with a small decoder written here, so encoder
 * errors are not hidden by sharing code with it. Each test builds RGBA pixels, passes them through
 * Compress and then looks at raw end points and indices, at decoded colours, or at byte equality
 * between two compressions. The cases go from a single pixel and the alpha half of DXT5 to images
 * whose sides are not multiples of four, blocks with exact colours, and an error bound over
 * gradients.
 */
#include "Runtime/Graphics/DXTCompressor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace
{
typedef std::array<UInt8, 4> Rgba;

// Joins the low byte first, since DXT end points are little-endian: bytes E0 FF give 0xFFE0.
UInt16 Read16(const UInt8* p)
{
    return static_cast<UInt16>(p[0] | (p[1] << 8));
}

// The test's own decoder of a four-colour DXT colour block (the compressor writes colour 0 >= colour 1).
std::array<Rgba, 16> DecodeColorBlock(const UInt8* block)
{
    const UInt16 ends[2] = {Read16(block), Read16(block + 2)};
    int palette[4][3];
    for (int e = 0; e < 2; ++e)
    {
        // Splits 5:6:5 and copies the top bits into the freed low bits, so full scale stays full:
        // red 31 becomes 248 | 7 = 255.
        const int r = ends[e] >> 11, g = (ends[e] >> 5) & 63, b = ends[e] & 31;
        palette[e][0] = (r << 3) | (r >> 2);
        palette[e][1] = (g << 2) | (g >> 4);
        palette[e][2] = (b << 3) | (b >> 2);
    }
    for (int c = 0; c < 3; ++c)
    {
        // Entries 2 and 3 lie one third and two thirds of the way from colour 0 to colour 1. The
        // division truncates, so a decoded channel can sit just under the exact value.
        palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
        palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
    // Byte 7 is widened before its shift because a value of 128 or more would otherwise run into
    // the sign bit of an int.
    const UInt32 indices =
        block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<UInt32>(block[7]) << 24);
    std::array<Rgba, 16> pixels;
    for (int i = 0; i < 16; ++i)
    {
        // Pixel 0 uses the lowest two bits and the pixels follow row by row.
        const int index = (indices >> (2 * i)) & 3;
        pixels[i] = {static_cast<UInt8>(palette[index][0]), static_cast<UInt8>(palette[index][1]),
                     static_cast<UInt8>(palette[index][2]), 255};
    }
    return pixels;
}

// Unpacks the sixteen 3-bit indices of a DXT5 alpha block. They fill the 48 bits after the two end
// point bytes, so an index may straddle two bytes and all six are joined first.
std::array<int, 16> AlphaIndices(const UInt8* block)
{
    UInt64 bits = 0;
    for (int byte = 0; byte < 6; ++byte)
        bits |= static_cast<UInt64>(block[2 + byte]) << (8 * byte);
    std::array<int, 16> indices;
    for (int i = 0; i < 16; ++i)
        indices[i] = static_cast<int>((bits >> (3 * i)) & 7);
    return indices;
}

std::vector<UInt8> Compress(int width, int height, const std::vector<UInt8>& pixels, bool dxt5,
                            bool highQuality)
{
    // Partial blocks count as whole ones: 6x5 needs 2x2 blocks, 32 bytes in DXT1 and 64 in DXT5.
    // The 0xCD fill keeps bytes that were not written from reading as zeros.
    std::vector<UInt8> blocks(((width + 3) / 4) * ((height + 3) / 4) * (dxt5 ? 16 : 8), 0xCD);
    CompressImageDXT(width, height, pixels.data(), blocks.data(), dxt5, highQuality);
    return blocks;
}
} // namespace

TEST(DXTCompressor, OnePixelTakesTheSingleColourPath)
{
    for (bool highQuality : {false, true})
    {
        const std::vector<UInt8> pixel = {200, 100, 50, 255};
        const std::vector<UInt8> block = Compress(1, 1, pixel, false, highQuality);
        ASSERT_EQ(block.size(), 8u);
        EXPECT_GE(Read16(block.data()), Read16(block.data() + 2));
        // Sixteen equal 2-bit indices: 0xAAAAAAAA is entry 2 everywhere and 0xFFFFFFFF is entry 3,
        // so the colour must come from an interpolated entry.
        const UInt32 indices = Read16(block.data() + 4) | (Read16(block.data() + 6) << 16);
        EXPECT_TRUE(indices == 0xAAAAAAAAu || indices == 0xFFFFFFFFu) << std::hex << indices;
        for (const Rgba& decoded : DecodeColorBlock(block.data()))
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(decoded[c], pixel[c], 3);
    }
}

TEST(DXTCompressor, AlphaBlocks)
{
    std::vector<UInt8> transparent(16 * 4, 0);
    const std::vector<UInt8> clear = Compress(4, 4, transparent, true, false);
    EXPECT_EQ(clear[0], 0);
    EXPECT_EQ(clear[1], 0);
    for (int index : AlphaIndices(clear.data()))
        EXPECT_EQ(index, 1);

    std::vector<UInt8> ramp(16 * 4, 128);
    // Alpha climbs by 17 from 0 to 255, so both extremes occur and become the end points.
    for (int i = 0; i < 16; ++i)
        ramp[i * 4 + 3] = static_cast<UInt8>(17 * i);
    const std::vector<UInt8> ramped = Compress(4, 4, ramp, true, false);
    EXPECT_EQ(ramped[0], 255);
    EXPECT_EQ(ramped[1], 0);
    // Rising alpha walks the palette from alpha 1 (index 1) through 7 … 2 to alpha 0 (index 0).
    const int order[8] = {1, 7, 6, 5, 4, 3, 2, 0};
    int position = 0;
    std::array<bool, 8> seen = {};
    for (int index : AlphaIndices(ramped.data()))
    {
        // The position only moves forward. An index may repeat, but one that belongs earlier in
        // the order runs the search to 8 and fails.
        while (position < 8 && order[position] != index)
            ++position;
        ASSERT_LT(position, 8) << "index " << index << " out of rising order";
        seen[index] = true;
    }
    for (int index = 0; index < 8; ++index)
        EXPECT_TRUE(seen[index]) << index;
}

TEST(DXTCompressor, EdgeBlocksRepeatColumnsAndRows)
{
    // A 6x5 image compresses as the 8x8 image the edge rule pads it to.
    const int width = 6, height = 5;
    std::vector<UInt8> image(width * height * 4);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<UInt8>((i * 37 + (i >> 3) * 11) & 0xFF);
    std::vector<UInt8> padded(8 * 8 * 4);
    const int columnSource[8] = {0, 1, 2, 3, 4, 5, 4, 5}; // right blocks have 2 valid columns
    const int rowSource[8] = {0, 1, 2, 3, 4, 4, 4, 4};    // bottom blocks have 1 valid row
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                padded[(y * 8 + x) * 4 + c] = image[(rowSource[y] * width + columnSource[x]) * 4 + c];
    // Both sizes give 2x2 blocks, so the outputs have equal length and must match byte for byte in
    // each format and quality.
    for (bool dxt5 : {false, true})
        for (bool highQuality : {false, true})
            EXPECT_EQ(Compress(width, height, image, dxt5, highQuality),
                      Compress(8, 8, padded, dxt5, highQuality))
                << dxt5 << highQuality;
}

TEST(DXTCompressor, TwoColourBlockDecodesToItsColours)
{
    // Colours on the 5:6:5 grid come back exactly, colour 0 stored as the larger.
    std::vector<UInt8> pixels(16 * 4);
    for (int i = 0; i < 16; ++i)
    {
        // Yellow packs to 0xFFE0 and blue to 0x001F, so yellow becomes colour 0 although pixel 0
        // is blue.
        const bool first = (i % 3) == 0;
        const Rgba color = first ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255};
        std::copy(color.begin(), color.end(), pixels.begin() + i * 4);
    }
    const std::vector<UInt8> block = Compress(4, 4, pixels, false, false);
    EXPECT_GE(Read16(block.data()), Read16(block.data() + 2));
    const std::array<Rgba, 16> decoded = DecodeColorBlock(block.data());
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(decoded[i][c], pixels[i * 4 + c]) << i << "," << c;
}

TEST(DXTCompressor, GradientsStayCloseToTheSource)
{
    // The largest t is 31 * 6 + 31 * 2 = 248, so none of the channels below wraps around.
    const int size = 32;
    std::vector<UInt8> image(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            UInt8* p = &image[(y * size + x) * 4];
            // Colinear within every block (a line through colour space), as DXT represents best.
            const int t = x * 6 + y * 2;
            p[0] = static_cast<UInt8>(t);
            p[1] = static_cast<UInt8>(255 - t);
            p[2] = static_cast<UInt8>(t / 2 + 40);
            p[3] = 255;
        }
    for (bool highQuality : {false, true})
    {
        const std::vector<UInt8> blocks = Compress(size, size, image, false, highQuality);
        long totalError = 0;
        for (int by = 0; by < size / 4; ++by)
            for (int bx = 0; bx < size / 4; ++bx)
            {
                const std::array<Rgba, 16> decoded = DecodeColorBlock(&blocks[(by * (size / 4) + bx) * 8]);
                for (int i = 0; i < 16; ++i)
                {
                    // Pixel i of a block is at column i % 4 and row i / 4, offset by the block's
                    // own corner in the image.
                    const UInt8* source = &image[((by * 4 + i / 4) * size + bx * 4 + i % 4) * 4];
                    for (int c = 0; c < 3; ++c)
                        totalError += std::abs(decoded[i][c] - source[c]);
                }
            }
        // The bound is a mean over 32 * 32 * 3 = 3072 channel values, so single pixels may stray
        // further.
        EXPECT_LT(totalError / double(size * size * 3), 2.5) << "highQuality " << highQuality;
    }
}
