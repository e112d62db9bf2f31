/*
 * Keeps the process's Direct3D 11 objects in one function-local static and moves them through
 * their life. InitializeD3D11 loads the library, creates the device and finds the DXGI factory;
 * SetD3D11ScreenMode then makes or reconfigures the swap chain and ends in
 * CreateBackBufferObjects, which fills the two back-buffer surfaces and binds them.
 * ResizeD3D11SwapChain takes the same last step when the window changes, which may happen in the
 * middle of a mode change. Views and textures hold references on the chain's buffer, so
 * ReleaseBackBufferObjects has to run before the buffers are resized or the chain is released.
 */
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/D3D11ConstantBufferProbe.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const char* const kDefaultLibraryName = "d3d11.dll";
// The device is created without Direct3D's own locking, so calls on it and its context must not
// overlap between threads.
const UINT kSingleThreadedFlag = 1;
const UINT kSDKVersion = 7;
// ResizeBuffers replaces the chain's flags, so this value is passed there as well as at creation;
// leaving it out of a resize would drop mode switching.
const UINT kAllowModeSwitch = 2;
// Two bits together: 1 keeps DXGI from watching the window's messages, 2 keeps it from acting on
// Alt+Enter.
const UINT kIgnoreWindowChangesAndAltEnter = 3;

// The COM pointers here are plain ones with no destructor behind them, so nothing is released at
// process exit unless ShutdownD3D11 has run.
struct D3D11ContextState
{
    // The pointer is kept, not the text, so a name given by a test must outlive its use here.
    const char* libraryName = kDefaultLibraryName;
    HMODULE library = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    IDXGIFactory* factory = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    int syncInterval = 0;
    // The count last chosen by SetD3D11ScreenMode. ResizeD3D11SwapChain builds its views with it,
    // and a different choice at the next mode change costs a new chain.
    int sampleCount = 1;
    // Good for one view: CreateBackBufferObjects clears it as it reads it.
    bool failNextBackBufferView = false;
    bool skipLevel9ProgramProbe = false;
    D3D11RenderSurface backBufferColor;
    D3D11RenderSurface backBufferDepth;
};

D3D11ContextState& Context()
{
    static D3D11ContextState s_Context;
    return s_Context;
}

// Drops the context's own references. Child objects keep the device alive through references of
// their own, so the back buffer and the chain have to be released before this for the device to go
// away.
void ReleaseDeviceObjects()
{
    D3D11ContextState& state = Context();
    ReleaseAndClear(state.factory);
    ReleaseAndClear(state.context);
    ReleaseAndClear(state.device);
}

// The signature of D3D11CreateDevice, which is looked up by name at run time so that a system
// without the library gets a log line instead of a failed program start.
typedef HRESULT(WINAPI* CreateDeviceFunction)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT,
                                              const D3D_FEATURE_LEVEL*, UINT, UINT, ID3D11Device**,
                                              D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);

