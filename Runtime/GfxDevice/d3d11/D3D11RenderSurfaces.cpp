/*
 * Turns render-texture format numbers into DXGI formats, builds the textures and views of colour
 * and depth surfaces from them, and binds those surfaces as the Direct3D 11 context's targets.
 * Surfaces with a texture ID are also entered in the caller's table, through which shaders and
 * random-write slots find them. SetRenderTargets compares each request with the record in s_Active
 * and skips it when nothing differs; restoring, clearing random-write targets and destroying an
 * active surface go through it too. A null colour with a null depth stands for the back buffer,
 * whose records are refreshed from the context's objects when needed. Random-write targets are
 * only noted down, and reach the context with the next binding issued.
 */
#include "Runtime/GfxDevice/d3d11/D3D11RenderSurfaces.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

// ===================================================================================================
// [Formats]

namespace
{
// Three DXGI_FORMAT values for one render-texture format: the typeless one the texture is stored
// in from level 10.0 on, and the two its views can take. Only format 0 has different linear and
// sRGB values (28 and 29, both over typeless 27); elsewhere the two are equal, so asking for sRGB
// changes nothing.
struct RenderTextureFormatRow
{
    int typeless, linear, sRGB;
};
// By render-texture format; 0: not available.
const RenderTextureFormatRow kRenderTextureFormats[GraphicsCaps::kRenderTextureFormatCount] = {
    {27, 28, 29},                                                  // 8-bit RGBA
    {44, 45, 45},                                                  // 24-bit depth, 8-bit stencil
    {9, 10, 10},                                                   // 16-bit float RGBA
    {53, 55, 55},                                                  // 16-bit depth (shadow map)
    {0, 0, 0},    {0, 0, 0},   {0, 0, 0}, {0, 0, 0}, {23, 24, 24}, // 10-10-10-2 RGBA
    {0, 0, 0},    {9, 11, 11},                                     // 16-bit normalised RGBA
    {1, 2, 2},                                                     // 32-bit float RGBA
    {15, 16, 16},                                                  // 32-bit float RG
    {33, 34, 34},                                                  // 16-bit float RG
    {39, 41, 41},                                                  // 32-bit float R
    {53, 54, 54},                                                  // 16-bit float R
    {60, 61, 61},                                                  // 8-bit R
    {1, 4, 4},                                                     // 32-bit signed integer RGBA
    {15, 18, 18},                                                  // 32-bit signed integer RG
    {39, 43, 43},                                                  // 32-bit signed integer R
};

// Null for a number outside the table. A row of zeros is still returned for a format in range but
// not available, so callers that need a usable format must also ask the capabilities.
const RenderTextureFormatRow* FindFormatRow(int format)
{
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount)
        return nullptr;
    return &kRenderTextureFormats[format];
}

// Both are row numbers in kRenderTextureFormats and must move with its order.
const int kFormatDepth = 1;
const int kFormatShadowMap = 3;

bool IsDepthFormat(int format)
{
    return format == kFormatDepth || format == kFormatShadowMap;
}
} // namespace

// Gives 0 (DXGI_FORMAT_UNKNOWN) both for a number out of range and for a row of zeros. For the two
// depth formats the value is the depth-stencil format, not one a shader can read.
int GetRenderTextureViewFormat(int format, bool sRGB)
{
    const RenderTextureFormatRow* row = FindFormatRow(format);
    return row == nullptr ? 0 : sRGB ? row->sRGB : row->linear;
}

// Depth formats are replaced before the table is asked, because a shader view cannot take a
// depth-stencil format: it reads the depth through a red-channel format of the same typeless
// family. For format 1 that is 46 instead of the table's 45, for format 3 it is 56 instead of 55.
int GetRenderTextureShaderViewFormat(int format, bool sRGB)
{
    if (format == kFormatDepth)
        return DXGI_FORMAT_R24_UNORM_X8_TYPELESS; // 46
    if (format == kFormatShadowMap)
        return DXGI_FORMAT_R16_UNORM; // 56
    return GetRenderTextureViewFormat(format, sRGB);
}

// Used for the texture itself from level 10.0 on: a typeless texture accepts both linear and sRGB
// views, which the switch between the two sets of target views depends on.
int GetRenderTextureTypelessFormat(int format)
{
    const RenderTextureFormatRow* row = FindFormatRow(format);
    return row == nullptr ? 0 : row->typeless;
}

// ===================================================================================================
// [Targets] module state

