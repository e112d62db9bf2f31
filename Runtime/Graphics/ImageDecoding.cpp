/*
 * Turns PNG or JPEG bytes into texture contents, optionally as DXT. The JPEG decoder is tried
 * first and the PNG decoder second, each writing to the texture itself or to an RGBA32 buffer; a
 * buffered result then gets its mip levels and is compressed into the texture. When both decoders
 * fail, a small placeholder picture replaces the contents. Success and failure both end in the
 * same upload.
 */
#include "Runtime/Graphics/ImageDecoding.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompressor.h"
#include "Runtime/Graphics/ImageDecodeTarget.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A red question mark on white, rows from the bottom up.
const char* const kUndecodableImageRows[8] = {"...RR...", "...RR...", "........", "...RR...",
                                              "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR.."};

void SetUndecodableImage(Texture2D& texture)
{
    ImageReference image;
    if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1) || !texture.GetWriteImageReference(&image, 0, 0))
        return;
    for (int y = 0; y < 8; ++y)
    {
        // Row 0 is the bottom of the picture, so the first string is the dot of the question mark;
        // its column 3 becomes 255, 0, 0 and its column 0 stays white.
        UInt8* pixel = image.GetRowPtr(y);
        for (int x = 0; x < 8; ++x, pixel += 3)
        {
            const bool red = kUndecodableImageRows[y][x] == 'R';
            pixel[0] = 255, pixel[1] = red ? 0 : 255, pixel[2] = red ? 0 : 255;
        }
    }
}

// Compresses every level of the RGBA32 chain in buffer into the texture's DXT chain.
void CompressDecodedImage(Texture2D& texture, std::vector<UInt8>& buffer, bool highQuality)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const int format = texture.GetTextureFormat();
    const int levels = texture.HasMipMap() ? texture.GetMipmapCount() : 1;
    // The levels are filtered while still RGBA32, since block-compressed data cannot be averaged
    // pixel by pixel.
    if (levels > 1)
        BuildMipMapChain(buffer.data(), width, height, 1, kTexFormatRGBA32);
    CompressMipChainDXT(width, height, levels, buffer.data(), texture.GetRawImageData(),
                        format == kTexFormatDXT5, highQuality);
}
} // namespace

bool LoadMemoryImageIntoTexture(Texture2D& texture, const UInt8* data, size_t size, int loadMode,
                                bool markNonReadable)
{
    // Without DXT support the requested mode is overridden, so the pixels go straight into the
    // texture.
    if (!GetGraphicsCaps().hasDXTCompression)
        loadMode = kImageLoadUncompressed;
    const bool compress = loadMode != kImageLoadUncompressed;
    std::vector<UInt8> buffer;
    bool loaded = LoadJPEGIntoTexture(texture, data, size, compress, buffer);
    if (!loaded)
    {
        // A JPEG attempt that failed part-way may have left pixels here.
        buffer.clear();
        loaded = LoadPNGIntoTexture(texture, data, size, compress, buffer);
    }
    if (!loaded)
    {
        if (HasJPEGSignature(data, size) || HasPNGSignature(data, size))
            ErrorString("Could not load the image: its data could not be decoded");
        else
            ErrorString("Could not load the image: the data is neither a PNG nor a JPEG file");
        SetUndecodableImage(texture);
    }
    else if (IsCompressedDXTTextureFormat(texture.GetTextureFormat()))
        CompressDecodedImage(texture, buffer, loadMode == kImageLoadDXTHighQuality);
    texture.Apply(true, markNonReadable);
    return loaded;
}
