// Texture uploads: in the formats OpenGL takes as they are every uncompressed format comes back byte for
// byte and DXT1 and DXT5 blocks decode as the test's own decoder says; oversized textures are fitted to
// the maximum size and to video memory; data shorter than its levels is refused without being read; and
// data the driver cannot take as it is (DXT without S3TC, RGBM, formats without BGRA) goes up converted.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLTextureConversion.h"
#include "Runtime/GfxDevice/opengl/GLTextureFormats.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/TextureFormat.h"

#include <climits>
#include <cstdlib>

using namespace gltest;

namespace
{
class GLTextureUploadTest : public GLDeviceTest
{
protected:
    int LevelWidth(int level)
    {
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        return width;
    }
    std::string UploadAndLog(TextureID texture, const std::vector<UInt8>& data, int size, int format, int mips)
    {
        testing::internal::CaptureStdout();
        Device().UploadTexture2D(texture, kGLTexDim2D, data.data(), int(data.size()), size, size, format, mips, 0, 0,
                                 0, 0);
        return testing::internal::GetCapturedStdout();
    }
};

std::vector<UInt8> PatternBytes(size_t count, int seed)
{
    std::vector<UInt8> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = UInt8((i * 37 + size_t(seed) * 11 + (i >> 5)) & 0xFF);
    return bytes;
}

// ---- The test's own DXT decoder --------------------------------------------------------------------
void Expand565(UInt16 c, int rgb[3])
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// The colour part of a block into 16 RGBA pixels (alpha untouched); fourColors as DXT5 always has.
void DecodeColorBlock(const UInt8* block, UInt8 out[16][4], bool fourColors)
{
    const UInt16 c0 = UInt16(block[0] | (block[1] << 8)), c1 = UInt16(block[2] | (block[3] << 8));
    int palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    const bool opaque = fourColors || c0 > c1;
    for (int i = 0; i < 3; ++i)
    {
        if (opaque)
        {
            palette[2][i] = (2 * palette[0][i] + palette[1][i]) / 3;
            palette[3][i] = (palette[0][i] + 2 * palette[1][i]) / 3;
        }
        else
        {
            palette[2][i] = (palette[0][i] + palette[1][i]) / 2;
            palette[3][i] = 0;
        }
    }
    // The engine's DXT1 is the opaque form: the fourth colour of three-colour blocks is plain black.
    for (int p = 0; p < 4; ++p)
        palette[p][3] = 255;
    const UInt32 indices = UInt32(block[4]) | (UInt32(block[5]) << 8) | (UInt32(block[6]) << 16) | (UInt32(block[7]) << 24);
    for (int pixel = 0; pixel < 16; ++pixel)
        for (int c = 0; c < 4; ++c)
            out[pixel][c] = UInt8(palette[(indices >> (2 * pixel)) & 3][c]);
}

void DecodeAlphaBlock(const UInt8* block, UInt8 out[16][4])
{
    int alphas[8] = {block[0], block[1]};
    for (int i = 2; i < 8; ++i)
        alphas[i] = block[0] > block[1] ? ((8 - i) * block[0] + (i - 1) * block[1]) / 7
                                        : (i < 6 ? ((6 - i) * block[0] + (i - 1) * block[1]) / 5 : (i == 6 ? 0 : 255));
    UInt64 bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= UInt64(block[2 + i]) << (8 * i);
    for (int pixel = 0; pixel < 16; ++pixel)
        out[pixel][3] = UInt8(alphas[(bits >> (3 * pixel)) & 7]);
}

// An 8x8 image of four blocks into RGBA rows.
std::vector<UInt8> DecodeDXT(const std::vector<UInt8>& data, int format)
{
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    std::vector<UInt8> pixels(8 * 8 * 4);
    for (int block = 0; block < 4; ++block)
    {
        UInt8 decoded[16][4];
        const UInt8* source = data.data() + block * blockBytes;
        if (format == kTexFormatDXT5)
        {
            DecodeColorBlock(source + 8, decoded, true);
            DecodeAlphaBlock(source, decoded);
        }
        else
            DecodeColorBlock(source, decoded, false);
        const int bx = (block % 2) * 4, by = (block / 2) * 4;
        for (int pixel = 0; pixel < 16; ++pixel)
            std::copy_n(decoded[pixel], 4, &pixels[((by + pixel / 4) * 8 + bx + pixel % 4) * 4]);
    }
    return pixels;
}
} // namespace

