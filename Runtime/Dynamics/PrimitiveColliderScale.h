#pragma once
// Shared by the box, sphere and capsule colliders: the smallest kit radius and height they hand out.

#include "Runtime/Dynamics/PhysicsKitConversions.h"

#include <algorithm>
#include <cmath>

// Spheres and capsules keep the kit's sizes valid (above zero) at any scale.
const float kMinimumPrimitiveSize = 0.00001f;

inline float LargestAbsolute(float a, float b)
{
    return std::max(std::fabs(a), std::fabs(b));
}
