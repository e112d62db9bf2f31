#pragma once
// The two image records all CPU pixel work goes through: ImageReference, a view on pixels owned
// elsewhere, and Image, which owns its buffer. A record keeps a pixel pointer only for pixel-access
// formats and positive sizes; without one every operation on it does nothing.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

struct ColorRGBA32;

class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, int format, void* pixels);

    // A view of the sub-rectangle, clamped to the image; a view without pixels keeps only its format.
    ImageReference ClipImage(int x, int y, int width, int height) const;

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    UInt8* GetImageData() const { return m_Image; }
    UInt8* GetRowPtr(int y) const { return m_Image + static_cast<ptrdiff_t>(y) * m_RowBytes; }
    bool IsValidImage() const { return m_Image != nullptr; }

    // Mirrors the rows top to bottom in place.
    void FlipImageY();
    // Sets every pixel to the colour; channelMask bit 0 selects the colour channels, bit 1 alpha.
    void ClearImage(const ColorRGBA32& color, int channelMask);

protected:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    UInt8* m_Image = nullptr;
};

class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Takes the new size and format; keeps the buffer when it fits (exactly, with `exact`), else
    // allocates a new one. The old pixels are not preserved.
    void SetImage(int width, int height, int format, bool exact);
    // Converts and scales the pixels into a new buffer of the size and format (see BlitImage).
    void ReformatImage(int width, int height, int format, int blitMode);
    void ReformatIfChanged(int width, int height, int format, int blitMode);

private:
    void Allocate(int width, int height, int format);
    void Free();
};
