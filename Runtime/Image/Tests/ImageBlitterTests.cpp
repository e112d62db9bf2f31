/*
 * Checks pixel conversion, scaling, clearing and flipping by comparing exact bytes, or values
 * within a small tolerance where rounding may differ. Helpers load an image from a byte list, read
 * its visible pixels back without row padding, and convert any result to RGBA32 so that different
 * layouts can be compared channel by channel. Some tests call the blitter directly, while others
 * reach it through the methods of Image. Many expected values rest on the same few sources: seeded
 * noise, a checkerboard, or a handful of hand-written pixels.
 */
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Collects only width times bytes per pixel from each row, so row padding, or the columns outside
// a clipped view, never enter the comparison.
std::vector<UInt8> Bytes(const ImageReference& image)
{
    std::vector<UInt8> bytes;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        const UInt8* row = image.GetRowPtr(y);
        bytes.insert(bytes.end(), row, row + image.GetWidth() * GetBytesFromTextureFormat(image.GetFormat()));
    }
    return bytes;
}

void Fill(Image& image, const std::vector<UInt8>& bytes)
{
    // The byte list must cover the whole buffer, row padding included. On a mismatch the assertion
    // returns before the memcpy, which would otherwise read or write out of bounds.
    ASSERT_EQ(static_cast<size_t>(image.GetRowBytes() * image.GetHeight()), bytes.size());
    std::memcpy(image.GetImageData(), bytes.data(), bytes.size());
}

// Deterministic pseudo-random bytes.
std::vector<UInt8> NoiseBytes(size_t count, unsigned seed)
{
    std::vector<UInt8> bytes(count);
    for (UInt8& b : bytes)
    {
        // Unsigned arithmetic wraps by definition, so the same seed gives the same bytes on each
        // platform. Bits 16 to 23 are taken because the low bits of such a generator repeat after
        // short periods.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<UInt8>(seed >> 16);
    }
    return bytes;
}

// Black and white squares, alpha the inverse of the colour, converted into the image's layout.
void DrawCheckerboard(Image& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    Image rgba(width, height, kTexFormatRGBA32);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Pixel (0, 0) is white with alpha 0 and its neighbours are black with alpha 255.
            // Averaging equal numbers of both gives the same grey in all four channels, alpha
            // included.
            const UInt8 v = (x + y) % 2 == 0 ? 255 : 0;
            const UInt8 pixel[4] = {v, v, v, static_cast<UInt8>(255 - v)};
            std::memcpy(rgba.GetRowPtr(y) + x * 4, pixel, 4);
        }
    }
    // The sizes match, so this step only converts the layout and the squares stay sharp.
    BlitImage(rgba, image, kBlitModeCopy);
}

// Gives results a common r, g, b, a byte order; channels the source layout lacks come back as 255.
std::vector<UInt8> ToRGBA32(const ImageReference& image)
{
    Image rgba(image.GetWidth(), image.GetHeight(), kTexFormatRGBA32);
    BlitImage(image, rgba, kBlitModeCopy);
    return Bytes(rgba);
}
} // namespace

