#pragma once
// WheelCollider: a vehicle wheel with suspension, tyre friction and mass, a kit wheel shape on the
// nearest rigid body's actor. Motor, brake and steering live only in that shape.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointTypes.h"

struct KitWheel;

// Tyre force against slip: rising to the extremum, then settling at the asymptote.
struct WheelFrictionCurve
{
    float extremumSlip;
    float extremumValue;
    float asymptoteSlip;
    float asymptoteValue;
    float stiffnessFactor;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip");
        transfer.Transfer(extremumValue, "extremumValue");
        transfer.Transfer(asymptoteSlip, "asymptoteSlip");
        transfer.Transfer(asymptoteValue, "asymptoteValue");
        transfer.Transfer(stiffnessFactor, "stiffnessFactor");
    }
};

class WheelCollider : public Collider
{
    REGISTER_DERIVED_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    WheelCollider(MemLabelId label, ObjectCreationMode mode);

    // The script's ground hit: the kit contact, with the touched shape's collider.
    struct GroundHit
    {
        Vector3f point;
        Vector3f normal;
        Vector3f forwardDir;
        Vector3f sidewaysDir;
        float force;
        float forwardSlip;
        float sidewaysSlip;
        Collider* collider;
    };

    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    // Kit values: 0 without a shape, and lost when the shape is made again.
    float GetMotorTorque() const;
    void SetMotorTorque(float torque);
    float GetBrakeTorque() const;
    void SetBrakeTorque(float torque);
    float GetSteerAngle() const; // degrees
    void SetSteerAngle(float degrees);
    bool IsGrounded() const;
    bool GetGroundHit(GroundHit& hit) const;
    float GetRpm() const;

    // max(|size × lossy scale y|, 1e-5): only the y scale counts.
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;

    bool GetRelativeToParentPositionAndRotation(const Transform& transform, const Transform& parent,
                                                Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(int changeMask) override;

protected:
    ~WheelCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const override;

private:
    // With a shape: the kit wheel changed by `change`, then the body woken.
    template <class Change> void ChangeWheel(Change change);
    void WakeBody();

private:
    Vector3f m_Center; // the game object's space
    float m_Radius;
    float m_SuspensionDistance;
    JointSpring m_SuspensionSpring;
    float m_Mass;
    WheelFrictionCurve m_ForwardFriction;  // along the rolling direction
    WheelFrictionCurve m_SidewaysFriction; // across it
};
