// The Direct3D 11 context on Wine's Direct3D 11 and DXGI: device creation at the feature levels the
// command line asks for, the capabilities each level gives, and the swap chain on the program's window.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/d3d11/D3D11Caps.h"
#include "Runtime/GfxDevice/d3d11/D3D11ConstantBufferProbe.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <cstdio>
#include <cstring>

namespace
{
// ---- Creation and selection (each starts without the program's context, which others may have made) --

std::vector<int> s_Attempts;

// The Direct3D 11 creator as the device object's factory begins: the context, then the capabilities.
GfxDevice* CreateD3D11ForTest(UInt32)
{
    s_Attempts.push_back(kGfxRendererD3D11);
    if (!InitializeD3D11())
        return nullptr;
    InitD3D11Caps(GetD3D11Device(), GetGraphicsCaps());
    return ENGINE_NEW(RecordingGfxDevice, kMemGfxDevice)(kGfxRendererD3D11);
}

GfxDevice* RecordMissingD3D9(UInt32)
{
    s_Attempts.push_back(kGfxRendererD3D9);
    return nullptr;
}

GfxDevice* RecordOpenGL(UInt32)
{
    s_Attempts.push_back(kGfxRendererOpenGL);
    return ENGINE_NEW(RecordingGfxDevice, kMemGfxDevice)(kGfxRendererOpenGL);
}

// The real devices, without the threaded client in front.
GfxDevice* CreateDirect(GfxDeviceRenderer renderer, UInt32 flags)
{
    return CreateRealGfxDevice(renderer, flags);
}

// Selects a device with -force-d3d11 and returns the log and the chosen kind; the device is destroyed.
std::string SelectWithForcedD3D11(int& chosen)
{
    SetD3D11TestArguments({"-force-d3d11"});
    ResetGfxDeviceOptions();
    ParseGfxDeviceOptions();
    RegisterRealGfxDeviceCreator(kGfxRendererD3D11, CreateD3D11ForTest);
    RegisterRealGfxDeviceCreator(kGfxRendererD3D9, RecordMissingD3D9);
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGL, RecordOpenGL);
    const ClientGfxDeviceCreator previous = SetClientGfxDeviceCreator(CreateDirect);
    s_Attempts.clear();
    chosen = -1;
    const std::string log = CaptureD3D11Log(
        [&]
        {
            if (InitializeGfxDevice(nullptr, 1, true))
                chosen = GetRealGfxDevice().GetRenderer();
        });
    SetClientGfxDeviceCreator(previous);
    for (GfxDeviceRenderer renderer : {kGfxRendererD3D11, kGfxRendererD3D9, kGfxRendererOpenGL})
        RegisterRealGfxDeviceCreator(renderer, nullptr);
    ResetGfxDeviceOptions();
    if (chosen >= 0)
        DestroyGfxDevice();
    ShutdownD3D11();
    UnloadD3D11Library();
    SetD3D11TestArguments({});
    return log;
}

// Creation starts from nothing: suites that ran before may have left the program's context up (the
// next one that needs it makes it again).
void StartWithoutContext()
{
    if (GetD3D11Device() != nullptr)
    {
        ShutdownD3D11();
        UnloadD3D11Library();
    }
    ASSERT_EQ(nullptr, GetD3D11Device());
}

TEST(D3D11Creation, MissingLibraryIsReportedAndSelectionGoesOn)
{
    StartWithoutContext();
    SetD3D11LibraryNameForTests("zelta_missing_d3d11.dll");
    int chosen = -1;
    const std::string log = SelectWithForcedD3D11(chosen);
    SetD3D11LibraryNameForTests(nullptr);
    EXPECT_EQ(kGfxRendererOpenGL, chosen);
    EXPECT_EQ("Forcing GfxDevice: 2\nd3d11: no D3D11 installed\nD3D9 initialization failed, trying OpenGL\n",
              log);
    EXPECT_EQ((std::vector<int>{kGfxRendererD3D11, kGfxRendererD3D9, kGfxRendererOpenGL}), s_Attempts);
    EXPECT_EQ(nullptr, GetD3D11Device());
    EXPECT_EQ(nullptr, GetD3D11Context());
    EXPECT_EQ(nullptr, GetD3D11Factory());
}

