/*
 * Holds the process's Direct3D 9 library, interface object, device and back-buffer surfaces in one
 * shared context. LoadDirect3D9 opens the library, settles the adapter and enumerates the format
 * combinations. InitializeD3D9 chooses from them and creates the device, or resets the one already
 * there. HandleD3DDeviceLost polls a lost device and resets it with the stored parameters.
 * FillD3D9Caps must run between loading and creation, because creation reads its record. Surfaces
 * are released before a reset or the device's end, and the library goes last, through
 * CleanupDirect3D9.
 */
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"

#include "PlatformDependent/Linux/NativePlugins.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AntiAliasingBudget.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
// Native plug-ins hear of a reset before and after it.
const int kPluginEventBeforeReset = 2;
const int kPluginEventAfterReset = 3;
const int kRendererD3D9 = 1;

const char* const kDefaultLibraryName = "d3d9.dll";

struct D3D9ContextState
{
    const char* libraryName = kDefaultLibraryName;
    HMODULE library = nullptr;
    IDirect3D9* d3d = nullptr;
    // The option as it was given, which may be out of range. LoadDirect3D9 turns it into the
    // checked index kept in adapter.
    int requestedAdapter = 0;
    UINT adapter = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    D3DDISPLAYMODE displayMode = {};
    // False after a full-screen start, when the adapter's current mode is the device's own and no
    // longer the desktop's. InitializeD3D9 then goes on with the displayMode it read earlier.
    bool useCurrentDisplayMode = true;
    D3D9FormatEnumerator* formats = nullptr;
    // Kept as they were chosen. CreateDevice and Reset get copies, since both may write into the
    // structure, and a later reset must start from the original choice.
    D3DPRESENT_PARAMETERS presentParameters = {};
    IDirect3DDevice9* device = nullptr;
    HWND window = nullptr;
    bool mixedVertexProcessing = false;
    bool hasTimerQueries = true;
    // Borrowed from the caller of InitializeD3D9, so it must outlive the device; DestroyD3DDevice
    // forgets it.
    D3D9DeviceObjectState* deviceObject = nullptr;
    D3D9RenderSurface backBufferColor;
    D3D9RenderSurface backBufferDepth;
    D3D9ResultHook resultHook = nullptr;
};

// A function-local static is built on first use, so code that runs during static initialisation
// can call in without depending on the order of files.
D3D9ContextState& Context()
{
    static D3D9ContextState s_Context;
    return s_Context;
}

// The interface goes before the library, because its Release runs code inside that library. Both
// pointers are cleared, so a second call does nothing.
void FreeLibraryAndObject()
{
    D3D9ContextState& context = Context();
    if (context.d3d != nullptr)
    {
        context.d3d->Release();
        context.d3d = nullptr;
    }
    if (context.library != nullptr)
    {
        FreeLibrary(context.library);
        context.library = nullptr;
    }
}

bool IsCountedModeFormat(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_R8G8B8:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A2R10G10B10:
            return true;
        default:
            return false;
    }
}

// Swaps the unused bits of a display format for alpha bits of the same layout. Formats without
// such a partner come back unchanged, so R5G6B5 still matches itself in the scoring of
// ChooseFormats.
D3DFORMAT AlphaVariant(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_X8R8G8B8:
            return D3DFMT_A8R8G8B8;
        case D3DFMT_X1R5G5B5:
            return D3DFMT_A1R5G5B5;
        case D3DFMT_X4R4G4B4:
            return D3DFMT_A4R4G4B4;
        default:
            return format;
    }
}

bool HasAlpha(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A2R10G10B10:
            return true;
        default:
            return false;
    }
}

