// The Direct3D 9 capabilities: Wine's adapter as it is, and other hardware through crafted caps and
// identifier records (the format checks still ask Wine's adapter).
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <cstring>

namespace
{
DWORD DriverHigh(int a, int b)
{
    return DWORD(a) << 16 | DWORD(b);
}

class D3D9CapsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetD3D9TestDevice();
        std::memset(&m_Records, 0, sizeof(m_Records));
        m_Records.deviceType = D3DDEVTYPE_HAL;
        ASSERT_EQ(D3D_OK, GetD3DObject()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_Records.caps));
        ASSERT_EQ(D3D_OK, GetD3DObject()->GetAdapterIdentifier(0, 0, &m_Records.identifier));
        m_Records.videoMemoryMB = 256.0f;
    }
    void TearDown() override
    {
        // Back to what Wine's adapter says, for the tests that follow.
        SetD3D9AdapterRecordsForTests(nullptr);
        CaptureD3D9Log([] { FillD3D9Caps(); });
    }

    // A card with the given vendor, pixel and vertex shader versions and driver version.
    void Describe(int vendor, DWORD pixelShader, DWORD vertexShader, int a, int b, int c, int d)
    {
        m_Records.identifier.VendorId = DWORD(vendor);
        m_Records.caps.PixelShaderVersion = pixelShader;
        m_Records.caps.VertexShaderVersion = vertexShader;
        m_Records.identifier.DriverVersion.HighPart = LONG(DriverHigh(a, b));
        m_Records.identifier.DriverVersion.LowPart = DriverHigh(c, d);
    }

    // Fills the caps from the records; returns the log.
    std::string Fill(bool expectFilled = true)
    {
        SetD3D9AdapterRecordsForTests(&m_Records);
        bool filled = false;
        const std::string log = CaptureD3D9Log([&] { filled = FillD3D9Caps(); });
        EXPECT_EQ(expectFilled, filled) << log;
        return log;
    }

    D3D9AdapterRecords m_Records;
};

TEST_F(D3D9CapsTest, WineAdapterIsAShaderModel3CardWithGeneratedFixedFunction)
{
    SetD3D9AdapterRecordsForTests(nullptr);
    bool filled = false;
    const std::string log = CaptureD3D9Log([&] { filled = FillD3D9Caps(); });
    ASSERT_TRUE(filled);
    EXPECT_EQ(0u, log.find("Direct3D:\n    Version:  Direct3D 9.0c [nvd3dum.dll ")) << log;
    EXPECT_NE(std::string::npos, log.find("\n    Renderer: NVIDIA GeForce GTX 470\n    Vendor:   NVIDIA\n"));
    EXPECT_NE(std::string::npos, log.find("\n    Caps:     Shader=30 DepthRT=1 NativeDepth=1 NativeShadow=1 DF16=0 "
                                          "DF24=0 INTZ=1 RAWZ=0 NULL=1 RESZ=1 SlowINTZ=0\n"))
        << log;

    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(0x10DE, caps.vendorID);
    EXPECT_EQ(30, caps.shaderLevel);
    EXPECT_TRUE(caps.fixedFunctionViaShaders);
    EXPECT_TRUE(caps.hasFragmentPrograms && caps.hasPixelShaders11 && caps.hasVertexPrograms);
    EXPECT_EQ(8, caps.maxTextureUnits);
    EXPECT_EQ(16, caps.maxTextureImageUnits);
    EXPECT_EQ(8, caps.maxTextureCoords);
    EXPECT_TRUE(caps.hasDXTCompression);
    EXPECT_TRUE(caps.hasRenderToTexture && caps.hasRenderToCubemap);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[3]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[9]);
    EXPECT_EQ(5, caps.fallbackTextureFormat);
    EXPECT_TRUE(caps.usesBGRAVertexColors && caps.hasMultiSample && caps.hasStencilInRenderTextures);
    // The vertex declarations take colours as D3DCOLOR: every writer of 32-bit vertex colours swaps red
    // and blue (lens flares and GUI elements read the second flag).
    EXPECT_TRUE(caps.vertexColorsSwizzled);
    EXPECT_EQ(caps.maxTextureSize, caps.maxCubeMapSize);
    EXPECT_EQ(caps.maxTextureSize, caps.maxRenderTextureSize);
    EXPECT_FALSE(caps.buggyFullscreenAA || caps.buggyRenderToCubemap || caps.oldGeForceTransformFlags);
}

