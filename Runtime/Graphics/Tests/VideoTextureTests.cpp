// VideoTexture: sizes of its buffer and device texture, the refused sizes, frame upload with padding,
// the YUV conversion, and the process-wide list the player loop walks.
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Graphics/YUVConversion.h"
#include "Runtime/Image/Image.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Drives VideoTexture through a counting subclass, and ConvertYUV420ToARGB directly on small
// planes. The texture tests set the device's size support, call InitVideoMemory and UploadFrame,
// and read the result from the recorded calls and from the frame buffer through PixelAt. The
// conversion tests need no device and compare pixels with values worked out from the integer
// formulas. Frame buffers hold four bytes per pixel in the order alpha, red, green, blue, and the
// converter writes the picture's bottom row first. TestVideoTexture has to be registered as a
// class before Object::Produce can create it.
enum
{
    CLASS_TestVideoTexture = 7 // an ID the player leaves free
};

// Counts its updates and reloads.
class TestVideoTexture : public VideoTexture
{
    REGISTER_DERIVED_CLASS(TestVideoTexture, VideoTexture)
public:
    TestVideoTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    // Neither this nor ReloadToGfxDevice calls the base class, so the counters show exactly which
    // calls the process-wide functions made.
    void Update() override { ++updates; }
    void ReloadToGfxDevice() override { ++reloads; }

    int updates = 0;
    int reloads = 0;
};
IMPLEMENT_CLASS(TestVideoTexture)

namespace
{
void RecordVideoTextureTestClasses()
{
    RegisterClass_TestVideoTexture();
}
RECORD_TEST_CLASSES(RecordVideoTextureTestClasses);

class VideoTextureTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        // The base saves the capabilities first; changing the limit before that would save the
        // changed value and leak it into later tests.
        TextureTestBase::SetUp();
        GetGraphicsCaps().maxTextureSize = 4096;
    }
};

// The colour bytes of pixel (x, y) of a frame buffer of the given width.
std::vector<int> PixelAt(const UInt8* buffer, int width, int x, int y)
{
    // Rows follow each other without gaps, so the width must be that of the buffer, padding
    // included, and not that of the picture. In a buffer 4 wide, pixel (2, 1) starts at byte (4 +
    // 2) * 4 = 24.
    const UInt8* p = buffer + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}
} // namespace

TEST_F(VideoTextureTests, BufferAndTextureSizesFollowTheDevicesSupport)
{
    const struct
    {
        int npot, width, height;
        int textureWidth, textureHeight, bufferWidth, bufferHeight;
    } kCases[] = {
        {0, 320, 240, 512, 256, 321, 241},
        {2, 320, 240, 320, 240, 320, 240}, // no padding column or row
        {2, 319, 239, 319, 239, 319, 239},
        {0, 512, 256, 512, 256, 512, 256}, // a power of two already: no room to pad
    };
    for (const auto& c : kCases)
    {
        // Has to be set before InitVideoMemory, which chooses the sizes from it.
        GetGraphicsCaps().npotSupport = c.npot;
        ScopedTexture<TestVideoTexture> texture;
        m_Device.ClearLog();
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(c.textureWidth, texture->GetTextureWidth()) << c.width;
        EXPECT_EQ(c.textureHeight, texture->GetTextureHeight()) << c.width;
        EXPECT_EQ(c.bufferWidth, texture->GetBufferWidth()) << c.width;
        EXPECT_EQ(c.bufferHeight, texture->GetBufferHeight()) << c.width;
        EXPECT_EQ(c.width, texture->GetDataWidth());
        EXPECT_TRUE(texture->DidUpdateThisFrame());
        EXPECT_EQ(1, m_Device.CountCalls("UploadTexture2D("));
        EXPECT_EQ(1, m_Device.CountCalls("SetTextureParams("));
        // The last picture pixel of the first row starts out as opaque black.
        EXPECT_EQ(std::vector<int>({255, 0, 0, 0}), PixelAt(texture->GetFrameBuffer(), c.bufferWidth, c.width - 1, 0));
    }
    GetGraphicsCaps().npotSupport = 0;
    ScopedTexture<TestVideoTexture> texture;
    texture->InitVideoMemory(320, 240);
    // The share of the texture the picture covers: 320 / 512 = 0.625 and 240 / 256 = 0.9375.
    EXPECT_FLOAT_EQ(0.625f, texture->GetUVScale().x);
    EXPECT_FLOAT_EQ(0.9375f, texture->GetUVScale().y);
}

