#pragma once
// Engine version strings ("4.1.3f3": major.minor.patch, a release letter and a build number) packed
// into numbers that compare in release order, one decimal digit per 4-bit field:
//   bits 28-31 major tens, 24-27 major units, 20-23 minor, 16-19 patch, 12-15 release letter,
//   8-11, 4-7, 0-3 the build number's hundreds, tens and units.
// Release letters: 'd' 2, 'a' 4, 'b' 6, 'f' 8 and 'r' 8 (either case; any other letter 0); a text
// that ends before its letter counts as 'r'.

#include "Runtime/Utilities/BaseTypes.h"

namespace VersionNumbersDetail
{
constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr UInt32 ReleaseLetterCode(char letter)
{
    switch (letter)
    {
    case 'd':
    case 'D':
        return 2;
    case 'a':
    case 'A':
        return 4;
    case 'b':
    case 'B':
        return 6;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
        return 8;
    default:
        return 0;
    }
}
// One decimal digit into its 4-bit field; characters that are no digits must not spill into the
// neighbouring fields.
constexpr UInt32 DecimalDigit(int value)
{
    return UInt32(value % 10) & 0xF;
}
} // namespace VersionNumbersDetail

constexpr UInt32 GetNumericVersion(const char* text)
{
    using namespace VersionNumbersDetail;
    if (text == nullptr || text[0] == 0)
        return 0;

    const char* p = text;
    int major = *p++ - '0';
    if (IsDigit(*p))
        major = major * 10 + (*p++ - '0');
    int minor = 0;
    int patch = 0;
    if (p[0] == '.' && p[1] != 0)
    {
        minor = p[1] - '0';
        p += 2;
        if (p[0] == '.' && p[1] != 0)
        {
            patch = p[1] - '0';
            p += 2;
        }
    }
    char letter = 'r';
    int build = 0;
    if (*p != 0)
    {
        letter = *p++;
        for (int i = 0; i < 3 && *p != 0; ++i)
            build = build * 10 + (*p++ - '0');
    }

    return DecimalDigit(major / 10) << 28 | DecimalDigit(major) << 24 | DecimalDigit(minor) << 20 |
           DecimalDigit(patch) << 16 | ReleaseLetterCode(letter) << 12 | DecimalDigit(build / 100) << 8 |
           DecimalDigit(build / 10) << 4 | DecimalDigit(build);
}
