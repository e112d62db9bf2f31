#pragma once
// The Direct3D 9 context: the one process-wide Direct3D 9 library, its IDirect3D9 object, the chosen
// adapter, the usable format pairings of that adapter, and the device with the two surfaces that stand
// for the window's back buffer. It loads the library, creates the device for a window and resets it
// in place for a new size or mode, notices and restores a lost device, and destroys it all again.
//
//   [Surfaces]   D3D9RenderSurface, D3D9DeviceObjectState (what the context tells the device object)
//   [Formats]    D3D9FormatCombo, D3D9FormatEnumerator
//   [Lifetime]   LoadDirect3D9, InitializeD3D9, ResetD3DDevice, HandleD3DDeviceLost, DestroyD3DDevice...
//   [Lookups]    GetD3D9Error, GetBitsPerPixel, GetStencilBits, CreateD3DDepthSurface
//   [Seams]      the library name and the results of Present and TestCooperativeLevel, for tests

#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"

#include <string>
#include <utility>
#include <vector>

// ===================================================================================================
// [Surfaces]

// One render surface of the device: a texture (render textures only) and its surface.
struct D3D9RenderSurface
{
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    int width = 0;
    int height = 0;
    bool backBuffer = false;
    int depthFormat = 0; // depth surfaces: 0 none, 1 the back buffer's depth
    D3DFORMAT format = D3DFMT_UNKNOWN; // the surface's Direct3D format (depth surfaces)

    // Releases both objects and clears them.
    void Release();
};

// What the context reads and writes of the device object that draws through it.
class D3D9DeviceObjectState
{
public:
    virtual ~D3D9DeviceObjectState() = default;
    // The device's per-frame buffers (dynamic chunk buffer, queries, dynamic vertex buffers) go before
    // a full reset.
    virtual void ResetDynamicResources() {}

    bool insideScene = false;
    bool deviceLost = false;
    bool depthTestEnabled = false;
    int currentTargetWidth = 0;
    int currentTargetHeight = 0;
    D3D9RenderSurface* activeColorSurface = nullptr;
    D3D9RenderSurface* activeDepthSurface = nullptr;
};

// ===================================================================================================
// [Formats]

// One pairing of adapter format and back-buffer format the adapter supports.
struct D3D9FormatCombo
{
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    bool windowed = false;
    DWORD presentIntervals = 0;
    std::vector<D3DFORMAT> depthFormats;
    std::vector<D3DMULTISAMPLE_TYPE> multiSampleTypes;
    std::vector<DWORD> multiSampleQualities;
    std::vector<std::pair<D3DFORMAT, D3DMULTISAMPLE_TYPE>> conflicts;
};

struct D3D9FormatEnumerator
{
    std::vector<D3D9FormatCombo> combos;
    // Bit 8 software, bits 2 and 4 hardware and mixed (hardware transform and lighting), bit 1 pure.
    int vertexProcessings = 0;
    D3DFORMAT defaultDisplayFormat = D3DFMT_X8R8G8B8;

    // Fills the pairings of the adapter and device type; false when none is usable.
    bool Enumerate(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE deviceType);
};

// ===================================================================================================
// [Lifetime]

// The adapter index to load with (the "adapter" command-line option); an index outside the adapters
// the library reports, negative ones included, means adapter 0.
void SetD3D9AdapterIndex(int adapter);
UINT GetD3D9Adapter();
D3DDEVTYPE GetD3D9DeviceType();

// Loads "d3d9.dll", makes the IDirect3D9 object and enumerates the adapter's formats. deviceType is
// D3DDEVTYPE_REF when the reference rasterizer was forced, else D3DDEVTYPE_HAL.
bool LoadDirect3D9(D3DDEVTYPE deviceType);

// The out values of InitializeD3D9.
struct D3D9InitializeResult
{
    int backBufferBytes = 4;
    int displayBytes = 4;
    int depthBytes = 4;
    int sampleCount = 0;
};

// Creates the device for the window or, when one exists, resets it to the new parameters.
bool InitializeD3D9(D3D9DeviceObjectState& device, HWND window, int width, int height, int refreshRate,
                    bool fullScreen, int vsyncCount, int antiAliasing, D3D9InitializeResult& out);
bool ResetD3DDevice();
bool HandleD3DDeviceLost();
void FullResetD3DDevice();
void ReacquireBackBuffer();
void DestroyD3DDevice();
void CleanupDirect3D9();

IDirect3DDevice9* GetD3DDevice();
IDirect3D9* GetD3DObject();
D3DFORMAT GetDefaultDisplayFormat();
const D3DPRESENT_PARAMETERS& GetD3D9PresentParameters();
const D3D9FormatEnumerator* GetD3D9FormatEnumerator();
bool GetD3D9MixedVertexProcessing();
bool GetD3D9HasTimerQueries();
D3D9RenderSurface& GetD3D9BackBufferColor();
D3D9RenderSurface& GetD3D9BackBufferDepth();

// Stores the lost state in the device object the context serves.
void SetD3DDeviceLost(bool lost);

// ===================================================================================================
// [Lookups]

// The text of a Direct3D result code; codes outside the table read "unknown error, code 0x%X".
std::string GetD3D9Error(HRESULT result);
// Bits per pixel of a format; a format it does not know logs "Unknown D3D format %x" and counts 32.
int GetBitsPerPixel(D3DFORMAT format);
int GetStencilBits(D3DFORMAT format);
// A depth-stencil surface (no texture), registered with the memory statistics.
D3D9RenderSurface CreateD3DDepthSurface(IDirect3DDevice9* device, int width, int height, D3DFORMAT format,
                                        D3DMULTISAMPLE_TYPE multiSample, DWORD multiSampleQuality,
                                        bool discard);

// ===================================================================================================
// [Seams]

// The library LoadDirect3D9 loads ("d3d9.dll"); tests name a missing one. Null restores it.
void SetD3D9LibraryNameForTests(const char* name);

// Results of Present and TestCooperativeLevel pass through here, so that tests can report a lost
// device (which the software rasterizer never does). The hook gets the call's name and real result.
typedef HRESULT (*D3D9ResultHook)(const char* call, HRESULT result);
void SetD3D9ResultHookForTests(D3D9ResultHook hook);
HRESULT D3D9CallResult(const char* call, HRESULT result);
