// Decoding PNG and JPEG bytes into textures: the pixel layouts of every PNG colour type, the row flip,
// DXT compression, the fallback image, refused headers and damaged files.
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Tests/ImageTestFiles.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace
{
using Pixel4 = std::array<int, 4>;

// Gives each test one texture and the helpers that load bytes into it and read pixels back. The
// device claims DXT support by default; a test that needs a device without it clears the flag
// before loading.
class ImageDecodingTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        GetGraphicsCaps().hasDXTCompression = true;
        m_Holder.emplace();
        // The first star opens the optional and the second the scoped texture, leaving a plain
        // pointer that is valid until the holder is reset.
        m_Texture = &**m_Holder;
    }
    void TearDown() override
    {
        // The texture has to go before the base class tears down what it was created on.
        m_Holder.reset();
        TextureTestBase::TearDown();
    }

    // Returns the loader's own verdict. The texture is changed on failure too, as it then receives
    // the fallback image.
    bool Load(const std::vector<UInt8>& bytes, int mode)
    {
        return LoadMemoryImageIntoTexture(*m_Texture, bytes.data(), bytes.size(), mode, false);
    }

    // The bytes of the uncompressed pixel at x, y (row 0 at the bottom).
    Pixel4 PixelAt(int x, int y)
    {
        ImageReference image;
        EXPECT_TRUE(m_Texture->GetWriteImageReference(&image, 0, 0));
        // Bytes come back in storage order, so an ARGB32 pixel reads as alpha, red, green, blue. A
        // three-byte format gets -1 in the last place, a value no stored byte can have, so a
        // comparison also tells the two layouts apart.
        const int bytes = GetBytesFromTextureFormat(image.GetFormat());
        const UInt8* p = image.GetRowPtr(y) + x * bytes;
        return bytes == 3 ? Pixel4{p[0], p[1], p[2], -1} : Pixel4{p[0], p[1], p[2], p[3]};
    }

    // Level 0 of a DXT texture decoded to RGBA.
    std::vector<ColorRGBA32> DecodedBlocks()
    {
        const int width = m_Texture->GetDataWidth(), height = m_Texture->GetDataHeight();
        // DXT holds whole 4x4 blocks, so the output is rounded up to them: a side of 1 becomes 4,
        // while 8 stays 8.
        const int paddedWidth = (width + 3) & ~3, paddedHeight = (height + 3) & ~3;
        std::vector<ColorRGBA32> pixels(size_t(paddedWidth * paddedHeight));
        EXPECT_TRUE(DecompressDXTImage(m_Texture->GetTextureFormat(), width, height,
                                       m_Texture->GetRawImageData(), paddedWidth, paddedHeight,
                                       pixels.data()));
        return pixels;
    }

    // Recognises the image that replaces undecodable data by its format, its size and four pixels:
    // red at column 3 of the bottom row and column 2 of the top row, with white beside them. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    void ExpectFallbackImage()
    {
        ASSERT_EQ(m_Texture->GetTextureFormat(), kTexFormatRGB24);
        ASSERT_EQ(m_Texture->GetDataWidth(), 8);
        ASSERT_EQ(m_Texture->GetDataHeight(), 8);
        EXPECT_FALSE(m_Texture->HasMipMap());
        EXPECT_EQ(PixelAt(3, 0), (Pixel4{255, 0, 0, -1}));
        EXPECT_EQ(PixelAt(0, 0), (Pixel4{255, 255, 255, -1}));
        EXPECT_EQ(PixelAt(2, 7), (Pixel4{255, 0, 0, -1}));
        EXPECT_EQ(PixelAt(1, 7), (Pixel4{255, 255, 255, -1}));
    }

    std::optional<ScopedTexture<Texture2D>> m_Holder; // made once the object model runs
    Texture2D* m_Texture = nullptr;
};

// A 2x1 PNG of one colour type; its left pixel must load as ARGB leftARGB.
struct PNGCase
{
    const char* name;
    TestPNGDescription png;
    Pixel4 leftARGB;
    Pixel4 rightARGB;
};