// Creates the device at the first level of the list the hardware offers. A 9.x level whose programs
// miss their constant buffers would draw nothing but clears, so it counts as one the hardware lacks and
// the list goes on past it.
HRESULT CreateDeviceAtUsableLevel(CreateDeviceFunction createDevice, std::vector<D3D_FEATURE_LEVEL> levels)
{
    D3D11ContextState& state = Context();
    for (;;)
    {
        D3D_FEATURE_LEVEL chosen = D3D_FEATURE_LEVEL_9_1;
        const HRESULT result =
            createDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, kSingleThreadedFlag, levels.data(),
                         UINT(levels.size()), kSDKVersion, &state.device, &chosen, &state.context);
        // The outputs are cleared so that a later ReleaseDeviceObjects finds null and not whatever
        // the failed call left.
        if (FAILED(result))
        {
            state.device = nullptr;
            state.context = nullptr;
            return result;
        }
        // The order of the tests matters: a level of 10.0 or above is accepted before the probe is
        // reached, so the test draw is made on 9.x devices alone.
        if (chosen >= D3D_FEATURE_LEVEL_10_0 || state.skipLevel9ProgramProbe ||
            D3D11ProgramsReadConstantBuffers(state.device, state.context))
            return result;
        // A feature level holds its major number in bits 12 to 15 and its minor in bits 8 to 11:
        // 0x9300 prints as 9.3.
        ConsolePrintf("d3d11: feature level %d.%d cannot run level-9 programs here; not used\n",
                      int(chosen >> 12) & 0xF, int(chosen >> 8) & 0xF);
        // The next round writes new pointers over these two, so this device has to be let go
        // first.
        ReleaseAndClear(state.context);
        ReleaseAndClear(state.device);
        // Every level ahead of the chosen one was lacking too; the three default levels always follow.
        const auto refused = std::find(levels.begin(), levels.end(), chosen);
        // Guards the erase below, which would step past the end for a level that is not in the
        // list.
        if (refused == levels.end())
            return E_FAIL;
        // With 10.0, 9.3, 9.2 and 9.1 in the list and 9.3 refused, the next round asks for 9.2 and
        // 9.1. Each round that goes on shortens the list, so the loop ends.
        levels.erase(levels.begin(), refused + 1);
    }
}

bool FeatureLevel10OrAbove()
{
    return Context().device != nullptr && Context().device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_10_0;
}

// The format must take exactly two ints, width then height. A null object is allowed, since
// SetDebugObjectName passes over it; an overlong name is cut to the buffer.
void NameObject(ID3D11DeviceChild* object, const char* format, int width, int height)
{
    char name[128];
    std::snprintf(name, sizeof(name), format, width, height);
    SetDebugObjectName(object, name);
}

// The back buffer's depth buffer: 24-bit depth with stencil (typeless on 10.0 and above, so that it
// can be sampled later), with the back buffer's sample count.
bool CreateBackBufferDepth(D3D11RenderSurface& depth, int sampleCount)
{
    D3D11ContextState& state = Context();
    D3D11_TEXTURE2D_DESC description = {};
    description.Width = UINT(depth.width);
    description.Height = UINT(depth.height);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = FeatureLevel10OrAbove() ? DXGI_FORMAT_R24G8_TYPELESS : DXGI_FORMAT_D24_UNORM_S8_UINT;
    description.SampleDesc.Count = UINT(sampleCount);
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    if (FAILED(state.device->CreateTexture2D(&description, nullptr, &depth.texture)))
    {
        // Cleared so that D3D11RenderSurface::Release does not touch a pointer the failed call may
        // have left.
        depth.texture = nullptr;
        ConsolePrintf("d3d11: failed to create depth buffer of %dx%d\n", depth.width, depth.height);
        return false;
    }
    NameObject(depth.texture, "RenderTexture-2D-%dx%d", depth.width, depth.height);
    D3D11_DEPTH_STENCIL_VIEW_DESC view = {};
    // A typeless texture gives its view no format to inherit, so the format is spelled out; for
    // the 9.x texture it is simply the texture's own.
    view.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    // The view's dimension has to agree with the texture's sample count, or the view is refused.
    view.ViewDimension = sampleCount > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
    if (FAILED(state.device->CreateDepthStencilView(depth.texture, &view, &depth.depthStencilView)))
    {
        // The texture stays in the surface after this failure and goes with the next
        // ReleaseBackBufferObjects.
        depth.depthStencilView = nullptr;
        ConsolePrintf("d3d11: failed to create depth view of %dx%d\n", depth.width, depth.height);
        return false;
    }
    return true;
}

