#include "Runtime/Geometry/Intersection.h"

// ---- Box against box ----------------------------------------------------------------------------------

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; axis++)
    {
        if (a.m_Extent[axis] + b.m_Extent[axis] < Abs(a.m_Center[axis] - b.m_Center[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBStrict(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; axis++)
    {
        if (a.m_Extent[axis] + b.m_Extent[axis] <= Abs(a.m_Center[axis] - b.m_Center[axis]))
            return false;
    }
    return true;
}

// ---- Sphere against box and planes --------------------------------------------------------------------

bool IntersectSphereAABB(const Sphere& sphere, const AABB& aabb)
{
    return SqrDistancePointAABB(sphere.m_Center, aabb) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; i++)
    {
        if (planes[i].GetDistanceToPoint(center) + radius < 0.0f)
            return false;
    }
    return true;
}

bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane planes[kPlaneFrustumNum])
{
    return IntersectSpherePlanes(center, radius, planes, kPlaneFrustumNum);
}

// ---- Box against planes -------------------------------------------------------------------------------

static inline bool IsAABBBehindPlane(const AABB& aabb, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const Vector3f& e = aabb.m_Extent;
    float projectedRadius = Abs(n.x) * e.x + Abs(n.y) * e.y + Abs(n.z) * e.z;
    return plane.GetDistanceToPoint(aabb.m_Center) + projectedRadius < 0.0f;
}

bool IntersectAABBPlaneBounds(const AABB& aabb, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; i++)
    {
        if (IsAABBBehindPlane(aabb, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBFrustumFull(const AABB& aabb, const Plane planes[kPlaneFrustumNum])
{
    return IntersectAABBPlaneBounds(aabb, planes, kPlaneFrustumNum);
}

bool IntersectAABBPlanesMask(const AABB& aabb, const Plane* planes, UInt32 mask)
{
    for (int i = 0; mask != 0; i++, mask >>= 1)
    {
        if ((mask & 1) && IsAABBBehindPlane(aabb, planes[i]))
            return false;
    }
    return true;
}

bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& aabb)
{
    // The planes are tested in order whatever their count. Selecting "bits 0 to count - 1" through a
    // 32-bit mask would overflow for 32 planes or more, and scripts may pass any number.
    return IntersectAABBPlaneBounds(aabb, planes, planeCount);
}

// ---- Rays and segments --------------------------------------------------------------------------------

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float& outT0, float& outT1)
{
    float t0 = -kInfinity;
    float t1 = kInfinity;
    for (int axis = 0; axis < 3; axis++)
    {
        float d = aabb.m_Center[axis] - ray.m_Origin[axis];
        float e = aabb.m_Extent[axis];
        float inv = 1.0f / ray.m_Direction[axis];
        if (!IsFinite(inv))
        {
            // Parallel to this slab: the slab parameters are both infinite, of one sign when the origin
            // is outside the slab and of opposite signs inside. On a face the division would give
            // 0 * infinity = NaN, so the face case is decided here: touching counts.
            if (Abs(d) > e)
                return false;
            continue;
        }
        float near = (d - e) * inv;
        float far = (d + e) * inv;
        if (near > far)
        {
            float swap = near;
            near = far;
            far = swap;
        }
        t0 = near > t0 ? near : t0;
        t1 = far < t1 ? far : t1;
        if (t0 > t1 || t1 < 0.0f)
            return false;
    }
    outT0 = t0;
    outT1 = t1;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float& outT0)
{
    float t1;
    return IntersectRayAABB(ray, aabb, outT0, t1);
}

// One Liang-Barsky step: the face keeps the points with n * t <= q.
static inline bool ClipRayByFace(float n, float q, float& t0, float& t1)
{
    if (n < -1e-10f)
    {
        float t = q / n;
        if (t > t1)
            return false;
        t0 = t > t0 ? t : t0;
    }
    else if (n > 1e-10f)
    {
        float t = q / n;
        if (t < t0)
            return false;
        t1 = t < t1 ? t : t1;
    }
    else if (q < 0.0f)
    {
        return false;
    }
    return true;
}

bool IntersectRayMinMaxAABBExit(const Vector3f& direction, const Vector3f& origin, Vector3f& outExitPoint,
                                const MinMaxAABB& aabb)
{
    float t0 = 0.0f;
    float t1 = 1e30f;
    for (int axis = 2; axis >= 0; axis--) // z, then y, then x; minimum face before maximum face
    {
        if (!ClipRayByFace(-direction[axis], origin[axis] - aabb.m_Min[axis], t0, t1))
            return false;
        if (!ClipRayByFace(direction[axis], aabb.m_Max[axis] - origin[axis], t0, t1))
            return false;
    }
    outExitPoint = origin + direction * t1;
    return true;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint)
{
    Vector3f delta = p1 - p0;
    float denominator = Dot(plane.normal, delta);
    if (Abs(denominator) < 1e-6f)
        return false;
    float t = -plane.GetDistanceToPoint(p0) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = p0 + delta * t;
    return true;
}