// Rows are given as packed file bytes, and the expected pixels are in the order PixelAt returns
// for ARGB32, alpha first. Grey is copied to all three colours, and types without transparency get
// alpha 255.
std::vector<PNGCase> PNGCases()
{
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}};
    // Pixels under 8 bits are packed from the high bits down: 0x40 is 01000000, so the 1-bit
    // pixels are 0 and 1, which widen to 0 and 255, and 0x10 is 00 01 00 00, so the 2-bit palette
    // indices are 0 and 1. Of 16-bit samples the high byte remains, 0x1234 giving 0x12. The
    // one-entry transparency list covers palette index 0 only, so index 1 stays opaque.
    return {
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {{40, 220}}}, {255, 40, 40, 40}, {255, 220, 220, 220}},
        {"grey 1", {2, 1, PNG_COLOR_TYPE_GRAY, 1, {{0x40}}}, {255, 0, 0, 0}, {255, 255, 255, 255}},
        {"grey 16",
         {2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xAB, 0xCD}}},
         {255, 0x12, 0x12, 0x12},
         {255, 0xAB, 0xAB, 0xAB}},
        {"grey alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{50, 60, 70, 80}}},
         {60, 50, 50, 50},
         {80, 70, 70, 70}},
        {"rgb 8", {2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}}}, {255, 1, 2, 3}, {255, 4, 5, 6}},
        {"rgb 16",
         {2, 1, PNG_COLOR_TYPE_RGB, 16, {{1, 0, 2, 0, 3, 0, 250, 0, 251, 0, 252, 0}}},
         {255, 1, 2, 3},
         {255, 250, 251, 252}},
        {"rgba 8", {2, 1, PNG_COLOR_TYPE_RGBA, 8, {{1, 2, 3, 4, 5, 6, 7, 8}}}, {4, 1, 2, 3}, {8, 5, 6, 7}},
        {"palette tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, palette, {128}},
         {128, 10, 20, 30},
         {255, 200, 100, 50}},
        {"palette 2 bit",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 2, {{0x10}}, palette},
         {255, 10, 20, 30},
         {255, 200, 100, 50}},
    };
}

TEST_F(ImageDecodingTests, EveryPNGColourTypeLoadsAsARGB32)
{
    for (const PNGCase& test : PNGCases())
    {
        // The same texture takes every case in turn, so a load must also replace what the previous
        // one left.
        ASSERT_TRUE(Load(WriteTestPNG(test.png), kImageLoadUncompressed)) << test.name;
        ASSERT_EQ(m_Texture->GetTextureFormat(), kTexFormatARGB32) << test.name;
        EXPECT_EQ(PixelAt(0, 0), test.leftARGB) << test.name;
        EXPECT_EQ(PixelAt(1, 0), test.rightARGB) << test.name;
    }
}

TEST_F(ImageDecodingTests, GreyTransparencyChunkKeysOutItsValue)
{
    TestPNGDescription png{2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 9}}};
    std::vector<UInt8> bytes;
    {
        png_color_16 key = {};
        // Equals the right pixel's sample, so that pixel alone turns transparent; its grey of 9 is
        // kept under alpha 0.
        key.gray = 9;
        png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(writer);
        // Sends libpng's output to the byte vector instead of a file, which has to be in place
        // before the first write below.
        png_set_write_fn(writer, &bytes, AppendTestPNGBytes, FlushTestPNG);
        png_set_IHDR(writer, info, 2, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // A grey image has one key value and no alpha list, hence the null and 0. It must be set
        // before png_write_info, which writes the chunks that precede the pixel data.
        png_set_tRNS(writer, info, nullptr, 0, &key);
        png_write_info(writer, info);
        png_write_row(writer, png.rows[0].data());
        png_write_end(writer, info);
        png_destroy_write_struct(&writer, &info);
    }
    ASSERT_TRUE(Load(bytes, kImageLoadUncompressed));
    EXPECT_EQ(PixelAt(0, 0), (Pixel4{255, 7, 7, 7}));
    EXPECT_EQ(PixelAt(1, 0), (Pixel4{0, 9, 9, 9}));
}