namespace
{
// Holds two things side by side: what was asked for (colorCount, colors, depth, face), which later
// requests are compared with and restored from, and what was bound for it (the current fields).
// They differ for the back buffer, which is null in colors[0] and depth but present as a record in
// currentColor and currentDepth.
struct ActiveTargets
{
    // The count as requested, so it can be 0 although the back buffer was bound through one view.
    int colorCount = 0;
    // Entries from colorCount on are null, as SetRenderTargets fills its array only up to the
    // count and copies the whole of it here.
    RenderSurfaceD3D11* colors[kMaxRenderColorSurfacesD3D11] = {};
    RenderSurfaceD3D11* depth = nullptr;
    int face = 0;
    // The table's sRGB write switch at the last binding. It chooses between the two sets of target
    // views, so a change of it alone requires a new binding.
    bool sRGBWrite = false;
    // What was last bound, the back buffer's records included.
    RenderSurfaceD3D11* currentColor = nullptr;
    RenderSurfaceD3D11* currentDepth = nullptr;
    ID3D11RenderTargetView* currentTargetView = nullptr;
    ID3D11DepthStencilView* currentDepthView = nullptr;
    // The surfaces bound as the back buffer (forgotten while such a surface is destroyed).
    RenderSurfaceD3D11* backBufferColor = nullptr;
    RenderSurfaceD3D11* backBufferDepth = nullptr;
    // A slot holds a texture or a buffer, not both: setting one zeroes the other. 0 means none.
    TextureID randomWriteTextures[kMaxRandomWriteTargetsD3D11] = {};
    ComputeBufferID randomWriteBuffers[kMaxRandomWriteTargetsD3D11] = {};
    // Raised by the two setters and lowered only by clearing all slots; setting a slot to 0 leaves
    // it as it is, and that slot is then bound with a null view.
    int highestRandomWriteSlot = -1;
    // One past the last unordered-access slot the last binding set (0: none).
    int boundRandomWriteEnd = 0;
    // The context's targets were taken off behind the record: the next binding is issued whatever it is.
    bool unbound = false;
};
ActiveTargets s_Active;

// The back buffer's records, mirroring the context's objects (which may be made anew by a resize).
RenderSurfaceD3D11 s_BackBufferColor;
RenderSurfaceD3D11 s_BackBufferDepth;

// Copies the pointers without taking a reference, so the records own nothing and
// DestroyRenderSurface must not release them. It has to run before the records are used, since a
// resize can replace the objects they point to.
void RefreshBackBufferRecords()
{
    const D3D11RenderSurface& color = GetD3D11BackBufferColor();
    s_BackBufferColor.isBackBuffer = true;
    s_BackBufferColor.isColor = true;
    s_BackBufferColor.texture = color.texture;
    s_BackBufferColor.shaderView = color.shaderResourceView;
    s_BackBufferColor.width = color.width;
    s_BackBufferColor.height = color.height;
    s_BackBufferColor.depth = 1;
    // Lets the back buffer follow the same rule as other surfaces: the flag tells which of the two
    // views below matches the sRGB write switch.
    s_BackBufferColor.flags = color.sRGB ? kSurfaceSRGBD3D11 : 0;
    s_BackBufferColor.targetViews[0] = color.renderTargetView;
    s_BackBufferColor.altTargetViews[0] = color.renderTargetViewSecondary;

    const D3D11RenderSurface& depth = GetD3D11BackBufferDepth();
    s_BackBufferDepth.isBackBuffer = true;
    s_BackBufferDepth.isColor = false;
    s_BackBufferDepth.texture = depth.texture;
    s_BackBufferDepth.width = depth.width;
    s_BackBufferDepth.height = depth.height;
    s_BackBufferDepth.depth = 1;
    s_BackBufferDepth.depthView = depth.depthStencilView;
    s_BackBufferDepth.depthFormat = depth.depthFormat;
}

RenderSurfaceD3D11* AsSurface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceD3D11*>(handle);
}

int FeatureLevelIndex()
{
    return GetGraphicsCaps().featureLevelIndex;
}

// Accepts null so that callers can pass on the result of a creation that may have failed. Formats
// with fewer than three numbers simply leave the last arguments unused, and snprintf cuts a name
// off at 127 characters.
void NameObject(ID3D11DeviceChild* object, const char* format, int a, int b, int c)
{
    if (object == nullptr)
        return;
    char name[128];
    std::snprintf(name, sizeof(name), format, a, b, c);
    SetDebugObjectName(object, name);
}

// Counts the levels down to one texel along the largest side, halving with rounding down. For
// 600x200 the size runs 600, 300, 150, 75, 37, 18, 9, 4, 2, 1, which gives 10 mips; a size of 1 or
// less gives 1.
int FullMipCount(int width, int height, int depth)
{
    int size = std::max(width, std::max(height, depth));
    int mips = 1;
    while (size > 1)
    {
        size >>= 1;
        ++mips;
    }
    return mips;
}
} // namespace

// ===================================================================================================
// [Surfaces]

ID3D11Resource* CreateSurfaceTexture(int dimension, UINT bindFlags, int width, int height, int depth,
                                     int mipCount, DXGI_FORMAT format, int sampleCount)
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr)
        return nullptr;
    // GenerateMips works only on a texture created with this flag, and SetRenderTargets calls it
    // when a mip-mapped target is left.
    const UINT miscFlags = mipCount > 1 ? D3D11_RESOURCE_MISC_GENERATE_MIPS : 0;
    if (dimension == kTexDim3D)
    {
        D3D11_TEXTURE3D_DESC desc = {};
        desc.Width = width;
        desc.Height = height;
        desc.Depth = depth;
        desc.MipLevels = mipCount;
        desc.Format = format;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = bindFlags;
        desc.MiscFlags = miscFlags;
        ID3D11Texture3D* texture = nullptr;
        if (FAILED(device->CreateTexture3D(&desc, nullptr, &texture)))
            return nullptr;
        NameObject(texture, "RenderTexture-3D-%dx%dx%d", width, height, depth);
        return texture;
    }
    const bool cube = dimension == kTexDimCube;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mipCount;
    // A cube is a 2D array of six slices plus the cube flag below; the slice number is the face
    // number that CreateTargetViews uses.
    desc.ArraySize = cube ? 6 : 1;
    desc.Format = format;
    // Direct3D 11 rejects a sample count of 0, so anything below 1 becomes 1.
    desc.SampleDesc.Count = std::max(sampleCount, 1);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    desc.MiscFlags = miscFlags | (cube ? D3D11_RESOURCE_MISC_TEXTURECUBE : 0);
    ID3D11Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture)))
        return nullptr;
    NameObject(texture, "RenderTexture-2D-%dx%d", width, height, 0);
    return texture;
}

