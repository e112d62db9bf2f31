#pragma once
// Joint: the base of the five joint components, which tie their game object's rigid body to
// `m_ConnectedBody` (or the world). Only the stored settings exist so far (loaded, written, reset);
// no kit joint is made yet. Each joint stores a head (connected body, anchor and axis as it uses
// them), its own fields, and a tail (the break thresholds).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/JointTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <limits>

class Rigidbody;

class Joint : public Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Joint, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Joint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetAxis() const { return m_Axis; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }

protected:
    ~Joint() override = default;

    // The head every joint stores first; which of anchor and axis it stores is the joint's.
    template <class TransferFunction> void TransferHead(TransferFunction& transfer, bool anchor, bool axis)
    {
        transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
        if (anchor)
            transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
        if (axis)
            transfer.Transfer(m_Axis, "m_Axis", 0x800);
    }
    template <class TransferFunction> void TransferTail(TransferFunction& transfer)
    {
        transfer.Transfer(m_BreakForce, "m_BreakForce");
        transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    }

private:
    Vector3f m_Anchor; // the own body's local space
    Vector3f m_Axis;   // the own body's local space
    float m_BreakForce;  // +infinity: never breaks
    float m_BreakTorque; // +infinity: never breaks
    PPtr<Rigidbody> m_ConnectedBody; // none: the world
};

// ---- the five joints ----------------------------------------------------------------------------------
class HingeJoint : public Joint
{
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

    const JointSpring& GetSpring() const { return m_Spring; }
    const JointMotor& GetMotor() const { return m_Motor; }
    const JointLimits& GetLimits() const { return m_Limits; }

protected:
    ~HingeJoint() override = default;

private:
    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};

class FixedJoint : public Joint
{
    REGISTER_DERIVED_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

protected:
    ~FixedJoint() override = default;
};

class SpringJoint : public Joint
{
    REGISTER_DERIVED_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;

    float GetSpring() const { return m_Spring; }
    float GetMaxDistance() const { return m_MaxDistance; }

protected:
    ~SpringJoint() override = default;

private:
    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};

class CharacterJoint : public Joint
{
    REGISTER_DERIVED_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;

    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }

protected:
    ~CharacterJoint() override = default;

private:
    Vector3f m_SwingAxis;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    JointDrive m_RotationDrive; // not stored
};

class ConfigurableJoint : public Joint
{
    REGISTER_DERIVED_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;

    const JointDrive& GetXDrive() const { return m_XDrive; }
    int GetXMotion() const { return m_XMotion; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }

protected:
    ~ConfigurableJoint() override = default;

private:
    void SetDefaults();

    Vector3f m_SecondaryAxis;
    int m_XMotion, m_YMotion, m_ZMotion; // 0 locked, 1 limited, 2 free
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    Vector3f m_TargetPosition;
    Vector3f m_TargetVelocity;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    int m_RotationDriveMode; // 0: x and yz drives; else the slerp drive
    JointDrive m_AngularXDrive, m_AngularYZDrive, m_SlerpDrive;
    int m_ProjectionMode; // 0 none, 1 point distance, 2 linear distance
    float m_ProjectionDistance;
    float m_ProjectionAngle; // degrees
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
};
