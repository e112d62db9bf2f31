/*
 * Presents one rigid actor with its shapes to the engine on top of a single btRigidBody. Bullet
 * places a body by its centre of mass while callers speak of the actor's origin, so poses pass
 * through m_CentreOffset in both directions. An actor is static, kinematic or moving; for the
 * first two the pose lives in m_KinematicTarget, for the last in the Bullet body. Changes of
 * shapes, centre or kind go through RebuildCompound, which takes the body out of the world,
 * refreshes its state, places it and adds it again. Mass, flags and inertia are kept in members
 * and pushed to Bullet by ApplyBodyState.
 */
#include "Platform/PhysicsKit/BulletKit.h"

#include <algorithm>
#include <cmath>

namespace
{
btTransform MakeTransform(const KitVec3& position, const KitQuat& rotation)
{
    return btTransform(ToBullet(rotation), ToBullet(position));
}

// Bullet freezes axes through per-axis factors.
btVector3 AxisFactors(unsigned flags, unsigned xBit)
{
    // The three axis flags must be adjacent bits in the order x, y, z. With only xBit << 1 set the
    // result is (1, 0, 1), which freezes y.
    return btVector3((flags & xBit) != 0 ? 0.0f : 1.0f, (flags & (xBit << 1)) != 0 ? 0.0f : 1.0f,
                     (flags & (xBit << 2)) != 0 ? 0.0f : 1.0f);
}
} // namespace

// A descriptor without a body makes a static actor. The -1 values mean "not set": the getters then
// fall back to the SDK parameter.
BulletKitActor::BulletKitActor(BulletKitScene& scene, const KitActorDesc& desc)
    : m_Scene(scene), m_BodyFlags(0), m_IsDynamic(desc.body != nullptr), m_MaxAngularVelocity(-1.0f),
      m_LinearDamping(0.0f), m_AngularDamping(0.0f), m_Inertia(1, 1, 1), m_Mass(1.0f), m_UserData(desc.userData),
      m_Group(desc.group), m_SolverIterationCount(4), m_SleepLinearVelocity(-1.0f), m_SleepAngularVelocity(-1.0f),
      m_ActorFlags(0)
{
    m_CentreOffset.setIdentity();
    // Target and offset must be ready before the btRigidBody is built, because its constructor
    // asks the motion state, this object, for the starting transform.
    m_KinematicTarget = MakeTransform(desc.position, desc.rotation);
    if (desc.body != nullptr)
    {
        m_CentreOffset.setOrigin(ToBullet(desc.body->massLocalPosition));
        m_Inertia = ToBullet(desc.body->massSpaceInertia);
        m_Mass = desc.body->mass;
        m_BodyFlags = desc.body->flags;
        m_SolverIterationCount = desc.body->solverIterationCount;
        m_MaxAngularVelocity = desc.body->maxAngularVelocity;
        m_LinearDamping = desc.body->linearDamping;
        m_AngularDamping = desc.body->angularDamping;
    }
    // Balanced by the -1 in the destructor; SetGroup keeps the balance in between.
    m_Scene.CountActorGroup(m_Group, 1);
    for (int i = 0; i < desc.shapeCount; ++i)
        m_Shapes.push_back(std::make_unique<BulletKitShape>(*this, desc.shapes[i]));

    // Mass zero is provisional. The real mass and inertia arrive with ApplyBodyState, called from
    // RebuildCompound below.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, this, &m_Compound, btVector3(0, 0, 0));
    info.m_restitution = 0.0f;
    info.m_friction = 0.0f;
    m_Body = std::make_unique<btRigidBody>(info);
    m_Body->setUserPointer(this);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (m_IsDynamic)
    {
        m_Body->setLinearVelocity(ToBullet(desc.body->linearVelocity));
        m_Body->setAngularVelocity(ToBullet(desc.body->angularVelocity));
        ApplySleepThresholds();
    }
    // Also performs the first insertion into the world; the body is not in it yet, so the removal
    // step is skipped.
    RebuildCompound(m_KinematicTarget);
}

BulletKitActor::~BulletKitActor()
{
    // Pairs and joints are dropped while the body and shapes still exist, since members are
    // destroyed only after this block ends. The body leaves the world last, so the world keeps no
    // pointer to it.
    m_Scene.CountActorGroup(m_Group, -1);
    m_Scene.ForgetShapePairs(*this);
    m_Scene.DetachJoints(*this);
    m_Scene.World().removeRigidBody(m_Body.get());
}