TEST(D3D11Creation, ForcedD3D11ComesUpAtLevel11WithItsLogBlock)
{
    StartWithoutContext();
    int chosen = -1;
    const std::string log = SelectWithForcedD3D11(chosen);
    EXPECT_EQ(kGfxRendererD3D11, chosen);
    EXPECT_EQ(0u,
              log.find("Forcing GfxDevice: 2\nDirect3D:\n    Version:  Direct3D 11.0 [level 11.0 TODO.dll]\n"
                       "    Renderer: "))
        << log;
    EXPECT_NE(std::string::npos, log.find("\n    Vendor:   NVIDIA\n    VRAM:     ")) << log;
    EXPECT_EQ((std::vector<int>{kGfxRendererD3D11}), s_Attempts);

    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(0x10DE, caps.vendorID);
    EXPECT_EQ("TODO.dll", caps.driverLibraryString);
    EXPECT_EQ(kD3D11LevelIndex11_0, caps.featureLevelIndex);
    EXPECT_EQ(50, caps.shaderLevel);
    EXPECT_EQ(16384, caps.maxTextureSize);
    EXPECT_EQ(4, caps.maxRenderTargets);
    EXPECT_TRUE(caps.hasComputeShaders);
    EXPECT_TRUE(caps.hasRenderTo3DTexture);
    // Wine offers multisampling of 8-bit RGBA (and its sRGB form) at 4 samples only.
    EXPECT_EQ(1u << 4, caps.msaaSampleMaskRGBA8);
    EXPECT_EQ(1u << 4, caps.msaaSampleMaskSRGB);
    // The record keeps the device's identity after the device is gone, as the player's log does.
    EXPECT_EQ(nullptr, GetD3D11Device());
}

// Forced levels: the device comes up at the forced level and the capabilities are that level's row.
TEST(D3D11Creation, ForcedFeatureLevelsGiveTheirRows)
{
    StartWithoutContext();
    struct
    {
        const char* option;
        D3D_FEATURE_LEVEL level;
        const char* version;
        int textureSize, cubeMapSize, aniso, targets, shaderLevel;
        bool separateAlpha, instancing, compute;
    } const cases[] = {
        {"-force-feature-level-9-1", D3D_FEATURE_LEVEL_9_1, "Direct3D 11.0 [level 9.1 TODO.dll]", 2048, 512,
         2, 1, 20, false, false, false},
        {"-force-feature-level-9-3", D3D_FEATURE_LEVEL_9_3, "Direct3D 11.0 [level 9.3 TODO.dll]", 4096, 4096,
         16, 4, 30, true, true, false},
        {"-force-feature-level-10-0", D3D_FEATURE_LEVEL_10_0, "Direct3D 11.0 [level 10.0 TODO.dll]", 8192,
         8192, 16, 4, 40, true, true, false},
    };
    for (const auto& c : cases)
    {
        SetD3D11TestArguments({c.option});
        ASSERT_TRUE(InitializeD3D11WithoutLevel9Probe()) << c.option;
        EXPECT_EQ(c.level, GetD3D11Device()->GetFeatureLevel()) << c.option;
        GraphicsCaps caps;
        CaptureD3D11Log([&] { InitD3D11Caps(GetD3D11Device(), caps); });
        EXPECT_EQ(c.version, caps.fixedVersionString);
        EXPECT_EQ(c.textureSize, caps.maxTextureSize) << c.option;
        EXPECT_EQ(c.textureSize, caps.maxRenderTextureSize) << c.option;
        EXPECT_EQ(c.cubeMapSize, caps.maxCubeMapSize) << c.option;
        EXPECT_EQ(c.aniso, caps.maxAnisoLevel) << c.option;
        EXPECT_EQ(c.targets, caps.maxRenderTargets) << c.option;
        EXPECT_EQ(c.shaderLevel, caps.shaderLevel) << c.option;
        EXPECT_EQ(c.separateAlpha, caps.hasSeparateAlphaBlend) << c.option;
        EXPECT_EQ(c.instancing, caps.supportsInstancing) << c.option;
        EXPECT_EQ(c.compute, caps.hasComputeShaders) << c.option;
        ShutdownD3D11();
        EXPECT_EQ(nullptr, GetD3D11Device());
    }
    UnloadD3D11Library();
    SetD3D11TestArguments({});
}

