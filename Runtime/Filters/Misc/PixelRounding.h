#pragma once
// Pixel rounding and vertex colours for screen-space geometry: the nearest integer with halves going
// up (negative values too), and a colour in the byte order the device takes vertex colours in.

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <limits>

// floor(value + 0.5) with the sum in single precision; saturates outside 32 bits, 0 for a NaN.
inline SInt32 RoundHalfUpToInt(float value)
{
    const float sum = value + 0.5f;
    if (!(sum < 2147483648.0f)) // also a NaN
        return sum == sum ? std::numeric_limits<SInt32>::max() : 0;
    if (sum < -2147483648.0f)
        return std::numeric_limits<SInt32>::min();
    if (sum >= 0.0f)
        return SInt32(sum);
    // The largest float below one: a whole negative sum stays, any other goes to the integer below.
    return SInt32(double(sum) - (1.0 - 0x1p-24));
}
// Writes r, g, b, a, or b, g, r, a when the device swizzles vertex colours; destination and source may
// be the same word.
UInt32& ToDeviceColorOrder(UInt32& destination, const ColorRGBA32& source);