namespace
{
// The target views of a colour surface in one format: one per face of a cube, else entry 0.
void CreateTargetViews(ID3D11Device* device, RenderSurfaceD3D11& surface, DXGI_FORMAT format,
                       ID3D11RenderTargetView** views)
{
    D3D11_RENDER_TARGET_VIEW_DESC desc = {};
    desc.Format = format;
    if (surface.dimension == kTexDimCube)
    {
        // A single face can be a target only as a one-slice array view, hence six views with
        // FirstArraySlice 0 to 5. One that fails stays null without stopping the others.
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
        for (int face = 0; face < 6; ++face)
        {
            desc.Texture2DArray.MipSlice = 0;
            desc.Texture2DArray.FirstArraySlice = face;
            desc.Texture2DArray.ArraySize = 1;
            if (FAILED(device->CreateRenderTargetView(surface.texture, &desc, &views[face])))
                views[face] = nullptr;
        }
        return;
    }
    if (surface.dimension == kTexDim3D)
    {
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE3D;
        desc.Texture3D.MipSlice = 0;
        desc.Texture3D.FirstWSlice = 0;
        // -1 takes in all slices from the first one on, so the whole volume is one target and
        // entry 0 is enough.
        desc.Texture3D.WSize = UINT(-1);
    }
    else
    {
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
        desc.Texture2D.MipSlice = 0;
    }
    if (FAILED(device->CreateRenderTargetView(surface.texture, &desc, &views[0])))
        views[0] = nullptr;
}

// A shader view of every mip, in the surface's dimension.
ID3D11ShaderResourceView* CreateSurfaceShaderView(ID3D11Device* device, ID3D11Resource* texture,
                                                  int dimension, DXGI_FORMAT format, int mipCount)
{
    // The zeroed description leaves the most detailed mip at 0, so the view runs from the
    // full-size level through mipCount levels.
    D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
    desc.Format = format;
    if (dimension == kTexDim3D)
    {
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        desc.Texture3D.MipLevels = mipCount;
    }
    else if (dimension == kTexDimCube)
    {
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
        desc.TextureCube.MipLevels = mipCount;
    }
    else
    {
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        desc.Texture2D.MipLevels = mipCount;
    }
    ID3D11ShaderResourceView* view = nullptr;
    // A null texture is handled here, so the creation functions can call this without first
    // checking that the texture was made.
    if (texture == nullptr || FAILED(device->CreateShaderResourceView(texture, &desc, &view)))
        return nullptr;
    return view;
}
} // namespace