// The sample count for an anti-aliasing value: lowered until the 8-bit RGBA mask has its bit.
int ChooseSampleCount(int antiAliasing)
{
    // -1 asks for the current quality level's value; without quality settings that becomes 0,
    // which ends as one sample.
    if (antiAliasing == -1)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    }
    const UInt32 mask = GetGraphicsCaps().msaaSampleMaskRGBA8;
    int samples = antiAliasing;
    // Bit n of the mask stands for n samples. Asked for 8 with a mask of 0x16 (bits 1, 2 and 4),
    // the loop passes 8, 7, 6 and 5 and stops at 4. The test against 32 comes first because
    // shifting a 32-bit value that far is undefined.
    while (samples > 1 && (samples >= 32 || (mask & (1u << samples)) == 0))
        --samples;
    return samples < 1 ? 1 : samples;
}

// Both forms share one memory layout and differ in whether writes are converted to sRGB.
// CreateBackBufferObjects also calls this with the flag inverted to get the second view's format.
DXGI_FORMAT BackBufferFormat(bool linear)
{
    return linear ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
}
} // namespace

// Size and flags keep their last values. The null texture is what SetD3D11ScreenMode and
// ResizeD3D11SwapChain go by to tell that there is no back buffer.
void D3D11RenderSurface::Release()
{
    ReleaseAndClear(depthStencilView);
    ReleaseAndClear(shaderResourceView);
    ReleaseAndClear(renderTargetViewSecondary);
    ReleaseAndClear(renderTargetView);
    ReleaseAndClear(texture);
}

// Expects that no device is held, because the device, context and factory pointers are written
// over. The steps build on each other, and a failure after loading ends in the common clean-up at
// the bottom.
bool InitializeD3D11()
{
    D3D11ContextState& state = Context();
    const std::vector<UInt32> levelValues = BuildFeatureLevelList();
    std::vector<D3D_FEATURE_LEVEL> levels;
    for (UInt32 level : levelValues)
        levels.push_back(D3D_FEATURE_LEVEL(level));

    // The library survives ShutdownD3D11, so a second start reuses it. A changed library name
    // therefore counts only after UnloadD3D11Library.
    if (state.library == nullptr)
        state.library = LoadLibraryA(state.libraryName);
    if (state.library == nullptr)
    {
        ConsolePrintf("d3d11: no D3D11 installed\n");
        return false;
    }
    CreateDeviceFunction createDevice = reinterpret_cast<CreateDeviceFunction>(
        reinterpret_cast<void*>(GetProcAddress(state.library, "D3D11CreateDevice")));
    bool ok = false;
    if (createDevice == nullptr)
    {
        ConsolePrintf("d3d11: D3D11CreateDevice not found\n");
    }
    else
    {
        const HRESULT result = CreateDeviceAtUsableLevel(createDevice, levels);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create D3D11 device (0x%08x)\n", unsigned(result));
        }
        else
        {
            // The factory is reached through the device and its adapter, not created afresh,
            // because a swap chain must come from the factory that the device's adapter belongs
            // to.
            IDXGIDevice* dxgiDevice = nullptr;
            IDXGIAdapter* adapter = nullptr;
            if (SUCCEEDED(
                    state.device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice))) &&
                SUCCEEDED(dxgiDevice->GetAdapter(&adapter)) &&
                SUCCEEDED(adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&state.factory))))
                ok = true;
            else
                state.factory = nullptr;
            // These two were needed only for the walk to the factory, which holds its own
            // reference. Either may still be null here if an earlier step failed.
            ReleaseAndClear(adapter);
            ReleaseAndClear(dxgiDevice);
        }
    }
    // Covers the case where the device exists but its factory could not be found. The objects go
    // before the library, whose code their Release calls run.
    if (!ok)
    {
        ReleaseDeviceObjects();
        UnloadD3D11Library();
    }
    return ok;
}

// Does nothing unless device, context and factory are all there, so a repeated call is harmless.
// The library stays loaded.
void ShutdownD3D11()
{
    D3D11ContextState& state = Context();
    if (state.device == nullptr || state.context == nullptr || state.factory == nullptr)
        return;
    // DXGI does not allow a chain to be released while it is full screen, so it goes back to a
    // window first.
    if (state.swapChain != nullptr)
        state.swapChain->SetFullscreenState(FALSE, nullptr);
    ReleaseBackBufferObjects();
    ReleaseAndClear(state.swapChain);
    // ClearState drops the references held by the context's bindings, and Flush lets Direct3D
    // carry out destruction it had put off; both need the context, so they precede its release.
    state.context->ClearState();
    state.context->Flush();
    ReleaseDeviceObjects();
}

