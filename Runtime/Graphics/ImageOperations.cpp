/*
 * Works on raw pixel or block memory whose sizes the caller supplies: it builds mip chains, copies
 * compressed blocks, turns DXT1 into DXT5, clips rectangles, pads unused edges and multiplies
 * colours by alpha. Apart from the scratch slice used for volume mips, everything is written into
 * memory the caller owns, and no state is kept between calls. Mip building goes level by level,
 * each one reading the level just written, while the block functions work in units of 4x4 pixels,
 * rounding sizes up.
 */
#include "Runtime/Graphics/ImageOperations.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Destination slice k of a volume level: source slices 2k and 2k+1 filtered, then averaged bytewise.
void BuildVolumeMipLevel(UInt8* current, int width, int height, UInt8* next, int nextWidth, int nextHeight,
                         int nextDepth, int format, UInt8* slice)
{
    const int bytes = GetBytesFromTextureFormat(format);
    const size_t sourceSlice = static_cast<size_t>(width) * height * bytes;
    const size_t nextSlice = static_cast<size_t>(nextWidth) * nextHeight * bytes;
    const int rowBytes = width * bytes;
    const int nextRowBytes = nextWidth * bytes;
    const ImageReference temporary(nextWidth, nextHeight, nextRowBytes, format, slice);
    for (int k = 0; k < nextDepth; ++k)
    {
        UInt8* target = next + k * nextSlice;
        // The slice count halves rounding down, so 2k + 1 stays inside the source: depth 5 gives
        // two slices, from 0 and 1 and from 2 and 3, and slice 4 is not read.
        const ImageReference first(width, height, rowBytes, format, current + 2 * k * sourceSlice);
        const ImageReference second(width, height, rowBytes, format, current + (2 * k + 1) * sourceSlice);
        BlitImage(first, ImageReference(nextWidth, nextHeight, nextRowBytes, format, target),
                  kBlitModeFiltered);
        BlitImage(second, temporary, kBlitModeFiltered);
        // The sum is formed as an int, so 255 + 255 does not wrap; the shift rounds down, 3 and 4
        // giving 3.
        for (size_t i = 0; i < nextSlice; ++i)
            target[i] = static_cast<UInt8>((target[i] + slice[i]) >> 1);
    }
}
} // namespace

