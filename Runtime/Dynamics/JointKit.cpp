// The joints' kit side: frames, bodies and thresholds of the base, and the hinge, fixed, spring and
// character joints' descriptors.
#include "Runtime/Dynamics/Joint.h"

#include "Runtime/Dynamics/JointKitValues.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

// ---- Joint ------------------------------------------------------------------------------------------------
bool Joint::IsLive() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

// Loading goes through the same Create as every later change, so a live joint that already has a
// kit joint gets a new one from the loaded values. One that is not live drops whatever kit joint
// it still holds.
void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsLive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint cannot tie a body to itself, so a connected body that is the game object's own is
    // cleared and the joint then ties to the world. With no own body and no connected body both
    // sides are null and the assignment changes nothing.
    if (GetGameObjectPtr() != nullptr && m_ConnectedBody.Get() == GetGameObject().QueryComponent<Rigidbody>())
        m_ConnectedBody = nullptr;
}

void Joint::Deactivate(DeactivateOperation operation)
{
    ReleaseKitJoint();
    Super::Deactivate(operation);
}

void Joint::ReleaseKitJoint()
{
    if (m_Joint == nullptr)
        return;
    // Without a scene there is nothing to release the joint from, but the pointer is still
    // cleared, so a second call does nothing.
    if (KitScene* scene = GetPhysicsScene())
        scene->ReleaseJoint(*m_Joint);
    m_Joint = nullptr;
}