// Null means that the format or render-to-texture is not supported. A failure later on still gives
// a surface, with null in place of whatever could not be made, so a non-null result does not prove
// that a texture exists. The caller owns the surface and gives it back through
// DestroyRenderSurface.
RenderSurfaceD3D11* CreateRenderColorSurface(TextureID textureID, int width, int height, int depth,
                                             int dimension, UInt32 flags, int format,
                                             RenderSurfaceTableD3D11& table)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The range check must come before the capability array is indexed with the format.
    if (!caps.hasRenderToTexture || FindFormatRow(format) == nullptr ||
        !caps.supportsRenderTextureFormat[format])
        return nullptr;
    ID3D11Device* device = GetD3D11Device();
    const int level = FeatureLevelIndex();
    const bool level10 = level >= kD3D11LevelIndex10_0;
    const bool level11 = level >= kD3D11LevelIndex11_0;

    RenderSurfaceD3D11* surface = ENGINE_NEW(RenderSurfaceD3D11, kMemGfxDevice)();
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->textureID = textureID;
    surface->dimension = dimension;
    surface->flags = flags;
    surface->isColor = true;
    surface->renderTextureFormat = format;
    // Without a device the surface only describes itself: it has no Direct3D objects and is not
    // entered in the table.
    if (device == nullptr)
        return surface;

    // A colour surface in a depth format gets neither the render-target flag nor target views nor
    // mips; what remains is a texture that shaders can read if it has an ID.
    const bool depthFormat = IsDepthFormat(format);
    const bool randomWrite = (flags & kSurfaceRandomWriteD3D11) != 0 && level11;
    UINT bindFlags = depthFormat ? 0 : D3D11_BIND_RENDER_TARGET;
    if (textureID != 0)
        bindFlags |= D3D11_BIND_SHADER_RESOURCE;
    if (randomWrite)
        bindFlags |= D3D11_BIND_UNORDERED_ACCESS;

    int mipCount = 1;
    // Depth counts only for a volume: 64x64x128 gives 8 mips as a 3D texture, while a 2D or cube
    // surface of 64x64 gives 7 whatever depth was passed.
    if ((flags & kSurfaceMipmappedD3D11) != 0 && !depthFormat)
        mipCount = FullMipCount(width, height, dimension == kTexDim3D ? depth : 1);

    // From 10.0 on the texture is typeless so that views of both kinds can be laid over it; below
    // that it takes the linear format directly.
    const DXGI_FORMAT textureFormat = DXGI_FORMAT(level10 ? GetRenderTextureTypelessFormat(format)
                                                          : GetRenderTextureViewFormat(format, false));
    surface->texture =
        CreateSurfaceTexture(dimension, bindFlags, width, height, depth, mipCount, textureFormat, 1);

    // Below 10.0 the texture has its linear format, not a typeless one, and every view must be linear.
    const bool sRGB = (flags & kSurfaceSRGBD3D11) != 0 && level10;
    if (!depthFormat && surface->texture != nullptr)
    {
        // The first set matches the surface's own sRGB flag, the second is the opposite. For
        // format 0 with the flag set they are 29 and 28, without it 28 and 29; below 10.0 both are
        // 28. SetRenderTargets picks one of the two by the sRGB write switch.
        const DXGI_FORMAT own = DXGI_FORMAT(GetRenderTextureViewFormat(format, sRGB));
        const DXGI_FORMAT other = DXGI_FORMAT(GetRenderTextureViewFormat(format, !sRGB && level10));
        CreateTargetViews(device, *surface, own, surface->targetViews);
        CreateTargetViews(device, *surface, other, surface->altTargetViews);
    }

    if (textureID != 0)
    {
        surface->shaderView =
            CreateSurfaceShaderView(device, surface->texture, dimension,
                                    DXGI_FORMAT(GetRenderTextureShaderViewFormat(format, sRGB)), mipCount);
        NameObject(surface->shaderView, "RenderTexture-SRV-%d-color-%dx%d", int(textureID), width, height);
        if (mipCount > 1)
        {
            // A second view over the same mips, linear even when the surface is sRGB. It is the
            // one given to GenerateMips; its being null also tells SetRenderTargets that there are
            // no mips to make.
            surface->mipShaderView = CreateSurfaceShaderView(
                device, surface->texture, dimension,
                DXGI_FORMAT(GetRenderTextureShaderViewFormat(format, false)), mipCount);
            NameObject(surface->mipShaderView, "RenderTexture-SRV-%d-color-%dx%d-mips", int(textureID), width,
                       height);
        }
    }

    if (randomWrite && surface->texture != nullptr)
    {
        D3D11_UNORDERED_ACCESS_VIEW_DESC desc = {};
        // Linear even for an sRGB surface, because Direct3D 11 has no unordered-access views in
        // sRGB formats.
        desc.Format = DXGI_FORMAT(GetRenderTextureShaderViewFormat(format, false));
        if (dimension == kTexDim3D)
        {
            desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
            desc.Texture3D.MipSlice = 0;
            desc.Texture3D.FirstWSlice = 0;
            desc.Texture3D.WSize = UINT(-1);
        }
        else
        {
            desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
            desc.Texture2D.MipSlice = 0;
        }
        if (FAILED(device->CreateUnorderedAccessView(surface->texture, &desc, &surface->randomWriteView)))
            surface->randomWriteView = nullptr;
        NameObject(surface->randomWriteView, "RenderTexture-UAV-%d-color-%dx%d", int(textureID), width,
                   height);
    }

    // Comes last so that the table receives the finished views. Null ones are passed on as they
    // are when a creation failed or no random write was asked for.
    if (textureID != 0)
        table.AddTexture(textureID, surface->texture, surface->shaderView, surface->randomWriteView, false);
    return surface;
}

