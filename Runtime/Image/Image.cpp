/*
 * Manages the size, format and storage of CPU images and hands pixel work to the blitter. A view
 * borrows its pointer, so it must not be used after the owner frees or replaces the buffer. The
 * owning class allocates and releases through one pair of helpers, and a null pixel pointer is the
 * shared sign that a record has no pixels.
 */
#include "Runtime/Image/Image.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cstring>

namespace
{
// Room past the last row, so block-wise readers never step outside the allocation.
const int kImageSpareBytes = 16;

bool HasPixelStorage(int width, int height, int format)
{
    return width > 0 && height > 0 && IsPixelAccessTextureFormat(format);
}
} // namespace

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // Size and format are recorded even when the pixels are refused, so validity must be read from
    // the pointer.
    if (pixels != nullptr && HasPixelStorage(width, height, format))
        m_Image = static_cast<UInt8*>(pixels);
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    // With a width of 64, x = 60 and width = 10 leave min(70, 64) - 60 = 4 columns. A start past
    // the edge leaves 0, and the constructor then drops the pointer.
    const int clippedWidth = std::max(0, std::min(x + width, m_Width) - x);
    const int clippedHeight = std::max(0, std::min(y + height, m_Height) - y);
    UInt8* start = m_Image + x * GetBytesFromTextureFormat(m_Format) + static_cast<ptrdiff_t>(y) * m_RowBytes;
    return ImageReference(clippedWidth, clippedHeight, m_RowBytes, m_Format, start);
}

void ImageReference::FlipImageY()
{
    FlipImageRows(*this);
}

void ImageReference::ClearImage(const ColorRGBA32& color, int channelMask)
{
    // Packed as alpha, red, green, blue from the top byte down, the order FillImagePixels unpacks.
    const UInt32 packed = (static_cast<UInt32>(color.a) << 24) | (static_cast<UInt32>(color.r) << 16) |
                          (static_cast<UInt32>(color.g) << 8) | color.b;
    FillImagePixels(*this, packed, channelMask);
}

Image::Image(int width, int height, int format)
{
    Allocate(width, height, format);
}

Image::~Image()
{
    Free();
}

void Image::SetImage(int width, int height, int format, bool exact)
{
    // Measured from the current size, not the original allocation: after shrinking in place,
    // growing back allocates again.
    const int oldRequirement = GetBytesFromTextureFormat(m_Format) + m_RowBytes * m_Height;
    const int newRowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int newRequirement = GetBytesFromTextureFormat(format) + newRowBytes * height;
    const bool keep = m_Image != nullptr && HasPixelStorage(width, height, format) &&
                      (exact ? newRequirement == oldRequirement : newRequirement <= oldRequirement);
    if (keep)
    {
        // The kept buffer is not cleared; its old bytes remain under the new layout.
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_RowBytes = newRowBytes;
        return;
    }
    Free();
    Allocate(width, height, format);
}

void Image::ReformatImage(int width, int height, int format, int blitMode)
{
    Image reformatted(width, height, format);
    BlitImage(*this, reformatted, blitMode);
    // Swapping only the base parts exchanges the buffers, so the temporary's destructor frees the
    // old one.
    std::swap(static_cast<ImageReference&>(*this), static_cast<ImageReference&>(reformatted));
}

void Image::ReformatIfChanged(int width, int height, int format, int blitMode)
{
    if (width != m_Width || height != m_Height || format != m_Format)
        ReformatImage(width, height, format, blitMode);
}

void Image::Allocate(int width, int height, int format)
{
    // Overwrites the pointer without freeing it, so an existing buffer must go through Free first.
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    m_Image = nullptr;
    if (!HasPixelStorage(width, height, format))
        return;
    // Zeroed, so pixels nobody wrote never carry old heap contents into files or uploads.
    const size_t size = static_cast<size_t>(m_RowBytes) * height + kImageSpareBytes;
    m_Image = static_cast<UInt8*>(ENGINE_CALLOC(kMemNewDelete, size, 1));
}

void Image::Free()
{
    ENGINE_FREE(kMemNewDelete, m_Image);
    // Cleared so that the destructor cannot free the same buffer again.
    m_Image = nullptr;
}
