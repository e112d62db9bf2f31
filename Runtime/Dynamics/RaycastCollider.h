#pragma once
// RaycastCollider: a probe of `m_Length` pointing down the transform's -Y axis from `m_Center`. Only
// its stored settings exist so far (loaded, written, reset); it makes no shape yet.

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
    REGISTER_DERIVED_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    RaycastCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetCenter() const { return m_Center; }
    float GetLength() const { return m_Length; }

protected:
    ~RaycastCollider() override = default;

    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}

private:
    Vector3f m_Center; // top of the probe, local space
    float m_Length;    // local units
};