// Picks back-buffer and depth formats, presentation interval and multisampling into the presentation
// parameters, and returns the sample count.
int ChooseFormats(D3DPRESENT_PARAMETERS& parameters, D3DFORMAT displayFormat, bool windowed, int vsyncCount,
                  int antiAliasing, D3DFORMAT& outDepthFormat)
{
    D3D9ContextState& context = Context();
    const D3D9FormatCombo* best = nullptr;
    int bestScore = -1;
    if (context.formats != nullptr)
    {
        for (const D3D9FormatCombo& combo : context.formats->combos)
        {
            // A window cannot change the desktop's format, so windowed combinations must match it.
            // Full screen may use any enumerated adapter format.
            if (combo.windowed != windowed || (windowed && combo.adapterFormat != displayFormat))
                continue;
            // One point each for the alpha twin of the adapter format, for the current display
            // format and for having alpha. On an X8R8G8B8 desktop, an A8R8G8B8 back buffer scores
            // 3, A2R10G10B10 scores 2 and X8R8G8B8 scores 1.
            int score = 0;
            if (combo.backBufferFormat == AlphaVariant(combo.adapterFormat))
                ++score;
            if (combo.adapterFormat == displayFormat)
                ++score;
            if (HasAlpha(combo.backBufferFormat))
                ++score;
            // Strictly greater, so among equal scores the first combination wins and the order of
            // Enumerate's tables decides.
            if (score > bestScore)
            {
                bestScore = score;
                best = &combo;
            }
        }
    }

    // With nothing enumerated or nothing matching, the display's own format with D16 and no
    // multisampling is tried. Whether that works shows when the device is created.
    if (best == nullptr)
    {
        parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
        parameters.MultiSampleQuality = 0;
        parameters.BackBufferFormat = displayFormat;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        outDepthFormat = D3DFMT_D16;
        return 0;
    }

    parameters.BackBufferFormat = best->backBufferFormat;
    // Enumerate drops combinations without depth formats, so there is a front entry, and its table
    // puts D24S8 first.
    outDepthFormat = best->depthFormats.front();
    // Intervals above one exist in full screen alone. In a window a request for 2 becomes 1; in
    // full screen it falls to 1 when the adapter does not offer TWO. A request that fits no branch
    // ends at the default interval.
    if (windowed && vsyncCount > 1)
        vsyncCount = 1;
    const DWORD intervals = best->presentIntervals;
    if (vsyncCount >= 2 && (intervals & D3DPRESENT_INTERVAL_TWO))
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_TWO;
    else if (vsyncCount >= 1 && (intervals & D3DPRESENT_INTERVAL_ONE))
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    else if (vsyncCount == 0 && (intervals & D3DPRESENT_INTERVAL_IMMEDIATE))
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    // The sizes go in as bytes per pixel. The count that comes back, not the one requested, drives
    // the choice below.
    const int samples = ClampAntiAliasingToVideoMemory(
        int(parameters.BackBufferWidth), int(parameters.BackBufferHeight),
        GetBitsPerPixel(best->backBufferFormat) / 8, GetBitsPerPixel(displayFormat) / 8,
        GetBitsPerPixel(outDepthFormat) / 8, antiAliasing);
    D3DMULTISAMPLE_TYPE type = best->multiSampleTypes.front();
    if (samples >= 2)
    {
        // Takes the largest type that does not exceed the wanted count. The early break relies on
        // the ascending order in which Enumerate adds types: with types 0, 2, 4 and 8 and a wanted
        // count of 6, the result is 4.
        for (D3DMULTISAMPLE_TYPE entry : best->multiSampleTypes)
        {
            if (int(entry) > samples)
                break;
            type = entry;
        }
    }
    parameters.MultiSampleType = type;
    parameters.MultiSampleQuality = 0;
    return int(type);
}

// Fetches render target 0 as the back buffer's colour surface.
void FetchBackBufferColor()
{
    D3D9ContextState& context = Context();
    D3D9RenderSurface& color = context.backBufferColor;
    // The old reference has to go first, because GetRenderTarget overwrites the pointer with a new
    // reference of its own.
    color.Release();
    // After creation or a reset, render target 0 is the back buffer, which is why asking for the
    // target yields it. The reference gained here is given back by D3D9RenderSurface::Release.
    const HRESULT result = context.device->GetRenderTarget(0, &color.surface);
    if (FAILED(result))
    {
        ConsolePrintf("d3d: GetRenderTarget failed [%s]\n", GetD3D9Error(result).c_str());
        color.surface = nullptr;
    }
    color.width = int(context.presentParameters.BackBufferWidth);
    color.height = int(context.presentParameters.BackBufferHeight);
    color.backBuffer = true;
}

// The back buffer's depth surface, made anew, and both made the device object's current targets.
void MakeBackBufferTargets(D3DFORMAT depthFormat)
{
    D3D9ContextState& context = Context();
    FetchBackBufferColor();
    const D3DPRESENT_PARAMETERS& parameters = context.presentParameters;
    context.backBufferDepth.Release();
    D3D9RenderSurface depth = CreateD3DDepthSurface(
        context.device, int(parameters.BackBufferWidth), int(parameters.BackBufferHeight), depthFormat,
        parameters.MultiSampleType, parameters.MultiSampleQuality, true);
    // If creation failed, the old depth surface is gone and no new one takes its place. The null
    // then passed to SetDepthStencilSurface leaves the device without depth.
    if (depth.surface != nullptr)
    {
        depth.depthFormat = 1;
        depth.backBuffer = true;
        context.backBufferDepth = depth;
    }
    if (context.deviceObject != nullptr)
    {
        // These point at the context's own members, whose contents change on a reset while their
        // addresses stay the same.
        context.deviceObject->activeColorSurface = &context.backBufferColor;
        context.deviceObject->activeDepthSurface = &context.backBufferDepth;
        context.deviceObject->depthTestEnabled = true;
    }
    context.device->SetRenderTarget(0, context.backBufferColor.surface);
    context.device->SetDepthStencilSurface(context.backBufferDepth.surface);
    // Without an automatic depth surface, Direct3D starts with the depth test off. Turning it on
    // here makes the device agree with the depthTestEnabled flag set above.
    context.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

// The depth format the back buffer's depth surface was last made with (a reset makes it again).
D3DFORMAT s_BackBufferDepthFormat = D3DFMT_D16;

} // namespace