// Works like CreateRenderColorSurface: null only without render-to-texture support, otherwise a
// surface whose Direct3D members are null where creation failed. There is one mip and one sample.
RenderSurfaceD3D11* CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                             UInt32 flags, int depthFormat, RenderSurfaceTableD3D11& table)
{
    if (!GetGraphicsCaps().hasRenderToTexture)
        return nullptr;
    ID3D11Device* device = GetD3D11Device();
    const int level = FeatureLevelIndex();
    const bool level10 = level >= kD3D11LevelIndex10_0;
    const int sampleCount = 1;

    RenderSurfaceD3D11* surface = ENGINE_NEW(RenderSurfaceD3D11, kMemGfxDevice)();
    surface->width = width;
    surface->height = height;
    surface->depth = 1;
    surface->textureID = textureID;
    surface->isColor = false;
    surface->depthFormat = depthFormat;
    // Only 9.x may keep a depth surface without a depth-stencil view.
    if (level >= kD3D11LevelIndex11_0)
        flags &= ~kSurfaceNoDepthViewD3D11;
    // Stored after the flag has been removed, so the record tells what was really built and not
    // what was asked for.
    surface->flags = flags;
    // The depth of a cube render texture is a cube too, on every level: its faces share the first slice,
    // bound through a one-slice array view beside the face's colour view, which is one too. Wine's
    // Direct3D 11 draws nothing into a face beside a plain 2D depth surface (its clears still land).
    surface->dimension = dimension == kTexDimCube ? kTexDimCube : kTexDim2D;
    if (device == nullptr)
        return surface;

    const bool shadowMap = (flags & kSurfaceShadowMapD3D11) != 0;
    const bool noView = (flags & kSurfaceNoDepthViewD3D11) != 0;
    // The typeless formats allow a depth view and a shader view of the same texture. Below 10.0 an
    // ordinary depth surface takes the depth-stencil format itself, as it gets no shader view
    // there.
    const DXGI_FORMAT textureFormat = shadowMap ? DXGI_FORMAT_R16_TYPELESS
                                      : level10 ? DXGI_FORMAT_R24G8_TYPELESS
                                                : DXGI_FORMAT_D24_UNORM_S8_UINT;
    const DXGI_FORMAT viewFormat = shadowMap ? DXGI_FORMAT_D16_UNORM : DXGI_FORMAT_D24_UNORM_S8_UINT;
    const DXGI_FORMAT shaderFormat = shadowMap ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R24_UNORM_X8_TYPELESS;

    UINT bindFlags = noView ? 0 : D3D11_BIND_DEPTH_STENCIL;
    if (textureID != 0 && level10)
        bindFlags |= D3D11_BIND_SHADER_RESOURCE;
    surface->texture =
        CreateSurfaceTexture(surface->dimension, bindFlags, width, height, 1, 1, textureFormat, sampleCount);

    if (!noView && surface->texture != nullptr)
    {
        D3D11_DEPTH_STENCIL_VIEW_DESC desc = {};
        desc.Format = viewFormat;
        desc.ViewDimension =
            sampleCount > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
        if (surface->dimension == kTexDimCube)
        {
            desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
            desc.Texture2DArray.MipSlice = 0;
            desc.Texture2DArray.FirstArraySlice = 0;
            desc.Texture2DArray.ArraySize = 1;
        }
        if (FAILED(device->CreateDepthStencilView(surface->texture, &desc, &surface->depthView)))
            surface->depthView = nullptr;
    }

    if (textureID != 0)
    {
        // Below 10.0 the shader view stays null, but the texture is still entered in the table
        // under its ID.
        if (level10 && surface->texture != nullptr)
        {
            surface->shaderView =
                CreateSurfaceShaderView(device, surface->texture, surface->dimension, shaderFormat, 1);
            NameObject(surface->shaderView, "RenderTexture-SRV-%d-depth-%dx%d", int(textureID), width,
                       height);
        }
        table.AddTexture(textureID, surface->texture, surface->shaderView, nullptr, shadowMap);
    }
    return surface;
}

// Clears the caller's handle first and accepts a null one. The order matters: the surface leaves
// the context's targets, then the shader slots and the table, and only then are its objects
// released, so none of these is left pointing at something freed.
void DestroyRenderSurface(RenderSurfaceHandle& handle, RenderSurfaceTableD3D11& table)
{
    RenderSurfaceD3D11* surface = AsSurface(handle);
    if (surface == nullptr)
        return;
    handle = nullptr;
    if (surface == s_Active.backBufferColor)
        s_Active.backBufferColor = nullptr;
    if (surface == s_Active.backBufferDepth)
        s_Active.backBufferDepth = nullptr;
    if (surface->isBackBuffer)
        return; // the context's objects: nothing of them is ours to release

    // Looks at the requested and at the bound surfaces, since a pointer left in either half of the
    // record would dangle after the delete.
    bool active =
        surface == s_Active.depth || surface == s_Active.currentColor || surface == s_Active.currentDepth;
    for (int i = 0; i < s_Active.colorCount; ++i)
        active = active || s_Active.colors[i] == surface;
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        RenderSurfaceHandle backBuffer = nullptr;
        int width = 0, height = 0;
        // Null colour and depth select the back buffer. This must happen while the surface is
        // whole, because leaving a mip-mapped target generates its mips through one of its views.
        // Without a context the call returns before touching the record, which is why the pointers
        // are also cleared by hand below.
        SetRenderTargets(1, &backBuffer, nullptr, 0, width, height, table, false);
        // Whatever happened above, the module must not keep the record.
        for (RenderSurfaceD3D11*& color : s_Active.colors)
            color = color == surface ? nullptr : color;
        if (s_Active.depth == surface)
            s_Active.depth = nullptr;
        if (s_Active.currentColor == surface)
        {
            s_Active.currentColor = nullptr;
            s_Active.currentTargetView = nullptr;
        }
        if (s_Active.currentDepth == surface)
        {
            s_Active.currentDepth = nullptr;
            s_Active.currentDepthView = nullptr;
        }
    }

    if (surface->textureID != 0)
    {
        table.UnbindTextureEverywhere(surface->textureID);
        table.RemoveTexture(surface->textureID);
    }
    for (int i = 0; i < 6; ++i)
    {
        ReleaseAndClear(surface->targetViews[i]);
        ReleaseAndClear(surface->altTargetViews[i]);
    }
    ReleaseAndClear(surface->depthView);
    ReleaseAndClear(surface->texture);
    ReleaseAndClear(surface->shaderView);
    ReleaseAndClear(surface->mipShaderView);
    ReleaseAndClear(surface->randomWriteView);
    ENGINE_DELETE(surface, kMemGfxDevice);
}

