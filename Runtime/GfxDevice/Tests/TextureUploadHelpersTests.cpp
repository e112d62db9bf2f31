#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadHelpers.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Sets the capabilities an upload reads and puts the previous ones back afterwards.
class TextureUploadHelpersTest : public testing::Test
{
protected:
    void SetUp() override { m_Saved = GetGraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = m_Saved; }

private:
    GraphicsCaps m_Saved;
};

struct MipRange
{
    bool reduced;
    size_t dataOffset;
    int width, height, first, last, textureWidth, textureHeight;
    std::string log;
};

MipRange RunMipRange(int skip, int format, int mipCount, int width, int height, int usedKB = 0)
{
    static const UInt8 base[1] = {};
    const UInt8* data = base;
    MipRange r{};
    int memoryKB = 0;
    testing::internal::CaptureStdout();
    r.reduced = ComputeUploadMipRange(skip, format, format, mipCount, IsCompressedDXTTextureFormat(format),
                                      usedKB, data, width, height, r.first, r.last, r.textureWidth,
                                      r.textureHeight, memoryKB);
    r.log = testing::internal::GetCapturedStdout();
    r.dataOffset = size_t(data - base);
    r.width = width;
    r.height = height;
    return r;
}

size_t CountLines(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}
} // namespace

TEST_F(TextureUploadHelpersTest, CompressedCheckDecidesDecompressionAndKeepsRGBMOnlyWhereSampledAsIs)
{
    const struct
    {
        int format, usage, colorSpace;
        bool hasDXT;
        int units;
        bool rgbmLightmaps;
        int usageOut;
        bool isDXT, decompress;
    } kCases[] = {
        {kTexFormatDXT5, 0, 0, true, 8, true, 0, true, false},    // native
        {kTexFormatDXT5, 0, 0, false, 8, true, 0, true, true},    // no DXT on the device
        {kTexFormatDXT1, 0, 2, true, 8, true, 0, true, true},     // colour space 2
        {kTexFormatDXT1, 2, 0, true, 8, true, 0, true, false},    // RGBM sampled as is: mode cleared
        {kTexFormatDXT1, 2, 0, true, 2, true, 2, true, true},     // two units: RGBM kept, so decoded
        {kTexFormatDXT1, 2, 0, true, 8, false, 2, true, true},    // no RGBM lightmaps: kept
        {kTexFormatRGBA32, 1, 0, true, 8, true, 0, false, false}, // other modes always cleared
        {kTexFormatRGBA32, 2, 2, true, 1, true, 2, false, false},
        {34, 0, 0, true, 8, true, 0, false, true},  // a mobile compressed format
        {37, 0, 0, true, 8, true, 0, false, false}, // BGRA32 is not compressed
    };
    for (const auto& c : kCases)
    {
        GetGraphicsCaps().hasDXTCompression = c.hasDXT;
        GetGraphicsCaps().maxTextureUnits = c.units;
        GetGraphicsCaps().hasRGBMLightmaps = c.rgbmLightmaps;
        int usage = c.usage;
        bool isDXT = !c.isDXT, decompress = !c.decompress;
        CheckCompressedTextureUpload(c.format, usage, c.colorSpace, isDXT, decompress);
        const std::string what = "format " + std::to_string(c.format) + " usage " + std::to_string(c.usage);
        EXPECT_EQ(c.usageOut, usage) << what;
        EXPECT_EQ(c.isDXT, isDXT) << what;
        EXPECT_EQ(c.decompress, decompress) << what;
    }
}

