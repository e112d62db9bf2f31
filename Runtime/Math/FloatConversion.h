#pragma once
// Scalar helpers shared by every maths type: constants, clamping, rounding and approximate comparison.
// Every function here is branch-light and allocation-free; they sit on per-vertex paths.

#include "Runtime/Utilities/BaseTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The float nearest to pi (3.14159274) and its multiples as the engine compares against them.
inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kTwoPI = 2.0f * kPI;
inline constexpr float kHalfPI = 0.5f * kPI;
inline constexpr float kDeg2Rad = kPI / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPI;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline float Abs(float v)
{
    return std::fabs(v);
}

inline float Sqrt(float v)
{
    return std::sqrt(v);
}

inline float Deg2Rad(float degrees)
{
    return degrees * kDeg2Rad;
}

inline float Rad2Deg(float radians)
{
    return radians * kRad2Deg;
}

template <typename T> inline T Clamp(T value, T minimum, T maximum)
{
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

// Written with two plain comparisons so that a NaN falls through both and comes back unchanged.
inline float Clamp01(const float& x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    return x;
}

inline float Lerp(float from, float to, float t)
{
    return from + t * (to - from);
}

// Steps current towards target by at most maxDelta, never overshooting.
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (target > current)
        return current + (target - current < maxDelta ? target - current : maxDelta);
    return current - (current - target < maxDelta ? current - target : maxDelta);
}

// x + 0.5 is rounded to single precision before the truncation toward zero, so 0.49999997 gives 1
// and every negative value above -1.5 gives 0 (the truncation goes toward zero, not down).
inline int RoundHalfUp(float x)
{
    float sum = x + 0.5f;
    return static_cast<int>(sum);
}

// A colour channel to its byte: clamp to 0..1 (NaN gives 0), * 255, + 0.5, truncate, all in floats.
inline UInt8 NormalizedToByte(float x)
{
    // !(x > 0) is also true for NaN, which therefore maps to 0 like the values below 0.
    float clamped = !(x > 0.0f) ? 0.0f : (x > 1.0f ? 1.0f : x);
    float scaled = clamped * 255.0f;
    float sum = scaled + 0.5f;
    return static_cast<UInt8>(static_cast<int>(sum));
}

// A 0..1 value (a gradient time) to 16 bits the same way: clamp (NaN gives 0), * 65535, + 0.5, truncate.
inline UInt32 NormalizedToWord(float x)
{
    float clamped = !(x > 0.0f) ? 0.0f : (x > 1.0f ? 1.0f : x);
    return static_cast<UInt32>(clamped * 65535.0f + 0.5f);
}

// Truncated toward zero, one less for a negative value that was not whole: without SSE4.1, std::floor is
// a long sequence. The same result as converting std::floor(f) for every float, the int range's ends
// included (beyond them either conversion is undefined; on x86 both give the lowest int).
inline int FloorfToInt(float f)
{
    const int truncated = static_cast<int>(f);
    return static_cast<float>(truncated) > f && truncated != std::numeric_limits<int>::min() ? truncated - 1
                                                                                             : truncated;
}

inline int CeilfToInt(float f)
{
    return static_cast<int>(std::ceil(f));
}

// Toward zero, for values from outside (a number a peer sent): NaN gives 0 and values beyond the int range
// its nearest end, where a plain conversion is undefined.
inline int TruncateToIntSaturated(double d)
{
    if (!(d == d))
        return 0;
    if (d >= 2147483648.0)
        return std::numeric_limits<int>::max();
    if (d <= -2147483649.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

// The same for a float (a script's rectangle): every float is exact as a double.
inline int TruncateToIntSaturated(float f)
{
    return TruncateToIntSaturated(double(f));
}

// Nearest integer, halves going up (toward positive infinity).
inline int RoundfToInt(float f)
{
    return FloorfToInt(f + 0.5f);
}

// |a - b| < epsilon.
inline bool ApproximatelyEqual(float a, float b, float epsilon)
{
    return std::fabs(a - b) < epsilon;
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f)
{
    return std::fabs(a - b) < epsilon;
}

// 1/sqrt(x), and x itself (0) when x is exactly 0 so callers can normalize zero vectors safely.
inline float InverseSqrtOrZero(float x)
{
    if (x == 0.0f)
        return x;
    return 1.0f / std::sqrt(x);
}

inline bool IsFinite(float f)
{
    return std::isfinite(f);
}

// value kept within low..high, NaN taken as low: stored values that must stay in a range must not turn
// into NaN in shaders.
inline float ClampNaNToLow(float value, float low, float high)
{
    if (std::isnan(value))
        return low;
    return std::min(std::max(value, low), high);
}
