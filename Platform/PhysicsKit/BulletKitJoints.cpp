// Joints on Bullet. Revolute and D6 joints are btGeneric6DofSpring2Constraint: each of the three
// linear and three angular axes of the joint frame (x the joint's axis, y its normal) locked, limited
// or free; the revolute joint's motor and spring drive its x rotation, a D6 joint's drives each axis.
// Projection is left to Bullet's own error correction, which pulls a drifted joint back each step. A distance joint is a
// constraint of ours: one row along the line between the anchors while their distance is outside
// [min, max], or, with its spring, a force past those ends instead. After each step the constraints'
// feedback is checked against the joint's maximum force and torque: a joint past either stops acting
// and the notify object hears of it.
#include "Platform/PhysicsKit/BulletKit.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>

namespace
{
const btScalar kLimitStopERP = 0.9f;
// A chain of joints settles in more iterations than contacts need.
const int kJointSolverIterations = 40;

// The joint frame on one side: anchor, axis (x) and normal (y), in the body's frame, or in the
// world's for the world side.
btTransform JointFrame(const KitJointDesc& desc, int side)
{
    btVector3 axis = ToBullet(desc.localAxis[side]).normalized();
    btVector3 normal = ToBullet(desc.localNormal[side]);
    normal = (normal - axis * axis.dot(normal)).normalized();
    const btVector3 third = axis.cross(normal);
    const btMatrix3x3 basis(axis.x(), normal.x(), third.x(), axis.y(), normal.y(), third.y(), axis.z(),
                            normal.z(), third.z());
    const btTransform frame(basis, ToBullet(desc.localAnchor[side]));
    const BulletKitActor* actor = static_cast<const BulletKitActor*>(desc.actors[side]);
    return actor != nullptr ? actor->ActorFrameInBody() * frame : frame;
}

btRigidBody& BodyOf(const KitJointDesc& desc, int side)
{
    return desc.actors[side] != nullptr ? static_cast<BulletKitActor*>(desc.actors[side])->Body()
                                        : btTypedConstraint::getFixedBody();
}

// Bullet reads a lower end above the upper one as a free axis.
void SetMotion(btGeneric6DofSpring2Constraint& constraint, int axis, int motion, float low, float high)
{
    if (motion == kKitD6Locked)
        constraint.setLimit(axis, 0, 0);
    else if (motion == kKitD6Free)
        constraint.setLimit(axis, 1, -1);
    else
    {
        constraint.setLimit(axis, low, high);
        // Bullet's limits are soft by default: a limited axis stops hard.
        constraint.setParam(BT_CONSTRAINT_STOP_ERP, kLimitStopERP, axis);
        constraint.setParam(BT_CONSTRAINT_STOP_CFM, 0, axis);
    }
}

// One axis's drive: the position drive is Bullet's spring towards the position target, the velocity
// drive its motor towards the velocity target within the force limit (the damping is not its gain).
void SetDrive(btGeneric6DofSpring2Constraint& constraint, int axis, const KitD6Drive& drive, btScalar position,
              btScalar velocity)
{
    const bool positionDrive = (drive.type & kKitD6DrivePosition) != 0;
    constraint.enableSpring(axis, positionDrive);
    if (positionDrive)
    {
        constraint.setStiffness(axis, drive.spring);
        constraint.setDamping(axis, drive.damping);
        constraint.setEquilibriumPoint(axis, position);
    }
    const bool velocityDrive = (drive.type & kKitD6DriveVelocity) != 0;
    constraint.enableMotor(axis, velocityDrive);
    if (velocityDrive)
    {
        constraint.setTargetVelocity(axis, velocity);
        constraint.setMaxMotorForce(axis, drive.forceLimit);
    }
}

// The drives of a D6 joint towards the targets. The slerp drive stands in for the twist and swing
// drives on all three rotations; the orientation target becomes the frame's x-y-z angles.
void SetDrives(btGeneric6DofSpring2Constraint& constraint, const KitD6JointDesc& desc,
               const KitD6DriveTargets& targets)
{
    const KitD6Drive* linear[3] = {&desc.xDrive, &desc.yDrive, &desc.zDrive};
    const btVector3 position = ToBullet(targets.position), velocity = ToBullet(targets.linearVelocity);
    for (int axis = 0; axis < 3; ++axis)
        SetDrive(constraint, axis, *linear[axis], position[axis], velocity[axis]);
    // Any length is a rotation; a zero one (or worse) counts as none.
    const btQuaternion orientation = ToBullet(targets.orientation);
    const bool rotation = std::isfinite(orientation.length2()) && orientation.length2() > SIMD_EPSILON;
    btVector3 angles(0, 0, 0);
    if (rotation)
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(orientation), angles);
    const btVector3 angularVelocity = ToBullet(targets.angularVelocity);
    const bool slerp = (desc.flags & kKitD6SlerpDrive) != 0;
    const KitD6Drive* angular[3] = {slerp ? &desc.slerpDrive : &desc.twistDrive,
                                    slerp ? &desc.slerpDrive : &desc.swingDrive,
                                    slerp ? &desc.slerpDrive : &desc.swingDrive};
    for (int axis = 0; axis < 3; ++axis)
        SetDrive(constraint, 3 + axis, *angular[axis], angles[axis], angularVelocity[axis]);
}

