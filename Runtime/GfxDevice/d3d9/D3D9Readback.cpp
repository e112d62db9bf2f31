/*
 * Copies pixels of render target 0 to the CPU or into another texture, and triggers a depth
 * resolve. The two CPU readers share one route: the target is copied into a system-memory surface,
 * the engine rectangle is checked against it and turned into top-down rows, that rectangle is
 * locked, and each pixel is decoded to R, G, B, A and written with the row order reversed. The
 * grab stays on the device, with one StretchRect straight from the target. Nothing is kept between
 * calls, and each function releases the surfaces it obtained before it returns.
 */
#include "Runtime/GfxDevice/d3d9/D3D9Readback.h"

#include "Runtime/GfxDevice/ReadbackTarget.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Nulling the pointer after the release makes a second call harmless and lets a later null test
// tell whether a surface is still held.
template <typename T>
void SafeRelease(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Render target 0 (resolved when multisampled) copied into system memory; null on any failure.
IDirect3DSurface9* CopyBackBufferToSystemMemory(IDirect3DDevice9* device, D3DSURFACE_DESC& outDescription)
{
    if (device == nullptr)
        return nullptr;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetRenderTarget(0, &target)) || target == nullptr)
        return nullptr;
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* resolved = nullptr;
    // The flag runs through every later step with &&, so a failure skips the remaining device
    // calls but still reaches the releases at the end.
    bool ok = SUCCEEDED(target->GetDesc(&outDescription));
    IDirect3DSurface9* source = target;
    // GetRenderTargetData does not accept a multisampled source, so such a target is first
    // resolved into a single-sample target of the same size and format.
    if (ok && outDescription.MultiSampleType != D3DMULTISAMPLE_NONE)
    {
        ok = SUCCEEDED(device->CreateRenderTarget(outDescription.Width, outDescription.Height,
                                                  outDescription.Format, D3DMULTISAMPLE_NONE, 0, FALSE, &resolved,
                                                  nullptr)) &&
             SUCCEEDED(device->StretchRect(target, nullptr, resolved, nullptr, D3DTEXF_NONE));
        source = resolved;
    }
    // GetRenderTargetData needs a system-memory destination with exactly the source's size and
    // format, so the whole target is copied even when the caller wants a small rectangle.
    ok = ok && SUCCEEDED(device->CreateOffscreenPlainSurface(outDescription.Width, outDescription.Height,
                                                             outDescription.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                             nullptr));
    ok = ok && SUCCEEDED(device->GetRenderTargetData(source, copy));
    SafeRelease(resolved);
    SafeRelease(target);
    // The copy may already exist when GetRenderTargetData fails; releasing it also nulls it, which
    // gives the callers their failure value.
    if (!ok)
        SafeRelease(copy);
    return copy;
}

// Sizes of zero or less are refused, and the far edges may touch the border: on an 800 wide
// surface left 700 with width 100 passes, width 101 does not.
bool InsideSurface(const D3DSURFACE_DESC& description, int left, int bottom, int width, int height)
{
    return width > 0 && left >= 0 && left + width <= int(description.Width) && height > 0 && bottom >= 0 &&
           bottom + height <= int(description.Height);
}

// The Direct3D rectangle (rows from the top) of an engine rectangle (rows from the bottom).
RECT TopDownRect(const D3DSURFACE_DESC& description, int left, int bottom, int width, int height)
{
    RECT rect;
    rect.left = left;
    // On a 600 high surface, bottom 100 and height 50 give top 450 and bottom 500.
    rect.top = LONG(description.Height) - bottom - height;
    rect.right = left + width;
    rect.bottom = LONG(description.Height) - bottom;
    return rect;
}

// Zero marks a format that cannot be read, which both readers refuse before they lock. The list
// must match the formats of DecodeD3D9ColorPixel, because the readers ignore that function's
// result.
int BytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 2;
    default:
        return 0;
    }
}
} // namespace

// Channels of 5 or 6 bits are shifted to the top of their byte and the low bits stay zero, so a
// full 5-bit channel gives 31 << 3 = 248 and a full 6-bit one 63 << 2 = 252. An unknown format
// leaves outRGBA untouched.
bool DecodeD3D9ColorPixel(D3DFORMAT format, const UInt8* pixel, UInt8 outRGBA[4])
{
    UInt16 value16 = 0;
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: // alpha as stored, whatever the format says of it
        // These formats lie in memory as B, G, R, A, so red and blue change places.
        outRGBA[0] = pixel[2];
        outRGBA[1] = pixel[1];
        outRGBA[2] = pixel[0];
        outRGBA[3] = pixel[3];
        return true;
    case D3DFMT_R5G6B5:
        // Copying the two bytes avoids any demand on the alignment of the pixel pointer.
        std::memcpy(&value16, pixel, 2);
        outRGBA[0] = UInt8((value16 >> 11) << 3);
        outRGBA[1] = UInt8(((value16 >> 5) & 63) << 2);
        outRGBA[2] = UInt8((value16 & 31) << 3);
        outRGBA[3] = 255;
        return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        std::memcpy(&value16, pixel, 2);
        // The mask drops the top bit, which sits above red here: 0xFC00 >> 10 is 63, and & 31
        // leaves a full red of 31.
        outRGBA[0] = UInt8(((value16 >> 10) & 31) << 3);
        outRGBA[1] = UInt8(((value16 >> 5) & 31) << 3);
        outRGBA[2] = UInt8((value16 & 31) << 3);
        outRGBA[3] = (value16 & 0x8000) ? 0x80 : 0;
        return true;
    default:
        return false;
    }
}