btTransform BulletKitActor::ActorPose() const
{
    // After MoveGlobalPose a kinematic actor reports its new target at once, even before the step
    // has carried the body there.
    if (!IsMoving())
        return m_KinematicTarget;
    // The centre offset is a translation only: the actor turns with the body, and its origin is the
    // centre less the turned offset (the same as composing with the inverted offset, without the
    // inversion and the matrix product on every pose read).
    const btTransform& centre = m_Body->getWorldTransform();
    // With offset (0, 1, 0) and the body at (5, 3, 0), an unrotated actor sits at (5, 2, 0).
    // Turned 90 degrees about z, the offset becomes (-1, 0, 0) and the actor sits at (6, 3, 0).
    return btTransform(centre.getBasis(), centre.getOrigin() - centre.getBasis() * m_CentreOffset.getOrigin());
}

// Puts the actor at the given pose with its current shapes, centre and flags. Callers must read
// ActorPose before they change the centre or the kinematic flag, because its result depends on
// both.
void BulletKitActor::RebuildCompound(const btTransform& pose)
{
    if (m_Body->isInWorld())
        m_Scene.World().removeRigidBody(m_Body.get());
    // The compound merely points at the collision shapes, which belong to m_Shapes, so emptying it
    // frees none of them. Going from the end avoids reordering the children.
    while (m_Compound.getNumChildShapes() > 0)
        m_Compound.removeChildShapeByIndex(m_Compound.getNumChildShapes() - 1);
    // Child transforms are relative to the centre of mass: with the centre at (0, 1, 0), a shape
    // at the actor's origin goes in at (0, -1, 0).
    const btTransform fromCentre = m_CentreOffset.inverse();
    for (const std::unique_ptr<BulletKitShape>& shape : m_Shapes)
        m_Compound.addChildShape(fromCentre * shape->LocalPose(), &shape->Collision());
    // One shape at the centre needs no compound: Bullet's direct pair algorithms are much faster.
    const bool direct = m_Shapes.size() == 1 && (fromCentre * m_Shapes[0]->LocalPose()) == btTransform::getIdentity();
    // The comparison with identity is exact, so a shape even slightly off centre takes the
    // compound. An actor without shapes gets the empty compound.
    m_Body->setCollisionShape(direct ? &m_Shapes[0]->Collision() : static_cast<btCollisionShape*>(&m_Compound));
    // A lone trigger shape overlaps without contacts (in a compound the child filter keeps it out).
    const bool loneTrigger = direct && m_Shapes[0]->IsTrigger();
    // The flag is cleared in the other case, so a body that was a lone trigger gets its contact
    // response back once a solid shape joins it.
    m_Body->setCollisionFlags(loneTrigger ? m_Body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                          : m_Body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // State comes before placement because attaching the motion state makes Bullet read a pose,
    // which PlaceBody then overwrites. Insertion comes last: addRigidBody chooses the body list
    // and the default collision filter from the static and kinematic flags, and the bounds from
    // shape and transform.
    ApplyBodyState();
    PlaceBody(pose);
    m_Scene.World().addRigidBody(m_Body.get());
}

void BulletKitActor::ShapeChanged()
{
    RebuildCompound(ActorPose());
    WakeUp();
}

// Teleports the body. Setting the interpolation transform too keeps Bullet from seeing the jump as
// motion, from which it would derive a velocity for a kinematic body.
void BulletKitActor::PlaceBody(const btTransform& pose)
{
    m_KinematicTarget = pose;
    const btTransform centre = pose * m_CentreOffset;
    m_Body->setWorldTransform(centre);
    m_Body->setInterpolationWorldTransform(centre);
}

// Pushes the stored flags, mass and inertia to Bullet. It can be called again after a change of
// kind, as each branch undoes what the other would have left behind.
void BulletKitActor::ApplyBodyState()
{
    // Only a kinematic body reads its pose through the motion state: a moving one would have Bullet
    // interpolate and hand back its pose every step for nothing, touching each awake actor once more.
    // Bullet reads the pose when the state is set: only on a change of kind, after which the caller
    // places the body anyway.
    if (IsMoving())
        m_Body->setMotionState(nullptr);
    else if (m_Body->getMotionState() != this)
        m_Body->setMotionState(this);
    if (IsMoving())
    {
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // A non-zero mass also clears Bullet's static flag, and the zero mass in the other branch
        // sets it.
        m_Body->setMassProps(m_Mass, m_Inertia);
        m_Body->setLinearFactor(AxisFactors(m_BodyFlags, kKitBodyFrozenPositionX));
        m_Body->setAngularFactor(AxisFactors(m_BodyFlags, kKitBodyFrozenRotationX));
        // Bullet's setActivationState refuses to leave DISABLE_DEACTIVATION, so a body that was
        // kinematic has to be forced back, or it would stay awake forever.
        if (m_Body->getActivationState() == DISABLE_DEACTIVATION)
            m_Body->forceActivationState(ACTIVE_TAG);
    }
    else
    {
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
        if (m_IsDynamic)
        {
            m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet skips sleeping bodies when it polls motion states, so a kinematic body must
            // stay active to follow its target.
            m_Body->setActivationState(DISABLE_DEACTIVATION);
        }
    }
    // setMassProps changes just the local inverse inertia; the world-space tensor has to be
    // derived from it again.
    m_Body->updateInertiaTensor();
    const bool noGravity = (m_BodyFlags & kKitBodyDisableGravity) != 0;
    // The flag is needed besides the zero gravity below: addRigidBody gives a moving body the
    // world's gravity unless this flag is set.
    m_Body->setFlags(noGravity ? m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY
                               : m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    m_Body->setGravity(noGravity || !IsMoving() ? btVector3(0, 0, 0) : m_Scene.World().getGravity());
    ApplyContinuousDetection();
}

void BulletKitActor::ApplyContinuousDetection()
{
    // Zero switches Bullet's continuous detection off. Otherwise the largest radius serves the
    // whole body: shapes with 0.1 and 0.3 give 0.3, so sweeping starts once a step moves the body
    // further than 0.3.
    float radius = 0.0f;
    if (IsMoving() && m_Scene.SDK().GetParameter(kKitContinuousCD) != 0.0f)
        for (const std::unique_ptr<BulletKitShape>& shape : m_Shapes)
            radius = std::max(radius, shape->SweptSphereRadius());
    // A body that moves less than the radius in a step cannot pass through anything the sphere hits.
    m_Body->setCcdMotionThreshold(radius);
    m_Body->setCcdSweptSphereRadius(radius);
}

void BulletKitActor::ApplySleepThresholds()
{
    m_Body->setSleepingThresholds(GetSleepLinearVelocity(), GetSleepAngularVelocity());
}

float BulletKitActor::GetSleepLinearVelocity() const
{
    // Zero counts as a value of its own; a negative one selects the default. The SDK parameter is
    // squared, so 0.0225 yields 0.15.
    return m_SleepLinearVelocity >= 0.0f ? m_SleepLinearVelocity
                                         : std::sqrt(m_Scene.SDK().GetParameter(kKitDefaultSleepLinVelSquared));
}

void BulletKitActor::SetSleepLinearVelocity(float velocity)
{
    // Every negative input is stored as -1, meaning "use the default", so a caller can return to
    // the SDK setting.
    m_SleepLinearVelocity = velocity < 0.0f ? -1.0f : velocity;
    ApplySleepThresholds();
}

float BulletKitActor::GetSleepAngularVelocity() const
{
    return m_SleepAngularVelocity >= 0.0f ? m_SleepAngularVelocity
                                          : std::sqrt(m_Scene.SDK().GetParameter(kKitDefaultSleepAngVelSquared));
}

void BulletKitActor::SetSleepAngularVelocity(float velocity)
{
    m_SleepAngularVelocity = velocity < 0.0f ? -1.0f : velocity;
    ApplySleepThresholds();
}

float BulletKitActor::GetMaxAngularVelocity() const
{
    return m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity : m_Scene.SDK().GetParameter(kKitMaxAngularVelocity);
}

void BulletKitActor::SetSolverIterationCount(int count)
{
    // A count outside 1 to 255 is reported and the old one stays in force.
    if (count < 1 || count > 255)
    {
        m_Scene.SDK().ReportError("SetSolverIterationCount: count out of range");
        return;
    }
    m_SolverIterationCount = count;
}

// Without collision the actor's pairs leave the broadphase at once; the overlap filter keeps them out.
void BulletKitActor::SetActorFlag(unsigned flag, bool value)
{
    m_ActorFlags = value ? m_ActorFlags | flag : m_ActorFlags & ~flag;
    // Other flags are just stored; the collision flag alone has cached pairs to deal with.
    if ((flag & kKitActorDisableCollision) == 0)
        return;
    btCollisionWorld& world = m_Scene.World();
    // The handle is null while the body is outside the world, and then there are no pairs to
    // clean.
    if (m_Body->getBroadphaseHandle() != nullptr)
        world.getPairCache()->cleanProxyFromPairs(m_Body->getBroadphaseHandle(), world.getDispatcher());
    // A body asleep on its support would otherwise not notice that its contacts are gone.
    WakeUp();
}

// Bullet calls this through the motion state. For a kinematic body that happens in each step, and
// Bullet derives the body's velocity from the change in pose.
void BulletKitActor::getWorldTransform(btTransform& centreOfMass) const
{
    // m_Body is still null when the btRigidBody constructor makes its call, so the stored target
    // answers then.
    if (m_Body != nullptr && IsMoving())
        centreOfMass = m_Body->getWorldTransform();
    else
        centreOfMass = m_KinematicTarget * m_CentreOffset;
}

void BulletKitActor::SetGroup(int group)
{
    m_Scene.CountActorGroup(m_Group, -1);
    m_Group = group;
    m_Scene.CountActorGroup(m_Group, 1);
}

// ---- pose and velocity --------------------------------------------------------------------------------------
KitVec3 BulletKitActor::GetGlobalPosition() const
{
    return FromBullet(ActorPose().getOrigin());
}

KitQuat BulletKitActor::GetGlobalOrientation() const
{
    return FromBullet(ActorPose().getRotation());
}

void BulletKitActor::GetGlobalPose(KitVec3& position, KitQuat& rotation) const
{
    const btTransform pose = ActorPose();
    position = FromBullet(pose.getOrigin());
    rotation = FromBullet(pose.getRotation());
}

void BulletKitActor::SetGlobalPose(const KitVec3& position, const KitQuat& rotation)
{
    PlaceBody(MakeTransform(position, rotation));
    // Refreshes the broadphase bounds now, so that queries made before the next step find the body
    // at its new place. The teleport leaves the velocities as they are.
    m_Scene.World().updateSingleAabb(m_Body.get());
    WakeUp();
}

void BulletKitActor::MoveGlobalPose(const KitVec3& position, const KitQuat& rotation)
{
    if (!m_IsDynamic || !IsKinematic())
    {
        m_Scene.SDK().ReportError("MoveGlobalPose: the actor is not kinematic");
        return;
    }
    // Only the target is stored. Bullet fetches it in the next step through getWorldTransform, so
    // the body travels there with a velocity instead of jumping as in SetGlobalPose.
    m_KinematicTarget = MakeTransform(position, rotation);
}

KitVec3 BulletKitActor::GetLinearVelocity() const
{
    // With the centre at rest, offset (1, 0, 0) and spin (0, 0, 2), the origin lies at (-1, 0, 0)
    // from the centre and moves at (0, -2, 0).
    if (!m_IsDynamic)
        return KitVec3{};
    // The velocity of the actor's origin, not of the centre of mass.
    return GetPointVelocity(FromBullet(ActorPose().getOrigin()));
}

void BulletKitActor::SetLinearVelocity(const KitVec3& velocity)
{
    if (!IsMoving())
    {
        m_Scene.SDK().ReportError("SetLinearVelocity: the actor is static or kinematic");
        return;
    }
    m_Body->setLinearVelocity(ToBullet(velocity));
    WakeUp();
}

KitVec3 BulletKitActor::GetAngularVelocity() const
{
    return m_IsDynamic ? FromBullet(m_Body->getAngularVelocity()) : KitVec3{};
}

void BulletKitActor::SetAngularVelocity(const KitVec3& velocity)
{
    if (!IsMoving())
    {
        m_Scene.SDK().ReportError("SetAngularVelocity: the actor is static or kinematic");
        return;
    }
    m_Body->setAngularVelocity(ToBullet(velocity));
    WakeUp();
}

KitVec3 BulletKitActor::GetPointVelocity(const KitVec3& point) const
{
    if (!m_IsDynamic)
        return KitVec3{};
    // Bullet expects the point as an offset from the centre of mass in world axes, not in the
    // body's turned axes.
    return FromBullet(m_Body->getVelocityInLocalPoint(ToBullet(point) - m_Body->getCenterOfMassPosition()));
}

bool BulletKitActor::IsSleeping() const
{
    // Static and kinematic actors report false. A body that merely wants to sleep still counts as
    // active.
    return IsMoving() && !m_Body->isActive();
}

void BulletKitActor::WakeUp()
{
    // Activation also restarts Bullet's deactivation timer, so the body gets a full quiet period
    // before it can sleep again.
    if (IsMoving())
        m_Body->activate(true);
}

void BulletKitActor::PutToSleep()
{
    if (!IsMoving())
        return;
    // Velocities are cleared first, or the body would resume its old motion on waking.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setActivationState(ISLAND_SLEEPING);
}

// ---- shapes and mass ----------------------------------------------------------------------------------------
KitShape* BulletKitActor::CreateShape(const KitShapeDesc& desc)
{
    if (!m_IsDynamic || !desc.IsValid())
    {
        m_Scene.SDK().ReportError("CreateShape: invalid shape descriptor or static actor");
        return nullptr;
    }
    // The actor owns the shape, and the returned pointer stays valid when the vector grows because
    // the elements are held by unique_ptr. Mass and inertia stay as they were until
    // UpdateMassFromShapes is called.
    m_Shapes.push_back(std::make_unique<BulletKitShape>(*this, desc));
    ShapeChanged();
    return m_Shapes.back().get();
}

void BulletKitActor::ReleaseShape(KitShape& shape)
{
    for (size_t i = 0; i < m_Shapes.size(); ++i)
        if (m_Shapes[i].get() == &shape)
        {
            // Must come before the erase, which destroys the shape; the caller's reference is dead
            // afterwards.
            m_Scene.ForgetShapePairs(shape);
            m_Shapes.erase(m_Shapes.begin() + long(i));
            ShapeChanged();
            return;
        }
    m_Scene.SDK().ReportError("ReleaseShape: not a shape of this actor");
}

void BulletKitActor::MoveCentre(const btVector3& centre)
{
    // The pose is read under the old offset, so the actor stays put and the body moves. When the
    // offset goes from 0 to 1 in y with the actor at height 5, the body goes to 6.
    const btTransform pose = ActorPose();
    m_CentreOffset.setOrigin(centre);
    RebuildCompound(pose);
}

// Derives mass, centre and inertia from the non-trigger shapes, assuming one density throughout. A
// positive totalMass wins over density. On failure the previous values remain.
void BulletKitActor::UpdateMassFromShapes(float density, float totalMass)
{
    if (!m_IsDynamic)
        return;
    float volume = 0.0f;
    for (const std::unique_ptr<BulletKitShape>& shape : m_Shapes)
        if (!shape->IsTrigger())
            volume += shape->Volume();
    // Written as a negated comparison so that a NaN volume is refused too.
    if (!(volume > 0.0f) || (totalMass <= 0.0f && density <= 0.0f))
    {
        m_Scene.SDK().ReportError("UpdateMassFromShapes: no solid shape or no mass");
        return;
    }
    // Example: volumes 1 and 3 at density 2 give mass 8. With shape centres at x = 0 and x = 4,
    // the weights 0.25 and 0.75 put the common centre at x = 3.
    const float mass = totalMass > 0.0f ? totalMass : density * volume;
    btVector3 centre(0, 0, 0);
    for (const std::unique_ptr<BulletKitShape>& shape : m_Shapes)
        if (!shape->IsTrigger())
            centre += shape->LocalCentre() * (shape->Volume() / volume);
    // Each shape's tensor turned into the actor's axes and moved to the common centre; the
    // off-diagonal terms are dropped (the mass frame keeps the actor's orientation).
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const std::unique_ptr<BulletKitShape>& shape : m_Shapes)
    {
        if (shape->IsTrigger())
            continue;
        const float shapeMass = mass * shape->Volume() / volume;
        const btMatrix3x3& r = shape->LocalPose().getBasis();
        const btVector3 own = shape->UnitInertia() * shapeMass;
        const btMatrix3x3 rotated = r * btMatrix3x3(own.x(), 0, 0, 0, own.y(), 0, 0, 0, own.z()) * r.transpose();
        // Parallel axis theorem. In the example the distances are -3 and 1 and the shape masses 2
        // and 6, so 2 * 9 + 6 * 1 = 24 is added to the y and z moments and nothing to x.
        const btVector3 d = shape->LocalCentre() - centre;
        const btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                                d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                                d.dot(d) - d.z() * d.z());
        tensor = tensor + rotated + shift * shapeMass;
    }
    // Both must be stored before MoveCentre, whose rebuild hands them to Bullet.
    m_Mass = mass;
    m_Inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    MoveCentre(centre);
}

