// Height fields over Bullet: a btHeightfieldTerrainShape reads the 16-bit heights of the field in place
// and is scaled by the shape's row, height and column scales. Bullet centres the shape on its box, so
// it sits in a one-child compound that moves sample (0, 0) back to the origin. Its triangles get a
// collision margin, as Bullet's convex shapes have: without one, a body resting on many small triangles
// met them only in penetration, whose contacts jumped from triangle to triangle and jolted it for good.
// The compound lowers the field by the margin, so that contacts still meet the surface where the heights
// put it (rays, which ignore margins, are lifted back to it). A height field is solid below its surface:
// every contact with one of its triangles pushes along the triangle's upward normal.
#include "Platform/PhysicsKit/BulletKit.h"
#include "Platform/PhysicsKit/KitStoredHeightField.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace
{
// The full range of 16-bit heights, symmetric so that Bullet's centring leaves heights in place.
const btScalar kLowestHeight = -32767;
const btScalar kHighestHeight = 32767;

class BulletHeightFieldShape final : public btCompoundShape
{
public:
    explicit BulletHeightFieldShape(const KitShapeDesc& desc)
        : btCompoundShape(false, 1), m_Field(static_cast<KitStoredHeightField&>(*desc.heightField)),
          m_Terrain(m_Field.GetRowCount(), m_Field.GetColumnCount(), m_Field.Heights(), 1, kLowestHeight,
                    kHighestHeight, 1, true)
    {
        // Each cell splits along its (row, column)-(row + 1, column + 1) diagonal.
        m_Terrain.setLocalScaling(btVector3(desc.rowScale, desc.heightScale, desc.columnScale));
        m_Terrain.setMargin(kBulletHeightFieldMargin);
        const btVector3 centre(desc.rowScale * btScalar(m_Field.GetRowCount() - 1) * 0.5f,
                               -kBulletHeightFieldMargin,
                               desc.columnScale * btScalar(m_Field.GetColumnCount() - 1) * 0.5f);
        addChildShape(btTransform(btMatrix3x3::getIdentity(), centre), &m_Terrain);
    }

private:
    KitStoredHeightField& m_Field;
    btHeightfieldTerrainShape m_Terrain;
};

// How far `point` lies above the surface through `surfacePoint` whose upward normal is `up` (negative
// below it).
btScalar HeightOverSurface(const btVector3& point, const btVector3& surfacePoint, const btVector3& up)
{
    return (point - surfacePoint).dot(up);
}
} // namespace

void AlignHeightFieldContact(btManifoldPoint& point, const btCollisionObjectWrapper& triangle,
                             bool triangleIsA)
{
    const btCollisionObjectWrapper* field = triangle.m_parent;
    if (triangle.getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || field == nullptr ||
        field->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE)
        return;
    // A body that fell a step deep through a small triangle gets its shortest way out, often sideways
    // past the triangle's edge, and a depth to match: that contact would throw it sideways and spin it.
    // It goes out upwards instead, by the depth of its point under the triangle's surface.
    const btVector3* corners = static_cast<const btTriangleShape*>(triangle.getCollisionShape())->m_vertices1;
    btVector3 up = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    if (up.length2() < SIMD_EPSILON)
        return;
    up.normalize();
    if (up.y() < 0)
        up = -up;
    up = triangle.getWorldTransform().getBasis() * up;
    // The heights' surface lies the margin above the triangle.
    const btVector3 surfacePoint =
        triangle.getWorldTransform()(corners[0] + btVector3(0, kBulletHeightFieldMargin, 0));
    // The normal points from B to A; the field's point moves, the other body's stays.
    if (triangleIsA)
    {
        point.m_normalWorldOnB = -up;
        point.m_distance1 = HeightOverSurface(point.m_positionWorldOnB, surfacePoint, up);
        point.m_positionWorldOnA = point.m_positionWorldOnB + point.m_normalWorldOnB * point.m_distance1;
        point.m_localPointA =
            triangle.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnA);
    }
    else
    {
        point.m_normalWorldOnB = up;
        point.m_distance1 = HeightOverSurface(point.m_positionWorldOnA, surfacePoint, up);
        point.m_positionWorldOnB = point.m_positionWorldOnA - point.m_normalWorldOnB * point.m_distance1;
        point.m_localPointB =
            triangle.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
    }
}

std::unique_ptr<btCollisionShape> MakeBulletHeightFieldShape(const KitShapeDesc& desc)
{
    return std::make_unique<BulletHeightFieldShape>(desc);
}

KitHeightField* BulletKitSDK::CreateHeightField(const KitHeightFieldDesc& desc)
{
    if (!desc.IsValid())
    {
        ReportError("CreateHeightField: invalid descriptor");
        return nullptr;
    }
    return new KitStoredHeightField(desc);
}

void BulletKitSDK::ReleaseHeightField(KitHeightField& heightField)
{
    delete static_cast<KitStoredHeightField*>(&heightField);
}
