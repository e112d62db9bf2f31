// The clip texture every GUI shader masks with.

#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Creates the clip texture on a recording device and checks its size, format, sampling modes and
// texels, then its entry in the global shader properties. The device has to be set before the
// texture is made, and a second SetGUIClipTexture() must leave the same texture in place.
TEST(GUIMaterialsTest, TheClipTextureIsAnOpaqueInteriorInATransparentFrameMadeOnce)
{
    InitializeObjectModelForTests();
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    SetGUIClipTexture();
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    SetGUIClipTexture();
    EXPECT_EQ(GetGUIClipTexture(), texture);

    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    const UInt8* texels = texture->GetRawImageData();
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            // The outermost ring of 60 texels is 0 and the inner 14 by 14 are 255: texel (0, 5) is
            // frame, while (1, 1), at index 17, is interior.
            const bool frame = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(texels[y * 16 + x], frame ? 0 : 255) << x << ", " << y;
        }
    }
    const TexEnv* texEnv = GetGlobalProperties().GetTexEnv(MakeFastPropertyName("_GUIClipTexture"));
    ASSERT_NE(texEnv, nullptr);
    EXPECT_EQ(texEnv->GetTexture(), texture);
    EXPECT_EQ(texEnv->matrixName, MakeFastPropertyName("_GUIClipTextureMatrix"));
    EXPECT_EQ(texEnv->texGenMode, 3);
    // The device is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
}
} // namespace
