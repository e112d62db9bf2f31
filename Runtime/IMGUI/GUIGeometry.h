#pragma once
// Small geometry rules the GUI code shares.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cmath>

// Half-open: x in [x, x + width), y in [y, y + height).
inline bool GUIRectContains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

// To the nearest whole pixel, halves upwards.
inline float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}
