// Texture2D rectangles of pixels, whole levels, bilinear samples and frame-buffer read-back.
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <vector>

namespace
{
using PixelRectTests = TextureTestBase;

// Writes a 2 by 2 block into level 1 and reads it back through the matching call. Level 1 of an 8
// by 8 texture is 4 by 4, so the block at (1, 2) reaches exactly to its top edge.
TEST_F(PixelRectTests, SetPixelsAndGetPixelsMeetOnOneLevel)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatARGB32, kTextureInitMipMapFlag, 1));
    const std::vector<ColorRGBAf> written = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 0.5f),
                                             ColorRGBAf(0, 0, 1, 0), ColorRGBAf(1, 1, 1, 1)};
    // The argument order differs from GetPixels: here the pixels and their count come before the
    // level.
    texture->SetPixels(1, 2, 2, 2, written.data(), int(written.size()), 1, 0);
    std::vector<ColorRGBAf> read(4);
    ASSERT_TRUE(texture->GetPixels(1, 2, 2, 2, 1, read.data(), 0));
    for (size_t i = 0; i < read.size(); ++i)
    {
        // Red is 0 or 1 and survives 8-bit storage exactly; an alpha of 0.5 does not, hence the
        // tolerance of one step.
        EXPECT_EQ(read[i].r, written[i].r) << i;
        EXPECT_NEAR(read[i].a, written[i].a, 1.0f / 255.0f) << i;
    }
    // Level 0 is untouched: the write went into level 1's 4x4 pixels only.
    EXPECT_EQ(texture->GetPixel(0, 1, 2).r, 0.0f);
    // An empty rectangle succeeds without touching the destination, so null is accepted.
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 5, 0, nullptr, 0));
}

TEST_F(PixelRectTests, RectangleAccessRefusesBadLevelsAndImages)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGB24, kTextureInitMipMapFlag, 1));
    const ColorRGBAf red(1, 0, 0, 1);
    struct Case
    {
        int level;
        int image;
        const char* message;
    };
    // An 8 by 8 texture has levels 0 to 3, making 4 the first invalid level; with one image, index
    // 1 is likewise the first invalid image.
    for (const Case& test : {Case{4, 0, "Invalid mip level"}, Case{-1, 0, "Invalid mip level"},
                             Case{0, 1, "SetPixels called on an undefined image (valid values are 0 - 0"}})
    {
        LogListenerCapture log;
        texture->SetPixels(0, 0, 1, 1, &red, 1, test.level, test.image);
        EXPECT_TRUE(log.Contains(test.message)) << test.level << " " << test.image;
    }
    ColorRGBAf out;
    LogListenerCapture log;
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 4, &out, 0));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
    // The first byte is still 0, so none of the refused red writes reached the corner pixel of
    // level 0.
    EXPECT_EQ(texture->GetRawImageData()[0], 0);

    ScopedTexture<Texture2D> empty;
    EXPECT_FALSE(empty->GetPixels(0, 0, 1, 1, 0, &out, 0));
    EXPECT_TRUE(log.Contains("' has no data"));
}

TEST_F(PixelRectTests, SetPixels32ReplacesAWholeLevelOnlyWithTheRightCount)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, kTextureInitMipMapFlag, 1));
    const std::vector<ColorRGBA32> level1(4, ColorRGBA32(10, 20, 30, 40));
    // Level 1 is 2 by 2 and needs exactly 4 colours, so a count of 3 is turned down.
    texture->SetPixels32(1, level1.data(), 3);
    EXPECT_EQ(texture->GetPixel(0, 0, 0).r, 0.0f);
    texture->SetPixels32(1, level1.data(), 4);
    std::vector<ColorRGBA32> read(4);
    ASSERT_TRUE(texture->GetPixels32(1, read.data()));
    EXPECT_EQ(read[3].g, 20);
    // RGB24 keeps no alpha: the 40 that was written reads back as 255.
    EXPECT_EQ(read[3].a, 255);
    std::vector<ColorRGBA32> level0(16);
    ASSERT_TRUE(texture->GetPixels32(0, level0.data()));
    // Replacing level 1 must not spill into level 0.
    EXPECT_EQ(level0[0].r, 0);
}

TEST_F(PixelRectTests, GetPixelBilinearBlendsNeighboursAndChecksTheImage)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1));
    // Clamping keeps the blend from wrapping round to the opposite edge.
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    texture->SetPixel(0, 0, 0, ColorRGBAf(0, 0, 0, 1));
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 0, 0, 1));
    // u = 0.25 of a width of 2 is 0.5 pixels: halfway between pixels 0 and 1 of row 0.
    EXPECT_NEAR(texture->GetPixelBilinear(0, 0.25f, 0.0f).r, 0.5f, 1e-5f);
    LogListenerCapture log;
    // Index 2 is outside the single image, so the sample is white whatever the coordinates.
    const ColorRGBAf white = texture->GetPixelBilinear(2, 0.5f, 0.5f);
    EXPECT_TRUE(log.Contains("GetPixelBilinear called on an undefined image (valid values are 0 - 0"));
    EXPECT_EQ(white.g, 1.0f);
}

