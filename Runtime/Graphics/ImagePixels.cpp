/*
 * Reads and writes single pixels, bilinear samples and rectangles in raw image data. Reading
 * covers a few uncompressed formats and DXT, which is decoded in whole blocks; writing covers a
 * smaller set without BGRA32 or DXT. Single-pixel access folds outside coordinates back into the
 * image by wrap mode, while rectangle access refuses them with a logged error. The bilinear read
 * builds on both, taking its four texels as one rectangle inside DXT images and pixel by pixel
 * otherwise. Apart from SetImagePixel, pixel access takes a bare data pointer and assumes rows
 * without padding.
 */
#include "Runtime/Graphics/ImagePixels.h"

#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{
const char* const kUnsupportedReadFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kUnsupportedWriteFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// Larger DXT rectangle temporaries than this go to the heap.
const int kMaxStackDecodeBytes = 1999;
// This comes to (1999 - 3) / 4 = 499 pixels, so a decoded area of 16x16 stays on the stack and one
// of 24x24 goes to the heap.
const int kMaxStackDecodePixels = (kMaxStackDecodeBytes - 3) / 4;

bool IsReadablePixelFormat(int format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32 || format == kTexFormatBGRA32;
}

bool IsWritablePixelFormat(int format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32;
}

// One pixel of a readable uncompressed format (IsReadablePixelFormat).
ColorRGBA32 ReadPixelBytes(const UInt8* p, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    default:
        // Callers must have tested the format first: an unsupported one would be read in this
        // order without an error.
        return ColorRGBA32(p[2], p[1], p[0], p[3]); // kTexFormatBGRA32
    }
}

// One pixel of a writable uncompressed format (IsWritablePixelFormat).
void WritePixelBytes(UInt8* p, int format, const ColorRGBA32& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        break;
    case kTexFormatRGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        break;
    case kTexFormatRGBA32:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        break;
    default: // kTexFormatARGB32
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
        break;
    }
}

ptrdiff_t GetPixelOffset(int width, int format, int x, int y)
{
    const ptrdiff_t bytes = GetBytesFromTextureFormat(format);
    return (static_cast<ptrdiff_t>(y) * width + x) * bytes;
}

int GetDXTBlockBytes(int format)
{
    return format == kTexFormatDXT1 ? 8 : 16;
}

// The block (y/4) * blocks per row + x/4, block rows laid out as CalculateImageSize counts them.
const UInt8* GetDXTBlockAddress(const UInt8* data, int width, int format, int x, int y)
{
    // Width 10 has 3 blocks per row, so pixel (5, 6) is in block 1 * 3 + 1 = 4, at byte 32 in DXT1
    // and byte 64 otherwise.
    const int blocksPerRow = (width + 3) / 4;
    return data + (static_cast<ptrdiff_t>(y / 4) * blocksPerRow + x / 4) * GetDXTBlockBytes(format);
}

// Floor for the bilinear sample position; negative values round away from zero.
int FloorSamplePosition(float value)
{
    // The cast truncates towards zero, so negative values are first moved down by almost one:
    // -0.25 becomes about -1.25 and then -1.
    return value >= 0.0f ? static_cast<int>(value) : static_cast<int>(value - 0.99999994f);
}

// A finite sample position far outside the image, brought near it so that its floor fits an int and
// the same texels are read: repeat keeps the position modulo the size (exact for floats this large,
// which hold no fraction), clamp takes the position one pixel outside, where every farther one reads
// the same edge.
float BringSamplePositionNear(float position, int size, TextureWrapMode wrapMode)
{
    const float kExactIntegers = 16777216.0f; // 2^24: from here on every float is an integer
    if (std::fabs(position) < kExactIntegers)
        return position;
    // With size 256, position 16777220 becomes 4.
    if (wrapMode == kTexWrapRepeat)
        return size > 0 ? std::fmod(position, static_cast<float>(size)) : 0.0f;
    return position < 0.0f ? -1.0f : static_cast<float>(size);
}