TEST_F(ImageDecodingTests, TopLeftOfTheFileIsTheTopRowOfTheTexture)
{
    // An interlaced file delivers its pixels over several passes, and the result must be the same
    // as for a plain one.
    for (bool interlaced : {false, true})
    {
        TestPNGDescription png{2, 2, PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 9, 9, 9}}};
        png.interlaced = interlaced;
        ASSERT_TRUE(Load(WriteTestPNG(png), kImageLoadUncompressed));
        // The file's first row, red and green, is expected at y = 1, because row 0 of the texture
        // is the bottom.
        EXPECT_EQ(PixelAt(0, 1), (Pixel4{255, 255, 0, 0}));
        EXPECT_EQ(PixelAt(1, 1), (Pixel4{255, 0, 255, 0}));
        EXPECT_EQ(PixelAt(0, 0), (Pixel4{255, 0, 0, 255}));
        EXPECT_EQ(PixelAt(1, 0), (Pixel4{255, 9, 9, 9}));
    }
}

TEST_F(ImageDecodingTests, GammaChunkCorrectsToAScreenGammaOfTwo)
{
    TestPNGDescription png{1, 1, PNG_COLOR_TYPE_GRAY, 8, {{128}}};
    // With a file gamma of 1 and a screen gamma of 2 the exponent is 1 / (1 * 2). The sample 128
    // then gives 255 * 0.709, about 180.7.
    png.gamma = 1.0;
    ASSERT_TRUE(Load(WriteTestPNG(png), kImageLoadUncompressed));
    // 128/255 raised to 1/2, within one step of rounding.
    EXPECT_NEAR(PixelAt(0, 0)[1], 180, 1);
}

TEST_F(ImageDecodingTests, PNGInHighQualityModeBecomesDXT5FromOpaquePixels)
{
    TestPNGDescription png{4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<std::vector<UInt8>>(4)};
    // The four rows start empty, and each receives four green pixels, 12 bytes.
    for (std::vector<UInt8>& row : png.rows)
        for (int x = 0; x < 4; ++x)
            row.insert(row.end(), {0, 255, 0});
    ASSERT_TRUE(Load(WriteTestPNG(png), kImageLoadDXTHighQuality));
    ASSERT_EQ(m_Texture->GetTextureFormat(), kTexFormatDXT5);
    for (const ColorRGBA32& pixel : DecodedBlocks())
    {
        // Exact comparison works because pure green lies on the 5:6:5 grid: 63 widens to 255 and 0
        // stays 0. The source has no alpha, so 255 must have been filled in before compression.
        EXPECT_EQ(pixel.a, 255);
        EXPECT_EQ(pixel.g, 255);
        EXPECT_EQ(pixel.r, 0);
    }
}

TEST_F(ImageDecodingTests, CompressedLoadFallsBackToPixelsWithoutDeviceSupport)
{
    // The load still succeeds; only the format differs from what the mode asked for.
    GetGraphicsCaps().hasDXTCompression = false;
    ASSERT_TRUE(Load(WriteTestPNG({1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}}), kImageLoadDXT));
    EXPECT_EQ(m_Texture->GetTextureFormat(), kTexFormatARGB32);
}

TEST_F(ImageDecodingTests, MippedTextureGetsEveryDXTLevelCompressed)
{
    // The 2x2 size is replaced by the load, but having mip maps carries over, which gives the 8x8
    // image levels of 8, 4, 2 and 1.
    ASSERT_TRUE(m_Texture->InitTexture(2, 2, kTexFormatDXT5, kTextureInitMipMapFlag, 1));
    TestPNGDescription png{8, 8, PNG_COLOR_TYPE_GRAY, 8,
                           std::vector<std::vector<UInt8>>(8, std::vector<UInt8>(8, 100))};
    ASSERT_TRUE(Load(WriteTestPNG(png), kImageLoadDXT));
    ASSERT_TRUE(m_Texture->HasMipMap());
    ASSERT_EQ(m_Texture->GetMipmapCount(), 4);
    // The smallest level, 1x1, decodes to the same grey.
    const UInt8* last = m_Texture->GetRawImageData() + CalculateImageSize(8, 8, kTexFormatDXT5) +
                        CalculateImageSize(4, 4, kTexFormatDXT5) + CalculateImageSize(2, 2, kTexFormatDXT5);
    ColorRGBA32 pixels[16];
    // Even a 1x1 level is one full block, so the output needs room for 4x4 pixels.
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT5, 1, 1, last, 4, 4, pixels));
    EXPECT_NEAR(pixels[0].r, 100, 4);
    EXPECT_EQ(pixels[0].a, 255);
}

