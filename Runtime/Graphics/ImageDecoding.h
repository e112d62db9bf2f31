#pragma once
// PNG and JPEG files held in memory decoded into textures, optionally compressed to DXT with mip maps.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>
#include <vector>

class Texture2D;

// Load modes: the decoded pixels as they are, or compressed to DXT (normal or high quality).
enum ImageLoadMode
{
    kImageLoadUncompressed = 0,
    kImageLoadDXT = 1,
    kImageLoadDXTHighQuality = 2
};

// Decodes a JPEG or PNG file image into the texture (RGB24 or ARGB32; DXT1 or DXT5 when compressing)
// and uploads it. Data that cannot be decoded leaves the texture as an 8x8 question mark and returns
// false with the reason in the log. markNonReadable drops the system-memory copy after the upload.
bool LoadMemoryImageIntoTexture(Texture2D& texture, const UInt8* data, size_t size, int loadMode,
                                bool markNonReadable);

// The two decoders. With compress set the pixels go, as RGBA32 with room for the texture's mip chain,
// into buffer, and the texture is only set up for DXT1 (JPEG) or DXT5 (PNG); otherwise they go into the
// texture's level 0. False, with the texture untouched when the header is refused, on any failure.
bool LoadJPEGIntoTexture(Texture2D& texture, const UInt8* data, size_t size, bool compress,
                         std::vector<UInt8>& buffer);
bool LoadPNGIntoTexture(Texture2D& texture, const UInt8* data, size_t size, bool compress,
                        std::vector<UInt8>& buffer);

// A PNG file image as 8-bit red, green, blue, alpha pixels, bottom row first (the row order of texture
// data), decoded exactly as LoadPNGIntoTexture decodes it (the same expansions and gamma correction):
// what the asset tool imports is what the player loads.
struct PNGPixels
{
    int width = 0;
    int height = 0;
    std::vector<UInt8> rgba; // width * height * 4 bytes
};
// False, with the reason in the log, when the data is not a PNG this decoder takes.
bool DecodePNGPixels(const UInt8* data, size_t size, PNGPixels& pixels);
