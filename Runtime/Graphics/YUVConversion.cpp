#include "Runtime/Graphics/YUVConversion.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
struct YUVTables
{
    int y[256];
    int vToRed[256];
    int vToGreen[256];
    int uToGreen[256];
    int uToBlue[256];
    UInt8 clampStorage[1024]; // indices -384 to 639
    const UInt8* clamp = clampStorage + 384;

    YUVTables()
    {
        for (int v = 0; v < 256; ++v)
        {
            // Arithmetic shifts: the negative entries round down.
            y[v] = (298 * v - 4768) >> 8;
            vToRed[v] = (409 * v - 52224) >> 8;
            vToGreen[v] = (208 * v - 26496) >> 8;
            uToGreen[v] = (100 * v - 12672) >> 8;
            uToBlue[v] = (516 * v - 65920) >> 8;
        }
        for (int i = -384; i < 640; ++i)
            clampStorage[i + 384] = UInt8(std::clamp(i, 0, 255));
    }
};

const YUVTables& GetYUVTables()
{
    static const YUVTables s_Tables;
    return s_Tables;
}

// The colour bytes (1, 2 and 3) of one ARGB pixel by the tables; alpha is left as it is.
void ConvertPixel(const YUVTables& tables, int luma, int u, int v, UInt8* out)
{
    const int l = tables.y[luma];
    out[1] = tables.clamp[l + tables.vToRed[v]];
    out[2] = tables.clamp[l - tables.uToGreen[u] - tables.vToGreen[v]];
    out[3] = tables.clamp[l + tables.uToBlue[u]];
}

#if defined(__SSE2__)
// ---- Sixteen pixels at once --------------------------------------------------------------------------
//
// The same values as the tables, in 16-bit lanes. Each table entry is floor((a v - b) / 256); taking a
// common factor out of a and b and splitting the offset into a multiple of the divisor and a small
// remainder keeps every intermediate inside a lane without changing a single result:
//   Y           (298 v - 4768) >> 8  = ((149 v + 48) >> 7) - 19
//   V to red    (409 v - 52224) >> 8 = ((256 v x 409) >> 16) - 204
//   V to green  (208 v - 26496) >> 8 = ((13 v + 8) >> 4) - 104
//   U to green  (100 u - 12672) >> 8 = ((25 u + 32) >> 6) - 50
//   U to blue   (516 u - 65920) >> 8 = ((129 u + 32) >> 6) - 258
// The constant parts are gathered in the chroma terms; saturating to bytes is the clamp table.

__m128i ScaledShifted(__m128i value, short factor, short offset, int shift)
{
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(value, _mm_set1_epi16(factor)), _mm_set1_epi16(offset)), shift);
}

// What eight chroma samples add to the luma term of the sixteen pixels they cover, each sample repeated
// for its two pixels: red = luma + red, green = luma - green, blue = luma + blue.
struct ChromaTerms
{
    __m128i red[2], green[2], blue[2]; // pixels 0 to 7, 8 to 15
};

ChromaTerms ChromaTermsOf(const UInt8* uSamples, const UInt8* vSamples)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(uSamples)), zero);
    const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vSamples)), zero);
    const __m128i red =
        _mm_sub_epi16(_mm_mulhi_epu16(_mm_slli_epi16(v, 8), _mm_set1_epi16(409)), _mm_set1_epi16(204 + 19));
    const __m128i green =
        _mm_sub_epi16(_mm_add_epi16(ScaledShifted(u, 25, 32, 6), ScaledShifted(v, 13, 8, 4)),
                      _mm_set1_epi16(50 + 104 - 19));
    const __m128i blue = _mm_sub_epi16(ScaledShifted(u, 129, 32, 6), _mm_set1_epi16(258 + 19));
    return {{_mm_unpacklo_epi16(red, red), _mm_unpackhi_epi16(red, red)},
            {_mm_unpacklo_epi16(green, green), _mm_unpackhi_epi16(green, green)},
            {_mm_unpacklo_epi16(blue, blue), _mm_unpackhi_epi16(blue, blue)}};
}

// Four pixels' colour bytes written over the buffer's, alpha (byte 0) kept.
void StoreKeepingAlpha(UInt8* out, __m128i colour)
{
    __m128i* pixels = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(pixels,
                     _mm_or_si128(_mm_and_si128(_mm_loadu_si128(pixels), _mm_set1_epi32(0xFF)), colour));
}

