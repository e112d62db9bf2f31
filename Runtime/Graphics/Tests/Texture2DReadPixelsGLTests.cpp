// Texture2D::ReadPixels on the OpenGL device (Mesa, headless): real back-buffer pixels, clipped.
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// Checks ReadPixels against a back buffer painted blue with a red strip in columns 0 to 7. The
// read asks for a source x of -10, so its first ten columns fall outside the buffer and are
// clipped away. The object model is set up first, then the device, and the inside-frame flag stays
// set across the read.
class ReadPixelsGLTest : public gltest::GLDeviceTest
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        gltest::GLDeviceTest::SetUp();
    }
};

TEST_F(ReadPixelsGLTest, BackBufferColumnsLandFromTheClippedStart)
{
    const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1};
    Device().Clear(kGfxClearAll, blue, 1.0f, 0);
    Device().SetScissorRect(0, 0, 8, gltest::kSize);
    Device().Clear(kGfxClearAll, red, 1.0f, 0);
    Device().DisableScissor();
    Device().SetInsideFrame(true);

    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(128, 4, kTexFormatARGB32, 0, 1));
    // x = -10, width 100: 90 columns from back-buffer column 0 into texture column 0.
    texture->ReadPixels(0, -10, 0, 100, 4, 0, 0, false, false);
    struct Expected
    {
        int x;
        ColorRGBAf color;
    };
    // Columns 7 and 8 lie on either side of the red edge, so a copy shifted by one column fails
    // there. Column 90 is the first past the 90 columns asked for and keeps the zeros of new
    // storage, alpha included.
    for (const Expected& expected :
         {Expected{0, ColorRGBAf(1, 0, 0, 1)}, Expected{7, ColorRGBAf(1, 0, 0, 1)},
          Expected{8, ColorRGBAf(0, 0, 1, 1)}, Expected{63, ColorRGBAf(0, 0, 1, 1)},
          Expected{90, ColorRGBAf(0, 0, 0, 0)}})
    {
        const ColorRGBAf pixel = texture->GetPixel(0, expected.x, 3);
        EXPECT_EQ(pixel.r, expected.color.r) << expected.x;
        EXPECT_EQ(pixel.b, expected.color.b) << expected.x;
        EXPECT_EQ(pixel.a, expected.color.a) << expected.x;
    }
    Device().SetInsideFrame(false);
}
} // namespace
