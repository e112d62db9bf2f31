/*
 * Holds the stored side of the joint components: their starting values, what Reset restores, the
 * ranges they are kept in and the order in which their fields are saved. Each concrete joint's
 * Transfer runs the base class first, then TransferHead, its own fields and TransferTail, so the
 * shared fields frame the joint's own. Reset likewise starts with the base class, which restores
 * axis and anchor, before a joint restores its own values. The order of the Transfer calls is the
 * data layout, so fields cannot be moved freely.
 */
#include "Runtime/Dynamics/Joint.h"

#include "Runtime/Dynamics/Rigidbody.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(Joint)
IMPLEMENT_CLASS(HingeJoint)
IMPLEMENT_CLASS(FixedJoint)
IMPLEMENT_CLASS(SpringJoint)
IMPLEMENT_CLASS(CharacterJoint)
IMPLEMENT_CLASS(ConfigurableJoint)

namespace
{
// No finite force or torque exceeds infinity, so a new joint holds until a threshold is set.
const float kNeverBreaks = std::numeric_limits<float>::infinity();

// Sets the angle alone; the limit's other members keep the defaults of SoftJointLimit.
SoftJointLimit LimitOf(float degrees)
{
    SoftJointLimit limit;
    limit.limit = degrees;
    return limit;
}
} // namespace

// ---- Joint ---------------------------------------------------------------------------------------------
Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Joint(nullptr), m_Anchor(0, 0, 0), m_Axis(1, 0, 0), m_BreakForce(kNeverBreaks),
      m_BreakTorque(kNeverBreaks), m_FramesComputed(false)
{
}

Joint::~Joint()
{
    // The kit joint belongs to this component and must not outlive it.
    ReleaseKitJoint();
}

// Passes on the component's fields only. The anchor, axis and other joint fields are not written
// here, because the derived classes place the shared ones around their own through TransferHead
// and TransferTail.
template <class TransferFunction> void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Joint)

void Joint::Reset()
{
    Super::Reset();
    // The anchor goes to the top of the game object's local bounds once those exist; until then the
    // origin. The break thresholds and the connected body stay.
    m_Axis = Vector3f(1, 0, 0);
    m_Anchor = Vector3f(0, 0, 0);
}

// ---- HingeJoint -------------------------------------------------------------------------------------------
template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // A lone bool takes one byte, so the stream is padded before the struct that follows. Dropping
    // one of these calls would shift every later field in binary data.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(HingeJoint)

// ---- FixedJoint -------------------------------------------------------------------------------------------
template <class TransferFunction> void FixedJoint::Transfer(TransferFunction& transfer)
{
    // A fixed joint has no fields of its own between the shared head and tail.
    Super::Transfer(transfer);
    TransferHead(transfer, false, false);
    TransferTail(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(FixedJoint)

// ---- SpringJoint ------------------------------------------------------------------------------------------
SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode), m_MinDistance(0.0f), m_MaxDistance(0.5f), m_Spring(2.0f), m_Damper(0.2f)
{
}

// The saved order is spring, damper, minimum, maximum, which differs from the order in the
// constructor and in Reset. It has to stay this way for existing data to be read correctly.
template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true, false);
    transfer.Transfer(m_Spring, "m_Spring", 0x800);
    transfer.Transfer(m_Damper, "m_Damper", 0x800);
    transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
    TransferTail(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(SpringJoint)

void SpringJoint::Reset()
{
    Super::Reset();
    // These four values repeat those of the constructor; change both together, or a new joint and
    // a reset one will differ.
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

// ---- CharacterJoint ---------------------------------------------------------------------------------------
CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode), m_SwingAxis(0, 1, 0), m_TargetRotation(Quaternionf::identity()),
      m_TargetAngularVelocity(0, 0, 0), m_ConfigurationRotation(Quaternionf::identity())
{
}

// Twist angles are signed and swing angles are not: a twist of -200 becomes -180, while a swing of
// -30 becomes 0. Only the angles are clamped, not the limits' bounciness, spring or damper, and
// the low and high twist are not compared with each other.
void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

// Saves the swing axis and the four limits. The rotation drive, the target rotation and the target
// angular velocity are not written here, so they do not come back with loaded data.
template <class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferTail(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(CharacterJoint)

void CharacterJoint::Reset()
{
    Super::Reset();
    m_SwingAxis = Vector3f(0, 1, 0);
    // The constructor does not set these limits or the drive, so the values come from here. The
    // twist range is lopsided, from -20 to 70 degrees, and the two swings differ, 40 against 0.
    // The target rotation and target angular velocity are left as they are.
    m_LowTwistLimit = LimitOf(-20.0f);
    m_HighTwistLimit = LimitOf(70.0f);
    m_Swing1Limit = LimitOf(40.0f);
    m_Swing2Limit = LimitOf(0.0f);
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
}

// ---- ConfigurableJoint ------------------------------------------------------------------------------------
ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode)
{
    // The constructor and Reset share one set of defaults, so the two cannot drift apart.
    SetDefaults();
}

template <class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    // The motions and the two modes further down are saved under the type name int, which fixes
    // the type recorded for them in the data.
    transfer.TransferWithTypeString(m_XMotion, "m_XMotion", "int");
    transfer.TransferWithTypeString(m_YMotion, "m_YMotion", "int");
    transfer.TransferWithTypeString(m_ZMotion, "m_ZMotion", "int");
    transfer.TransferWithTypeString(m_AngularXMotion, "m_AngularXMotion", "int");
    transfer.TransferWithTypeString(m_AngularYMotion, "m_AngularYMotion", "int");
    transfer.TransferWithTypeString(m_AngularZMotion, "m_AngularZMotion", "int");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.TransferWithTypeString(m_RotationDriveMode, "m_RotationDriveMode", "int");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.TransferWithTypeString(m_ProjectionMode, "m_ProjectionMode", "int");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two bools above are packed side by side and padded once, unlike the hinge joint's, which
    // are each followed by their own padding.
    transfer.Align();
    TransferTail(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    SetDefaults();
}

void ConfigurableJoint::SetDefaults()
{
    // At right angles to the default primary axis (1, 0, 0), so the two together give a complete
    // frame.
    m_SecondaryAxis = Vector3f(0, 1, 0);
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    // One default limit is copied into all five, and one default drive into all six below; each
    // field is then independent of the others.
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_XDrive = m_YDrive = m_ZDrive = m_AngularXDrive = m_AngularYZDrive = m_SlerpDrive = JointDrive();
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
    // Leaves the slerp flag clear in MakeDescriptor.
    m_RotationDriveMode = 0;
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    // The axes are read in local space, and the bodies keep their usual roles.
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
}
