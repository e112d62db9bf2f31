/*
 * Converts between the two box forms, lists corners, grows and joins boxes, measures the distance
 * to a point and carries boxes through transforms. Growing an AABB goes through the
 * minimum/maximum form and back, since taking in a point is a plain minimum and maximum there.
 * Three transforms move the centre as a point and the half sizes by the absolute matrix, while
 * TransformAABBSlow bounds the eight moved corners. The transforms write their result last, after
 * the input has been read, which is what lets both be the same box.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix3x3.h"

// ---- AABB ---------------------------------------------------------------------------------------------

void AABB::FromMinMaxAABB(const MinMaxAABB& aabb)
{
    // Minimum (0, 0, 0) and maximum (4, 2, 6) give centre and extent (2, 1, 3). An empty box gives
    // a NaN centre and an extent of minus infinity, which AABB::IsValid reports as false.
    m_Center = (aabb.m_Min + aabb.m_Max) * 0.5f;
    m_Extent = (aabb.m_Max - aabb.m_Min) * 0.5f;
}

void AABB::GetVertices(Vector3f outVertices[8]) const
{
    for (int i = 0; i < 8; i++)
    {
        // Each bit of i picks the side on one axis: i = 5, binary 101, takes +x, -y and +z.
        Vector3f offset((i & 1) ? m_Extent.x : -m_Extent.x, (i & 2) ? m_Extent.y : -m_Extent.y,
                        (i & 4) ? m_Extent.z : -m_Extent.z);
        outVertices[i] = m_Center + offset;
    }
}

bool AABB::IsInside(const Vector3f& point) const
{
    Vector3f min = GetMin();
    Vector3f max = GetMax();
    for (int axis = 0; axis < 3; axis++)
    {
        if (point[axis] < min[axis] || point[axis] > max[axis])
            return false;
    }
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // A point already inside leaves both corners as they are, though the trip through them may
    // round the centre and extent slightly.
    MinMaxAABB bounds(*this);
    bounds.Encapsulate(point);
    FromMinMaxAABB(bounds);
}

bool AABB::IsValid() const
{
    return IsFinite(m_Center) && IsFinite(m_Extent);
}

// ---- MinMaxAABB ---------------------------------------------------------------------------------------

bool MinMaxAABB::IsValid() const
{
    return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec);
}

void MinMaxAABB::GetVertices(Vector3f outVertices[8]) const
{
    const float zs[2] = {m_Min.z, m_Max.z};
    for (int ring = 0; ring < 2; ring++)
    {
        // Ring 0 fills entries 0 to 3 and ring 1 entries 4 to 7. Neighbours within a ring share an
        // edge, unlike in the binary order of AABB::GetVertices.
        Vector3f* v = outVertices + ring * 4;
        v[0] = Vector3f(m_Min.x, m_Min.y, zs[ring]);
        v[1] = Vector3f(m_Max.x, m_Min.y, zs[ring]);
        v[2] = Vector3f(m_Max.x, m_Max.y, zs[ring]);
        v[3] = Vector3f(m_Min.x, m_Max.y, zs[ring]);
    }
}

void CombineMinMaxAABB(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Collected in a local, because writing to out directly would destroy an input that is the
    // same box.
    MinMaxAABB result;
    // An empty box has to be skipped: its corners are infinite, and taking them in would stretch
    // the result to infinity on both sides.
    if (a.IsValid())
    {
        result.Encapsulate(a.m_Min);
        result.Encapsulate(a.m_Max);
    }
    if (b.IsValid())
    {
        result.Encapsulate(b.m_Min);
        result.Encapsulate(b.m_Max);
    }
    out = result;
}

// ---- Distance queries ---------------------------------------------------------------------------------

void ClosestPointOnAABB(const Vector3f& point, const AABB& aabb, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f min = aabb.GetMin();
    Vector3f max = aabb.GetMax();
    float sqrDistance = 0.0f;
    Vector3f closest = point;
    for (int axis = 0; axis < 3; axis++)
    {
        float v = point[axis];
        if (v < min[axis])
            closest[axis] = min[axis];
        else if (v > max[axis])
            closest[axis] = max[axis];
        // An axis on which the point lies within the box adds 0. For a box from 0 to 2 on each
        // axis and the point (3, 1, -2), the closest point is (2, 1, 0) and the sum is 1 + 0 + 4 =
        // 5.
        float delta = v - closest[axis];
        sqrDistance += delta * delta;
    }
    outPoint = closest;
    outSqrDistance = sqrDistance;
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& aabb)
{
    Vector3f closest;
    float sqrDistance;
    ClosestPointOnAABB(point, aabb, closest, sqrDistance);
    return sqrDistance;
}

// ---- Box transforms -----------------------------------------------------------------------------------

// |m|·e: the half sizes of the box that a linear map makes of a box with half sizes e.
static Vector3f AbsLinearExtent(const Matrix3x3f& m, const Vector3f& e)
{
    Vector3f result;
    // Some corner has the signs that make all three terms of a row add up, and the absolute values
    // give that largest reach. A 45 degree turn about z takes half sizes (1, 1, 1) to about
    // (1.414, 1.414, 1).
    for (int row = 0; row < 3; row++)
        result[row] = Abs(m.Get(row, 0)) * e.x + Abs(m.Get(row, 1)) * e.y + Abs(m.Get(row, 2)) * e.z;
    return result;
}

void TransformAABBByPositionRotation(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    Vector3f extent = AbsLinearExtent(m, aabb.m_Extent);
    Vector3f center = m.MultiplyVector3(aabb.m_Center) + position;
    out.SetCenterAndExtent(center, extent);
}

void InverseTransformAABBByPositionRotation(const AABB& aabb, const Vector3f& position,
                                            const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    // The conjugate is the inverse only for a unit quaternion, so the rotation has to be
    // normalized.
    QuaternionToMatrix3x3(Conjugate(rotation), m);
    Vector3f extent = AbsLinearExtent(m, aabb.m_Extent);
    // The position comes off before the turn, the reverse of the forward transform's order.
    Vector3f center = m.MultiplyVector3(aabb.m_Center - position);
    out.SetCenterAndExtent(center, extent);
}

void TransformAABBByMatrix(const AABB& aabb, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f extent = AbsLinearExtent(Matrix3x3f(matrix), aabb.m_Extent);
    Vector3f center = matrix.MultiplyPoint3(aabb.m_Center);
    out.SetCenterAndExtent(center, extent);
}

void TransformAABBSlow(const AABB& aabb, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f corners[8];
    aabb.GetVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    out.FromMinMaxAABB(bounds);
}
