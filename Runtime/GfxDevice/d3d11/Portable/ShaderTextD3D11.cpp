#include "Runtime/GfxDevice/d3d11/Portable/ShaderTextD3D11.h"

#include <cstring>

namespace
{
struct ProfileHeader
{
    const char* prefix; // compared from the second character on: the stage letter is not checked here
    size_t skipped;     // characters before the letters: the profile name and its separator
    int programLevel;
    bool featureLevel9; // the header is recognised only on devices of this kind
};

const ProfileHeader kProfileHeaders[] = {
    {"s_dx11", 7, 4, false},
    {"s_4_0", 6, 4, false},
    {"s_5_0", 6, 5, false},
    {"s_4_0_level_9_", 17, 3, true},
};

// The last letter that can begin a pair: codes up to the backquote, read as signed, are skipped.
bool IsSkippedBetweenPairs(char c)
{
    return static_cast<signed char>(c) <= 96;
}
} // namespace

int DecodeShaderText(const char* text, size_t length, bool featureLevel9, dynamic_array<UInt8>& outBytes)
{
    int level = 0;
    size_t position = 0;
    for (const ProfileHeader& header : kProfileHeaders)
    {
        const size_t prefixLength = std::strlen(header.prefix);
        if (header.featureLevel9 == featureLevel9 && length > prefixLength &&
            std::memcmp(text + 1, header.prefix, prefixLength) == 0)
        {
            level = header.programLevel;
            position = header.skipped < length ? header.skipped : length;
            break;
        }
    }

    outBytes.clear();
    outBytes.reserve((length - position) / 2);
    while (position < length)
    {
        if (IsSkippedBetweenPairs(text[position]))
        {
            ++position;
            continue;
        }
        if (position + 1 >= length)
            break;
        const int first = static_cast<unsigned char>(text[position]);
        const int second = static_cast<unsigned char>(text[position + 1]);
        outBytes.push_back(UInt8((16 * first + second - 113) & 0xFF));
        position += 2;
    }
    return level;
}
