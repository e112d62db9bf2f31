#pragma once
// The Direct3D 11 context: the one process-wide Direct3D 11 library, device, immediate context and DXGI
// factory, the swap chain on the player window and the two surfaces that stand for its back buffer. It
// creates the device at the best feature level offered, makes or reconfigures the swap chain for a
// screen mode, resizes it with the window, presents, and takes it all down again.
//
//   [Surfaces]   D3D11RenderSurface, D3D11DeviceObjectState (what the context tells the device object)
//   [Lifetime]   InitializeD3D11, ShutdownD3D11, UnloadD3D11Library and the accessors
//   [SwapChain]  SetD3D11ScreenMode, ResizeD3D11SwapChain, the back-buffer objects, presenting
//   [Names]      SetDebugObjectName
//   [Seams]      the library name, for tests

#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"

// ===================================================================================================
// [Surfaces]

// One render surface: its texture and views. Colour surfaces have two target views, one for each colour
// space; depth surfaces a depth-stencil view.
struct D3D11RenderSurface
{
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* renderTargetView = nullptr;
    ID3D11RenderTargetView* renderTargetViewSecondary = nullptr;
    ID3D11ShaderResourceView* shaderResourceView = nullptr;
    ID3D11DepthStencilView* depthStencilView = nullptr;
    int width = 0;
    int height = 0;
    int depthFormat = 0; // depth surfaces: 2 the back buffer's depth with stencil
    bool backBuffer = false;
    bool sRGB = false;

    // Releases the texture and every view and clears them.
    void Release();
};

// What the context reads and writes of the device object that draws through it.
class D3D11DeviceObjectState
{
public:
    virtual ~D3D11DeviceObjectState() = default;
    virtual void SetCurrentWindowSize(int width, int height)
    {
        windowWidth = width;
        windowHeight = height;
    }

    int windowWidth = 0;
    int windowHeight = 0;
    D3D11RenderSurface* activeColorSurface = nullptr;
    D3D11RenderSurface* activeDepthSurface = nullptr;
};

// ===================================================================================================
// [Lifetime]

// Loads "d3d11.dll" and creates the device and its immediate context at the first level of
// BuildFeatureLevelList the hardware offers, and keeps the DXGI factory of its adapter. A 9.x level whose
// programs miss their constant buffers (D3D11ProgramsReadConstantBuffers) is logged as not used and the
// list goes on. On failure it logs why ("d3d11: no D3D11 installed" and the like), leaves nothing behind
// and returns false.
bool InitializeD3D11();
// Leaves full screen, releases the back buffer, the swap chain, the context, the device and the factory.
void ShutdownD3D11();
void UnloadD3D11Library();

ID3D11Device* GetD3D11Device();
ID3D11DeviceContext* GetD3D11Context();
IDXGIFactory* GetD3D11Factory();
IDXGISwapChain* GetD3D11SwapChain();
int GetD3D11SyncInterval();
int GetD3D11SampleCount();
D3D11RenderSurface& GetD3D11BackBufferColor();
D3D11RenderSurface& GetD3D11BackBufferDepth();

// ===================================================================================================
// [SwapChain]

// The four values the screen manager gets back from SetD3D11ScreenMode.
struct D3D11ScreenModeResult
{
    int backBufferBytes = 4;
    int displayBytes = 4;
    int depthBytes = 4;
    int sampleCount = 0;
};

// Creates the swap chain for the window or reconfigures it: a new sample count (anti-aliasing -1 means
// the current quality level's) makes a new chain, anything else resizes it. The back buffer is 8-bit
// RGBA, in its sRGB form in linear colour space. False when the chain or the back buffer's views could
// not be made, so that the screen manager tries a lower size.
bool SetD3D11ScreenMode(D3D11DeviceObjectState& device, HWND window, int width, int height, int refreshRate,
                        bool fullScreen, int syncInterval, int antiAliasing, D3D11ScreenModeResult& out);
// Resizes the swap chain's buffer with the window; nothing without a chain. False when the back
// buffer's objects could not be made again.
bool ResizeD3D11SwapChain(D3D11DeviceObjectState& device, int width, int height);

// The back buffer's texture, its two target views and (10.0 and above) its shader view, its depth
// buffer, all bound as the render targets. False when the texture or the primary view is missing.
bool CreateBackBufferObjects(int width, int height, D3D11DeviceObjectState& device, int sampleCount,
                             DXGI_FORMAT format, bool sRGB);
void ReleaseBackBufferObjects();

// Presents the swap chain with the sync interval; errors are ignored.
void PresentD3D11SwapChain();

// ===================================================================================================
// [Names]

// Sets the object's debug name (nothing for a null object).
void SetDebugObjectName(ID3D11DeviceChild* object, const char* name);
void SetDebugObjectName(IDXGIObject* object, const char* name);

// Releases the object's reference (nothing for null) and clears the pointer.
template <typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// ===================================================================================================
// [Seams]

// The library InitializeD3D11 loads ("d3d11.dll"); tests name a missing one. Null restores it.
void SetD3D11LibraryNameForTests(const char* name);

// The next back-buffer view is taken as refused: Wine's Direct3D makes every view the player asks for.
void FailNextD3D11BackBufferViewForTests();

// Creation takes a 9.x level without probing its programs, for the tests of a level's own caps and
// formats on runtimes whose level-9 programs miss their constant buffers (Wine's).
void SkipD3D11Level9ProgramProbeForTests(bool skip);