// The bounds checks of a rectangle read, in order; the text of the last failing one, empty when inside.
EngineString GetRectangleBoundsError(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    EngineString error;
    if (x < 0)
        error = Format("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        error = Format("Texture rectangle is out of bounds (%d < 0)", y);
    // Summed in 64 bits, so a position near the int limit plus the block size cannot wrap and pass
    // the test.
    if (static_cast<long long>(x) + blockWidth > width)
        error = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (static_cast<long long>(y) + blockHeight > height)
        error = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    return error;
}

void GetDXTPixelsRect(const UInt8* data, int width, int format, int x, int y, int blockWidth, int blockHeight,
                      ColorRGBAf* out)
{
    // Decoding covers whole blocks: x = 6 with width 3 starts 2 pixels into its block, and (2 + 3
    // + 3) / 4 * 4 = 8 pixels span columns 4 to 11. Both coordinates must be non-negative, which
    // the caller's bounds check ensures.
    const int decodeWidth = ((x % 4) + blockWidth + 3) / 4 * 4;
    const int decodeHeight = ((y % 4) + blockHeight + 3) / 4 * 4;
    const int decodePixels = decodeWidth * decodeHeight;
    ColorRGBA32 stackPixels[kMaxStackDecodePixels];
    std::vector<ColorRGBA32> heapPixels;
    ColorRGBA32* decoded = stackPixels;
    if (decodePixels > kMaxStackDecodePixels)
    {
        heapPixels.resize(decodePixels);
        decoded = heapPixels.data();
    }
    // One block row at a time, because the next row of blocks lies a whole image width further on,
    // not right after the rectangle's blocks.
    for (int strip = 0; strip < decodeHeight; strip += 4)
    {
        const UInt8* blocks = GetDXTBlockAddress(data, width, format, x, y + strip);
        DecompressDXTImage(format, decodeWidth, 4, blocks, decodeWidth, 4, decoded + strip * decodeWidth);
    }
    for (int row = 0; row < blockHeight; ++row)
    {
        const ColorRGBA32* source = decoded + (y % 4 + row) * decodeWidth + x % 4;
        for (int column = 0; column < blockWidth; ++column)
            *out++ = source[column];
    }
}
} // namespace