void BulletKitActor::SetMass(float mass)
{
    // Zero is refused because Bullet takes it to mean static, and the finite test catches NaN,
    // which passes the comparison. The inertia is left unscaled.
    if (!m_IsDynamic || !std::isfinite(mass) || mass <= 0.0f)
    {
        m_Scene.SDK().ReportError("SetMass: invalid mass");
        return;
    }
    m_Mass = mass;
    ApplyBodyState();
}

void BulletKitActor::SetCMassOffsetLocalPosition(const KitVec3& position)
{
    if (m_IsDynamic)
        MoveCentre(ToBullet(position));
}

void BulletKitActor::SetMassSpaceInertiaTensor(const KitVec3& inertia)
{
    // The negated test refuses NaN as well. A zero component would mean to Bullet that the body
    // cannot turn about that axis.
    if (!m_IsDynamic || !(inertia.x > 0.0f && inertia.y > 0.0f && inertia.z > 0.0f))
    {
        m_Scene.SDK().ReportError("SetMassSpaceInertiaTensor: invalid inertia");
        return;
    }
    m_Inertia = ToBullet(inertia);
    ApplyBodyState();
}

void BulletKitActor::SetBodyFlag(unsigned flag, bool value)
{
    if (!m_IsDynamic)
        return;
    const unsigned before = m_BodyFlags;
    // Must be read before the flag changes, since the flag decides whether the pose comes from the
    // body or from the target.
    const btTransform pose = ActorPose();
    m_BodyFlags = value ? m_BodyFlags | flag : m_BodyFlags & ~flag;
    // True only if the kinematic bit really flipped; setting it twice takes the light path. On
    // leaving kinematic mode, the linear velocity Bullet derived from the target's motion is
    // cleared so that it does not carry over.
    if (((before ^ m_BodyFlags) & kKitBodyKinematic) != 0)
    {
        // Static and moving bodies live in different Bullet lists: out of the world and back.
        if (!value)
            m_Body->setLinearVelocity(btVector3(0, 0, 0));
        RebuildCompound(pose);
    }
    else
        ApplyBodyState();
}

