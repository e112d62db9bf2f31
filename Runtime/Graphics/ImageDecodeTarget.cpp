/*
 * Recognises PNG and JPEG data by its leading bytes, vets an image's size and chooses the memory
 * its decoded pixels go to. The size check is separate from the destination step, which does not
 * repeat it, so a decoder has to run the check first. The destination is either the texture's own
 * level 0 or, for compression, a caller-owned buffer that must outlive the returned pointer.
 */
#include "Runtime/Graphics/ImageDecodeTarget.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace
{
const UInt64 kMaxDecodedImagePixels = 1u << 28; // keeps the RGBA32 buffer's byte count within 32 bits
} // namespace

bool HasPNGSignature(const UInt8* data, size_t size)
{
    static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data != nullptr && size >= sizeof(kSignature) &&
           std::memcmp(data, kSignature, sizeof(kSignature)) == 0;
}

bool HasJPEGSignature(const UInt8* data, size_t size)
{
    return data != nullptr && size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

bool IsDecodableImageSize(SInt64 width, SInt64 height)
{
    // The sides are bounded before they are multiplied, and the product is taken in 64 bits. The
    // pixel limit is strict: 16384 x 16384 is exactly 2^28 and is refused.
    return width > 0 && height > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
           UInt64(width) * UInt64(height) < kMaxDecodedImagePixels;
}

bool CheckDecodedImageSize(int width, int height)
{
    if (!IsDecodableImageSize(width, height))
    {
        ErrorString("Image size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not supported - each side must be between 1 and " + std::to_string(kMaxTextureSide));
        return false;
    }
    return true;
}

UInt8* PrepareDecodeDestination(Texture2D& texture, int width, int height, int format, bool compress,
                                std::vector<UInt8>& buffer)
{
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != format || texture.GetRawImageData() == nullptr)
    {
        if (!texture.InitTexture(width, height, format, texture.HasMipMap() ? kTextureInitMipMapFlag : 0, 1))
            return nullptr;
    }
    if (compress)
    {
        // The texture's own storage is set up above even in this case, because the compressed
        // blocks end up there.
        buffer.assign(size_t(texture.HasMipMap() ? CalculateFullMipChainSize(width, height, kTexFormatRGBA32)
                                                 : CalculateImageSize(width, height, kTexFormatRGBA32)),
                      0);
        return buffer.data();
    }
    ImageReference level;
    if (!texture.GetWriteImageReference(&level, 0, 0))
        return nullptr;
    return level.GetImageData();
}
