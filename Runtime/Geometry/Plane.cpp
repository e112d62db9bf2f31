/*
 * Reads frustum planes out of a matrix by combining its last row with one of the others, then
 * scales each to a unit normal. Both extraction functions use the same helper, so the near plane
 * alone equals the one in the full set.
 */
#include "Runtime/Geometry/Plane.h"

void NormalizePlane(Plane& plane)
{
    // The normal must not have zero length. Scaling both parts leaves the plane where it is:
    // normal (0, 0, 2) with distance 6 becomes (0, 0, 1) with 3.
    float invLength = 1.0f / Magnitude(plane.normal);
    plane.normal *= invLength;
    plane.distance *= invLength;
}

// r3 + sign * r(row) as a normalized plane.
static Plane CombineRows(const Matrix4x4f& m, int row, float sign)
{
    // A clip-space bound such as x >= -w reads dot(r3 + r0, p) >= 0, so the combined row already
    // holds the plane's four coefficients.
    Plane plane(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                m.Get(3, 2) + sign * m.Get(row, 2), m.Get(3, 3) + sign * m.Get(row, 3));
    NormalizePlane(plane);
    return plane;
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane outPlanes[kPlaneFrustumNum])
{
    outPlanes[kPlaneFrustumLeft] = CombineRows(matrix, 0, 1.0f);
    outPlanes[kPlaneFrustumRight] = CombineRows(matrix, 0, -1.0f);
    outPlanes[kPlaneFrustumBottom] = CombineRows(matrix, 1, 1.0f);
    outPlanes[kPlaneFrustumTop] = CombineRows(matrix, 1, -1.0f);
    outPlanes[kPlaneFrustumNear] = CombineRows(matrix, 2, 1.0f);
    outPlanes[kPlaneFrustumFar] = CombineRows(matrix, 2, -1.0f);
}

void ExtractProjectionNearPlane(const Matrix4x4f& matrix, Plane& outPlane)
{
    outPlane = CombineRows(matrix, 2, 1.0f);
}
