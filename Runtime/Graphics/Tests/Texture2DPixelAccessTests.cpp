// Texture2D pixel access: readability messages, image bounds, wrapping, compression and resizing.
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <cfloat>
#include <limits>
#include <utility>

namespace
{
// Reads and writes single pixels, rectangles, whole levels and bilinear samples of small textures
// held in memory. Tests fill a texture with InitTexture and SetPixel, apply one operation and look
// at the pixels, the raw bytes or the format. Refused calls are checked twice: by the logged
// message, and by showing that the texture or the caller's buffer is unchanged or that the
// returned colour is white.
class Texture2DPixelAccessTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        GetGraphicsCaps().hasDXTCompression = true;
    }
};

TEST_F(Texture2DPixelAccessTests, UnreadableTexturesSayWhyAndReadWhite)
{
    ScopedTexture<Texture2D> texture;
    LogListenerCapture log;
    // The texture was never initialised, so there is nothing to read and the result is opaque
    // white.
    const ColorRGBAf pixel = texture->GetPixel(0, 0, 0);
    EXPECT_TRUE(log.Contains("' has no data"));
    EXPECT_EQ(pixel.r, 1.0f);
    EXPECT_EQ(pixel.a, 1.0f);
    texture->SetIsReadable(false);
    // There is still no data, but once the texture is marked unreadable the message gives that as
    // the reason.
    texture->GetPixel(0, 0, 0);
    EXPECT_TRUE(log.Contains("' is not readable, the texture memory can not be accessed from scripts."));
}

TEST_F(Texture2DPixelAccessTests, SetPixelChecksTheImageAndWrapsCoordinates)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1));
    texture->GetSettings().m_WrapMode = kTexWrapRepeat;
    LogListenerCapture log;
    // The texture was made with one image, so index 1 is already past the end.
    texture->SetPixel(1, 0, 0, ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(log.Contains("SetPixel called on an undefined image (valid values are 0 - 0"));
    EXPECT_EQ(texture->GetRawImageData()[0], 0);

    texture->SetPixel(0, -1, 0, ColorRGBAf(1, 0, 0, 1));
    ImageReference image;
    ASSERT_TRUE(texture->GetWriteImageReference(&image, 0, 0));
    // In repeat mode x = -1 wraps to 3 in a width of 4; at 3 bytes per pixel its red is byte 9.
    EXPECT_EQ(image.GetRowPtr(0)[3 * 3], 255);
    EXPECT_EQ(texture->GetPixel(0, 3, 0).r, 1.0f);
}

// RGB24 has no alpha and becomes DXT1, while the formats with alpha become DXT5. A second
// Compress, even with the other argument, must leave the texture alone, which the unchanged data
// pointer shows.
TEST_F(Texture2DPixelAccessTests, CompressPicksDXT1OrDXT5OnceOnly)
{
    struct Case
    {
        int format;
        int compressed;
    };
    for (const Case& test : {Case{kTexFormatRGB24, kTexFormatDXT1}, Case{kTexFormatARGB32, kTexFormatDXT5},
                             Case{kTexFormatAlpha8, kTexFormatDXT5}})
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(8, 8, test.format, kTextureInitMipMapFlag, 1));
        texture->SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
        texture->Compress(false);
        EXPECT_EQ(texture->GetTextureFormat(), test.compressed) << test.format;
        EXPECT_TRUE(texture->HasMipMap());
        const UInt8* blocks = texture->GetRawImageData();
        texture->Compress(true);
        EXPECT_EQ(texture->GetRawImageData(), blocks) << test.format;
        EXPECT_NEAR(texture->GetPixel(0, 0, 0).a, 1.0f, 0.01f) << test.format;
    }
}

TEST_F(Texture2DPixelAccessTests, ResizeRefusesCompressedFormats)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1));
    texture->SetPixel(0, 1, 1, ColorRGBAf(0, 1, 0, 1));
    LogListenerCapture log;
    // A refused resize must not discard the old image: the width and the green pixel are checked
    // afterwards.
    EXPECT_FALSE(texture->ResizeWithFormat(8, 8, kTexFormatDXT1, false));
    EXPECT_TRUE(log.Contains("Can't resize to a compressed texture format"));
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetPixel(0, 1, 1).g, 1.0f);
    EXPECT_TRUE(texture->ResizeWithFormat(8, 2, kTexFormatARGB32, false));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
}
} // namespace

namespace
{
TEST_F(Texture2DPixelAccessTests, GetPixels32DecodesSmallDXTLevelsExactly)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGB24, kTextureInitMipMapFlag, 1));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // SetPixel wrote level 0 only; the lower levels must be rebuilt before compression for them to
    // be blue too.
    texture->RebuildMipMap();
    texture->Compress(false);
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatDXT1);
    // Level 2 is 4 by 4 and level 3 is 2 by 2. DXT stores blocks of 4 by 4, so level 3 must be
    // cropped from a decoded block, and writing the whole block would run over the guard colour.
    for (int level : {2, 3})
    {
        const int side = 16 >> level;
        // One guard colour past the level's pixels must stay untouched.
        std::vector<ColorRGBA32> colors(size_t(side * side) + 1, ColorRGBA32(1, 2, 3, 4));
        ASSERT_TRUE(texture->GetPixels32(level, colors.data())) << level;
        EXPECT_EQ(colors[0].b, 255) << level;
        EXPECT_EQ(colors[size_t(side * side) - 1].a, 255) << level;
        EXPECT_EQ(colors.back().r, 1) << level;
    }
    LogListenerCapture log;
    ColorRGBA32 unused[1];
    // A side of 16 gives levels 16, 8, 4, 2 and 1, numbered 0 to 4, so 5 is the first invalid one.
    EXPECT_FALSE(texture->GetPixels32(5, unused));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
}
} // namespace

