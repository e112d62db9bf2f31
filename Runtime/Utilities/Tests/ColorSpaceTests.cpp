/*
 * Compares the float gamma and linear conversions with double-precision reference curves, then
 * checks that GammaToActiveColorSpace follows the process-wide active colour space. The curve
 * tests need no set-up, while the last test changes the global and relies on ActiveColorSpaceReset
 * to restore it.
 */
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// IEC 61966-2-1 reference curves, evaluated independently in double precision.
double ReferenceSrgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double ReferenceLinearToSrgb(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

struct ActiveColorSpaceReset
{
    // Runs on leaving the test by any path, so later tests find the space uninitialized again.
    ~ActiveColorSpaceReset() { SetActiveColorSpace(kUninitializedColorSpace); }
};
} // namespace

TEST(ColorSpace, CurvesFollowSrgbInsideTheUnitRange)
{
    for (int i = 0; i <= 1000; ++i)
    {
        const float v = i / 1000.0f;
        EXPECT_NEAR(GammaToLinearSpace(v), ReferenceSrgbToLinear(v), 1e-6) << v;
        EXPECT_NEAR(LinearToGammaSpace(v), ReferenceLinearToSrgb(v), 1e-4) << v;
    }
}

TEST(ColorSpace, EdgesAndValuesAboveOne)
{
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.04045f), static_cast<float>(0.04045f / 12.92));
    // Above 1 the curve is a plain power: 2^2.4 is about 5.28, where the offset formula would give
    // about 4.95.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0f), static_cast<float>(std::pow(2.0, 2.4)));
    EXPECT_NEAR(LinearToGammaSpace(2.0f), 1.335, 1e-3); // power curve alone above 1
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    // Below 0.0031308 the straight segment applies, giving 0.02584.
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.002f), 0.002f * 12.92f);
}

TEST(ColorSpace, ActiveSpaceConvertsOnlyWhenLinear)
{
    ActiveColorSpaceReset reset;
    const ColorRGBAf color(0.5f, 0.25f, 1.0f, 0.5f);
    // An uninitialized space behaves like gamma: the colour passes through unchanged.
    for (int space : {kUninitializedColorSpace, kGammaColorSpace})
    {
        SetActiveColorSpace(space);
        const ColorRGBAf same = GammaToActiveColorSpace(color);
        EXPECT_EQ(same.r, 0.5f);
        EXPECT_EQ(same.a, 0.5f);
    }
    SetActiveColorSpace(kLinearColorSpace);
    const ColorRGBAf linear = GammaToActiveColorSpace(color);
    EXPECT_FLOAT_EQ(linear.r, GammaToLinearSpace(0.5f));
    EXPECT_FLOAT_EQ(linear.g, GammaToLinearSpace(0.25f));
    EXPECT_FLOAT_EQ(linear.b, 1.0f);
    // Alpha is coverage, not light, so it stays 0.5 while the colour channels are converted.
    EXPECT_EQ(linear.a, 0.5f);
}
