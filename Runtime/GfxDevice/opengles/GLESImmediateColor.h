#pragma once
// A colour channel of an immediate vertex as both ES devices store it: clamped to 0..1, times 255,
// truncated.

#include "Runtime/Utilities/BaseTypes.h"

#include <algorithm>

inline UInt8 ImmediateColorByte(float value)
{
    return UInt8(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}
