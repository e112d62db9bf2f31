// Texture3D: storage rules, level access as 2D images, the upload, and the stored form.
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstring>
#include <vector>

namespace
{
// Checks Texture3D with the same recording device and stored-data helpers as the 2D tests. Storage
// is one block with the levels one after another, each halved in width, height and depth, and the
// expected byte counts follow from that. Pixel access treats a level as one tall image with its
// slices stacked. Uploads depend on the has3DTextures cap, so tests that look for an upload, or
// for its absence, set the cap first.
class Texture3DTests : public TextureTestBase
{
};
} // namespace

TEST_F(Texture3DTests, StorageHoldsEveryLevelZeroed)
{
    ScopedTexture<Texture3D> texture;
    ASSERT_TRUE(texture->InitTexture(16, 16, 16, kTexFormatARGB32, false));
    EXPECT_EQ(texture->GetDataSize(), 16384u);
    ASSERT_TRUE(texture->InitTexture(16, 16, 16, kTexFormatARGB32, true));
    // 16 * 16 * 16 * 4 = 16384 for level 0, then 2048, 256, 32 and 4 for the sides 8, 4, 2 and 1:
    // 18724 bytes in 5 levels.
    EXPECT_EQ(texture->GetDataSize(), 18724u);
    EXPECT_EQ(texture->CountMipmaps(), 5);
    // Reads 4 bytes beyond the reported size, so the storage has to be longer than GetDataSize and
    // zeroed to that point.
    EXPECT_EQ(std::vector<UInt8>(texture->GetImageData(), texture->GetImageData() + 18724 + 4),
              std::vector<UInt8>(18724 + 4, 0));
}

TEST_F(Texture3DTests, InitTextureRefusesOtherSizesAndFormats)
{
    ScopedTexture<Texture3D> texture;
    // 4 * 4 * 4 pixels of one byte give the 64 bytes that must still be there after each refusal
    // below.
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatAlpha8, false));
    struct Case
    {
        int width, height, depth, format;
        const char* message;
    };
    // A side of 0 is refused with the power-of-two message. The last three have valid sides and
    // fail on the byte count, so that count has to be worked out in more than 32 bits: 1024 * 1024
    // * 1024 * 4 would wrap to 0.
    const Case cases[] = {
        {16, 16, 12, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {0, 16, 16, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {16, 16, 16, kTexFormatDXT1, "Invalid texture foramt for Texture3D"},
        {16, 16, 16, 0, "Invalid texture foramt for Texture3D"},
        {2048, 16, 16, kTexFormatARGB32, "Texture3D has out of range widht / height / depth"},
        // Sides in range whose bytes are not: 2^31 (past an int), 4 GiB (0 in 32 bits) and 16 GiB.
        {1024, 1024, 512, kTexFormatARGB32, "Texture3D has out of range widht / height / depth"},
        {1024, 1024, 1024, kTexFormatARGB32, "Texture3D has out of range widht / height / depth"},
        {1024, 1024, 1024, kTexFormatARGBFloat, "Texture3D has out of range widht / height / depth"},
    };
    for (const Case& c : cases)
    {
        LogListenerCapture log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(texture->GetDataSize(), 64u);
    }
}

TEST_F(Texture3DTests, LevelsReadAndWriteAsImagesOfStackedSlices)
{
    ScopedTexture<Texture3D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 8, 8, kTexFormatRGBA32, true));
    std::vector<ColorRGBAf> colors(64);
    // Steps of 1 / 255 fall exactly on byte values, so pixel i stores i in its red byte and reads
    // back as the same float.
    for (int i = 0; i < 64; ++i)
        colors[i] = ColorRGBAf(i / 255.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(texture->SetPixels(colors.data(), 64, 1));
    // Level 1 starts after the 8x8x8 level and is 4 columns by 4x4 rows.
    EXPECT_EQ(texture->GetImageData()[8 * 8 * 8 * 4 + 5 * 4], 5);
    // 9 is a value no stored pixel can give, so an entry that GetPixels leaves unwritten fails the
    // comparison.
    std::vector<ColorRGBAf> read(64, ColorRGBAf(9.0f, 9.0f, 9.0f, 9.0f));
    ASSERT_TRUE(texture->GetPixels(read.data(), 1));
    EXPECT_EQ(read, colors);

    LogListenerCapture log;
    // Sides of 8 give levels 0 to 3, so 4 is the first invalid one.
    EXPECT_FALSE(texture->GetPixels(read.data(), 4));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
    // Level 1 holds 4 * 4 * 4 = 64 pixels; 63 is one too few.
    EXPECT_FALSE(texture->SetPixels(colors.data(), 63, 1));
    EXPECT_TRUE(log.Contains("Array size must be at least width*height"));
    EXPECT_TRUE(texture->GetPixels(nullptr, 0));

    ScopedTexture<Texture3D> empty;
    EXPECT_FALSE(empty->GetPixels(read.data(), 0));
    EXPECT_TRUE(log.Contains("Texture has no data"));
}

