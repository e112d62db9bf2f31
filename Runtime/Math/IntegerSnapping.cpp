/*
 * Rounds nearly integral floats by magnitude, one at a time, with the vector form restoring each
 * sign afterwards.
 */
#include "Runtime/Math/IntegerSnapping.h"

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cmath>
#include <cstring>

namespace
{
// The exponent field of 2^-23: smaller values snap to 0.
const UInt32 kSmallestSnappedExponent = 104;
const float kLargestSnappedValue = 16777216.0f; // 2^24: every float from here on is an integer
} // namespace

float SnapToInteger(float x)
{
    if (x >= kLargestSnappedValue)
        return x;
    UInt32 bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // Zero and denormals have exponent field 0, so they also leave here as 0.
    if (((bits >> 23) & 0xFF) < kSmallestSnappedExponent)
        return 0.0f;
    const float whole = std::floor(x);
    const float fraction = x - whole;
    if (fraction < 0.00001f)
        return whole;
    // 2.999995 has whole 2 and fraction 0.999995, so it becomes 3; NaN fails both tests and is
    // returned unchanged.
    if (static_cast<double>(fraction) > static_cast<double>(0.99999f))
        return whole + 1.0f;
    return x;
}

void SnapVectorToIntegers(Vector3f& v)
{
    for (int i = 2; i >= 0; --i)
    {
        const float snapped = SnapToInteger(std::fabs(v[i]));
        v[i] = v[i] < 0.0f ? -snapped : snapped;
    }
}