// Texture and surface are separate references and each is given back once. Clearing the pointers
// lets the reset and shutdown paths call this again without releasing twice.
void D3D9RenderSurface::Release()
{
    if (texture != nullptr)
    {
        texture->Release();
        texture = nullptr;
    }
    if (surface != nullptr)
    {
        // Done before the release, while the pointer still names a live surface.
        // CreateD3DDepthSurface registers its surfaces under this same pointer.
        UnregisterAllocation(surface);
        surface->Release();
        surface = nullptr;
    }
}

// Works in two passes: it gathers the adapter formats that have a usable mode, then tests each of
// them against the back-buffer formats, windowed and full screen. A combination is kept when it
// has at least one depth format and one multisample type, and ChooseFormats relies on that when it
// takes the front entries. False means the caps could not be read or no combination was left.
bool D3D9FormatEnumerator::Enumerate(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE deviceType)
{
    combos.clear();
    static const D3DFORMAT kDisplayFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,
                                                D3DFMT_A2R10G10B10};
    std::vector<D3DFORMAT> adapterFormats;
    bool haveDefault = false;
    defaultDisplayFormat = D3DFMT_X8R8G8B8;
    for (D3DFORMAT displayFormat : kDisplayFormats)
    {
        const UINT modeCount = d3d->GetAdapterModeCount(adapter, displayFormat);
        for (UINT mode = 0; mode < modeCount; ++mode)
        {
            D3DDISPLAYMODE displayMode;
            if (FAILED(d3d->EnumAdapterModes(adapter, displayFormat, mode, &displayMode)))
                continue;
            // Small modes do not count: 640x480 passes and 320x240 does not. A format reachable
            // through small modes alone is therefore not listed.
            if (displayMode.Width < 512 || displayMode.Height < 384 || !IsCountedModeFormat(displayMode.Format))
                continue;
            // Many modes share a format. Without this test, the second pass would build the same
            // combinations once per mode.
            if (std::find(adapterFormats.begin(), adapterFormats.end(), displayMode.Format) == adapterFormats.end())
                adapterFormats.push_back(displayMode.Format);
            // The first display format in table order with an accepted mode becomes the default,
            // against which the caps code checks its formats. If there is none, X8R8G8B8 stays.
            if (!haveDefault)
            {
                defaultDisplayFormat = displayFormat;
                haveDefault = true;
            }
        }
    }

    D3DCAPS9 caps;
    if (FAILED(d3d->GetDeviceCaps(adapter, deviceType, &caps)))
        return false;
    // A set of bits: 8 is there unconditionally, 2 and 4 join with hardware transform, and 1 joins
    // when a pure device is possible as well. A card with hardware transform but no pure device
    // gives 14.
    vertexProcessings = 8;
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
    {
        vertexProcessings |= 2 | 4;
        if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
            vertexProcessings |= 1;
    }

    static const D3DFORMAT kBackBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                                   D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
    // The order is a preference, because ChooseFormats takes the first depth format that passes.
    static const D3DFORMAT kDepthFormats[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4,
                                              D3DFMT_D16,   D3DFMT_D15S1, D3DFMT_D32};
    for (D3DFORMAT adapterFormat : adapterFormats)
    {
        for (D3DFORMAT backBufferFormat : kBackBufferFormats)
        {
            for (int windowed = 0; windowed < 2; ++windowed)
            {
                if (FAILED(d3d->CheckDeviceType(adapter, deviceType, adapterFormat, backBufferFormat, windowed)))
                    continue;
                D3D9FormatCombo combo;
                combo.adapterFormat = adapterFormat;
                combo.backBufferFormat = backBufferFormat;
                combo.windowed = windowed != 0;
                combo.presentIntervals = caps.PresentationIntervals;
                for (D3DFORMAT depthFormat : kDepthFormats)
                {
                    // Two separate questions: whether the depth format exists under this adapter
                    // format, and whether it can be used together with this back buffer.
                    if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                                         D3DRTYPE_SURFACE, depthFormat)) &&
                        SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, deviceType, adapterFormat,
                                                              backBufferFormat, depthFormat)))
                        combo.depthFormats.push_back(depthFormat);
                }
                if (combo.depthFormats.empty())
                    continue;
                // Type 0 is none, 1 is nonmaskable, and 2 to 16 are sample counts. Going upwards
                // gives the sorted list that ChooseFormats depends on.
                for (int type = 0; type <= 16; ++type)
                {
                    DWORD qualities = 0;
                    if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(adapter, deviceType, backBufferFormat, windowed,
                                                                  D3DMULTISAMPLE_TYPE(type), &qualities)))
                    {
                        combo.multiSampleTypes.push_back(D3DMULTISAMPLE_TYPE(type));
                        // Runs parallel to multiSampleTypes: the same index belongs to the same
                        // type.
                        combo.multiSampleQualities.push_back(qualities);
                    }
                }
                if (combo.multiSampleTypes.empty())
                    continue;
                for (D3DFORMAT depthFormat : combo.depthFormats)
                {
                    for (D3DMULTISAMPLE_TYPE type : combo.multiSampleTypes)
                    {
                        DWORD ignored = 0;
                        // The types were tested with the back-buffer format alone. Pairs that the
                        // depth format refuses are recorded here, while the type itself stays in
                        // the list.
                        if (FAILED(d3d->CheckDeviceMultiSampleType(adapter, deviceType, depthFormat, windowed, type,
                                                                   &ignored)))
                            combo.conflicts.push_back({depthFormat, type});
                    }
                }
                combos.push_back(std::move(combo));
            }
        }
    }
    return !combos.empty();
}

