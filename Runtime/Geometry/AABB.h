#pragma once
// Axis-aligned boxes in the two forms the engine keeps them: centre/extent (AABB, what renderers, meshes
// and serialized data hold) and minimum/maximum corners (MinMaxAABB, what is grown point by point).
// Also the box transforms and the point-to-box distance queries.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class MinMaxAABB;

// Centre and half sizes. 24 bytes, no padding: serialized data and managed field memory hold it in place
// as "m_Center" then "m_Extent".
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent; // half sizes, non-negative

    // Serialized as "AABB": "m_Center" then "m_Extent".
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    AABB() = default; // left uninitialized, as the maths types
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& aabb) { FromMinMaxAABB(aabb); }

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    // Centre (min + max) * 0.5, extent (max - min) * 0.5, component by component.
    void FromMinMaxAABB(const MinMaxAABB& aabb);

    // Corners in binary order: x varies fastest, then y, then z; a 0 bit takes -extent, a 1 bit +extent.
    void GetVertices(Vector3f outVertices[8]) const;

    // Bounds inclusive: a point on a face is inside.
    bool IsInside(const Vector3f& point) const;

    // Grows the box (through its minimum and maximum) to include the point.
    void Encapsulate(const Vector3f& point);

    // All six floats finite: no component has all eight exponent bits set.
    bool IsValid() const;

    static const AABB zero;
};

inline constexpr AABB AABB::zero(Vector3f::zero, Vector3f::zero);
static_assert(sizeof(AABB) == 24, "AABB is held in place in serialized and managed memory");

// Minimum and maximum corners. Init makes it empty (min +infinity, max -infinity), so that the first
// Encapsulate sets both corners.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& aabb) { FromAABB(aabb); }

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    Vector3f GetSize() const { return m_Max - m_Min; }

    // False only while the box has taken in nothing since Init: min is +infinity in all three
    // components, or max is -infinity in all three. A corner with only some infinite components is valid.
    bool IsValid() const;

    void Encapsulate(const Vector3f& point)
    {
        m_Min = MinVector3f(m_Min, point);
        m_Max = MaxVector3f(m_Max, point);
    }
    // Grows by both corners of a centre/extent box.
    void Encapsulate(const AABB& aabb)
    {
        Encapsulate(aabb.GetMin());
        Encapsulate(aabb.GetMax());
    }

    // min = centre - extent, max = centre + extent.
    void FromAABB(const AABB& aabb)
    {
        m_Min = aabb.GetMin();
        m_Max = aabb.GetMax();
    }

    // Corners as two rings: (min.x, min.y), (max.x, min.y), (max.x, max.y), (min.x, max.y) at min.z,
    // then the same four at max.z.
    void GetVertices(Vector3f outVertices[8]) const;
};

// The union of the valid ones of a and b; empty (Init) when neither is valid. out may be a or b.
void CombineMinMaxAABB(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b);

// Squared distance from the point to the box; 0 inside or on the surface.
float SqrDistancePointAABB(const Vector3f& point, const AABB& aabb);

// The box point nearest to point and its squared distance; a point inside gives itself and 0.
void ClosestPointOnAABB(const Vector3f& point, const AABB& aabb, Vector3f& outPoint, float& outSqrDistance);

// Box transforms. In each, out may be the input box itself.
// Rotation R of q: extent = |R|·extent, centre = R·centre + position.
void TransformAABBByPositionRotation(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out);
// The inverse: R of the conjugate of q, centre = R·(centre - position).
void InverseTransformAABBByPositionRotation(const AABB& aabb, const Vector3f& position,
                                            const Quaternionf& rotation, AABB& out);
// extent = |upper 3x3|·extent, centre = the matrix applied to the centre as a point. Exact for affine
// matrices; the projective row is ignored.
void TransformAABBByMatrix(const AABB& aabb, const Matrix4x4f& matrix, AABB& out);
// The box around the eight corners transformed as points (no projective divide).
void TransformAABBSlow(const AABB& aabb, const Matrix4x4f& matrix, AABB& out);
