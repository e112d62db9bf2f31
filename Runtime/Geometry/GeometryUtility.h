#pragma once
// Small measurements on points: triangle area and the sphere through four points.

#include "Runtime/Math/Vector3.h"

// 0.5 * |cross(b - a, c - a)|.
inline float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// The sphere through four points, by the 4x4 determinant formula: centre = 0.5 * (Dx, Dy, Dz) / a and
// radius = sqrt(|centre|^2 - c / a). Four coplanar points (a = 0) have no such sphere; they get the
// sphere around their mean that holds all four.
void CircumsphereOf4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius);