// Just stores the wish. It takes effect at the next LoadDirect3D9, which knows how many adapters
// there are.
void SetD3D9AdapterIndex(int adapter)
{
    Context().requestedAdapter = adapter;
}

UINT GetD3D9Adapter()
{
    return Context().adapter;
}

D3DDEVTYPE GetD3D9DeviceType()
{
    return Context().deviceType;
}

// Opens the library, creates the interface object, settles the adapter, checks the device type and
// enumerates formats, in that order because each step needs the one before. The adapter option and
// the test library name must be set before the call. Each failure logs its own line, so the log
// shows how far loading got.
bool LoadDirect3D9(D3DDEVTYPE deviceType)
{
    D3D9ContextState& context = Context();
    context.deviceType = deviceType;
    context.library = LoadLibraryA(context.libraryName);
    if (context.library == nullptr)
    {
        ConsolePrintf("d3d: no D3D9 installed\n");
        return false;
    }
    typedef IDirect3D9*(WINAPI * CreateFunction)(UINT);
    // The step through a void pointer keeps the compiler from warning about a cast between
    // unrelated function types.
    CreateFunction create = 
        reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(context.library, "Direct3DCreate9")));
    if (create == nullptr)
    {
        ConsolePrintf("d3d: Direct3DCreate9 not found\n");
        FreeLibraryAndObject();
        return false;
    }
    context.d3d = create(D3D_SDK_VERSION);
    if (context.d3d == nullptr)
    {
        ConsolePrintf("d3d: no 9.0c available\n");
        FreeLibraryAndObject();
        return false;
    }
    // The option is a plain number: a negative one, like one past the last adapter, means the first.
    const int requested = context.requestedAdapter;
    context.adapter = (requested < 0 || UINT(requested) >= context.d3d->GetAdapterCount()) ? 0 : UINT(requested);

    const HRESULT modeResult = context.d3d->GetAdapterDisplayMode(context.adapter, &context.displayMode);
    if (FAILED(modeResult))
    {
        ConsolePrintf("d3d: failed to get adapter mode (adapter %d error 0x%08x)\n", int(context.adapter),
                      unsigned(modeResult));
        FreeLibraryAndObject();
        return false;
    }
    // A first test with the desktop format on both sides, windowed. An adapter that fails even
    // this has no use for the device type, so the longer enumeration is skipped.
    if (FAILED(context.d3d->CheckDeviceType(context.adapter, deviceType, context.displayMode.Format,
                                            context.displayMode.Format, TRUE)))
    {
        ConsolePrintf("d3d: no support for this device type (accelerated/ref)\n");
        FreeLibraryAndObject();
        return false;
    }
    // A repeated load replaces the list, since it belongs to one adapter and device type.
    delete context.formats;
    context.formats = new D3D9FormatEnumerator();
    if (!context.formats->Enumerate(context.d3d, context.adapter, deviceType))
    {
        ConsolePrintf("d3d: no video modes available\n");
        return false;
    }
    return true;
}

