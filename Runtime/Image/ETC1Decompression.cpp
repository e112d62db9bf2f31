#include "Runtime/Image/ETC1Decompression.h"

#include <algorithm>

namespace
{
// The intensity modifiers of the eight tables, for pixel index values 0 and 1; 2 and 3 are their negatives.
const int kETC1Modifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};

int Extend4(UInt32 value)
{
    return int((value << 4) | value);
}

int Extend5(UInt32 value)
{
    return int((value << 3) | (value >> 2));
}

// A 5-bit base plus a 3-bit two's-complement difference; out-of-range sums wrap within 5 bits.
UInt32 AddDifference(UInt32 base, UInt32 difference)
{
    const int signedDifference = int(difference & 3) - int(difference & 4);
    return UInt32(int(base) + signedDifference) & 31u;
}

// One 8-byte block into the 4x4 pixels it covers, clipped to the image.
void DecodeETC1Block(const UInt8* block, int blockX, int blockY, int width, int height, UInt8* outRGBA)
{
    const UInt32 high =
        (UInt32(block[0]) << 24) | (UInt32(block[1]) << 16) | (UInt32(block[2]) << 8) | block[3];
    const UInt32 low =
        (UInt32(block[4]) << 24) | (UInt32(block[5]) << 16) | (UInt32(block[6]) << 8) | block[7];
    const bool differential = (high & 2u) != 0;
    const bool flipped = (high & 1u) != 0;
    int base[2][3];
    for (int channel = 0; channel < 3; ++channel)
    {
        const int shift = 24 - channel * 8;
        if (differential)
        {
            const UInt32 first = (high >> (shift + 3)) & 31u;
            base[0][channel] = Extend5(first);
            base[1][channel] = Extend5(AddDifference(first, (high >> shift) & 7u));
        }
        else
        {
            base[0][channel] = Extend4((high >> (shift + 4)) & 15u);
            base[1][channel] = Extend4((high >> shift) & 15u);
        }
    }
    const int tables[2] = {int((high >> 5) & 7u), int((high >> 2) & 7u)};
    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            const int px = blockX * 4 + x, py = blockY * 4 + y;
            if (px >= width || py >= height)
                continue;
            // Pixels are numbered down each column; each has one bit in either half of the low word.
            const int bit = x * 4 + y;
            const int index = int(((low >> (16 + bit)) & 1u) << 1 | ((low >> bit) & 1u));
            const int half = flipped ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int magnitude = kETC1Modifiers[tables[half]][index & 1];
            const int modifier = index >= 2 ? -magnitude : magnitude;
            UInt8* pixel = outRGBA + (size_t(py) * size_t(width) + size_t(px)) * 4;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = UInt8(std::clamp(base[half][channel] + modifier, 0, 255));
            pixel[3] = 255;
        }
    }
}

// Bytes of ETC1 data of a width x height image: 8 a 4x4 block, partial blocks whole.
size_t GetETC1ImageSize(int width, int height)
{
    return size_t((std::max(width, 0) + 3) / 4) * size_t((std::max(height, 0) + 3) / 4) * 8;
}
} // namespace

bool DecodeETC1Image(const UInt8* blocks, size_t size, int width, int height, UInt8* outRGBA)
{
    if (width <= 0 || height <= 0 || blocks == nullptr || size < GetETC1ImageSize(width, height))
        return false;
    const int blocksAcross = (width + 3) / 4, blocksDown = (height + 3) / 4;
    for (int blockY = 0; blockY < blocksDown; ++blockY)
        for (int blockX = 0; blockX < blocksAcross; ++blockX)
            DecodeETC1Block(blocks + (size_t(blockY) * size_t(blocksAcross) + size_t(blockX)) * 8, blockX,
                            blockY, width, height, outRGBA);
    return true;
}