// Wine runs level-9 programs without their constant buffers: a forced 9.x level is refused with its
// line, each in turn, and the device comes up at 11_0, whose programs do read them. Without the probe
// the same 9.3 device comes up, and the probe finds its programs reading zeros.
TEST(D3D11Creation, Level9WhoseProgramsMissTheirConstantBuffersIsNotUsed)
{
    StartWithoutContext();
    const std::string refused93 = "d3d11: feature level 9.3 cannot run level-9 programs here; not used\n";
    const std::string refused91 = "d3d11: feature level 9.1 cannot run level-9 programs here; not used\n";
    struct
    {
        std::vector<const char*> options;
        std::string log;
    } const cases[] = {
        {{"-force-feature-level-9-3"}, refused93},
        {{"-force-feature-level-9-1"}, refused91},
        {{"-force-feature-level-9-3", "-force-feature-level-9-1"}, refused91 + refused93},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.log);
        SetD3D11TestArguments(c.options);
        bool made = false;
        EXPECT_EQ(c.log, CaptureD3D11Log([&] { made = InitializeD3D11(); }));
        ASSERT_TRUE(made);
        EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, GetD3D11Device()->GetFeatureLevel());
        EXPECT_TRUE(D3D11ProgramsReadConstantBuffers(GetD3D11Device(), GetD3D11Context()));
        ShutdownD3D11();
    }
    SetD3D11TestArguments({"-force-feature-level-9-3"});
    ASSERT_TRUE(InitializeD3D11WithoutLevel9Probe());
    ASSERT_EQ(D3D_FEATURE_LEVEL_9_3, GetD3D11Device()->GetFeatureLevel());
    EXPECT_FALSE(D3D11ProgramsReadConstantBuffers(GetD3D11Device(), GetD3D11Context()));
    ShutdownD3D11();
    UnloadD3D11Library();
    SetD3D11TestArguments({});
}

// ---- The swap chain --------------------------------------------------------------------------------

// {5A1C9E34-1B7E-4C4B-9F0A-2E6B7C3D4A11}: a mark the tests put on a swap chain to see whether a mode
// change kept it.
const GUID kChainMark = {0x5a1c9e34, 0x1b7e, 0x4c4b, {0x9f, 0x0a, 0x2e, 0x6b, 0x7c, 0x3d, 0x4a, 0x11}};

void MarkChain()
{
    const UInt32 mark = 1;
    ASSERT_EQ(S_OK, GetD3D11SwapChain()->SetPrivateData(kChainMark, sizeof(mark), &mark));
}

bool ChainIsMarked()
{
    UInt32 mark = 0;
    UINT size = sizeof(mark);
    return SUCCEEDED(GetD3D11SwapChain()->GetPrivateData(kChainMark, &size, &mark)) && mark == 1;
}

bool SetMode(int width, int height, int antiAliasing, HWND window = GetD3D11TestWindow())
{
    D3D11ScreenModeResult result;
    result.sampleCount = 7;
    const bool set = SetD3D11ScreenMode(GetD3D11TestDeviceObject(), window, width, height, 60, false, 1,
                                        antiAliasing, result);
    EXPECT_EQ(4, result.backBufferBytes);
    EXPECT_EQ(4, result.displayBytes);
    EXPECT_EQ(4, result.depthBytes);
    EXPECT_EQ(0, result.sampleCount);
    return set;
}

DXGI_SWAP_CHAIN_DESC ChainDescription()
{
    DXGI_SWAP_CHAIN_DESC description = {};
    GetD3D11SwapChain()->GetDesc(&description);
    return description;
}

