/*
 * Creates and destroys the Direct3D 9 surfaces behind render textures and binds them as colour and
 * depth targets. s_Active remembers the last binding, which lets SetD3D9RenderTargets skip a
 * repeated request and answers the queries at the end; a null first colour or depth in it can
 * stand for the back buffer. Textures are announced to a host object, which also unbinds them from
 * sampling before they become targets. Destroying a surface that is still bound first switches to
 * the back buffer. ResetD3D9RenderTargetState forgets the binding without calling the device.
 */
#include "Runtime/GfxDevice/d3d9/D3D9RenderSurfaces.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

// ===================================================================================================
// [Records]

namespace
{
const int kMaxColorTargets = 4;

// A host that does nothing, so that s_Host is never null and the calls to it need no test.
class NoHost : public D3D9RenderSurfaceHost
{
public:
    void RegisterTexture(TextureID, IDirect3DBaseTexture9*) override {}
    void UnregisterTexture(TextureID) override {}
    void UnbindTexture(TextureID) override {}
    void CountRenderTargetChange() override {}
};
NoHost s_NoHost;
D3D9RenderSurfaceHost* s_Host = &s_NoHost;

// The binding as last set. While the back buffer is bound, colors[0] and depth are null and its
// records sit in the two backBuffer fields. A null depth can thus mean the back buffer's depth or
// none at all, and depthBound tells which.
struct ActiveTargets
{
    int colorCount = 0;
    D3D9RenderSurface* colors[kMaxColorTargets] = {};
    D3D9RenderSurface* depth = nullptr;
    int cubeFace = -1;
    D3D9RenderSurface* backBufferColor = nullptr;
    D3D9RenderSurface* backBufferDepth = nullptr;
    bool depthBound = false;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
};
ActiveTargets s_Active;

// The render-texture part of a record; null for the back buffer's records.
const RenderSurfaceD3D9* AsRenderTextureSurface(const D3D9RenderSurface* surface)
{
    // The cast is only valid for records that are not the back buffer's, so the flag is tested
    // first.
    if (surface == nullptr || surface->backBuffer)
        return nullptr;
    return static_cast<const RenderSurfaceD3D9*>(surface);
}

void LogSurfaceError(const char* what, HRESULT result)
{
    ErrorString(std::string(what) + " [" + GetD3D9Error(result) + "]");
}
} // namespace

void SetD3D9RenderSurfaceHost(D3D9RenderSurfaceHost* host)
{
    // Only the pointer is kept, so the host must stay alive until another one, or null, is set.
    s_Host = host != nullptr ? host : &s_NoHost;
}

// ===================================================================================================
// [Surfaces]

RenderSurfaceD3D9* CreateD3D9ColorSurface(TextureID textureID, int width, int height, int dimension,
                                          UInt32 createFlags, int renderTextureFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    IDirect3DDevice9* device = GetD3DDevice();
    // The format index is checked against both ends before it is used on the capability array.
    if (device == nullptr || !caps.hasRenderToTexture || renderTextureFormat < 0 ||
        renderTextureFormat >= GraphicsCaps::kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[renderTextureFormat])
        return nullptr;

    RenderSurfaceD3D9* record = new RenderSurfaceD3D9();
    record->width = width;
    record->height = height;
    record->textureID = textureID;
    record->isColor = true;
    record->renderTextureFormat = renderTextureFormat;
    record->dimension = dimension;
    record->createFlags = createFlags;

    bool made = false;
    // A texture ID asks for a texture that can be sampled later; zero asks for a plain render
    // target.
    if (textureID != 0)
    {
        // Only one level is requested below: with automatic mipmaps the driver keeps the smaller
        // levels itself and the application sees level 0 alone.
        const DWORD usage = D3DUSAGE_RENDERTARGET |
                            ((createFlags & kRenderSurfaceMipmapped) != 0 ? D3DUSAGE_AUTOGENMIPMAP : 0);
        if (dimension == kTexDim2D)
        {
            IDirect3DTexture9* texture = nullptr;
            const HRESULT result = device->CreateTexture(UINT(width), UINT(height), 1, usage,
                                                         GetD3D9RenderTextureFormat(renderTextureFormat),
                                                         D3DPOOL_DEFAULT, &texture, nullptr);
            if (FAILED(result))
                LogSurfaceError("RenderTexture creation error: CreateTexture failed", result);
            else
                record->texture = texture;
        }
        else if (dimension == kTexDimCube)
        {
            // Cube targets are always A8R8G8B8.
            IDirect3DCubeTexture9* texture = nullptr;
            // Cube faces are square, so only the width counts here.
            const HRESULT result = device->CreateCubeTexture(UINT(width), 1, usage, D3DFMT_A8R8G8B8,
                                                             D3DPOOL_DEFAULT, &texture, nullptr);
            if (FAILED(result))
                LogSurfaceError("RenderTexture creation error: CreateCubeTexture failed", result);
            else
                record->texture = texture;
        }
        else
        {
            ErrorString("RenderTexture creation error: D3D9 only supports 2D or CUBE textures");
        }
        // This also catches an unsupported dimension, which leaves no texture. The record gets no
        // surface in this branch; SetD3D9RenderTargets fetches the level or cube face when it
        // binds.
        made = record->texture != nullptr;
        if (made)
            s_Host->RegisterTexture(textureID, record->texture);
    }
    else
    {
        // The colour stand-in of a depth-only render texture: nothing is written to it.
        const D3DFORMAT format =
            caps.hasNULLTarget ? D3DFORMAT(MAKEFOURCC('N', 'U', 'L', 'L')) : D3DFMT_A8R8G8B8;
        // The NULL format gives a target that takes part in the binding without real storage;
        // where it is missing, an ordinary colour surface of the same size serves.
        const HRESULT result = device->CreateRenderTarget(
            UINT(width), UINT(height), format, D3DMULTISAMPLE_NONE, 0, FALSE, &record->surface, nullptr);
        if (FAILED(result))
        {
            record->surface = nullptr;
            LogSurfaceError("RenderTexture creation error: CreateRenderTarget failed", result);
        }
        made = record->surface != nullptr;
        record->format = format;
    }
    if (!made)
    {
        record->Release();
        delete record;
        return nullptr;
    }
    return record;
}

