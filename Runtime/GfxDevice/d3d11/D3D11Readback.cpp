/*
 * Copies a rectangle of the bound colour target to the CPU and turns it upside down on the way,
 * since Direct3D rows run from the top and the engine's from the bottom. Both public reads go
 * through ReadCurrentTarget, which checks the target, resolves it if multisampled, copies the box
 * into a fresh staging texture and leaves that mapped. The caller then reads the rows and must
 * release the mapping. Resolve textures stay in a fixed pool and are reused on an exact match,
 * with a use counter deciding which entry gives way.
 */
#include "Runtime/GfxDevice/d3d11/D3D11Readback.h"

#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

// Scans inclusive ranges that do not overlap, so their order has no effect on the result. Format
// 28 lies in 23 to 47 and gives 32; format 71 gives 4, a block-compressed format's average per
// pixel. Format 0 and numbers above 99 match no range and fall through to 0.
int GetDXGIFormatBitsPerPixel(int format)
{
    struct Range
    {
        int first, last, bits;
    };
    static const Range kRanges[] = {{1, 4, 128},   {5, 8, 96},    {9, 22, 64},   {23, 47, 32}, {67, 69, 32},
                                    {87, 93, 32},  {48, 59, 16},  {85, 86, 16},  {60, 65, 8},  {73, 78, 8},
                                    {82, 84, 8},   {94, 99, 8},   {70, 72, 4},   {79, 81, 4},  {66, 66, 1}};
    for (const Range& range : kRanges)
        if (format >= range.first && format <= range.last)
            return range.bits;
    return 0;
}

void D3D11ResolveTexture::Release()
{
    if (shaderResourceView != nullptr)
        shaderResourceView->Release();
    if (texture != nullptr)
        texture->Release();
    *this = D3D11ResolveTexture();
}

D3D11ResolveTexture* D3D11Readback::GetResolveTexture(int width, int height, int renderTextureFormat, bool sRGB)
{
    ++m_UseCounter;
    D3D11ResolveTexture* empty = nullptr;
    D3D11ResolveTexture* oldest = nullptr;
    for (D3D11ResolveTexture& entry : m_ResolvePool)
    {
        if (entry.width == 0)
        {
            if (empty == nullptr)
                empty = &entry;
            continue;
        }
        if (entry.width == width && entry.height == height && entry.format == renderTextureFormat &&
            entry.sRGB == UInt8(sRGB))
        {
            entry.stamp = m_UseCounter;
            return &entry;
        }
        // The age is an unsigned difference, so the order survives a wrap of the counter: with the
        // counter at 2, a stamp of 0xFFFFFFFE has age 4 and a stamp of 1 has age 1.
        if (oldest == nullptr || m_UseCounter - entry.stamp > m_UseCounter - oldest->stamp)
            oldest = &entry;
    }
    ID3D11Device* device = GetD3D11Device();
    if (width <= 0 || height <= 0 || device == nullptr)
        return nullptr;
    // No empty slot means that all entries were compared and none matched, so oldest is set here.
    // The eviction comes before the creation; if that fails, the slot is left empty.
    if (empty == nullptr)
    {
        oldest->Release();
        empty = oldest;
    }

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = m_Host.GetRenderTextureDXGIFormat(renderTextureFormat);
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    ID3D11Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture)))
        return nullptr;
    SetDebugObjectName(texture, Format("ResolveTexture2D-%dx%d", width, height).c_str());

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    viewDesc.Format = m_Host.GetRenderTextureViewFormat(renderTextureFormat, sRGB);
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipLevels = 1;
    ID3D11ShaderResourceView* view = nullptr;
    if (FAILED(device->CreateShaderResourceView(texture, &viewDesc, &view)))
    {
        texture->Release();
        return nullptr;
    }
    SetDebugObjectName(view, Format("ResolveTexture2D-SRV-%dx%d", width, height).c_str());

    empty->width = width;
    empty->height = height;
    empty->format = renderTextureFormat;
    empty->sRGB = UInt8(sRGB);
    empty->texture = texture;
    empty->shaderResourceView = view;
    empty->stamp = m_UseCounter;
    return empty;
}

void D3D11Readback::ReleaseResolvePool()
{
    for (D3D11ResolveTexture& entry : m_ResolvePool)
        entry.Release();
}

// Holds the reference to the staging texture and its open mapping. It has no destructor, so
// whoever gets a successful read has to call Release once after the last row is used.
struct D3D11Readback::MappedRectangle
{
    ID3D11Texture2D* staging = nullptr;
    D3D11_MAPPED_SUBRESOURCE map = {};
    bool bgra = false;

    // Row r of the rectangle counted from its top.
    const UInt8* Row(int r) const { return static_cast<const UInt8*>(map.pData) + size_t(r) * map.RowPitch; }
    void Release()
    {
        GetD3D11Context()->Unmap(staging, 0);
        staging->Release();
    }
};