TEST_F(GLTextureUploadTest, UncompressedFormatsComeBackByteForByte)
{
    const int kFormats[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 37};
    const int width = 5, height = 3; // odd rows: no row padding may creep in
    TextureID texture = 100;
    for (int format : kFormats)
    {
        const GLTextureFormatInfo* info = GetGLTextureFormatInfo(format);
        ASSERT_NE(nullptr, info);
        const std::vector<UInt8> source = PatternBytes(size_t(CalculateImageSize(width, height, format)), format);
        Device().UploadTexture2D(texture, kGLTexDim2D, source.data(), int(source.size()), width, height, format, 1, 0,
                                 0, 0, 0);
        std::vector<UInt8> back(source.size() + 16, 0xEE);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, info->uploadFormat, info->uploadType, back.data());
        EXPECT_TRUE(std::equal(source.begin(), source.end(), back.begin())) << "format " << format;
        ++texture;
    }
}

TEST_F(GLTextureUploadTest, NativeDXTMatchesTheTestsDecoder)
{
    for (int format : {int(kTexFormatDXT1), int(kTexFormatDXT5)})
    {
        std::vector<UInt8> blocks = PatternBytes(size_t(CalculateImageSize(8, 8, format)), format);
        if (format == kTexFormatDXT1)
        {
            // One block in three-colour mode with transparent black.
            blocks[8] = 0x00, blocks[9] = 0x10, blocks[10] = 0xFF, blocks[11] = 0xF0;
        }
        Device().UploadTexture2D(200 + TextureID(format), kGLTexDim2D, blocks.data(), int(blocks.size()), 8, 8, format,
                                 1, 0, 0, 0, 0);
        std::vector<UInt8> back(8 * 8 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        const std::vector<UInt8> expected = DecodeDXT(blocks, format);
        int worst = 0;
        for (size_t i = 0; i < back.size(); ++i)
            worst = std::max(worst, std::abs(int(back[i]) - int(expected[i])));
        EXPECT_LE(worst, 2) << "format " << format;
    }
}

TEST_F(GLTextureUploadTest, OversizedTextureDropsItsFirstLevelOnce)
{
    GetGraphicsCaps().maxTextureSize = 2048;
    std::vector<UInt8> levels(size_t(4096) * 4096 + size_t(2048) * 2048);
    std::fill(levels.begin() + 4096 * 4096, levels.end(), UInt8(77));
    const std::string log = UploadAndLog(300, levels, 4096, kTexFormatAlpha8, 2);
    EXPECT_EQ(0u, log.find("Texture2D 4096x4096 won't fit, reducing size (")) << log;
    EXPECT_EQ(log.rfind("won't fit"), log.find("won't fit")) << log;
    EXPECT_EQ(2048, LevelWidth(0));
    std::vector<UInt8> back(size_t(2048) * 2048);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(77, back[0]); // the source's second level
}

TEST_F(GLTextureUploadTest, VideoMemoryLimitsColourTexturesButNotAlpha)
{
    GetGraphicsCaps().videoMemoryMB = 4.0f;
    const std::vector<UInt8> rgba(size_t(CalculateMipMapsSize(1024, 1024, kTexFormatRGBA32, 2)));
    const std::string log = UploadAndLog(301, rgba, 1024, kTexFormatRGBA32, 2);
    EXPECT_NE(std::string::npos, log.find("Texture2D 1024x1024 won't fit, reducing size (")) << log;
    EXPECT_EQ(512, LevelWidth(0));
    const std::vector<UInt8> alpha(size_t(CalculateMipMapsSize(2048, 2048, kTexFormatAlpha8, 2)));
    EXPECT_EQ("", UploadAndLog(302, alpha, 2048, kTexFormatAlpha8, 2));
    EXPECT_EQ(2048, LevelWidth(0));
}

TEST_F(GLTextureUploadTest, ShortDataIsRefusedWithoutReadingIt)
{
    // Each upload gets a buffer that ends exactly where the given size says: a read past it is a
    // sanitizer error, and no texture may come into being.
    const struct
    {
        const char* what;
        void (*upload)(GfxDeviceGL&, const UInt8*, int);
        TextureID texture;
    } kCases[] = {
        {"2D, second level missing",
         [](GfxDeviceGL& d, const UInt8* p, int n) { d.UploadTexture2D(400, kGLTexDim2D, p, n, 8, 8, 4, 2, 0, 0, 0, 0); },
         400},
        {"2D, negative size",
         [](GfxDeviceGL& d, const UInt8* p, int) { d.UploadTexture2D(401, kGLTexDim2D, p, -1, 8, 8, 4, 1, 0, 0, 0, 0); },
         401},
        {"cube, five faces",
         [](GfxDeviceGL& d, const UInt8* p, int n) { d.UploadTextureCube(402, p, n, 4 * 4 * 4, 4, 4, 1, 0, 0); }, 402},
        {"cube, face share too small for its levels",
         [](GfxDeviceGL& d, const UInt8* p, int n) { d.UploadTextureCube(403, p, n, 16, 4, 4, 2, 0, 0); }, 403},
        {"3D, last slice missing",
         [](GfxDeviceGL& d, const UInt8* p, int n) { d.UploadTexture3D(404, p, n, 4, 4, 6, 4, 1, 0); }, 404},
    };
    for (const auto& c : kCases)
    {
        const int size = 256;
        std::vector<UInt8> data(size_t(size), 1);
        testing::internal::CaptureStdout();
        c.upload(Device(), data.data(), size);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, log.find("texture data too short")) << c.what;
        EXPECT_FALSE(glIsTexture(c.texture)) << c.what;
    }
    // A partial update larger than its data is refused too.
    const std::vector<UInt8> base(8 * 8 * 4);
    Device().UploadTexture2D(405, kGLTexDim2D, base.data(), int(base.size()), 8, 8, 4, 1, 0, 0, 0, 0);
    testing::internal::CaptureStdout();
    Device().UploadTextureSubData2D(405, base.data(), 63, 0, 0, 0, 4, 4, 4, 0);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("texture data too short"));
}