RenderSurfaceD3D9* CreateD3D9DepthSurface(TextureID textureID, int width, int height, int depthFormat,
                                          UInt32 flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr || !caps.hasRenderToTexture)
        return nullptr;

    RenderSurfaceD3D9* record = new RenderSurfaceD3D9();
    record->width = width;
    record->height = height;
    record->textureID = textureID;
    record->isColor = false;
    record->depthFormat = depthFormat;
    record->depthFlags = flags;

    // Starts as true because a request with neither texture ID nor depth format is valid: it
    // returns a record for which no surface was created, and binding such a record leaves depth
    // detached.
    bool made = true;
    if (textureID != 0)
    {
        // A shadow map samples with comparison, which D16 gives; other depth textures are read as values.
        D3DFORMAT format = D3DFMT_UNKNOWN;
        // A shadow map takes D16 whatever else is supported; for the others INTZ is preferred to
        // DF16.
        if ((flags & kRenderSurfaceShadowMap) != 0)
            format = D3DFMT_D16;
        else if (caps.hasINTZ)
            format = D3DFORMAT(MAKEFOURCC('I', 'N', 'T', 'Z'));
        else if (caps.hasDF16)
            format = D3DFORMAT(MAKEFOURCC('D', 'F', '1', '6'));
        IDirect3DTexture9* texture = nullptr;
        const HRESULT result = device->CreateTexture(UINT(width), UINT(height), 1, D3DUSAGE_DEPTHSTENCIL,
                                                     format, D3DPOOL_DEFAULT, &texture, nullptr);
        if (FAILED(result))
        {
            LogSurfaceError("RenderTexture creation error: CreateTexture failed", result);
            made = false;
        }
        else
        {
            record->texture = texture;
            record->format = format;
            // The level 0 surface is fetched now and its reference stays with the record, because
            // SetD3D9RenderTargets binds depth only through the surface field.
            texture->GetSurfaceLevel(0, &record->surface);
            s_Host->RegisterTexture(textureID, texture);
        }
    }
    else if (depthFormat != 0)
    {
        // Format 1 gives 16-bit depth without stencil; any other non-zero value gives 24-bit depth
        // with 8 bits of stencil.
        const D3DFORMAT format = depthFormat == 1 ? D3DFMT_D16 : D3DFMT_D24S8;
        IDirect3DSurface9* surface = nullptr;
        // The TRUE argument allows the contents to be discarded, so they must not be relied on
        // after another depth surface has been bound.
        const HRESULT result = device->CreateDepthStencilSurface(
            UINT(width), UINT(height), format, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr);
        if (FAILED(result))
        {
            LogSurfaceError("RenderTexture creation error: CreateDepthStencilSurface failed", result);
            made = false;
        }
        else
        {
            record->surface = surface;
            record->format = format;
            // The size is an estimate from the pixel count: 1024 x 1024 at 32 bits per pixel
            // counts as 4194304 bytes.
            RegisterAllocation(surface, size_t(width) * size_t(height) * size_t(GetBitsPerPixel(format)) / 8,
                               nullptr);
        }
    }
    if (!made)
    {
        delete record;
        return nullptr;
    }
    return record;
}

