/*
 * Converts text between UTF-8 and UTF-16 through two core loops that decode one code point at a
 * time and write it in the other encoding. The cores advance the caller's target pointer and
 * return a result code; the public functions size the buffers, turn the pointer into a length and
 * decide which codes count as success. That decision differs between them: an incomplete last
 * sequence passes in the plain UTF-8 conversion but fails in the bounded one.
 */
#include "Runtime/Utilities/UTF8.h"

namespace
{
enum ConversionResult
{
    kConversionOK = 0,
    kSourceExhausted = 1, // an incomplete sequence at the end of the source
    kTargetExhausted = 2, // no room for the next character
    kSourceIllegal = 3    // an ill-formed sequence
};

const UInt32 kReplacementCharacter = 0xFFFD;
const UInt32 kMaxBMP = 0xFFFF;
const UInt32 kMaxUTF16 = 0x10FFFF;
const UInt32 kSurrogateHighStart = 0xD800;
const UInt32 kSurrogateHighEnd = 0xDBFF;
const UInt32 kSurrogateLowStart = 0xDC00;
const UInt32 kSurrogateLowEnd = 0xDFFF;

// Number of bytes that follow a first byte (the 4- and 5-byte forms are always rejected as ill-formed).
inline int TrailingBytesForUTF8(UInt8 first)
{
    if (first < 0xC0)
        return 0;
    if (first < 0xE0)
        return 1;
    if (first < 0xF0)
        return 2;
    if (first < 0xF8)
        return 3;
    if (first < 0xFC)
        return 4;
    return 5;
}

// What the encoding marks add to a sequence of 1 to 6 bytes once its bytes are summed with 6-bit shifts.
const UInt32 kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                    0x03C82080u, 0xFA082080u, 0x82082080u};
// Indexed by the total byte count of a sequence, so entry 1 adds nothing to ASCII and entry 0 is
// unused.
const UInt8 kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// Well-formedness of one sequence of length bytes: continuation bytes 0x80-0xBF, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsLegalUTF8(const UInt8* source, int length)
{
    if (length > 4)
        return false;
    // Only the third and fourth bytes are checked here; the second has a range that depends on the
    // first byte.
    for (int i = length - 1; i >= 2; --i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    if (length >= 2)
    {
        UInt8 second = source[1];
        if (second > 0xBF)
            return false;
        switch (source[0])
        {
        // After E0 and F0 a low second byte would be an overlong form, after ED a high one would
        // be a surrogate, and after F4 a high one would pass U+10FFFF.
        case 0xE0:
            if (second < 0xA0)
                return false;
            break;
        case 0xED:
            if (second > 0x9F)
                return false;
            break;
        case 0xF0:
            if (second < 0x90)
                return false;
            break;
        case 0xF4:
            if (second > 0x8F)
                return false;
            break;
        default:
            if (second < 0x80)
                return false;
        }
    }
    // Continuation bytes standing first get a trailing count of 0 and so arrive as one-byte
    // sequences; they are refused here, as are C0 and C1, which could only start overlong forms.
    if (source[0] >= 0x80 && source[0] < 0xC2)
        return false;
    return source[0] <= 0xF4;
}

ConversionResult ConvertUTF8toUTF16Core(const UInt8* source, const UInt8* sourceEnd, UInt16*& target,
                                        UInt16* targetEnd)
{
    while (source < sourceEnd)
    {
        int trailing = TrailingBytesForUTF8(*source);
        // The first byte counts among those left, hence >=. This comes before the legality check,
        // which would otherwise read past sourceEnd.
        if (trailing >= sourceEnd - source)
            return kSourceExhausted;
        if (!IsLegalUTF8(source, trailing + 1))
            return kSourceIllegal;

        UInt32 ch = 0;
        // Sums the raw bytes, marks included, and removes the marks in one subtraction. E2 82 AC
        // gives 0xE2000 + 0x2080 + 0xAC = 0xE412C; less 0xE2080 that is 0x20AC.
        for (int i = 0; i < trailing; ++i)
            ch = (ch + *source++) << 6;
        ch += *source++;
        ch -= kOffsetsFromUTF8[trailing];

        if (target >= targetEnd)
            return kTargetExhausted;
        if (ch <= kMaxBMP)
            *target++ =
                UInt16((ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd) ? kReplacementCharacter : ch);
        else if (ch > kMaxUTF16)
            *target++ = UInt16(kReplacementCharacter);
        else
        {
            // Both halves must fit before either is written, so the output never ends in half a
            // pair.
            if (target + 1 >= targetEnd)
                return kTargetExhausted;
            // U+1F600 becomes 0xF600: the upper bits 0x3D give D83D, the lower ten bits 0x200 give
            // DE00.
            ch -= 0x10000;
            *target++ = UInt16((ch >> 10) + kSurrogateHighStart);
            *target++ = UInt16((ch & 0x3FF) + kSurrogateLowStart);
        }
    }
    return kConversionOK;
}

ConversionResult ConvertUTF16toUTF8Core(const UInt16* source, const UInt16* sourceEnd, UInt8*& target,
                                        UInt8* targetEnd)
{
    while (source < sourceEnd)
    {
        UInt32 ch = *source;
        int consumed = 1;
        // A high surrogate is joined only with a low one right behind it; otherwise it goes on
        // alone as a three-byte sequence.
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd && source + 1 < sourceEnd)
        {
            UInt32 low = source[1];
            if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
            {
                ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                consumed = 2;
            }
        }

        int bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (targetEnd - target < bytes)
            return kTargetExhausted;
        // Fills from the last byte back, six bits at a time, leaving the top bits for the first
        // byte. U+20AC writes AC, then 82, and the remaining 2 joins mark E0 as E2.
        for (int i = bytes - 1; i > 0; --i)
        {
            target[i] = UInt8((ch & 0x3F) | 0x80);
            ch >>= 6;
        }
        target[0] = UInt8(ch | kFirstByteMark[bytes]);
        target += bytes;
        source += consumed;
    }
    return kConversionOK;
}
} // namespace

