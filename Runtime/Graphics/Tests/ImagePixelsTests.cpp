/*
 * Checks reading and writing single pixels, filtered samples and rectangles in raw image data.
 * Helpers build images whose pixels encode their own position or block number, so a wrong offset,
 * stride or block shows up as a wrong colour. Reads cover uncompressed and DXT layouts, while
 * writes accept fewer formats. Rejected calls are checked twice: for the logged message, through a
 * LogListenerCapture created before the call, and for the fallback colour or the untouched buffer.
 */
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A w x h RGBA32 image whose pixel (x, y) is (x, y, 10 * x + y, 200).
std::vector<UInt8> MakeCoordinateImage(int width, int height)
{
    // Rows are appended in order of y without padding, so pixel (x, y) starts at byte (y * width +
    // x) * 4, the layout the readers are expected to assume.
    std::vector<UInt8> pixels;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {static_cast<UInt8>(x), static_cast<UInt8>(y),
                                         static_cast<UInt8>(10 * x + y), 200});
    }
    return pixels;
}

// A DXT1 image of single-colour blocks, block i of 5:6:5 red level i mod 32 (see ExpandedRed).
std::vector<UInt8> MakeNumberedDXT1Blocks(int blockCount)
{
    std::vector<UInt8> blocks;
    for (int i = 0; i < blockCount; ++i)
    {
        // Red fills the top five bits. Both end points get the same colour, low byte first, and
        // all indices are 0, so every pixel of the block decodes to it. Block 1 is 0x0800, stored
        // as 0x00, 0x08. Numbers repeat after 32 blocks.
        const UInt16 color = static_cast<UInt16>((i & 31) << 11);
        blocks.insert(blocks.end(), {static_cast<UInt8>(color), static_cast<UInt8>(color >> 8),
                                     static_cast<UInt8>(color), static_cast<UInt8>(color >> 8), 0, 0, 0, 0});
    }
    return blocks;
}

UInt8 ExpandedRed(int block)
{
    // Widens five bits to eight by repeating the top bits at the bottom, so that 31 reaches the
    // full 255 (248 | 7) and 0 stays 0. Level 2 gives 16.
    const int level = block & 31;
    return static_cast<UInt8>((level << 3) | (level >> 2));
}
} // namespace

TEST(ImagePixels, WrapModesBringCoordinatesInside)
{
    const std::vector<UInt8> pixels = MakeCoordinateImage(4, 4);
    // Repeat turns x = -1 into 3 and y = 5 into 1, hence blue 10 * 3 + 1 = 31. Clamp below gives
    // (0, 3) and blue 3.
    const ColorRGBA32 repeat = GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, kTexWrapRepeat, -1, 5);
    EXPECT_EQ(repeat, ColorRGBA32(3, 1, 31, 200));
    const ColorRGBA32 clamp = GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, kTexWrapClamp, -1, 5);
    EXPECT_EQ(clamp, ColorRGBA32(0, 3, 3, 200));

    struct Case
    {
        int value, size;
        TextureWrapMode mode;
        int expected;
    };
    // The % operator keeps the sign in C++, so -5 % 4 is -1 and has to be moved up to 3, while the
    // exact multiple -4 must give 0 and not 4. A size of 0 yields 0 in both modes instead of a
    // division by zero.
    const Case cases[] = {{-4, 4, kTexWrapRepeat, 0}, {-5, 4, kTexWrapRepeat, 3}, {9, 4, kTexWrapRepeat, 1},
                          {7, 0, kTexWrapRepeat, 0},  {9, 4, kTexWrapClamp, 3},   {2, 0, kTexWrapClamp, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WrapImageCoordinate(c.value, c.size, c.mode), c.expected) << c.value << " in " << c.size;
}

