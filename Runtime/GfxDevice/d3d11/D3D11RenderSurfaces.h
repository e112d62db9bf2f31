#pragma once
// Render surfaces of the Direct3D 11 device: the colour and depth surfaces of render textures, each a
// device texture with the views needed to draw into it and to sample it, and the binding of colour and
// depth surfaces (with the random-write targets of compute shaders) as the current render targets. The
// bound targets are tracked process-wide (one device at a time), so that an unchanged binding costs
// nothing, mip-mapped targets get their mips once when rendering moves away from them, and a destroyed
// surface is never left bound.
//
//   [Records]   RenderSurfaceD3D11, the surface flags, RenderSurfaceTableD3D11 (what surfaces need of
//               the device object: its texture table, stage bindings, sRGB writes and statistics)
//   [Formats]   GetRenderTextureViewFormat, GetRenderTextureShaderViewFormat and the typeless forms
//   [Surfaces]  CreateRenderColorSurface, CreateRenderDepthSurface, CreateSurfaceTexture,
//               DestroyRenderSurface
//   [Targets]   SetRenderTargets, RestoreRenderTargets, the random-write targets and the queries of the
//               bound targets

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"

// ===================================================================================================
// [Records]

const int kMaxRenderColorSurfacesD3D11 = 4;
const int kMaxRandomWriteTargetsD3D11 = 4;

// Surface flags (the render texture's bits, taken unchanged).
const UInt32 kSurfaceMipmappedD3D11 = 1u << 1;   // mips generated when rendering moves away
const UInt32 kSurfaceSRGBD3D11 = 1u << 2;        // colour in sRGB
const UInt32 kSurfaceShadowMapD3D11 = 1u << 3;   // depth: 16-bit, sampled with comparison
const UInt32 kSurfaceRandomWriteD3D11 = 1u << 4; // colour: unordered access (11.0 only)
const UInt32 kSurfaceNoDepthViewD3D11 = 1u << 5; // depth: no depth-stencil view below 11.0

// One surface. The back buffer's records (isBackBuffer) mirror the context's swap-chain objects and own
// nothing.
struct RenderSurfaceD3D11 : public RenderSurfaceBase
{
    ID3D11Resource* texture = nullptr; // 2D, cube or 3D
    ID3D11ShaderResourceView* shaderView = nullptr;
    ID3D11ShaderResourceView* mipShaderView = nullptr; // all mips, linear: mip generation
    ID3D11UnorderedAccessView* randomWriteView = nullptr;
    int width = 0;
    int height = 0;
    int depth = 0;           // slices of a 3D surface
    TextureID textureID = 0; // 0: never sampled
    int dimension = kTexDim2D;
    UInt32 flags = 0;
    bool isColor = true;
    bool isBackBuffer = false;
    // Colour: a view per cube face (entry 0 only otherwise), in the surface's own colour space and in the
    // other one.
    ID3D11RenderTargetView* targetViews[6] = {};
    ID3D11RenderTargetView* altTargetViews[6] = {};
    int renderTextureFormat = 0;
    // Depth.
    ID3D11DepthStencilView* depthView = nullptr;
    int depthFormat = 0;
};

// What surfaces need of the device object. The device object adapts its texture table, its texture-stage
// caches, its sRGB-write state and its frame statistics to this.
class RenderSurfaceTableD3D11
{
public:
    virtual ~RenderSurfaceTableD3D11() = default;
    // Registers a sampled surface's texture and views under its identifier.
    virtual void AddTexture(TextureID id, ID3D11Resource* texture, ID3D11ShaderResourceView* shaderView,
                            ID3D11UnorderedAccessView* randomWriteView, bool shadowMap) = 0;
    virtual void RemoveTexture(TextureID id) = 0;
    // Clears the texture from every shader stage where it is bound, so that it is not read while written.
    virtual void UnbindTextureEverywhere(TextureID id) = 0;
    // The unordered-access views of a registered texture and of a compute buffer; null when none.
    virtual ID3D11UnorderedAccessView* FindTextureRandomWriteView(TextureID id) = 0;
    virtual ID3D11UnorderedAccessView* FindComputeBufferRandomWriteView(ComputeBufferID id) = 0;
    // The device's sRGB-write state.
    virtual bool GetSRGBWrite() = 0;
    // One render-texture change in the frame statistics.
    virtual void CountRenderTextureChange() = 0;
};

