#pragma once
// Joint: the base of the five joint components, which tie their game object's rigid body to
// `m_ConnectedBody` (or the world, also when that body's game object is inactive) through one kit
// joint in the main scene, made while the game object is active. The hinge, fixed, spring and
// character joints make theirs in JointKit.cpp, the configurable joint in ConfigurableJointKit.cpp.
// Each joint stores a head (connected body, anchor and axis as it uses them), its own fields, and a
// tail (the break thresholds).
//
// The kit joints cannot be changed in place: a change makes the kit joint again, with the frames
// computed when it was first made (or when the bodies, the anchor or the axis changed).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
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
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Deactivate(DeactivateOperation operation) override;

    // ---- virtual operations added by Joint, in slot order ----------------------------------------------
    // Store; with a kit joint its frames follow (axis and normal, or the anchors).
    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    // World anchor, axis and normal: a zero axis counts as x; the normal is (-anchor) × axis made
    // perpendicular (any perpendicular when that is zero).
    virtual void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Makes the kit joint from every setting (again when one exists).
    virtual void Create() = 0;

    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetAxis() const { return m_Axis; }
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetConnectedBody(PPtr<Rigidbody> body);
    KitJoint* GetKitJoint() const { return m_Joint; }
    // The kit broke the joint and releases it.
    void ForgetBrokenKitJoint() { m_Joint = nullptr; }

protected:
    ~Joint() override;

    // Thresholds, user data, the two actors (the own body's at 1 when swapped) and the frames.
    void FinishDescriptor(KitJointDesc& desc, bool swapBodies);
    // The world frame with the normal given: the axis (x for a zero one) and that normal made
    // orthonormal, the anchor transformed, and the two directions too when they are local.
    void CalculateWorldFrameWithNormal(const Vector3f& secondary, bool local, Vector3f& anchor, Vector3f& axis,
                                       Vector3f& normal) const;
    // The frames of both sides from the world frame: which 1 axes and normals, 2 anchors, 3 both.
    void WriteLocalFrames(KitJointDesc& desc, int which) const;
    // The kit joint from a finished descriptor, replacing the current one.
    template <class Desc> void MakeKitJoint(const Desc& desc, KitJoint* (KitScene::*create)(const Desc&));
    // The same, but a descriptor the kit refuses leaves the current kit joint as it was.
    template <class Desc> void ReplaceKitJoint(const Desc& desc, KitJoint* (KitScene::*create)(const Desc&));
    // The next kit joint takes its frames from the bodies' poses now.
    void ForgetFrames() { m_FramesComputed = false; }
    void ReleaseKitJoint();
    bool IsLive() const;
    // With a live kit joint: new frames (which as for WriteLocalFrames), then the kit joint again.
    void UpdateFrames(int which);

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
    // The other body, when it resolves and its game object is active.
    Rigidbody* ActiveConnectedBody() const;

    KitJoint* m_Joint; // its user data is this joint; null while inactive, after a break or a refusal
    Vector3f m_Anchor; // the own body's local space
    Vector3f m_Axis;   // the own body's local space
    float m_BreakForce;  // +infinity: never breaks
    float m_BreakTorque; // +infinity: never breaks
    PPtr<Rigidbody> m_ConnectedBody; // none: the world
    bool m_FramesComputed;
    KitJointDesc m_Frames; // the actors and frames of the last kit joint
};

// ---- the five joints ----------------------------------------------------------------------------------
class HingeJoint : public Joint
{
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

    void Create() override;
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    const JointMotor& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor);
    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use);
    // The kit joint's angle (degrees) and angular velocity (degrees per second); 0 without one.
    float GetAngle() const;
    float GetVelocity() const;
    // The kit descriptor of the settings, before the bodies and frames: angles in radians, the limit
    // ends in order.
    KitRevoluteJointDesc MakeDescriptor() const;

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
    void Create() override;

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
    void Create() override;
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }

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
    // Twist limits into [-180, 180], swing limits into [0, 180].
    void CheckConsistency() override;
    // The swing axis stands for the normal.
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    // ---- the virtual operation added by CharacterJoint ----
    virtual void SetSwingAxis(const Vector3f& axis);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    void SetRotationDrive(const JointDrive& drive);
    // Only with a kit joint: otherwise the next creation takes the body's rotation instead.
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity) { m_TargetAngularVelocity = velocity; }
    // The kit descriptor of the limits, before the bodies and frames: radians, twist ends in order.
    KitD6JointDesc MakeDescriptor() const;

protected:
    ~CharacterJoint() override = default;

private:
    // Any limit or drive change: the kit joint again, when there is one.
    void Recreate();

    Vector3f m_SwingAxis; // the own body's local space
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    // Not stored. The kit's drives exert nothing on this joint: the targets and the drive are kept
    // for scripts only.
    JointDrive m_RotationDrive;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    // The world frame's rotation relative to the body's, from the last frame computation.
    mutable Quaternionf m_ConfigurationRotation;
};