namespace
{
TEST_F(Texture2DPixelAccessTests, CompressLeavesAnEmptyTextureAsItIs)
{
    ScopedTexture<Texture2D> texture;
    // With no pixels there is nothing to compress, so the format must stay RGB24.
    ASSERT_TRUE(texture->InitTexture(0, 0, kTexFormatRGB24, kTextureInitMipMapFlag, 1));
    texture->Compress(true);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetDataWidth(), 0);
}

// A 2 by 2 image: black at the bottom, white at the top.
void MakeBlackAndWhiteRows(Texture2D& texture, TextureWrapMode wrapMode)
{
    // A failed assertion here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGB24, 0, 1));
    texture.GetSettings().m_WrapMode = wrapMode;
    for (int x = 0; x < 2; ++x)
    {
        texture.SetPixel(0, x, 0, ColorRGBAf(0, 0, 0, 1));
        texture.SetPixel(0, x, 1, ColorRGBAf(1, 1, 1, 1));
    }
}

TEST_F(Texture2DPixelAccessTests, BilinearSamplesFarOutsideReadTheImage)
{
    struct Case
    {
        TextureWrapMode wrapMode;
        float v;
        float expected; // red of the sample
    };
    // Clamping pins v to the top white row or the bottom black one. Floats this large are whole
    // numbers, so repeating leaves no fraction and lands on row 0, which is black. 3e9 is also
    // beyond the range of a 32-bit int.
    const Case cases[] = {{kTexWrapClamp, 1e30f, 1.0f},  {kTexWrapClamp, -1e30f, 0.0f},
                          {kTexWrapClamp, 3e9f, 1.0f},   {kTexWrapRepeat, 1e30f, 0.0f},
                          {kTexWrapRepeat, -1e30f, 0.0f}, {kTexWrapRepeat, 3e9f, 0.0f}};
    for (const Case& c : cases)
    {
        ScopedTexture<Texture2D> texture;
        MakeBlackAndWhiteRows(*texture, c.wrapMode);
        // Both columns have the same colour, so the blend along u does not affect the result.
        const ColorRGBAf sample = texture->GetPixelBilinear(0, 0.25f, c.v);
        EXPECT_EQ(sample.r, c.expected) << c.wrapMode << " " << c.v;
        EXPECT_EQ(sample.a, 1.0f) << c.wrapMode << " " << c.v;
    }
}

TEST_F(Texture2DPixelAccessTests, BilinearSampleAtNoPositionIsRefused)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // FLT_MAX is itself finite, but multiplied by the width of 2 it overflows to infinity, so it
    // is refused like the others.
    for (TextureWrapMode wrapMode : {kTexWrapClamp, kTexWrapRepeat})
        for (const auto& [u, v] : {std::pair{inf, 0.5f}, std::pair{0.5f, -inf}, std::pair{nan, 0.5f},
                                   std::pair{0.5f, nan}, std::pair{FLT_MAX, 0.5f}})
        {
            ScopedTexture<Texture2D> texture;
            MakeBlackAndWhiteRows(*texture, wrapMode);
            LogListenerCapture log;
            const ColorRGBAf sample = texture->GetPixelBilinear(0, u, v);
            EXPECT_TRUE(log.Contains("GetPixelBilinear needs finite texture coordinates")) << u << " " << v;
            EXPECT_EQ(sample.r, 1.0f) << u << " " << v;
            EXPECT_EQ(sample.b, 1.0f) << u << " " << v;
        }
}

TEST_F(Texture2DPixelAccessTests, GetPixelsOfARefusedRectangleReportsFailure)
{
    struct Case
    {
        int x, y, width, height;
        const char* message;
    };
    // The first case starts inside the texture but ends at 3 + 2 = 5, past the width of 4.
    const Case cases[] = {{3, 0, 2, 1, "Texture rectangle is out of bounds (3 + 2 > 4)"},
                          {0, -1, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
                          {0, 0, -2, 1, "Width and height must be positive"}};
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1));
    for (const Case& c : cases)
    {
        LogListenerCapture log;
        ColorRGBAf colors[4] = {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)};
        EXPECT_FALSE(texture->GetPixels(c.x, c.y, c.width, c.height, 0, colors, 0)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // The caller's buffer must keep its old colour when the rectangle is refused.
        EXPECT_EQ(colors[0].r, 0.5f) << c.message;
    }
    ColorRGBAf inside[2];
    // Both ends touch the edge exactly, 2 + 2 = 4 and 3 + 1 = 4, and that is still inside.
    EXPECT_TRUE(texture->GetPixels(2, 3, 2, 1, 0, inside, 0));
}
} // namespace
