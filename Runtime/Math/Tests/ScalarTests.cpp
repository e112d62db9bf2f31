// Scalar helpers, colours and rectangles.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// NaN compares unequal even to itself, so a test that expects it back has to use std::isnan.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One row of the float-to-integer tables shared by the byte, word and RoundHalfUp tests.
struct FloatToIntCase
{
    float input;
    int expected;
};

TEST(NormalizedToByte, ClampsScalesAndRoundsHalfUp)
{
    // The value is scaled by 255, then half is added and the fraction dropped: 0.25 gives 63.75 +
    // 0.5 and so 64, while 0.998 gives 254.49 + 0.5 and so 254. NaN of either sign ends at 0, and
    // the infinities go to the nearest end.
    const FloatToIntCase cases[] = {
        {0.0f, 0},     {0.25f, 64}, {0.5f, 128},      {1.0f, 255},     {1.0f / 255.0f, 1},
        {0.998f, 254}, {2.0f, 255}, {-0.0f, 0},       {-1.0f, 0},      {-1e-30f, 0},
        {kNaN, 0},     {-kNaN, 0},  {kInfinity, 255}, {-kInfinity, 0},
    };
    for (const FloatToIntCase& c : cases)
        EXPECT_EQ(NormalizedToByte(c.input), c.expected) << "input " << c.input;
}

TEST(NormalizedToWord, ClampsScalesAndRoundsHalfUp)
{
    // The same steps with 65535: 0.5 gives 32767.5, which rounds up to 32768.
    const FloatToIntCase cases[] = {
        {0.0f, 0}, {0.5f, 32768}, {1.0f, 65535}, {0.25f, 16384}, {3.0f, 65535}, {-0.5f, 0}, {kNaN, 0},
    };
    for (const FloatToIntCase& c : cases)
        EXPECT_EQ(NormalizedToWord(c.input), UInt32(c.expected)) << "input " << c.input;
}

TEST(RoundHalfUp, AddsHalfInSinglePrecisionThenTruncatesTowardZero)
{
    // Dropping the fraction moves negative sums toward zero: -2.7 + 0.5 = -2.2 gives -2, and -0.7
    // + 0.5 = -0.2 gives 0. This suits non-negative input; RoundfToInt below is the one that
    // handles negatives evenly.
    const FloatToIntCase cases[] = {
        {2.5f, 3},  {0.49999997f, 1}, // the sum 0.99999997 rounds to 1.0f before the truncation
        {-0.3f, 0}, {-0.7f, 0},       {-2.7f, -2}, {0.0f, 0}, {1.4f, 1}, {254.5f, 255},
    };
    for (const FloatToIntCase& c : cases)
        EXPECT_EQ(RoundHalfUp(c.input), c.expected) << "input " << c.input;
}

TEST(ScalarRounding, RoundFloorAndCeilToInt)
{
    const int kLowest = std::numeric_limits<int>::min();
    struct Case
    {
        float input;
        int round, floor, ceil;
    };
    // Halves go up, so -1.5 rounds to -1 and -0.5 to 0. Near 8388608, which is 2 to the 23rd,
    // floats are still 0.5 apart just below it, so -8388607.5 is the largest magnitude with a
    // half. The last row is the lowest int, which a float holds exactly.
    const Case cases[] = {
        {2.5f, 3, 2, 3},
        {-0.5f, 0, -1, 0},
        {-1.5f, -1, -2, -1},
        {-0.1f, 0, -1, 0},
        {7.0f, 7, 7, 7},
        {-3.0f, -3, -3, -3},
        {-0.0f, 0, 0, 0},
        {-8388607.5f, -8388607, -8388608, -8388607},
        {16777216.0f, 16777216, 16777216, 16777216},
        {-2147483648.0f, kLowest, kLowest, kLowest},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RoundfToInt(c.input), c.round) << c.input;
        EXPECT_EQ(FloorfToInt(c.input), c.floor) << c.input;
        EXPECT_EQ(CeilfToInt(c.input), c.ceil) << c.input;
    }
}

// A number from outside (a peer's double) becomes an int toward zero, NaN 0, past the range its nearest end.
TEST(ScalarRounding, DoublesTruncateToSaturatedInts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A plain cast of NaN, infinity or 2147483648.0 to int is undefined in C++. The fraction goes
    // first, so 2147483647.9 is still in range and gives 2147483647.
    const struct
    {
        double value;
        int expected;
    } cases[] = {{80.7, 80},
                 {-80.7, -80},
                 {nan, 0},
                 {inf, std::numeric_limits<int>::max()},
                 {-inf, std::numeric_limits<int>::min()},
                 {-9.94646e86, std::numeric_limits<int>::min()},
                 {2147483647.9, 2147483647},
                 {2147483648.0, std::numeric_limits<int>::max()},
                 {-2147483648.9, std::numeric_limits<int>::min()}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, TruncateToIntSaturated(c.value)) << c.value;
}