// 32768 x 32768 RGBA32 is 4 GiB, a size an int wraps to 0; a mip count of 2^31 - 1 counts only the
// levels the size has. Both are refused for what the data lacks, with the real size in the line.
TEST_F(GLTextureUploadTest, SizesBeyondAnIntAndHugeMipCountsAreCheckedInFull)
{
    const std::vector<UInt8> sixteen(16, 1);
    EXPECT_NE(std::string::npos,
              UploadAndLog(410, sixteen, 32768, kTexFormatRGBA32, 1)
                  .find("Texture2D: texture data too short (16 bytes, 4294967296 needed)"));
    EXPECT_FALSE(glIsTexture(410));

    const std::vector<UInt8> chain(size_t(CalculateFullMipChainSize(8, 8, kTexFormatRGBA32)), 1);
    EXPECT_NE(std::string::npos, UploadAndLog(411, sixteen, 8, kTexFormatRGBA32, INT_MAX)
                                     .find("Texture2D: texture data too short (16 bytes, 340 needed)"));
    EXPECT_EQ("", UploadAndLog(412, chain, 8, kTexFormatRGBA32, INT_MAX));
    EXPECT_EQ(1, LevelWidth(3));
}

// ---- uploads the driver cannot take as they are ----------------------------------------------------------

