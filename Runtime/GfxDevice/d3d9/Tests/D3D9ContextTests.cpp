// The Direct3D 9 context on Wine's Direct3D 9: loading, device creation and reset, device loss, and the
// lookups every other part of the device uses.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <cstring>

namespace
{
// ---- Loading (before the program's device exists: this file's suites run first) ----------------

TEST(D3D9Load, MissingLibraryIsReportedAndNothingLoads)
{
    ASSERT_EQ(nullptr, GetD3DDevice());
    SetD3D9LibraryNameForTests("zelta_missing_d3d9.dll");
    bool loaded = true;
    const std::string log = CaptureD3D9Log([&] { loaded = LoadDirect3D9(D3DDEVTYPE_HAL); });
    SetD3D9LibraryNameForTests(nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_EQ("d3d: no D3D9 installed\n", log);
    EXPECT_EQ(nullptr, GetD3DObject());
    // Nothing to make a device with.
    D3D9TestDeviceObject object;
    D3D9InitializeResult result;
    EXPECT_FALSE(InitializeD3D9(object, GetD3D9TestWindow(), kD3D9TestWidth, kD3D9TestHeight, 0, false, 0, 0, result));
    EXPECT_EQ(nullptr, GetD3DDevice());
}

TEST(D3D9Load, AdapterOutsideTheAdaptersUsesTheFirst)
{
    ASSERT_EQ(nullptr, GetD3DDevice());
    for (int adapter : {5, -1})
    {
        SetD3D9AdapterIndex(adapter);
        ASSERT_TRUE(LoadDirect3D9(D3DDEVTYPE_HAL)) << adapter;
        EXPECT_EQ(0u, GetD3D9Adapter()) << adapter;
        EXPECT_EQ(1u, GetD3DObject()->GetAdapterCount());
        // The adapter's only mode is X8R8G8B8, so that is the display format; every pairing has depth.
        EXPECT_EQ(D3DFMT_X8R8G8B8, GetDefaultDisplayFormat());
        const D3D9FormatEnumerator* formats = GetD3D9FormatEnumerator();
        ASSERT_NE(nullptr, formats);
        ASSERT_FALSE(formats->combos.empty());
        for (const D3D9FormatCombo& combo : formats->combos)
            EXPECT_FALSE(combo.depthFormats.empty());
        EXPECT_EQ(8 | 4 | 2, formats->vertexProcessings & (8 | 4 | 2));
        CleanupDirect3D9();
        EXPECT_EQ(nullptr, GetD3DObject());
    }
    SetD3D9AdapterIndex(0);
}

// Caps or an identifier the adapter cannot give fail the device's creation, and Direct3D is unloaded
// again rather than left half set up.
TEST(D3D9Load, UnreadableCapsOrIdentifierFailDeviceCreation)
{
    ASSERT_EQ(nullptr, GetD3DDevice());
    const struct
    {
        HRESULT capsResult, identifierResult;
        const char* message;
    } kCases[] = {{D3DERR_INVALIDCALL, D3D_OK, "d3d: failed to get device caps [invalid call]\n"},
                  {D3D_OK, E_FAIL, "d3d: failed to get adapter identifier [E_FAIL]\n"}};
    for (const auto& c : kCases)
    {
        D3D9AdapterRecords records;
        std::memset(&records, 0, sizeof(records));
        records.deviceType = D3DDEVTYPE_HAL;
        records.capsResult = c.capsResult;
        records.identifierResult = c.identifierResult;
        records.videoMemoryMB = 256.0f;
        SetD3D9AdapterRecordsForTests(&records);
        GfxDeviceD3D9* device = nullptr;
        const std::string log = CaptureD3D9Log(
            [&] { device = CreateD3D9GfxDevice(false, GetD3D9TestWindow(), kD3D9TestWidth, kD3D9TestHeight); });
        SetD3D9AdapterRecordsForTests(nullptr);
        EXPECT_EQ(nullptr, device) << c.message;
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
        EXPECT_EQ(nullptr, GetD3DDevice());
        EXPECT_EQ(nullptr, GetD3DObject());
    }
}

// ---- The device ----------------------------------------------------------------------------------

// Reinitialises the program's device with new settings (a reset in place) and returns the out values.
D3D9InitializeResult Reinitialize(int width, int height, int vsync, int antiAliasing)
{
    D3D9InitializeResult result;
    EXPECT_TRUE(InitializeD3D9(GetD3D9TestDevice(), GetD3D9TestWindow(), width, height, 0, false, vsync,
                               antiAliasing, result));
    return result;
}

// Clears the back buffer to the colour and reads its first pixel back.
UInt32 ClearAndReadBackBuffer(D3DCOLOR color)
{
    EXPECT_EQ(D3D_OK, GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0));
    return ReadD3D9BackBufferPixel(0, 0);
}

TEST(D3D9Context, DeviceOnTheWindowHasAnAlphaBackBufferAndDepth)
{
    D3D9TestDeviceObject& device = GetD3D9TestDevice();
    const D3DPRESENT_PARAMETERS& parameters = GetD3D9PresentParameters();
    EXPECT_EQ(D3DFMT_A8R8G8B8, parameters.BackBufferFormat);
    EXPECT_TRUE(parameters.Windowed);
    EXPECT_EQ(GetD3D9TestWindow(), parameters.hDeviceWindow);
    // Vsync 0 windowed: presents at once.
    EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, parameters.PresentationInterval);

