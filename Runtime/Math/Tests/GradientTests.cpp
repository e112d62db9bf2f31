/*
 * Tests for GradientNEW, which keeps colour keys and alpha keys as two separately timed lists
 * sharing one array of slots: slot i holds the colour of colour key i and the alpha of alpha key
 * i. Float keys go in through the setters, are clamped and rounded to 16-bit times and 8-bit
 * channels, and are then read back slot by slot or sampled with Evaluate. The last two tests
 * flatten a gradient into an OptimizedGradient, whose single sorted time list serves colour and
 * alpha together. No gradient is shared between tests, so they can run in any order.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

namespace
{
// The alpha of 1 does not reach the slots: EqualTimesKeepTheirOrder sets four of these keys and
// still reads alpha 0 in slots 2 and 3.
GradientColorKey ColorKey(float r, float g, float b, float time)
{
    return GradientColorKey{ColorRGBAf(r, g, b, 1.0f), time};
}

::testing::AssertionResult SameColor(ColorRGBA32 actual, ColorRGBA32 expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // Cast to int so that the channels print as numbers; a byte-sized channel would be streamed as
    // a character.
    return ::testing::AssertionFailure()
           << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", " << int(actual.a)
           << ") instead of (" << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b)
           << ", " << int(expected.a) << ")";
}
} // namespace

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    GradientNEW gradient;
    EXPECT_EQ(2, gradient.GetNumColorKeys());
    EXPECT_EQ(2, gradient.GetNumAlphaKeys());
    EXPECT_EQ(0, gradient.GetColorTime(0));
    EXPECT_EQ(65535, gradient.GetColorTime(1));
    EXPECT_EQ(65535, gradient.GetAlphaTime(1));
    for (int i = 2; i < GradientNEW::kMaxNumKeys; ++i)
        EXPECT_TRUE(SameColor(gradient.GetKey(i), ColorRGBA32(0, 0, 0, 0))) << i;
    // Times outside 0 to 1 take the value at the nearer end.
    for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 7.0f})
        EXPECT_TRUE(SameColor(gradient.Evaluate(t), ColorRGBA32(255, 255, 255, 255))) << t;
}

TEST(Gradient, ColorKeysAreSortedWithoutMovingAlpha)
{
    GradientNEW gradient;
    GradientAlphaKey alphas[3] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    // Alpha goes in first so that the colour sort has something to disturb. Red 0.8 arrives in
    // slot 0 and must end in slot 2, while slot 0 keeps alpha 0.
    gradient.SetAlphaKeys(alphas, 3);
    GradientColorKey colors[3] = {ColorKey(0.8f, 0, 0, 0.8f), ColorKey(0.2f, 0, 0, 0.2f),
                                  ColorKey(0.5f, 0, 0, 0.5f)};
    gradient.SetColorKeys(colors, 3);

    ASSERT_EQ(3, gradient.GetNumColorKeys());
    const UInt32 expectedTimes[3] = {NormalizedToWord(0.2f), NormalizedToWord(0.5f), NormalizedToWord(0.8f)};
    const UInt8 expectedReds[3] = {NormalizedToByte(0.2f), NormalizedToByte(0.5f), NormalizedToByte(0.8f)};
    const UInt8 expectedAlphas[3] = {0, 128, 255};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expectedTimes[i], gradient.GetColorTime(i)) << i;
        EXPECT_EQ(expectedReds[i], gradient.GetKey(i).r) << i;
        EXPECT_EQ(expectedAlphas[i], gradient.GetKey(i).a) << i;
    }
}

TEST(Gradient, EqualTimesKeepTheirOrder)
{
    GradientNEW gradient;
    GradientColorKey colors[4] = {ColorKey(1, 0, 0, 0.5f), ColorKey(0, 1, 0, 0.1f), ColorKey(0, 0, 1, 0.5f),
                                  ColorKey(1, 1, 1, 0.1f)};
    gradient.SetColorKeys(colors, 4);
    // A stable sort gives green, white (both at 0.1), red, blue (both at 0.5). The alphas belong
    // to the slots: the two default alpha keys fill slots 0 and 1 with 255, and slots 2 and 3 have
    // no alpha key, so they read 0.
    EXPECT_TRUE(SameColor(gradient.GetKey(0), ColorRGBA32(0, 255, 0, 255)));
    EXPECT_TRUE(SameColor(gradient.GetKey(1), ColorRGBA32(255, 255, 255, 255)));
    EXPECT_TRUE(SameColor(gradient.GetKey(2), ColorRGBA32(255, 0, 0, 0)));
    EXPECT_TRUE(SameColor(gradient.GetKey(3), ColorRGBA32(0, 0, 255, 0)));
}

TEST(Gradient, AtMostEightKeysAreTaken)
{
    GradientColorKey colors[10];
    GradientAlphaKey alphas[10];
    for (int i = 0; i < 10; ++i)
    {
        // The times rise by 0.1, so keeping the first eight inputs leaves 0.7 as the last time;
        // 0.8 and 0.9 are dropped.
        colors[i] = ColorKey(0, 0, 0, i / 10.0f);
        alphas[i] = GradientAlphaKey{1.0f, i / 10.0f};
    }
    GradientNEW gradient;
    gradient.SetKeys(colors, 10, alphas, 10);
    EXPECT_EQ(8, gradient.GetNumColorKeys());
    EXPECT_EQ(8, gradient.GetNumAlphaKeys());
    EXPECT_EQ(NormalizedToWord(0.7f), gradient.GetColorTime(7));
    EXPECT_EQ(NormalizedToWord(0.7f), gradient.GetAlphaTime(7));
}

TEST(Gradient, FewerThanTwoKeysMakeAConstant)
{
    GradientNEW gradient;
    GradientAlphaKey alpha = {0.25f, 0.6f};
    // A lone key is spread over two slots at times 0 and 65535, and its own time (0.6 here, 0.3
    // for the colour) is discarded. Alpha 0.25 is 63.75 of 255 and rounds to 64.
    gradient.SetAlphaKeys(&alpha, 1);
    GradientColorKey color = ColorKey(0.5f, 0.0f, 1.0f, 0.3f);
    gradient.SetColorKeys(&color, 1);

    EXPECT_EQ(2, gradient.GetNumColorKeys());
    EXPECT_EQ(2, gradient.GetNumAlphaKeys());
    const ColorRGBA32 expected(128, 0, 255, 64);
    EXPECT_TRUE(SameColor(gradient.GetKey(0), expected));
    EXPECT_TRUE(SameColor(gradient.GetKey(1), expected)); // key0's alpha copied too
    EXPECT_EQ(0, gradient.GetColorTime(0));
    EXPECT_EQ(65535, gradient.GetColorTime(1));
    EXPECT_EQ(0, gradient.GetAlphaTime(0));
    EXPECT_EQ(65535, gradient.GetAlphaTime(1));
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_TRUE(SameColor(gradient.Evaluate(t), expected)) << t;

    // No keys at all (or a negative count) leaves key 0 as it was and spreads it.
    gradient.SetColorKeys(nullptr, 0);
    // The pointer is valid this time, so it is the count that has to be checked, not just the
    // pointer.
    gradient.SetAlphaKeys(&alpha, -3);
    EXPECT_TRUE(SameColor(gradient.Evaluate(0.5f), expected));
}

TEST(Gradient, KeyEncoding)
{
    struct Case
    {
        float value;
        UInt16 time;
        UInt8 channel;
    };
    const Case cases[] = {
        {1.2f, 65535, 255}, {-0.1f, 0, 0}, {0.5f, 32768, 128}, {1.0f, 65535, 255}, {0.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        GradientNEW gradient;
        // Two keys are needed, because a single key would have its time replaced by 0. The second
        // time, 2.0, clamps to 65535; for the values 1.2 and 1.0 that is a tie, and the stable
        // sort keeps the tested key in slot 0.
        GradientColorKey keys[2] = {ColorKey(c.value, 0, 0, c.value), ColorKey(0, 0, 0, 2.0f)};
        gradient.SetColorKeys(keys, 2);
        EXPECT_EQ(c.time, gradient.GetColorTime(0)) << c.value;
        EXPECT_EQ(c.channel, gradient.GetKey(0).r) << c.value;
    }
}

TEST(Gradient, EvaluateInterpolatesColourAndAlphaSeparately)
{
    GradientNEW gradient;
    GradientColorKey colors[2] = {ColorKey(0, 0, 0, 0.25f), ColorKey(1, 0.5f, 1, 0.75f)};
    GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    gradient.SetKeys(colors, 2, alphas, 2);

    struct Case
    {
        float time;
        ColorRGBA32 expected;
    };
    // Worked for 0.5: both fractions are 128 of 256, so red is 255 * 128 / 256 = 127.5, cut to
    // 127, and green, whose end value 0.5 is stored as 128, gives 64. At 0.75 the alpha is 255 -
    // 255 * 191 / 256 = 64.7, cut to 64.
    const Case cases[] = {
        {-5.0f, ColorRGBA32(0, 0, 0, 255)},      // before the first colour key: its value
        {0.25f, ColorRGBA32(0, 0, 0, 191)},      // alpha 255 - 64
        {0.5f, ColorRGBA32(127, 64, 127, 127)},  // fraction 128 of 256; falling alpha wraps correctly
        {0.75f, ColorRGBA32(255, 128, 255, 64)}, // alpha fraction 191
        {1.0f, ColorRGBA32(255, 128, 255, 0)},   // after the last colour key: its value
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameColor(gradient.Evaluate(c.time), c.expected)) << c.time;
}

TEST(Gradient, LerpColor32Endpoints)
{
    const ColorRGBA32 a(10, 200, 0, 255);
    const ColorRGBA32 b(250, 0, 255, 1);
    // The fraction runs from 0 to 256, not 255, so that 256 yields the second colour exactly. At
    // 128 red is 10 + 240 / 2 = 130 and blue is 127.5 cut to 127.
    EXPECT_TRUE(SameColor(LerpColor32(a, b, 0), a));
    EXPECT_TRUE(SameColor(LerpColor32(a, b, 256), b));
    EXPECT_TRUE(SameColor(LerpColor32(b, a, 256), a));
    EXPECT_TRUE(SameColor(LerpColor32(a, b, 128), ColorRGBA32(130, 100, 127, 128)));
}

TEST(Gradient, OptimizedFormMergesKeyTimes)
{
    GradientNEW gradient;
    GradientColorKey colors[2] = {ColorKey(0, 0, 0, 0.0f), ColorKey(1, 1, 1, 1.0f)};
    // 32768 / 65535 is chosen to encode back to exactly 32768. No colour key lies there, so the
    // merged entry must take an interpolated colour and the alpha key's own 0.
    GradientAlphaKey alphas[3] = {{1.0f, 0.0f}, {0.0f, 32768 / 65535.0f}, {1.0f, 1.0f}};
    gradient.SetKeys(colors, 2, alphas, 3);

    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    ASSERT_EQ(3, optimized.keyCount);
    const UInt32 expectedTimes[3] = {0, 32768, 65535};
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(expectedTimes[j], optimized.times[j]) << j;
        EXPECT_TRUE(SameColor(optimized.colors[j], gradient.Evaluate(expectedTimes[j] / 65535.0f))) << j;
    }
    // Entry j holds the rounded-up reciprocal, scaled by 2^24, of the span from entry j - 1 to j.
    // Both spans here give 512 + 1 = 513.
    EXPECT_EQ(0x1000000u / 32768u + 1u, optimized.invSpans[1]);
    EXPECT_EQ(0x1000000u / 32767u + 1u, optimized.invSpans[2]);
    EXPECT_TRUE(SameColor(optimized.colors[1], ColorRGBA32(127, 127, 127, 0)));
}

TEST(Gradient, OptimizedFormOfUnsortedDuplicates)
{
    // Times 0.5 twice among the colour keys and once among the alpha keys: one entry survives.
    GradientNEW gradient;
    GradientColorKey colors[3] = {ColorKey(0, 0, 0, 0.5f), ColorKey(1, 1, 1, 0.5f), ColorKey(1, 1, 1, 0.9f)};
    GradientAlphaKey alphas[3] = {{1.0f, 0.5f}, {1.0f, 0.1f}, {1.0f, 0.9f}};
    gradient.SetKeys(colors, 3, alphas, 3);

    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    // Sorted, the colour times are 0.5, 0.5, 0.9 and the alpha times 0.1, 0.5, 0.9, so six keys
    // merge into three entries.
    ASSERT_EQ(3, optimized.keyCount);
    EXPECT_EQ(NormalizedToWord(0.1f), optimized.times[0]);
    EXPECT_EQ(NormalizedToWord(0.5f), optimized.times[1]);
    EXPECT_EQ(NormalizedToWord(0.9f), optimized.times[2]);
}
