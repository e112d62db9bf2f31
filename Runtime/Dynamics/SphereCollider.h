#pragma once
// SphereCollider: a sphere of `m_Radius` around `m_Center`, its radius scaled by the largest axis of
// the transform's lossy world scale.

#include "Runtime/Dynamics/PrimitiveCollider.h"

class SphereCollider : public PrimitiveCollider
{
    REGISTER_DERIVED_CLASS(SphereCollider, PrimitiveCollider)
    DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void GetBounds(Vector3f& centre, Vector3f& extents) const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    // The kit's radius, at least 0.00001.
    float GetGlobalRadius() const;

protected:
    ~SphereCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    KitCCDSkeleton* CreateCCDSkeleton(float scale) override;

private:
    void ApplyRadius();

    float m_Radius;
};