void DestroyD3D9RenderSurface(RenderSurfaceD3D9*& surface)
{
    if (surface == nullptr)
        return;
    // The remembered back-buffer records must not point at a record about to be deleted;
    // SetD3D9RenderTargets fetches them again when they are null.
    if (s_Active.backBufferColor == surface)
        s_Active.backBufferColor = nullptr;
    if (s_Active.backBufferDepth == surface)
        s_Active.backBufferDepth = nullptr;

    // One record could fill several slots, so each use is counted, depth included.
    int uses = s_Active.depth == surface ? 1 : 0;
    for (int i = 0; i < s_Active.colorCount; ++i)
        uses += s_Active.colors[i] == surface ? 1 : 0;
    for (int use = 0; use < uses; ++use)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        D3D9RenderSurface* backBuffer = nullptr;
        int width = 0, height = 0;
        bool isBackBuffer = false;
        // A null colour without depth selects the back buffer. This has to happen before the
        // release, while the old binding's record still exists. Once the first switch has
        // succeeded, further rounds find the same binding and only repeat the message.
        SetD3D9RenderTargets(1, &backBuffer, nullptr, -1, width, height, isBackBuffer);
    }

    // Only the plain surfaces were registered with the memory statistics (D3D9RenderSurface::Release
    // takes them out again); textures stay the registry's business.
    const bool hadTexture = surface->texture != nullptr;
    surface->Release();
    if (hadTexture || surface->textureID != 0)
        s_Host->UnregisterTexture(surface->textureID);
    // The record is owned by the caller's pointer, which is nulled through the reference so that
    // it cannot be used again.
    delete surface;
    surface = nullptr;
}

// ===================================================================================================
// [Targets]

