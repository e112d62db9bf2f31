/*
 * Evaluates a curve parameter by its keyframes, turns the keyframes into polynomials, and finds
 * the ranges of its values and of their first and second integrals. The keyframes are stored
 * without the scalar while the polynomials have it multiplied in, so a change of scalar, keys or
 * state needs BuildPolynomials again before the fast path is used. The integral ranges follow
 * isOptimized to choose between the stored polynomials and forms built on the spot.
 */
#include "Runtime/Particles/ParticleSystem/MinMaxCurve.h"

#include "Runtime/Math/Polynomials.h"

#include <algorithm>
#include <limits>

namespace
{
// The keys are edited in place through GetKeys, so the cache has to be invalidated afterwards.
void ResetToFlat(AnimationCurve& curve, float value)
{
    curve.SetPreInfinityInternal(kInfinityClamp);
    curve.SetPostInfinityInternal(kInfinityClamp);
    curve.GetKeys().clear();
    curve.GetKeys().push_back({0.0f, value, 0.0f, 0.0f});
    curve.GetKeys().push_back({1.0f, value, 0.0f, 0.0f});
    curve.InvalidateCache();
}

// A curve without keys has no first key: its constant reads as 0.
float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

// Widens range by the values of one keyframe curve: its keys and the extrema inside its segments.
void WidenByCurveValues(CurveRange& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    WidenRange(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        const PolynomialSegment s = CurveSegmentCubic(curve, i);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        float roots[2];
        // The extrema lie where the derivative 3at² + 2bt + c is zero. Roots count from the
        // segment's first key: between keys at 0.2 and 0.5 a root of 0.1 is used, as 0.1 + 0.2 <
        // 0.5, and one of 0.4 is dropped.
        const int count = SolveQuadratic(3.0f * s.a, 2.0f * s.b, s.c, roots);
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && roots[k] + start < end)
                WidenRange(range, s.Evaluate(roots[k]));
        WidenRange(range, s.Evaluate(end - start));
    }
}

} // namespace

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMinMaxScalar), isOptimized(false)
{
    ResetToFlat(maxCurve, 1.0f);
    maxPolynomial.Build(maxCurve, 1.0f);
    ResetToFlat(minCurve, 0.0f);
    minPolynomial.Build(minCurve, 1.0f);
}

// With scalar 2, first keys 0.5 and 1, and r = 0.25, lo is 1, hi is 2 and the result is 1 × 0.75 +
// 2 × 0.25 = 1.25.
float MinMaxCurve::EvaluateTwoScalars(float r) const
{
    const float lo = scalar * FirstKeyValue(minCurve);
    const float hi = scalar * FirstKeyValue(maxCurve);
    return lo * (1.0f - r) + hi * r;
}

float MinMaxCurve::EvaluateSlow(float t, float r) const
{
    const float hi = maxCurve.EvaluateUncached(t) * scalar;
    if (minMaxState != kMinMaxTwoCurves)
        return hi;
    const float lo = minCurve.EvaluateUncached(t) * scalar;
    return lo * (1.0f - r) + hi * r;
}

bool MinMaxCurve::BuildPolynomials(float multiplier)
{
    // On this early return minPolynomial keeps its former content, so the pair may only be used
    // after a true result.
    if (!maxPolynomial.Build(maxCurve, multiplier))
        return false;
    // Without a lower curve both polynomials come from maxCurve, so the blend in Evaluate gives
    // the same value for any r.
    return minPolynomial.Build(UsesMinCurve() ? minCurve : maxCurve, multiplier);
}

bool MinMaxCurve::BuildPolynomialCurves(PolynomialCurve& maxForm, PolynomialCurve& minForm, float multiplier) const
{
    // Both forms are built even when the first fails, unlike in BuildPolynomials.
    const bool maxBuilt = maxForm.Build(maxCurve, multiplier);
    const bool minBuilt = minForm.Build(UsesMinCurve() ? minCurve : maxCurve, multiplier);
    return maxBuilt && minBuilt;
}

bool MinMaxCurve::IsProceduralCompatible() const
{
    return PolynomialCurve::IsValid(maxCurve) && (!UsesMinCurve() || PolynomialCurve::IsValid(minCurve));
}

CurveRange MinMaxCurve::GetRange() const
{
    // An inverted range, so that the first value visited sets both ends.
    CurveRange range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    WidenByCurveValues(range, maxCurve);
    if (UsesMinCurve())
        WidenByCurveValues(range, minCurve);
    return CurveRange(range.first * scalar, range.second * scalar);
}

CurveRange MinMaxCurve::GetIntegralRange() const
{
    if (isOptimized)
    {
        // Integrating changes a polynomial in place, and Evaluate still needs the stored ones as
        // they are, so copies are integrated.
        OptimizedPolynomialCurve maxForm = maxPolynomial, minForm = minPolynomial;
        maxForm.Integrate();
        minForm.Integrate();
        return UnionRange(maxForm.FindMinMaxIntegrated(), minForm.FindMinMaxIntegrated());
    }
    PolynomialCurve maxForm, minForm;
    // The scalar goes in here, so the range isn't multiplied by it afterwards as in GetRange.
    BuildPolynomialCurves(maxForm, minForm, scalar);
    maxForm.Integrate();
    minForm.Integrate();
    return UnionRange(maxForm.FindMinMaxIntegrated(), minForm.FindMinMaxIntegrated());
}

CurveRange MinMaxCurve::GetDoubleIntegralRange() const
{
    if (isOptimized)
    {
        // Copies again, for the same reason as in GetIntegralRange.
        OptimizedPolynomialCurve maxForm = maxPolynomial, minForm = minPolynomial;
        maxForm.DoubleIntegrate();
        minForm.DoubleIntegrate();
        return UnionRange(maxForm.FindMinMaxDoubleIntegrated(), minForm.FindMinMaxDoubleIntegrated());
    }
    PolynomialCurve maxForm, minForm;
    BuildPolynomialCurves(maxForm, minForm, scalar);
    maxForm.DoubleIntegrate();
    minForm.DoubleIntegrate();
    return UnionRange(maxForm.FindMinMaxDoubleIntegrated(), minForm.FindMinMaxDoubleIntegrated());
}