int WrapImageCoordinate(int value, int size, TextureWrapMode wrapMode)
{
    if (value >= 0 && value < size)
        return value;
    if (wrapMode == kTexWrapClamp)
        return size < 1 || value < 0 ? 0 : std::min(value, size - 1);
    // Repeat continues here: with size 4, value 5 becomes 1 and value -1 becomes 3. A zero size
    // has to leave before the division.
    if (size == 0)
        return 0;
    // The remainder's sign follows value: a negative one is brought up into the image.
    const int wrapped = value % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

ColorRGBA32 GetImagePixel(const UInt8* data, int width, int height, int format, TextureWrapMode wrapMode,
                          int x, int y)
{
    x = WrapImageCoordinate(x, width, wrapMode);
    y = WrapImageCoordinate(y, height, wrapMode);
    if (IsCompressedDXTTextureFormat(format))
    {
        ColorRGBA32 block[16];
        DecompressDXTImage(format, 4, 4, GetDXTBlockAddress(data, width, format, x, y), 4, 4, block);
        // The whole block is decoded for one pixel, and (5, 6) is then entry 2 * 4 + 1 = 9.
        return block[(y % 4) * 4 + x % 4];
    }
    if (!IsReadablePixelFormat(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBA32(255, 255, 255, 255);
    }
    return ReadPixelBytes(data + GetPixelOffset(width, format, x, y), format);
}

void SetImagePixel(const ImageReference& image, int x, int y, TextureWrapMode wrapMode,
                   const ColorRGBAf& color)
{
    if (!image.IsValidImage())
        return;
    if (!IsWritablePixelFormat(image.GetFormat()))
    {
        ErrorString(kUnsupportedWriteFormat);
        return;
    }
    x = WrapImageCoordinate(x, image.GetWidth(), wrapMode);
    y = WrapImageCoordinate(y, image.GetHeight(), wrapMode);
    UInt8* pixel = image.GetRowPtr(y) + x * GetBytesFromTextureFormat(image.GetFormat());
    WritePixelBytes(pixel, image.GetFormat(), ColorRGBA32(color));
}

ColorRGBAf GetImagePixelBilinear(const UInt8* data, int width, int height, int format,
                                 TextureWrapMode wrapMode, float u, float v)
{
    const bool isDXT = IsCompressedDXTTextureFormat(format);
    // Tested up front, so an unsupported format is logged once and not once for each of the four
    // texels.
    if (!isDXT && !IsReadablePixelFormat(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The products are tested, since a finite coordinate can still overflow when multiplied by the
    // size. This also catches NaN, which must not reach the cast to int.
    if (!std::isfinite(u * static_cast<float>(width)) || !std::isfinite(v * static_cast<float>(height)))
    {
        ErrorString("GetPixelBilinear needs finite texture coordinates");
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    const float fx = BringSamplePositionNear(u * static_cast<float>(width), width, wrapMode);
    const float fy = BringSamplePositionNear(v * static_cast<float>(height), height, wrapMode);
    const int ix = FloorSamplePosition(fx);
    const int iy = FloorSamplePosition(fy);
    // Positions have no half-pixel shift: u = 0.375 on width 4 gives 1.5, so texels 1 and 2 count
    // half each, and u = 0 is texel 0 alone.
    const float tx = fx - static_cast<float>(ix);
    const float ty = fy - static_cast<float>(iy);

    ColorRGBAf texels[4]; // (ix, iy), (ix+1, iy), (ix, iy+1), (ix+1, iy+1)
    // One rectangle read decodes a shared block once instead of once per texel; it refuses outside
    // coordinates, so only samples whose neighbours are inside take it.
    if (isDXT && ix >= 0 && ix + 1 < width && iy >= 0 && iy + 1 < height)
        GetImagePixelsRect(data, width, height, format, ix, iy, 2, 2, texels);
    else
    {
        // Bit 0 of i steps right and bit 1 steps to the next row; each texel wraps on its own, so
        // a sample at the edge blends with the opposite side under repeat.
        for (int i = 0; i < 4; ++i)
            texels[i] = GetImagePixel(data, width, height, format, wrapMode, ix + (i & 1), iy + (i >> 1));
    }
    const ColorRGBAf top = texels[0] * (1.0f - tx) + texels[1] * tx;
    const ColorRGBAf bottom = texels[2] * (1.0f - tx) + texels[3] * tx;
    return top * (1.0f - ty) + bottom * ty;
}

bool GetImagePixelsRect(const UInt8* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* out)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // A refused read leaves out untouched; on success it receives blockWidth * blockHeight
    // colours, row by row without gaps.
    const EngineString boundsError = GetRectangleBoundsError(width, height, x, y, blockWidth, blockHeight);
    if (!boundsError.empty())
    {
        ErrorString(boundsError);
        return false;
    }
    if (IsCompressedDXTTextureFormat(format))
    {
        GetDXTPixelsRect(data, width, format, x, y, blockWidth, blockHeight, out);
        return true;
    }
    if (!IsReadablePixelFormat(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    const int bytes = GetBytesFromTextureFormat(format);
    for (int row = 0; row < blockHeight; ++row)
    {
        const UInt8* pixel = data + GetPixelOffset(width, format, x, y + row);
        for (int column = 0; column < blockWidth; ++column, pixel += bytes)
            *out++ = ReadPixelBytes(pixel, format);
    }
    return true;
}

bool SetImagePixelsRect(UInt8* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colors)
{
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // A 65536 x 65536 request is 2^32 colours, which would wrap to 0 in 32 bits and pass the array
    // test.
    const long long count = static_cast<long long>(blockWidth) * blockHeight;
    if (count > INT_MAX || arraySize < count)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || static_cast<long long>(x) + blockWidth > width ||
        static_cast<long long>(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // Catches uncompressed formats that can be read but not written, such as BGRA32; still ahead
    // of the loop, so no refused call changes a pixel.
    if (!IsWritablePixelFormat(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    const int bytes = GetBytesFromTextureFormat(format);
    for (int row = 0; row < blockHeight; ++row)
    {
        UInt8* pixel = data + GetPixelOffset(width, format, x, y + row);
        for (int column = 0; column < blockWidth; ++column, pixel += bytes)
            WritePixelBytes(pixel, format, ColorRGBA32(*colors++));
    }
    return true;
}
