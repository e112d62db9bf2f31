#pragma once
// WheelCollider: a vehicle wheel with suspension, tyre friction and mass. Only its stored settings
// exist so far (loaded, written, reset); it makes no shape yet.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointTypes.h"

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

    void Reset() override;

    float GetRadius() const { return m_Radius; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }

protected:
    ~WheelCollider() override = default;

    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}

private:
    Vector3f m_Center; // the game object's space
    float m_Radius;
    float m_SuspensionDistance;
    JointSpring m_SuspensionSpring;
    float m_Mass;
    WheelFrictionCurve m_ForwardFriction;  // along the rolling direction
    WheelFrictionCurve m_SidewaysFriction; // across it
};
