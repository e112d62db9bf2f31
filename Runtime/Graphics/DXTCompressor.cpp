/*
 * Turns RGBA pixels into compressed blocks of 4 x 4 pixels, written one after another. Each block
 * is copied out and padded, then its alpha, if wanted, and its colour are encoded separately. The
 * colour path picks two end points, gives each pixel one of four palette indices, refits the end
 * points to those indices and matches again if they moved. A block of one colour takes a
 * precomputed pair instead. The lookup tables are shared, built on first use and constant
 * afterwards.
 */
#include "Runtime/Graphics/DXTCompressor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// a·b/255 rounded, exact for every product of two bytes; arithmetic shifts keep signs.
inline int Mul8Bit(int a, int b)
{
    // For 128 * 31 = 3968, t is 4096 and (4096 + 16) >> 8 = 16, which is 15.56 rounded.
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

struct DXTTables
{
    UInt8 expand5[32];
    UInt8 expand6[64];
    UInt8 quant5[256 + 16]; // indexed by intensity + 8, for intensities -8 to 263
    UInt8 quant6[256 + 16];
    UInt8 match5[256][2]; // (max code, min code) whose index-2 colour is nearest each intensity
    UInt8 match6[256][2];

    DXTTables()
    {
        // Repeating the top bits in the low ones stretches the codes over the full byte range: 31
        // becomes 248 | 7 = 255.
        for (int v = 0; v < 32; ++v)
            expand5[v] = static_cast<UInt8>((v << 3) | (v >> 2));
        for (int v = 0; v < 64; ++v)
            expand6[v] = static_cast<UInt8>((v << 2) | (v >> 4));
        for (int i = 0; i < 256 + 16; ++i)
        {
            // The 8 extra entries at each end repeat the end results, so DitherBlock can look up a
            // pixel plus a small error without clamping.
            const int intensity = std::clamp(i - 8, 0, 255);
            quant5[i] = expand5[Mul8Bit(intensity, 31)];
            quant6[i] = expand6[Mul8Bit(intensity, 63)];
        }
        BuildSingleColorMatch(match5, expand5, 32);
        BuildSingleColorMatch(match6, expand6, 64);
    }

    static void BuildSingleColorMatch(UInt8 (&table)[256][2], const UInt8* expand, int size)
    {
        for (int intensity = 0; intensity < 256; ++intensity)
        {
            int bestError = INT_MAX;
            for (int minCode = 0; minCode < size; ++minCode)
            {
                for (int maxCode = 0; maxCode < size; ++maxCode)
                {
                    // 85 / 255 is one third, so this is the index-2 colour exactly as
                    // EvaluatePalette rounds it. The first of equally good pairs wins: in the
                    // 5-bit table, intensity 4 gets codes (1, 0), giving 8 - 3 = 5, and the later
                    // (0, 1), giving 3, does not replace it. maxCode may be the smaller code.
                    const int interpolated = expand[maxCode] + Mul8Bit(expand[minCode] - expand[maxCode], 85);
                    const int error = std::abs(interpolated - intensity);
                    if (error < bestError)
                    {
                        bestError = error;
                        table[intensity][0] = static_cast<UInt8>(maxCode);
                        table[intensity][1] = static_cast<UInt8>(minCode);
                    }
                }
            }
        }
    }
};

const DXTTables& GetDXTTables()
{
    // A local static is initialised once even when several threads arrive together, and the search
    // over all code pairs is not repeated per block.
    static const DXTTables tables;
    return tables;
}

inline UInt16 As565(int r, int g, int b)
{
    return static_cast<UInt16>((Mul8Bit(r, 31) << 11) | (Mul8Bit(g, 63) << 5) | Mul8Bit(b, 31));
}

void WriteLittleEndian16(UInt8* destination, UInt16 value)
{
    destination[0] = static_cast<UInt8>(value);
    destination[1] = static_cast<UInt8>(value >> 8);
}

// The block's 16 pixels, RGBA bytes each, row by row.
typedef UInt8 PixelBlock[64];

void CompressAlphaBlock(UInt8* destination, const PixelBlock block)
{
    int maxAlpha = block[3];
    int minAlpha = block[3];
    for (int i = 1; i < 16; ++i)
    {
        maxAlpha = std::max<int>(maxAlpha, block[i * 4 + 3]);
        minAlpha = std::min<int>(minAlpha, block[i * 4 + 3]);
    }
    // The larger value first selects the mode with six interpolated levels. In a flat block both
    // ends are equal and every pixel gets index 1.
    destination[0] = static_cast<UInt8>(maxAlpha);
    destination[1] = static_cast<UInt8>(minAlpha);
    const int dist = maxAlpha - minAlpha;
    UInt64 bits = 0;
    for (int i = 0; i < 16; ++i)
    {
        // Finds the nearest of eight levels without dividing. For alphas from 10 to 80, alpha 40
        // gives t = 30 * 7 + 35 = 245, so level 3 and index 5, which decodes to (3 * 80 + 4 * 10)
        // / 7 = 40.
        int t = (block[i * 4 + 3] - minAlpha) * 7 + dist / 2;
        int level = 0;
        if (t > 4 * dist)
        {
            level += 4;
            t -= 4 * dist;
        }
        if (t > 2 * dist)
        {
            level += 2;
            t -= 2 * dist;
        }
        if (t > dist)
            level += 1;
        // Levels count up from the minimum while indices 2 to 7 count down from the maximum: level
        // 6 becomes 2 and level 1 becomes 7.
        int index = (-level) & 7;
        if (index < 2)
            index ^= 1; // levels 0 and 7 are the end points, stored as indices 1 and 0
        bits |= static_cast<UInt64>(index) << (3 * i);
    }
    for (int byte = 0; byte < 6; ++byte)
        destination[2 + byte] = static_cast<UInt8>(bits >> (8 * byte));
}

// Floyd-Steinberg quantisation of red, green and blue to the 5:6:5 grid (alpha is not used).
void DitherBlock(PixelBlock dithered, const PixelBlock block)
{
    const DXTTables& tables = GetDXTTables();
    for (int channel = 0; channel < 3; ++channel)
    {
        const UInt8* quant = (channel == 1 ? tables.quant6 : tables.quant5) + 8;
        int errors[8] = {};
        int* current = errors;
        int* above = errors + 4;
        for (int y = 0; y < 4; ++y)
        {
            const UInt8* source = block + y * 16 + channel;
            UInt8* target = dithered + y * 16 + channel;
            // The error weights are sixteenths: 7 from the left, then 3, 5 and 1 from above right,
            // above and above left. Neighbours outside the block are left out, and the first row
            // sees zeros above it.
            target[0] = quant[source[0] + ((3 * above[1] + 5 * above[0]) >> 4)];
            current[0] = source[0] - target[0];
            target[4] = quant[source[4] + ((7 * current[0] + 3 * above[2] + 5 * above[1] + above[0]) >> 4)];
            current[1] = source[4] - target[4];
            target[8] = quant[source[8] + ((7 * current[1] + 3 * above[3] + 5 * above[2] + above[1]) >> 4)];
            current[2] = source[8] - target[8];
            target[12] = quant[source[12] + ((7 * current[2] + 5 * above[3] + above[2]) >> 4)];
            current[3] = source[12] - target[12];
            std::swap(current, above);
        }
    }
}

// The four palette colours (RGB, a fourth byte unused) of two 5:6:5 end points.
void EvaluatePalette(UInt8 (&palette)[16], UInt16 color0, UInt16 color1)
{
    const DXTTables& tables = GetDXTTables();
    const UInt16 ends[2] = {color0, color1};
    for (int e = 0; e < 2; ++e)
    {
        palette[e * 4 + 0] = tables.expand5[ends[e] >> 11];
        palette[e * 4 + 1] = tables.expand6[(ends[e] >> 5) & 63];
        palette[e * 4 + 2] = tables.expand5[ends[e] & 31];
        palette[e * 4 + 3] = 0;
    }
    for (int c = 0; c < 3; ++c)
    {
        const int c0 = palette[c];
        const int c1 = palette[4 + c];
        palette[8 + c] = static_cast<UInt8>(c0 + Mul8Bit(c1 - c0, 85));
        palette[12 + c] = static_cast<UInt8>(c0 + Mul8Bit(c1 - c0, 170));
    }
    palette[11] = palette[15] = 0;
}

// The palette lies along the line from colour 1 to colour 0 in the order 1, 3, 2, 0, so two
// comparisons find the nearest stop. A tie goes towards colour 0.
inline int SelectIndex(int dot, int halfPoint, int point0, int point3)
{
    if (dot < halfPoint)
        return dot < point0 ? 1 : 3;
    return dot < point3 ? 2 : 0;
}

// Projects pixels and palette onto the line between the end points and compares with the midpoints
// of neighbouring stops. With one channel running from 255 to 0, a pixel of 100 projects to 25500,
// between point0 at 10837 and halfPoint at 32512, and gets index 3, value 85. Equal end points
// would make every projection 0; IndicesFor keeps them out.
UInt32 MatchColorsBlock(const PixelBlock block, const UInt8 (&palette)[16], bool dither)
{
    const int dirR = palette[0] - palette[4];
    const int dirG = palette[1] - palette[5];
    const int dirB = palette[2] - palette[6];
    int dots[16];
    for (int i = 0; i < 16; ++i)
        dots[i] = block[i * 4] * dirR + block[i * 4 + 1] * dirG + block[i * 4 + 2] * dirB;
    int stops[4];
    for (int i = 0; i < 4; ++i)
        stops[i] = palette[i * 4] * dirR + palette[i * 4 + 1] * dirG + palette[i * 4 + 2] * dirB;
    int point0 = (stops[1] + stops[3]) >> 1;
    int halfPoint = (stops[3] + stops[2]) >> 1;
    int point3 = (stops[2] + stops[0]) >> 1;

    UInt32 mask = 0;
    if (!dither)
    {
        for (int i = 15; i >= 0; --i)
            mask = (mask << 2) | static_cast<UInt32>(SelectIndex(dots[i], halfPoint, point0, point3));
        return mask;
    }

    // Diffusion weights are sixteenths, so thresholds and dots are scaled by 16 rather than
    // dividing the error.
    point0 <<= 4;
    halfPoint <<= 4;
    point3 <<= 4;
    int errors[8] = {};
    int* current = errors;
    int* above = errors + 4;
    for (int y = 0; y < 4; ++y)
    {
        const int* row = dots + y * 4;
        UInt32 rowMask = 0;
        for (int x = 0; x < 4; ++x)
        {
            int diffused = 5 * above[x];
            if (x > 0)
                diffused += 7 * current[x - 1] + above[x - 1];
            if (x < 3)
                diffused += 3 * above[x + 1];
            const int step = SelectIndex((row[x] << 4) + diffused, halfPoint, point0, point3);
            current[x] = row[x] - stops[step];
            rowMask |= static_cast<UInt32>(step) << (2 * x);
        }
        mask |= rowMask << (8 * y);
        std::swap(current, above);
    }
    return mask;
}

// End points from the pixels furthest apart along the block's principal colour axis.
void FindEndPointsAlongPrincipalAxis(const PixelBlock block, UInt16& color0, UInt16& color1)
{
    int mean[3], minimum[3], maximum[3];
    for (int c = 0; c < 3; ++c)
    {
        int sum = block[c];
        minimum[c] = maximum[c] = block[c];
        for (int i = 1; i < 16; ++i)
        {
            const int v = block[i * 4 + c];
            sum += v;
            minimum[c] = std::min(minimum[c], v);
            maximum[c] = std::max(maximum[c], v);
        }
        mean[c] = (sum + 8) >> 4;
    }
    int covariance[6] = {};
    for (int i = 0; i < 16; ++i)
    {
        const int r = block[i * 4] - mean[0];
        const int g = block[i * 4 + 1] - mean[1];
        const int b = block[i * 4 + 2] - mean[2];
        covariance[0] += r * r;
        covariance[1] += r * g;
        covariance[2] += r * b;
        covariance[3] += g * g;
        covariance[4] += g * b;
        covariance[5] += b * b;
    }
    float cov[6];
    for (int i = 0; i < 6; ++i)
        cov[i] = covariance[i] / 255.0f;
    // Power iteration: repeated multiplication by the covariance matrix turns the vector towards
    // the axis of greatest variation, starting from the diagonal of the colour bounding box. cov
    // holds the upper triangle of the symmetric matrix.
    float vr = static_cast<float>(maximum[0] - minimum[0]);
    float vg = static_cast<float>(maximum[1] - minimum[1]);
    float vb = static_cast<float>(maximum[2] - minimum[2]);
    for (int iteration = 0; iteration < 4; ++iteration)
    {
        const float r = vr * cov[0] + vg * cov[1] + vb * cov[2];
        const float g = vr * cov[1] + vg * cov[3] + vb * cov[4];
        const float b = vr * cov[2] + vg * cov[4] + vb * cov[5];
        vr = r;
        vg = g;
        vb = b;
    }
    const float magnitude = std::max({std::fabs(vr), std::fabs(vg), std::fabs(vb)});
    int axisR = 148, axisG = 300, axisB = 58;
    // A zero vector would divide by zero below, so short ones keep the fixed axis. This covers
    // equal colours, and red rising exactly as green falls over the same range with constant blue,
    // where the start vector cancels out.
    if (magnitude >= 4.0f)
    {
        // The largest component becomes about 512, which keeps the dots below well within an int.
        const float scale = 512.0f / magnitude;
        axisR = static_cast<int>(vr * scale);
        axisG = static_cast<int>(vg * scale);
        axisB = static_cast<int>(vb * scale);
    }
    int minDot = INT_MAX, maxDot = INT_MIN;
    const UInt8* minPixel = block;
    const UInt8* maxPixel = block;
    for (int i = 0; i < 16; ++i)
    {
        const UInt8* pixel = block + i * 4;
        const int dot = pixel[0] * axisR + pixel[1] * axisG + pixel[2] * axisB;
        if (dot < minDot)
        {
            minDot = dot;
            minPixel = pixel;
        }
        if (dot > maxDot)
        {
            maxDot = dot;
            maxPixel = pixel;
        }
    }
    // color0 may still be the smaller number here; CompressColorBlock orders the pair at the end.
    color0 = As565(maxPixel[0], maxPixel[1], maxPixel[2]);
    color1 = As565(minPixel[0], minPixel[1], minPixel[2]);
}

// The wanted colour appears at palette index 2, not at the end points, so a caller must use that
// index or match again.
void SingleColorEndPoints(int r, int g, int b, UInt16& color0, UInt16& color1)
{
    const DXTTables& tables = GetDXTTables();
    color0 =
        static_cast<UInt16>((tables.match5[r][0] << 11) | (tables.match6[g][0] << 5) | tables.match5[b][0]);
    color1 =
        static_cast<UInt16>((tables.match5[r][1] << 11) | (tables.match6[g][1] << 5) | tables.match5[b][1]);
}

inline int ClampedRound(float value, int maximum)
{
    return std::clamp(static_cast<int>(std::floor(value + 0.5f)), 0, maximum);
}

// One least-squares fit of the end points to the chosen indices. True when either end point changed.
bool RefineEndPoints(const PixelBlock block, UInt16& color0, UInt16& color1, UInt32 mask)
{
    const UInt16 old0 = color0;
    const UInt16 old1 = color1;
    // When all indices agree, the shifted copy cancels everything but pixel 0's index: 0xAAAAAAAA
    // ^ 0xAAAAAAA8 = 2.
    if ((mask ^ (mask << 2)) < 4) // every index equal: the system would be singular
    {
        int sum[3] = {8, 8, 8};
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += block[i * 4 + c];
        SingleColorEndPoints(sum[0] >> 4, sum[1] >> 4, sum[2] >> 4, color0, color1);
        return color0 != old0 || color1 != old1;
    }
    // Weights are thirds of color0, the rest being color1: index 2 is two thirds color0. kProducts
    // holds both squared weights and their product, the terms of the normal equations.
    static const int kWeight[4] = {3, 0, 2, 1};
    static const int kProducts[4][3] = {{9, 0, 0}, {0, 9, 0}, {4, 1, 2}, {1, 4, 2}}; // xx, yy, xy
    int xx = 0, yy = 0, xy = 0;
    int at1[3] = {}, at2[3] = {};
    for (int i = 0; i < 16; ++i, mask >>= 2)
    {
        const int step = static_cast<int>(mask & 3);
        xx += kProducts[step][0];
        yy += kProducts[step][1];
        xy += kProducts[step][2];
        for (int c = 0; c < 3; ++c)
        {
            at1[c] += kWeight[step] * block[i * 4 + c];
            at2[c] += block[i * 4 + c];
        }
    }
    for (int c = 0; c < 3; ++c)
        at2[c] = 3 * at2[c] - at1[c];
    // Solves the 2 x 2 system directly into 5- or 6-bit codes; the 3 makes up for weights in
    // thirds. Eight reds of 200 at index 0 and eight of 40 at index 1 give xx = yy = 72, xy = 0,
    // at1 = 4800 and at2 = 960, hence codes 24 and 5.
    const float frb = 3.0f * 31.0f / 255.0f / static_cast<float>(xx * yy - xy * xy);
    const float fg = frb * 63.0f / 31.0f;
    const float factor[3] = {frb, fg, frb};
    const int maximum[3] = {31, 63, 31};
    const int shift[3] = {11, 5, 0};
    int new0 = 0, new1 = 0;
    for (int c = 0; c < 3; ++c)
    {
        new0 |= ClampedRound(static_cast<float>(at1[c] * yy - at2[c] * xy) * factor[c], maximum[c])
                << shift[c];
        new1 |= ClampedRound(static_cast<float>(at2[c] * xx - at1[c] * xy) * factor[c], maximum[c])
                << shift[c];
    }
    color0 = static_cast<UInt16>(new0);
    color1 = static_cast<UInt16>(new1);
    return color0 != old0 || color1 != old1;
}

UInt32 IndicesFor(const PixelBlock block, UInt16 color0, UInt16 color1, bool dither)
{
    // Equal end points put a DXT1 block in three-colour mode, where index 3 is black, while index
    // 0 is still the colour itself.
    if (color0 == color1)
        return 0;
    UInt8 palette[16];
    EvaluatePalette(palette, color0, color1);
    return MatchColorsBlock(block, palette, dither);
}

void CompressColorBlock(UInt8* destination, const PixelBlock block, bool highQuality)
{
    UInt16 color0, color1;
    UInt32 mask;
    bool singleColor = true;
    // Alpha is compared too, so a block of one colour with varying alpha takes the general path.
    for (int i = 1; i < 16 && singleColor; ++i)
        singleColor = std::memcmp(block, block + i * 4, 4) == 0;
    if (singleColor)
    {
        SingleColorEndPoints(block[0], block[1], block[2], color0, color1);
        mask = 0xAAAAAAAAu; // every pixel at index 2
    }
    else
    {
        PixelBlock dithered;
        if (highQuality)
            DitherBlock(dithered, block);
        // End points are fitted to the dithered colours, but indices are matched against the
        // original pixels.
        const UInt8* searched = highQuality ? dithered : block;
        FindEndPointsAlongPrincipalAxis(searched, color0, color1);
        mask = IndicesFor(block, color0, color1, highQuality);
        if (RefineEndPoints(searched, color0, color1, mask))
            mask = IndicesFor(block, color0, color1, highQuality);
    }
    // DXT1 has four colours only when color0 > color1. Swapping the ends exchanges index 0 with 1
    // and 2 with 3, which flips the low bit of each.
    if (color0 < color1)
    {
        std::swap(color0, color1);
        mask ^= 0x55555555u;
    }
    WriteLittleEndian16(destination, color0);
    WriteLittleEndian16(destination + 2, color1);
    for (int byte = 0; byte < 4; ++byte)
        destination[4 + byte] = static_cast<UInt8>(mask >> (8 * byte));
}

// Copies the block at (blockX, blockY), repeating valid columns and rows past the image's edges.
void FetchBlock(PixelBlock block, const UInt8* source, int width, int height, int blockX, int blockY)
{
    const int columns = std::min(4, width - blockX);
    const int rows = std::min(4, height - blockY);
    static const int kColumnSource[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}};
    for (int y = 0; y < rows; ++y)
    {
        const UInt8* row = source + (static_cast<size_t>(blockY + y) * width + blockX) * 4;
        for (int x = 0; x < 4; ++x)
        {
            // With three valid columns the fourth repeats column 1; with two, the pair repeats.
            const int column = x < columns ? x : kColumnSource[columns][x];
            std::memcpy(block + (y * 4 + x) * 4, row + column * 4, 4);
        }
    }
    // Rising order matters: with one valid row, row 2 copies row 1, which was filled just before.
    for (int y = rows; y < 4; ++y)
        std::memcpy(block + y * 16, block + (y - rows) * 16, 16);
}
} // namespace

