#pragma once
// Planes and plane sets: a normal and a distance, signed distance dot(normal, p) + distance. A point is
// behind the plane when its signed distance is negative. A frustum is six planes in the order left,
// right, bottom, top, near, far, all facing inwards.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// 16 bytes, normal then distance: the script Plane struct has the same layout, so frustum planes are
// written straight into managed arrays.
struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default; // left uninitialized, as the maths types
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    const Vector3f& GetNormal() const { return normal; }
    float GetDistanceToPoint(const Vector3f& point) const { return Dot(normal, point) + distance; }
};
static_assert(sizeof(Plane) == 16, "frustum planes are written straight into managed Plane arrays");

enum FrustumPlanes
{
    kPlaneFrustumLeft = 0,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumNum
};

// The normal divided by its length and the distance multiplied by the same factor.
void NormalizePlane(Plane& plane);

// The six normalized planes of a projection or world-to-clip matrix: with r0..r3 its rows, left r3 + r0,
// right r3 - r0, bottom r3 + r1, top r3 - r1, near r3 + r2, far r3 - r2. A point inside the clip volume
// is in front of all six.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane outPlanes[kPlaneFrustumNum]);
// The near plane (r3 + r2) alone, normalized the same way.
void ExtractProjectionNearPlane(const Matrix4x4f& matrix, Plane& outPlane);
