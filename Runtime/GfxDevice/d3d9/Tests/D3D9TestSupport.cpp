/*
 * Supplies the Direct3D 9 tests with one window and one shared device, both made on first request,
 * plus helpers that read pixels, compare colours and set up a frame. Tests reach the device
 * through GetD3D9TestDevice. One that needs to own the context calls
 * MakeD3D9DeviceInPlaceOfShared, and RemakeD3D9TestDevice must follow once its device is gone.
 * Flags at file level record what has been made, and a googletest environment tears it down at the
 * end.
 */
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include "Runtime/GfxDevice/Tests/WinelibTestWindow.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
bool s_WindowMade = false;

// The device goes before the program ends: Wine's Direct3D runs a worker thread of its own while a
// device exists, and a process that ends with it still drawing is killed by Wine instead of exiting.
class D3D9TestEnvironment : public testing::Environment
{
public:
    void TearDown() override
    {
        DestroyD3DDevice();
        CleanupDirect3D9();
        // The flag is asked first because GetD3D9TestWindow would otherwise create a window just
        // to destroy it.
        if (s_WindowMade)
            DestroyWindow(GetD3D9TestWindow());
    }
};
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new D3D9TestEnvironment);
} // namespace

HWND GetD3D9TestWindow()
{
    static HWND s_Window = []
    {
        s_WindowMade = true;
        return CreateWinelibTestWindow("ZeltaD3D9Tests", "Direct3D 9 tests", kD3D9TestWidth, kD3D9TestHeight);
    }();
    return s_Window;
}

namespace
{
D3D9TestDeviceObject s_TestDevice;
bool s_TestDeviceMade = false;

void MakeTestDevice()
{
    SetD3D9AdapterIndex(0);
    // Each step runs only if the one before succeeded, as device creation relies on the loaded
    // library and its caps.
    bool made = LoadDirect3D9(D3DDEVTYPE_HAL) && FillD3D9Caps();
    D3D9InitializeResult result;
    made = made && InitializeD3D9(s_TestDevice, GetD3D9TestWindow(), kD3D9TestWidth, kD3D9TestHeight, 0,
                                  false, 0, 0, result);
    EXPECT_TRUE(made) << "no Direct3D 9 device on Wine";
}
} // namespace

D3D9TestDeviceObject& GetD3D9TestDevice()
{
    if (!s_TestDeviceMade)
    {
        // Set before the attempt, so a failed creation is tried once and later tests fail at the
        // check below instead of repeating it.
        s_TestDeviceMade = true;
        MakeTestDevice();
    }
    EXPECT_NE(nullptr, GetD3DDevice());
    return s_TestDevice;
}

void RemakeD3D9TestDevice()
{
    s_TestDeviceMade = true;
    if (GetD3DDevice() == nullptr)
        MakeTestDevice();
}

UInt32 ReadD3D9BackBufferPixel(int x, int y)
{
    return ReadD3D9SurfacePixel(GetD3D9BackBufferColor().surface, x, y);
}

UInt32 ReadD3D9SurfacePixel(IDirect3DSurface9* target, int x, int y)
{
    IDirect3DDevice9* device = GetD3DDevice();
    D3DSURFACE_DESC description;
    target->GetDesc(&description);
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target,
    // so the copy takes both from its description.
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(D3D_OK,
              device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                                  D3DPOOL_SYSTEMMEM, &copy, nullptr));
    if (copy == nullptr)
        return 0;
    EXPECT_EQ(D3D_OK, device->GetRenderTargetData(target, copy));
    D3DLOCKED_RECT locked;
    UInt32 pixel = 0;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        // Rows are Pitch bytes apart, which may exceed the width times 4. With a pitch of 256,
        // pixel (32, 32) is at 32 * 256 + 32 * 4 = 8320.
        std::memcpy(&pixel, static_cast<const UInt8*>(locked.pBits) + y * locked.Pitch + x * 4,
                    sizeof(pixel));
        copy->UnlockRect();
    }
    copy->Release();
    return pixel;
}

GfxDeviceD3D9* MakeD3D9DeviceInPlaceOfShared()
{
    // What was built on the shared device is released before the device, and the device before the
    // library that made it.
    ReleaseSharedIndexBuffer();
    ReleaseDefaultColorBuffer();
    ReleaseVertexDeclarations();
    ResetD3D9RenderTargetState();
    DestroyD3DDevice();
    CleanupDirect3D9();
    return CreateD3D9GfxDevice(false, GetD3D9TestWindow(), kD3D9TestWidth, kD3D9TestHeight);
}

void PrepareD3D9DeviceFrame(GfxDevice& device)
{
    device.SetViewport(0, 0, kD3D9TestWidth, kD3D9TestHeight);
    device.DisableScissor();
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncAlways;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
}

::testing::AssertionResult D3D9ColorNear(UInt32 pixel, float r, float g, float b, int tolerance)
{
    // Values above 1 are clamped, then scaled and rounded: 0.5 gives 127.5 and so 128. Alpha is
    // not compared.
    const int expected[3] = {int(std::lround(std::min(r, 1.0f) * 255.0f)),
                             int(std::lround(std::min(g, 1.0f) * 255.0f)),
                             int(std::lround(std::min(b, 1.0f) * 255.0f))};
    const int actual[3] = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(expected[i] - actual[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "expected " << expected[0] << "," << expected[1] << "," << expected[2] << " got "
                   << actual[0] << "," << actual[1] << "," << actual[2];
    return ::testing::AssertionSuccess();
}

D3D9RightHalfLitQuad::D3D9RightHalfLitQuad()
{
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0, 0, 24, 0};
    // The buffer points into this object's own vertices, 4 * 24 = 96 bytes, so the object must
    // stay alive and in place while data is used.
    data.buffer = reinterpret_cast<UInt8*>(vertices);
    data.bufferSize = UInt32(sizeof(vertices));
    data.vertexCount = 4;
}