namespace
{
// Every level of a texture, read back as 32-bit RGBA.
std::vector<std::vector<UInt8>> ReadLevelsAsRGBA(int levels)
{
    std::vector<std::vector<UInt8>> pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0; level < levels; ++level)
    {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        pixels.emplace_back(size_t(width) * height * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.back().data());
    }
    return pixels;
}

// Over the colour channels, and alpha too when asked.
int LargestDifference(const std::vector<UInt8>& a, const std::vector<UInt8>& b, bool alpha = true)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (alpha || i % 4 != 3)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}
} // namespace

// Without S3TC (or for RGBM data) DXT levels are decompressed on the processor and go up as 32-bit RGBA:
// every level, down to those below one block, reads back as the driver's own decoding of the blocks (the
// colour of DXT1, whose compressed form the driver reads without alpha), and the RGBM-encoded level as
// the processor's decoding with each colour channel times alpha × 8 (clamped), opaque.
TEST_F(GLTextureUploadTest, DXTWithoutS3TCGoesUpDecompressedLevelByLevel)
{
    InstallGLRecorder();
    for (int format : {int(kTexFormatDXT1), int(kTexFormatDXT5)})
    {
        const int levels = 4; // 8x8, 4x4, 2x2, 1x1
        std::vector<UInt8> blocks = PatternBytes(size_t(CalculateFullMipChainSize(8, 8, format)), format + 7);
        // DXT5 colour blocks in four-colour mode (c0 > c1): the only mode DXT5 has on the driver.
        for (size_t colour = 8; format == kTexFormatDXT5 && colour < blocks.size(); colour += 16)
        {
            blocks[colour + 1] |= 0x80;
            blocks[colour + 3] &= 0x7F;
        }
        GetGraphicsCaps().hasDXTCompression = true;
        Device().UploadTexture2D(500 + TextureID(format), kGLTexDim2D, blocks.data(), int(blocks.size()), 8, 8, format, levels, 0, 0, 0, 0);
        const std::vector<std::vector<UInt8>> native = ReadLevelsAsRGBA(levels);

        GetGraphicsCaps().hasDXTCompression = false;
        GLCallRecorder::Get().Start();
        Device().UploadTexture2D(520 + TextureID(format), kGLTexDim2D, blocks.data(), int(blocks.size()), 8, 8, format, levels, 0, 0, 0, 0);
        const std::vector<std::string> calls = GLCallRecorder::Get().Stop();
        EXPECT_EQ(0u, CountCalls(calls, "CompressedTexImage2D")) << format;
        EXPECT_EQ(size_t(levels), CountCalls(calls, "TexImage2D(3553")) << format;
        const std::vector<std::vector<UInt8>> decompressed = ReadLevelsAsRGBA(levels);
        for (int level = 0; level < levels; ++level)
            EXPECT_LE(LargestDifference(native[level], decompressed[level], format != kTexFormatDXT1), 2)
                << format << " level " << level;

        // RGBM-encoded data is decompressed even with S3TC, where the device does not sample RGBM.
        GetGraphicsCaps().hasDXTCompression = true;
        GetGraphicsCaps().hasRGBMLightmaps = false;
        Device().UploadTexture2D(540 + TextureID(format), kGLTexDim2D, blocks.data(), int(blocks.size()), 8, 8, format, 1, 0, 0,
                                 kTexUsageRGBMEncoded, 0);
        // Against the processor's decoding of the blocks, which the decoding of RGBM magnifies.
        std::vector<UInt8> expected(8 * 8 * 4);
        ASSERT_TRUE(DecompressDXTImage(format, 8, 8, blocks.data(), 8, 8, reinterpret_cast<ColorRGBA32*>(expected.data())));
        for (size_t i = 0; i < expected.size(); i += 4)
        {
            for (int c = 0; c < 3; ++c)
                expected[i + c] = UInt8(std::min(expected[i + c] * expected[i + 3] * 8 / 255, 255));
            expected[i + 3] = 255;
        }
        EXPECT_EQ(expected, ReadLevelsAsRGBA(1)[0]) << format << " RGBM";
        GetGraphicsCaps().hasRGBMLightmaps = true;
    }
}