// ===================================================================================================
// [Formats]

// The DXGI format of a render-texture format's target view (sRGB or linear column); 0 when the format
// is not available.
int GetRenderTextureViewFormat(int format, bool sRGB);
// The shader view's format: the view format, except the depth formats' readable forms (46, 56).
int GetRenderTextureShaderViewFormat(int format, bool sRGB);
// The typeless texture format used from feature level 10.0 on.
int GetRenderTextureTypelessFormat(int format);

// ===================================================================================================
// [Surfaces]

// Null only when the capabilities rule the surface out (no render textures, format unsupported). A
// surface whose texture or views the device refused exists with null objects.
RenderSurfaceD3D11* CreateRenderColorSurface(TextureID textureID, int width, int height, int depth,
                                             int dimension, UInt32 flags, int format,
                                             RenderSurfaceTableD3D11& table);
RenderSurfaceD3D11* CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                             UInt32 flags, int depthFormat, RenderSurfaceTableD3D11& table);
// Unbinds it first when bound (back to the back buffer, with a warning), forgets its texture, releases
// its objects, frees the record and nulls the handle. Back-buffer records are only forgotten.
void DestroyRenderSurface(RenderSurfaceHandle& surface, RenderSurfaceTableD3D11& table);

// A 2D (array size 6 with the cube flag for a cube) or 3D texture of default usage, with the
// generate-mips flag when there is more than one mip; null when the device refuses it.
ID3D11Resource* CreateSurfaceTexture(int dimension, UINT bindFlags, int width, int height, int depth,
                                     int mipCount, DXGI_FORMAT format, int sampleCount);

// ===================================================================================================
// [Targets]

// Binds count colour surfaces (colour 0 and depth both null: the back buffer), a depth surface and the
// cube face of cube surfaces, with the random-write targets after the colours. Unless forced, an
// unchanged set issues no call. True when the bindings were set; the out values are the size of the
// first colour.
bool SetRenderTargets(int count, RenderSurfaceHandle const* colors, RenderSurfaceHandle depth, int face,
                      int& outWidth, int& outHeight, RenderSurfaceTableD3D11& table, bool force);
// Binds the remembered targets again (forced).
void RestoreRenderTargets(RenderSurfaceTableD3D11& table);
// Where a bound colour or depth surface (of any index) belongs to texture, binds one empty colour target
// and no depth so that the texture can be read, and returns true. The targets stay remembered, and the
// next binding issues its call even when it asks for the same surfaces.
bool UnbindRenderTargetsUsingD3D11(TextureID texture);
// The remembered binding as SetRenderTargets takes it (the back buffer as colour 0 and depth null).
void GetActiveRenderTargetsD3D11(int& count, RenderSurfaceHandle colors[kMaxRenderColorSurfacesD3D11],
                                 RenderSurfaceHandle& depth, int& face);

// Random-write targets at slots 0-3 (others are ignored): a texture or a compute buffer per slot.
void SetRandomWriteTargetTexture(int slot, TextureID id);
void SetRandomWriteTargetBuffer(int slot, ComputeBufferID id);
// Forgets them all; false when there were none, else the active targets are bound again without them.
bool ClearRandomWriteTargets(RenderSurfaceTableD3D11& table);

// The remembered colour surface at index (null when none: the back buffer when it is bound) and depth.
RenderSurfaceD3D11* GetActiveRenderColorSurface(int index);
RenderSurfaceD3D11* GetActiveRenderDepthSurface();
// The surface's size; left as they are for null.
void GetRenderSurfaceSize(RenderSurfaceHandle surface, int& width, int& height);

// What was last bound: the colour and depth records (the back buffer's included), the first target
// view and the depth view (read by texture binding and screen grabs).
RenderSurfaceD3D11* GetCurrentColorSurfaceD3D11();
RenderSurfaceD3D11* GetCurrentDepthSurfaceD3D11();
ID3D11RenderTargetView* GetCurrentTargetViewD3D11();
ID3D11DepthStencilView* GetCurrentDepthViewD3D11();

// The back buffer's records, refreshed from the context's swap-chain objects.
RenderSurfaceD3D11* GetBackBufferColorSurfaceD3D11();
RenderSurfaceD3D11* GetBackBufferDepthSurfaceD3D11();

// Forgets every binding and random-write target (the device went away).
void ResetRenderSurfaceStateD3D11();
