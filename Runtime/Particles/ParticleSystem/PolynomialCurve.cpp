/*
 * Turns animation curves into cubic segments over the times 0 to 1 and evaluates their first or
 * second integral in closed form. The short form has two segments and one border, the general form
 * a table of segment ends. Build writes the plain cubics; then either Integrate or DoubleIntegrate
 * rescales them in place, once, and the matching evaluate and min-max methods rely on that
 * scaling. Segments are evaluated at the offset from their own start, so the total of earlier
 * segments is added separately: through a clamped first term in the short form, through caches in
 * the general one.
 */
#include "Runtime/Particles/ParticleSystem/PolynomialCurve.h"

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Polynomials.h"

#include <algorithm>

namespace
{
// How far the end keys may lie from 0 and 1 in the short form; the general form compares key times
// exactly.
const float kKeyTimeTolerance = 0.0001f;
// The last segment's end lies past 1 so that t = 1 always finds a segment.
const float kLastSegmentEnd = 1.01f;

PolynomialSegment ConstantSegment(float value)
{
    return {0.0f, 0.0f, 0.0f, value};
}

void Scale(PolynomialSegment& s, float multiplier)
{
    s.a *= multiplier;
    s.b *= multiplier;
    s.c *= multiplier;
    s.d *= multiplier;
}

// Divides each coefficient by its new power but leaves out one factor of t, which the evaluators
// multiply back in. The segment stays a cubic: a·t³ becomes (a/4)·t³, times t.
void IntegrateCoefficients(PolynomialSegment& s)
{
    s.a *= 0.25f;
    s.b /= 3.0f;
    s.c *= 0.5f;
}

// The same idea for two integrations, with t² left out: a·t³ integrates twice to a·t⁵/20, and d to
// d·t²/2.
void DoubleIntegrateCoefficients(PolynomialSegment& s)
{
    s.a /= 20.0f;
    s.b /= 12.0f;
    s.c /= 6.0f;
    s.d *= 0.5f;
}

// The first integral from 0 to L of a segment with its coefficients as built.
float IntegralOver(const PolynomialSegment& s, float L)
{
    return L * (L * (L * (0.25f * s.a * L + s.b / 3.0f) + 0.5f * s.c) + s.d);
}

// Widens range by the integral at the extrema inside [start, end) and at end.
template <class Integrated>
void WidenBySegment(CurveRange& range, const PolynomialSegment& s, float start, float end,
                    const Integrated& evaluateIntegrated)
{
    float roots[3];
    const int count = IntegratedSegmentRoots(s, roots);
    for (int k = 0; k < count; ++k)
    {
        const float t = start + roots[k];
        // The end is left out here because it is always added below. The start needs no sample: it
        // is the previous segment's end, or time 0, where the integral is 0 and the range begins.
        if (start <= t && t < end)
            WidenRange(range, evaluateIntegrated(t));
    }
    WidenRange(range, evaluateIntegrated(end));
}

// Approximates the range from 20 samples, 0.05 apart, instead of solving for the extrema. Time 0
// is covered by the initial zero range.
template <class DoubleIntegrated> CurveRange SampleDoubleIntegrated(const DoubleIntegrated& evaluate)
{
    CurveRange range(0.0f, 0.0f);
    float t = 0.05f;
    for (int i = 0; i < 20; ++i, t += 0.05f)
        WidenRange(range, evaluate(t));
    return range;
}
} // namespace

PolynomialSegment CurveSegmentCubic(const AnimationCurve& curve, int i)
{
    AnimationCurve::Cache cache;
    curve.CalculateSegmentCache(cache, i, i + 1, 0.0f);
    return {cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3]};
}