TEST(ImageBlitter, DescriptorsFollowTheMasks)
{
    struct Case
    {
        int format;
        // The order here is kind, red, green, blue, alpha, while the two byte arrays below run
        // blue, green, red, alpha.
        UInt32 words[5];
        UInt8 widths[4];
        UInt8 highBits[4];
    };
    // The kind word joins flags and bits per pixel: 0x90000010 is integer, colour mask and 16
    // bits. For RGB565 the red mask 0xF800 spans bits 11 to 15, hence width 5 and high bit 15 in
    // the third place. The float row holds float indices as single bits: red mask 2 is float 1,
    // with high bit 1. The last two rows are formats without pixel access, which must give all
    // zeros.
    const Case cases[] = {
        {kTexFormatAlpha8, {0x88000008u, 0, 0, 0, 0xFF}, {0, 0, 0, 8}, {255, 0, 0, 7}},
        {kTexFormatARGB32, {0x90000020u, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF}, {8, 8, 8, 8}, {31, 23, 15, 7}},
        {kTexFormatRGB565, {0x90000010u, 0xF800, 0x07E0, 0x001F, 0}, {5, 6, 5, 0}, {4, 10, 15, 255}},
        {kTexFormatRGB24Alt, {0x90000018u, 0xFF, 0xFF00, 0xFF0000, 0}, {8, 8, 8, 0}, {23, 15, 7, 255}},
        {kTexFormatARGBFloat, {0x30000080u, 2, 4, 8, 1}, {1, 1, 1, 1}, {3, 2, 1, 0}},
        {kTexFormatBGRA32, {0x90000020u, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, {8, 8, 8, 8}, {7, 15, 23, 31}},
        {kTexFormatDXT5, {0, 0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {kTexFormatLum16, {0, 0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const BlitPixelFormat d = GetBlitPixelFormat(c.format);
        const UInt32 words[5] = {d.kind, d.redMask, d.greenMask, d.blueMask, d.alphaMask};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(words[i], c.words[i]) << "format " << c.format << " word " << i;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(d.widths[i], c.widths[i]) << "format " << c.format << " width " << i;
            EXPECT_EQ(d.highBits[i], c.highBits[i]) << "format " << c.format << " high bit " << i;
        }
    }
}

TEST(ImageBlitter, ConvertsBetweenEveryPixelLayout)
{
    // Each channel survives a trip through a layout quantised to its width; absent channels read 255.
    struct Case
    {
        int format;
        int bits[4]; // r, g, b, a; 0 absent, 32 float
    };
    const Case cases[] = {
        {kTexFormatAlpha8, {0, 0, 0, 8}},   {kTexFormatARGB4444, {4, 4, 4, 4}},
        {kTexFormatRGB24, {8, 8, 8, 0}},    {kTexFormatRGBA32, {8, 8, 8, 8}},
        {kTexFormatARGB32, {8, 8, 8, 8}},   {kTexFormatARGBFloat, {32, 32, 32, 32}},
        {kTexFormatRGB565, {5, 6, 5, 0}},   {kTexFormatRGB24Alt, {8, 8, 8, 0}},
        {kTexFormatRGBA4444, {4, 4, 4, 4}}, {kTexFormatBGRA32, {8, 8, 8, 8}},
    };
    // Both sides are odd, so no layout can rely on an even width or height.
    const std::vector<UInt8> source = NoiseBytes(5 * 3 * 4, 7);
    Image original(5, 3, kTexFormatRGBA32);
    Fill(original, source);
    for (const Case& c : cases)
    {
        Image converted(5, 3, c.format);
        BlitImage(original, converted, kBlitModeCopy);
        const std::vector<UInt8> back = ToRGBA32(converted);
        for (size_t i = 0; i < back.size(); ++i)
        {
            // Bytes of the RGBA32 result repeat every four, so i % 4 picks the channel in the
            // order of the bits array.
            const int bits = c.bits[i % 4];
            int expected = 255;
            if (bits == 32 || bits == 8)
                expected = source[i];
            else if (bits > 0)
            {
                // Mirrors a round trip through a narrow channel, rounding to nearest both ways.
                // With 4 bits the top is 15: source 100 gives 5.88, stored as 6, and reads back as
                // 6 / 15 * 255 = 102.
                const float top = static_cast<float>((1 << bits) - 1);
                const int quantised = static_cast<int>(source[i] / 255.0f * top + 0.5f);
                expected = static_cast<int>(quantised / top * 255.0f + 0.5f);
            }
            ASSERT_EQ(back[i], expected) << "format " << c.format << " byte " << i;
        }
    }
}

TEST(ImageBlitter, ByteLayoutsLandInPlace)
{
    Image argb(2, 1, kTexFormatARGB32);
    // ARGB32 is laid out in memory as alpha, red, green, blue, so the first pixel is red 1, green
    // 2, blue 3, alpha 4. Four different values make any swapped channel visible.
    Fill(argb, {4, 1, 2, 3, 40, 10, 20, 30});
    Image bgra(2, 1, kTexFormatBGRA32);
    BlitImage(argb, bgra, kBlitModeCopy);
    EXPECT_EQ(Bytes(bgra), (std::vector<UInt8>{3, 2, 1, 4, 30, 20, 10, 40}));
    Image rgb(2, 1, kTexFormatRGB24);
    BlitImage(argb, rgb, kBlitModeCopy);
    EXPECT_EQ(Bytes(rgb), (std::vector<UInt8>{1, 2, 3, 10, 20, 30}));
    Image alpha(2, 1, kTexFormatAlpha8);
    BlitImage(argb, alpha, kBlitModeCopy);
    EXPECT_EQ(Bytes(alpha), (std::vector<UInt8>{4, 40}));
    // The colour of an alpha-only image reads as 255, not 0, so the result is white with the
    // stored alpha.
    Image fromAlpha(2, 1, kTexFormatRGBA32);
    BlitImage(alpha, fromAlpha, kBlitModeCopy);
    EXPECT_EQ(Bytes(fromAlpha), (std::vector<UInt8>{255, 255, 255, 4, 255, 255, 255, 40}));

    // Pure red in 5:6:5 is the word 0xF800, little-endian.
    Image red(1, 1, kTexFormatRGBA32);
    Fill(red, {255, 0, 0, 255});
    Image word(1, 1, kTexFormatRGB565);
    BlitImage(red, word, kBlitModeCopy);
    EXPECT_EQ(Bytes(word), (std::vector<UInt8>{0x00, 0xF8}));
    // Opaque red fills the alpha and red nibbles, giving the word 0xFF00, stored low byte first.
    Image argb4444(1, 1, kTexFormatARGB4444);
    BlitImage(red, argb4444, kBlitModeCopy);
    EXPECT_EQ(Bytes(argb4444), (std::vector<UInt8>{0x00, 0xFF}));
}

TEST(ImageBlitter, FastPathsAgreeWithTheFloatPath)
{
    // The float layout forces the general path; byte layouts take the shuffle and halving paths.
    const std::vector<UInt8> noise = NoiseBytes(8 * 6 * 4, 3);
    Image source(8, 6, kTexFormatRGBA32);
    Fill(source, noise);
    Image floats(8, 6, kTexFormatARGBFloat);
    BlitImage(source, floats, kBlitModeCopy);

    // At equal size, 8-bit values must survive the trip through floats unchanged, so this
    // comparison is exact.
    Image shuffled(8, 6, kTexFormatARGB32);
    BlitImage(source, shuffled, kBlitModeCopy);
    Image general(8, 6, kTexFormatARGB32);
    BlitImage(floats, general, kBlitModeCopy);
    EXPECT_EQ(Bytes(shuffled), Bytes(general));

    Image halved(4, 3, kTexFormatRGBA32);
    BlitImage(source, halved, kBlitModeFiltered);
    Image halvedFloats(4, 3, kTexFormatARGBFloat);
    BlitImage(floats, halvedFloats, kBlitModeFiltered);
    const std::vector<UInt8> fast = Bytes(halved);
    const std::vector<UInt8> slow = ToRGBA32(halvedFloats);
    // The two paths may round an average differently, so a difference of one step is allowed.
    for (size_t i = 0; i < fast.size(); ++i)
        ASSERT_LE(std::abs(fast[i] - slow[i]), 1) << i;
    // Pixel (1, 2) averages source pixels (2..3, 4..5).
    const int red =
        noise[(4 * 8 + 2) * 4] + noise[(4 * 8 + 3) * 4] + noise[(5 * 8 + 2) * 4] + noise[(5 * 8 + 3) * 4];
    // The added 2 makes the integer division by 4 round to nearest instead of down.
    EXPECT_EQ(fast[(2 * 4 + 1) * 4], (red + 2) / 4);
}

// A box with as many white as black pixels averages 127.5, which rounds to 128. Each case below
// has such boxes: a 2x2 box sums to 510 and (510 + 2) / 4 = 128, and a 5x2 box holds five pixels
// of each colour.
TEST(ImageBlitter, FilteredReductionOfACheckerboardIsGrey)
{
    struct Case
    {
        int format, width, height, toWidth, toHeight;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, 8, 8, 4, 4},  // halving fast path
        {kTexFormatRGB24, 8, 2, 4, 1},   // halving with a side of two
        {kTexFormatRGBA32, 1, 8, 1, 4},  // one pixel wide
        {kTexFormatARGB32, 10, 6, 2, 3}, // 5x2 boxes, general path
        {kTexFormatRGB565, 8, 8, 4, 4},  // general path on packed words
    };
    for (const Case& c : cases)
    {
        Image board(c.width, c.height, c.format);
        DrawCheckerboard(board);
        Image reduced(c.toWidth, c.toHeight, c.format);
        BlitImage(board, reduced, kBlitModeFiltered);
        const std::vector<UInt8> rgba = ToRGBA32(reduced);
        // Five bits cannot hold the middle grey: the nearest levels 15 and 16 of 31 read back as
        // 123 and 132, at most 5 away from 128.
        const int tolerance = c.format == kTexFormatRGB565 ? 5 : 1; // 5 and 6 bits of grey
        for (size_t i = 0; i < rgba.size(); ++i)
        {
            // These layouts have no alpha, so that byte reads 255 and is not an average.
            if (i % 4 == 3 && (c.format == kTexFormatRGB24 || c.format == kTexFormatRGB565))
                continue;
            ASSERT_LE(std::abs(rgba[i] - 128), tolerance) << "format " << c.format << " byte " << i;
        }
    }
}

TEST(ImageBlitter, UnfilteredScalingPicksTheNearestPixel)
{
    Image small(2, 2, kTexFormatRGBA32);
    // Only red differs between the pixels, so it serves as a label for which source pixel was
    // picked.
    Fill(small, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
    Image big(4, 4, kTexFormatRGBA32);
    BlitImage(small, big, kBlitModeCopy);
    const std::vector<UInt8> bytes = Bytes(big);
    // Doubling each side turns each source pixel into a 2x2 square.
    const int expected[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i * 4], expected[i]) << i;

    // Each 2x2 square is uniform, so whichever of its pixels is picked, the reduction restores the
    // small image. The ARGB32 target makes the blit convert and scale in one call.
    Image back(2, 2, kTexFormatARGB32);
    BlitImage(big, back, kBlitModeCopy);
    EXPECT_EQ(ToRGBA32(back), Bytes(small));
}

TEST(ImageBlitter, BlitsNothingWithoutPixels)
{
    Image destination(2, 2, kTexFormatRGBA32);
    Fill(destination, std::vector<UInt8>(16, 9));
    UInt8 blocks[8] = {};
    // The block buffer is not null; it is the DXT1 format that leaves this reference without
    // pixels. The next call covers a width of zero.
    BlitImage(ImageReference(4, 4, 8, kTexFormatDXT1, blocks), destination, kBlitModeCopy);
    BlitImage(Image(0, 2, kTexFormatRGBA32), destination, kBlitModeCopy);
    EXPECT_EQ(Bytes(destination), std::vector<UInt8>(16, 9));
}

TEST(ImageBlitter, ClearImageSetsTheChosenChannels)
{
    const ColorRGBA32 color(10, 20, 30, 40);
    Image image(2, 2, kTexFormatARGB32);
    Fill(image, std::vector<UInt8>(16, 7));
    // Mask 1 writes colour only, so alpha keeps the 7 from the fill; mask 2 then changes alpha and
    // leaves the colour just set.
    image.ClearImage(color, 1);
    EXPECT_EQ(Bytes(image.ClipImage(1, 1, 1, 1)), (std::vector<UInt8>{7, 10, 20, 30}));
    image.ClearImage(color, 2);
    EXPECT_EQ(Bytes(image.ClipImage(1, 1, 1, 1)), (std::vector<UInt8>{40, 10, 20, 30}));

    Image alpha(3, 1, kTexFormatAlpha8);
    // An alpha-only layout has no place for colour, so with both bits set only the 40 is stored.
    alpha.ClearImage(color, 3);
    EXPECT_EQ(Bytes(alpha), (std::vector<UInt8>{40, 40, 40}));
    Image word(1, 1, kTexFormatRGB565);
    // Full green is 63 in six bits, shifted up by 5: the word 0x07E0, low byte first.
    word.ClearImage(ColorRGBA32(0, 255, 0, 0), 1);
    EXPECT_EQ(Bytes(word), (std::vector<UInt8>{0xE0, 0x07}));
}

TEST(ImageBlitter, FlipImageYMirrorsTheRows)
{
    Image image(2, 3, kTexFormatRGB24);
    Fill(image, {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3});
    image.FlipImageY();
    EXPECT_EQ(Bytes(image), (std::vector<UInt8>{3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}));
    // A clipped view flips only its own rows and columns.
    Image wide(3, 2, kTexFormatAlpha8);
    Fill(wide, {1, 2, 3, 4, 5, 6});
    // The view starts at column 1 and is two wide, while its rows remain three bytes apart. Column
    // 0 must keep 1 and 4, which fails if the flip swaps whole rows of the parent.
    wide.ClipImage(1, 0, 2, 2).FlipImageY();
    EXPECT_EQ(Bytes(wide), (std::vector<UInt8>{1, 5, 6, 4, 2, 3}));
}

TEST(ImageBlitter, ReformatImageConvertsAndScales)
{
    Image image(4, 4, kTexFormatRGBA32);
    DrawCheckerboard(image);
    // The same pointer after a call with unchanged size and format shows that the pixels were not
    // reallocated.
    const UInt8* before = image.GetImageData();
    image.ReformatIfChanged(4, 4, kTexFormatRGBA32, kBlitModeFiltered);
    EXPECT_EQ(image.GetImageData(), before);
    // Each 2x2 box of the board averages to 128 in all channels, so the expected bytes do not
    // depend on the channel order of ARGB32.
    image.ReformatImage(2, 2, kTexFormatARGB32, kBlitModeFiltered);
    ASSERT_TRUE(image.IsValidImage());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetFormat(), kTexFormatARGB32);
    EXPECT_EQ(image.GetRowBytes(), 8);
    EXPECT_EQ(Bytes(image), (std::vector<UInt8>{128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                                128, 128, 128, 128}));
    // The new format differs, so this call does reformat; DXT1 has no pixel access, and the image
    // ends up without valid pixels.
    image.ReformatIfChanged(2, 2, kTexFormatDXT1, kBlitModeCopy);
    EXPECT_FALSE(image.IsValidImage());
}
