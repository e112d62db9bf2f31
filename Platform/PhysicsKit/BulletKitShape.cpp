#include "Platform/PhysicsKit/BulletKit.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265358979f;

std::unique_ptr<btCollisionShape> MakeCollisionShape(const KitShapeDesc& desc)
{
    switch (desc.type)
    {
    case kKitShapeBox:
        return std::make_unique<btBoxShape>(ToBullet(desc.halfExtents));
    case kKitShapeSphere:
        return std::make_unique<btSphereShape>(desc.radius);
    case kKitShapeCapsule:
        return std::make_unique<btCapsuleShape>(desc.radius, desc.height);
    }
    return nullptr;
}
} // namespace

BulletKitShape::BulletKitShape(BulletKitActor& actor, const KitShapeDesc& desc)
    : m_Actor(actor), m_Desc(desc), m_Collision(MakeCollisionShape(desc)),
      m_LocalPose(ToBullet(desc.localRotation), ToBullet(desc.localPosition)), m_UserData(desc.userData),
      m_Group(desc.group), m_MaterialIndex(desc.materialIndex), m_Flags(desc.flags)
{
    m_Collision->setUserPointer(this);
    m_Ghost.setCollisionShape(m_Collision.get());
}

btCollisionObject& BulletKitShape::PlacedGhost()
{
    const btTransform actorPose(ToBullet(m_Actor.GetGlobalOrientation()), ToBullet(m_Actor.GetGlobalPosition()));
    m_Ghost.setCollisionShape(m_Collision.get());
    m_Ghost.setWorldTransform(actorPose * m_LocalPose);
    return m_Ghost;
}

void BulletKitShape::SetGroup(int group)
{
    if (group < 0 || group > 31)
    {
        m_Actor.Scene().SDK().ReportError("SetGroup: group out of range");
        return;
    }
    m_Group = group;
}

KitActor& BulletKitShape::GetActor() const
{
    return m_Actor;
}

void BulletKitShape::SetFlag(unsigned flag, bool value)
{
    m_Flags = value ? m_Flags | flag : m_Flags & ~flag;
    m_Desc.flags = m_Flags;
    // Trigger and collision flags change which contacts exist.
    m_Actor.ShapeChanged();
}

void BulletKitShape::SetLocalPose(const KitVec3& position, const KitQuat& rotation)
{
    m_LocalPose = btTransform(ToBullet(rotation), ToBullet(position));
    m_Desc.localPosition = position;
    m_Desc.localRotation = rotation;
    m_Actor.ShapeChanged();
}

void BulletKitShape::Resize(const KitShapeDesc& desc)
{
    if (!desc.IsValid())
    {
        m_Actor.Scene().SDK().ReportError("Shape size: invalid value");
        return;
    }
    m_Desc = desc;
    m_Collision = MakeCollisionShape(desc);
    m_Collision->setUserPointer(this);
    m_Actor.ShapeChanged();
}

void BulletKitShape::SetBoxHalfExtents(const KitVec3& halfExtents)
{
    KitShapeDesc desc = m_Desc;
    desc.halfExtents = halfExtents;
    Resize(desc);
}

void BulletKitShape::SetRadius(float radius)
{
    KitShapeDesc desc = m_Desc;
    desc.radius = radius;
    Resize(desc);
}

void BulletKitShape::SetCapsuleHeight(float height)
{
    KitShapeDesc desc = m_Desc;
    desc.height = height;
    Resize(desc);
}

void BulletKitShape::GetWorldBounds(KitVec3& minimum, KitVec3& maximum) const
{
    const btTransform actorPose(ToBullet(m_Actor.GetGlobalOrientation()), ToBullet(m_Actor.GetGlobalPosition()));
    btVector3 low, high;
    m_Collision->getAabb(actorPose * m_LocalPose, low, high);
    minimum = FromBullet(low);
    maximum = FromBullet(high);
}

float BulletKitShape::Volume() const
{
    switch (m_Desc.type)
    {
    case kKitShapeBox:
        return 8.0f * m_Desc.halfExtents.x * m_Desc.halfExtents.y * m_Desc.halfExtents.z;
    case kKitShapeSphere:
        return 4.0f / 3.0f * kPi * m_Desc.radius * m_Desc.radius * m_Desc.radius;
    case kKitShapeCapsule:
        return kPi * m_Desc.radius * m_Desc.radius * (m_Desc.height + 4.0f / 3.0f * m_Desc.radius);
    }
    return 0.0f;
}

btVector3 BulletKitShape::UnitInertia() const
{
    const float r = m_Desc.radius;
    switch (m_Desc.type)
    {
    case kKitShapeBox:
    {
        const KitVec3& h = m_Desc.halfExtents;
        return btVector3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) / 3.0f;
    }
    case kKitShapeSphere:
        return btVector3(1, 1, 1) * (0.4f * r * r);
    case kKitShapeCapsule:
    {
        // A cylinder of height h and two hemispheres, weighted by volume, about the centre (y axis).
        const float h = m_Desc.height;
        const float cylinder = h;
        const float caps = 4.0f / 3.0f * r;
        const float cylinderShare = cylinder / (cylinder + caps);
        const float capsShare = 1.0f - cylinderShare;
        const float axial = cylinderShare * 0.5f * r * r + capsShare * 0.4f * r * r;
        const float across = cylinderShare * (r * r / 4.0f + h * h / 12.0f) +
                             capsShare * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
        return btVector3(across, axial, across);
    }
    }
    return btVector3(1, 1, 1);
}