TEST_F(VideoTextureTests, PicturesPastTheLargestTextureAreRefused)
{
    ScopedTexture<TestVideoTexture> texture;
    LogListenerCapture log;
    // One pixel past the 4096 set in SetUp. A refused size leaves no frame buffer, and the later
    // upload and image extraction must cope with that.
    texture->InitVideoMemory(4097, 16);
    EXPECT_TRUE(log.Contains("Video of 4097 x 16 pixels is larger than the largest texture (4096)"));
    EXPECT_EQ(nullptr, texture->GetFrameBuffer());
    m_Device.ClearLog();
    texture->UploadFrame();
    EXPECT_EQ(0, m_Device.CountCalls("UploadTextureSubData2D("));
    ImageReference destination;
    EXPECT_FALSE(texture->ExtractImage(&destination));
}

TEST_F(VideoTextureTests, AFrameIsOneSubImageUploadWithItsEdgeCopiedIntoThePadding)
{
    GetGraphicsCaps().npotSupport = 0;
    ScopedTexture<TestVideoTexture> texture;
    texture->InitVideoMemory(3, 3); // texture 4 x 4, buffer 4 x 4
    UInt8* buffer = texture->GetFrameBuffer();
    // Gives each of the 64 bytes its own value, so equal pixels further down can only come from
    // the edge copy.
    for (int i = 0; i < 16 * 4; ++i)
        buffer[i] = UInt8(i);
    m_Device.ClearLog();
    // InitVideoMemory has already marked the texture as updated. This call clears the mark, even
    // though the texture is not playing, so the check after UploadFrame proves something.
    UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    texture->UploadFrame();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    // The whole log is compared, so UpdateVideoTextures made no device call either. The 64 bytes
    // are 4 x 4 pixels of 4 bytes, padding included.
    EXPECT_EQ(std::vector<std::string>({"UploadTextureSubData2D(" + std::to_string(texture->GetTextureID()) +
                                        ", 64 bytes, 0, 0, 0, 4, 4, 5, 0)"}),
              m_Device.GetLog());
    EXPECT_EQ(PixelAt(buffer, 4, 2, 1), PixelAt(buffer, 4, 3, 1)); // the last column repeated
    EXPECT_EQ(PixelAt(buffer, 4, 1, 2), PixelAt(buffer, 4, 1, 3)); // the last row repeated
    // The corner belongs to both the padding column and the padding row, and must end up as the
    // picture's last pixel.
    EXPECT_EQ(PixelAt(buffer, 4, 2, 2), PixelAt(buffer, 4, 3, 3));
}

TEST(YUVConversion, StudioRangeLumaAndAlphaKept)
{
    // Y 16, 235, 255 and 128 with neutral chroma; a 2 x 2 picture, so one chroma sample.
    const UInt8 luma[4] = {16, 235, 255, 128};
    const UInt8 u[1] = {128}, v[1] = {128};
    YUVPicture picture;
    picture.y = luma;
    picture.u = u;
    picture.v = v;
    picture.width = picture.height = 2;
    picture.yStride = 2;
    picture.chromaStride = 1;
    // 77 is an arbitrary alpha that must survive, as the conversion writes only the three colour
    // bytes.
    std::vector<UInt8> buffer(2 * 2 * 4, 77);
    ConvertYUV420ToARGB(picture, buffer.data(), 2, 2);
    // Bottom row first: image row 0 is buffer row 1.
    EXPECT_EQ(std::vector<int>({77, 0, 0, 0}), PixelAt(buffer.data(), 2, 0, 1));
    // Luma 235 gives (298 * 235 - 4768) >> 8 = 254, not 255. Luma 255 gives 278, which is clamped
    // to 255.
    EXPECT_EQ(std::vector<int>({77, 254, 254, 254}), PixelAt(buffer.data(), 2, 1, 1));
    EXPECT_EQ(std::vector<int>({77, 255, 255, 255}), PixelAt(buffer.data(), 2, 0, 0));
    // Pure red in studio range (Y 81, U 90, V 240): 75 + 179 = 254 red by the integer tables.
    const UInt8 red[4] = {81, 81, 81, 81}, redU[1] = {90}, redV[1] = {240};
    picture.y = red;
    picture.u = redU;
    picture.v = redV;
    ConvertYUV420ToARGB(picture, buffer.data(), 2, 2);
    // Green comes to 75 + 15 - 91 = -1 and blue to 75 - 77 = -2, so both are clamped to 0.
    EXPECT_EQ(std::vector<int>({77, 254, 0, 0}), PixelAt(buffer.data(), 2, 1, 0));
}

