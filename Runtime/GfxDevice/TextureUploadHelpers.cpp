/*
 * Prepares texture data for upload: decides whether a compressed format must be decoded, picks the
 * mip levels that fit the device, and decodes or converts single levels. ComputeUploadMipRange
 * moves the caller's data pointer and size to the first level to upload, and AdvanceUploadMipLevel
 * takes the same step for each further level. The usage mode adjusted by
 * CheckCompressedTextureUpload is the kind of value DecompressUploadLevel and ConvertUploadLevel
 * test to decide on RGBM decoding. No state is kept between calls; buffers belong to the caller.
 */
#include "Runtime/GfxDevice/TextureUploadHelpers.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
// Never goes below 1, so the short side of a 4x1 level stays 1 while the long side shrinks.
int HalveSize(int size)
{
    return size > 1 ? size / 2 : 1;
}
} // namespace

// On return usageMode is either kTexUsageRGBMEncoded, meaning the pixels must be decoded from
// RGBM, or 0. That decoding works on plain pixels, so it forces DXT data to be decompressed even
// where the device supports DXT. Other compressed formats are marked for decompression regardless
// of the device.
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

int BoundUploadMipCount(int mipCount, int width, int height, int depth)
{
    return std::clamp(mipCount, 1, CalculateMipMapCount(width, height, depth));
}

// Sums the sizes of all levels after offset: at four bytes per pixel, 4x4 with three levels needs
// 64 + 16 + 4 = 84 bytes. The sign of dataSize is tested before the cast, which would turn a
// negative size into a huge one that passes.
bool HasUploadLevelData(int dataSize, size_t offset, int width, int height, int format, int levels,
                        const char* what)
{
    size_t needed = offset;
    for (int level = 0; level < levels; ++level)
    {
        needed += size_t(CalculateImageSize(width, height, format));
        width = HalveSize(width);
        height = HalveSize(height);
    }
    if (dataSize >= 0 && needed <= size_t(dataSize))
        return true;
    ErrorString(Format("%s: texture data too short (%i bytes, %zu needed)", what, dataSize, needed));
    return false;
}

bool ComputeUploadMipRange(int requestedSkip, int sourceFormat, int uploadFormat, int mipCount, bool isDXT,
                           int usedMemoryKB, const UInt8*& data, int& width, int& height, int& outFirstLevel,
                           int& outLastLevel, int& outTextureWidth, int& outTextureHeight, int& outMemoryKB)
{
    mipCount = std::max(mipCount, 1);
    outLastLevel = mipCount - 1;
    // The skip comes from scripts (the master texture limit) and may be anything.
    int skip = std::clamp(requestedSkip, 0, outLastLevel);
    // Backs off until both sides of the first DXT level are at least 4, or nothing is skipped:
    // 64x8 with skip 3 ends at skip 1, which is 32x4.
    while (isDXT && skip > 0 && ((width >> skip) < 4 || (height >> skip) < 4))
        --skip;
    int textureWidth = width, textureHeight = height;
    for (int level = 0; level < skip; ++level)
        AdvanceUploadMipLevel(sourceFormat, data, width, height, textureWidth, textureHeight);
    int firstLevel = skip;

    const GraphicsCaps& caps = GetGraphicsCaps();
    size_t neededKB = size_t(CalculateImageSize(width, height, uploadFormat)) / 1024;
    // Each smaller level takes a quarter of the one above, and 1/4 + 1/16 + ... approaches 1/3, so
    // 1024 KB becomes 1365 KB.
    if (firstLevel < outLastLevel)
        neededKB += neededKB / 3;
    // Allows 40 percent of the video memory still free; the minimum of 1 covers use at or above
    // the total.
    const int allowedKB = std::max(1, int(0.4f * (caps.videoMemoryMB * 1024.0f - float(usedMemoryKB))));
    bool reduced = false;
    // Halves until the size limit and the memory budget are met, or both sides are 4 or less.
    // Alpha8 sources are exempt from the budget but not from the size limit.
    while ((textureWidth > 4 || textureHeight > 4) &&
           (textureWidth > caps.maxTextureSize || textureHeight > caps.maxTextureSize ||
            (neededKB > size_t(allowedKB) && sourceFormat != kTexFormatAlpha8)))
    {
        ConsolePrintf("Texture2D %ix%i won't fit, reducing size (needed mem=%i used mem=%i allowedmem=%i)\n",
                      textureWidth, textureHeight, int(neededKB), usedMemoryKB, allowedKB);
        reduced = true;
        if (firstLevel < outLastLevel)
        {
            // The data and the texture move down one level together.
            AdvanceUploadMipLevel(sourceFormat, data, width, height, textureWidth, textureHeight);
            ++firstLevel;
        }
        else
        {
            // No smaller level is left, so only the texture shrinks. A single-level 4096x4096
            // image under a 2048 limit keeps its 4096 data size with a 2048 texture, and the
            // caller has to scale the pixels.
            textureWidth = HalveSize(textureWidth);
            textureHeight = HalveSize(textureHeight);
        }
        neededKB /= 4;
    }
    outFirstLevel = firstLevel;
    outTextureWidth = textureWidth;
    outTextureHeight = textureHeight;
    outMemoryKB = int(neededKB);
    // True only for reductions made by the loop above; a requested skip alone gives false.
    return reduced;
}