bool SetD3D9RenderTargets(int count, D3D9RenderSurface* const* colors, D3D9RenderSurface* depth, int cubeFace,
                          int& outWidth, int& outHeight, bool& outIsBackBuffer)
{
    // The count is clamped to the size of the fixed arrays below. The result is true only when a
    // new binding was made; on false the three out parameters are left untouched, so the caller
    // keeps its earlier values.
    if (count < 0)
        count = 0;
    if (count > kMaxColorTargets)
        count = kMaxColorTargets;
    // Records are compared by address, with null standing for the back buffer as it is stored at
    // the end. A request that matches costs no device call.
    bool same = count == s_Active.colorCount && depth == s_Active.depth && cubeFace == s_Active.cubeFace;
    for (int i = 0; same && i < count; ++i)
        same = colors[i] == s_Active.colors[i];
    if (same)
        return false;
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr)
        return false;

    if (s_Active.backBufferColor == nullptr)
        s_Active.backBufferColor = &GetD3D9BackBufferColor();
    // The depth record is only remembered once it has a surface, so a back buffer without depth
    // leaves it null and is looked at again on the next change.
    if (s_Active.backBufferDepth == nullptr && GetD3D9BackBufferDepth().surface != nullptr)
        s_Active.backBufferDepth = &GetD3D9BackBufferDepth();

    // Entry 0 may be replaced by the back buffer's record below, so the caller's array is copied
    // first.
    D3D9RenderSurface* bound[kMaxColorTargets] = {};
    for (int i = 0; i < count; ++i)
        bound[i] = colors[i];
    bool isBackBuffer = false;
    bool backBufferTaken = false;
    // There are three cases: a first colour decides by its own flag, neither colour nor depth
    // selects the back buffer's pair, and depth without a first colour counts as a render texture.
    if (count > 0 && bound[0] != nullptr)
        isBackBuffer = bound[0]->backBuffer;
    else if (depth == nullptr)
    {
        bound[0] = s_Active.backBufferColor;
        depth = s_Active.backBufferDepth;
        isBackBuffer = bound[0] != nullptr && bound[0]->backBuffer;
        backBufferTaken = true;
    }
    if (!isBackBuffer)
        s_Host->CountRenderTargetChange();

    for (int i = 0; i < count; ++i)
    {
        D3D9RenderSurface* record = bound[i];
        // Direct3D 9 does not accept null for target 0, so depth given with an empty first colour
        // borrows the back buffer's colour surface. The stored binding still shows that slot as
        // null.
        if (record == nullptr && i == 0 && !backBufferTaken)
            record = s_Active.backBufferColor;
        if (record == nullptr)
        {
            device->SetRenderTarget(DWORD(i), nullptr);
            continue;
        }
        const RenderSurfaceD3D9* renderTexture = AsRenderTextureSurface(record);
        // A texture must not be sampled while it is being rendered to, so it leaves the samplers
        // before it becomes a target.
        if (renderTexture != nullptr && renderTexture->textureID != 0)
            s_Host->UnbindTexture(renderTexture->textureID);
        IDirect3DSurface9* surface = record->surface;
        bool owned = false;
        // Colour textures carry no surface of their own, so the level or face is fetched for this
        // binding. That adds a reference, which is dropped after SetRenderTarget because the
        // device holds its own.
        if (surface == nullptr && record->texture != nullptr)
        {
            owned = true;
            if (record->texture->GetType() == D3DRTYPE_CUBETEXTURE)
                static_cast<IDirect3DCubeTexture9*>(record->texture)
                    ->GetCubeMapSurface(D3DCUBEMAP_FACES(cubeFace < 0 ? 0 : cubeFace), 0, &surface);
            else
                static_cast<IDirect3DTexture9*>(record->texture)->GetSurfaceLevel(0, &surface);
        }
        if (surface != nullptr)
        {
            const HRESULT result = device->SetRenderTarget(DWORD(i), surface);
            if (FAILED(result))
                LogSurfaceError("RenderTexture error: failed to set render target", result);
            if (owned)
                surface->Release();
        }
        else
        {
            LogSurfaceError("RenderTexture error: failed to retrieve color surface", D3DERR_INVALIDCALL);
        }
        // Each bound colour writes the size, so with several targets the last non-null one
        // decides.
        outWidth = record->width;
        outHeight = record->height;
    }
    // Slots the previous binding used beyond the new count are switched off: going from three
    // targets to one clears slots 1 and 2.
    for (int i = count; i < s_Active.colorCount; ++i)
        device->SetRenderTarget(DWORD(i), nullptr);

    if (depth != nullptr && depth->surface != nullptr)
    {
        const RenderSurfaceD3D9* renderTexture = AsRenderTextureSurface(depth);
        if (renderTexture != nullptr && renderTexture->textureID != 0)
            s_Host->UnbindTexture(renderTexture->textureID);
        const HRESULT result = device->SetDepthStencilSurface(depth->surface);
        if (FAILED(result))
            LogSurfaceError("RenderTexture error: failed to set depth stencil", result);
        s_Active.depthBound = true;
        // The format is read from the surface itself, which works alike for render textures and
        // the back buffer.
        D3DSURFACE_DESC description = {};
        depth->surface->GetDesc(&description);
        s_Active.depthFormat = description.Format;
    }
    else
    {
        // Without this the previous depth surface would stay attached to the new colour targets.
        device->SetDepthStencilSurface(nullptr);
        s_Active.depthBound = false;
        s_Active.depthFormat = D3DFMT_UNKNOWN;
    }

    s_Active.colorCount = count;
    // Slots past the count become null, so no query can return a record from an earlier binding.
    for (int i = 0; i < kMaxColorTargets; ++i)
        s_Active.colors[i] = i < count ? bound[i] : nullptr;
    s_Active.depth = depth;
    s_Active.cubeFace = cubeFace;
    if (isBackBuffer)
    {
        // Null stands for the back buffer from here on.
        s_Active.backBufferColor = bound[0];
        // The records move to the back-buffer fields and the plain slots become null, so a later
        // request with null colour and depth is recognised as the same binding.
        s_Active.backBufferDepth = depth;
        s_Active.colors[0] = nullptr;
        s_Active.depth = nullptr;
    }
    outIsBackBuffer = isBackBuffer;
    return true;
}

D3D9RenderSurface* GetActiveD3D9ColorSurface(int index)
{
    // An index outside the array gives null, as do an empty slot and the back buffer.
    return index >= 0 && index < kMaxColorTargets ? s_Active.colors[index] : nullptr;
}

D3D9RenderSurface* GetActiveD3D9DepthSurface()
{
    return s_Active.depth;
}

bool IsD3D9DepthBound()
{
    // Tells a bound back-buffer depth from no depth at all, which the null from
    // GetActiveD3D9DepthSurface cannot.
    return s_Active.depthBound;
}

D3DFORMAT GetActiveD3D9DepthFormat()
{
    return s_Active.depthFormat;
}

void GetD3D9RenderSurfaceSize(const D3D9RenderSurface* surface, int& width, int& height)
{
    // Null leaves both values as they were, so a caller that may pass null has to set them
    // beforehand.
    if (surface == nullptr)
        return;
    width = surface->width;
    height = surface->height;
}

bool IsD3D9ColorWriteTarget()
{
    const D3D9RenderSurface* color = s_Active.colors[0];
    return color == nullptr || color->texture != nullptr;
}

void ResetD3D9RenderTargetState()
{
    // The back-buffer records are forgotten too and are fetched again by the next change of
    // targets. No surface is released here; the records stay with their owners.
    s_Active = ActiveTargets();
}
