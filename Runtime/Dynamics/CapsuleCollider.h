#pragma once
// CapsuleCollider: a capsule of `m_Radius` and total length `m_Height` (tip to tip) around
// `m_Center`, along the local axis `m_Direction`. The length always takes the Y scale and the radius
// the larger of the X and Z scales, whatever the direction.

#include "Runtime/Dynamics/PrimitiveCollider.h"

class CapsuleCollider : public PrimitiveCollider
{
    REGISTER_DERIVED_CLASS(CapsuleCollider, PrimitiveCollider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void GetBounds(Vector3f& centre, Vector3f& extents) const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    // The kit's radius and height (between the hemisphere centres), each at least 0.00001.
    void GetGlobalExtents(float& radius, float& height) const;

protected:
    ~CapsuleCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    KitCCDSkeleton* CreateCCDSkeleton(float scale) override;
    // The direction turns the kit capsule's own Y axis onto the chosen local axis.
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const override;

private:
    // The kit radius and height from the fields (the height depends on the radius).
    void ApplySize();

    float m_Radius;
    float m_Height;
    int m_Direction; // 0 X, 1 Y, 2 Z
};
