#pragma once
// SphereCollider: a sphere of `m_Radius` around `m_Center`, its radius scaled by the largest axis of
// the transform's lossy world scale.

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
    REGISTER_DERIVED_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void GetBounds(Vector3f& centre, Vector3f& extents) const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // The kit's radius, at least 0.00001.
    float GetGlobalRadius() const;

protected:
    ~SphereCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(const Transform& transform, const Transform& parent,
                                                Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(int changeMask) override { TransformChangedPrimitive(changeMask); }
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const override;

private:
    void ApplyRadius();

    float m_Radius;
    Vector3f m_Center;
};
