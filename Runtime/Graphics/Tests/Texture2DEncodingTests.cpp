// Texture2D::EncodeToPNG: colour types by format, top row first, and the refusals; SaveImageToPNGFile
// writing the same encoding to a file.
#include "Runtime/Graphics/ImageEncoding.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <png.h>
#include <unistd.h>

namespace
{
// Encodes small textures and images as PNG and decodes the result with libpng to compare colour
// type and pixels. Texture rows run from the bottom up and PNG rows from the top down, so the
// tests look for a pixel of texture row 0 in the last decoded row. ReadBackPNG serves both the
// texture tests and the file test.
class Texture2DEncodingTests : public TextureTestBase
{
};

// The PNG's colour type from its header, and its pixels as RGBA, top row first, read by libpng.
struct DecodedTestPNG
{
    // Stays -1 when the data is too short to hold a header, which matches no expected colour type.
    int colorType = -1;
    std::vector<UInt8> rgba;
};

DecodedTestPNG ReadBackPNG(const std::vector<UInt8>& bytes)
{
    DecodedTestPNG decoded;
    // The colour type is byte 25: after the 8-byte signature come 4 bytes each of chunk length,
    // chunk name, width and height, then 1 of bit depth.
    if (bytes.size() < 26)
        return decoded;
    decoded.colorType = bytes[25];
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return decoded;
    // libpng converts whatever the file holds to RGBA, so a file without alpha reads back with
    // 255.
    image.format = PNG_FORMAT_RGBA;
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    // Partly decoded pixels are dropped, so the callers' size checks fail instead of comparing
    // them.
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr))
        decoded.rgba.clear();
    return decoded;
}

TEST_F(Texture2DEncodingTests, FormatsChooseTheColourTypeAndTheTopRowComesFirst)
{
    struct Case
    {
        int format;
        int colorType;
        std::vector<UInt8> bottomRowBytes; // the first pixel of texture row 0
        std::vector<UInt8> bottomRowRGBA;
    };
    // Colour type 6 is RGB with alpha and 2 is RGB. The raw bytes are in memory order: ARGB32
    // starts with alpha, and the RGB565 bytes 0x00, 0xF8 form the little-endian value 0xF800,
    // which is full red.
    const std::vector<Case> cases = {
        {kTexFormatARGB32, 6, {40, 10, 20, 30}, {10, 20, 30, 40}},
        {kTexFormatAlpha8, 6, {77}, {255, 255, 255, 77}},
        {kTexFormatRGB24, 2, {10, 20, 30}, {10, 20, 30, 255}},
        {kTexFormatRGB565, 2, {0x00, 0xF8}, {255, 0, 0, 255}},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(2, 2, test.format, 0, 1));
        ImageReference image;
        ASSERT_TRUE(texture->GetWriteImageReference(&image, 0, 0));
        // Writes the raw bytes straight into row 0, so no pixel setter converts them on the way.
        std::copy(test.bottomRowBytes.begin(), test.bottomRowBytes.end(), image.GetRowPtr(0));
        std::vector<UInt8> bytes;
        ASSERT_TRUE(texture->EncodeToPNG(bytes)) << test.format;
        const DecodedTestPNG decoded = ReadBackPNG(bytes);
        EXPECT_EQ(decoded.colorType, test.colorType) << test.format;
        // Two by two pixels of 4 bytes make 16; the top row takes bytes 0 to 7, so the bottom
        // row's first pixel is bytes 8 to 11.
        ASSERT_EQ(decoded.rgba.size(), 16u) << test.format;
        // Texture row 0 is the file's second (bottom) row.
        EXPECT_EQ(std::vector<UInt8>(decoded.rgba.begin() + 8, decoded.rgba.begin() + 12), test.bottomRowRGBA)
            << test.format;
    }
}

TEST_F(Texture2DEncodingTests, RefusesCompressedAndEmptyTextures)
{
    ScopedTexture<Texture2D> compressed;
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatDXT1, 0, 1));
    std::vector<UInt8> bytes;
    LogListenerCapture log;
    EXPECT_FALSE(compressed->EncodeToPNG(bytes));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));

    // InitTexture is never called on this one, so it has no image to refer to.
    ScopedTexture<Texture2D> empty;
    EXPECT_FALSE(empty->EncodeToPNG(bytes));
    EXPECT_TRUE(log.Contains("Unable to retrieve image reference"));
}

// A file that cannot be opened gives an empty vector, so the caller's comparison fails.
std::vector<UInt8> ReadTestFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<UInt8>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(SaveImageToPNGFileTests, WritesTheEncodedImageAndRefusesWhatCannotBeEncodedOrWritten)
{
    Image image(3, 2, kTexFormatRGB24);
    image.GetRowPtr(1)[0] = 200; // the top row's first red
    std::vector<UInt8> expected;
    ASSERT_TRUE(ConvertImageToPNGBuffer(image, expected));

    // The process ID keeps test runs going on at the same time from sharing a file.
    const std::string path = "/tmp/saveimage" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(SaveImageToPNGFile(image, path.c_str()));
    const std::vector<UInt8> written = ReadTestFile(path);
    // Removed before the checks, so a failure leaves no file behind and the later access check
    // starts without one.
    std::remove(path.c_str());
    EXPECT_EQ(written, expected);
    const DecodedTestPNG decoded = ReadBackPNG(written);
    EXPECT_EQ(decoded.colorType, 2);
    ASSERT_EQ(decoded.rgba.size(), 24u);
    EXPECT_EQ(decoded.rgba[0], 200);

    // An image without pixels is not encoded, and nothing is written.
    EXPECT_FALSE(SaveImageToPNGFile(ImageReference(), path.c_str()));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(SaveImageToPNGFile(image, "/tmp/no-such-folder-for-png/x.png"));
}
} // namespace