    const D3D9RenderSurface& color = GetD3D9BackBufferColor();
    const D3D9RenderSurface& depth = GetD3D9BackBufferDepth();
    ASSERT_NE(nullptr, color.surface);
    ASSERT_NE(nullptr, depth.surface);
    EXPECT_TRUE(color.backBuffer && depth.backBuffer);
    EXPECT_EQ(1, depth.depthFormat);
    EXPECT_EQ(&color, device.activeColorSurface);
    EXPECT_EQ(&depth, device.activeDepthSurface);
    EXPECT_TRUE(device.depthTestEnabled);
    D3DSURFACE_DESC description;
    depth.surface->GetDesc(&description);
    EXPECT_EQ(D3DFMT_D24S8, description.Format);
    EXPECT_EQ(UINT(kD3D9TestWidth), description.Width);
    EXPECT_EQ(kD3D9TestWidth, device.currentTargetWidth);
    EXPECT_EQ(0xFF336699u, ClearAndReadBackBuffer(0xFF336699));
    EXPECT_EQ(D3D_OK, GetD3DDevice()->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST(D3D9Context, ResetInPlaceTakesTheNewSizeAntialiasingAndInterval)
{
    GetD3D9TestDevice();
    IDirect3DDevice9* before = GetD3DDevice();

    // Antialiasing 8 on an adapter that offers 4 only (besides none) gets 4; a windowed vsync of 2 is one
    // interval; bytes per pixel of A8R8G8B8, X8R8G8B8 and D24S8.
    D3D9InitializeResult result = Reinitialize(200, 150, 2, 8);
    EXPECT_EQ(before, GetD3DDevice());
    EXPECT_EQ(4, result.sampleCount);
    EXPECT_EQ(4, result.backBufferBytes);
    EXPECT_EQ(4, result.displayBytes);
    EXPECT_EQ(4, result.depthBytes);
    const D3DPRESENT_PARAMETERS& parameters = GetD3D9PresentParameters();
    EXPECT_EQ(D3DMULTISAMPLE_4_SAMPLES, parameters.MultiSampleType);
    EXPECT_EQ(D3DPRESENT_INTERVAL_ONE, parameters.PresentationInterval);
    D3DSURFACE_DESC description;
    GetD3D9BackBufferColor().surface->GetDesc(&description);
    EXPECT_EQ(200u, description.Width);
    EXPECT_EQ(150u, description.Height);
    EXPECT_EQ(D3DMULTISAMPLE_4_SAMPLES, description.MultiSampleType);
    EXPECT_EQ(200, GetD3D9BackBufferColor().width);
    EXPECT_EQ(D3D_OK, GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
    EXPECT_EQ(D3D_OK, GetD3DDevice()->Present(nullptr, nullptr, nullptr, nullptr));

    // A size below one pixel is one pixel; then back to the program's size without multisampling.
    Reinitialize(0, -3, 0, 0);
    GetD3D9BackBufferColor().surface->GetDesc(&description);
    EXPECT_EQ(1u, description.Width);
    EXPECT_EQ(1u, description.Height);
    result = Reinitialize(kD3D9TestWidth, kD3D9TestHeight, 1, 0);
    EXPECT_EQ(0, result.sampleCount);
    EXPECT_EQ(D3DPRESENT_INTERVAL_ONE, GetD3D9PresentParameters().PresentationInterval);
    Reinitialize(kD3D9TestWidth, kD3D9TestHeight, 0, 0);
}

TEST(D3D9Context, ResetInsideASceneEndsAndBeginsItAgain)
{
    D3D9TestDeviceObject& device = GetD3D9TestDevice();
    ASSERT_EQ(D3D_OK, GetD3DDevice()->BeginScene());
    device.insideScene = true;
    Reinitialize(kD3D9TestWidth, kD3D9TestHeight, 0, 0);
    EXPECT_TRUE(device.insideScene);
    // Still inside the scene: a second BeginScene is refused, EndScene succeeds.
    EXPECT_EQ(D3DERR_INVALIDCALL, GetD3DDevice()->BeginScene());
    EXPECT_EQ(D3D_OK, GetD3DDevice()->EndScene());
    device.insideScene = false;
}

HRESULT s_CooperativeLevel = D3D_OK;
HRESULT ReportCooperativeLevel(const char* call, HRESULT result)
{
    return std::strcmp(call, "TestCooperativeLevel") == 0 ? s_CooperativeLevel : result;
}

TEST(D3D9Context, LostDeviceIsResetOnceItCanBe)
{
    D3D9TestDeviceObject& device = GetD3D9TestDevice();
    SetD3D9ResultHookForTests(ReportCooperativeLevel);

    // Still lost: nothing happens.
    SetD3DDeviceLost(true);
    s_CooperativeLevel = D3DERR_DEVICELOST;
    bool handled = true;
    std::string log = CaptureD3D9Log([&] { handled = HandleD3DDeviceLost(); });
    EXPECT_FALSE(handled);
    EXPECT_EQ("HandleD3DDeviceLost\n  HandleD3DDeviceLost: still lost\n", log);
    EXPECT_TRUE(device.deviceLost);

    // Ready for a reset: the dynamic resources go, the device is reset and usable again.
    s_CooperativeLevel = D3DERR_DEVICENOTRESET;
    const int resetsBefore = device.dynamicResets;
    log = CaptureD3D9Log([&] { handled = HandleD3DDeviceLost(); });
    SetD3D9ResultHookForTests(nullptr);
    EXPECT_TRUE(handled);
    EXPECT_EQ("HandleD3DDeviceLost\n  HandleD3DDeviceLost: needs reset, doing it\nFullResetD3DDevice\n"
              "ResetD3DDevice\ndev->Reset\nD3Dwindow device not lost anymore\n",
              log);
    EXPECT_FALSE(device.deviceLost);
    EXPECT_EQ(resetsBefore + 1, device.dynamicResets);
    EXPECT_EQ(&GetD3D9BackBufferColor(), device.activeColorSurface);
    EXPECT_EQ(0xFF00FF00u, ClearAndReadBackBuffer(0xFF00FF00));
    EXPECT_EQ(D3D_OK, GetD3DDevice()->Present(nullptr, nullptr, nullptr, nullptr));

    // A device that is not lost at all just takes its back buffer again.
    log = CaptureD3D9Log([&] { handled = HandleD3DDeviceLost(); });
    EXPECT_TRUE(handled);
    EXPECT_EQ("HandleD3DDeviceLost\nD3Dwindow device not lost anymore\n", log);
    EXPECT_NE(nullptr, GetD3D9BackBufferColor().surface);
}

// ---- Lookups ------------------------------------------------------------------------------------

TEST(D3D9Lookups, ErrorTexts)
{
    EXPECT_EQ("device lost", GetD3D9Error(D3DERR_DEVICELOST));
    EXPECT_EQ("S_OK", GetD3D9Error(S_OK));
    EXPECT_EQ("no mipmap autogen", GetD3D9Error(HRESULT(0x0876086F)));
    EXPECT_EQ("out of memory", GetD3D9Error(E_OUTOFMEMORY));
    // Unknown codes: each text is the caller's own, so two in one line both read right.
    const std::string first = GetD3D9Error(HRESULT(0x12345678));
    const std::string second = GetD3D9Error(HRESULT(0x8000FFFF));
    EXPECT_EQ("unknown error, code 0x12345678", first);
    EXPECT_EQ("unknown error, code 0x8000FFFF", second);
}

TEST(D3D9Lookups, BitsPerPixelAndStencilBits)
{
    const struct
    {
        D3DFORMAT format;
        int bits;
    } kCases[] = {
        {D3DFMT_UNKNOWN, 0}, {D3DFORMAT(MAKEFOURCC('N', 'U', 'L', 'L')), 0}, {D3DFMT_DXT1, 4},
        {D3DFMT_DXT5, 8},    {D3DFMT_L16, 16},  {D3DFORMAT(MAKEFOURCC('D', 'F', '1', '6')), 16},
        {D3DFMT_R8G8B8, 32}, {D3DFORMAT(MAKEFOURCC('I', 'N', 'T', 'Z')), 32}, {D3DFMT_A16B16G16R16F, 64},
        {D3DFMT_A32B32G32R32F, 128},
    };
    for (const auto& entry : kCases)
        EXPECT_EQ(entry.bits, GetBitsPerPixel(entry.format)) << entry.format;

    LogListenerCapture errors;
    EXPECT_EQ(32, GetBitsPerPixel(D3DFMT_G16R16));
    EXPECT_TRUE(errors.Contains("Unknown D3D format 22"));

    EXPECT_EQ(1, GetStencilBits(D3DFMT_D15S1));
    EXPECT_EQ(8, GetStencilBits(D3DFMT_D24S8));
    EXPECT_EQ(4, GetStencilBits(D3DFMT_D24X4S4));
    EXPECT_EQ(0, GetStencilBits(D3DFMT_D16));
}
} // namespace