// FinishDescriptor picks the actor and WriteLocalFrames the transform through this one test, so
// both treat an inactive connected body as the world. If they differed, the frames would be in the
// wrong space for the actor.
Rigidbody* Joint::ActiveConnectedBody() const
{
    Rigidbody* body = m_ConnectedBody.Get();
    return body != nullptr && body->GetGameObjectPtr() != nullptr && body->GetGameObject().IsActive()
               ? body
               : nullptr;
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body.GetInstanceID() != m_ConnectedBody.GetInstanceID())
        m_ConnectedBody = body;
    // Create runs even for an unchanged body, and the test is IsLive rather than an existing kit
    // joint, so this call can also make a joint again after a break or a refusal. FinishDescriptor
    // notices a different actor and computes new frames.
    if (IsLive())
        Create();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // Thresholds are handed to the existing kit joint without making it again. The kit takes force
    // and torque as a pair, so the unchanged one is passed along too.
    if (m_Joint != nullptr)
        m_Joint->SetBreakable(KitThreshold(m_BreakForce), KitThreshold(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->SetBreakable(KitThreshold(m_BreakForce), KitThreshold(m_BreakTorque));
}

void Joint::UpdateFrames(int which)
{
    if (!IsLive() || m_Joint == nullptr)
        return;
    // The stored frames must be rewritten before Create, because FinishDescriptor copies them as
    // they are while the actors stay the same. Only the part named by `which` is renewed: a new
    // axis leaves both anchors as captured earlier, even if the bodies have moved apart since.
    WriteLocalFrames(m_Frames, which);
    Create();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    UpdateFrames(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateFrames(2);
}

void Joint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    axis = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1, 0, 0) : m_Axis;
    // For anchor (0, 1, 0) and axis (1, 0, 0) this is (0, -1, 0) × (1, 0, 0) = (0, 0, 1). An
    // anchor at the origin or along the axis gives zero, and OrthoNormalize then has to supply a
    // perpendicular.
    normal = Cross(-m_Anchor, axis);
    OrthoNormalize(axis, normal);
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void Joint::CalculateWorldFrameWithNormal(const Vector3f& secondary, bool local, Vector3f& anchor, Vector3f& axis,
                                          Vector3f& normal) const
{
    axis = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1, 0, 0) : m_Axis;
    normal = secondary;
    OrthoNormalize(axis, normal);
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    anchor = transform.TransformPoint(m_Anchor);
    // The anchor is in the body's space in either case; only the two directions may already be
    // world directions, and those are returned untransformed.
    if (!local)
        return;
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void Joint::WriteLocalFrames(KitJointDesc& desc, int which) const
{
    Vector3f anchor, axis, normal;
    // This is a virtual call, so a joint with its own second axis supplies the normal here.
    CalculateWorldFrame(anchor, axis, normal);
    const Transform* own = &GetGameObject().GetComponent<Transform>();
    const Rigidbody* other = ActiveConnectedBody();
    // Side 0 is the own body and side 1 the other; a null transform stands for the world, whose
    // local values are the world values themselves.
    const Transform* transforms[2] = {
        own, other != nullptr ? &other->GetGameObject().GetComponent<Transform>() : nullptr};
    for (int side = 0; side < 2; ++side)
    {
        const Transform* t = transforms[side];
        // The position is subtracted first and the offset then treated as a direction. For an
        // unrotated body at (10, 0, 0) a world anchor of (10, 1, 0) becomes (0, 1, 0), while a
        // world side keeps (10, 1, 0).
        if ((which & 2) != 0)
            desc.localAnchor[side] =
                ToKitVector(t != nullptr ? t->InverseTransformDirection(anchor - t->GetPosition()) : anchor);
        if ((which & 1) != 0)
        {
            desc.localAxis[side] = ToKitVector(t != nullptr ? t->InverseTransformDirection(axis) : axis);
            desc.localNormal[side] =
                ToKitVector(t != nullptr ? t->InverseTransformDirection(normal) : normal);
        }
    }
}

// Called by each Create between filling in the joint's own settings and making the kit joint. It
// also makes sure that the bodies have actors, so it must run before the kit sees the descriptor.
void Joint::FinishDescriptor(KitJointDesc& desc, bool swapBodies)
{
    desc.maxForce = KitThreshold(m_BreakForce);
    desc.maxTorque = KitThreshold(m_BreakTorque);
    desc.userData = this;
    KitActor* actors[2] = {nullptr, nullptr};
    if (Rigidbody* own = GetGameObject().QueryComponent<Rigidbody>())
    {
        // The actor has to exist and match the transform before the joint is made, since the
        // frames below are computed from transforms and not from actor poses.
        own->Create(true);
        own->SyncPoseFromTransform();
        actors[0] = own->GetActor();
    }
    if (Rigidbody* other = ActiveConnectedBody())
    {
        other->Create(true);
        other->SyncPoseFromTransform();
        actors[1] = other->GetActor();
    }
    // Other bodies: fresh frames from the current poses.
    if (!m_FramesComputed || actors[0] != m_Frames.actors[0] || actors[1] != m_Frames.actors[1])
    {
        m_Frames.actors[0] = actors[0];
        m_Frames.actors[1] = actors[1];
        WriteLocalFrames(m_Frames, 3);
        m_FramesComputed = true;
    }
    // m_Frames keeps the own body at index 0; swapping happens only in this copy. With swapBodies,
    // own is 1, so the own actor and its frame go to slot 1 and the other side's to slot 0.
    const int own = swapBodies ? 1 : 0;
    desc.actors[own] = actors[0];
    desc.actors[1 - own] = actors[1];
    desc.localAnchor[own] = m_Frames.localAnchor[0];
    desc.localAnchor[1 - own] = m_Frames.localAnchor[1];
    desc.localAxis[own] = m_Frames.localAxis[0];
    desc.localAxis[1 - own] = m_Frames.localAxis[1];
    desc.localNormal[own] = m_Frames.localNormal[0];
    desc.localNormal[1 - own] = m_Frames.localNormal[1];
}

template <class Desc> void Joint::MakeKitJoint(const Desc& desc, KitJoint* (KitScene::*create)(const Desc&))
{
    // The old joint goes first, so if the kit refuses the descriptor or there is no scene, m_Joint
    // stays null.
    ReleaseKitJoint();
    if (KitScene* scene = GetPhysicsScene())
        m_Joint = (scene->*create)(desc);
}
// The template body is in this source file, so the D6 version is instantiated explicitly for use
// from other source files. The other descriptor types are instantiated by the calls below.
template void Joint::MakeKitJoint(const KitD6JointDesc&, KitJoint* (KitScene::*)(const KitD6JointDesc&));

template <class Desc> void Joint::ReplaceKitJoint(const Desc& desc, KitJoint* (KitScene::*create)(const Desc&))
{
    KitScene* scene = GetPhysicsScene();
    KitJoint* joint = scene != nullptr ? (scene->*create)(desc) : nullptr;
    // The current joint is released only once its replacement exists, so for a moment the kit
    // holds both.
    if (joint == nullptr)
        return;
    ReleaseKitJoint();
    m_Joint = joint;
}
template void Joint::ReplaceKitJoint(const KitD6JointDesc&, KitJoint* (KitScene::*)(const KitD6JointDesc&));

// ---- HingeJoint -------------------------------------------------------------------------------------------
KitRevoluteJointDesc HingeJoint::MakeDescriptor() const
{
    KitRevoluteJointDesc desc;
    desc.motorVelocity = KitRadians(m_Motor.targetVelocity);
    desc.motorMaxForce = m_Motor.force;
    desc.motorFreeSpin = m_Motor.freeSpin != 0;
    KitJointLimit low{KitRadians(m_Limits.min), m_Limits.minBounce, m_Limits.minHardness, 0.0f};
    KitJointLimit high{KitRadians(m_Limits.max), m_Limits.maxBounce, m_Limits.maxHardness, 0.0f};
    // Whole limits are swapped, so bounce and hardness stay with their angle: min 45 and max -30
    // give a low end of -30 degrees with maxBounce and maxHardness.
    if (high.value < low.value)
        std::swap(low, high);
    desc.low = low;
    desc.high = high;
    desc.spring = m_Spring.spring;
    desc.damper = m_Spring.damper;
    desc.springTarget = KitRadians(m_Spring.targetPosition);
    // Motor, limit and spring values are filled in above whether used or not; these flags alone
    // say which are enabled, so switching one off and on again loses no setting.
    desc.flags = (m_UseMotor ? unsigned(kKitRevoluteMotorEnabled) : 0u) |
                 (m_UseLimits ? unsigned(kKitRevoluteLimitEnabled) : 0u) |
                 (m_UseSpring ? unsigned(kKitRevoluteSpringEnabled) : 0u);
    return desc;
}

void HingeJoint::Create()
{
    KitRevoluteJointDesc desc = MakeDescriptor();
    FinishDescriptor(desc, false);
    MakeKitJoint(desc, &KitScene::CreateRevoluteJoint);
}

float HingeJoint::GetAngle() const
{
    return GetKitJoint() != nullptr ? KitDegrees(GetKitJoint()->GetAngle()) : 0.0f;
}

float HingeJoint::GetVelocity() const
{
    return GetKitJoint() != nullptr ? KitDegrees(GetKitJoint()->GetVelocity()) : 0.0f;
}

// The setters act whenever a kit joint exists.
void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    // The field is stored first because Create reads every setting from the fields. Without a kit
    // joint the value waits for the next Create.
    if (GetKitJoint() != nullptr)
        Create();
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (GetKitJoint() != nullptr)
        Create();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (GetKitJoint() != nullptr)
        Create();
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (GetKitJoint() != nullptr)
        Create();
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (GetKitJoint() != nullptr)
        Create();
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    if (GetKitJoint() != nullptr)
        Create();
}