float BulletKitActor::GetLinearDamping() const
{
    return m_IsDynamic ? m_LinearDamping : 0.0f;
}

void BulletKitActor::SetLinearDamping(float damping)
{
    // The value is kept here and not given to Bullet; ApplyDamping uses it. On a static actor a
    // valid value is ignored without a report.
    if (!IsKitDamping(damping))
        m_Scene.SDK().ReportError("SetLinearDamping: invalid damping");
    else if (m_IsDynamic)
        m_LinearDamping = damping;
}

float BulletKitActor::GetAngularDamping() const
{
    return m_IsDynamic ? m_AngularDamping : 0.0f;
}

void BulletKitActor::SetAngularDamping(float damping)
{
    if (!IsKitDamping(damping))
        m_Scene.SDK().ReportError("SetAngularDamping: invalid damping");
    else if (m_IsDynamic)
        m_AngularDamping = damping;
}

void BulletKitActor::ApplyDamping(float dt)
{
    if (!IsMoving() || !m_Body->isActive())
        return;
    // No damping leaves the velocity as it is (the factor would be exactly 1).
    if (m_LinearDamping != 0.0f)
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() * std::exp(-m_LinearDamping * dt));
    if (m_AngularDamping != 0.0f)
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() * std::exp(-m_AngularDamping * dt));
}

