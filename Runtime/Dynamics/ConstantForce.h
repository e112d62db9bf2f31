#pragma once
// ConstantForce: four vectors that push its game object's rigid body in every fixed step while it is
// enabled and active (listed with the fixed-behaviour manager). The setters only store: a new
// vector acts from the next fixed step.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    REGISTER_DERIVED_CLASS(ConstantForce, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void FixedUpdate() override;

    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& force) { m_Force = force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    const Vector3f& GetTorque() const { return m_Torque; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }

protected:
    ~ConstantForce() override;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_Force;          // world space
    Vector3f m_RelativeForce;  // the body's local space
    Vector3f m_Torque;         // world space
    Vector3f m_RelativeTorque; // the body's local space
    BehaviourListNode m_FixedUpdateNode;
};