// Creates the device on the first call and resets it on later ones, for instance after a change of
// size or of full screen. True can also mean that the reset found the device lost: the parameters
// are stored and the device is flagged, but the back-buffer targets are not made until
// HandleD3DDeviceLost succeeds.
bool InitializeD3D9(D3D9DeviceObjectState& device, HWND window, int width, int height, int refreshRate,
                    bool fullScreen, int vsyncCount, int antiAliasing, D3D9InitializeResult& out)
{
    D3D9ContextState& context = Context();
    out = D3D9InitializeResult();
    if (context.d3d == nullptr)
        return false; // LoadDirect3D9 failed or never ran
    context.deviceObject = &device;
    // In windowed mode Direct3D reads a zero size as the window's own, and the sizes recorded here
    // would then be wrong. At least one pixel keeps both in step.
    width = std::max(width, 1);
    height = std::max(height, 1);

    // The desktop mode may have changed since loading, and a windowed back buffer is chosen to
    // match it.
    if (context.useCurrentDisplayMode)
    {
        const HRESULT result = context.d3d->GetAdapterDisplayMode(context.adapter, &context.displayMode);
        if (FAILED(result))
        {
            ConsolePrintf("d3d initialize: failed to get adapter display mode [%s]\n", GetD3D9Error(result).c_str());
            return false;
        }
    }

    D3DPRESENT_PARAMETERS& parameters = context.presentParameters;
    std::memset(&parameters, 0, sizeof(parameters));
    parameters.BackBufferWidth = UINT(width);
    parameters.BackBufferHeight = UINT(height);
    parameters.BackBufferCount = 1;
    // Direct3D 9 allows multisampling with the discard swap effect alone.
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = fullScreen ? FALSE : TRUE;
    // The refresh rate must be zero for a windowed device, otherwise the call is refused.
    parameters.FullScreen_RefreshRateInHz = fullScreen ? UINT(refreshRate) : 0;
    // MakeBackBufferTargets creates the depth surface itself, so that it can be released and
    // registered like others.
    parameters.EnableAutoDepthStencil = FALSE;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const int antiAliasingUsed = (fullScreen && caps.buggyFullscreenAA) ? 1 : antiAliasing;
    D3DFORMAT depthFormat = D3DFMT_D16;
    ChooseFormats(parameters, context.displayMode.Format, !fullScreen, vsyncCount, antiAliasingUsed, depthFormat);
    // The presentation parameters carry no depth format while the automatic surface is off, so
    // ResetD3DDevice needs it from here.
    s_BackBufferDepthFormat = depthFormat;

    out.backBufferBytes = GetBitsPerPixel(parameters.BackBufferFormat) / 8;
    out.displayBytes = GetBitsPerPixel(context.displayMode.Format) / 8;
    out.depthBytes = GetBitsPerPixel(depthFormat) / 8;
    // The number of an ordinary type is its sample count: 4 for four samples, 0 for none.
    // NONMASKABLE has the number 1, which says nothing about samples, so its quality level is
    // reported.
    out.sampleCount = parameters.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE ? int(parameters.MultiSampleQuality)
                                                                               : int(parameters.MultiSampleType);
    device.currentTargetWidth = width;
    device.currentTargetHeight = height;

    bool lostOnReset = false;
    if (context.device != nullptr)
    {
        // The scene is closed for the reset and reopened afterwards, so a caller in the middle of
        // a frame finds the state it left.
        const bool wasInsideScene = device.insideScene;
        if (wasInsideScene)
        {
            context.device->EndScene();
            device.insideScene = false;
        }
        // Reset fails while surfaces of the default pool are still referenced, and these two
        // belong to it.
        context.backBufferColor.Release();
        context.backBufferDepth.Release();
        PluginsSetGraphicsDevice(context.device, kRendererD3D9, kPluginEventBeforeReset);
        D3DPRESENT_PARAMETERS copy = parameters;
        const HRESULT result = context.device->Reset(&copy);
        if (FAILED(result))
        {
            // A lost device is an expected outcome and recovery comes later with the stored
            // parameters. On another error the call ends here, with the back-buffer surfaces
            // already released.
            if (result != D3DERR_DEVICELOST)
            {
                ConsolePrintf("D3D device reset failed [%s]", GetD3D9Error(result).c_str());
                return false;
            }
            lostOnReset = true;
            SetD3DDeviceLost(true);
        }
        PluginsSetGraphicsDevice(context.device, kRendererD3D9, kPluginEventAfterReset);
        context.useCurrentDisplayMode = !fullScreen;
        // The flag was set through context.deviceObject, which is this same object, so a loss
        // during the reset keeps the scene closed.
        if (wasInsideScene && !device.deviceLost)
        {
            context.device->BeginScene();
            device.insideScene = true;
        }
    }
    else
    {
        UINT adapter = context.adapter;
        D3DDEVTYPE deviceType = context.deviceType;
        // A performance-analysis adapter is always the last one and runs as the reference type.
        const UINT lastAdapter = context.d3d->GetAdapterCount() - 1;
        D3DADAPTER_IDENTIFIER9 identifier;
        if (SUCCEEDED(context.d3d->GetAdapterIdentifier(lastAdapter, 0, &identifier)) &&
            std::strstr(identifier.Description, "PerfHUD") != nullptr)
        {
            adapter = lastAdapter;
            deviceType = D3DDEVTYPE_REF;
        }
        const D3DCAPS9& d3dCaps = GetD3D9Caps();
        DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        context.mixedVertexProcessing = false;
        // The tests run from weak to strong and the later one wins. Vertex shaders below 1.1 lead
        // to mixed processing, and missing hardware transform overrides that with software. The
        // version may be zero because ApplyD3D9Workarounds cleared it.
        if (d3dCaps.VertexShaderVersion < D3DVS_VERSION(1, 1))
        {
            behavior = D3DCREATE_MIXED_VERTEXPROCESSING;
            context.mixedVertexProcessing = true;
        }
        if (!(d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        {
            behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
            context.mixedVertexProcessing = false;
        }
        // With a separate render thread the device can be entered from more than one thread, so
        // the runtime has to take its lock.
        if (GetGfxThreadingMode() == kGfxThreadingModeThreaded)
            behavior |= D3DCREATE_MULTITHREADED;
        // Without this flag Direct3D 9 switches the x87 unit to single precision, and double
        // arithmetic elsewhere on the thread would lose accuracy.
        behavior |= D3DCREATE_FPU_PRESERVE;

        D3DPRESENT_PARAMETERS copy = parameters;
        const HRESULT result =
            context.d3d->CreateDevice(adapter, deviceType, window, behavior, &copy, &context.device);
        if (FAILED(result))
        {
            context.device = nullptr;
            ConsolePrintf("d3d: creation params: flags=%x swap=%i vsync=%x w=%i h=%i fmt=%i bbcount=%i dsformat=%i "
                          "pflags=%x\n",
                          unsigned(behavior), int(parameters.SwapEffect), unsigned(parameters.PresentationInterval),
                          int(parameters.BackBufferWidth), int(parameters.BackBufferHeight),
                          int(parameters.BackBufferFormat), int(parameters.BackBufferCount),
                          int(parameters.AutoDepthStencilFormat), unsigned(parameters.Flags));
            ConsolePrintf("d3d: failed to create device [%s]\n", GetD3D9Error(result).c_str());
            if (deviceType == D3DDEVTYPE_REF)
            {
                ErrorString("Reference Rasterizer was requested but is not available.\nPlease make sure you have "
                            "DirectX SDK installed.");
                FatalErrorString("REFRAST not available");
            }
            return false;
        }
        context.useCurrentDisplayMode = !fullScreen;
        context.hasTimerQueries = true;
        // A null output pointer makes CreateQuery say whether the type exists without creating
        // anything. Timing needs both the timestamp and its frequency.
        if (context.device->CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, nullptr) == D3DERR_NOTAVAILABLE ||
            context.device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, nullptr) == D3DERR_NOTAVAILABLE)
            context.hasTimerQueries = false;
    }

    context.window = window;
    // No default-pool surface can be made while the device is lost. In that case ResetD3DDevice
    // makes the targets later.
    if (!lostOnReset)
        MakeBackBufferTargets(depthFormat);
    return true;
}

