// Height fields over Bullet: a btHeightfieldTerrainShape reads the 16-bit heights of the field in place
// and is scaled by the shape's row, height and column scales. Bullet centres the shape on its box, so
// it sits in a one-child compound that moves sample (0, 0) back to the origin. Its triangles get a
// collision margin, as Bullet's convex shapes have: without one, a body resting on many small triangles
// met them only in penetration, whose contacts jumped from triangle to triangle and jolted it for good.
// The compound lowers the field by the margin, so that contacts still meet the surface where the heights
// put it (rays, which ignore margins, are lifted back to it).
#include "Platform/PhysicsKit/BulletKit.h"
#include "Platform/PhysicsKit/KitStoredHeightField.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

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
} // namespace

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