TEST_F(ImageDecodingTests, TextureOfTheDecodedSizeAndFormatKeepsItsSettings)
{
    ASSERT_TRUE(m_Texture->InitTexture(1, 1, kTexFormatARGB32, 0, 1));
    m_Texture->SetIsReadable(true);
    // Size, format and mip setting already match the image, so the pixels must land in the
    // existing storage and the pointer must not change.
    const UInt8* storage = m_Texture->GetRawImageData();
    ASSERT_TRUE(Load(WriteTestPNG({1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}}), kImageLoadUncompressed));
    EXPECT_EQ(m_Texture->GetRawImageData(), storage);
    EXPECT_FALSE(m_Texture->HasMipMap());
    EXPECT_EQ(PixelAt(0, 0), (Pixel4{255, 1, 2, 3}));
}

TEST_F(ImageDecodingTests, JPEGLoadsAsRGB24AndGreyAsOpaqueDXT1)
{
    std::vector<UInt8> colour;
    // One flat colour keeps JPEG's losses down to a few steps, which the tolerance of 3 allows
    // for.
    for (int i = 0; i < 16 * 16; ++i)
        colour.insert(colour.end(), {200, 40, 90});
    ASSERT_TRUE(Load(WriteTestJPEG(16, 16, 3, colour), kImageLoadUncompressed));
    ASSERT_EQ(m_Texture->GetTextureFormat(), kTexFormatRGB24);
    const Pixel4 pixel = PixelAt(5, 5);
    EXPECT_NEAR(pixel[0], 200, 3);
    EXPECT_NEAR(pixel[1], 40, 3);
    EXPECT_NEAR(pixel[2], 90, 3);

    ASSERT_TRUE(Load(WriteTestJPEG(8, 8, 1, std::vector<UInt8>(64, 77), true), kImageLoadDXT));
    ASSERT_EQ(m_Texture->GetTextureFormat(), kTexFormatDXT1);
    for (const ColorRGBA32& decoded : DecodedBlocks())
    {
        EXPECT_EQ(decoded.a, 255);
        // Red and blue both have 5 bits and must agree exactly for grey. Green has 6 and may round
        // differently, so it is not compared.
        EXPECT_EQ(decoded.r, decoded.b);
        EXPECT_NEAR(decoded.r, 77, 4);
    }
}

TEST_F(ImageDecodingTests, JPEGRowsAreFlippedIntoTheTexture)
{
    std::vector<UInt8> grey(16 * 16, 0);
    // The edge falls after row 8, on a border of JPEG's 8x8 blocks, so every block is flat and the
    // two halves do not bleed into each other.
    std::fill(grey.begin(), grey.begin() + 16 * 8, UInt8(255)); // top half white
    ASSERT_TRUE(Load(WriteTestJPEG(16, 16, 1, grey), kImageLoadUncompressed));
    EXPECT_GT(PixelAt(0, 15)[0], 240);
    EXPECT_LT(PixelAt(0, 0)[0], 15);
}

