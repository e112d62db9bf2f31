// RenderTexture on the recording device: creation with its size fallbacks and refusals, binding,
// release of the active texture, the description locked while surfaces exist, and sRGB writes by target.
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <string>

namespace
{
// Drives render textures through creation, binding and release on a device that logs its calls.
// The fixture fixes the capabilities that decide which sizes and dimensions are accepted, and
// Describe fills in a size and dimension before Create or SetActive makes the surfaces. Tests then
// compare the texture's state with the logged messages and device calls. The active texture, the
// enabled switch, the device and the colour space are global, so whatever a test changes there has
// to be put back.
class RenderTextureTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        // With this maximum, 4096 fits after one halving, while 3000, not being a power of two, is
        // refused.
        caps.maxRenderTextureSize = 2048;
        caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
        caps.npotRenderTextures = 2;
        caps.hasCubeMaps = true;
        caps.hasRenderToCubemap = true;
    }
    void TearDown() override
    {
        // Restored here rather than in the test that switches it off, so that a failed assertion
        // there cannot leave render textures disabled for later tests.
        RenderTexture::SetEnabled(true);
        TextureTestBase::TearDown();
    }

    // An awoken render texture of the size.
    static void Describe(RenderTexture& texture, int width, int height, int dimension = kTexDim2D)
    {
        texture.SetWidth(width);
        texture.SetHeight(height);
        texture.SetDimension(dimension);
    }
};

// Refuses every size, as a device without render-texture memory would.
class RefusingDevice : public TextureUploadDevice
{
public:
    // Only the size query is overridden; the other calls are still recorded by the base device, so
    // they can be counted.
    bool IsRenderTargetSizeSupported(int, int, int, int) override { return false; }
};
} // namespace

TEST_F(RenderTextureTests, CreationHalvesPowerOfTwoSizesTheDeviceRefuses)
{
    ScopedTexture<RenderTexture> large;
    Describe(*large, 4096, 4096);
    ASSERT_TRUE(large->Create());
    EXPECT_EQ(large->GetDataWidth(), 2048);
    EXPECT_EQ(large->GetDataHeight(), 2048);
    // No other render texture has surfaces at this point, so the global total equals this one's
    // size.
    EXPECT_EQ(RenderTexture::GetTotalMemorySize(), large->GetRuntimeMemorySize());
    // Four bytes of colour and four of depth per pixel: 2048 * 2048 * 8 is 33554432 bytes.
    EXPECT_EQ(large->GetRuntimeMemorySize(), 2048 * 2048 * (4 + 4));

    struct Case
    {
        int width, height, dimension;
        const char* message;
    };
    const Case cases[] = {
        {3000, 3000, kTexDim2D, "RenderTexture.Create failed: requested size is too large."},
        {256, 128, kTexDimCube,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {0, 16, kTexDim2D, "RenderTexture.Create failed: width & height must be larger than 0"},
        {64, 64, kTexDim3D, "RenderTexture.Create failed: volume texture not supported."},
    };
    for (const Case& c : cases)
    {
        // A new texture for each case, so one refused description cannot affect the next.
        ScopedTexture<RenderTexture> texture;
        Describe(*texture, c.width, c.height, c.dimension);
        LogListenerCapture log;
        EXPECT_FALSE(texture->Create()) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_FALSE(texture->IsCreated());
    }
    // Awaking makes a cube map square.
    ScopedTexture<RenderTexture> cube;
    Describe(*cube, 256, 128, kTexDimCube);
    // Create refuses a 256 by 128 cube map, as the case above shows. Awaking first copies the
    // width to the height, giving 256 by 256.
    cube->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(cube->GetDataHeight(), 256);
}

// Each refusal halves the size: 64, 32, 16, 8, then 4, where Create gives up. The texture keeps
// the last size tried, and no colour surface is requested from the device.
TEST_F(RenderTextureTests, HalvingStopsAtFourByFourWhenTheDeviceStillRefuses)
{
    RefusingDevice refusing;
    SetGfxDevice(&refusing);
    {
        ScopedTexture<RenderTexture> texture;
        Describe(*texture, 64, 64);
        LogListenerCapture log;
        EXPECT_FALSE(texture->Create());
        EXPECT_TRUE(log.Contains("RenderTexture.Create failed: requested size is too large."));
        EXPECT_EQ(texture->GetDataWidth(), 4);
        EXPECT_EQ(refusing.CountCalls("CreateRenderColorSurface("), 0);
    }
    SetGfxDevice(&m_Device);
}

TEST_F(RenderTextureTests, BindingTwiceChangesNothingTheSecondTime)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 64, 32);
    // Binding a texture that has no surfaces yet creates them, so no separate Create call is
    // needed.
    ASSERT_TRUE(RenderTexture::SetActive(&*texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), &*texture);
    // Clears the calls of the first bind, so the viewport count below belongs to the second one.
    m_Device.ClearLog();
    EXPECT_FALSE(RenderTexture::SetActive(&*texture));
    EXPECT_EQ(m_Device.CountCalls("SetViewport("), 0);

    // Disabled render textures bind the back buffer whatever is asked.
    RenderTexture::SetEnabled(false);
    // The surfaces were created above, yet IsCreated reports false while render textures are
    // disabled.
    EXPECT_FALSE(texture->IsCreated());
    RenderTexture::SetActive(&*texture);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), nullptr);
}