TEST_F(TextureUploadHelpersTest, MipRangeSkipsAndShrinksToTheLimits)
{
    GetGraphicsCaps().maxTextureSize = 2048;
    GetGraphicsCaps().videoMemoryMB = 1024.0f;
    // Too large: one level skipped, logged once.
    MipRange r = RunMipRange(0, kTexFormatRGBA32, 2, 4096, 4096);
    EXPECT_TRUE(r.reduced);
    EXPECT_EQ(1, CountLines(r.log)) << r.log;
    EXPECT_NE(std::string::npos,
              r.log.find("Texture2D 4096x4096 won't fit, reducing size (needed mem=87381"));
    EXPECT_EQ(1, r.first);
    EXPECT_EQ(1, r.last);
    EXPECT_EQ(size_t(4096) * 4096 * 4, r.dataOffset);
    EXPECT_EQ(2048, r.width);
    EXPECT_EQ(2048, r.textureWidth);

    // No level left to skip: the texture shrinks below the data's level, which stays where it is.
    r = RunMipRange(0, kTexFormatRGBA32, 1, 4096, 1024);
    EXPECT_TRUE(r.reduced);
    EXPECT_EQ(0, r.first);
    EXPECT_EQ(0u, r.dataOffset);
    EXPECT_EQ(4096, r.width);
    EXPECT_EQ(2048, r.textureWidth);
    EXPECT_EQ(512, r.textureHeight);

    // A requested skip beyond the levels stops at the last one; it is no reduction.
    r = RunMipRange(7, kTexFormatRGBA32, 3, 16, 8);
    EXPECT_FALSE(r.reduced);
    EXPECT_EQ("", r.log);
    EXPECT_EQ(2, r.first);
    EXPECT_EQ(size_t(16 * 8 * 4 + 8 * 4 * 4), r.dataOffset);
    EXPECT_EQ(4, r.width);
    EXPECT_EQ(2, r.height);

    // DXT data is never skipped to a level below one block.
    r = RunMipRange(4, kTexFormatDXT1, 5, 16, 16);
    EXPECT_EQ(2, r.first);
    EXPECT_EQ(size_t(128 + 32), r.dataOffset);
    EXPECT_EQ(4, r.textureWidth);
}

TEST_F(TextureUploadHelpersTest, MipRangeFitsTheVideoMemoryLeftExceptForAlpha)
{
    GetGraphicsCaps().maxTextureSize = 8192;
    GetGraphicsCaps().videoMemoryMB = 16.0f; // 40 percent of 16 MB left: 6553 KB
    MipRange r = RunMipRange(0, kTexFormatRGBA32, 3, 2048, 2048);
    EXPECT_TRUE(r.reduced);
    EXPECT_EQ(1, r.first);
    EXPECT_EQ(1024, r.textureWidth);
    EXPECT_EQ(1, CountLines(r.log)) << r.log;
    EXPECT_NE(std::string::npos, r.log.find("used mem=0 allowedmem=6553)"));
    // Memory already taken leaves less: 16 MB used leaves the minimum of 1 KB.
    r = RunMipRange(0, kTexFormatRGBA32, 1, 64, 64, 16 * 1024);
    EXPECT_EQ(16, r.textureWidth);
    EXPECT_EQ(2, CountLines(r.log)) << r.log;
    r = RunMipRange(0, kTexFormatAlpha8, 1, 4096, 4096, 16 * 1024);
    EXPECT_FALSE(r.reduced);
    EXPECT_EQ(4096, r.textureWidth);
}

TEST_F(TextureUploadHelpersTest, ShortDataIsNamedWithWhatItNeeds)
{
    // A refused upload is an error, not an ordinary console line.
    StdoutCapture output;
    LogListenerCapture log;
    EXPECT_TRUE(HasUploadLevelData(16 * 4 + 4 * 4 + 4, 0, 4, 4, kTexFormatRGBA32, 3, "Texture2D"));
    EXPECT_FALSE(HasUploadLevelData(16 * 4 + 4 * 4 + 3, 0, 4, 4, kTexFormatRGBA32, 3, "Texture2D"));
    EXPECT_FALSE(HasUploadLevelData(-1, 0, 1, 1, kTexFormatAlpha8, 1, "Cubemap"));
    output.Stop();
    const std::vector<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(LogType_Error, entries[0].type);
    EXPECT_EQ(0u, entries[0].text.find("Texture2D: texture data too short (83 bytes, 84 needed)\n"))
        << entries[0].text;
    EXPECT_EQ(LogType_Error, entries[1].type);
    EXPECT_EQ(0u, entries[1].text.find("Cubemap: texture data too short (-1 bytes, 1 needed)\n"))
        << entries[1].text;
    EXPECT_EQ(3, BoundUploadMipCount(1000, 4, 3, 1));
    EXPECT_EQ(1, BoundUploadMipCount(-5, 4, 3, 1));
}

