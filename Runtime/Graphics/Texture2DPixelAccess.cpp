/*
 * Reads and writes a Texture2D's pixels in system memory, re-initialises it at another size and
 * compresses it to DXT. Calls first pass guards that refuse missing data and image indices or
 * levels out of range; only then is an address computed from the image's start and the sizes of
 * the levels before it. The setters leave the device texture as it was, so a caller follows them
 * with Apply. Compress differs: it replaces the storage and uploads by itself.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompressor.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const ColorRGBAf kPixelAccessWhite(1.0f, 1.0f, 1.0f, 1.0f);

std::string UndefinedImageMessage(const char* operation, int imageCount)
{
    return std::string(operation) + " called on an undefined image (valid values are 0 - " +
           std::to_string(imageCount - 1);
}

// Maps 0..255 to 0..1, so 255 gives 1.0 and 51 gives 0.2. The bilinear path needs no such step, as
// its helper already returns floats.
ColorRGBAf ToColorRGBAf(const ColorRGBA32& pixel)
{
    return ColorRGBAf(pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f, pixel.a / 255.0f);
}
} // namespace

// Guards the address math in GetLevelData, which checks nothing itself. The image is tested first;
// with m_ImageCount 0 every index is refused.
bool Texture2D::IsValidImageAndLevel(const char* operation, int image, int mipLevel) const
{
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorString(UndefinedImageMessage(operation, m_ImageCount));
        return false;
    }
    // The data's own levels: the device's chain may be longer than what system memory holds.
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    return true;
}

// Needs m_TexData and indices that passed the range checks. The offset is the size of all larger
// levels: in an 8x8 RGBA32 image, level 2 starts at 8*8*4 + 4*4*4 = 320 bytes.
UInt8* Texture2D::GetLevelData(int image, int mipLevel) const
{
    return GetRawImageData(image) + CalculateMipMapsSize(m_Width, m_Height, m_TextureFormat, mipLevel);
}

bool Texture2D::CheckReadable() const
{
    // The pixels themselves decide; m_IsReadable only picks which message is logged when they are
    // gone.
    if (m_TexData != nullptr)
        return true;
    const std::string name = GetName();
    if (m_IsReadable)
        ErrorStringObject("Texture '" + name + "' has no data", GetInstanceID());
    else
        ErrorStringObject(
            "Texture '" + name +
                "' is not readable, the texture memory can not be accessed from scripts. You can "
                "make the texture readable in the Texture Import Settings.",
            GetInstanceID());
    return false;
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    if (!CheckReadable() || !IsValidImageAndLevel("GetPixel", image, 0))
        return kPixelAccessWhite;
    return ToColorRGBAf(GetImagePixel(GetRawImageData(image), m_Width, m_Height, m_TextureFormat,
                                      TextureWrapMode(GetWrapMode()), x, y));
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckReadable() || !IsValidImageAndLevel("GetPixelBilinear", image, 0))
        return kPixelAccessWhite;
    return GetImagePixelBilinear(GetRawImageData(image), m_Width, m_Height, m_TextureFormat,
                                 TextureWrapMode(GetWrapMode()), u, v);
}

void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckReadable() || !IsValidImageAndLevel("SetPixel", image, 0))
        return;
    ImageReference level;
    if (!GetWriteImageReference(&level, image, 0))
    {
        ErrorString(IsAnyCompressedTextureFormat(m_TextureFormat)
                        ? "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"
                        : "Unable to retrieve image reference");
        return;
    }
    SetImagePixel(level, x, y, TextureWrapMode(GetWrapMode()), color);
}

void Texture2D::SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors, int colorCount,
                          int mipLevel, int image)
{
    // An empty rectangle returns before the checks, so it logs nothing even on a texture without
    // data.
    if (width == 0 || height == 0 || !CheckReadable() || !IsValidImageAndLevel("SetPixels", image, mipLevel))
        return;
    // Shifting can reach zero on the shorter side, hence the clamp: an 8x2 image at level 2 is 2
    // wide, and its height 2>>2 = 0 is raised to 1.
    SetImagePixelsRect(GetLevelData(image, mipLevel), std::max(1, m_Width >> mipLevel),
                       std::max(1, m_Height >> mipLevel), m_TextureFormat, x, y, width, height, colorCount,
                       colors);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors,
                          int image) const
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable() || !IsValidImageAndLevel("GetPixels", image, mipLevel))
        return false;
    return GetImagePixelsRect(GetLevelData(image, mipLevel), std::max(1, m_Width >> mipLevel),
                              std::max(1, m_Height >> mipLevel), m_TextureFormat, x, y, width, height, colors);
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int count)
{
    // Tests m_TexData directly, so missing pixels are passed over without the message
    // CheckReadable would log.
    if (m_TexData == nullptr || !IsValidImageAndLevel("SetPixels32", 0, mipLevel))
        return;
    ImageReference level;
    // The count must match exactly because the blit reads a full level from colors: level 1 of a
    // 16x8 image needs 8*4 = 32. Compressed formats give no write reference and end here too.
    if (!GetWriteImageReference(&level, 0, mipLevel) || count != level.GetWidth() * level.GetHeight())
        return;
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(colors));
    BlitImage(source, level, 0);
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors) const
{
    if (m_TexData == nullptr)
        return false;
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    const int width = std::max(1, m_Width >> mipLevel), height = std::max(1, m_Height >> mipLevel);
    const ImageReference destination(width, height, width * 4, kTexFormatRGBA32, colors);
    ImageReference level;
    if (GetWriteImageReference(&level, 0, mipLevel))
    {
        BlitImage(level, destination, 0);
        return true;
    }
    if (!IsCompressedDXTTextureFormat(m_TextureFormat))
        return false;
    const UInt8* blocks = GetLevelData(0, mipLevel);
    const int block = GetMinimumDecodeSize(m_TextureFormat);
    // Sides that are whole multiples of the block can be decoded straight into the caller's array,
    // without a temporary.
    if (width % block == 0 && height % block == 0)
        return DecompressDXTImage(m_TextureFormat, width, height, blocks, width, height, colors);
    // Blocks always decode whole, so partial ones go through a padded image.
    const int paddedWidth = std::max(block, (width + block - 1) / block * block);
    const int paddedHeight = std::max(block, (height + block - 1) / block * block);
    // With a block of 4, a 6x5 level pads to 8x8: (6+3)/4*4 = 8 and (5+3)/4*4 = 8. The blit below
    // then keeps only the 6x5 corner, because colors has room for no more.
    std::vector<ColorRGBA32> padded(size_t(paddedWidth) * size_t(paddedHeight));
    DecompressDXTImage(m_TextureFormat, width, height, blocks, paddedWidth, paddedHeight, padded.data());
    const ImageReference decoded(paddedWidth, paddedHeight, paddedWidth * 4, kTexFormatRGBA32, padded.data());
    BlitImage(decoded.ClipImage(0, 0, width, height), destination, 0);
    return true;
}

bool Texture2D::ResizeWithFormat(int width, int height, int format, bool hasMipMaps)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // Asks for a single image, however many the texture held before.
    return InitTexture(width, height, format, hasMipMaps ? kTextureInitMipMapFlag : 0, 1);
}

void Texture2D::Compress(bool highQuality)
{
    if (!m_IsReadable)
    {
        ErrorStringObject(
            "Texture '" + std::string(GetName()) +
                "' is not readable, Compress will not work. You can make the texture readable in "
                "the Texture Import Settings.",
            GetInstanceID());
        return;
    }
    // An empty texture has no pixels to compress (and its one-pixel levels no place to extract into).
    if (!GetGraphicsCaps().hasDXTCompression || IsAnyCompressedTextureFormat(m_TextureFormat) ||
        m_TexData == nullptr || m_Width == 0 || m_Height == 0)
        return;
    const int width = m_Width, height = m_Height;
    const bool mips = m_MipMap;
    const int levels = mips ? CalculateMipMapCount(width, height, 1) : 1;
    // The chain is gathered in RGBA32 before InitTexture, which replaces the storage the pixels
    // are read from. For 4x4 with mips it takes 64 + 16 + 4 = 84 bytes.
    std::vector<UInt8> chain(size_t(mips ? CalculateFullMipChainSize(width, height, kTexFormatRGBA32)
                                         : CalculateImageSize(width, height, kTexFormatRGBA32)));
    size_t offset = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int levelWidth = std::max(1, width >> level), levelHeight = std::max(1, height >> level);
        ImageReference destination(levelWidth, levelHeight, levelWidth * 4, kTexFormatRGBA32,
                                   chain.data() + offset);
        // Without scaling, the existing level that best matches this size is copied as it is, so
        // mip levels with their own content carry over.
        ExtractImageInternal(destination, false, 0);
        offset += size_t(CalculateImageSize(levelWidth, levelHeight, kTexFormatRGBA32));
    }
    const bool alpha = HasAlphaTextureFormat(m_TextureFormat);
    const int target = alpha ? kTexFormatDXT5 : kTexFormatDXT1;
    // InitTexture keeps the previous state when it refuses, so the texture then stays
    // uncompressed.
    if (!InitTexture(width, height, target, mips ? kTextureInitMipMapFlag : 0, 1))
        return;
    CompressMipChainDXT(width, height, levels, chain.data(), GetRawImageData(), alpha, highQuality);
    // The levels were compressed one by one from the gathered chain, so the upload must not
    // rebuild them.
    UpdateImageDataDontTouchMipmap();
}