TEST_F(D3D9CapsTest, SmallVideoMemories)
{
    // A pixel shader 2.0 card reporting 24 MB is raised to 32 MB and keeps its texture limits; with all
    // fixed-function features but no pixel shader 3.0 it is level 20.
    Describe(0x1002, D3DPS_VERSION(2, 0), D3DVS_VERSION(2, 0), 6, 14, 10, 1);
    m_Records.videoMemoryMB = 24.0f;
    std::string log = Fill();
    EXPECT_NE(std::string::npos, log.find("    VRAM:     24 MB (via test)\n"));
    EXPECT_NE(std::string::npos, log.find("D3D: VRAM amount suspiciously low (less than 32MB for PS2.0 card)\n"));
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(32.0f, caps.videoMemoryMB);
    const int textureSize = int(std::min(m_Records.caps.MaxTextureWidth, m_Records.caps.MaxTextureHeight));
    EXPECT_EQ(textureSize, caps.maxTextureSize);
    EXPECT_EQ(textureSize, caps.maxRenderTextureSize);
    EXPECT_EQ(20, caps.shaderLevel);
    EXPECT_NE(std::string::npos, log.find("Caps:     Shader=20 "));

    // A fixed-function card of 16 MB: 1024-texel textures, no render textures, no multisampling.
    Describe(0x1002, 0, 0, 6, 14, 10, 1);
    m_Records.videoMemoryMB = 16.0f;
    log = Fill();
    EXPECT_NE(std::string::npos,
              log.find("D3D: forcing max. texture size of 1024, turning off render textures (16MB card)\n"));
    EXPECT_EQ(1024, caps.maxTextureSize);
    EXPECT_EQ(1024, caps.maxRenderTextureSize);
    EXPECT_FALSE(caps.hasRenderToTexture);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[0]);
    EXPECT_FALSE(caps.hasMultiSample);
    EXPECT_EQ(1, caps.maxRenderTargets);
    EXPECT_EQ(7, caps.shaderLevel);

    // 4 MB without fragment programs: raised to 8 MB, then the 16 MB rule.
    m_Records.videoMemoryMB = 4.0f;
    log = Fill();
    EXPECT_NE(std::string::npos, log.find("D3D: VRAM amount suspiciously low (less than 8MB)\n"));
    EXPECT_EQ(8.0f, caps.videoMemoryMB);
    EXPECT_EQ(1024, caps.maxTextureSize);

    // 32 MB without fragment programs: render textures of 512.
    m_Records.videoMemoryMB = 32.0f;
    log = Fill();
    EXPECT_NE(std::string::npos, log.find("D3D: forcing max. texture size of 1024 and RT size of 512 (32MB card)\n"));
    EXPECT_EQ(1024, caps.maxTextureSize);
    EXPECT_EQ(512, caps.maxRenderTextureSize);
    EXPECT_TRUE(caps.hasRenderToTexture);
}

TEST_F(D3D9CapsTest, PreGeForce6DriversUpTo9147LoseFullScreenAntialiasing)
{
    const char* kCubemap = "D3D: disabling render to cubemap on pre-GeForce6\n";
    const char* kShadows = "D3D: disabling shadows on pre-GeForce6\n";
    const char* kFullscreenAA = "D3D: disabling fullscreen AA (buggy pre-GeForce6 driver)\n";
    const GraphicsCaps& caps = GetGraphicsCaps();

    Describe(0x10DE, D3DPS_VERSION(2, 0), D3DVS_VERSION(2, 0), 6, 14, 10, 9147);
    std::string log = Fill();
    EXPECT_NE(std::string::npos, log.find(std::string(kCubemap) + kShadows + kFullscreenAA)) << log;
    EXPECT_TRUE(caps.buggyFullscreenAA);
    EXPECT_TRUE(caps.buggyRenderToCubemap);
    EXPECT_FALSE(caps.hasNativeShadowMap || caps.hasNativeDepthTexture);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth]);
    EXPECT_NE(std::string::npos, log.find("DepthRT=0 NativeDepth=0 NativeShadow=0 "));

    Describe(0x10DE, D3DPS_VERSION(2, 0), D3DVS_VERSION(2, 0), 6, 14, 10, 9148);
    log = Fill();
    EXPECT_NE(std::string::npos, log.find(std::string(kCubemap) + kShadows)) << log;
    EXPECT_EQ(std::string::npos, log.find(kFullscreenAA));
    EXPECT_FALSE(caps.buggyFullscreenAA);

    // A newer major version is newer whatever its lower parts.
    Describe(0x10DE, D3DPS_VERSION(2, 0), D3DVS_VERSION(2, 0), 7, 0, 0, 0);
    EXPECT_EQ(std::string::npos, Fill().find(kFullscreenAA));

    // Without pixel shader 1.1 the vertex shader version is dropped; two stages with hardware transform
    // and lighting is the old GeForce.
    Describe(0x10DE, 0, D3DVS_VERSION(1, 1), 6, 14, 10, 9148);
    m_Records.caps.MaxSimultaneousTextures = 2;
    Fill();
    EXPECT_EQ(0u, GetD3D9Caps().VertexShaderVersion);
    EXPECT_TRUE(caps.oldGeForceTransformFlags);
}