void ConvertSixteenPixels(const UInt8* luma, const ChromaTerms& chroma, UInt8* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma));
    const __m128i l[2] = {ScaledShifted(_mm_unpacklo_epi8(samples, zero), 149, 48, 7),
                          ScaledShifted(_mm_unpackhi_epi8(samples, zero), 149, 48, 7)};
    const __m128i red =
        _mm_packus_epi16(_mm_add_epi16(l[0], chroma.red[0]), _mm_add_epi16(l[1], chroma.red[1]));
    const __m128i green =
        _mm_packus_epi16(_mm_sub_epi16(l[0], chroma.green[0]), _mm_sub_epi16(l[1], chroma.green[1]));
    const __m128i blue =
        _mm_packus_epi16(_mm_add_epi16(l[0], chroma.blue[0]), _mm_add_epi16(l[1], chroma.blue[1]));
    // Bytes 0 r g b of each pixel.
    const __m128i zeroRedLow = _mm_unpacklo_epi8(zero, red), zeroRedHigh = _mm_unpackhi_epi8(zero, red);
    const __m128i greenBlueLow = _mm_unpacklo_epi8(green, blue),
                  greenBlueHigh = _mm_unpackhi_epi8(green, blue);
    StoreKeepingAlpha(out, _mm_unpacklo_epi16(zeroRedLow, greenBlueLow));
    StoreKeepingAlpha(out + 16, _mm_unpackhi_epi16(zeroRedLow, greenBlueLow));
    StoreKeepingAlpha(out + 32, _mm_unpacklo_epi16(zeroRedHigh, greenBlueHigh));
    StoreKeepingAlpha(out + 48, _mm_unpackhi_epi16(zeroRedHigh, greenBlueHigh));
}
#endif

// The first width pixels of one row, or of two rows that read the same chroma row.
void ConvertRows(const YUVPicture& picture, const UInt8* const luma[2], UInt8* const out[2], int rowCount,
                 const UInt8* uRow, const UInt8* vRow, int width)
{
    const YUVTables& tables = GetYUVTables();
    auto convertPixel = [&](int x)
    {
        const int chroma = (picture.xOffset + x) >> picture.chromaShiftX;
        for (int row = 0; row < rowCount; ++row)
            ConvertPixel(tables, luma[row][x], uRow[chroma], vRow[chroma], out[row] + 4 * x);
    };
    int x = 0;
#if defined(__SSE2__)
    if (picture.chromaShiftX == 1)
    {
        // Blocks start on a pixel whose chroma sample is its own and its right neighbour's.
        if ((picture.xOffset & 1) != 0 && width > 0)
            convertPixel(x++);
        for (; x + 16 <= width; x += 16)
        {
            const int chroma = (picture.xOffset + x) >> 1;
            const ChromaTerms terms = ChromaTermsOf(uRow + chroma, vRow + chroma);
            for (int row = 0; row < rowCount; ++row)
                ConvertSixteenPixels(luma[row] + x, terms, out[row] + 4 * x);
        }
    }
#endif
    for (; x < width; ++x)
        convertPixel(x);
}
} // namespace

void ConvertYUV420ToARGB(const YUVPicture& picture, UInt8* frameBuffer, int bufferWidth, int bufferHeight)
{
    if (frameBuffer == nullptr || picture.y == nullptr || picture.u == nullptr || picture.v == nullptr)
        return;
    const int width = std::min(picture.width, bufferWidth);
    const ptrdiff_t pitch = ptrdiff_t(bufferWidth) * 4;
    // Rows that would land above the buffer's top are left out. Two rows that read the same chroma row
    // are converted in one pass.
    for (int row = std::max(0, picture.height - bufferHeight); row < picture.height;)
    {
        const int planeRow = picture.yOffset + row;
        const int chromaRow = planeRow >> picture.chromaShiftY;
        const int rowCount =
            row + 1 < picture.height && (planeRow + 1) >> picture.chromaShiftY == chromaRow ? 2 : 1;
        const UInt8* luma[2];
        UInt8* out[2];
        for (int i = 0; i < rowCount; ++i)
        {
            luma[i] = picture.y + ptrdiff_t(planeRow + i) * picture.yStride + picture.xOffset;
            out[i] = frameBuffer + (picture.height - 1 - (row + i)) * pitch;
        }
        const ptrdiff_t chromaStart = ptrdiff_t(chromaRow) * picture.chromaStride;
        ConvertRows(picture, luma, out, rowCount, picture.u + chromaStart, picture.v + chromaStart, width);
        row += rowCount;
    }
}
