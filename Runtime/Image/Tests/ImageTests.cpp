/*
 * Checks how images and references to pixel memory decide whether they are valid, clip to a
 * rectangle and reuse their buffer. The tests look at sizes, row bytes and data pointers rather
 * than at converted pixels.
 */
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

TEST(Image, KeepsPixelsOnlyForPixelAccessFormatsAndPositiveSizes)
{
    // Room for exactly 4 x 4 pixels of 4 bytes; the calls below then spoil one argument at a time.
    UInt8 pixels[64] = {};
    EXPECT_TRUE(ImageReference(4, 4, 16, kTexFormatRGBA32, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(4, 4, 16, kTexFormatDXT1, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(0, 4, 16, kTexFormatRGBA32, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(4, 4, 16, kTexFormatRGBA32, nullptr).IsValidImage());
    EXPECT_FALSE(Image(4, 4, kTexFormatDXT5).IsValidImage());
}

TEST(Image, NewPixelsAreZeroed)
{
    Image image(7, 5, kTexFormatRGB24);
    ASSERT_TRUE(image.IsValidImage());
    // 7 pixels of 3 bytes, with no padding added to the row.
    EXPECT_EQ(image.GetRowBytes(), 21);
    for (int i = 0; i < image.GetRowBytes() * image.GetHeight(); ++i)
        ASSERT_EQ(image.GetImageData()[i], 0) << i;
}

TEST(Image, ClipImageClampsToTheImage)
{
    Image image(8, 4, kTexFormatRGBA32);
    const ImageReference inside = image.ClipImage(2, 1, 3, 2);
    EXPECT_EQ(inside.GetWidth(), 3);
    EXPECT_EQ(inside.GetHeight(), 2);
    // Two pixels of 4 bytes across plus one row of 32 bytes down; the view shares the parent's
    // memory and row spacing.
    EXPECT_EQ(inside.GetImageData(), image.GetImageData() + 2 * 4 + 1 * 32);
    EXPECT_EQ(inside.GetRowBytes(), 32);

    // Column 6 leaves two of eight columns. Row -3 moves to 0 and the requested height of 5 is
    // then cut to 4; it is not shortened by the three rows skipped.
    const ImageReference past = image.ClipImage(6, -3, 10, 5);
    EXPECT_EQ(past.GetWidth(), 2);
    EXPECT_EQ(past.GetHeight(), 4);
    EXPECT_FALSE(image.ClipImage(8, 0, 4, 4).IsValidImage());

    const ImageReference empty = ImageReference(0, 0, 0, kTexFormatAlpha8, nullptr).ClipImage(0, 0, 1, 1);
    EXPECT_EQ(empty.GetFormat(), kTexFormatAlpha8);
    EXPECT_EQ(empty.GetWidth(), 0);
}

TEST(Image, SetImageKeepsTheBufferWhenItFits)
{
    Image image(8, 8, kTexFormatRGBA32);
    const UInt8* buffer = image.GetImageData();
    // 64 bytes fit into the 256 already held, so only the size and row bytes change.
    image.SetImage(4, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), buffer);
    EXPECT_EQ(image.GetRowBytes(), 16);
    image.SetImage(4, 4, kTexFormatRGBA32, true); // exact and equal: kept
    EXPECT_EQ(image.GetImageData(), buffer);
    // 1024 bytes exceed the buffer, so the pointer may change and is not compared.
    image.SetImage(16, 16, kTexFormatRGBA32, false);
    ASSERT_TRUE(image.IsValidImage());
    EXPECT_EQ(image.GetWidth(), 16);
    image.SetImage(4, 4, kTexFormatDXT1, false);
    EXPECT_FALSE(image.IsValidImage());
}
