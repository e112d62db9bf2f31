#include "Runtime/GfxDevice/opengl/GLTextureConversion.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitter.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstring>

void CheckCompressedTextureUpload(int format, int& usageMode, int colorSpace, bool& outIsDXT,
                                  bool& outDecompress)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    outIsDXT = IsCompressedDXTTextureFormat(format);
    const bool keepsRGBM = caps.maxTextureUnits <= 2 || !caps.hasRGBMLightmaps;
    if (usageMode != kTexUsageRGBMEncoded || !keepsRGBM)
        usageMode = 0;
    if (outIsDXT)
        outDecompress = !caps.hasDXTCompression || usageMode != 0 || colorSpace == 2;
    else
        outDecompress = IsAnyCompressedTextureFormat(format);
}

void DecodeRGBMPixels(UInt8* pixels, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i, pixels += 4)
    {
        const int scale = pixels[3] * 8;
        for (int c = 0; c < 3; ++c)
            pixels[c] = UInt8(std::min(pixels[c] * scale / 255, 255));
        pixels[3] = 255;
    }
}

namespace
{
void BlitLevel(const UInt8* source, int sourceFormat, UInt8* destination, int destinationFormat, int width,
               int height)
{
    const ImageReference from(width, height, GetRowBytesFromWidthAndFormat(width, sourceFormat), sourceFormat,
                              const_cast<UInt8*>(source));
    const ImageReference to(width, height, GetRowBytesFromWidthAndFormat(width, destinationFormat),
                            destinationFormat, destination);
    BlitImage(from, to, kBlitModeCopy);
}

// The level's pixels as 32-bit RGBA, decoded block by block (a level below a block decodes from a whole
// block).
bool DecompressLevel(const UInt8* source, int width, int height, int format, std::vector<UInt8>& out)
{
    const int blockWidth = (width + 3) & ~3;
    const int blockHeight = (height + 3) & ~3;
    std::vector<ColorRGBA32> blocks(size_t(blockWidth) * blockHeight);
    if (!DecompressDXTImage(format, width, height, source, blockWidth, blockHeight, blocks.data()))
        return false;
    out.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t(y) * width * 4, blocks.data() + size_t(y) * blockWidth,
                    size_t(width) * 4);
    return true;
}
} // namespace

bool ConvertUploadLevel(const UInt8* source, int width, int height, int format, int uploadFormat,
                        bool decompress, int usageMode, std::vector<UInt8>& out)
{
    const bool rgbm = usageMode == kTexUsageRGBMEncoded;
    if (decompress)
    {
        if (!DecompressLevel(source, width, height, format, out))
            return false;
        if (rgbm)
            DecodeRGBMPixels(out.data(), size_t(width) * height);
        return true;
    }
    if (!IsPixelAccessTextureFormat(format) || !IsPixelAccessTextureFormat(uploadFormat))
        return false;
    out.resize(size_t(GetRowBytesFromWidthAndFormat(width, uploadFormat)) * height);
    if (!rgbm)
    {
        BlitLevel(source, format, out.data(), uploadFormat, width, height);
        return true;
    }
    // RGBM is decoded in 32-bit RGBA, then brought to the upload format.
    std::vector<UInt8> rgba(size_t(width) * height * 4);
    BlitLevel(source, format, rgba.data(), kTexFormatRGBA32, width, height);
    DecodeRGBMPixels(rgba.data(), size_t(width) * height);
    if (uploadFormat == kTexFormatRGBA32)
        out.swap(rgba);
    else
        BlitLevel(rgba.data(), kTexFormatRGBA32, out.data(), uploadFormat, width, height);
    return true;
}