// ---- FixedJoint -------------------------------------------------------------------------------------------
void FixedJoint::Create()
{
    KitD6JointDesc desc;
    // With all six motions locked, the frames hold the bodies in the relative pose they had when
    // the frames were computed.
    desc.xMotion = desc.yMotion = desc.zMotion = kKitD6Locked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kKitD6Locked;
    FinishDescriptor(desc, false);
    MakeKitJoint(desc, &KitScene::CreateD6Joint);
}

// ---- SpringJoint ------------------------------------------------------------------------------------------
void SpringJoint::Create()
{
    KitDistanceJointDesc desc;
    desc.spring = m_Spring;
    desc.damper = m_Damper;
    // The ends are ordered here, not in the setters: a minimum of 5 with a maximum of 2 reaches
    // the kit as 2 to 5, while the fields keep what was set.
    desc.minDistance = m_MaxDistance > m_MinDistance ? m_MinDistance : m_MaxDistance;
    desc.maxDistance = m_MaxDistance > m_MinDistance ? m_MaxDistance : m_MinDistance;
    desc.flags = kKitDistanceMinEnabled | kKitDistanceMaxEnabled | kKitDistanceSpringEnabled;
    FinishDescriptor(desc, false);
    MakeKitJoint(desc, &KitScene::CreateDistanceJoint);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    if (GetKitJoint() != nullptr)
        Create();
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    if (GetKitJoint() != nullptr)
        Create();
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    if (GetKitJoint() != nullptr)
        Create();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    if (GetKitJoint() != nullptr)
        Create();
}