std::unique_ptr<btGeneric6DofSpring2Constraint> SixAxisConstraint(const KitJointDesc& desc)
{
    auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
        BodyOf(desc, 0), BodyOf(desc, 1), JointFrame(desc, 0), JointFrame(desc, 1), RO_XYZ);
    for (int axis = 0; axis < 6; ++axis)
        constraint->setLimit(axis, 0, 0);
    return constraint;
}

// Keeps the anchors within [min, max] by one row along the line between them.
class DistanceConstraint final : public btTypedConstraint
{
public:
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& anchorA, const btVector3& anchorB,
                       const KitDistanceJointDesc& desc)
        : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), m_AnchorA(anchorA), m_AnchorB(anchorB), m_Desc(desc)
    {
    }
    void getInfo1(btConstraintInfo1* info) override
    {
        info->m_numConstraintRows = Violated() != 0 ? 1 : 0;
        info->nub = 6 - info->m_numConstraintRows;
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        const int violated = Violated();
        if (violated == 0)
            return;
        const btVector3 rA = m_rbA.getCenterOfMassTransform().getBasis() * m_AnchorA;
        const btVector3 rB = m_rbB.getCenterOfMassTransform().getBasis() * m_AnchorB;
        const btVector3 delta =
            (m_rbB.getCenterOfMassPosition() + rB) - (m_rbA.getCenterOfMassPosition() + rA);
        const btScalar distance = delta.length();
        const btVector3 n = distance > SIMD_EPSILON ? delta / distance : btVector3(0, 1, 0);
        const btVector3 angularA = rA.cross(n), angularB = rB.cross(n);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = n[i];
            info->m_J1angularAxis[i] = angularA[i];
            info->m_J2linearAxis[i] = -n[i];
            info->m_J2angularAxis[i] = -angularB[i];
        }
        const btScalar target = violated > 0 ? m_Desc.maxDistance : m_Desc.minDistance;
        info->m_constraintError[0] = info->fps * info->erp * (distance - target);
        // Past the maximum the row only pulls; below the minimum it only pushes.
        info->m_lowerLimit[0] = violated > 0 ? 0 : -SIMD_INFINITY;
        info->m_upperLimit[0] = violated > 0 ? SIMD_INFINITY : 0;
    }
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }
    // The anchors' distance now.
    btScalar Distance(btVector3& direction, btVector3& pointA, btVector3& pointB) const
    {
        pointA = m_rbA.getCenterOfMassTransform() * m_AnchorA;
        pointB = m_rbB.getCenterOfMassTransform() * m_AnchorB;
        const btVector3 delta = pointB - pointA;
        const btScalar distance = delta.length();
        direction = distance > SIMD_EPSILON ? delta / distance : btVector3(0, 1, 0);
        return distance;
    }

private:
    // +1 past the maximum, -1 below the minimum, 0 within (or when the spring acts instead).
    int Violated() const
    {
        if ((m_Desc.flags & kKitDistanceSpringEnabled) != 0)
            return 0;
        btVector3 direction, a, b;
        const btScalar distance = Distance(direction, a, b);
        if ((m_Desc.flags & kKitDistanceMaxEnabled) != 0 && distance > m_Desc.maxDistance)
            return 1;
        if ((m_Desc.flags & kKitDistanceMinEnabled) != 0 && distance < m_Desc.minDistance)
            return -1;
        return 0;
    }

    btVector3 m_AnchorA, m_AnchorB; // in each body's frame
    KitDistanceJointDesc m_Desc;
};
} // namespace

BulletKitJoint::BulletKitJoint(KitJointType type, const KitJointDesc& desc,
                               std::unique_ptr<btTypedConstraint> constraint)
    : m_Type(type), m_Constraint(std::move(constraint)),
      m_Feedback(), m_Actors{desc.actors[0], desc.actors[1]}, m_MaxForce(desc.maxForce),
      m_MaxTorque(desc.maxTorque), m_UserData(desc.userData), m_State(kKitJointSimulating)
{
    m_Constraint->setUserConstraintPtr(this);
    m_Constraint->setOverrideNumSolverIterations(kJointSolverIterations);
    m_Constraint->setJointFeedback(&m_Feedback);
    m_Constraint->enableFeedback(true);
}