TEST_F(TextureUploadHelpersTest, DecompressedLevelsArePackedRowsAndRGBMDecoded)
{
    // Two DXT1 blocks side by side: the left one red, the right one blue, all texels colour 0.
    const UInt8 blocks[16] = {0x00, 0xF8, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0, 0, 0, 0, 0, 0};
    std::vector<UInt8> buffer;
    int rowBytes = 0;
    ASSERT_TRUE(DecompressUploadLevel(5, 3, kTexFormatDXT1, blocks, buffer, rowBytes, 0));
    EXPECT_EQ(20, rowBytes);
    EXPECT_GE(buffer.size(), size_t(8 * 4 * 4));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const UInt8* p = buffer.data() + y * rowBytes + x * 4;
            EXPECT_EQ(x < 4 ? 255 : 0, p[0]) << x << "," << y;
            EXPECT_EQ(x < 4 ? 0 : 255, p[2]) << x << "," << y;
            EXPECT_EQ(255, p[3]);
        }
    // A 1x1 level still decodes from a whole block; RGBM of alpha 255 scales by 8, clamped.
    const UInt8 grey[8] = {0x08, 0x21, 0, 0, 0, 0, 0, 0}; // 565 (4, 8, 8): about 33 in each channel
    ASSERT_TRUE(DecompressUploadLevel(1, 1, kTexFormatDXT1, grey, buffer, rowBytes, kTexUsageRGBMEncoded));
    EXPECT_GE(buffer.size(), size_t(4 * 4 * 4));
    EXPECT_EQ(255, buffer[0]);
    EXPECT_EQ(255, buffer[3]);
    EXPECT_FALSE(DecompressUploadLevel(4, 4, kTexFormatRGBA32, blocks, buffer, rowBytes, 0));
}

TEST_F(TextureUploadHelpersTest, ConvertDeclinesPlainLevelsAndDecodesRGBMIntoAnyLayout)
{
    // RGBA32 source (colour 16, 32, 64, alpha 128): RGBM gives the colour times 4.
    const UInt8 source[2 * 4] = {16, 32, 64, 128, 16, 32, 64, 128};
    const ImageReference from(2, 1, 8, kTexFormatRGBA32, const_cast<UInt8*>(source));
    std::vector<UInt8> temporary;
    UInt8 out[8] = {};
    const ImageReference rgba(2, 1, 8, kTexFormatRGBA32, out);
    EXPECT_FALSE(ConvertUploadLevel(rgba, from, kBlitModeCopy, 0, 1, temporary));
    EXPECT_EQ(0, out[0]);

    ASSERT_TRUE(ConvertUploadLevel(rgba, from, kBlitModeCopy, kTexUsageRGBMEncoded, 0, temporary));
    EXPECT_EQ((std::vector<UInt8>{64, 128, 255, 255}), std::vector<UInt8>(out, out + 4));
    EXPECT_TRUE(temporary.empty()); // decoded in place

    UInt8 argb[8] = {};
    ASSERT_TRUE(ConvertUploadLevel(ImageReference(2, 1, 8, kTexFormatARGB32, argb), from, kBlitModeCopy,
                                   kTexUsageRGBMEncoded, 0, temporary));
    EXPECT_EQ((std::vector<UInt8>{255, 64, 128, 255}), std::vector<UInt8>(argb + 4, argb + 8));

    // Colour space 2 alone converts without decoding.
    UInt8 plain[8] = {};
    ASSERT_TRUE(ConvertUploadLevel(ImageReference(2, 1, 8, kTexFormatARGB32, plain), from, kBlitModeCopy, 0,
                                   2, temporary));
    EXPECT_EQ((std::vector<UInt8>{128, 16, 32, 64}), std::vector<UInt8>(plain, plain + 4));
}