TEST(YUVConversion, ChromaIsReadByItsPlanesOwnSubsampling)
{
    // A 2 x 2 picture whose chroma is red in the top row's samples and blue in the bottom row's, where
    // the plane has them: 4:2:0 has one sample for all four pixels, 4:2:2 one per row, 4:4:4 one per pixel.
    const UInt8 luma[4] = {81, 81, 81, 81};
    const struct
    {
        int shiftX, shiftY, stride;
        std::vector<UInt8> u, v;
        // The blue samples have V 110, which adds (409 * 110 - 52224) >> 8 = -29 to the luma part
        // of 75, leaving 46 red. With 4:2:0 the single red sample serves both rows, hence 254
        // twice.
        int bottomRed, topRed; // red of image row 1 and row 0 (buffer rows 0 and 1), first column
    } kCases[] = {
        {1, 1, 1, {90}, {240}, 254, 254},
        {1, 0, 1, {90, 240}, {240, 110}, 46, 254},
        {0, 0, 2, {90, 90, 240, 240}, {240, 240, 110, 110}, 46, 254},
    };
    for (const auto& c : kCases)
    {
        YUVPicture picture;
        picture.y = luma;
        picture.u = c.u.data();
        picture.v = c.v.data();
        picture.width = picture.height = 2;
        picture.yStride = 2;
        // The stride counts samples in a chroma row: 1 when two pixels share a sample across, 2
        // when each pixel has its own.
        picture.chromaStride = c.stride;
        picture.chromaShiftX = c.shiftX;
        picture.chromaShiftY = c.shiftY;
        std::vector<UInt8> buffer(16, 0);
        ConvertYUV420ToARGB(picture, buffer.data(), 2, 2);
        EXPECT_EQ(c.topRed, PixelAt(buffer.data(), 2, 0, 1)[1]) << c.shiftX << c.shiftY;
        EXPECT_EQ(c.bottomRed, PixelAt(buffer.data(), 2, 0, 0)[1]) << c.shiftX << c.shiftY;
        // Both columns have the same chroma in each layout, so a difference would mean that a
        // sample was taken from the wrong place.
        EXPECT_EQ(PixelAt(buffer.data(), 2, 0, 0), PixelAt(buffer.data(), 2, 1, 0)) << c.shiftX << c.shiftY;
    }
}

// Every pixel of pictures with samples over the whole byte range, an odd offset and a width that is not
// a multiple of the blocks wide rows are converted in, against the integer formulas themselves.
TEST(YUVConversion, EveryPixelFollowsTheIntegerFormulas)
{
    const int width = 53, height = 7, xOffset = 1, yOffset = 1, stride = 60;
    // The planes have one row more than the picture because reading starts at yOffset. The chroma
    // planes are as large as the luma plane, which is enough for the pass with one chroma row per
    // picture row.
    std::vector<UInt8> luma(stride * (height + yOffset)), u(stride * (height + yOffset)), v(u.size());
    for (size_t i = 0; i < luma.size(); ++i)
    {
        // The products wrap at 256, which spreads the samples over the byte range, and the
        // different factors keep the three planes from moving together.
        luma[i] = UInt8(i * 37 + i / 7);
        u[i] = UInt8(i * 101 + 3);
        v[i] = UInt8(i * 59 + i / 3);
    }
    auto clamp = [](int value) { return std::clamp(value, 0, 255); };
    for (const int shiftY : {1, 0})
    {
        YUVPicture picture;
        picture.y = luma.data();
        picture.u = u.data();
        picture.v = v.data();
        picture.width = width;
        picture.height = height;
        picture.yStride = picture.chromaStride = stride;
        picture.xOffset = xOffset;
        picture.yOffset = yOffset;
        picture.chromaShiftY = shiftY;
        std::vector<UInt8> buffer(width * height * 4, 77);
        ConvertYUV420ToARGB(picture, buffer.data(), width, height);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
            {
                const int y = luma[(yOffset + row) * stride + xOffset + x];
                // The offset is added before halving, so with an offset of 1 the first pixel reads
                // chroma column 0 and the second already reads column 1. Halving first would shift
                // the colours against the luma.
                const int chroma = ((yOffset + row) >> shiftY) * stride + ((xOffset + x) >> 1);
                const int l = (298 * y - 4768) >> 8;
                // The constant is 409 * 128 less 128, half of the divisor 256, so a neutral sample
                // of 128 gives 128 >> 8 = 0. The green and blue constants are built the same way.
                const int red = clamp(l + ((409 * v[chroma] - 52224) >> 8));
                const int green =
                    clamp(l - ((100 * u[chroma] - 12672) >> 8) - ((208 * v[chroma] - 26496) >> 8));
                const int blue = clamp(l + ((516 * u[chroma] - 65920) >> 8));
                // Stops at the first wrong pixel instead of reporting hundreds. The row is flipped
                // because picture row 0 is the last one in the buffer.
                ASSERT_EQ(std::vector<int>({77, red, green, blue}),
                          PixelAt(buffer.data(), width, x, height - 1 - row))
                    << x << ", " << row << " (rows per chroma row: " << (1 << shiftY) << ")";
            }
    }
}