TEST_F(Texture3DTests, UploadsOnlyWhereTheDeviceHasVolumeTextures)
{
    ScopedTexture<Texture3D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 2, 2, kTexFormatAlpha8, false));
    // A byte other than zero makes the CRC differ from that of freshly zeroed storage.
    texture->GetImageData()[3] = 77;
    GetGraphicsCaps().has3DTextures = false;
    m_Device.ClearLog();
    texture->Apply(false);
    EXPECT_EQ(m_Device.CountCalls("UploadTexture3D("), 0);

    GetGraphicsCaps().has3DTextures = true;
    texture->Apply(false);
    char line[128];
    snprintf(line, sizeof(line), "UploadTexture3D(%u, 16 bytes crc %08x, 4, 2, 2, 1, 1, 1)",
             texture->GetTextureID(), CRCDone(CRCFeed(CRCBegin(), texture->GetImageData(), 16)));
    // The log was not cleared between the two Apply calls. Finding the upload at the front
    // therefore also shows that the call without volume support logged nothing before it.
    EXPECT_EQ(m_Device.GetLog().front(), line);
}

TEST_F(Texture3DTests, StoredFormReadsBackAndRefusesDataThatDoesNotAddUp)
{
    // Set here so that a missing upload in the corruption checks means the data was refused, not
    // that the device lacks volume textures.
    GetGraphicsCaps().has3DTextures = true;
    ScopedTexture<Texture3D> source;
    source->SetName("Volume");
    // 4 * 4 * 2 * 3 = 96 bytes, then 12 for 2 x 2 x 1 and 3 for 1 x 1 x 1: 111 in all. The depth
    // stays at 1 while the other sides go on halving.
    ASSERT_TRUE(source->InitTexture(4, 4, 2, kTexFormatRGB24, true));
    for (UInt32 i = 0; i < source->GetDataSize(); ++i)
        source->GetImageData()[i] = UInt8(i * 5);
    const std::vector<UInt8> pixels(source->GetImageData(), source->GetImageData() + source->GetDataSize());
    {
        StoredData stored = WriteStoredData(*source);
        ScopedTexture<Texture3D> read;
        SafeReadStoredData(stored.tree, stored.bytes, *read);
        EXPECT_EQ(read->GetDepth(), 2);
        EXPECT_TRUE(read->HasMipMap());
        EXPECT_EQ(std::vector<UInt8>(read->GetImageData(), read->GetImageData() + read->GetDataSize()),
                  pixels);
    }
    {
        ScopedTexture<Texture3D> read;
        ReadValue<true>(WriteValue<true>(*source), *read);
        EXPECT_EQ(std::vector<UInt8>(read->GetImageData(), read->GetImageData() + read->GetDataSize()),
                  pixels);
    }

    const dynamic_array<UInt8> valid = WriteValue<false>(*source);
    // The width follows the name: its length and six characters, aligned.
    const size_t widthOffset = 12;
    SInt32 width;
    std::memcpy(&width, valid.data() + widthOffset, 4);
    ASSERT_EQ(width, 4);
    // Depth is at 8 and format at 12 from the width. A depth of 4 is a valid size, but needs 192 +
    // 24 + 3 = 219 bytes where 111 are stored, so it is refused by the byte count.
    const std::vector<StoredTextureCorruption> corruptions = {
        {widthOffset + 12, kTexFormatDXT5, "Texture 'Volume' has an invalid texture format (12)"},
        {widthOffset + 8, 4096, "Texture 'Volume' has an out of range size (4 x 4 x 4096)"},
        {widthOffset + 8, 4, "Texture 'Volume' has 111 bytes of image data where 219 are needed"},
    };
    ExpectCorruptStoredTexturesRefused<Texture3D>(m_Device, valid, corruptions, "UploadTexture3D(",
                                                  [](Texture3D& texture)
                                                  { return texture.GetImageData() != nullptr; });
}
