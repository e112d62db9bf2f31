#pragma once
// Keyframe curves as piecewise cubics over normalized time [0, 1], for cheap per-particle evaluation
// and for exact integration: OptimizedPolynomialCurve has two segments (curves of at most three keys
// from 0 to 1), PolynomialCurve up to eight (any curve of few enough keys, with constant segments
// before the first and after the last key). Integrating once gives, for example, the angle reached
// under an angular speed that follows the curve; twice, the distance under an acceleration.

#include "Runtime/Animation/AnimationCurve.h"

#include <utility>

// One cubic in local time u: ((a·u + b)·u + c)·u + d.
struct PolynomialSegment
{
    float a, b, c, d;

    float Evaluate(float u) const { return ((a * u + b) * u + c) * u + d; }
};

// (min, max) of a value range.
typedef std::pair<float, float> CurveRange;

inline void WidenRange(CurveRange& range, float v)
{
    range.first = v < range.first ? v : range.first;
    range.second = v > range.second ? v : range.second;
}

inline CurveRange UnionRange(const CurveRange& a, const CurveRange& b)
{
    return CurveRange(a.first < b.first ? a.first : b.first, a.second > b.second ? a.second : b.second);
}

struct OptimizedPolynomialCurve
{
    PolynomialSegment segments[2]; // segment 0 over [0, timeValue], segment 1 over (timeValue, 1]
    float timeValue;
    float velocityValue; // twice-integrated form only: the once-integrated segment 0 at timeValue

    static bool IsValid(const AnimationCurve& curve);
    // False (nothing changed) for a curve IsValid refuses.
    bool Build(const AnimationCurve& curve, float multiplier);

    float Evaluate(float t) const
    {
        return t > timeValue ? segments[1].Evaluate(t - timeValue) : segments[0].Evaluate(t);
    }

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    CurveRange FindMinMaxIntegrated() const;
    CurveRange FindMinMaxDoubleIntegrated() const;
};

struct PolynomialCurve
{
    enum
    {
        kMaxSegments = 8
    };
    PolynomialSegment segments[kMaxSegments];
    float integrationCache[kMaxSegments];       // the first integral at each segment's start
    float doubleIntegrationCache[kMaxSegments]; // the second integral at each segment's start
    float times[kMaxSegments];                  // each segment's end; the last one's is 1.01
    int segmentCount;

    static bool IsValid(const AnimationCurve& curve);
    // False (a zero curve of one segment) for a curve IsValid refuses: more than eight segments.
    bool Build(const AnimationCurve& curve, float multiplier);

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    CurveRange FindMinMaxIntegrated() const;
    CurveRange FindMinMaxDoubleIntegrated() const;

private:
    float SegmentStart(int i) const { return i == 0 ? 0.0f : times[i - 1]; }
    void FillIntegrationCache();
};

// The Hermite cubic of the curve's keys i and i + 1 in local time.
PolynomialSegment CurveSegmentCubic(const AnimationCurve& curve, int i);

// Real roots u of the cubic whose integrated coefficients are segment's (that is of 4a·u³ + 3b·u² +
// 2c·u + d); the count.
int IntegratedSegmentRoots(const PolynomialSegment& segment, float roots[3]);