void CompressImageDXT(int width, int height, const UInt8* source, UInt8* destination, bool dxt5,
                      bool highQuality)
{
    GetDXTTables();
    for (int blockY = 0; blockY < height; blockY += 4)
    {
        for (int blockX = 0; blockX < width; blockX += 4)
        {
            PixelBlock block;
            FetchBlock(block, source, width, height, blockX, blockY);
            if (dxt5)
            {
                CompressAlphaBlock(destination, block);
                destination += 8;
            }
            CompressColorBlock(destination, block, highQuality);
            destination += 8;
        }
    }
}

void CompressMipChainDXT(int width, int height, int levelCount, const UInt8* source, UInt8* destination,
                         bool dxt5, bool highQuality)
{
    for (int level = 0; level < levelCount; ++level)
    {
        // Sides stop at 1, and the smallest level still fills a whole block: 8 x 2, 4 x 1 and 2 x
        // 1 take 16, 8 and 8 bytes in DXT1.
        const int levelWidth = std::max(1, width >> level), levelHeight = std::max(1, height >> level);
        CompressImageDXT(levelWidth, levelHeight, source, destination, dxt5, highQuality);
        source += size_t(levelWidth) * size_t(levelHeight) * 4;
        destination += size_t((levelWidth + 3) / 4) * size_t((levelHeight + 3) / 4) * (dxt5 ? 16 : 8);
    }
}