// Call it after ShutdownD3D11: device objects run code from this library, so none may be in use
// once it is freed.
void UnloadD3D11Library()
{
    D3D11ContextState& state = Context();
    if (state.library != nullptr)
    {
        FreeLibrary(state.library);
        state.library = nullptr;
    }
}

// This and the other pointer accessors add no reference: the caller borrows the object, and gets
// null before start-up and after shutdown.
ID3D11Device* GetD3D11Device()
{
    return Context().device;
}

ID3D11DeviceContext* GetD3D11Context()
{
    return Context().context;
}

IDXGIFactory* GetD3D11Factory()
{
    return Context().factory;
}

IDXGISwapChain* GetD3D11SwapChain()
{
    return Context().swapChain;
}

int GetD3D11SyncInterval()
{
    return Context().syncInterval;
}

int GetD3D11SampleCount()
{
    return Context().sampleCount;
}

// The surface is part of the static state, so its address stays good across resizes while the
// texture and views inside it are replaced.
D3D11RenderSurface& GetD3D11BackBufferColor()
{
    return Context().backBufferColor;
}

D3D11RenderSurface& GetD3D11BackBufferDepth()
{
    return Context().backBufferDepth;
}

// Works in three steps: let go of the old back buffer, bring the chain to the new mode, then build
// the back buffer's objects again. An existing chain is kept unless the sample count changes.
bool SetD3D11ScreenMode(D3D11DeviceObjectState& device, HWND window, int width, int height, int refreshRate,
                        bool fullScreen, int syncInterval, int antiAliasing, D3D11ScreenModeResult& out)
{
    D3D11ContextState& state = Context();
    ReleaseBackBufferObjects();
    out = D3D11ScreenModeResult();
    device.SetCurrentWindowSize(width, height);

    const int samples = ChooseSampleCount(antiAliasing);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const DXGI_FORMAT format = BackBufferFormat(linear);

    // A chain's sample count is fixed when it is created, so going from 1 to 4 samples, for
    // example, needs a new one. It leaves full screen before its release for the same reason as in
    // ShutdownD3D11.
    if (state.swapChain != nullptr && samples != state.sampleCount)
    {
        state.swapChain->SetFullscreenState(FALSE, nullptr);
        ReleaseAndClear(state.swapChain);
    }
    // Stored before the chain is touched: the calls below can set off the window's size handling,
    // and ResizeD3D11SwapChain reads the sample count from here.
    state.sampleCount = samples;
    state.syncInterval = syncInterval;

    if (state.swapChain != nullptr)
    {
        DXGI_MODE_DESC mode = {};
        mode.Width = UINT(width);
        mode.Height = UINT(height);
        mode.RefreshRate.Numerator = UINT(refreshRate);
        mode.RefreshRate.Denominator = 1;
        mode.Format = format;
        // The target takes its new size before the full-screen switch, so that the switch already
        // finds the wanted mode.
        state.swapChain->ResizeTarget(&mode);
        state.swapChain->SetFullscreenState(fullScreen ? TRUE : FALSE, nullptr);
        if (fullScreen)
        {
            // Zero over zero leaves the refresh rate to DXGI in this second call, made once the
            // chain is full screen.
            mode.RefreshRate.Numerator = 0;
            mode.RefreshRate.Denominator = 0;
            state.swapChain->ResizeTarget(&mode);
        }
        // The window's size handling may have made the back buffer again in the meantime.
        if (state.backBufferColor.texture != nullptr)
            return true;
        // It did not (the window kept its size, or only the colour space changed): the buffers take
        // the mode's size and format here, or the views would not match them.
        state.swapChain->ResizeBuffers(1, UINT(width), UINT(height), format, kAllowModeSwitch);
    }
    else
    {
        DXGI_SWAP_CHAIN_DESC description = {};
        description.BufferDesc.Width = UINT(width);
        description.BufferDesc.Height = UINT(height);
        description.BufferDesc.RefreshRate.Numerator = UINT(refreshRate);
        description.BufferDesc.RefreshRate.Denominator = 1;
        description.BufferDesc.Format = format;
        description.SampleDesc.Count = UINT(samples);
        description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        // Matches CreateBackBufferObjects, which makes a shader view of the back buffer at these
        // levels only; the view needs this usage.
        if (FeatureLevel10OrAbove())
            description.BufferUsage |= DXGI_USAGE_SHADER_INPUT;
        description.BufferCount = 1;
        description.OutputWindow = window;
        description.Windowed = fullScreen ? FALSE : TRUE;
        // The discard model accepts multisampled buffers, which the flip models do not.
        description.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        description.Flags = kAllowModeSwitch;
        if (state.factory == nullptr ||
            FAILED(state.factory->CreateSwapChain(state.device, &description, &state.swapChain)))
        {
            state.swapChain = nullptr;
            ConsolePrintf("d3d11: failed to create swap chain of %dx%d\n", width, height);
            return false;
        }
        // Needs the chain's window to be known to this factory, hence after the creation.
        // Full-screen changes then come from SetD3D11ScreenMode and not from DXGI's own key
        // handling.
        state.factory->MakeWindowAssociation(window, kIgnoreWindowChangesAndAltEnter);
    }
    return CreateBackBufferObjects(width, height, device, samples, format, linear);
}