// RGBM colour in an uncompressed format is decoded where the device does not sample it as it is, and
// goes up unchanged where it does (three texture units or more and RGBM lightmap sampling).
TEST_F(GLTextureUploadTest, RGBMColourIsDecodedWhereTheDeviceDoesNotSampleIt)
{
    const std::vector<UInt8> encoded = {100, 50, 200, 64, 10, 20, 30, 255};
    GetGraphicsCaps().maxTextureUnits = 8;
    const struct
    {
        bool rgbmLightmaps;
        std::vector<UInt8> expected;
    } kCases[] = {
        {false, {200, 100, 255, 255, 80, 160, 240, 255}}, // 64 × 8 = 512: 100 × 512 / 255 = 200
        {true, encoded},
    };
    for (const auto& c : kCases)
    {
        GetGraphicsCaps().hasRGBMLightmaps = c.rgbmLightmaps;
        Device().UploadTexture2D(510, kGLTexDim2D, encoded.data(), int(encoded.size()), 2, 1, kTexFormatRGBA32, 1, 0,
                                 0, kTexUsageRGBMEncoded, 0);
        EXPECT_EQ(c.expected, ReadLevelsAsRGBA(1)[0]) << "RGBM lightmaps " << c.rgbmLightmaps;
    }
}

// Without BGRA and packed-pixel uploads every format goes up converted to its fallback on the processor,
// whole textures, partial updates and cube faces alike; the colours read back are those the driver
// reads from the same data in the format's own upload.
TEST_F(GLTextureUploadTest, WithoutBGRAFormatsGoUpConvertedToTheirFallback)
{
    const int kFormats[] = {kTexFormatARGB4444, kTexFormatARGB32, kTexFormatRGB565, kTexFormatRGBA4444,
                            kTexFormatBGRA32};
    const int width = 5, height = 3;
    InstallGLRecorder();
    for (int format : kFormats)
    {
        const std::vector<UInt8> source = PatternBytes(size_t(CalculateImageSize(width, height, format)), format);
        GetGraphicsCaps().gl.hasBGRA = true;
        Device().UploadTexture2D(600 + TextureID(format), kGLTexDim2D, source.data(), int(source.size()), width, height, format, 1, 0, 0,
                                 0, 0);
        const std::vector<UInt8> native = ReadLevelsAsRGBA(1)[0];

        GetGraphicsCaps().gl.hasBGRA = false;
        GLCallRecorder::Get().Start();
        Device().UploadTexture2D(620 + TextureID(format), kGLTexDim2D, source.data(), int(source.size()), width, height, format, 1, 0, 0,
                                 0, 0);
        const std::vector<std::string> calls = GLCallRecorder::Get().Stop();
        ASSERT_EQ(1u, CountCalls(calls, "TexImage2D(")) << format;
        EXPECT_NE(std::string::npos, calls.back().find(", 6408, 5121, p)")) << calls.back(); // RGBA bytes
        // The blitter widens 5- and 6-bit channels with its own rounding: at most one step apart.
        EXPECT_LE(LargestDifference(native, ReadLevelsAsRGBA(1)[0]), 1) << "format " << format;

        // A partial update of the whole texture converts the same way.
        Device().UploadTextureSubData2D(620 + TextureID(format), source.data(), int(source.size()), 0, 0, 0, width,
                                        height, format, 0);
        EXPECT_LE(LargestDifference(native, ReadLevelsAsRGBA(1)[0]), 1) << "update, format " << format;
    }
}