// Resets with the stored parameters, so size and format stay as InitializeD3D9 left them. The
// device must exist, and dynamic resources must be gone already, which HandleD3DDeviceLost sees to
// through FullResetD3DDevice. False covers both a real failure and a device lost again; the second
// sets the lost flag too.
bool ResetD3DDevice()
{
    D3D9ContextState& context = Context();
    ConsolePrintf("ResetD3DDevice\n");
    context.backBufferColor.Release();
    context.backBufferDepth.Release();
    ConsolePrintf("dev->Reset\n");
    PluginsSetGraphicsDevice(context.device, kRendererD3D9, kPluginEventBeforeReset);
    D3DPRESENT_PARAMETERS copy = context.presentParameters;
    const HRESULT result = context.device->Reset(&copy);
    if (FAILED(result) && result != D3DERR_DEVICELOST)
    {
        ConsolePrintf("D3D device reset failed [%s]", GetD3D9Error(result).c_str());
        return false;
    }
    // A windowed device leaves the desktop mode alone, so it can be read afresh next time.
    context.useCurrentDisplayMode = context.presentParameters.Windowed != FALSE;
    if (result == D3DERR_DEVICELOST)
    {
        ConsolePrintf("set device to lost\n");
        SetD3DDeviceLost(true);
        return false;
    }
    PluginsSetGraphicsDevice(context.device, kRendererD3D9, kPluginEventAfterReset);
    MakeBackBufferTargets(s_BackBufferDepthFormat);
    return true;
}

