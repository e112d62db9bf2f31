/*
 * Tests the two polynomial forms of a keyframe curve and the MinMaxCurve that selects between them
 * and plain keyframe evaluation. Random curves come from seeded generators, so a failing case
 * recurs on each run. Point values are compared with the keyframe curve itself, integrals with a
 * Python reference, and ranges with dense sampling. The order of calls matters throughout: Build
 * first, then Integrate or DoubleIntegrate, and only then the matching evaluation or range query.
 * On a MinMaxCurve the polynomials are rebuilt, and isOptimized set from the result, before
 * Evaluate is expected to use them.
 */
#include "Runtime/Particles/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleTestSupport.h"

#include <cmath>

namespace
{
// A random curve of `keys` keys over [first, last], spaced at least 0.05 apart, one slope per key.
AnimationCurve RandomCurve(TestRandom& random, int keys, float first, float last)
{
    AnimationCurve curve;
    for (int k = 0; k < keys; ++k)
    {
        // A single key sits at first, which also avoids dividing by keys - 1 = 0.
        const float t = keys == 1 ? first : first + (last - first) * float(k) / float(keys - 1);
        // The end keys stay exactly on first and last, because the optimized form needs curves
        // that span 0 to 1. Two inner neighbours can drift together by at most 0.6 * span / keys,
        // less than their gap of span / (keys - 1), so the keys stay in ascending order.
        const float jitter = (k == 0 || k == keys - 1) ? 0.0f : random.Next(-0.3f, 0.3f) * (last - first) / float(keys);
        const float slope = random.Next(-4, 4);
        curve.GetKeys().push_back({t + jitter, random.Next(-3, 3), slope, slope});
    }
    // The keys were pushed straight into the array, so cached evaluation state is dropped before
    // the curve is used.
    curve.InvalidateCache();
    return curve;
}

TEST(PolynomialCurve, OptimizedFormEqualsTheKeyframeCurve)
{
    TestRandom random(1);
    for (int c = 0; c < 300; ++c)
    {
        // Cycles through one, two and three keys, the counts used here for the optimized form.
        // From the c in a failure message the key count follows: c = 7 gives 1 + 7 % 3 = 2 keys.
        const int keys = 1 + c % 3;
        AnimationCurve curve = RandomCurve(random, keys, 0.0f, 1.0f);
        OptimizedPolynomialCurve polynomial;
        // The second argument scales the values, so 1 keeps them comparable with the unscaled
        // keyframe curve.
        ASSERT_TRUE(polynomial.Build(curve, 1.0f));
        for (int i = 0; i <= 100; ++i)
        {
            const float t = float(i) / 100.0f;
            ASSERT_NEAR(polynomial.Evaluate(t), curve.Evaluate(t), 1e-5f) << c << " " << t;
        }
    }
}

TEST(PolynomialCurve, IntegralsMatchScipy)
{
    TestRandom random(2);
    const std::vector<float> xs = {0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 0.95f, 1.0f};
    std::vector<PolynomialCurve> once, twice;
    std::vector<OptimizedPolynomialCurve> optimizedOnce, optimizedTwice;
    std::string input;
    for (int c = 0; c < 60; ++c)
    {
        AnimationCurve curve;
        // Below 20 the curves fit both forms, so both can be compared with the reference; the same
        // bound guards the optimized checks further down.
        if (c < 20)
            curve = RandomCurve(random, 1 + c % 3, 0.0f, 1.0f); // the optimized form too
        else
        {
            // Up to eight segments, with leading and trailing constants.
            const float first = c % 2 == 0 ? 0.0f : random.Next(0.05f, 0.3f);
            // The choice by c reaches the segment limit: c = 23 gives 2 + 23 % 6 = 7 keys, hence
            // six inner segments, and since 23 is odd and not divisible by 3 it also gets a
            // leading and a trailing constant, eight in all.
            const float last = c % 3 == 0 ? 1.0f : random.Next(0.7f, 0.95f);
            curve = RandomCurve(random, 2 + c % 6, first, last);
        }
        ASSERT_TRUE(PolynomialCurve::IsValid(curve)) << c;
        PolynomialCurve p;
        ASSERT_TRUE(p.Build(curve, 1.0f));
        // Integration rewrites the polynomial in place, so each kind of integral starts from its
        // own copy of the freshly built curve.
        once.push_back(p);
        twice.push_back(p);
        once.back().Integrate();
        twice.back().DoubleIntegrate();
        OptimizedPolynomialCurve o;
        // The result is not asserted because curves from 20 on may have no optimized form. An
        // entry is pushed regardless, so that index c means the same curve in all four vectors.
        o.Build(curve, 1.0f);
        optimizedOnce.push_back(o);
        optimizedTwice.push_back(o);
        optimizedOnce.back().Integrate();
        optimizedTwice.back().DoubleIntegrate();
        input += CurveLine(curve, xs);
    }
    const std::vector<std::string> reference = RunParticleReference("integrals", input);
    ASSERT_EQ(reference.size(), once.size());
    for (size_t c = 0; c < once.size(); ++c)
    {
        // Each reference line answers the input line of the same index with a pair of numbers per
        // time, the single and then the double integral, so xs must be walked in the order
        // CurveLine wrote it.
        std::istringstream line(reference[c]);
        for (float x : xs)
        {
            double single, twofold;
            line >> single >> twofold;
            EXPECT_NEAR(once[c].EvaluateIntegrated(x), single, 1e-4) << c << " " << x;
            EXPECT_NEAR(twice[c].EvaluateDoubleIntegrated(x), twofold, 1e-4) << c << " " << x;
            if (c < 20)
            {
                EXPECT_NEAR(optimizedOnce[c].EvaluateIntegrated(x), single, 1e-4) << c << " " << x;
                EXPECT_NEAR(optimizedTwice[c].EvaluateDoubleIntegrated(x), twofold, 1e-4) << c << " " << x;
            }
        }
        // The ranges start at the value at 0 and hold every sample.
        const CurveRange r1 = once[c].FindMinMaxIntegrated();
        const CurveRange r2 = twice[c].FindMinMaxDoubleIntegrated();
        EXPECT_TRUE(r1.first <= 0 && r1.second >= 0 && r2.first <= 0 && r2.second >= 0);
        for (int i = 0; i <= 200; ++i)
        {
            const float t = float(i) / 200.0f;
            // The slack of 1e-5 absorbs rounding between the range search and the evaluation.
            EXPECT_GE(once[c].EvaluateIntegrated(t), r1.first - 1e-5f) << c << " " << t;
            EXPECT_LE(once[c].EvaluateIntegrated(t), r1.second + 1e-5f) << c << " " << t;
        }
        if (c < 20)
        {
            const CurveRange o1 = optimizedOnce[c].FindMinMaxIntegrated();
            for (int i = 0; i <= 200; ++i)
            {
                const float t = float(i) / 200.0f;
                EXPECT_GE(optimizedOnce[c].EvaluateIntegrated(t), o1.first - 1e-5f) << c << " " << t;
                EXPECT_LE(optimizedOnce[c].EvaluateIntegrated(t), o1.second + 1e-5f) << c << " " << t;
            }
        }
    }
}

TEST(PolynomialCurve, Forms)
{
    // Keys at 0 and 1: two identical segments ending at 1.
    OptimizedPolynomialCurve o;
    ASSERT_TRUE(o.Build(MakeCurve({{0, 1, 2}, {1, 3, -1}}), 2.0f));
    EXPECT_EQ(o.timeValue, 1.0f);
    EXPECT_EQ(o.segments[0].a, o.segments[1].a);
    // The constant term is the value at the segment's start: the first key's 1 times the scale 2.
    EXPECT_EQ(o.segments[0].d, 2.0f);
    EXPECT_EQ(o.segments[1].c, o.segments[0].c);

    // Keys at 0.2 and 0.8: no optimized form, but constant, cubic, constant.
    const AnimationCurve inner = MakeCurve({{0.2f, 1, 0}, {0.8f, 2, 0}});
    EXPECT_FALSE(OptimizedPolynomialCurve::IsValid(inner));
    EXPECT_FALSE(o.Build(inner, 1.0f));
    EXPECT_EQ(o.segments[0].d, 2.0f); // unchanged
    PolynomialCurve p;
    ASSERT_TRUE(p.Build(inner, 1.0f));
    EXPECT_EQ(p.segmentCount, 3);
    EXPECT_EQ(p.times[0], 0.2f);
    EXPECT_EQ(p.times[1], 0.8f);
    // The times are segment ends. The last lies a little past 1, so that t = 1 still falls inside
    // the final segment.
    EXPECT_EQ(p.times[2], 1.01f);
    // Before the first key the curve holds that key's value, 1, and after the last key it holds 2.
    EXPECT_EQ(p.segments[0].d, 1.0f);
    EXPECT_EQ(p.segments[2].d, 2.0f);

    AnimationCurve eight, nine;
    for (int k = 0; k < 8; ++k)
        eight.GetKeys().push_back({float(k) / 7.0f, 0, 0, 0});
    eight.GetKeys().back().time = 1.0f;
    for (int k = 0; k < 9; ++k)
        nine.GetKeys().push_back({0.1f + 0.1f * float(k), 0, 0, 0});
    // Eight keys from 0 to 1 make seven segments with no constants at the ends. Nine keys from 0.1
    // to 0.9 make eight inner segments plus two constants, ten in all, over the limit of eight.
    EXPECT_TRUE(PolynomialCurve::IsValid(eight));
    EXPECT_FALSE(PolynomialCurve::IsValid(nine));
    // Too many segments: refused, a zero curve, nothing written past eight segments.
    nine.GetKeys()[3].value = 5;
    // The key raised to 5 makes the input nonzero, so the zero integral below can only come from
    // the refusal. Unlike the optimized form, which kept its old segments, this one replaces the
    // three segments it held.
    EXPECT_FALSE(p.Build(nine, 1.0f));
    EXPECT_EQ(p.segmentCount, 1);
    p.Integrate();
    EXPECT_EQ(p.EvaluateIntegrated(0.5f), 0.0f);

    // The integrals start at 0; keys closer than 0.0001 stay finite.
    const AnimationCurve close = MakeCurve({{0, 1, 0}, {0.00001f, 5, 0}, {1, 2, 0}});
    ASSERT_TRUE(o.Build(close, 1.0f));
    ASSERT_TRUE(p.Build(close, 1.0f));
    o.Integrate();
    p.Integrate();
    EXPECT_EQ(o.EvaluateIntegrated(0), 0.0f);
    EXPECT_EQ(p.EvaluateIntegrated(0), 0.0f);
    // The time 0.000005 falls inside the tiny gap between the first two keys, where dividing by
    // the key distance could blow up.
    for (float t : {0.0f, 0.000005f, 0.5f, 1.0f})
    {
        EXPECT_TRUE(std::isfinite(o.EvaluateIntegrated(t)));
        EXPECT_TRUE(std::isfinite(p.EvaluateIntegrated(t)));
    }
}

TEST(MinMaxCurve, FourStatesOfEvaluate)
{
    MinMaxCurve curve;
    curve.scalar = 2;
    // In the default state the scalar is the result, whatever the time and the blend factor.
    EXPECT_EQ(curve.Evaluate(0.3f, 0.7f), 2.0f);

    curve.maxCurve = MakeCurve({{0, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}});
    curve.minCurve = MakeCurve({{0, -1, 0}, {1, -1, 0}});
    curve.minMaxState = kMinMaxCurve;
    curve.isOptimized = curve.BuildPolynomials(curve.scalar);
    ASSERT_TRUE(curve.isOptimized);
    // The maximum curve peaks at 1 at t = 0.5, times the scalar 2. The blend factor has no effect
    // with one curve.
    EXPECT_NEAR(curve.Evaluate(0.5f, 0.1f), 2.0f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(0.25f, 0.9f), curve.maxCurve.Evaluate(0.25f) * 2, 1e-5f);

    curve.minMaxState = kMinMaxTwoCurves;
    curve.isOptimized = curve.BuildPolynomials(curve.scalar);
    // The second argument is the weight of the maximum curve: 0.25 * 2 + 0.75 * -2 = -1.
    EXPECT_NEAR(curve.Evaluate(0.5f, 0.25f), 0.25f * 2 + 0.75f * -2, 1e-5f);
    EXPECT_NEAR(curve.EvaluateSlow(0.5f, 0.25f), 0.25f * 2 + 0.75f * -2, 1e-5f);

    // Two constants: the first keys, t ignored.
    curve.minMaxState = kMinMaxTwoScalars;
    EXPECT_EQ(curve.Evaluate(0.9f, 0.5f), 0.5f * 0 + 0.5f * -2);
    // A keyless curve's constant reads as 0.
    curve.minCurve.GetKeys().clear();
    curve.maxCurve = MakeCurve({{0, 3, 0}});
    // The maximum's first key gives 3 * 2 = 6, and half of it plus half of 0 is 3. The edited keys
    // count at once, without rebuilding the polynomials.
    EXPECT_EQ(curve.Evaluate(0.0f, 0.5f), 3.0f);

    // Four keys: no polynomial form, the keyframe path.
    MinMaxCurve four;
    four.maxCurve = MakeCurve({{0, 0, 1}, {0.3f, 2, 0}, {0.6f, -1, 0}, {1, 1, 0}});
    four.scalar = 1.5f;
    four.minMaxState = kMinMaxCurve;
    four.isOptimized = four.BuildPolynomials(four.scalar);
    EXPECT_FALSE(four.isOptimized);
    EXPECT_FLOAT_EQ(four.Evaluate(0.45f, 0.2f), four.maxCurve.Evaluate(0.45f) * 1.5f);
}

TEST(MinMaxCurve, RangeWithAnInteriorExtremumMatchesDenseSampling)
{
    MinMaxCurve curve;
    // The steep start slope lifts this curve to about 1.25 near t = 0.53, above both of its keys,
    // so a range taken from key values alone would be too small.
    curve.maxCurve = MakeCurve({{0, 0, 5}, {1, 0.5f, -3}});
    curve.minCurve = MakeCurve({{0, -1, -4}, {0.6f, 0, 0}, {1, 0.2f, 2}});
    curve.minMaxState = kMinMaxTwoCurves;
    curve.scalar = 1.5f;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i <= 100000; ++i)
    {
        const float t = float(i) / 100000.0f;
        for (AnimationCurve* c : {&curve.maxCurve, &curve.minCurve})
        {
            lo = std::min(lo, c->Evaluate(t) * 1.5f);
            hi = std::max(hi, c->Evaluate(t) * 1.5f);
        }
    }
    const CurveRange range = curve.GetRange();
    EXPECT_NEAR(range.first, lo, 1e-5f);
    EXPECT_NEAR(range.second, hi, 1e-5f);

    // The integral ranges hold 0 in either form; the general form's last segment runs on to 1.01, so
    // its range holds the optimized one.
    curve.isOptimized = curve.BuildPolynomials(curve.scalar);
    ASSERT_TRUE(curve.isOptimized);
    const CurveRange optimized = curve.GetIntegralRange();
    // Clearing the flag makes the same curves go through the general form.
    curve.isOptimized = false;
    const CurveRange general = curve.GetIntegralRange();
    EXPECT_LE(general.first, optimized.first + 1e-5f);
    EXPECT_GE(general.second, optimized.second - 1e-5f);
    EXPECT_LE(general.first, 0.0f);
    EXPECT_GE(optimized.second, 0.0f);
}
} // namespace