TEST(D3D11SwapChain, TheWindowsChainHasItsBackBufferViewsAndDepthBound)
{
    EnsureD3D11TestContext();
    const DXGI_SWAP_CHAIN_DESC description = ChainDescription();
    EXPECT_EQ(UINT(kD3D11TestWidth), description.BufferDesc.Width);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, description.BufferDesc.Format);
    EXPECT_EQ(1u, description.SampleDesc.Count);
    EXPECT_EQ(TRUE, description.Windowed);
    EXPECT_EQ(GetD3D11TestWindow(), description.OutputWindow);
    EXPECT_EQ(UINT(DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT), description.BufferUsage);

    const D3D11RenderSurface& color = GetD3D11BackBufferColor();
    EXPECT_TRUE(color.backBuffer);
    EXPECT_FALSE(color.sRGB);
    EXPECT_EQ("SwapChain-BackBuffer-Texture-320x240", GetD3D11DebugName(color.texture));
    EXPECT_EQ("SwapChain-BackBuffer-RTV-320x240", GetD3D11DebugName(color.renderTargetView));
    EXPECT_EQ("SwapChain-BackBuffer-RTVSec-320x240", GetD3D11DebugName(color.renderTargetViewSecondary));
    EXPECT_EQ("SwapChain-BackBuffer-SRV-320x240", GetD3D11DebugName(color.shaderResourceView));
    const D3D11RenderSurface& depth = GetD3D11BackBufferDepth();
    EXPECT_EQ(2, depth.depthFormat);
    EXPECT_TRUE(depth.backBuffer);

    // The context's bound targets are the two back-buffer surfaces.
    ID3D11RenderTargetView* bound = nullptr;
    ID3D11DepthStencilView* boundDepth = nullptr;
    GetD3D11Context()->OMGetRenderTargets(1, &bound, &boundDepth);
    EXPECT_EQ(color.renderTargetView, bound);
    EXPECT_NE(nullptr, boundDepth);
    EXPECT_EQ(depth.depthStencilView, boundDepth);
    if (bound != nullptr)
        bound->Release();
    if (boundDepth != nullptr)
        boundDepth->Release();
    EXPECT_EQ(&color, GetD3D11TestDeviceObject().activeColorSurface);
    EXPECT_EQ(kD3D11TestWidth, GetD3D11TestDeviceObject().windowWidth);
}

TEST(D3D11SwapChain, SampleCountChangesRecreateTheChainSizeChangesKeepIt)
{
    EnsureD3D11TestContext();
    struct
    {
        int antiAliasing;
        int width, height;
        UINT samples;
        bool kept;
    } const steps[] = {
        {8, 320, 240, 4, false}, // Wine offers 4 samples only: 8 comes down to 4
        {4, 256, 192, 4, true},  // same count, new size: resized
        {2, 256, 192, 1, false}, // 2 is not offered and 1 is no multisampling
        {0, 320, 240, 1, true},
    };
    for (const auto& step : steps)
    {
        MarkChain();
        ASSERT_TRUE(SetMode(step.width, step.height, step.antiAliasing)) << step.antiAliasing;
        EXPECT_EQ(step.kept, ChainIsMarked()) << step.antiAliasing;
        EXPECT_EQ(step.samples, ChainDescription().SampleDesc.Count) << step.antiAliasing;
        EXPECT_EQ(UINT(step.width), ChainDescription().BufferDesc.Width) << step.antiAliasing;
        EXPECT_EQ(UINT(step.height), ChainDescription().BufferDesc.Height) << step.antiAliasing;
        EXPECT_EQ(int(step.samples), GetD3D11SampleCount());
        EXPECT_EQ(1, GetD3D11SyncInterval());
        char name[64];
        std::snprintf(name, sizeof(name), "SwapChain-BackBuffer-Texture-%dx%d", step.width, step.height);
        EXPECT_EQ(name, GetD3D11DebugName(GetD3D11BackBufferColor().texture)) << step.antiAliasing;
        D3D11_RENDER_TARGET_VIEW_DESC view = {};
        GetD3D11BackBufferColor().renderTargetView->GetDesc(&view);
        EXPECT_EQ(step.samples > 1 ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D,
                  view.ViewDimension);
    }
}

TEST(D3D11SwapChain, ResizeMakesTheBackBufferAtTheNewSize)
{
    EnsureD3D11TestContext();
    MarkChain();
    ASSERT_TRUE(ResizeD3D11SwapChain(GetD3D11TestDeviceObject(), 200, 150));
    EXPECT_TRUE(ChainIsMarked());
    EXPECT_EQ(200u, ChainDescription().BufferDesc.Width);
    EXPECT_EQ(150u, ChainDescription().BufferDesc.Height);
    EXPECT_EQ("SwapChain-BackBuffer-Texture-200x150", GetD3D11DebugName(GetD3D11BackBufferColor().texture));
    EXPECT_EQ("SwapChain-BackBuffer-RTV-200x150",
              GetD3D11DebugName(GetD3D11BackBufferColor().renderTargetView));
    EXPECT_EQ(200, GetD3D11TestDeviceObject().windowWidth);
    ASSERT_TRUE(ResizeD3D11SwapChain(GetD3D11TestDeviceObject(), kD3D11TestWidth, kD3D11TestHeight));
}

