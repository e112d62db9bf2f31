#pragma once
// RaycastCollider: a probe of `m_Length` pointing down the transform's -Y axis from `m_Center`, a
// thin kit capsule (radius 0.05 as a trigger, else 1e-5, read when the shape is made). It counts for
// no body's mass.

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
    REGISTER_DERIVED_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    RaycastCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetLength() const { return m_Length; }
    void SetLength(float length);
    // max(|length × lossy scale y|, 1e-5): the kit capsule's height.
    float GetKitLength() const;

    bool GetRelativeToParentPositionAndRotation(const Transform& transform, const Transform& parent,
                                                Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(int changeMask) override;

protected:
    ~RaycastCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    // The probe's midpoint, half a length below the centre, turned half about X so that the capsule's
    // axis runs along -Y.
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const override;

private:
    Vector3f m_Center; // top of the probe, local space
    float m_Length;    // local units
};