TEST(ScalarHelpers, Clamp01KeepsNaNAndClampsTheRest)
{
    EXPECT_EQ(Clamp01(-1.0f), 0.0f);
    EXPECT_EQ(Clamp01(2.0f), 1.0f);
    EXPECT_EQ(Clamp01(0.3f), 0.3f);
    // Unlike NormalizedToByte, which turns NaN into 0, this clamp passes it on to the caller.
    EXPECT_TRUE(std::isnan(Clamp01(kNaN)));
    EXPECT_EQ(Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Clamp(-5, 0, 3), 0);
}

TEST(ScalarHelpers, MoveTowardsNeverOvershoots)
{
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The remaining distance of 2 is less than the step of 3, so the result is exactly the target.
    EXPECT_EQ(MoveTowards(0.0f, 2.0f, 3.0f), 2.0f);
    EXPECT_EQ(MoveTowards(10.0f, 0.0f, 3.0f), 7.0f);
    EXPECT_EQ(MoveTowards(1.0f, 0.5f, 3.0f), 0.5f);
}

TEST(ScalarHelpers, InverseSqrtOrZeroAndApproximateComparison)
{
    // Zero gives zero here, where a plain 1 / sqrt would give infinity.
    EXPECT_EQ(InverseSqrtOrZero(0.0f), 0.0f);
    EXPECT_EQ(InverseSqrtOrZero(4.0f), 0.5f);
    EXPECT_TRUE(ApproximatelyEqual(1.0f, 1.0f + 0.0000005f, 0.000001f));
    EXPECT_FALSE(ApproximatelyEqual(1.0f, 1.00001f, 0.000001f));
    EXPECT_FALSE(ApproximatelyEqual(0.0f, 0.5f, 0.5f)); // strict
}

TEST(Color, FloatToBytesChannelByChannel)
{
    ColorRGBA32 c = ColorRGBAf(1.0f, 0.5f, kNaN, -1.0f);
    EXPECT_EQ(c, ColorRGBA32(255, 128, 0, 0));

    // Bytes are divided by 255, so 128 becomes about 0.502 and not the 0.5 it was made from. Only
    // the trip from byte to float and back is exact.
    ColorRGBAf back = ColorRGBA32(255, 0, 51, 128);
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 0.0f);
    EXPECT_EQ(back.b, 51.0f / 255.0f);
    EXPECT_EQ(back.a, 128.0f / 255.0f);

    // Every byte survives the trip to float and back.
    for (int v = 0; v < 256; ++v)
    {
        // As 255 is odd, v and 255 - v always differ, so swapping neighbouring channels would
        // show.
        ColorRGBA32 original(UInt8(v), UInt8(255 - v), UInt8(v), UInt8(255 - v));
        EXPECT_EQ(ColorRGBA32(ColorRGBAf(original)), original) << v;
    }
}

TEST(Color, BytesAreRGBAInMemoryOrder)
{
    ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    // Red is the first byte in memory, which on a little-endian machine is the lowest byte of the
    // integer.
    EXPECT_EQ(c.AsUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32::FromUInt32(0x44332211u), c);
}

TEST(Rect, ClampIntersectsAndNeverGoesNegative)
{
    struct Case
    {
        Rectf rect, other, expected;
    };
    // The result starts at the larger of the two origins and ends at the smaller of the two far
    // edges. For the disjoint pair x starts at 5 and ends at 1, so the width of -4 becomes 0 while
    // the origin stays at (5, 6).
    const Case cases[] = {
        {Rectf(0, 0, 10, 10), Rectf(5, 5, 10, 10), Rectf(5, 5, 5, 5)},      // overlap
        {Rectf(2, 3, 4, 5), Rectf(0, 0, 100, 100), Rectf(2, 3, 4, 5)},      // inside
        {Rectf(0, 0, 100, 100), Rectf(2, 3, 4, 5), Rectf(2, 3, 4, 5)},      // contains
        {Rectf(0, 0, 1, 1), Rectf(5, 6, 1, 1), Rectf(5, 6, 0, 0)},          // disjoint
        {Rectf(0, 0, 2, 2), Rectf(2, -1, 3, 1), Rectf(2, 0, 0, 0)},         // touching corners
        {Rectf(-5, -5, 10, 3), Rectf(-1, -10, 2, 20), Rectf(-1, -5, 2, 3)}, // crossing strips
    };
    for (const Case& c : cases)
    {
        // Clamp changes the rectangle in place, so it works on a copy of the constant case.
        Rectf r = c.rect;
        r.Clamp(c.other);
        EXPECT_EQ(r, c.expected) << r.x << " " << r.y << " " << r.width << " " << r.height;
    }

    Rectf cleared(1, 2, 3, 4);
    cleared.Reset();
    EXPECT_EQ(cleared, Rectf(0, 0, 0, 0));
}
} // namespace
