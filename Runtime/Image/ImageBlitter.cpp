/*
 * Copies, converts, scales, fills and flips pixels of uncompressed images. A format number is
 * looked up as a descriptor of channel masks, and the descriptor becomes a codec of shifts and
 * scales that can read or write a row as floats. A blit picks the cheapest route that suits both
 * layouts and sizes: row copy, byte shuffle, 2x2 averaging, or the float path that handles the
 * remaining combinations. Fills use the same codec to read and rewrite rows, while flips move raw
 * bytes and need no descriptor.
 */
#include "Runtime/Image/ImageBlitter.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Descriptors
// ---------------------------------------------------------------------------------------------------

int HighestBit(UInt32 value)
{
    // The zero test is required because __builtin_clz is undefined for 0. A mask of 0xF800 gives
    // 31 - 16 = 15.
    return value == 0 ? -1 : 31 - __builtin_clz(value);
}

int LowestBit(UInt32 value)
{
    // Zero is kept away from __builtin_ctz for the same reason; the -1 result is what
    // MakeBlitPixelCodec clamps for absent channels.
    return value == 0 ? -1 : __builtin_ctz(value);
}

namespace
{
// One format's layout. The low 16 bits of kind are the pixel size in bits. For integer formats the
// masks select bits of the pixel loaded as a word; for float formats the position of the set bit
// is the index of the float. A mask of 0 means the channel is absent.
struct BlitFormatRow
{
    int format;
    UInt32 kind, red, green, blue, alpha;
};

// The integer masks assume a little-endian load, so red 0xFF in RGB24 is the first byte in memory.
// In the float row, masks 2, 4, 8 and 1 put red, green and blue at floats 1 to 3 and alpha at
// float 0.
const BlitFormatRow kBlitFormatRows[] = {
    {kTexFormatAlpha8, 0x88000008u, 0, 0, 0, 0xFF},
    {kTexFormatARGB4444, 0x90000010u, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {kTexFormatRGB24, 0x90000018u, 0xFF, 0xFF00, 0xFF0000, 0},
    {kTexFormatRGB24Alt, 0x90000018u, 0xFF, 0xFF00, 0xFF0000, 0},
    {kTexFormatRGBA32, 0x90000020u, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u},
    {kTexFormatARGB32, 0x90000020u, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF},
    {kTexFormatARGBFloat, kBlitKindFloat | kBlitKindColorMask | 128, 2, 4, 8, 1},
    {kTexFormatRGB565, 0x90000010u, 0xF800, 0x07E0, 0x001F, 0},
    {kTexFormatRGBA4444, 0x90000010u, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {kTexFormatBGRA32, 0x90000020u, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
};

void SetBlitChannel(BlitPixelFormat& descriptor, BlitChannel channel, UInt32 mask)
{
    const int high = HighestBit(mask);
    // An absent channel is marked by high bit 255 and width 0. For a green mask of 0x07E0 the high
    // bit is 10 and the width 10 - 5 + 1 = 6.
    descriptor.highBits[channel] = mask == 0 ? 255 : static_cast<UInt8>(high);
    descriptor.widths[channel] = mask == 0 ? 0 : static_cast<UInt8>(high - LowestBit(mask) + 1);
}
} // namespace

BlitPixelFormat GetBlitPixelFormat(int format)
{
    // A format with no row in the table returns this zeroed descriptor, which has no channels and
    // a pixel size of 0.
    BlitPixelFormat descriptor = {};
    for (const BlitFormatRow& row : kBlitFormatRows)
    {
        if (row.format != format)
            continue;
        descriptor.kind = row.kind;
        descriptor.redMask = row.red;
        descriptor.greenMask = row.green;
        descriptor.blueMask = row.blue;
        descriptor.alphaMask = row.alpha;
        SetBlitChannel(descriptor, kBlitChannelBlue, row.blue);
        SetBlitChannel(descriptor, kBlitChannelGreen, row.green);
        SetBlitChannel(descriptor, kBlitChannelRed, row.red);
        SetBlitChannel(descriptor, kBlitChannelAlpha, row.alpha);
        if (format == kTexFormatAlpha8)
        {
            // The alpha-only descriptor records its absent colour channels this way in stored data.
            descriptor.highBits[kBlitChannelGreen] = 0;
            descriptor.highBits[kBlitChannelRed] = 0;
        }
        break;
    }
    return descriptor;
}

// ---------------------------------------------------------------------------------------------------
// Per-pixel codec: a descriptor turned into shifts and scales, channels in r, g, b, a order
// ---------------------------------------------------------------------------------------------------

namespace
{
// How to extract or insert one channel; a mask of 0 means the layout does not store it.
struct BlitChannelCodec
{
    UInt32 mask;
    int shift;      // integer layouts: lowest bit of the mask; float layouts: index of the float
    float maxValue; // integer layouts: the largest channel value
};

struct BlitPixelCodec
{
    int bytesPerPixel;
    bool isFloat;
    bool luminance; // red carries the luminance; green and blue follow it on reading
    BlitChannelCodec channels[4];
};

BlitPixelCodec MakeBlitPixelCodec(const BlitPixelFormat& descriptor)
{
    BlitPixelCodec codec = {};
    // For example, a kind ending in 0x0018 is 24 bits, so 3 bytes.
    codec.bytesPerPixel = static_cast<int>(descriptor.kind & 0xFFFF) / 8;
    codec.isFloat = (descriptor.kind & kBlitKindFloat) != 0;
    codec.luminance = (descriptor.kind & kBlitKindLuminanceAlpha) != 0;
    // In a luminance layout the blue mask describes the stored value. It is moved to the red slot
    // and green and blue are left absent, so encoding writes the value once, from red.
    const UInt32 masks[4] = {codec.luminance ? descriptor.blueMask : descriptor.redMask,
                             codec.luminance ? 0 : descriptor.greenMask,
                             codec.luminance ? 0 : descriptor.blueMask, descriptor.alphaMask};
    for (int c = 0; c < 4; ++c)
    {
        BlitChannelCodec& channel = codec.channels[c];
        channel.mask = masks[c];
        // LowestBit gives -1 for an absent channel, and shifting by a negative count on the next
        // line would be undefined.
        channel.shift = std::max(0, LowestBit(masks[c]));
        // Green of RGB565 gives 0x07E0 >> 5 = 63, the divisor that maps the stored range onto 0 to
        // 1.
        channel.maxValue = static_cast<float>(masks[c] >> channel.shift);
    }
    return codec;
}

// Absent channels read as 1: alpha-only pixels are white, colour-only pixels opaque.
void DecodeBlitRow(const BlitPixelCodec& codec, const UInt8* source, int width, ColorRGBAf* out)
{
    for (int x = 0; x < width; ++x, source += codec.bytesPerPixel)
    {
        // The colour is used as four consecutive floats in the same r, g, b, a order as
        // codec.channels.
        float* color = out[x].GetPtr();
        if (codec.isFloat)
        {
            // A float pixel is taken as exactly four floats. Copying them out avoids any alignment
            // demand on the row pointer.
            float values[4];
            std::memcpy(values, source, sizeof(values));
            for (int c = 0; c < 4; ++c)
                color[c] = codec.channels[c].mask != 0 ? values[codec.channels[c].shift] : 1.0f;
            continue;
        }
        // Must start at zero: a 1, 2 or 3 byte pixel fills only part of the word.
        UInt32 raw = 0;
        std::memcpy(&raw, source, codec.bytesPerPixel);
        for (int c = 0; c < 4; ++c)
        {
            const BlitChannelCodec& channel = codec.channels[c];
            // A 4-bit channel holding 8 reads as 8 / 15, about 0.533.
            color[c] = channel.mask != 0 ? ((raw & channel.mask) >> channel.shift) / channel.maxValue : 1.0f;
        }
        if (codec.luminance && codec.channels[0].mask != 0)
            color[1] = color[2] = color[0];
    }
}

// The inverse of DecodeBlitRow. Channels the layout lacks are dropped, and bits outside the masks
// are written as 0.
void EncodeBlitRow(const BlitPixelCodec& codec, const ColorRGBAf* in, int width, UInt8* destination)
{
    for (int x = 0; x < width; ++x, destination += codec.bytesPerPixel)
    {
        const float* color = in[x].GetPtr();
        if (codec.isFloat)
        {
            // Floats that no channel claims are stored as 0. Values on this path are not clamped,
            // so results outside 0 to 1 survive.
            float values[4] = {};
            for (int c = 0; c < 4; ++c)
            {
                if (codec.channels[c].mask != 0)
                    values[codec.channels[c].shift] = color[c];
            }
            std::memcpy(destination, values, sizeof(values));
            continue;
        }
        UInt32 raw = 0;
        for (int c = 0; c < 4; ++c)
        {
            const BlitChannelCodec& channel = codec.channels[c];
            if (channel.mask == 0)
                continue;
            // Clamping keeps the value inside its mask, and adding 0.5 makes the later truncation
            // round to nearest. In a 5-bit channel 0.5 becomes 15.5 + 0.5 = 16, and 1.0 becomes
            // 31.5, stored as 31.
            const float value = std::clamp(color[c], 0.0f, 1.0f) * channel.maxValue + 0.5f;
            raw |= (static_cast<UInt32>(value) << channel.shift) & channel.mask;
        }
        // Copies only the pixel's own bytes, so a 3-byte pixel does not spill into its neighbour.
        std::memcpy(destination, &raw, codec.bytesPerPixel);
    }
}

// The pixel size here comes from the texture format helper, while the codec takes it from the
// descriptor's kind. The two must agree for each format in the table, because a blit may step by
// either one.
int GetBlitBytesPerPixel(const ImageReference& image)
{
    return GetBytesFromTextureFormat(image.GetFormat());
}

// ---------------------------------------------------------------------------------------------------
// Fast paths over layouts whose channels are whole bytes
// ---------------------------------------------------------------------------------------------------

// The byte offset of each channel (r, g, b, a) in the pixel, -1 when absent; false when some channel
// is not one whole byte.
bool GetBlitByteOffsets(const BlitPixelCodec& codec, int offsets[4])
{
    if (codec.isFloat)
        return false;
    for (int c = 0; c < 4; ++c)
    {
        const BlitChannelCodec& channel = codec.channels[c];
        // The blue mask 0xFF0000 has shift 16, hence byte offset 2.
        offsets[c] = channel.mask == 0 ? -1 : channel.shift / 8;
        // Both tests are needed: red of RGB565 fails on its shift of 11, while red of ARGB4444
        // starts on a byte boundary at 8 but is only 0xF wide. On failure the offsets are only
        // partly filled and must not be used.
        if (channel.mask != 0 && (channel.shift % 8 != 0 || channel.mask >> channel.shift != 0xFF))
            return false;
    }
    return true;
}

void CopyBlitRows(const ImageReference& source, const ImageReference& destination)
{
    // Rows are copied one by one because the two images may have different row distances; only
    // pixel bytes are copied, not padding. memmove also allows a row to be copied onto itself.
    const size_t rowSize = static_cast<size_t>(source.GetWidth()) * GetBlitBytesPerPixel(source);
    for (int y = 0; y < source.GetHeight(); ++y)
        std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), rowSize);
}

// The common case of two 32-bit layouts with the same channels: one word in, one word out, which the
// compiler turns into vector shifts.
void ShuffleBlitWords(const ImageReference& source, const ImageReference& destination, const int table[4])
{
    // Entry d of the table names the source byte for destination byte d. RGBA32 to BGRA32 has the
    // table 2, 1, 0, 3, so the shifts are 16, 8, 0, 24 and the word 0x44332211 becomes 0x44112233.
    const int shift0 = table[0] * 8, shift1 = table[1] * 8, shift2 = table[2] * 8, shift3 = table[3] * 8;
    for (int y = 0; y < source.GetHeight(); ++y)
    {
        const UInt8* from = source.GetRowPtr(y);
        UInt8* to = destination.GetRowPtr(y);
        for (int x = 0; x < source.GetWidth(); ++x)
        {
            UInt32 pixel;
            std::memcpy(&pixel, from + x * 4, 4);
            const UInt32 shuffled = ((pixel >> shift0) & 0xFF) | (((pixel >> shift1) & 0xFF) << 8) |
                                    (((pixel >> shift2) & 0xFF) << 16) | (((pixel >> shift3) & 0xFF) << 24);
            std::memcpy(to + x * 4, &shuffled, 4);
        }
    }
}

// Each destination byte names its source byte, or -1 for a constant 255 (a channel the source lacks).
void ShuffleBlitBytes(const ImageReference& source, const ImageReference& destination,
                      const int sourceOffsets[4], const int destinationOffsets[4])
{
    const int sourceBytes = GetBlitBytesPerPixel(source);
    const int destinationBytes = GetBlitBytesPerPixel(destination);
    // Inverts the two offset lists into one lookup by destination byte. Alpha8 to RGBA32 gives -1,
    // -1, -1, 0: three bytes of 255 followed by the source alpha.
    int table[4] = {-1, -1, -1, -1};
    for (int c = 0; c < 4; ++c)
    {
        if (destinationOffsets[c] >= 0)
            table[destinationOffsets[c]] = sourceOffsets[c];
    }
    // The word version has no way to supply the constant 255, so all four bytes must exist in the
    // source.
    if (sourceBytes == 4 && destinationBytes == 4 && table[0] >= 0 && table[1] >= 0 && table[2] >= 0 &&
        table[3] >= 0)
    {
        ShuffleBlitWords(source, destination, table);
        return;
    }
    for (int y = 0; y < source.GetHeight(); ++y)
    {
        const UInt8* from = source.GetRowPtr(y);
        UInt8* to = destination.GetRowPtr(y);
        for (int x = 0; x < source.GetWidth(); ++x, from += sourceBytes, to += destinationBytes)
        {
            // The constant matches DecodeBlitRow, where an absent channel reads as 1, so both
            // routes agree.
            for (int b = 0; b < destinationBytes; ++b)
                to[b] = table[b] >= 0 ? from[table[b]] : 255;
        }
    }
}

bool IsExactHalving(int sourceSize, int destinationSize)
{
    // One to one is accepted so that an 8x1 image can still be halved to 4x1. An odd size such as
    // 5 to 2 is rejected and goes through the general path.
    return sourceSize == destinationSize * 2 || (sourceSize == 1 && destinationSize == 1);
}

// Every byte of a destination pixel is the rounded mean of the same byte over its 2x2 source box. A
// side of one pixel reads its pixel twice, which keeps the sum over four samples. The pixel size is a
// template argument so that the byte loop unrolls (byte layouts have 1, 3 or 4 bytes).
template <int kBytes> void HalveBlitPixels(const ImageReference& source, const ImageReference& destination)
{
    // A zero step makes the second sample fall on the first, which keeps reads inside a source
    // that is one pixel wide or high.
    const int stepX = source.GetWidth() > 1 ? kBytes : 0;
    const int stepY = source.GetHeight() > 1 ? 1 : 0;
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        const UInt8* top = source.GetRowPtr(y << stepY);
        const UInt8* bottom = source.GetRowPtr((y << stepY) + stepY);
        UInt8* to = destination.GetRowPtr(y);
        for (int x = 0; x < destination.GetWidth(); ++x, to += kBytes)
        {
            const int base = stepX != 0 ? x * 2 * kBytes : 0;
            for (int b = 0; b < kBytes; ++b)
            {
                const int s = base + b;
                const int sum = top[s] + top[s + stepX] + bottom[s] + bottom[s + stepX];
                // Adding 2 rounds to nearest: samples 1, 2, 2, 2 give (7 + 2) >> 2 = 2. Four
                // samples of 255 give 1022 >> 2 = 255, so the byte cannot overflow.
                to[b] = static_cast<UInt8>((sum + 2) >> 2);
            }
        }
    }
}

void HalveBlitBytes(const ImageReference& source, const ImageReference& destination)
{
    // Only the source is asked for its pixel size, since this route is taken only when both
    // layouts are the same.
    switch (GetBlitBytesPerPixel(source))
    {
    case 1:
        HalveBlitPixels<1>(source, destination);
        break;
    case 3:
        HalveBlitPixels<3>(source, destination);
        break;
    default:
        HalveBlitPixels<4>(source, destination);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// General path: float channels, one source row at a time
// ---------------------------------------------------------------------------------------------------

// The source span [begin, end) that destination index i covers: the whole box when filtering, else the
// nearest pixel.
void GetBlitSpan(int i, int sourceSize, int destinationSize, bool filtered, int& begin, int& end)
{
    // The product is formed in 64 bits because index times size could exceed an int.
    begin = static_cast<int>(static_cast<long long>(i) * sourceSize / destinationSize);
    const int boxEnd = static_cast<int>(static_cast<long long>(i + 1) * sourceSize / destinationSize);
    // Shrinking 5 to 2 gives spans [0, 2) and [2, 5), without gap or overlap. When enlarging 2 to
    // 4, index 0 has an empty box [0, 0), and the max widens it to one pixel so the later division
    // never sees a zero count.
    end = filtered ? std::max(begin + 1, boxEnd) : begin + 1;
}

void BlitGeneral(const ImageReference& source, const BlitPixelCodec& sourceCodec,
                 const ImageReference& destination, const BlitPixelCodec& destinationCodec, bool filtered)
{
    const int sourceWidth = source.GetWidth();
    const int destinationWidth = destination.GetWidth();
    // Column spans are the same for every row, so they are computed once.
    std::vector<int> spanBegin(destinationWidth), spanEnd(destinationWidth);
    for (int x = 0; x < destinationWidth; ++x)
        GetBlitSpan(x, sourceWidth, destinationWidth, filtered, spanBegin[x], spanEnd[x]);
    std::vector<ColorRGBAf> sourceRow(sourceWidth);
    std::vector<ColorRGBAf> sums(destinationWidth);
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        int rowBegin, rowEnd;
        GetBlitSpan(y, source.GetHeight(), destination.GetHeight(), filtered, rowBegin, rowEnd);
        // The sums are reused between rows and must be cleared, or the previous row's colour would
        // leak in.
        std::fill(sums.begin(), sums.end(), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        for (int sy = rowBegin; sy < rowEnd; ++sy)
        {
            DecodeBlitRow(sourceCodec, source.GetRowPtr(sy), sourceWidth, sourceRow.data());
            for (int x = 0; x < destinationWidth; ++x)
            {
                // Every pixel in the box counts equally, and the four channels are summed
                // separately, so colour is not weighted by alpha.
                for (int sx = spanBegin[x]; sx < spanEnd[x]; ++sx)
                    sums[x] += sourceRow[sx];
            }
        }
        // Turns the sum into a mean: a box 3 wide and 2 high scales by 1/6.
        for (int x = 0; x < destinationWidth; ++x)
            sums[x] *= 1.0f / static_cast<float>((rowEnd - rowBegin) * (spanEnd[x] - spanBegin[x]));
        EncodeBlitRow(destinationCodec, sums.data(), destinationWidth, destination.GetRowPtr(y));
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------------

void BlitImage(const ImageReference& source, const ImageReference& destination, int blitMode)
{
    if (!source.IsValidImage() || !destination.IsValidImage())
        return;
    const BlitPixelFormat sourceFormat = GetBlitPixelFormat(source.GetFormat());
    const BlitPixelFormat destinationFormat = GetBlitPixelFormat(destination.GetFormat());
    const BlitPixelCodec sourceCodec = MakeBlitPixelCodec(sourceFormat);
    const BlitPixelCodec destinationCodec = MakeBlitPixelCodec(destinationFormat);
    // Descriptors are compared, not format numbers, so RGB24 and RGB24Alt count as the same layout
    // and take the plain copy.
    const bool sameLayout = std::memcmp(&sourceFormat, &destinationFormat, sizeof(BlitPixelFormat)) == 0;
    const bool sameSize =
        source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight();
    const bool filtered = blitMode == kBlitModeFiltered;

    int sourceOffsets[4], destinationOffsets[4];
    // The second call is skipped when the first fails, so the offset arrays may be read only when
    // byteLayouts is true.
    const bool byteLayouts = GetBlitByteOffsets(sourceCodec, sourceOffsets) &&
                             GetBlitByteOffsets(destinationCodec, destinationOffsets);
    // Tested from cheapest to most general. Equal sizes need no look at the blit mode, because
    // each span is then a single pixel. A same-size RGB565 to ARGB4444 blit falls through to the
    // float path as a pure conversion.
    if (sameSize && sameLayout)
        CopyBlitRows(source, destination);
    else if (sameSize && byteLayouts)
        ShuffleBlitBytes(source, destination, sourceOffsets, destinationOffsets);
    else if (filtered && sameLayout && byteLayouts &&
             IsExactHalving(source.GetWidth(), destination.GetWidth()) &&
             IsExactHalving(source.GetHeight(), destination.GetHeight()))
        HalveBlitBytes(source, destination);
    else
        BlitGeneral(source, sourceCodec, destination, destinationCodec, filtered);
}

void FillImagePixels(const ImageReference& image, UInt32 packedColor, int channelMask)
{
    if (!image.IsValidImage())
        return;
    const BlitPixelCodec codec = MakeBlitPixelCodec(GetBlitPixelFormat(image.GetFormat()));
    // Expects alpha in the top byte, then red, green and blue; 0xFF800000 is opaque with red 128 /
    // 255.
    const ColorRGBAf color(((packedColor >> 16) & 0xFF) / 255.0f, ((packedColor >> 8) & 0xFF) / 255.0f,
                           (packedColor & 0xFF) / 255.0f, (packedColor >> 24) / 255.0f);
    const bool writeColor = (channelMask & 1) != 0;
    const bool writeAlpha = (channelMask & 2) != 0;
    std::vector<ColorRGBAf> row(image.GetWidth());
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        UInt8* pixels = image.GetRowPtr(y);
        // The row is read first so that channels outside channelMask survive. Rounding in
        // EncodeBlitRow brings an untouched integer channel back to its stored value.
        DecodeBlitRow(codec, pixels, image.GetWidth(), row.data());
        for (ColorRGBAf& pixel : row)
        {
            // Colour is set with the pixel's own alpha, which leaves alpha to the separate test
            // below.
            if (writeColor)
                pixel.Set(color.r, color.g, color.b, pixel.a);
            if (writeAlpha)
                pixel.a = color.a;
        }
        EncodeBlitRow(codec, row.data(), image.GetWidth(), pixels);
    }
}

void FlipImageRows(const ImageReference& image)
{
    if (!image.IsValidImage())
        return;
    const size_t rowSize = static_cast<size_t>(image.GetWidth()) * GetBlitBytesPerPixel(image);
    // One spare row is enough for the whole flip, since rows are exchanged in pairs.
    std::vector<UInt8> swap(rowSize);
    // Stops when the indices meet, so the middle row of an odd height stays put: height 5 swaps 0
    // with 4 and 1 with 3. Padding after the pixels is not moved.
    for (int top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        std::memcpy(swap.data(), image.GetRowPtr(top), rowSize);
        std::memcpy(image.GetRowPtr(top), image.GetRowPtr(bottom), rowSize);
        std::memcpy(image.GetRowPtr(bottom), swap.data(), rowSize);
    }
}
