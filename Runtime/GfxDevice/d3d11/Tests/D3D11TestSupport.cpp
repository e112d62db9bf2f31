/*
 * Makes the tests' window, device object and Direct3D 11 context on first use, and makes the
 * device or the swap chain again when a test has shut it down. Window and device object are
 * function statics, so later calls get the same ones.
 */
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/WinelibTestWindow.h"
#include "Runtime/GfxDevice/d3d11/D3D11Caps.h"
#include "Runtime/Utilities/Argv.h"

HWND GetD3D11TestWindow()
{
    static HWND s_Window =
        CreateWinelibTestWindow("ZeltaD3D11Tests", "Direct3D 11 tests", kD3D11TestWidth, kD3D11TestHeight);
    return s_Window;
}

D3D11DeviceObjectState& GetD3D11TestDeviceObject()
{
    static D3D11DeviceObjectState s_Device;
    return s_Device;
}

void EnsureD3D11TestContext()
{
    if (GetD3D11Device() == nullptr)
    {
        SetD3D11TestArguments({});
        bool made = InitializeD3D11();
        // The caps are read from the device, so they are filled after it exists.
        if (made)
            InitD3D11Caps(GetD3D11Device(), GetGraphicsCaps());
        ASSERT_TRUE(made) << "no Direct3D 11 device on Wine";
    }
    if (GetD3D11SwapChain() == nullptr)
    {
        D3D11ScreenModeResult result;
        ASSERT_TRUE(SetD3D11ScreenMode(GetD3D11TestDeviceObject(), GetD3D11TestWindow(), kD3D11TestWidth,
                                       kD3D11TestHeight, 60, false, 0, 0, result));
    }
}

bool InitializeD3D11WithoutLevel9Probe()
{
    SkipD3D11Level9ProgramProbeForTests(true);
    const bool made = InitializeD3D11();
    // Reset whether or not the device was made, so the skip covers this one call.
    SkipD3D11Level9ProgramProbeForTests(false);
    return made;
}

void SetD3D11TestArguments(const std::vector<const char*>& options)
{
    std::vector<const char*> argv = {"GfxDeviceD3D11Tests"};
    argv.insert(argv.end(), options.begin(), options.end());
    SetupArgv(int(argv.size()), argv.data());
}

std::string GetD3D11DebugName(ID3D11DeviceChild* object)
{
    char name[128] = {};
    // Goes in as the room available and comes back as the length of the name, which bounds the
    // string below.
    UINT size = sizeof(name) - 1;
    if (object == nullptr || FAILED(object->GetPrivateData(WKPDID_D3DDebugObjectName, &size, name)))
        return "";
    return std::string(name, size);
}
