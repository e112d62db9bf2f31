#pragma once
// The texture-format numbers every texture, image and device upload shares (the value serialized as
// a texture's m_TextureFormat), and the size rules of each format. 0 and 14 to 29 are not formats.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatRGB24Alt = 8,
    kTexFormatLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 37
};

// How a pixel coordinate outside the image is brought inside (a texture's m_WrapMode).
enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1
};

// Bytes per pixel; 0 for block and device-compressed formats and for non-formats.
int GetBytesFromTextureFormat(int format);
int GetRowBytesFromWidthAndFormat(int width, int format);
// The uncompressed formats whose pixels the CPU reads, writes, converts and scales.
bool IsPixelAccessTextureFormat(int format);

inline bool IsCompressedDXTTextureFormat(int format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

// The two block-compressed formats of 8 and 16 bytes per 4x4 block that only devices decode (35, 36).
inline bool IsCompressedATCTextureFormat(int format)
{
    return format == 35 || format == 36;
}

// The device-compressed formats whose data is never sized, read or written on the CPU (38 to 40).
inline bool IsUnsizedCompressedTextureFormat(int format)
{
    return format >= 38 && format <= 40;
}

// Every compressed format: the DXT formats (10 to 12) and the device-compressed ones (30 to 36, 38 to 40).
inline bool IsAnyCompressedTextureFormat(int format)
{
    return IsCompressedDXTTextureFormat(format) || (format >= 30 && format <= 36) ||
           IsUnsizedCompressedTextureFormat(format);
}

// 1 to 13 and 30 to 40.
bool IsValidTextureFormat(int format);
bool HasAlphaTextureFormat(int format);
// The side of the blocks the format stores: 4 for the 4x4 block formats, else 1.
int GetTextureFormatBlockSize(int format);
// The smallest side a CPU decode of the format works on.
int GetMinimumDecodeSize(int format);

// Bytes of one image of the format; block formats round up to whole 4x4 blocks. Image sizes are 64-bit:
// 32768 x 32768 RGBA32 alone is 4 GiB.
SInt64 CalculateImageSize(int width, int height, int format);
// The index of the highest set bit of the largest dimension, plus one.
int CalculateMipMapCount(int width, int height, int depth);
SInt64 CalculateMipMapsSize(int width, int height, int format, int count);
SInt64 CalculateFullMipChainSize(int width, int height, int format);