TEST(D3D11SwapChain, LinearColorSpaceGivesAnSRGBBackBufferAndPrimaryView)
{
    EnsureD3D11TestContext();
    const int previous = GetActiveColorSpace();
    SetActiveColorSpace(kLinearColorSpace);
    const bool set = SetMode(kD3D11TestWidth, kD3D11TestHeight, 0);
    SetActiveColorSpace(previous);
    ASSERT_TRUE(set);
    const D3D11RenderSurface& color = GetD3D11BackBufferColor();
    EXPECT_TRUE(color.sRGB);
    D3D11_TEXTURE2D_DESC texture = {};
    color.texture->GetDesc(&texture);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, texture.Format);
    D3D11_RENDER_TARGET_VIEW_DESC view = {};
    color.renderTargetView->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, view.Format);
    color.renderTargetViewSecondary->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, view.Format);
    // Back to gamma: a resize takes the colour space again.
    ASSERT_TRUE(ResizeD3D11SwapChain(GetD3D11TestDeviceObject(), kD3D11TestWidth, kD3D11TestHeight));
    EXPECT_FALSE(GetD3D11BackBufferColor().sRGB);
}

// A chain that cannot be made (no window) fails the mode, so that the screen manager tries another.
TEST(D3D11SwapChain, FailedChainFailsTheMode)
{
    EnsureD3D11TestContext();
    // A new sample count, so that a new chain is needed.
    std::string log;
    bool set = true;
    log = CaptureD3D11Log([&] { set = SetMode(kD3D11TestWidth, kD3D11TestHeight, 4, nullptr); });
    EXPECT_FALSE(set);
    EXPECT_EQ("d3d11: failed to create swap chain of 320x240\n", log);
    EXPECT_EQ(nullptr, GetD3D11SwapChain());
    EXPECT_EQ(nullptr, GetD3D11BackBufferColor().texture);
    // The next mode on the window works again.
    EXPECT_TRUE(SetMode(kD3D11TestWidth, kD3D11TestHeight, 0));
    EXPECT_NE(nullptr, GetD3D11BackBufferColor().renderTargetView);
}

// A back-buffer view that cannot be made fails the mode the same way, and the next mode works again.
TEST(D3D11SwapChain, FailedBackBufferViewFailsTheMode)
{
    EnsureD3D11TestContext();
    FailNextD3D11BackBufferViewForTests();
    bool set = true;
    const std::string log =
        CaptureD3D11Log([&] { set = SetMode(kD3D11TestWidth, kD3D11TestHeight, 0); });
    EXPECT_FALSE(set);
    EXPECT_EQ("d3d11: failed to create back buffer view of 320x240\n", log);
    EXPECT_EQ(nullptr, GetD3D11BackBufferColor().renderTargetView);
    EXPECT_TRUE(SetMode(kD3D11TestWidth, kD3D11TestHeight, 0));
    EXPECT_NE(nullptr, GetD3D11BackBufferColor().renderTargetView);
}

// The pixel at the window's centre on the X server's screen, once it is the expected one or after two
// seconds: Wine presents on a thread of its own, after Present has returned.
COLORREF WaitForScreenPixel(COLORREF expected)
{
    POINT point = {kD3D11TestWidth / 2, kD3D11TestHeight / 2};
    ClientToScreen(GetD3D11TestWindow(), &point);
    COLORREF pixel = CLR_INVALID;
    const DWORD start = GetTickCount();
    do
    {
        HDC screen = GetDC(nullptr);
        pixel = GetPixel(screen, point.x, point.y);
        ReleaseDC(nullptr, screen);
        if (pixel == expected)
            break;
        Sleep(5);
    } while (GetTickCount() - start < 2000);
    return pixel;
}

TEST(D3D11SwapChain, APresentedClearShowsOnTheScreen)
{
    EnsureD3D11TestContext();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const float* color : {red, blue})
    {
        GetD3D11Context()->ClearRenderTargetView(GetD3D11BackBufferColor().renderTargetView, color);
        PresentD3D11SwapChain();
        GetD3D11Context()->Flush();
        const COLORREF expected = color == red ? RGB(255, 0, 0) : RGB(0, 0, 255);
        EXPECT_EQ(expected, WaitForScreenPixel(expected));
    }
}
} // namespace