// Also reached while SetD3D11ScreenMode is under way; the surfaces it fills then are what that
// function finds when it checks the texture.
bool ResizeD3D11SwapChain(D3D11DeviceObjectState& device, int width, int height)
{
    D3D11ContextState& state = Context();
    if (state.swapChain == nullptr)
        return false;
    // Already done when a mode change is in progress, as SetD3D11ScreenMode releases the back
    // buffer first.
    if (state.backBufferColor.texture != nullptr)
        ReleaseBackBufferObjects();
    device.SetCurrentWindowSize(width, height);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const DXGI_FORMAT format = BackBufferFormat(linear);
    state.swapChain->ResizeBuffers(1, UINT(width), UINT(height), format, kAllowModeSwitch);
    return CreateBackBufferObjects(width, height, device, state.sampleCount, format, linear);
}

// Both surfaces must be empty on entry, since their pointers are written over. After a failure the
// colour surface may still hold the texture, which the next ReleaseBackBufferObjects frees.
bool CreateBackBufferObjects(int width, int height, D3D11DeviceObjectState& device, int sampleCount,
                             DXGI_FORMAT format, bool sRGB)
{
    D3D11ContextState& state = Context();
    D3D11RenderSurface& color = state.backBufferColor;
    color.sRGB = sRGB;
    color.width = width;
    color.height = height;
    color.backBuffer = true;
    // GetBuffer hands out a new reference, which the surface owns until its Release.
    if (state.swapChain == nullptr ||
        FAILED(state.swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&color.texture))))
    {
        color.texture = nullptr;
        ConsolePrintf("d3d11: failed to get the swap chain's back buffer\n");
        return false;
    }
    NameObject(color.texture, "SwapChain-BackBuffer-Texture-%dx%d", width, height);

    const bool multisampled = sampleCount >= 2;
    D3D11_RENDER_TARGET_VIEW_DESC view = {};
    view.Format = BackBufferFormat(sRGB);
    view.ViewDimension = multisampled ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
    // Copied and cleared before use, so the forced failure hits one call and the retry at a lower
    // size can succeed.
    const bool failView = state.failNextBackBufferView;
    state.failNextBackBufferView = false;
    if (failView || FAILED(state.device->CreateRenderTargetView(color.texture, &view, &color.renderTargetView)))
    {
        color.renderTargetView = nullptr;
        ConsolePrintf("d3d11: failed to create back buffer view of %dx%d\n", width, height);
        return false;
    }
    NameObject(color.renderTargetView, "SwapChain-BackBuffer-RTV-%dx%d", width, height);
    // The second view writes in the other colour space: with sRGB true the first view is the _SRGB
    // format and this one plain UNORM. It is optional, so a failure leaves it null and the
    // function goes on.
    view.Format = BackBufferFormat(!sRGB);
    if (FAILED(state.device->CreateRenderTargetView(color.texture, &view, &color.renderTargetViewSecondary)))
        color.renderTargetViewSecondary = nullptr;
    NameObject(color.renderTargetViewSecondary, "SwapChain-BackBuffer-RTVSec-%dx%d", width, height);

    if (FeatureLevel10OrAbove())
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC shaderView = {};
        shaderView.Format = format;
        shaderView.ViewDimension =
            multisampled ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D;
        // Counts for the single-sample view; a multisampled view has no mip levels and ignores it.
        shaderView.Texture2D.MipLevels = 1;
        if (FAILED(state.device->CreateShaderResourceView(color.texture, &shaderView,
                                                          &color.shaderResourceView)))
            color.shaderResourceView = nullptr;
        NameObject(color.shaderResourceView, "SwapChain-BackBuffer-SRV-%dx%d", width, height);
    }

    D3D11RenderSurface& depth = state.backBufferDepth;
    depth.width = width;
    depth.height = height;
    depth.depthFormat = 2;
    depth.backBuffer = true;
    // The result does not decide the outcome: without a depth buffer the view stays null and the
    // colour view is bound alone.
    CreateBackBufferDepth(depth, sampleCount);

    // The device object gets pointers into the static state, so they need no update when the
    // surfaces are refilled.
    device.activeColorSurface = &color;
    device.activeDepthSurface = &depth;
    state.context->OMSetRenderTargets(1, &color.renderTargetView, depth.depthStencilView);
    return true;
}