class ConfigurableJoint : public Joint
{
    REGISTER_DERIVED_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    // The secondary axis stands for the normal; in world space the axes are taken as they are.
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    // ---- the virtual operation added by ConfigurableJoint ----
    virtual void SetSecondaryAxis(const Vector3f& axis);

    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }
    // Motions, limits, drives and projection: stored, then the kit joint takes them all when one
    // exists (a refused change leaves it as it was).
    int GetXMotion() const { return m_XMotion; }
    void SetXMotion(int motion) { Update(m_XMotion, motion); }
    int GetYMotion() const { return m_YMotion; }
    void SetYMotion(int motion) { Update(m_YMotion, motion); }
    int GetZMotion() const { return m_ZMotion; }
    void SetZMotion(int motion) { Update(m_ZMotion, motion); }
    int GetAngularXMotion() const { return m_AngularXMotion; }
    void SetAngularXMotion(int motion) { Update(m_AngularXMotion, motion); }
    int GetAngularYMotion() const { return m_AngularYMotion; }
    void SetAngularYMotion(int motion) { Update(m_AngularYMotion, motion); }
    int GetAngularZMotion() const { return m_AngularZMotion; }
    void SetAngularZMotion(int motion) { Update(m_AngularZMotion, motion); }
    const SoftJointLimit& GetLinearLimit() const { return m_LinearLimit; }
    void SetLinearLimit(const SoftJointLimit& limit) { Update(m_LinearLimit, limit); }
    const SoftJointLimit& GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    void SetLowAngularXLimit(const SoftJointLimit& limit) { Update(m_LowAngularXLimit, limit); }
    const SoftJointLimit& GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    void SetHighAngularXLimit(const SoftJointLimit& limit) { Update(m_HighAngularXLimit, limit); }
    const SoftJointLimit& GetAngularYLimit() const { return m_AngularYLimit; }
    void SetAngularYLimit(const SoftJointLimit& limit) { Update(m_AngularYLimit, limit); }
    const SoftJointLimit& GetAngularZLimit() const { return m_AngularZLimit; }
    void SetAngularZLimit(const SoftJointLimit& limit) { Update(m_AngularZLimit, limit); }
    const JointDrive& GetXDrive() const { return m_XDrive; }
    void SetXDrive(const JointDrive& drive) { Update(m_XDrive, drive); }
    const JointDrive& GetYDrive() const { return m_YDrive; }
    void SetYDrive(const JointDrive& drive) { Update(m_YDrive, drive); }
    const JointDrive& GetZDrive() const { return m_ZDrive; }
    void SetZDrive(const JointDrive& drive) { Update(m_ZDrive, drive); }
    const JointDrive& GetAngularXDrive() const { return m_AngularXDrive; }
    void SetAngularXDrive(const JointDrive& drive) { Update(m_AngularXDrive, drive); }
    const JointDrive& GetAngularYZDrive() const { return m_AngularYZDrive; }
    void SetAngularYZDrive(const JointDrive& drive) { Update(m_AngularYZDrive, drive); }
    const JointDrive& GetSlerpDrive() const { return m_SlerpDrive; }
    void SetSlerpDrive(const JointDrive& drive) { Update(m_SlerpDrive, drive); }
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    void SetRotationDriveMode(int mode) { Update(m_RotationDriveMode, mode); }
    int GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionMode(int mode) { Update(m_ProjectionMode, mode); }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionDistance(float distance) { Update(m_ProjectionDistance, distance); }
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    void SetProjectionAngle(float degrees) { Update(m_ProjectionAngle, degrees); }
    // The drive targets: stored, and handed to the kit joint at once when one exists.
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(const Vector3f& position) { Drive(m_TargetPosition, position); }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation) { Drive(m_TargetRotation, rotation); }
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetVelocity(const Vector3f& velocity) { Drive(m_TargetVelocity, velocity); }
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity) { Drive(m_TargetAngularVelocity, velocity); }
    // Stored; an active joint makes its kit joint again with fresh frames.
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetConfiguredInWorldSpace(bool worldSpace);
    bool GetSwapBodies() const { return m_SwapBodies; }
    void SetSwapBodies(bool swap);
    // The kit descriptor of the settings, before the bodies and frames: angles in radians, the twist
    // ends in order, the slerp flag from the rotation drive mode.
    KitD6JointDesc MakeDescriptor() const;

protected:
    ~ConfigurableJoint() override = default;

private:
    void SetDefaults();
    template <class T> void Update(T& field, const T& value)
    {
        field = value;
        UpdateKitJoint();
    }
    template <class T> void Drive(T& field, const T& value)
    {
        field = value;
        if (GetKitJoint() != nullptr)
            GetKitJoint()->SetDriveTargets(DriveTargets());
    }
    void UpdateKitJoint();
    void Rebuild();
    KitD6DriveTargets DriveTargets() const;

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
    Quaternionf m_TargetRotation; // handed to the kit as it is, not normalised
    Vector3f m_TargetAngularVelocity;
    int m_RotationDriveMode; // 0: x and yz drives; else the slerp drive
    JointDrive m_AngularXDrive, m_AngularYZDrive, m_SlerpDrive;
    int m_ProjectionMode; // 0 none, 1 point distance, 2 linear distance
    float m_ProjectionDistance;
    float m_ProjectionAngle; // degrees
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
};