void BuildMipMapChain(UInt8* data, int width, int height, int depth, int format)
{
    const int count = CalculateMipMapCount(width, height, depth);
    if (count < 2 || !IsPixelAccessTextureFormat(format))
        return;
    const int bytes = GetBytesFromTextureFormat(format);
    UInt8* slice = nullptr;
    if (depth >= 2)
    {
        // Sized for level 1, the largest level made; the smaller ones reuse it.
        const size_t sliceSize =
            (static_cast<size_t>(std::max(1, width / 2)) * std::max(1, height / 2) + 1) * bytes;
        slice = static_cast<UInt8*>(ENGINE_MALLOC(kMemTextureTemp, sliceSize));
    }
    UInt8* current = data;
    for (int level = 1; level < count; ++level)
    {
        const int nextWidth = std::max(1, width / 2);
        const int nextHeight = std::max(1, height / 2);
        const int nextDepth = std::max(1, depth / 2);
        UInt8* next = current + static_cast<size_t>(width) * height * depth * bytes;
        // A volume whose depth has shrunk to 1 continues here like a flat image.
        if (depth < 2)
            BlitImage(ImageReference(width, height, width * bytes, format, current),
                      ImageReference(nextWidth, nextHeight, nextWidth * bytes, format, next),
                      kBlitModeFiltered);
        else
            BuildVolumeMipLevel(current, width, height, next, nextWidth, nextHeight, nextDepth, format,
                                slice);
        current = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    ENGINE_FREE(kMemTextureTemp, slice);
}

void CopyCompressedImageBlocks(int format, const UInt8* source, int sourceWidth, int sourceHeight,
                               UInt8* destination, int destinationWidth, int destinationHeight,
                               bool clearRest)
{
    const int blockBytes = (format == kTexFormatDXT1 || format == 34 || format == 35) ? 8 : 16;
    // Sizes round up to whole blocks: width 5 takes 2 blocks, 16 bytes at 8 bytes a block. The
    // source must not be wider or higher than the destination, or the copies and the clearing
    // below run past it.
    const int sourceRowBytes = blockBytes * ((sourceWidth + 3) / 4);
    const int destinationRowBytes = blockBytes * ((destinationWidth + 3) / 4);
    const int copiedRows = (sourceHeight + 3) / 4;
    for (int row = 0; row < copiedRows; ++row)
    {
        std::memcpy(destination, source, sourceRowBytes);
        if (clearRest)
            std::memset(destination + sourceRowBytes, 0, destinationRowBytes - sourceRowBytes);
        source += sourceRowBytes;
        destination += destinationRowBytes;
    }
    const int remainingRows = (destinationHeight + 3) / 4 - copiedRows;
    if (clearRest && remainingRows > 0)
        std::memset(destination, 0, static_cast<size_t>(remainingRows) * destinationRowBytes);
}

int ConvertDXT1ToDXT5(const UInt8* source, int width, int height, UInt8* destination, int destinationWidth)
{
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    // The source is read as tightly packed, while the destination advances by its own width: 10
    // pixels give 3 blocks, 48 bytes a row. Blocks to the right of the image are left as they
    // were.
    const int destinationRowBytes = (destinationWidth + 3) / 4 * 16;
    for (int by = 0; by < blocksHigh; ++by)
    {
        UInt8* block = destination + by * destinationRowBytes;
        for (int bx = 0; bx < blocksWide; ++bx, source += 8, block += 16)
        {
            // Both alpha end points 255 and every index 7: fully opaque.
            std::memset(block, 0xFF, 8);
            std::memcpy(block + 8, source, 8);
        }
    }
    return destinationRowBytes;
}

void ClipRectangleOrigin(int& x, int& y, int& width, int& height)
{
    // The far edge stays put: x = -3 with width 10 becomes x = 0 with width 7. A rectangle wholly
    // outside ends with a width of zero or less, which the caller has to expect.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
}

void PadImageEdges(const ImageReference& image, int usedWidth, int usedHeight)
{
    const int bytes = GetBytesFromTextureFormat(image.GetFormat());
    usedWidth = std::min(usedWidth, image.GetWidth());
    usedHeight = std::min(usedHeight, image.GetHeight());
    if (!image.IsValidImage() || bytes == 0 || usedWidth < 1 || usedHeight < 1)
        return;
    for (int y = 0; y < usedHeight; ++y)
    {
        UInt8* row = image.GetRowPtr(y);
        // Columns go first, so the last used row is already full width when it is copied into the
        // rows after it.
        for (int x = usedWidth; x < image.GetWidth(); ++x)
            std::memcpy(row + x * bytes, row + (usedWidth - 1) * bytes, bytes);
    }
    const UInt8* lastUsedRow = image.GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < image.GetHeight(); ++y)
        std::memcpy(image.GetRowPtr(y), lastUsedRow, static_cast<size_t>(image.GetWidth()) * bytes);
}

void ScaleColorsByAlpha(int width, int height, UInt8* pixels, int rowBytes, const BlitPixelFormat& descriptor)
{
    const UInt32 colorMasks[3] = {descriptor.redMask, descriptor.greenMask, descriptor.blueMask};
    const int alphaShift = std::max(0, LowestBit(descriptor.alphaMask));
    for (int y = 0; y < height; ++y)
    {
        UInt8* row = pixels + static_cast<ptrdiff_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x)
        {
            UInt32 pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            const UInt32 alpha = (pixel & descriptor.alphaMask) >> alphaShift;
            UInt32 scaled = 255u << alphaShift;
            for (UInt32 mask : colorMasks)
            {
                const int shift = std::max(0, LowestBit(mask));
                const UInt32 value = (pixel & mask) >> shift;
                // Alpha near 64 leaves a colour as it is: 100 * 64 * 8 / 510 = 100, while alpha
                // 128 gives 200. The minimum keeps a larger result from spilling into the
                // neighbouring channel.
                scaled |= std::min(255u, value * alpha * 8 / 510) << shift;
            }
            std::memcpy(row + x * 4, &scaled, 4);
        }
    }
}
