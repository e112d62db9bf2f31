#include "Platform/PhysicsKit/BulletKit.h"

#include <cmath>

namespace
{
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

btTransform MakeTransform(const KitVec3& position, const KitQuat& rotation)
{
    return btTransform(ToBullet(rotation), ToBullet(position));
}
} // namespace

// ---- shape ------------------------------------------------------------------------------------------------
BulletKitShape::BulletKitShape(BulletKitActor& actor, const KitShapeDesc& desc)
    : m_Actor(actor), m_Collision(MakeCollisionShape(desc)), m_UserData(desc.userData), m_Group(desc.group),
      m_MaterialIndex(desc.materialIndex), m_Flags(desc.flags)
{
    m_Collision->setUserPointer(this);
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

// ---- actor ------------------------------------------------------------------------------------------------
BulletKitActor::BulletKitActor(BulletKitScene& scene, const KitActorDesc& desc)
    : m_Scene(scene), m_UserData(desc.userData), m_Group(desc.group), m_IsDynamic(desc.body != nullptr),
      m_IsKinematic(desc.body != nullptr && (desc.body->flags & kKitBodyKinematic) != 0),
      m_MaxAngularVelocity(desc.body != nullptr ? desc.body->maxAngularVelocity : -1.0f)
{
    m_CentreOffset.setIdentity();
    if (desc.body != nullptr)
        m_CentreOffset.setOrigin(ToBullet(desc.body->massLocalPosition));
    m_KinematicTarget = MakeTransform(desc.position, desc.rotation);

    // Children sit relative to the centre of mass, which is the body's frame in the world.
    const btTransform fromCentre = m_CentreOffset.inverse();
    for (int i = 0; i < desc.shapeCount; ++i)
    {
        m_Shapes.push_back(std::make_unique<BulletKitShape>(*this, desc.shapes[i]));
        m_Compound.addChildShape(fromCentre * MakeTransform(desc.shapes[i].localPosition,
                                                             desc.shapes[i].localRotation),
                                 &m_Shapes.back()->Collision());
    }

    const float mass = m_IsDynamic && !m_IsKinematic ? desc.body->mass : 0.0f;
    const btVector3 inertia = m_IsDynamic && !m_IsKinematic ? ToBullet(desc.body->massSpaceInertia) : btVector3(0, 0, 0);
    btRigidBody::btRigidBodyConstructionInfo info(mass, m_IsKinematic ? this : nullptr, &m_Compound, inertia);
    info.m_startWorldTransform = m_KinematicTarget * m_CentreOffset;
    info.m_restitution = 0.0f;
    info.m_friction = 0.0f;
    m_Body = std::make_unique<btRigidBody>(info);
    m_Body->setUserPointer(this);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (m_IsDynamic)
    {
        m_Body->setDamping(desc.body->linearDamping, desc.body->angularDamping);
        m_Body->setLinearVelocity(ToBullet(desc.body->linearVelocity));
        m_Body->setAngularVelocity(ToBullet(desc.body->angularVelocity));
        if ((desc.body->flags & kKitBodyDisableGravity) != 0)
            m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        ApplySleepThresholds();
    }
    if (m_IsKinematic)
    {
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        m_Body->setActivationState(DISABLE_DEACTIVATION);
    }
    m_Scene.World().addRigidBody(m_Body.get());
    if (m_IsDynamic && (desc.body->flags & kKitBodyDisableGravity) == 0)
        m_Body->setGravity(m_Scene.World().getGravity());
}

BulletKitActor::~BulletKitActor()
{
    m_Scene.World().removeRigidBody(m_Body.get());
}

void BulletKitActor::ApplySleepThresholds()
{
    const BulletKitSDK& sdk = m_Scene.SDK();
    m_Body->setSleepingThresholds(std::sqrt(sdk.GetParameter(kKitDefaultSleepLinVelSquared)),
                                  std::sqrt(sdk.GetParameter(kKitDefaultSleepAngVelSquared)));
}

void BulletKitActor::getWorldTransform(btTransform& centreOfMass) const
{
    centreOfMass = m_KinematicTarget * m_CentreOffset;
}

KitVec3 BulletKitActor::GetGlobalPosition() const
{
    if (m_IsKinematic)
        return FromBullet(m_KinematicTarget.getOrigin());
    return FromBullet((m_Body->getWorldTransform() * m_CentreOffset.inverse()).getOrigin());
}

KitQuat BulletKitActor::GetGlobalOrientation() const
{
    if (m_IsKinematic)
        return FromBullet(m_KinematicTarget.getRotation());
    return FromBullet(m_Body->getWorldTransform().getRotation());
}

void BulletKitActor::SetGlobalPose(const KitVec3& position, const KitQuat& rotation)
{
    m_KinematicTarget = MakeTransform(position, rotation);
    const btTransform centre = m_KinematicTarget * m_CentreOffset;
    m_Body->setWorldTransform(centre);
    m_Body->setInterpolationWorldTransform(centre);
    m_Scene.World().updateSingleAabb(m_Body.get());
    WakeUp();
}

KitVec3 BulletKitActor::GetLinearVelocity() const
{
    if (!m_IsDynamic)
        return KitVec3{};
    // The velocity of the actor's origin, not of the centre of mass.
    const btVector3 originFromCentre = m_Body->getWorldTransform().getBasis() * -m_CentreOffset.getOrigin();
    return FromBullet(m_Body->getVelocityInLocalPoint(originFromCentre));
}

void BulletKitActor::SetLinearVelocity(const KitVec3& velocity)
{
    if (!m_IsDynamic || m_IsKinematic)
        return;
    m_Body->setLinearVelocity(ToBullet(velocity));
    WakeUp();
}

KitVec3 BulletKitActor::GetAngularVelocity() const
{
    return m_IsDynamic ? FromBullet(m_Body->getAngularVelocity()) : KitVec3{};
}

void BulletKitActor::SetAngularVelocity(const KitVec3& velocity)
{
    if (!m_IsDynamic || m_IsKinematic)
        return;
    m_Body->setAngularVelocity(ToBullet(velocity));
    WakeUp();
}

bool BulletKitActor::IsSleeping() const
{
    return m_IsDynamic && !m_Body->isActive();
}

void BulletKitActor::WakeUp()
{
    if (m_IsDynamic && !m_IsKinematic)
        m_Body->activate(true);
}

bool BulletKitActor::MayCollideWith(const BulletKitActor& other) const
{
    for (const std::unique_ptr<BulletKitShape>& mine : m_Shapes)
        for (const std::unique_ptr<BulletKitShape>& theirs : other.m_Shapes)
            if (m_Scene.ShapesMayCollide(*mine, *theirs))
                return true;
    return false;
}
