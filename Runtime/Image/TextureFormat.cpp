/*
 * Answers questions about a texture format from its number alone: bytes per pixel, block side,
 * alpha, and the bytes of an image or mip chain. The functions keep no state. The full-chain size
 * first asks for the mip count and then adds up the image size of each level, so
 * CalculateImageSize holds the size rule of every format and the mip functions follow it.
 */
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>

int GetBytesFromTextureFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatLum16:
    case kTexFormatRGBA4444:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatRGB24Alt:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatARGBFloat:
        return 16;
    default:
        return 0;
    }
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    // Rows are packed without padding. Formats with no per-pixel size give 0 here.
    return width * GetBytesFromTextureFormat(format);
}

bool IsPixelAccessTextureFormat(int format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatRGB24Alt) || format == kTexFormatRGBA4444 ||
           format == kTexFormatBGRA32;
}

bool IsValidTextureFormat(int format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatRGBA4444) || (format >= 30 && format <= 40);
}

bool HasAlphaTextureFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatLum16:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatRGBA4444:
    case 31:
    case 33:
    case 36:
    case kTexFormatBGRA32:
    case 39:
        return true;
    default:
        return false;
    }
}

int GetTextureFormatBlockSize(int format)
{
    return IsCompressedDXTTextureFormat(format) || (format >= 34 && format <= 36) ? 4 : 1;
}

int GetMinimumDecodeSize(int format)
{
    if (format == 30 || format == 31)
        return 16;
    // These sides match the minimums in CalculateImageSize. For 30 and 31 that minimum is 16 wide
    // and 8 high, and the larger side is returned.
    if (format == 32 || format == 33)
        return 8;
    return GetTextureFormatBlockSize(format);
}

SInt64 CalculateImageSize(int width, int height, int format)
{
    // Widened before multiplying, so that large images do not overflow 32 bits.
    const SInt64 w = width, h = height;
    // Adding 3 rounds each side up to whole blocks: 5 gives 8 / 4 = 2, while 4 gives 7 / 4 = 1.
    const SInt64 blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case 34:
    case 35:
        return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case 36:
        return blocks * 16;
    case 30:
    case 31:
        // 2 bits per pixel on at least 16x8 pixels; the 7 rounds bits up to whole bytes. 1x1 gives
        // (256 + 7) / 8 = 32.
        return (2 * std::max<SInt64>(w, 16) * std::max<SInt64>(h, 8) + 7) / 8;
    case 32:
    case 33:
        return (4 * std::max<SInt64>(w, 8) * std::max<SInt64>(h, 8) + 7) / 8;
    default:
        if (IsUnsizedCompressedTextureFormat(format))
            return 0;
        return w * GetBytesFromTextureFormat(format) * h;
    }
}

int CalculateMipMapCount(int width, int height, int depth)
{
    // The 1 in the list keeps the count at 1 or more, even for zero or negative sides. The loop
    // then counts bits: 256 takes 9 shifts to reach 0.
    unsigned largest = static_cast<unsigned>(std::max({width, height, depth, 1}));
    int count = 0;
    while (largest != 0)
    {
        ++count;
        largest >>= 1;
    }
    return count;
}

SInt64 CalculateMipMapsSize(int width, int height, int format, int count)
{
    if (width == 0 || height == 0 || count < 1)
        return 0;
    SInt64 size = 0;
    // The shift stops at 31 because shifting a 32-bit int further is undefined. Sides never drop
    // below 1, so levels past the 1x1 one each add the smallest image again.
    for (int level = 0; level < count; ++level)
        size += CalculateImageSize(std::max(1, width >> std::min(level, 31)),
                                   std::max(1, height >> std::min(level, 31)), format);
    return size;
}

SInt64 CalculateFullMipChainSize(int width, int height, int format)
{
    return CalculateMipMapsSize(width, height, format, CalculateMipMapCount(width, height, 1));
}