void BulletKitJoint::SetBreakable(float maxForce, float maxTorque)
{
    if (maxForce > 0.0f && maxTorque > 0.0f)
    {
        m_MaxForce = maxForce;
        m_MaxTorque = maxTorque;
    }
}

float BulletKitJoint::GetAngle() const
{
    if (m_Type != kKitJointRevolute)
        return 0.0f;
    auto& constraint = static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint);
    constraint.calculateTransforms();
    return float(constraint.getAngle(0));
}

// The rate of the angle, which grows as body 0 turns forwards about the axis against body 1 (and as
// the motor drives it): body 0's spin relative to body 1 about the joint's axis.
float BulletKitJoint::GetVelocity() const
{
    if (m_Type != kKitJointRevolute)
        return 0.0f;
    auto& constraint = static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint);
    constraint.calculateTransforms();
    const btVector3 axis = constraint.getAxis(0);
    return float(
        (constraint.getRigidBodyA().getAngularVelocity() - constraint.getRigidBodyB().getAngularVelocity())
            .dot(axis));
}

void BulletKitJoint::SetDriveTargets(const KitD6DriveTargets& targets)
{
    if (m_Type != kKitJointD6 || m_State != kKitJointSimulating || !targets.IsFinite())
        return;
    m_D6.targets = targets;
    SetDrives(static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint), m_D6, targets);
    m_Constraint->getRigidBodyA().activate();
    m_Constraint->getRigidBodyB().activate();
}

bool BulletKitJoint::PassedThresholds(float& force) const
{
    if (m_State != kKitJointSimulating)
        return false;
    const btScalar linear =
        btMax(m_Feedback.m_appliedForceBodyA.length(), m_Feedback.m_appliedForceBodyB.length());
    const btScalar angular =
        btMax(m_Feedback.m_appliedTorqueBodyA.length(), m_Feedback.m_appliedTorqueBodyB.length());
    force = float(linear);
    return linear > m_MaxForce || angular > m_MaxTorque;
}

const KitDistanceJointDesc* BulletKitJoint::DistanceSpring() const
{
    return m_Type == kKitJointDistance && m_State == kKitJointSimulating &&
                   (m_Distance.flags & kKitDistanceSpringEnabled) != 0
               ? &m_Distance
               : nullptr;
}

KitJoint* BulletKitScene::AddJoint(KitJointType type, const KitJointDesc& desc,
                                   std::unique_ptr<btTypedConstraint> constraint)
{
    for (int side = 0; side < 2; ++side)
        if (desc.actors[side] != nullptr)
            static_cast<BulletKitActor*>(desc.actors[side])->WakeUp();
    m_Joints.push_back(std::make_unique<BulletKitJoint>(type, desc, std::move(constraint)));
    // The joined bodies do not collide with each other.
    m_World->addConstraint(&m_Joints.back()->Constraint(), true);
    return m_Joints.back().get();
}

KitJoint* BulletKitScene::CreateRevoluteJoint(const KitRevoluteJointDesc& desc)
{
    if (!desc.IsValid())
    {
        m_SDK.ReportError("CreateJoint: invalid revolute joint descriptor");
        return nullptr;
    }
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint = SixAxisConstraint(desc);
    const bool limited = (desc.flags & kKitRevoluteLimitEnabled) != 0;
    SetMotion(*constraint, 3, limited ? kKitD6Limited : kKitD6Free, desc.low.value, desc.high.value);
    if ((desc.flags & kKitRevoluteMotorEnabled) != 0)
    {
        constraint->enableMotor(3, true);
        constraint->setTargetVelocity(3, desc.motorVelocity);
        constraint->setMaxMotorForce(3, desc.motorMaxForce);
    }
    if ((desc.flags & kKitRevoluteSpringEnabled) != 0)
    {
        constraint->enableSpring(3, true);
        constraint->setStiffness(3, desc.spring);
        constraint->setDamping(3, desc.damper);
        constraint->setEquilibriumPoint(3, desc.springTarget);
    }
    return AddJoint(kKitJointRevolute, desc, std::move(constraint));
}

