// Pixel rounding against floorf of the float sum, for every float below 2^29 in magnitude, the edges
// beyond, and the device colour order.
#include "Runtime/Filters/Misc/PixelRounding.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The values among the bit patterns [0, end) taken step by step, and their negations, that round
// otherwise than floorf of the float sum. Where the processor has SSE4.1, floorf is one instruction
// instead of a library call, which halves the time of the walk over every pattern; elsewhere the
// default clone runs.
__attribute__((target_clones("sse4.1", "default"))) UInt64 CountRoundingMismatches(UInt32 end, UInt32 step)
{
    UInt64 mismatches = 0;
    for (UInt32 bits = 0; bits < end; bits += step)
    {
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        mismatches += RoundHalfUpToInt(value) != SInt32(std::floor(value + 0.5f)) ? 1 : 0;
        mismatches += RoundHalfUpToInt(-value) != SInt32(std::floor(-value + 0.5f)) ? 1 : 0;
    }
    return mismatches;
}
} // namespace

TEST(PixelRoundingTests, RoundsLikeFloorOfTheFloatSumForEveryFloatBelowTwoToThe29)
{
    // Every bit pattern of magnitude below 2^29 (0x4E000000), both signs. The unoptimised sanitizer
    // build walks every 61st pattern, which keeps every exponent and many fractions of each.
#ifdef NDEBUG
    const UInt32 step = 1;
#else
    const UInt32 step = 61;
#endif
    EXPECT_EQ(CountRoundingMismatches(0x4E000000u, step), 0u);

    const std::pair<float, SInt32> cases[] = {{2.5f, 3},
                                              {1.5f, 2},
                                              {254.5f, 255},
                                              {2.4999998f, 2},
                                              {-0.5f, 0},
                                              {-1.5f, -1},
                                              {-2.5f, -2},
                                              {-2.6f, -3},
                                              {-0.0f, 0},
                                              {0.49999997f, 1},
                                              {8388609.0f, 8388610},
                                              {-8388609.0f, -8388608},
                                              {-0.50000006f, -1},
                                              {3e9f, std::numeric_limits<SInt32>::max()},
                                              {-3e9f, std::numeric_limits<SInt32>::min()},
                                              {INFINITY, std::numeric_limits<SInt32>::max()},
                                              {-INFINITY, std::numeric_limits<SInt32>::min()},
                                              {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfUpToInt(c.first), c.second) << c.first;
}

TEST(PixelRoundingTests, DeviceColorOrderSwapsRedAndBlueWhenTheDeviceSwizzles)
{
    const bool saved = GetGraphicsCaps().vertexColorsSwizzled;
    const ColorRGBA32 color{0x11, 0x22, 0x33, 0x44};
    for (bool swizzled : {false, true})
    {
        GetGraphicsCaps().vertexColorsSwizzled = swizzled;
        UInt32 word = 0;
        ToDeviceColorOrder(word, color);
        UInt8 bytes[4];
        std::memcpy(bytes, &word, 4);
        const UInt8 expected[4] = {UInt8(swizzled ? 0x33 : 0x11), 0x22, UInt8(swizzled ? 0x11 : 0x33), 0x44};
        EXPECT_EQ(std::memcmp(bytes, expected, 4), 0) << swizzled;
        // In place: the word is its own source.
        UInt32 same;
        std::memcpy(&same, &color, 4);
        ToDeviceColorOrder(same, *reinterpret_cast<const ColorRGBA32*>(&same));
        EXPECT_EQ(same, word);
    }
    GetGraphicsCaps().vertexColorsSwizzled = saved;
}
