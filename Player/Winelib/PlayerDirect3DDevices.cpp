/*
 * Offers a Direct3D 9 and a Direct3D 11 device creator and a resolution switch for the player's
 * window. Installing hands over two callbacks and creates nothing yet. The registration callback
 * later receives the main window, stores it in s_MainWindow and registers one creator per
 * renderer. Both creators take their window handle and size from that variable, so registration
 * has to come before them. The switch gets its window as an argument and sets a new mode on the
 * existing device.
 */
#include "Player/Winelib/PlayerDirect3DDevices.h"

#include "Platform/Window/User32/User32Window.h"
#include "Player/PlayerStartup.h"
#include "Player/ScreenManagerLinux.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"
#include "Runtime/GfxDevice/d3d9/GfxDeviceD3D9.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
WindowHandle s_MainWindow = nullptr;

// The main window's client area: the first back buffer's size, until the first resolution switch.
void GetMainWindowSize(int& width, int& height)
{
    // A failed query and an empty client area both end in 640 by 480. The two sizes are replaced
    // together: 800 by 0 gives 640 by 480, not 800 by 480.
    if (!GetPlatformWindowClientSize(s_MainWindow, width, height) || width <= 0 || height <= 0)
        width = 640, height = 480;
}

// The current quality level's vertical-sync count and anti-aliasing.
void GetPresentationSettings(int& vsyncCount, int& antiAliasing)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    vsyncCount = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
    antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

GfxDevice* CreatePlayerD3D9Device(UInt32 realFlags)
{
    int width = 0, height = 0;
    GetMainWindowSize(width, height);
    // Bit 0 of realFlags alone sets the first argument: 5 passes true, 4 passes false.
    return CreateD3D9GfxDevice((realFlags & 1) != 0, GetPlatformWindowHWND(s_MainWindow), width, height);
}

// A Direct3D 11 device presents through a swap chain on the window, made with it.
GfxDevice* CreatePlayerD3D11Device(UInt32)
{
    GfxDeviceD3D11* device = CreateD3D11GfxDevice();
    if (device == nullptr)
        return nullptr;
    int width = 0, height = 0, vsyncCount = 0, antiAliasing = 0;
    GetMainWindowSize(width, height);
    GetPresentationSettings(vsyncCount, antiAliasing);
    D3D11ScreenModeResult result;
    if (!SetD3D11ScreenMode(*device, GetPlatformWindowHWND(s_MainWindow), width, height, 0, false, vsyncCount,
                            antiAliasing, result))
    {
        // The device exists before its swap chain does, so when the mode can't be set it is
        // deleted here; returning null alone would leak it.
        ENGINE_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    device->SetBackBufferSize(width, height);
    return device;
}

void RegisterDirect3DDevices(WindowHandle mainWindow)
{
    s_MainWindow = mainWindow;
    RegisterRealGfxDeviceCreator(kGfxRendererD3D9, CreatePlayerD3D9Device);
    RegisterRealGfxDeviceCreator(kGfxRendererD3D11, CreatePlayerD3D11Device);
}

// Called with the device's thread ownership held by the screen manager.
bool SwitchDirect3DScreenMode(WindowHandle window, int width, int height, int refreshRate)
{
    HWND hwnd = GetPlatformWindowHWND(window);
    int vsyncCount = 0, antiAliasing = 0;
    GetPresentationSettings(vsyncCount, antiAliasing);
    GfxDevice& device = GetRealGfxDevice();
    // The renderer value justifies each static_cast below, so a case must name the class its
    // device really has. Any other renderer is left untouched and reported as false.
    switch (device.GetRenderer())
    {
    case kGfxRendererD3D9:
    {
        D3D9InitializeResult result;
        return InitializeD3D9(static_cast<GfxDeviceD3D9&>(device), hwnd, width, height, refreshRate, false,
                              vsyncCount, antiAliasing, result);
    }
    case kGfxRendererD3D11:
    {
        D3D11ScreenModeResult result;
        return SetD3D11ScreenMode(static_cast<GfxDeviceD3D11&>(device), hwnd, width, height, refreshRate,
                                  false, vsyncCount, antiAliasing, result);
    }
    default:
        return false;
    }
}
} // namespace

void InstallPlayerDirect3DDevices()
{
    SetPlayerGfxDeviceRegistration(RegisterDirect3DDevices);
    SetDirect3DScreenModeSwitch(SwitchDirect3DScreenMode);
}
