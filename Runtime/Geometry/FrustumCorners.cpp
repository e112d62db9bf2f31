/*
 * Builds the eight corners of a frustum, cuts depth slices from them and fits a sphere to four of
 * them. The index layout links the steps: i and i + 4 are the two ends of one side edge, so one
 * function's output can feed the next.
 */
#include "Runtime/Geometry/FrustumCorners.h"

#include "Runtime/Geometry/GeometryUtility.h"

void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f outCorners[8])
{
    static const float kCornerXY[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 8; i++)
    {
        // The low two bits of i pick the xy corner and i < 4 the near end: i = 6 gives (1, 1, 1).
        Vector3f clip(kCornerXY[i & 3][0], kCornerXY[i & 3][1], i < 4 ? -1.0f : 1.0f);
        clipToWorld.PerspectiveMultiplyPoint3(clip, outCorners[i]);
    }
}

void LerpFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f outCorners[8])
{
    for (int i = 0; i < 4; i++)
    {
        Vector3f nearCorner = corners[i];
        // Both ends are read before either is written, which is what lets outCorners be corners.
        Vector3f depth = corners[i + 4] - nearCorner;
        outCorners[i] = nearCorner + depth * a;
        outCorners[i + 4] = nearCorner + depth * b;
    }
}

// The sphere on the diameter p-q, if it holds both r and s.
static bool SphereOnDiameterHolds(const Vector3f& p, const Vector3f& q, const Vector3f& r, const Vector3f& s,
                                  Vector3f& outCenter, float& outRadius)
{
    Vector3f center = (p + q) * 0.5f;
    float sqrRadius = SqrMagnitude(p - center);
    if (SqrMagnitude(r - center) > sqrRadius || SqrMagnitude(s - center) > sqrRadius)
        return false;
    outCenter = center;
    outRadius = Sqrt(sqrRadius);
    return true;
}

void BoundingSphereOfFrustumCorners(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    if (SphereOnDiameterHolds(corners[5], corners[7], corners[0], corners[3], outCenter, outRadius))
        return;
    if (SphereOnDiameterHolds(corners[0], corners[3], corners[5], corners[7], outCenter, outRadius))
        return;
    // Example: near corners at x, y = +-1, z = 1 and far ones at +-2, z = 4 fail both diameters
    // (for 5-7, corner 0 has 11 > 8); the sphere through the four is centred at z = 3.5 with
    // squared radius 8.25.
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    CircumsphereOf4Points(points, outCenter, outRadius);
}