int IntegratedSegmentRoots(const PolynomialSegment& s, float roots[3])
{
    // Undoes the scaling of IntegrateCoefficients, giving back the original curve. Its zeros are
    // the extrema of the integral, as offsets from the segment's start.
    const float a = 4.0f * s.a, b = 3.0f * s.b, c = 2.0f * s.c, d = s.d;
    // A tiny cubic term would blow up the divisions by a below, so the segment is treated as a
    // quadratic.
    if (Abs(a) < 0.0001f)
        return SolveQuadratic(b, c, d, roots);
    const float r = SolveCubicOneRoot(b / a, c / a, d / a);
    roots[0] = r;
    // Divides the cubic by (x - r) and solves the quadratic left over. For x³ - 6x² + 11x - 6 and
    // r = 1 that is x² - 5x + 6, with the roots 2 and 3.
    return 1 + SolveQuadratic(a, b + a * r, c + b * r + a * r * r, roots + 1);
}

// ---- OptimizedPolynomialCurve -------------------------------------------------------------------

bool OptimizedPolynomialCurve::IsValid(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n <= 1)
        return true;
    // Keys at 0, 0.4 and 1 fit; keys at 0.1 and 1 do not, as there is no segment for the flat part
    // before the first key.
    return Abs(curve.GetKey(0).time) < kKeyTimeTolerance &&
           ApproximatelyEqual(curve.GetKey(n - 1).time, 1.0f, kKeyTimeTolerance);
}

bool OptimizedPolynomialCurve::Build(const AnimationCurve& curve, float multiplier)
{
    // A refused curve leaves the previous contents untouched, unlike PolynomialCurve::Build, which
    // has reset itself to zero by then.
    if (!IsValid(curve))
        return false;
    timeValue = 1.0f;
    velocityValue = 0.0f;
    segments[0] = segments[1] = ConstantSegment(0.0f);
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].d = segments[1].d = curve.GetKey(0).value * multiplier;
        return true;
    }
    segments[0] = CurveSegmentCubic(curve, 0);
    float t1 = 1.0f;
    if (n == 3)
    {
        segments[1] = CurveSegmentCubic(curve, 1);
        t1 = curve.GetKey(1).time;
    }
    else
        segments[1] = segments[0];
    Scale(segments[0], multiplier);
    Scale(segments[1], multiplier);
    timeValue = t1;
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    IntegrateCoefficients(segments[0]);
    IntegrateCoefficients(segments[1]);
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    // Must be taken before the coefficients are rescaled, since IntegralOver expects them as
    // built. It is the first integral at the border, the speed with which the second segment
    // starts.
    velocityValue = IntegralOver(segments[0], timeValue);
    DoubleIntegrateCoefficients(segments[0]);
    DoubleIntegrateCoefficients(segments[1]);
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    // Past the border c0 stops at timeValue, so the first term stays at that segment's full
    // integral. For a constant 2 with the border at 0.5, t = 0.75 gives 0.25·2 + 0.5·2 = 1.5.
    const float c0 = std::min(t, timeValue);
    const float c1 = std::max(t - timeValue, 0.0f);
    return c1 * segments[1].Evaluate(c1) + c0 * segments[0].Evaluate(c0);
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float c0 = std::min(t, timeValue);
    const float c1 = std::max(t - timeValue, 0.0f);
    // The last term carries the border speed through the second segment. For the same constant 2,
    // d is now 1 and t = 0.75 gives 0.0625 + 0.25 + 1·0.25 = 0.5625.
    return c1 * c1 * segments[1].Evaluate(c1) + c0 * c0 * segments[0].Evaluate(c0) + velocityValue * c1;
}

CurveRange OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    CurveRange range(0.0f, 0.0f);
    const auto integrated = [this](float t) { return EvaluateIntegrated(t); };
    WidenBySegment(range, segments[0], 0.0f, timeValue, integrated);
    WidenBySegment(range, segments[1], timeValue, 1.0f, integrated);
    return range;
}

CurveRange OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated([this](float t) { return EvaluateDoubleIntegrated(t); });
}

// ---- PolynomialCurve ----------------------------------------------------------------------------

bool PolynomialCurve::IsValid(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    // Counts n - 1 segments between keys, plus a flat one before a first key not at 0 and one
    // after a last key not at 1. Nine keys from 0 to 1 need 8 and fit; eight keys touching neither
    // end need 9 and do not.
    const int segmentsNeeded =
        n + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0) - (curve.GetKey(0).time == 0.0f ? 1 : 0);
    return segmentsNeeded < 9;
}