// Meant to be called again until it returns true. DEVICELOST means that a reset cannot work yet,
// DEVICENOTRESET that one is now possible, and success that the device is usable as it is.
bool HandleD3DDeviceLost()
{
    D3D9ContextState& context = Context();
    ConsolePrintf("HandleD3DDeviceLost\n");
    if (context.device == nullptr)
        return false;
    // Passed through D3D9CallResult so that a test hook can play a lost device without really
    // losing one.
    const HRESULT result = D3D9CallResult("TestCooperativeLevel", context.device->TestCooperativeLevel());
    if (result == D3DERR_DEVICELOST)
    {
        ConsolePrintf("  HandleD3DDeviceLost: still lost\n");
        return false;
    }
    if (result == D3DERR_DEVICENOTRESET)
    {
        ConsolePrintf("  HandleD3DDeviceLost: needs reset, doing it\n");
        ConsolePrintf("FullResetD3DDevice\n");
        // Drops the dynamic resources before Reset, which would be refused while default-pool
        // objects remain.
        FullResetD3DDevice();
        if (!ResetD3DDevice())
            return false;
        SetD3DDeviceLost(false);
    }
    else if (FAILED(result))
    {
        return false;
    }
    ConsolePrintf("D3Dwindow device not lost anymore\n");
    // Needed when the device came back without a reset. After a reset the surface is simply
    // fetched a second time, and FetchBackBufferColor gives the first reference back.
    ReacquireBackBuffer();
    SetD3DDeviceLost(false);
    return true;
}

// Lets go of the device object's dynamic resources and leaves the device alone: the reset itself
// is the separate step in ResetD3DDevice.
void FullResetD3DDevice()
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    D3D9ContextState& context = Context();
    if (context.deviceObject != nullptr)
        context.deviceObject->ResetDynamicResources();
}

// Renews the colour surface alone; the depth surface stays the one made by MakeBackBufferTargets.
void ReacquireBackBuffer()
{
    if (Context().device == nullptr)
        return;
    FetchBackBufferColor();
}

// The surfaces are released ahead of the device they came from, and the device object's active
// pointers are cleared with them. The library and interface object remain, so InitializeD3D9 can
// create another device without loading again.
void DestroyD3DDevice()
{
    D3D9ContextState& context = Context();
    if (context.window != nullptr && context.device != nullptr)
    {
        context.backBufferColor.Release();
        context.backBufferDepth.Release();
        if (context.deviceObject != nullptr)
        {
            context.deviceObject->activeColorSurface = nullptr;
            context.deviceObject->activeDepthSurface = nullptr;
        }
        context.device->Release();
    }
    context.device = nullptr;
    context.window = nullptr;
    context.deviceObject = nullptr;
}

// To be called after DestroyD3DDevice, because a live device runs code from the library that is
// unloaded here. The display-mode flag returns to its starting value for the next load.
void CleanupDirect3D9()
{
    D3D9ContextState& context = Context();
    delete context.formats;
    context.formats = nullptr;
    FreeLibraryAndObject();
    context.useCurrentDisplayMode = true;
}

IDirect3DDevice9* GetD3DDevice()
{
    return Context().device;
}

IDirect3D9* GetD3DObject()
{
    return Context().d3d;
}

// Before enumeration there is no list to ask, and X8R8G8B8 stands in. The same value is
// Enumerate's own starting point.
D3DFORMAT GetDefaultDisplayFormat()
{
    const D3D9FormatEnumerator* formats = Context().formats;
    return formats != nullptr ? formats->defaultDisplayFormat : D3DFMT_X8R8G8B8;
}

const D3DPRESENT_PARAMETERS& GetD3D9PresentParameters()
{
    return Context().presentParameters;
}

const D3D9FormatEnumerator* GetD3D9FormatEnumerator()
{
    return Context().formats;
}

bool GetD3D9MixedVertexProcessing()
{
    return Context().mixedVertexProcessing;
}

bool GetD3D9HasTimerQueries()
{
    return Context().hasTimerQueries;
}

// The reference is to the context's own member, which a reset refills in place. The surface
// pointer inside it does not survive a reset and should be read anew.
D3D9RenderSurface& GetD3D9BackBufferColor()
{
    return Context().backBufferColor;
}

D3D9RenderSurface& GetD3D9BackBufferDepth()
{
    return Context().backBufferDepth;
}

// The flag lives on the device object, so without one the call has no effect.
void SetD3DDeviceLost(bool lost)
{
    if (Context().deviceObject != nullptr)
        Context().deviceObject->deviceLost = lost;
}

