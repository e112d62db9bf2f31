// The configurable joint's kit side: every motion, limit and drive of the kit's D6 joint, a frame of
// a primary and a secondary axis (local or world), and the bodies' roles swapped on request.
#include "Runtime/Dynamics/Joint.h"

#include "Runtime/Dynamics/JointKitValues.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"

#include <algorithm>

KitD6DriveTargets ConfigurableJoint::DriveTargets() const
{
    KitD6DriveTargets targets;
    targets.position = ToKitVector(m_TargetPosition);
    targets.orientation = ToKitQuaternion(m_TargetRotation);
    targets.linearVelocity = ToKitVector(m_TargetVelocity);
    targets.angularVelocity = ToKitVector(m_TargetAngularVelocity);
    return targets;
}

// Fills in only what the joint's own settings decide; both callers pass the result to
// FinishDescriptor before the kit sees it. The angular X settings go to the kit's twist, Y to
// swing1 and Z to swing2.
KitD6JointDesc ConfigurableJoint::MakeDescriptor() const
{
    KitD6JointDesc desc;
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    // The linear limit is a distance: no conversion.
    desc.linearLimit = KitJointLimit{m_LinearLimit.limit, m_LinearLimit.bounciness, m_LinearLimit.spring,
                                     m_LinearLimit.damper};
    desc.swing1Limit = KitAngleLimit(m_AngularYLimit);
    desc.swing2Limit = KitAngleLimit(m_AngularZLimit);
    desc.twistLow = KitAngleLimit(m_LowAngularXLimit);
    desc.twistHigh = KitAngleLimit(m_HighAngularXLimit);
    // The kit gets an ordered twist range: converted values 0.5 and -0.2 become low -0.2 and high
    // 0.5. Whole limits are swapped, so bounciness, spring and damper stay with their angle.
    if (desc.twistHigh.value < desc.twistLow.value)
        std::swap(desc.twistLow, desc.twistHigh);
    desc.xDrive = KitDrive(m_XDrive);
    desc.yDrive = KitDrive(m_YDrive);
    desc.zDrive = KitDrive(m_ZDrive);
    desc.swingDrive = KitDrive(m_AngularYZDrive);
    desc.twistDrive = KitDrive(m_AngularXDrive);
    desc.slerpDrive = KitDrive(m_SlerpDrive);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    // The stored angle is in degrees: the default of 5 becomes about 0.087 radians.
    desc.projectionAngle = KitRadians(m_ProjectionAngle);
    // Any mode other than 0 selects the slerp drive; all the drives are copied either way.
    desc.flags = m_RotationDriveMode != 0 ? unsigned(kKitD6SlerpDrive) : 0u;
    desc.targets = DriveTargets();
    return desc;
}

void ConfigurableJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    CalculateWorldFrameWithNormal(m_SecondaryAxis, !m_ConfiguredInWorldSpace, anchor, axis, normal);
}

void ConfigurableJoint::Create()
{
    KitD6JointDesc desc = MakeDescriptor();
    FinishDescriptor(desc, m_SwapBodies);
    MakeKitJoint(desc, &KitScene::CreateD6Joint);
}

// Applies changed settings to a running joint by putting a new kit joint in its place. One that is
// missing or no longer simulating is left alone, so changing a setting does not revive it.
void ConfigurableJoint::UpdateKitJoint()
{
    if (GetKitJoint() == nullptr || GetKitJoint()->GetState() != kKitJointSimulating)
        return;
    KitD6JointDesc desc = MakeDescriptor();
    FinishDescriptor(desc, m_SwapBodies);
    ReplaceKitJoint(desc, &KitScene::CreateD6Joint);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    UpdateFrames(1);
}

// An inactive joint only stores: its kit joint, and its bodies' actors, come at activation.
void ConfigurableJoint::Rebuild()
{
    if (!IsLive())
        return;
    // The frames are forgotten before Create, so that ones computed under the old settings are not
    // carried into the new joint.
    ReleaseKitJoint();
    ForgetFrames();
    Create();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool worldSpace)
{
    m_ConfiguredInWorldSpace = worldSpace;
    Rebuild();
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
    // Stored before the rebuild, because Create reads the member.
    m_SwapBodies = swap;
    Rebuild();
}
