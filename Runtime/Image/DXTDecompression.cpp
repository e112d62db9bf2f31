/*
 * Decodes DXT blocks into 32-bit pixels in one pass over the image. Each block first has its
 * colour part decoded, which writes all four channels of sixteen pixels; a DXT3 or DXT5 block then
 * has its alpha part decoded over the alpha just written, so that order matters. The decoders
 * share no state: they get the block bytes, the address of the block's top-left pixel, and the row
 * distance counted in pixels.
 */
#include "Runtime/Image/DXTDecompression.h"

#include "Runtime/Image/TextureFormat.h"

namespace
{
ColorRGBA32 ExpandDXTColor565(UInt32 packed)
{
    // Copying the top bits into the freed low bits spreads values over the full byte: 5-bit 31
    // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    const UInt32 r5 = (packed >> 11) & 0x1F;
    const UInt32 g6 = (packed >> 5) & 0x3F;
    const UInt32 b5 = packed & 0x1F;
    return ColorRGBA32(static_cast<UInt8>((r5 << 3) | (r5 >> 2)), static_cast<UInt8>((g6 << 2) | (g6 >> 4)),
                       static_cast<UInt8>((b5 << 3) | (b5 >> 2)), 255);
}

ColorRGBA32 MixDXTColors(const ColorRGBA32& a, const ColorRGBA32& b, int weightA, int weightB)
{
    // The quotient truncates: 255 and 0 mixed 2 to 1 give 510 / 3 = 170.
    const int total = weightA + weightB;
    return ColorRGBA32(static_cast<UInt8>((a.r * weightA + b.r * weightB) / total),
                       static_cast<UInt8>((a.g * weightA + b.g * weightB) / total),
                       static_cast<UInt8>((a.b * weightA + b.b * weightB) / total), 255);
}

// The 8-byte colour part: two 5:6:5 end points, then one index byte per row, column 0 in the low bits.
void DecodeDXTColorBlock(const UInt8* block, ColorRGBA32* pixels, int stride)
{
    const UInt32 packed0 = block[0] | (block[1] << 8);
    const UInt32 packed1 = block[2] | (block[3] << 8);
    ColorRGBA32 palette[4];
    palette[0] = ExpandDXTColor565(packed0);
    palette[1] = ExpandDXTColor565(packed1);
    if (packed0 > packed1)
    {
        palette[2] = MixDXTColors(palette[0], palette[1], 2, 1);
        palette[3] = MixDXTColors(palette[0], palette[1], 1, 2);
    }
    else
    {
        palette[2] = ColorRGBA32(static_cast<UInt8>((palette[0].r + palette[1].r) >> 1),
                                 static_cast<UInt8>((palette[0].g + palette[1].g) >> 1),
                                 static_cast<UInt8>((palette[0].b + palette[1].b) >> 1), 255);
        // Index 3 is transparent black here, the only palette entry with alpha 0.
        palette[3] = ColorRGBA32(0, 0, 0, 0);
    }
    for (int row = 0; row < 4; ++row)
    {
        const UInt8 indices = block[4 + row];
        for (int column = 0; column < 4; ++column)
            pixels[row * stride + column] = palette[(indices >> (column * 2)) & 3];
    }
}

// Four 16-bit rows of 4-bit alphas, column 0 in the low nibble.
void DecodeDXT3AlphaBlock(const UInt8* block, ColorRGBA32* pixels, int stride)
{
    for (int row = 0; row < 4; ++row)
    {
        // Multiplying a nibble by 17 repeats it in both halves of the byte, so 15 becomes 255.
        const UInt32 word = block[row * 2] | (block[row * 2 + 1] << 8);
        for (int column = 0; column < 4; ++column)
            pixels[row * stride + column].a = static_cast<UInt8>(((word >> (column * 4)) & 0xF) * 17);
    }
}

// Two end points and sixteen 3-bit indices, in two 24-bit groups of eight pixels.
void DecodeDXT5AlphaBlock(const UInt8* block, ColorRGBA32* pixels, int stride)
{
    const int a0 = block[0];
    const int a1 = block[1];
    UInt8 alphas[8] = {static_cast<UInt8>(a0), static_cast<UInt8>(a1)};
    if (a0 > a1)
    {
        // Adding 3 before dividing by 7 rounds to nearest: end points 200 and 60 give (1200 + 60 +
        // 3) / 7 = 180 for index 2.
        for (int i = 1; i <= 6; ++i)
            alphas[i + 1] = static_cast<UInt8>(((7 - i) * a0 + i * a1 + 3) / 7);
    }
    else
    {
        for (int i = 1; i <= 4; ++i)
            alphas[i + 1] = static_cast<UInt8>(((5 - i) * a0 + i * a1 + 2) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    for (int group = 0; group < 2; ++group)
    {
        const UInt8* bytes = block + 2 + group * 3;
        const UInt32 bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
        for (int i = 0; i < 8; ++i)
        {
            // Pixels count along rows: group 1 with i = 5 is pixel 13, so row 3, column 1.
            const int pixel = group * 8 + i;
            pixels[(pixel / 4) * stride + pixel % 4].a = alphas[(bits >> (i * 3)) & 7];
        }
    }
}
} // namespace

bool DecompressDXTImage(int format, int width, int height, const UInt8* blocks, int destinationWidth,
                        int /*destinationHeight*/, ColorRGBA32* destination)
{
    if (!IsCompressedDXTTextureFormat(format))
        return false;
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    // Rounds up, so a width of 5 reads two blocks and writes eight columns.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    for (int by = 0; by < blocksHigh; ++by)
    {
        for (int bx = 0; bx < blocksWide; ++bx, blocks += blockBytes)
        {
            ColorRGBA32* pixels = destination + static_cast<ptrdiff_t>(by) * 4 * destinationWidth + bx * 4;
            // The colour part is the last 8 bytes: offset 0 in DXT1, 8 after the alpha part
            // otherwise.
            DecodeDXTColorBlock(blocks + blockBytes - 8, pixels, destinationWidth);
            if (format == kTexFormatDXT3)
                DecodeDXT3AlphaBlock(blocks, pixels, destinationWidth);
            else if (format == kTexFormatDXT5)
                DecodeDXT5AlphaBlock(blocks, pixels, destinationWidth);
        }
    }
    return true;
}