void BulletKitActor::SaveBodyToDesc(KitBodyDesc& desc) const
{
    desc.mass = m_Mass;
    desc.massLocalPosition = FromBullet(m_CentreOffset.getOrigin());
    desc.massSpaceInertia = FromBullet(m_Inertia);
    // Saves the velocity of the centre of mass, not GetLinearVelocity's value at the origin,
    // because the constructor feeds this field straight back to the body.
    desc.linearVelocity = m_IsDynamic ? FromBullet(m_Body->getLinearVelocity()) : KitVec3{};
    desc.angularVelocity = GetAngularVelocity();
    desc.linearDamping = GetLinearDamping();
    desc.angularDamping = GetAngularDamping();
    // The raw member is saved, so a negative "use the default" survives the round trip.
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.solverIterationCount = m_SolverIterationCount;
    desc.flags = m_BodyFlags;
}

// ---- forces -------------------------------------------------------------------------------------------------
void BulletKitActor::AddForce(const KitVec3& force, int mode)
{
    if (!IsMoving())
        return;
    const btVector3 f = ToBullet(force);
    switch (mode)
    {
    case kKitForce:
        m_Body->applyCentralForce(f);
        break;
    case kKitImpulse:
    case kKitSmoothImpulse:
        m_Body->applyCentralImpulse(f);
        break;
    case kKitVelocityChange:
    case kKitSmoothVelocityChange:
        // Writing the velocity directly bypasses the mass, so the frozen axes must be masked by
        // hand; the force and impulse calls apply the factor themselves.
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f * m_Body->getLinearFactor());
        break;
    case kKitAcceleration:
        // Bullet divides by the mass again: acceleration 3 on mass 2 becomes force 6 and yields 3.
        m_Body->applyCentralForce(f * m_Mass);
        break;
    default:
        m_Scene.SDK().ReportError("AddForce: unknown force mode");
        // An unknown mode returns before WakeUp, so a sleeping body stays asleep.
        return;
    }
    WakeUp();
}