TEST_F(ImageDecodingTests, TruncatedJPEGDecodesItsRowsWithTheLibraryWarning)
{
    // Smooth vertical stripes, so the scan data outweighs the header.
    std::vector<UInt8> samples(64 * 64);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = UInt8((i % 64) * 4);
    std::vector<UInt8> bytes = WriteTestJPEG(64, 64, 1, samples);
    bytes.resize(bytes.size() / 2);
    LogListenerCapture log;
    EXPECT_TRUE(Load(bytes, kImageLoadUncompressed));
    EXPECT_EQ(m_Texture->GetDataHeight(), 64);
    // Row 63 of the texture is the file's first row, decoded well before the cut; column 40 holds
    // 40 * 4 = 160.
    EXPECT_NEAR(PixelAt(40, 63)[0], 160, 4);
    EXPECT_TRUE(log.Contains("Premature end of JPEG file"));
}

TEST_F(ImageDecodingTests, UndecodableDataGetsTheFallbackImageAndFails)
{
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
        const char* message;
    };
    std::vector<UInt8> truncated = WriteTestPNG(
        {4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<std::vector<UInt8>>(4, std::vector<UInt8>(12, 9))});
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the pixel chunk's 4-byte
    // CRC and the last 4 bytes of its data.
    truncated.resize(truncated.size() - 20);
    std::vector<UInt8> corrupt = WriteTestPNG({1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}});
    // The signature, chunk length and chunk type fill bytes 0 to 15 and the width 16 to 19, so
    // this flips the first byte of the height and the stored CRC no longer matches.
    corrupt[20] ^= 0xFF; // inside the header chunk, under its CRC
    const std::vector<Case> cases = {
        {"neither format",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         "neither a PNG nor a JPEG"},
        {"empty", {}, "neither a PNG nor a JPEG"},
        {"CMYK JPEG", WriteTestJPEG(8, 8, 4, std::vector<UInt8>(8 * 8 * 4, 30)), "only colour and greyscale"},
        {"truncated PNG", truncated, "truncated"},
        {"corrupt PNG", corrupt, "CRC"},
        {"wide PNG", WriteTestPNG({10001, 1, PNG_COLOR_TYPE_GRAY, 8, {std::vector<UInt8>(10001, 1)}}),
         "10001x1"},
    };
    for (const Case& test : cases)
    {
        // A new capture for each case, so a message logged by an earlier one cannot satisfy the
        // checks.
        LogListenerCapture log;
        EXPECT_FALSE(Load(test.bytes, kImageLoadUncompressed)) << test.name;
        EXPECT_TRUE(log.Contains(test.message)) << test.name;
        EXPECT_TRUE(log.Contains("Could not load the image")) << test.name;
        ExpectFallbackImage();
    }
}

// Only the header of an image past the size limit: refused before any pixel storage is made.
TEST_F(ImageDecodingTests, HugeHeaderIsRefusedBeforeAllocating)
{
    // Small valid files whose headers are then given other sizes. At 4 bytes a pixel, 30000x30000
    // would need 3.6 billion bytes.
    const std::vector<UInt8> png = WriteTestPNG({1, 1, PNG_COLOR_TYPE_RGBA, 8, {{1, 2, 3, 4}}});
    const std::vector<UInt8> jpeg = WriteTestJPEG(16, 16, 3, std::vector<UInt8>(16 * 16 * 3, 90));
    const std::pair<std::vector<UInt8>, const char*> cases[] = {
        {WithPNGSize(png, 30000, 30000), "Image size 30000x30000 is not supported"},
        {WithJPEGSize(jpeg, 16, 10001), "Image size 16x10001 is not supported"},
        {WithJPEGSize(jpeg, 60000, 60000), "Image size 60000x60000 is not supported"}};
    for (const auto& [bytes, message] : cases)
    {
        // Puts back a 4x4 ARGB32 texture each round, so the fallback image found below must come
        // from this load and not from the one before.
        ASSERT_TRUE(m_Texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1));
        LogListenerCapture log;
        // The DXT mode has no effect on a refused image: the fallback is still expected as
        // uncompressed RGB24.
        EXPECT_FALSE(Load(bytes, kImageLoadDXT)) << message;
        EXPECT_TRUE(log.Contains(message)) << message;
        EXPECT_TRUE(log.Contains("Could not load the image")) << message;
        ExpectFallbackImage();
    }
}
} // namespace