std::string GetD3D9Error(HRESULT result)
{
    static const struct
    {
        UInt32 code;
        const char* text;
    } kErrors[] = {
        {0x0876086F, "no mipmap autogen"},
        {0x88760818, "wrong texture format"},
        {0x88760819, "unsupported color op"},
        {0x8876081A, "unsupported color arg"},
        {0x8876081B, "unsupported alpha op"},
        {0x8876081C, "unsupported alpha arg"},
        {0x8876081D, "too many texture operations"},
        {0x8876081E, "conflicting texture filters"},
        {0x8876081F, "unsupported factor value"},
        {0x88760821, "conflicting render states"},
        {0x88760822, "unsupported texture filter"},
        {0x88760826, "conflicting texture palettes"},
        {0x88760827, "internal driver error"},
        {0x88760866, "requested item not found"},
        {0x88760867, "more data than fits into buffer"},
        {0x88760868, "device lost"},
        {0x88760869, "device not reset"},
        {0x8876086A, "queried technique not available"},
        {0x8876017C, "out of VRAM"},
        {0x8876086B, "invalid device"},
        {0x8876086C, "invalid call"},
        {0x8876086D, "driver invalid call"},
        {0x8876021C, "was still drawing"},
        {0x0, "S_OK"},
        {0x80004005, "E_FAIL"},
        {0x80070057, "E_INVALIDARG"},
        {0x8007000E, "out of memory"},
    };
    // HRESULT is signed and failure codes are negative, so the comparison with the table's
    // constants is made unsigned.
    const UInt32 code = UInt32(result);
    for (const auto& entry : kErrors)
    {
        if (entry.code == code)
            return entry.text;
    }
    // Each caller gets its own text: two unknown codes in one log line stay apart.
    char text[64];
    std::snprintf(text, sizeof(text), "unknown error, code 0x%X", unsigned(code));
    return text;
}

// Switches on the plain number because the four-character codes are not members of the
// enumeration. No format and the NULL target give 0, as neither takes memory.
int GetBitsPerPixel(D3DFORMAT format)
{
    switch (UInt32(format))
    {
        case 0:
        case MAKEFOURCC('N', 'U', 'L', 'L'):
            return 0;
        case D3DFMT_DXT1:
            return 4;
        case D3DFMT_A8:
        case D3DFMT_L8:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
            return 8;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_V8U8:
        case D3DFMT_D16_LOCKABLE:
        case D3DFMT_D15S1:
        case D3DFMT_D16:
        case D3DFMT_L16:
        case D3DFMT_R16F:
        case MAKEFOURCC('D', 'F', '1', '6'):
            return 16;
        case D3DFMT_R8G8B8:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_A2R10G10B10:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4:
        case D3DFMT_R32F:
        case MAKEFOURCC('D', 'F', '2', '4'):
        case MAKEFOURCC('I', 'N', 'T', 'Z'):
        case MAKEFOURCC('R', 'A', 'W', 'Z'):
            return 32;
        case D3DFMT_A16B16G16R16F:
            return 64;
        case D3DFMT_A32B32G32R32F:
            return 128;
        default:
        {
            // An unlisted format is reported as an error but still counted as 32 bits, so that
            // size estimates go on with a plausible value.
            char message[64];
            std::snprintf(message, sizeof(message), "Unknown D3D format %x", unsigned(format));
            ErrorString(std::string(message));
            return 32;
        }
    }
}

// Formats without stencil give 0, including D24X8, whose spare eight bits are unused.
int GetStencilBits(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_D15S1:
            return 1;
        case D3DFMT_D24S8:
            return 8;
        case D3DFMT_D24X4S4:
            return 4;
        default:
            return 0;
    }
}

// On failure the result still carries size and format but a null surface, so callers must test the
// surface, as MakeBackBufferTargets does.
D3D9RenderSurface CreateD3DDepthSurface(IDirect3DDevice9* device, int width, int height, D3DFORMAT format,
                                        D3DMULTISAMPLE_TYPE multiSample, DWORD multiSampleQuality, bool discard)
{
    D3D9RenderSurface result;
    result.width = width;
    result.height = height;
    result.format = format;
    const HRESULT status = device->CreateDepthStencilSurface(UINT(width), UINT(height), format, multiSample,
                                                             multiSampleQuality, discard ? TRUE : FALSE,
                                                             &result.surface, nullptr);
    if (FAILED(status))
    {
        ConsolePrintf("d3d: CreateDepthStencilSurface failed [%s]\n", GetD3D9Error(status).c_str());
        result.surface = nullptr;
        return result;
    }
    // Multiplies before dividing, in size_t, so large surfaces do not overflow an int. A 1024x768
    // D24S8 surface counts 1024 * 768 * 32 / 8 = 3145728 bytes. Extra samples are not included in
    // the figure.
    RegisterAllocation(result.surface, size_t(width) * size_t(height) * size_t(GetBitsPerPixel(format)) / 8, nullptr);
    return result;
}

// The pointer is kept, not the text, so the name must stay alive until the next load has used it.
// Null brings back the default name.
void SetD3D9LibraryNameForTests(const char* name)
{
    Context().libraryName = name != nullptr ? name : kDefaultLibraryName;
}

void SetD3D9ResultHookForTests(D3D9ResultHook hook)
{
    Context().resultHook = hook;
}

// The real call has already happened when this runs. A hook sees its name and result and may
// return another result in its place, which lets tests walk through the loss handling.
HRESULT D3D9CallResult(const char* call, HRESULT result)
{
    D3D9ResultHook hook = Context().resultHook;
    return hook != nullptr ? hook(call, result) : result;
}