// The context holds references on bound views, so releasing the surfaces is not enough: unbinding
// the targets drops the last ones, without which ResizeBuffers would fail.
void ReleaseBackBufferObjects()
{
    D3D11ContextState& state = Context();
    state.backBufferDepth.Release();
    state.backBufferColor.Release();
    if (state.context != nullptr)
        state.context->OMSetRenderTargets(0, nullptr, nullptr);
}

// An interval of 0 presents at once, 1 waits for the next vertical blank.
void PresentD3D11SwapChain()
{
    D3D11ContextState& state = Context();
    if (state.swapChain != nullptr)
        state.swapChain->Present(UINT(state.syncInterval), 0);
}

// The length leaves out the terminating zero, and the object keeps its own copy of the text, so a
// local buffer will do.
void SetDebugObjectName(ID3D11DeviceChild* object, const char* name)
{
    if (object != nullptr)
        object->SetPrivateData(WKPDID_D3DDebugObjectName, UINT(std::strlen(name)), name);
}

// A separate overload because DXGI objects do not derive from ID3D11DeviceChild, though both offer
// SetPrivateData.
void SetDebugObjectName(IDXGIObject* object, const char* name)
{
    if (object != nullptr)
        object->SetPrivateData(WKPDID_D3DDebugObjectName, UINT(std::strlen(name)), name);
}

void SetD3D11LibraryNameForTests(const char* name)
{
    Context().libraryName = name != nullptr ? name : kDefaultLibraryName;
}

void FailNextD3D11BackBufferViewForTests()
{
    Context().failNextBackBufferView = true;
}

// Stays in force until it is called with false, and affects the next device creation, not a device
// that already exists.
void SkipD3D11Level9ProgramProbeForTests(bool skip)
{
    Context().skipLevel9ProgramProbe = skip;
}
