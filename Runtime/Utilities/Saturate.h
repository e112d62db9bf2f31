#pragma once
// Float to int conversions that clamp to the int range instead of overflowing (NaN gives 0).

#include <climits>

inline int SaturateFloatToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int(value);
}