// ---- CharacterJoint ---------------------------------------------------------------------------------------
void CharacterJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    CalculateWorldFrameWithNormal(m_SwingAxis, true, anchor, axis, normal);
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const Vector3f third = Cross(axis, normal);
    Matrix3x3f frame;
    // The three perpendicular unit vectors form the rows, so the matrix turns a world vector into
    // its components along axis, normal and third.
    const Vector3f rows[3] = {axis, normal, third};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            frame.Get(row, column) = rows[row][column];
    Quaternionf rotation;
    MatrixToQuaternion(frame, rotation);
    // WriteLocalFrames calls this const method for anchor-only updates too, so the value is
    // refreshed each time; that is why the field is mutable.
    m_ConfigurationRotation = rotation * Conjugate(transform.GetRotation());
}

KitD6JointDesc CharacterJoint::MakeDescriptor() const
{
    KitD6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = kKitD6Locked;
    desc.twistLow = KitAngleLimit(m_LowTwistLimit);
    desc.twistHigh = KitAngleLimit(m_HighTwistLimit);
    // Low 20 and high -70 degrees become about 0.349 and -1.222 radians and are swapped, each with
    // its bounciness, spring and damper.
    if (desc.twistHigh.value < desc.twistLow.value)
        std::swap(desc.twistLow, desc.twistHigh);
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kKitD6Limited;
    desc.swing1Limit = KitAngleLimit(m_Swing1Limit);
    desc.swing2Limit = KitAngleLimit(m_Swing2Limit);
    return desc;
}

void CharacterJoint::Create()
{
    KitD6JointDesc desc = MakeDescriptor();
    FinishDescriptor(desc, false);
    MakeKitJoint(desc, &KitScene::CreateD6Joint);
    // Every successful creation resets the target to the body's current rotation, so one set by
    // script lasts only until a setter makes the kit joint again.
    if (GetKitJoint() != nullptr)
        m_TargetRotation = SafeNormalize(GetGameObject().GetComponent<Transform>().GetRotation());
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    // The swing axis determines only the normal, so the axes and normals are renewed and the
    // anchors stay.
    UpdateFrames(1);
}

// The limit and drive setters act whenever a kit joint exists.
void CharacterJoint::Recreate()
{
    if (GetKitJoint() != nullptr)
        Create();
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    Recreate();
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    Recreate();
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    Recreate();
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    Recreate();
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    // MakeDescriptor takes nothing from the drive, but making the joint again still resets
    // m_TargetRotation.
    Recreate();
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (GetKitJoint() != nullptr)
        m_TargetRotation = SafeNormalize(rotation);
}