KitJoint* BulletKitScene::CreateD6Joint(const KitD6JointDesc& desc)
{
    if (!desc.IsValid())
    {
        m_SDK.ReportError("CreateJoint: invalid D6 joint descriptor");
        return nullptr;
    }
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint = SixAxisConstraint(desc);
    const float linear = desc.linearLimit.value;
    SetMotion(*constraint, 0, desc.xMotion, -linear, linear);
    SetMotion(*constraint, 1, desc.yMotion, -linear, linear);
    SetMotion(*constraint, 2, desc.zMotion, -linear, linear);
    SetMotion(*constraint, 3, desc.twistMotion, desc.twistLow.value, desc.twistHigh.value);
    SetMotion(*constraint, 4, desc.swing1Motion, -desc.swing1Limit.value, desc.swing1Limit.value);
    SetMotion(*constraint, 5, desc.swing2Motion, -desc.swing2Limit.value, desc.swing2Limit.value);
    SetDrives(*constraint, desc, desc.targets);
    KitJoint* joint = AddJoint(kKitJointD6, desc, std::move(constraint));
    static_cast<BulletKitJoint*>(joint)->SetD6Desc(desc);
    return joint;
}

KitJoint* BulletKitScene::CreateDistanceJoint(const KitDistanceJointDesc& desc)
{
    if (!desc.IsValid())
    {
        m_SDK.ReportError("CreateJoint: invalid distance joint descriptor");
        return nullptr;
    }
    auto constraint = std::make_unique<DistanceConstraint>(BodyOf(desc, 0), BodyOf(desc, 1),
                                                           JointFrame(desc, 0).getOrigin(),
                                                           JointFrame(desc, 1).getOrigin(), desc);
    KitJoint* joint = AddJoint(kKitJointDistance, desc, std::move(constraint));
    static_cast<BulletKitJoint*>(joint)->SetDistanceDesc(desc);
    return joint;
}

void BulletKitScene::ReleaseJoint(KitJoint& joint)
{
    for (size_t i = 0; i < m_Joints.size(); ++i)
        if (m_Joints[i].get() == &joint)
        {
            if (joint.GetState() == kKitJointSimulating)
                m_World->removeConstraint(&m_Joints[i]->Constraint());
            m_Joints.erase(m_Joints.begin() + long(i));
            return;
        }
}

void BulletKitScene::DetachJoints(const BulletKitActor& actor)
{
    for (const std::unique_ptr<BulletKitJoint>& joint : m_Joints)
        if (joint->Involves(actor) && joint->GetState() == kKitJointSimulating)
        {
            m_World->removeConstraint(&joint->Constraint());
            joint->MarkBroken();
        }
}

void BulletKitScene::ApplyJointSprings(float)
{
    for (const std::unique_ptr<BulletKitJoint>& joint : m_Joints)
    {
        const KitDistanceJointDesc* spring = joint->DistanceSpring();
        if (spring == nullptr)
            continue;
        DistanceConstraint& constraint = static_cast<DistanceConstraint&>(joint->Constraint());
        btVector3 direction, pointA, pointB;
        const btScalar distance = constraint.Distance(direction, pointA, pointB);
        btScalar stretch = 0;
        if ((spring->flags & kKitDistanceMaxEnabled) != 0 && distance > spring->maxDistance)
            stretch = distance - spring->maxDistance;
        else if ((spring->flags & kKitDistanceMinEnabled) != 0 && distance < spring->minDistance)
            stretch = distance - spring->minDistance;
        if (stretch == 0)
            continue;
        btRigidBody& a = constraint.getRigidBodyA();
        btRigidBody& b = constraint.getRigidBodyB();
        const btVector3 relative = b.getVelocityInLocalPoint(pointB - b.getCenterOfMassPosition()) -
                                   a.getVelocityInLocalPoint(pointA - a.getCenterOfMassPosition());
        const btVector3 force =
            direction * (spring->spring * stretch + spring->damper * relative.dot(direction));
        a.applyForce(force, pointA - a.getCenterOfMassPosition());
        b.applyForce(-force, pointB - b.getCenterOfMassPosition());
        a.activate();
        b.activate();
    }
}

void BulletKitScene::BreakJoints()
{
    for (size_t i = 0; i < m_Joints.size();)
    {
        float force = 0.0f;
        BulletKitJoint& joint = *m_Joints[i];
        if (!joint.PassedThresholds(force))
        {
            ++i;
            continue;
        }
        m_World->removeConstraint(&joint.Constraint());
        joint.MarkBroken();
        // The report carries the impulse of the step.
        if (m_Notify != nullptr && m_Notify->OnJointBreak(force * m_LastStep, joint.GetUserData()))
            m_Joints.erase(m_Joints.begin() + long(i));
        else
            ++i;
    }
}