bool CaptureScreenshotD3D9(IDirect3DDevice9* device, int left, int bottom, int width, int height, UInt8* rgba32)
{
    D3DSURFACE_DESC description;
    IDirect3DSurface9* copy = CopyBackBufferToSystemMemory(device, description);
    if (copy == nullptr)
        return false;
    const int pixelBytes = BytesPerPixel(description.Format);
    bool ok = pixelBytes != 0 && rgba32 != nullptr && InsideSurface(description, left, bottom, width, height);
    // Computed even for a refused rectangle, but only used once ok has passed, since the && below
    // skips the lock otherwise.
    RECT rect = TopDownRect(description, left, bottom, width, height);
    D3DLOCKED_RECT locked;
    if (ok && SUCCEEDED(copy->LockRect(&locked, &rect, D3DLOCK_READONLY)))
    {
        for (int row = 0; row < height; ++row)
        {
            // With a locked rectangle pBits already points at its top left pixel, so left and top
            // are not added again. Rows are Pitch bytes apart, which can be more than the pixels
            // take.
            const UInt8* source = static_cast<const UInt8*>(locked.pBits) + ptrdiff_t(row) * locked.Pitch;
            // The output is tightly packed with the bottom row first: for height 3, source row 0
            // lands in output row 2.
            UInt8* destination = rgba32 + ptrdiff_t(height - 1 - row) * width * 4;
            for (int x = 0; x < width; ++x)
                DecodeD3D9ColorPixel(description.Format, source + x * pixelBytes, destination + x * 4);
        }
        copy->UnlockRect();
    }
    else
        ok = false;
    SafeRelease(copy);
    return ok;
}

bool ReadbackImageD3D9(IDirect3DDevice9* device, ImageReference& image, int left, int bottom, int width, int height,
                       int destX, int destY)
{
    D3DSURFACE_DESC description;
    IDirect3DSurface9* copy = CopyBackBufferToSystemMemory(device, description);
    if (copy == nullptr)
        return false;
    if (!InsideSurface(description, left, bottom, width, height))
    {
        ErrorString("Trying to read pixel out of bounds");
        SafeRelease(copy);
        return false;
    }
    // Only these two image formats are written; anything else, or a rectangle past the image, would be
    // a silent no-op or a write outside the image's pixels.
    const int format = image.GetFormat();
    const bool formatSupported = format == kTexFormatARGB32 || format == kTexFormatRGB24;
    const int pixelBytes = BytesPerPixel(description.Format);
    // Checked before the lock, so the loop below can write without testing each pixel.
    if (pixelBytes == 0 || !IsValidReadbackTarget(image, formatSupported, width, height, destX, destY))
    {
        SafeRelease(copy);
        return false;
    }
    RECT rect = TopDownRect(description, left, bottom, width, height);
    D3DLOCKED_RECT locked;
    const bool lockedOk = SUCCEEDED(copy->LockRect(&locked, &rect, D3DLOCK_READONLY));
    if (lockedOk)
    {
        const int imageBytes = format == kTexFormatARGB32 ? 4 : 3;
        for (int row = 0; row < height; ++row)
        {
            const UInt8* source = static_cast<const UInt8*>(locked.pBits) + ptrdiff_t(row) * locked.Pitch;
            // Image rows count upwards from destY: with destY 10 and height 4, the top source row
            // goes to image row 13 and the last one to row 10.
            UInt8* destination = image.GetRowPtr(destY + height - 1 - row) + destX * imageBytes;
            for (int x = 0; x < width; ++x, destination += imageBytes)
            {
                UInt8 rgba[4];
                DecodeD3D9ColorPixel(description.Format, source + x * pixelBytes, rgba);
                if (imageBytes == 4)
                {
                    // ARGB32 keeps alpha in the first byte, so the decoded bytes move along by
                    // one; RGB24 takes the first three and drops alpha.
                    destination[0] = rgba[3];
                    destination[1] = rgba[0];
                    destination[2] = rgba[1];
                    destination[3] = rgba[2];
                }
                else
                    std::memcpy(destination, rgba, 3);
            }
        }
        copy->UnlockRect();
    }
    SafeRelease(copy);
    return lockedOk;
}

void GrabIntoRenderTextureD3D9(IDirect3DDevice9* device, IDirect3DTexture9* texture, int left, int bottom,
                               int width, int height)
{
    if (device == nullptr || texture == nullptr)
        return;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* level0 = nullptr;
    D3DSURFACE_DESC description;
    // The order matters: the description must be filled before TopDownRect uses its height. If a
    // later step fails, whatever was obtained so far is still released below.
    if (SUCCEEDED(device->GetRenderTarget(0, &target)) && target != nullptr &&
        SUCCEEDED(target->GetDesc(&description)) && SUCCEEDED(texture->GetSurfaceLevel(0, &level0)))
    {
        RECT rect = TopDownRect(description, left, bottom, width, height);
        device->StretchRect(target, &rect, level0, nullptr, D3DTEXF_NONE);
    }
    SafeRelease(level0);
    SafeRelease(target);
}

void ResolveDepthD3D9(IDirect3DDevice9* device, const std::function<void()>& bindDepthTexture)
{
    if (device == nullptr)
        return;
    // The point size is put back to an ordinary value first, so that the draw below is a plain one
    // and the write at the end is what starts the resolve.
    device->SetRenderState(D3DRS_POINTSIZE, 0);
    if (bindDepthTexture)
        bindDepthTexture();
    const float point[3] = {0.0f, 0.0f, 0.0f};
    // The dummy point makes the driver take up the texture just bound to sampler 0; without a draw
    // the binding could still be pending when the resolve is triggered.
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, sizeof(point));
    // The point size drivers read as "resolve depth into the texture of sampler 0".
    device->SetRenderState(D3DRS_POINTSIZE, 0x7FA05000);
}