// A device whose read-back writes the source row number (bottom row 0) into every channel it reads.
class RowNumberReadbackDevice : public TextureUploadDevice
{
public:
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override
    {
        // The base call records the line that the tests compare with or count; its result is not
        // used.
        TextureUploadDevice::ReadbackImage(image, left, bottom, width, height, destX, destY);
        // Rows count from the bottom of the source, so a pixel's value tells which source row it
        // came from. The offsets below assume 3 bytes per pixel, as in the RGB24 textures read
        // here.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                for (int channel = 0; channel < 3; ++channel)
                    image.GetRowPtr(destY + row)[(destX + column) * 3 + channel] = UInt8(bottom + row);
        return true;
    }
};

// A fixture of its own, because it installs the row-number device in place of the one from the
// common texture fixture.
class ReadPixelsTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
    }
    // The device is a member and is destroyed after TearDown, so the global pointer must be
    // cleared first.
    void TearDown() override { SetGfxDevice(nullptr); }
    RowNumberReadbackDevice m_Device;
};

TEST_F(ReadPixelsTests, ClipsTheSourceAndTheTexture)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(128, 8, kTexFormatRGB24, 0, 1));
    m_Device.SetInsideFrame(true);
    m_Device.ClearLog();
    LogListenerCapture log;
    // The source starts 10 pixels left of the buffer, so 100 columns shrink to the 90 from 0 on.
    texture->ReadPixels(0, -10, 0, 100, 4, 0, 0, false, false);
    // Dropping source row -1 leaves 5 rows, but only 3 fit above row 5 of 8; the width of 300 is
    // cut to 128 - 100 = 28.
    texture->ReadPixels(0, 0, -1, 300, 6, 100, 5, false, false);
    // Column 200 lies beyond the texture's width of 128, so nothing is left to read and no call
    // reaches the device.
    texture->ReadPixels(0, 0, 0, 8, 8, 200, 0, false, false);
    EXPECT_EQ(m_Device.GetLog(), (std::vector<std::string>{"ReadbackImage(0, 0, 90, 4, 0, 0)",
                                                           "ReadbackImage(0, 0, 28, 3, 100, 5)"}));
    EXPECT_FALSE(log.Contains("while not inside drawing frame"));
}

TEST_F(ReadPixelsTests, FlipMirrorsOnlyTheWrittenRows)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 8, kTexFormatRGB24, 0, 1));
    // Source rows 0 to 2 go to texture rows 2 to 4, starting at column 1. Flipped, those rows hold
    // 2, 1 and 0; the test reads them at byte 3, the first channel of column 1.
    texture->ReadPixels(0, 0, 0, 2, 3, 1, 2, true, false);
    ImageReference image;
    ASSERT_TRUE(texture->GetWriteImageReference(&image, 0, 0));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(image.GetRowPtr(2 + row)[3], 2 - row) << row;
    // Column 0 and row 1 lie just outside the written rectangle and must remain 0.
    EXPECT_EQ(image.GetRowPtr(2)[0], 0);
    EXPECT_EQ(image.GetRowPtr(1)[3], 0);
}

TEST_F(ReadPixelsTests, RefusalsChangeNothing)
{
    struct Case
    {
        int format;
        int image;
        const char* message;
    };
    for (const Case& test :
         {Case{kTexFormatRGBA32, 0, "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
          Case{kTexFormatARGB32, 1, "ReadPixels called on undefined image 1 (valid values are 0 - 0"}})
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(4, 4, test.format, 0, 1));
        m_Device.ClearLog();
        LogListenerCapture log;
        texture->ReadPixels(test.image, 0, 0, 4, 4, 0, 0, false, false);
        EXPECT_TRUE(log.Contains(test.message)) << test.message;
        // No frame was begun, so this message is logged as well. It does not stop a read by
        // itself, since the flip test also reads outside a frame; the format or the image index
        // causes the refusal.
        EXPECT_TRUE(log.Contains("ReadPixels was called to read pixels from system frame buffer, while not "
                                 "inside drawing frame."));
        EXPECT_EQ(m_Device.CountCalls("ReadbackImage"), 0) << test.message;
        EXPECT_EQ(texture->GetRawImageData()[0], 0) << test.message;
    }
}
} // namespace