bool PolynomialCurve::Build(const AnimationCurve& curve, float multiplier)
{
    segmentCount = 1;
    for (int i = 0; i < kMaxSegments; ++i)
    {
        segments[i] = ConstantSegment(0.0f);
        integrationCache[i] = doubleIntegrationCache[i] = times[i] = 0.0f;
    }
    times[0] = kLastSegmentEnd;
    // More segments than the arrays hold: refuse rather than write past them.
    if (!IsValid(curve))
        return false;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].d = curve.GetKey(0).value * multiplier;
        return true;
    }
    int shift = 0;
    // Keys at 0.2 and 0.7 give three segments: flat up to 0.2, the cubic up to 0.7, then flat to
    // the end.
    if (curve.GetKey(0).time != 0.0f)
    {
        segments[0] = ConstantSegment(curve.GetKey(0).value);
        times[0] = curve.GetKey(0).time;
        shift = 1;
    }
    for (int k = 0; k + 1 < n; ++k)
    {
        segments[shift + k] = CurveSegmentCubic(curve, k);
        times[shift + k] = curve.GetKey(k + 1).time;
    }
    segmentCount = shift + n - 1;
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        segments[segmentCount] = ConstantSegment(curve.GetKey(n - 1).value);
        ++segmentCount;
    }
    // Replaces the last end even when the last key lies exactly at 1.
    times[segmentCount - 1] = kLastSegmentEnd;
    for (int i = 0; i < segmentCount; ++i)
        Scale(segments[i], multiplier);
    return true;
}

void PolynomialCurve::FillIntegrationCache()
{
    integrationCache[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        // Needs the coefficients as built, so both integration methods call this before rescaling.
        // Each entry is the first integral at the start of its segment.
        const float L = times[i - 1] - SegmentStart(i - 1);
        integrationCache[i] = integrationCache[i - 1] + IntegralOver(segments[i - 1], L);
    }
}

void PolynomialCurve::Integrate()
{
    FillIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        IntegrateCoefficients(segments[i]);
}

void PolynomialCurve::DoubleIntegrate()
{
    FillIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        DoubleIntegrateCoefficients(segments[i]);
    float acc = 0.0f;
    float previousEnd = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Stored before this segment is added, so the entry is the second integral at the
        // segment's start.
        doubleIntegrationCache[i] = acc;
        const float L = std::max(times[i] - previousEnd, 0.0f);
        const PolynomialSegment& s = segments[i];
        const float w = L * (L * (s.a * L + s.b) + s.c) + s.d;
        // The segment's own double integral plus the distance covered at its starting speed. A
        // constant 2 up to 0.5 adds 0.5·0.5·1 + 0 = 0.25.
        acc += L * (L * w) + L * integrationCache[i];
        previousEnd = times[i];
    }
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    // Ends rise from segment to segment, so the first end not below t picks the segment; a time
    // right on a border belongs to the earlier one.
    for (int i = 0; i < segmentCount; ++i)
        if (t <= times[i])
        {
            const float u = t - SegmentStart(i);
            const PolynomialSegment& s = segments[i];
            return integrationCache[i] + u * (s.d + u * (s.c + u * (s.b + u * s.a)));
        }
    return 1.0f;
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= times[i])
        {
            const float u = t - SegmentStart(i);
            const PolynomialSegment& s = segments[i];
            // Own part, then the value at the segment's start, then the starting speed times the
            // offset.
            return u * (u * (s.d + u * (s.c + u * (s.b + u * s.a)))) +
                   (doubleIntegrationCache[i] + integrationCache[i] * u);
        }
    return 1.0f;
}

CurveRange PolynomialCurve::FindMinMaxIntegrated() const
{
    CurveRange range(0.0f, 0.0f);
    const auto integrated = [this](float t) { return EvaluateIntegrated(t); };
    for (int i = 0; i < segmentCount; ++i)
        WidenBySegment(range, segments[i], SegmentStart(i), times[i], integrated);
    return range;
}

CurveRange PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated([this](float t) { return EvaluateDoubleIntegrated(t); });
}