// ===================================================================================================
// [Targets]

bool SetRenderTargets(int count, RenderSurfaceHandle const* colorHandles, RenderSurfaceHandle depthHandle,
                      int face, int& outWidth, int& outHeight, RenderSurfaceTableD3D11& table, bool force)
{
    // Keeps the fixed-size arrays below within bounds; a null handle array counts as null
    // surfaces.
    count = std::clamp(count, 0, kMaxRenderColorSurfacesD3D11);
    RenderSurfaceD3D11* colors[kMaxRenderColorSurfacesD3D11] = {};
    for (int i = 0; i < count; ++i)
        colors[i] = colorHandles != nullptr ? AsSurface(colorHandles[i]) : nullptr;
    RenderSurfaceD3D11* depth = AsSurface(depthHandle);
    const bool sRGBWrite = table.GetSRGBWrite();

    // The early way out is closed by force and by targets taken off in
    // UnbindRenderTargetsUsingD3D11, where the record still matches but the context does not.
    // Random-write slots are not compared, so a change to them alone does not cause a binding.
    if (!force && !s_Active.unbound)
    {
        bool same = count == s_Active.colorCount && sRGBWrite == s_Active.sRGBWrite &&
                    depth == s_Active.depth && face == s_Active.face;
        for (int i = 0; same && i < count; ++i)
            same = colors[i] == s_Active.colors[i];
        if (same)
        {
            // For the back buffer colors[0] is null, so the caller's width and height stay as they
            // were. The result false means that nothing was bound, be it for this reason or for
            // want of a context.
            if (count > 0 && colors[0] != nullptr)
                GetRenderSurfaceSize(colors[0], outWidth, outHeight);
            return false;
        }
    }

    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return false;

    // The surfaces to bind: the back buffer's when neither a colour nor a depth surface is given.
    RenderSurfaceD3D11* bindColors[kMaxRenderColorSurfacesD3D11] = {};
    // The request is kept apart from what gets bound, because the record must store the request:
    // the back buffer stays null there, and the next null request compares equal.
    std::copy(colors, colors + count, bindColors);
    RenderSurfaceD3D11* bindDepth = depth;
    int bindCount = count;
    if (bindColors[0] == nullptr && bindDepth == nullptr)
    {
        RefreshBackBufferRecords();
        bindColors[0] = &s_BackBufferColor;
        bindDepth = &s_BackBufferDepth;
        // A request with count 0 still needs one view to draw into the back buffer.
        bindCount = std::max(bindCount, 1);
    }
    const bool backBuffer = bindColors[0] != nullptr && bindColors[0]->isBackBuffer;
    if (!backBuffer)
        table.CountRenderTextureChange();

    // A colour surface is bound even without a depth surface (and the other way round): binding
    // neither then would leave the device drawing into the previous targets while reporting success.
    ID3D11RenderTargetView* targetViews[kMaxRenderColorSurfacesD3D11] = {};
    ID3D11DepthStencilView* depthView = nullptr;
    if (bindDepth != nullptr)
    {
        // Direct3D 11 does not allow a resource to be read by a shader while it is a target, so
        // the surface's texture leaves the shader slots before it is bound. The colour surfaces
        // below get the same treatment.
        if (!bindDepth->isBackBuffer && bindDepth->textureID != 0)
            table.UnbindTextureEverywhere(bindDepth->textureID);
        depthView = bindDepth->depthView;
    }
    // Only the view index is clamped; the record keeps the face as passed. Surfaces other than
    // cubes have their view in entry 0 whatever the face.
    const int clampedFace = std::clamp(face, 0, 5);
    for (int i = 0; i < bindCount; ++i)
    {
        RenderSurfaceD3D11* color = bindColors[i];
        if (color == nullptr)
            continue;
        if (!color->isBackBuffer && color->textureID != 0)
            table.UnbindTextureEverywhere(color->textureID);
        const int viewIndex = color->dimension == kTexDimCube ? clampedFace : 0;
        const bool surfaceSRGB = (color->flags & kSurfaceSRGBD3D11) != 0;
        // Equal flags take the surface's own views, unequal ones the opposite set. An sRGB surface
        // with sRGB writing off thus gets its linear view, and a linear surface with it on gets
        // its sRGB view where the format has one.
        targetViews[i] =
            surfaceSRGB == sRGBWrite ? color->targetViews[viewIndex] : color->altTargetViews[viewIndex];
    }

    // Render targets and unordered-access views share one row of output slots in Direct3D 11, so
    // random-write slots below bindCount are taken by colours and not bound. With 2 colours and
    // highest slot 3, slots 2 and 3 are passed as entries 0 and 1, a count of 3 - 2 + 1 = 2, and
    // boundRandomWriteEnd becomes 4.
    if (s_Active.highestRandomWriteSlot >= bindCount)
    {
        ID3D11UnorderedAccessView* randomWriteViews[kMaxRandomWriteTargetsD3D11] = {};
        // A count of 0 sets the hidden counter of an append, consume or counter buffer back to 0;
        // -1 would keep it. Each binding that passes through here therefore restarts such
        // counters.
        const UINT initialCounts[kMaxRandomWriteTargetsD3D11] = {0, 0, 0, 0};
        for (int slot = bindCount; slot <= s_Active.highestRandomWriteSlot; ++slot)
        {
            // Views are looked up by ID at each binding and not kept in the record. A slot with
            // neither ID stays null, which takes off whatever was there.
            ID3D11UnorderedAccessView* view = nullptr;
            if (s_Active.randomWriteTextures[slot] != 0)
                view = table.FindTextureRandomWriteView(s_Active.randomWriteTextures[slot]);
            else if (s_Active.randomWriteBuffers[slot] != 0)
                view = table.FindComputeBufferRandomWriteView(s_Active.randomWriteBuffers[slot]);
            randomWriteViews[slot - bindCount] = view;
        }
        context->OMSetRenderTargetsAndUnorderedAccessViews(bindCount, targetViews, depthView, bindCount,
                                                           s_Active.highestRandomWriteSlot - bindCount + 1,
                                                           randomWriteViews, initialCounts);
        s_Active.boundRandomWriteEnd = s_Active.highestRandomWriteSlot + 1;
    }
    else if (s_Active.boundRandomWriteEnd > bindCount)
    {
        // Binding only render targets keeps the unordered-access views in place: those set last time
        // are taken off explicitly, so that a cleared random-write target is no longer written.
        ID3D11UnorderedAccessView* none[kMaxRandomWriteTargetsD3D11] = {};
        const UINT initialCounts[kMaxRandomWriteTargetsD3D11] = {0, 0, 0, 0};
        context->OMSetRenderTargetsAndUnorderedAccessViews(bindCount, targetViews, depthView, bindCount,
                                                           s_Active.boundRandomWriteEnd - bindCount, none,
                                                           initialCounts);
        s_Active.boundRandomWriteEnd = 0;
    }
    else
        context->OMSetRenderTargets(bindCount, targetViews, depthView);

    // Unlike colors and depth further down, these keep the back buffer's records, so the getters
    // for the current surfaces and views return what is really bound.
    s_Active.currentColor = bindColors[0];
    s_Active.currentDepth = bindDepth;
    s_Active.currentTargetView = targetViews[0];
    s_Active.currentDepthView = depthView;
    if (bindColors[0] != nullptr)
        GetRenderSurfaceSize(bindColors[0], outWidth, outHeight);

    // Leaving a mip-mapped target: its mips are made now, once.
    RenderSurfaceD3D11* previous = s_Active.colors[0];
    if (previous != nullptr && (previous->flags & kSurfaceMipmappedD3D11) != 0 &&
        previous->mipShaderView != nullptr && previous != bindColors[0])
        context->GenerateMips(previous->mipShaderView);

    // The record is overwritten only now because the mip step above still needs the previous
    // colors[0].
    s_Active.colorCount = count;
    std::copy(colors, colors + kMaxRenderColorSurfacesD3D11, s_Active.colors);
    s_Active.depth = depth;
    s_Active.face = face;
    // The back buffer goes into the record as null, the way callers ask for it, even if its record
    // was passed as a handle.
    if (backBuffer)
    {
        s_Active.backBufferColor = bindColors[0];
        s_Active.backBufferDepth = bindDepth;
        s_Active.colors[0] = nullptr;
        s_Active.depth = nullptr;
    }
    s_Active.sRGBWrite = sRGBWrite;
    s_Active.unbound = false;
    return true;
}