bool ConvertUTF8toUTF16(const char* source, size_t byteCount, UInt16* output, size_t& unitCount)
{
    const UInt8* begin = reinterpret_cast<const UInt8*>(source);
    UInt16* target = output;
    ConversionResult result = ConvertUTF8toUTF16Core(begin, begin + byteCount, target, output + byteCount);
    // kSourceExhausted is left out on purpose of this test: the units before the cut sequence are
    // kept and reported.
    if (result == kSourceIllegal || result == kTargetExhausted)
    {
        unitCount = 0;
        return false;
    }
    unitCount = size_t(target - output);
    return true;
}

bool ConvertUTF8toUTF16(const EngineString& source, dynamic_array<UInt16>& output)
{
    // One unit per source byte is enough room; the second resize cuts the array to what was
    // written, or to nothing on failure.
    output.resize_uninitialized(source.size());
    size_t units = 0;
    bool converted = ConvertUTF8toUTF16(source.data(), source.size(), output.data(), units);
    output.resize_uninitialized(units);
    return converted;
}

bool ConvertUTF16toUTF8(const UInt16* source, size_t unitCount, EngineString& output)
{
    // Four bytes per unit is an upper bound, since a lone unit needs at most three and a pair four
    // in total.
    output.resize(unitCount * 4);
    UInt8* begin = reinterpret_cast<UInt8*>(output.data());
    UInt8* target = begin;
    ConversionResult result =
        ConvertUTF16toUTF8Core(source, source + unitCount, target, begin + output.size());
    output.resize(result == kConversionOK ? size_t(target - begin) : 0);
    return result == kConversionOK;
}

bool ConvertUTF8toUTF16Bounded(const char* source, size_t byteCount, UInt16* output, size_t outputLength,
                               size_t& unitCount)
{
    const UInt8* begin = reinterpret_cast<const UInt8*>(source);
    UInt16* target = output;
    ConversionResult result = ConvertUTF8toUTF16Core(begin, begin + byteCount, target, output + outputLength);
    // Any code but kConversionOK gives length 0, though units may already have been written to
    // output.
    unitCount = result == kConversionOK ? size_t(target - output) : 0;
    return result == kConversionOK;
}
