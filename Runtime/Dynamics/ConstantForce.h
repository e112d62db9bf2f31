#pragma once
// ConstantForce: four vectors that push its game object's rigid body in every fixed step. Only its
// stored settings exist so far (loaded, written, reset); it pushes nothing yet.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    REGISTER_DERIVED_CLASS(ConstantForce, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetForce() const { return m_Force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    const Vector3f& GetTorque() const { return m_Torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }

protected:
    ~ConstantForce() override = default;

    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    Vector3f m_Force;          // world space
    Vector3f m_RelativeForce;  // the body's local space
    Vector3f m_Torque;         // world space
    Vector3f m_RelativeTorque; // the body's local space
};