TEST(YUVConversion, OddSizesAndSmallBuffersWriteNothingOutside)
{
    const int width = 319, height = 239;
    // An odd size needs chroma rounded up: 319 x 239 pixels use 160 x 120 samples.
    std::vector<UInt8> luma(320 * 240, 200), chroma(160 * 120, 128);
    YUVPicture picture;
    picture.y = luma.data();
    picture.u = picture.v = chroma.data();
    picture.width = width;
    picture.height = height;
    picture.yStride = 320;
    picture.chromaStride = 160;
    // The first buffer fits the picture exactly; the second, 100 x 50, is smaller in both
    // directions, so the conversion must stop at the buffer's edges.
    for (const int bufferWidth : {319, 100})
    {
        const int bufferHeight = bufferWidth == 319 ? 239 : 50;
        const size_t bytes = size_t(bufferWidth) * bufferHeight * 4;
        // The 64 extra bytes are a guard zone that shows any write past the end.
        std::vector<UInt8> buffer(bytes + 64, 0xAB);
        ConvertYUV420ToARGB(picture, buffer.data(), bufferWidth, bufferHeight);
        EXPECT_EQ(std::vector<UInt8>(64, 0xAB), std::vector<UInt8>(buffer.begin() + bytes, buffer.end()));
        // This is the green byte of the last pixel. Luma 200 with neutral chroma gives 214, which
        // differs from the fill value 0xAB (171).
        EXPECT_NE(0xAB, buffer[bytes - 2]); // the top right pixel is written
        EXPECT_EQ(0xAB, buffer[0]);         // alpha left as it was
    }
    std::vector<UInt8> untouched(16, 0xAB);
    // One missing plane is enough for the conversion to return without writing, even though the
    // other two are still set.
    picture.u = nullptr;
    ConvertYUV420ToARGB(picture, untouched.data(), 2, 2);
    EXPECT_EQ(std::vector<UInt8>(16, 0xAB), untouched);
}

TEST_F(VideoTextureTests, TheListKeepsOrderAndDrivesUpdatePauseAndStop)
{
    // The list is shared by the whole process, so positions and counts are taken relative to what
    // it already held.
    const size_t before = VideoTexture::GetVideoTextures().size();
    // Plain pointers instead of ScopedTexture, because the test destroys the middle one itself
    // while the others live on.
    TestVideoTexture* textures[3];
    for (TestVideoTexture*& texture : textures)
    {
        texture = Object::Produce<TestVideoTexture>();
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    DestroyObjectHighLevel(textures[1], true);
    const std::vector<VideoTexture*>& list = VideoTexture::GetVideoTextures();
    ASSERT_EQ(before + 2, list.size());
    EXPECT_EQ(textures[0], list[before]);
    // Removing the middle entry moves the later one up, so the remaining textures keep the order
    // in which they were created.
    EXPECT_EQ(textures[2], list[before + 1]);

    textures[2]->Play();
    UpdateVideoTextures();
    // Only playing textures are updated; the first one was never started.
    EXPECT_EQ(0, textures[0]->updates);
    EXPECT_EQ(1, textures[2]->updates);
    PauseVideoTextures();
    EXPECT_FALSE(textures[2]->IsPlaying());
    UpdateVideoTextures();
    // Still 1, since pausing took the texture out of the playing state that the update looks for.
    EXPECT_EQ(1, textures[2]->updates);
    textures[0]->Play();
    StopVideoTextures();
    EXPECT_FALSE(textures[0]->IsPlaying());
    EXPECT_EQ(1, textures[0]->reloads);
    // Stopping reloads textures that were not playing as well: this one had been paused before the
    // call.
    EXPECT_EQ(1, textures[2]->reloads);
    DestroyObjectHighLevel(textures[0], true);
    DestroyObjectHighLevel(textures[2], true);
    EXPECT_EQ(before, VideoTexture::GetVideoTextures().size());
}