bool D3D11Readback::ReadCurrentTarget(bool screenshot, int left, int bottom, int width, int height,
                                      MappedRectangle& out)
{
    ID3D11Device* device = GetD3D11Device();
    ID3D11DeviceContext* context = GetD3D11Context();
    if (device == nullptr || context == nullptr || width <= 0 || height <= 0)
        return false;
    // This may re-bind the targets, so it has to run before the bound view is fetched below.
    const bool sRGB = m_Host.ApplyPendingSRGBWrite();
    const int surfaceFormat = m_Host.GetActiveColorSurfaceFormat();
    if (surfaceFormat < 0)
        return false;
    ID3D11RenderTargetView* targetView = nullptr;
    context->OMGetRenderTargets(1, &targetView, nullptr);
    if (targetView == nullptr)
        return false;
    // GetResource adds its own reference, so the view can be dropped at once; from here on the
    // exits have to release the resource.
    ID3D11Resource* resource = nullptr;
    targetView->GetResource(&resource);
    targetView->Release();
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D)
    {
        resource->Release();
        return false;
    }
    ID3D11Texture2D* texture = static_cast<ID3D11Texture2D*>(resource);
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);

    const bool rgba = desc.Format == DXGI_FORMAT_R8G8B8A8_TYPELESS || desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM ||
                      desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    // BGRA is accepted for screenshots only, because ReadbackImage takes the bytes in RGBA order
    // without looking at the bgra flag.
    const bool bgra = screenshot && desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM;
    // The box is measured from the top: the engine's bottom-up rectangle must lie inside the target.
    // The rectangle comes from script arguments: the sums are taken in 64 bits so that none can wrap.
    const SInt64 targetHeight = m_Host.GetCurrentTargetHeight();
    // With a target 600 high, bottom 100 and height 200, top is 300 and the box covers rows 300 up
    // to, not including, 500.
    const SInt64 top = targetHeight - bottom - height;
    const bool inside = left >= 0 && bottom >= 0 && top >= 0 && SInt64(left) + width <= SInt64(desc.Width) &&
                        targetHeight - bottom <= SInt64(desc.Height);
    if ((!rgba && !bgra) || !inside)
    {
        texture->Release();
        return false;
    }

    ID3D11Texture2D* source = texture;
    // A staging texture cannot be multisampled, so the samples are first merged into a pool
    // texture. The resolve takes the whole subresource; the rectangle is cut out by the copy
    // afterwards. The pool keeps its reference, so source is not released here.
    if (desc.SampleDesc.Count > 1)
    {
        D3D11ResolveTexture* resolve = GetResolveTexture(int(desc.Width), int(desc.Height), surfaceFormat, sRGB);
        if (resolve == nullptr)
        {
            texture->Release();
            return false;
        }
        context->ResolveSubresource(resolve->texture, 0, texture, 0, desc.Format);
        source = resolve->texture;
    }

    D3D11_TEXTURE2D_DESC stagingDesc = {};
    stagingDesc.Width = UINT(width);
    stagingDesc.Height = UINT(height);
    stagingDesc.MipLevels = 1;
    stagingDesc.ArraySize = 1;
    stagingDesc.Format = bgra ? DXGI_FORMAT_B8G8R8A8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
    stagingDesc.SampleDesc.Count = 1;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device->CreateTexture2D(&stagingDesc, nullptr, &staging)))
    {
        texture->Release();
        return false;
    }
    const EngineString name = screenshot ? Format("CaptureScreenshot-Texture2D-%dx%d", width, height)
                                         : Format("Readback-Texture2D-%dx%d", width, height);
    SetDebugObjectName(staging, name.c_str());

    D3D11_BOX box;
    box.left = UINT(left);
    box.right = UINT(left + width);
    box.top = UINT(top);
    box.bottom = UINT(targetHeight - bottom);
    box.front = 0;
    box.back = 1;
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, source, 0, &box);
    texture->Release();

    // Map with no flags waits until the GPU has finished the copy, so the rows are complete when
    // it returns.
    if (FAILED(context->Map(staging, 0, D3D11_MAP_READ, 0, &out.map)))
    {
        staging->Release();
        return false;
    }
    out.staging = staging;
    out.bgra = bgra;
    return true;
}

bool D3D11Readback::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    MappedRectangle mapped;
    if (rgba32 == nullptr || !ReadCurrentTarget(true, left, bottom, width, height, mapped))
        return false;
    const size_t rowBytes = size_t(width) * 4;
    for (int r = 0; r < height; ++r)
    {
        const UInt8* from = mapped.Row(r);
        UInt8* to = rgba32 + size_t(height - 1 - r) * rowBytes;
        if (!mapped.bgra)
        {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        for (int x = 0; x < width; ++x, from += 4, to += 4)
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    mapped.Release();
    return true;
}

bool D3D11Readback::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                  int destY)
{
    // Only these two formats are written; reporting success for any other would hand back pixels that
    // were never read.
    const int format = image.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatRGB24)
        return false;
    // Subtracting the destination from the image size keeps the test free of overflow for large
    // widths: an image 256 wide with destX 200 takes at most 56 columns. Zero or negative sizes
    // that pass here are refused in ReadCurrentTarget.
    if (!image.IsValidImage() || destX < 0 || destY < 0 || width > image.GetWidth() - destX ||
        height > image.GetHeight() - destY)
        return false;
    MappedRectangle mapped;
    if (!ReadCurrentTarget(false, left, bottom, width, height, mapped))
        return false;
    for (int r = 0; r < height; ++r)
    {
        const UInt8* from = mapped.Row(r);
        // The top row of the rectangle goes to the highest image row: with destY 10 and height 4,
        // r 0 is written to row 13 and r 3 to row 10.
        UInt8* to = image.GetRowPtr(destY + height - 1 - r) + size_t(destX) * (format == kTexFormatARGB32 ? 4 : 3);
        for (int x = 0; x < width; ++x, from += 4)
        {
            if (format == kTexFormatARGB32)
                *to++ = from[3];
            *to++ = from[0];
            *to++ = from[1];
            *to++ = from[2];
        }
    }
    mapped.Release();
    return true;
}