void BulletKitActor::AddForceAtPosition(const KitVec3& force, const KitVec3& position, int mode)
{
    if (!IsMoving())
        return;
    const btVector3 f = ToBullet(force);
    // The lever arm is measured from the centre of mass in world axes; a force through the centre
    // gives no spin.
    const btVector3 arm = ToBullet(position) - m_Body->getCenterOfMassPosition();
    switch (mode)
    {
    case kKitForce:
        m_Body->applyForce(f, arm);
        break;
    case kKitImpulse:
    case kKitSmoothImpulse:
        m_Body->applyImpulse(f, arm);
        break;
    case kKitVelocityChange:
    case kKitSmoothVelocityChange:
        // Scaling by the mass makes the centre's velocity change by f on unfrozen axes, while the
        // spin still depends on the arm and the inertia.
        m_Body->applyImpulse(f * m_Mass, arm);
        break;
    case kKitAcceleration:
        m_Body->applyForce(f * m_Mass, arm);
        break;
    default:
        m_Scene.SDK().ReportError("AddForceAtPosition: unknown force mode");
        return;
    }
    WakeUp();
}

void BulletKitActor::AddTorque(const KitVec3& torque, int mode)
{
    if (!IsMoving())
        return;
    const btVector3 t = ToBullet(torque);
    const btMatrix3x3& basis = m_Body->getWorldTransform().getBasis();
    // Turns the diagonal body-space inertia into world axes, as the torque is given in world axes.
    // The acceleration mode alone uses it.
    const btMatrix3x3 inertiaWorld =
        basis * btMatrix3x3(m_Inertia.x(), 0, 0, 0, m_Inertia.y(), 0, 0, 0, m_Inertia.z()) * basis.transpose();
    switch (mode)
    {
    case kKitForce:
        m_Body->applyTorque(t);
        break;
    case kKitImpulse:
    case kKitSmoothImpulse:
        m_Body->applyTorqueImpulse(t);
        break;
    case kKitVelocityChange:
    case kKitSmoothVelocityChange:
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t * m_Body->getAngularFactor());
        break;
    case kKitAcceleration:
        // Cancels the inverse inertia Bullet applies: with moments of 2 on each axis, angular
        // acceleration 3 becomes torque 6.
        m_Body->applyTorque(inertiaWorld * t);
        break;
    default:
        m_Scene.SDK().ReportError("AddTorque: unknown force mode");
        return;
    }
    WakeUp();
}

bool BulletKitActor::MayOverlapWith(const BulletKitActor& other) const
{
    // The flag on either actor is enough to rule the pair out.
    if (((m_ActorFlags | other.m_ActorFlags) & kKitActorDisableCollision) != 0)
        return false;
    // One permitted pair of shapes lets the bodies meet, so the others may still need filtering
    // shape by shape. An actor without shapes overlaps nothing.
    for (const std::unique_ptr<BulletKitShape>& mine : m_Shapes)
        for (const std::unique_ptr<BulletKitShape>& theirs : other.m_Shapes)
            if (m_Scene.MayOverlap(*mine, *theirs))
                return true;
    return false;
}