// Binds the recorded request again with force, for when the context or the random-write slots have
// changed but the surfaces have not. As the first colour stays the same, no mips are generated.
void RestoreRenderTargets(RenderSurfaceTableD3D11& table)
{
    RenderSurfaceHandle colors[kMaxRenderColorSurfacesD3D11];
    // SetRenderTargets takes handles while the record holds typed pointers, so the array is
    // converted element by element.
    std::copy(s_Active.colors, s_Active.colors + kMaxRenderColorSurfacesD3D11, colors);
    int width = 0, height = 0;
    SetRenderTargets(s_Active.colorCount, colors, s_Active.depth, s_Active.face, width, height, table, true);
}

// Takes all targets off if the texture is among them, and returns whether it did. The record is
// left alone apart from the unbound flag, so RestoreRenderTargets or the next SetRenderTargets can
// bring the targets back, even with an identical request.
bool UnbindRenderTargetsUsingD3D11(TextureID texture)
{
    auto uses = [texture](const RenderSurfaceD3D11* surface) {
        return surface != nullptr && !surface->isBackBuffer && surface->textureID == texture;
    };
    bool used = uses(s_Active.depth) || uses(s_Active.currentColor) || uses(s_Active.currentDepth);
    for (int i = 0; i < s_Active.colorCount; ++i)
        used = used || uses(s_Active.colors[i]);
    ID3D11DeviceContext* context = GetD3D11Context();
    if (!used || context == nullptr)
        return false;
    ID3D11RenderTargetView* noView = nullptr;
    context->OMSetRenderTargets(1, &noView, nullptr);
    s_Active.unbound = true;
    return true;
}