TEST_F(D3D9CapsTest, OtherVendorWorkarounds)
{
    const GraphicsCaps& caps = GetGraphicsCaps();

    // An old Intel card (pixel shader 1.4) with driver 6.14.10.3750: 1024 textures, 512 render textures.
    Describe(0x8086, D3DPS_VERSION(1, 4), D3DVS_VERSION(1, 1), 6, 14, 10, 3750);
    std::string log = Fill();
    EXPECT_NE(std::string::npos, log.find("D3D: forcing max. texture size of 1024 on old Intel cards\n"
                                          "D3D: forcing max. render texture size of 512 on buggy Intel driver\n"));
    EXPECT_EQ(1024, caps.maxTextureSize);
    EXPECT_EQ(512, caps.maxRenderTextureSize);
    EXPECT_EQ(1024, caps.maxCubeMapSize);
    EXPECT_EQ(10, caps.shaderLevel);
    Describe(0x8086, D3DPS_VERSION(1, 4), D3DVS_VERSION(1, 1), 6, 14, 10, 3751);
    log = Fill();
    EXPECT_EQ(std::string::npos, log.find("buggy Intel driver"));
    EXPECT_EQ(1024, caps.maxRenderTextureSize);

    // SiS loses pixel shader 2.0; ATI with RESZ has slow INTZ; an old S3 has no render textures.
    Describe(0x1039, D3DPS_VERSION(2, 0), D3DVS_VERSION(2, 0), 6, 14, 10, 1);
    log = Fill();
    EXPECT_NE(std::string::npos, log.find("D3D: disabling ps2.0 due to SiS bugs\n"));
    EXPECT_FALSE(caps.hasFragmentPrograms);
    Describe(0x1002, D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), 6, 14, 10, 1);
    log = Fill();
    EXPECT_TRUE(caps.slowINTZ);
    EXPECT_NE(std::string::npos, log.find("RESZ=1 SlowINTZ=1\n"));
    Describe(0x5333, D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), 6, 14, 10, 1);
    m_Records.caps.MaxSimultaneousTextures = 2;
    log = Fill();
    EXPECT_NE(std::string::npos, log.find("D3D: disable render textures on old S3 card\n"));
    EXPECT_FALSE(caps.hasRenderToTexture);
    EXPECT_EQ(1, caps.maxRenderTargets);
}

TEST_F(D3D9CapsTest, IdentityOfTheReferenceDeviceAndOfUnknownVendors)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    m_Records.deviceType = D3DDEVTYPE_REF;
    std::string log = Fill();
    EXPECT_EQ("REF on NVIDIA GeForce GTX 470", caps.rendererString);
    EXPECT_EQ(128.0f, caps.videoMemoryMB);
    EXPECT_NE(std::string::npos, log.find("    VRAM:     128 MB (via "));

    m_Records.deviceType = D3DDEVTYPE_HAL;
    Describe(0x1234, D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), 1, 2, 3, 4);
    std::strcpy(m_Records.identifier.Driver, "driver.dll");
    log = Fill();
    EXPECT_EQ("Unknown (ID=1234)", caps.vendorString);
    EXPECT_EQ("driver.dll 1.2.3.4", caps.driverVersionString);
    EXPECT_EQ("Direct3D 9.0c [driver.dll 1.2.3.4]", caps.fixedVersionString);
    EXPECT_NE(std::string::npos, log.find("    Vendor:   Unknown (ID=1234)\n"));
    Describe(0x15AD, D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), 1, 2, 3, 4);
    Fill();
    EXPECT_EQ("VMWare", caps.vendorString);
}

TEST_F(D3D9CapsTest, UnreadableCapsOrIdentifierFailCreation)
{
    m_Records.capsResult = D3DERR_INVALIDCALL;
    EXPECT_EQ("d3d: failed to get device caps [invalid call]\n", Fill(false));
    m_Records.capsResult = D3D_OK;
    m_Records.identifierResult = E_FAIL;
    EXPECT_EQ("d3d: failed to get adapter identifier [E_FAIL]\n", Fill(false));
}
} // namespace