void AdvanceUploadMipLevel(int format, const UInt8*& data, int& width, int& height, int& textureWidth,
                           int& textureHeight)
{
    // Must come before the halving, since the step is the size of the level being left.
    data += size_t(CalculateImageSize(width, height, format));
    width = HalveSize(width);
    height = HalveSize(height);
    textureWidth = HalveSize(textureWidth);
    textureHeight = HalveSize(textureHeight);
}

// Multiplies colour by alpha * 8 / 255, capped at 255: colour 100 with alpha 64 gives 100 * 512 /
// 255 = 200. Alpha becomes 255, so a second pass over the same pixels would brighten them again by
// 8.
void DecodeRGBMPixels(UInt8* pixels, int width, int height, int rowBytes)
{
    for (int y = 0; y < height; ++y)
    {
        UInt8* pixel = pixels + ptrdiff_t(y) * rowBytes;
        for (int x = 0; x < width; ++x, pixel += 4)
        {
            const int scale = pixel[3] * 8;
            for (int c = 0; c < 3; ++c)
                pixel[c] = UInt8(std::min(pixel[c] * scale / 255, 255));
            pixel[3] = 255;
        }
    }
}

// On failure outRowBytes is not set. On success the buffer keeps its whole-block size, so only the
// first height * outRowBytes bytes are the image. For width 6 a row moves from byte 32 to byte 24
// and overlaps itself, hence memmove.
bool DecompressUploadLevel(int width, int height, int format, const UInt8* data, std::vector<UInt8>& buffer,
                           int& outRowBytes, int usageMode)
{
    // Every block decodes whole, so the buffer holds whole blocks; the rows are then packed to the
    // level's width in place (each row moves down, never over one not yet moved).
    const int blockWidth = (width + 3) & ~3;
    const int blockHeight = (height + 3) & ~3;
    buffer.resize(size_t(blockWidth) * size_t(blockHeight) * 4);
    if (!DecompressDXTImage(format, width, height, data, blockWidth, blockHeight,
                            reinterpret_cast<ColorRGBA32*>(buffer.data())))
        return false;
    outRowBytes = width * 4;
    if (blockWidth != width)
        for (int y = 1; y < height; ++y)
            std::memmove(buffer.data() + size_t(y) * size_t(outRowBytes),
                         buffer.data() + size_t(y) * size_t(blockWidth) * 4, size_t(outRowBytes));
    if (usageMode == kTexUsageRGBMEncoded)
        DecodeRGBMPixels(buffer.data(), width, height, outRowBytes);
    return true;
}

// Returns false with nothing written when no conversion is needed, so the caller must use the
// source itself.
bool ConvertUploadLevel(const ImageReference& destination, const ImageReference& source, int blitMode,
                        int usageMode, int colorSpace, std::vector<UInt8>& temporary)
{
    if (usageMode == 0 && colorSpace != 2)
        return false;
    if (usageMode != kTexUsageRGBMEncoded)
    {
        BlitImage(source, destination, blitMode);
        return true;
    }
    // RGBM decodes in 32-bit RGBA at the destination's size.
    const int width = destination.GetWidth(), height = destination.GetHeight();
    if (destination.GetFormat() == kTexFormatRGBA32)
    {
        BlitImage(source, destination, blitMode);
        DecodeRGBMPixels(destination.GetImageData(), width, height, destination.GetRowBytes());
        return true;
    }
    // Sized before its address is taken below, as a resize can move the storage. The caller's
    // vector can be reused from level to level.
    temporary.resize(size_t(width) * size_t(height) * 4);
    const ImageReference rgba(width, height, width * 4, kTexFormatRGBA32, temporary.data());
    BlitImage(source, rgba, blitMode);
    DecodeRGBMPixels(temporary.data(), width, height, width * 4);
    // Both images have the same size by now, so blitMode has done its scaling and this step only
    // changes the format.
    BlitImage(rgba, destination, kBlitModeCopy);
    return true;
}
