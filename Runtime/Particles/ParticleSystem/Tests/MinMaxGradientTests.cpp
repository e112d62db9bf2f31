/*
 * Checks colour evaluation over time, for a plain gradient and for a value that is a colour, a
 * gradient or a blend of two of either. TwoKeys builds the ramps, Evaluate must give the expected
 * bytes, and the forms filled by InitializeOptimized and BuildOptimized must agree with it. The
 * second argument of the four-state Evaluate is a blend weight where 256 means wholly the maximum;
 * it does not affect the results expected of the single-colour and single-gradient states.
 */
#include "Runtime/Particles/ParticleSystem/MinMaxGradient.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);
const ColorRGBA32 kBlack(0, 0, 0, 255);

// Colour and alpha keys share the times 0 and 1, and the 8-bit alpha becomes a fraction, so 255 is
// stored as 1.0.
GradientNEW TwoKeys(ColorRGBA32 first, ColorRGBA32 second)
{
    GradientNEW gradient;
    const GradientColorKey colors[2] = {{ColorRGBAf(first), 0.0f}, {ColorRGBAf(second), 1.0f}};
    const GradientAlphaKey alphas[2] = {{first.a / 255.0f, 0.0f}, {second.a / 255.0f, 1.0f}};
    gradient.SetKeys(colors, 2, alphas, 2);
    return gradient;
}

TEST(MinMaxGradient, HalfwayBetweenWhiteAndBlackInEitherOrder)
{
    // Half of 255 is 127.5 and the byte expected is 127 whichever way the ramp runs: the fraction
    // is dropped, not rounded up.
    EXPECT_EQ(TwoKeys(kWhite, kBlack).Evaluate(0.5f), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(TwoKeys(kBlack, kWhite).Evaluate(0.5f), ColorRGBA32(127, 127, 127, 255));
}

TEST(MinMaxGradient, CoincidentKeyTimesGiveATwoKeyOptimizedForm)
{
    GradientNEW gradient;
    const GradientColorKey colors[2] = {{ColorRGBAf(1, 0.2f, 0, 1), 0.0f}, {ColorRGBAf(0, 0.9f, 0.5f, 1), 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.1f, 1.0f}};
    gradient.SetKeys(colors, 2, alphas, 2);
    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    EXPECT_EQ(optimized.keyCount, 2);
    // Dividing by 65535 makes t reach both 0 and 1 exactly; the two forms may differ by one byte
    // step in a channel.
    for (UInt32 word = 0; word < 65536; ++word)
    {
        const float t = float(word) / 65535.0f;
        const ColorRGBA32 a = gradient.Evaluate(t), b = optimized.Evaluate(t);
        for (int c = 0; c < 4; ++c)
            ASSERT_LE(std::abs(int(a[c]) - int(b[c])), 1) << word << " " << c;
    }

    // Keys at one time (span 0) divide by 1, not by zero: the first key's colour, at f = 0.
    const GradientColorKey same[2] = {{ColorRGBAf(1, 0, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 0.5f}};
    const GradientAlphaKey opaque[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    gradient.SetKeys(same, 2, opaque, 2);
    EXPECT_EQ(gradient.Evaluate(0.9f), ColorRGBA32(255, 0, 0, 255));
    gradient.InitializeOptimized(optimized);
    EXPECT_EQ(optimized.Evaluate(0.9f), ColorRGBA32(255, 0, 0, 255));
}

TEST(MinMaxGradient, FourStates)
{
    MinMaxGradient gradient;
    EXPECT_EQ(gradient.Evaluate(0.3f, 17), kWhite);
    gradient.maxColor = ColorRGBA32(200, 100, 0, 255);
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxGradient = TwoKeys(kWhite, kBlack);
    gradient.minGradient = TwoKeys(kBlack, kBlack);
    EXPECT_EQ(gradient.Evaluate(0.3f, 17), gradient.maxColor);

    gradient.minMaxState = kMinMaxGradientGradient;
    EXPECT_EQ(gradient.Evaluate(0.5f, 17), ColorRGBA32(127, 127, 127, 255));

    gradient.minMaxState = kMinMaxGradientTwoColors;
    // Weight 128 of 256 is halfway: 200 gives 100, 100 gives 50, and alpha 255 gives 127.5, cut to
    // 127.
    EXPECT_EQ(gradient.Evaluate(0.9f, 128), ColorRGBA32(100, 50, 0, 127));

    gradient.minMaxState = kMinMaxGradientTwoGradients;
    // At time 0 the maximum gradient is white and the minimum black, while alpha is 255 in both
    // and so stays 255.
    EXPECT_EQ(gradient.Evaluate(0.0f, 128), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(gradient.Evaluate(0.0f, 256), kWhite);
    OptimizedMinMaxGradient optimized;
    gradient.BuildOptimized(optimized);
    EXPECT_EQ(optimized.EvaluateTwoGradients(0.0f, 128), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(optimized.EvaluateGradient(1.0f), kBlack);
}
} // namespace
