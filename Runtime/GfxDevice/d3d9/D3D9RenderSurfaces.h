#pragma once
// Render surfaces of the Direct3D 9 device (the colour and depth surfaces of render textures) and the
// binding of render targets. A surface owns a texture when the render texture is sampled later, else a
// plain surface. The bound targets are tracked process-wide (one device at a time), so that an
// unchanged binding costs nothing and a destroyed surface is never left bound.
//
//   [Records]   RenderSurfaceD3D9, D3D9RenderSurfaceHost (texture registry, samplers, statistics)
//   [Surfaces]  CreateD3D9ColorSurface, CreateD3D9DepthSurface, DestroyD3D9RenderSurface
//   [Targets]   SetD3D9RenderTargets and the queries of the bound targets

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"

// ===================================================================================================
// [Records]

// A render texture's surface (the back buffer's records are the context's plain D3D9RenderSurface, with
// backBuffer set). depthFormat: 0 none, 1 16-bit, 2 24-bit with stencil.
struct RenderSurfaceD3D9 : public RenderSurfaceBase, public D3D9RenderSurface
{
    TextureID textureID = 0; // 0: never sampled
    bool isColor = true;
    int renderTextureFormat = 0;
    int dimension = kTexDim2D; // colour: 2D or cube
    UInt32 createFlags = 0;    // colour: kRenderSurfaceMipmapped
    UInt32 depthFlags = 0;     // depth: kRenderSurfaceShadowMap
};
const UInt32 kRenderSurfaceMipmapped = 1u << 1;
const UInt32 kRenderSurfaceShadowMap = 1u << 3;

// What surfaces need of the device object: the texture registry (textures of render textures are
// sampled through their TextureID), the samplers, and the frame statistics.
class D3D9RenderSurfaceHost
{
public:
    virtual ~D3D9RenderSurfaceHost() = default;
    virtual void RegisterTexture(TextureID id, IDirect3DBaseTexture9* texture) = 0;
    virtual void UnregisterTexture(TextureID id) = 0;
    // Unbinds the texture from every sampler, so that it is not read while it is written.
    virtual void UnbindTexture(TextureID id) = 0;
    virtual void CountRenderTargetChange() = 0;
};
// Null: registry, samplers and statistics are left alone.
void SetD3D9RenderSurfaceHost(D3D9RenderSurfaceHost* host);

// ===================================================================================================
// [Surfaces]

// Null, with an error line, when the device cannot render to textures of that format or dimension, or
// Direct3D refuses the texture or surface.
RenderSurfaceD3D9* CreateD3D9ColorSurface(TextureID textureID, int width, int height, int dimension,
                                          UInt32 createFlags, int renderTextureFormat);
RenderSurfaceD3D9* CreateD3D9DepthSurface(TextureID textureID, int width, int height, int depthFormat,
                                          UInt32 flags);
// Unbinds it (back to the back buffer, with a warning) when bound, releases it, forgets its texture and
// nulls the handle.
void DestroyD3D9RenderSurface(RenderSurfaceD3D9*& surface);

// ===================================================================================================
// [Targets]

// Binds count colour records (null at 0: the back buffer), a depth record (null: none, or the back
// buffer's when colour 0 is null too) and the cube face of cube textures. True when the binding changed.
// The out values are the bound colour's size and whether the back buffer is bound.
bool SetD3D9RenderTargets(int count, D3D9RenderSurface* const* colors, D3D9RenderSurface* depth, int cubeFace,
                          int& outWidth, int& outHeight, bool& outIsBackBuffer);

// The bound records; null stands for the back buffer (colour) or no depth.
D3D9RenderSurface* GetActiveD3D9ColorSurface(int index);
D3D9RenderSurface* GetActiveD3D9DepthSurface();
// Whether a depth surface is bound, and its Direct3D format (D3DFMT_UNKNOWN when none).
bool IsD3D9DepthBound();
D3DFORMAT GetActiveD3D9DepthFormat();
// The record's size; width and height are left as they are for a null record.
void GetD3D9RenderSurfaceSize(const D3D9RenderSurface* surface, int& width, int& height);
// False while the bound colour target is the stand-in of a depth-only render texture: colour writes are
// then off.
bool IsD3D9ColorWriteTarget();
// Forgets every binding (the device is gone or was reset).
void ResetD3D9RenderTargetState();