// Returns the request and not the bound objects: the back buffer appears as one null colour and a
// null depth. The count is at least 1, so the values can be handed straight back to
// SetRenderTargets.
void GetActiveRenderTargetsD3D11(int& count, RenderSurfaceHandle colors[kMaxRenderColorSurfacesD3D11],
                                 RenderSurfaceHandle& depth, int& face)
{
    count = std::max(s_Active.colorCount, 1);
    std::copy(s_Active.colors, s_Active.colors + kMaxRenderColorSurfacesD3D11, colors);
    depth = s_Active.depth;
    face = s_Active.face;
}

// Only notes the texture down; its view is bound by the next SetRenderTargets that is not skipped
// as unchanged, or by RestoreRenderTargets. Slots out of range are ignored.
void SetRandomWriteTargetTexture(int slot, TextureID id)
{
    if (slot < 0 || slot >= kMaxRandomWriteTargetsD3D11)
        return;
    s_Active.highestRandomWriteSlot = std::max(s_Active.highestRandomWriteSlot, slot);
    s_Active.randomWriteTextures[slot] = id;
    s_Active.randomWriteBuffers[slot] = 0;
}

// The counterpart for compute buffers, with the same delay. The texture ID of the slot must be
// zeroed, since SetRenderTargets looks at the texture first and would never reach the buffer.
void SetRandomWriteTargetBuffer(int slot, ComputeBufferID id)
{
    if (slot < 0 || slot >= kMaxRandomWriteTargetsD3D11)
        return;
    s_Active.highestRandomWriteSlot = std::max(s_Active.highestRandomWriteSlot, slot);
    s_Active.randomWriteBuffers[slot] = id;
    s_Active.randomWriteTextures[slot] = 0;
}

// Returns false when no slot had been set since the last clear, and then binds nothing.
bool ClearRandomWriteTargets(RenderSurfaceTableD3D11& table)
{
    const bool had = s_Active.highestRandomWriteSlot >= 0;
    // Must be reset before the rebinding below: SetRenderTargets then finds no slots to set and
    // replaces those of the last binding, up to boundRandomWriteEnd, with null views. Force is
    // needed because the surfaces themselves are unchanged.
    s_Active.highestRandomWriteSlot = -1;
    std::fill(s_Active.randomWriteTextures, s_Active.randomWriteTextures + kMaxRandomWriteTargetsD3D11, 0);
    std::fill(s_Active.randomWriteBuffers, s_Active.randomWriteBuffers + kMaxRandomWriteTargetsD3D11, 0);
    if (!had)
        return false;
    // Nothing has been recorded as a target, so the back buffer is asked for explicitly with a
    // count of 1.
    if (s_Active.colorCount == 0 && s_Active.depth == nullptr)
    {
        RenderSurfaceHandle backBuffer = nullptr;
        int width = 0, height = 0;
        SetRenderTargets(1, &backBuffer, nullptr, 0, width, height, table, true);
    }
    else
        RestoreRenderTargets(table);
    return true;
}

// Null for an index out of range, for an unused slot, and for slot 0 while the back buffer is
// bound; GetCurrentColorSurfaceD3D11 gives the back buffer's record in that last case.
RenderSurfaceD3D11* GetActiveRenderColorSurface(int index)
{
    if (index < 0 || index >= kMaxRenderColorSurfacesD3D11)
        return nullptr;
    return s_Active.colors[index];
}

RenderSurfaceD3D11* GetActiveRenderDepthSurface()
{
    return s_Active.depth;
}

// A null handle leaves width and height untouched, so callers should set them beforehand.
void GetRenderSurfaceSize(RenderSurfaceHandle handle, int& width, int& height)
{
    const RenderSurfaceD3D11* surface = AsSurface(handle);
    if (surface == nullptr)
        return;
    width = surface->width;
    height = surface->height;
}

// The first colour of the last binding, the back buffer's record included. It is null when only a
// depth surface was bound, and it does not change when UnbindRenderTargetsUsingD3D11 takes the
// targets off.
RenderSurfaceD3D11* GetCurrentColorSurfaceD3D11()
{
    return s_Active.currentColor;
}

RenderSurfaceD3D11* GetCurrentDepthSurfaceD3D11()
{
    return s_Active.currentDepth;
}

ID3D11RenderTargetView* GetCurrentTargetViewD3D11()
{
    return s_Active.currentTargetView;
}

ID3D11DepthStencilView* GetCurrentDepthViewD3D11()
{
    return s_Active.currentDepthView;
}

// Refreshes both records first, so the pointers in the result are those the context holds now. The
// address is that of the one static record and stays the same from call to call.
RenderSurfaceD3D11* GetBackBufferColorSurfaceD3D11()
{
    RefreshBackBufferRecords();
    return &s_BackBufferColor;
}

RenderSurfaceD3D11* GetBackBufferDepthSurfaceD3D11()
{
    RefreshBackBufferRecords();
    return &s_BackBufferDepth;
}

// Forgets the targets, the random-write slots and the back buffer's records without releasing
// anything or calling the context. Surfaces made by the creation functions still belong to their
// callers.
void ResetRenderSurfaceStateD3D11()
{
    s_Active = ActiveTargets();
    s_BackBufferColor = RenderSurfaceD3D11();
    s_BackBufferDepth = RenderSurfaceD3D11();
}