TEST(ImagePixels, ReadsEachLayout)
{
    // A format without colour reads as white, and one without alpha (RGB24 below) reads as opaque.
    const UInt8 alpha[] = {0x40};
    EXPECT_EQ(GetImagePixel(alpha, 1, 1, kTexFormatAlpha8, kTexWrapClamp, 0, 0),
              ColorRGBA32(255, 255, 255, 64));
    const UInt8 rgb[] = {1, 2, 3};
    EXPECT_EQ(GetImagePixel(rgb, 1, 1, kTexFormatRGB24, kTexWrapClamp, 0, 0), ColorRGBA32(1, 2, 3, 255));
    const UInt8 argb[] = {4, 1, 2, 3};
    EXPECT_EQ(GetImagePixel(argb, 1, 1, kTexFormatARGB32, kTexWrapClamp, 0, 0), ColorRGBA32(1, 2, 3, 4));
    const UInt8 bgra[] = {3, 2, 1, 4};
    EXPECT_EQ(GetImagePixel(bgra, 1, 1, kTexFormatBGRA32, kTexWrapClamp, 0, 0), ColorRGBA32(1, 2, 3, 4));

    LogListenerCapture log;
    // An unsupported format does not fail the read: it logs and returns opaque white, whatever the
    // bytes hold.
    const UInt8 word[] = {0x12, 0x34};
    EXPECT_EQ(GetImagePixel(word, 1, 1, kTexFormatRGB565, kTexWrapClamp, 0, 0),
              ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(GetImagePixel(word, 1, 1, 35, kTexWrapClamp, 0, 0), ColorRGBA32(255, 255, 255, 255));
    EXPECT_TRUE(log.Contains(
        "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImagePixels, DXTReadsDecodeTheBlockHoldingThePixel)
{
    // 6 pixels wide: two blocks per block row; (0, 4) is block 2, the first of the second row.
    const std::vector<UInt8> blocks = MakeNumberedDXT1Blocks(4);
    // The block count per row must round up: 6 / 4 rounded down would be 1 and would find (0, 4)
    // in block 1. Pixel (5, 7) is in block column 1, block row 1, so block 1 * 2 + 1 = 3.
    EXPECT_EQ(GetImagePixel(blocks.data(), 6, 8, kTexFormatDXT1, kTexWrapClamp, 0, 4).r, ExpandedRed(2));
    EXPECT_EQ(GetImagePixel(blocks.data(), 6, 8, kTexFormatDXT1, kTexWrapClamp, 5, 3).r, ExpandedRed(1));
    EXPECT_EQ(GetImagePixel(blocks.data(), 6, 8, kTexFormatDXT1, kTexWrapClamp, 5, 7).r, ExpandedRed(3));
}

TEST(ImagePixels, SetPixelWritesOnlyTheWritableLayouts)
{
    Image rgba(4, 4, kTexFormatRGBA32);
    // Column -1 wraps to 3. The float channels are clamped and rounded: 0.5 * 255 = 127.5 becomes
    // 128, and 2.0 becomes 255.
    SetImagePixel(rgba, -1, 0, kTexWrapRepeat, ColorRGBAf(1.0f, 0.5f, 0.0f, 2.0f));
    EXPECT_EQ(GetImagePixel(rgba.GetImageData(), 4, 4, kTexFormatRGBA32, kTexWrapClamp, 3, 0),
              ColorRGBA32(255, 128, 0, 255));
    Image argb(1, 1, kTexFormatARGB32);
    SetImagePixel(argb, 0, 0, kTexWrapClamp, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    // Alpha comes first in memory: 0.8 * 255 = 204, then 51, 102 and 153 for the colours.
    EXPECT_EQ(std::vector<UInt8>(argb.GetImageData(), argb.GetImageData() + 4),
              (std::vector<UInt8>{204, 51, 102, 153}));

    LogListenerCapture log;
    // BGRA32 can be read but not written, so the write message names a shorter list of formats
    // than the read message. The zeros expected below also depend on a new Image starting out
    // zeroed.
    Image bgra(1, 1, kTexFormatBGRA32);
    SetImagePixel(bgra, 0, 0, kTexWrapClamp, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_EQ(GetImagePixel(bgra.GetImageData(), 1, 1, kTexFormatBGRA32, kTexWrapClamp, 0, 0),
              ColorRGBA32(0, 0, 0, 0));
}

TEST(ImagePixels, BilinearMixesTheFourNearestPixels)
{
    // 2x2 RGBA32: red 0, 100 / 200, 40 by column and row.
    const UInt8 pixels[] = {0, 0, 0, 255, 100, 0, 0, 255, 200, 0, 0, 255, 40, 0, 0, 255};
    // Coordinate 0 hits the centre of pixel 0 with full weight: the sample position is u * width,
    // with no half-pixel shift.
    const ColorRGBAf corner =
        GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapRepeat, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(corner.r, 0.0f);
    // u = -0.25 samples columns -1 and 0 (wrapped to 1 and 0) half and half.
    const ColorRGBAf wrapped =
        GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapRepeat, -0.25f, 0.0f);
    EXPECT_NEAR(wrapped.r, 50.0f / 255.0f, 1e-6f);
    // 0.25 * 2 = 0.5 in both directions, so each of the four pixels weighs a quarter: 340 / 4 =
    // 85.
    const ColorRGBAf middle =
        GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kTexWrapClamp, 0.25f, 0.25f);
    EXPECT_NEAR(middle.r, 0.25f * (0 + 100 + 200 + 40) / 255.0f, 1e-6f);

    // DXT inside the image reads one 2x2 rectangle; across the edge pixel by pixel.
    const std::vector<UInt8> blocks = MakeNumberedDXT1Blocks(2);
    // u = 0.5 is column 4, the first of block 1, with no fraction left over, so block 0 adds
    // nothing.
    const ColorRGBAf across =
        GetImagePixelBilinear(blocks.data(), 8, 4, kTexFormatDXT1, kTexWrapClamp, 0.5f, 0.25f);
    EXPECT_NEAR(across.r, ExpandedRed(1) / 255.0f, 1e-6f);
    // Column 3.5 lies halfway between column 3 (block 0, red 0) and column 4 (block 1, red 8), so
    // half of block 1's red is expected.
    const ColorRGBAf seam =
        GetImagePixelBilinear(blocks.data(), 8, 4, kTexFormatDXT1, kTexWrapClamp, 3.5f / 8, 0.25f);
    EXPECT_NEAR(seam.r, 0.5f * ExpandedRed(1) / 255.0f, 1e-6f);

    LogListenerCapture log;
    const ColorRGBAf white =
        GetImagePixelBilinear(pixels, 2, 2, kTexFormatARGB4444, kTexWrapClamp, 0.5f, 0.5f);
    EXPECT_EQ(white, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(log.Contains(
        "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImagePixels, RectangleReadChecksInOrderAndLogsTheLastFailure)
{
    const std::vector<UInt8> pixels = MakeCoordinateImage(4, 4);
    struct Case
    {
        int x, y, width, height;
        const char* message;
    };
    // The first case breaks two rules, since -1 < 0 and -1 + 8 = 7 > 4, yet only the far-edge
    // message is expected. A later failed check therefore replaces the message of an earlier one,
    // and a single entry is logged.
    const Case cases[] = {
        {-1, 0, 8, 1, "Texture rectangle is out of bounds (-1 + 8 > 4)"},
        {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {3, 2, 1, 3, "Texture rectangle is out of bounds (2 + 3 > 4)"},
        {0, 0, 0, 1, "Width and height must be positive"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the entry count below to that case alone.
        LogListenerCapture log;
        std::vector<ColorRGBAf> out(16, ColorRGBAf(7.0f, 7.0f, 7.0f, 7.0f));
        GetImagePixelsRect(pixels.data(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.width, c.height, out.data());
        const auto entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 1u) << c.message;
        // Only the first line of the entry is compared, so text after a line break does not
        // matter.
        EXPECT_EQ(entries[0].text.substr(0, entries[0].text.find('\n')), c.message);
        EXPECT_EQ(out[0].r, 7.0f);
    }

    std::vector<ColorRGBAf> out(4);
    GetImagePixelsRect(pixels.data(), 4, 4, kTexFormatRGBA32, 2, 1, 2, 2, out.data());
    // The output is packed by the rectangle's width, not the image's: entry 1 is pixel (3, 1),
    // entry 2 starts the next row at (2, 2).
    EXPECT_EQ(ColorRGBA32(out[1]), ColorRGBA32(3, 1, 31, 200));
    EXPECT_EQ(ColorRGBA32(out[2]), ColorRGBA32(2, 2, 22, 200));
}

TEST(ImagePixels, DXTRectangleReadsOnlyTheBlocksItTouches)
{
    // A DXT5 image 8x8: (5, 6) lies in block 3 at column 1, row 2. The blocks' alpha end points
    // give each block its own alpha, index 0 everywhere.
    std::vector<UInt8> blocks;
    for (int i = 0; i < 4; ++i)
    {
        // Byte 0 is the first alpha end point, which index 0 selects, so block 3 has alpha 50 * 3
        // + 10 = 160. The four 0xFF bytes are both colour end points, which makes the colour
        // white.
        const UInt8 block[16] = {
            static_cast<UInt8>(50 * i + 10), 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        blocks.insert(blocks.end(), block, block + 16);
    }
    ColorRGBAf one;
    GetImagePixelsRect(blocks.data(), 8, 8, kTexFormatDXT5, 5, 6, 1, 1, &one);
    EXPECT_EQ(ColorRGBA32(one), ColorRGBA32(255, 255, 255, 160));

    // A rectangle large enough for a heap temporary: 24x24 decoded pixels.
    const int size = 24;
    std::vector<UInt8> big = MakeNumberedDXT1Blocks(36);
    std::vector<ColorRGBAf> out(23 * 23);
    GetImagePixelsRect(big.data(), size, size, kTexFormatDXT1, 1, 1, 23, 23, out.data());
    // The image has 6 blocks per row. Entry 0 is pixel (1, 1) in block 0. The last entry is pixel
    // (23, 23) in block 5 * 6 + 5 = 35, whose red level is 35 mod 32 = 3. Entry 22 * 23 + 3 is
    // pixel (4, 23) in block 5 * 6 + 1 = 31.
    EXPECT_EQ(ColorRGBA32(out[0]).r, ExpandedRed(0));
    EXPECT_EQ(ColorRGBA32(out[23 * 23 - 1]).r, ExpandedRed(35));
    EXPECT_EQ(ColorRGBA32(out[22 * 23 + 3]).r, ExpandedRed(31));
}

TEST(ImagePixels, RectangleWriteChecksBeforeWriting)
{
    std::vector<UInt8> pixels(4 * 4 * 4, 0);
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    struct Case
    {
        int format, x, y, width, height, arraySize;
        const char* message;
    };
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would then pass for an array of 4, so
    // the size check has to hold for such products. That rectangle also leaves the image, yet the
    // array size message is the one expected.
    const Case cases[] = {
        {kTexFormatDXT5, 0, 0, 2, 2, 4,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
        {kTexFormatRGBA32, 0, 0, 0, 2, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 0, 0, 65536, 65536, 4, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 2, 2, 4,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
    };
    for (const Case& c : cases)
    {
        LogListenerCapture log;
        EXPECT_FALSE(SetImagePixelsRect(pixels.data(), 4, 4, c.format, c.x, c.y, c.width, c.height,
                                        c.arraySize, colors.data()));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // The buffer is shared by all cases, so a write by any rejected call shows here, and the
        // accepted write below starts from zeros.
        EXPECT_EQ(std::vector<UInt8>(pixels.size(), 0), pixels);
    }

    // An array longer than needed is accepted: the 2x1 rectangle uses two of the four colours.
    // Pixel (1, 3), just left of it, must stay zero.
    ASSERT_TRUE(SetImagePixelsRect(pixels.data(), 4, 4, kTexFormatRGBA32, 2, 3, 2, 1, 4, colors.data()));
    EXPECT_EQ(GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, kTexWrapClamp, 3, 3),
              ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, kTexWrapClamp, 1, 3),
              ColorRGBA32(0, 0, 0, 0));
    std::vector<UInt8> alpha(2, 9);
    const ColorRGBAf halves[2] = {ColorRGBAf(0.0f, 0.0f, 0.0f, 0.5f), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.25f)};
    ASSERT_TRUE(SetImagePixelsRect(alpha.data(), 2, 1, kTexFormatAlpha8, 0, 0, 2, 1, 2, halves));
    // Alpha8 stores just the alpha, rounded to nearest: 127.5 becomes 128 and 63.75 becomes 64,
    // where truncation would give 127 and 63.
    EXPECT_EQ(alpha, (std::vector<UInt8>{128, 64}));
}