// Without a device nothing is set, whatever is asked; the back buffer included.
TEST_F(RenderTextureTests, NothingIsSetWithoutADevice)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 16, 16);
    SetGfxDevice(nullptr);
    EXPECT_FALSE(RenderTexture::SetActive(nullptr));
    EXPECT_FALSE(RenderTexture::SetActive(&*texture));
    SetGfxDevice(&m_Device);
    // Checked with the device back in place: the refused binds did not create surfaces behind the
    // false result.
    EXPECT_FALSE(texture->IsCreated());
}

TEST_F(RenderTextureTests, ReleasingTheActiveTextureBindsTheBackBufferFirst)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 32, 32);
    ASSERT_TRUE(RenderTexture::SetActive(&*texture));
    // From here the log holds only the calls made by the release.
    m_Device.ClearLog();
    LogListenerCapture log;
    texture->Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    const std::vector<std::string> lines = m_Device.GetLog();
    // The checks below index the first line and the last but one, so a shorter log must stop the
    // test.
    ASSERT_GE(lines.size(), 3u);
    // rfind with position 0 matches only at the start of the line. The back buffer has to be bound
    // before the surfaces are destroyed, or the device would still be drawing into them.
    EXPECT_EQ(lines[0].rfind("SetRenderTargets(1, [null]", 0), 0u) << lines[0];
    EXPECT_EQ(lines[lines.size() - 2].rfind("DestroyRenderSurface(", 0), 0u);
    EXPECT_EQ(RenderTexture::GetTotalMemorySize(), 0);
}

TEST_F(RenderTextureTests, DescriptionIsLockedWhileSurfacesExist)
{
    ScopedTexture<RenderTexture> texture;
    // Created without a description, so it takes the default width, which the check after the loop
    // shows to be 256.
    ASSERT_TRUE(texture->Create());
    struct Case
    {
        // Lambdas without captures convert to plain function pointers, so each case can carry its
        // own setter call.
        void (*change)(RenderTexture&);
        const char* message;
    };
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetWidth(8); }, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDepthFormat(0); },
         "Setting depth of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetColorFormat(1); },
         "Changing format of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDimension(kTexDimCube); },
         "Setting dimension of already created render texture is not supported!"},
    };
    for (const Case& c : cases)
    {
        LogListenerCapture log;
        c.change(*texture);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    // The refused SetWidth(8) left the width alone; the same call works once Release has destroyed
    // the surfaces.
    EXPECT_EQ(texture->GetDataWidth(), 256);
    texture->Release();
    texture->SetWidth(8);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    // The default format is resolved when it is set: the getter returns the device's actual
    // format, not the placeholder.
    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), m_Device.GetDefaultRTFormat());
    texture->GetSettings().m_Aniso = 4;
    // Choosing the depth format drops the anisotropy from 4 to 0.
    texture->SetColorFormat(kRTFormatDepth);
    EXPECT_EQ(texture->GetAnisoLevel(), 0);
}

TEST_F(RenderTextureTests, SRGBWritesOnlyInTheLinearColourSpaceForTargetsThatWantThem)
{
    // The colour space is global, so it is saved here and put back at the end for later tests.
    const int savedColorSpace = GetActiveColorSpace();
    SetActiveColorSpace(kLinearColorSpace); // a texture keeps sRGB only when made in the linear space
    ScopedTexture<RenderTexture> sRGBTexture, plainTexture;
    sRGBTexture->SetSRGBReadWrite(true);
    struct Case
    {
        int colorSpace;
        const RenderTexture* target;
        bool sRGBWrite;
    };
    const Case cases[] = {
        {kLinearColorSpace, nullptr, true}, // the back buffer
        {kLinearColorSpace, &*sRGBTexture, true},
        {kLinearColorSpace, &*plainTexture, false},
        {kGammaColorSpace, nullptr, false},
        {kGammaColorSpace, &*sRGBTexture, false},
        {kUninitializedColorSpace, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SetActiveColorSpace(c.colorSpace);
        // The device starts each case in the opposite state, so the expected value can come only
        // from the call under test.
        m_Device.SetSRGBWrite(!c.sRGBWrite);
        SetSRGBWriteForRenderTarget(c.target);
        EXPECT_EQ(m_Device.GetSRGBWrite(), c.sRGBWrite) << "colour space " << c.colorSpace;
    }
    SetActiveColorSpace(savedColorSpace);
}
