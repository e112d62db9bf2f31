#pragma once
// BoxCollider: a box of `m_Size` (full edges, local units) around `m_Center`, scaled by the
// transform's lossy world scale.

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
    REGISTER_DERIVED_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // The kit's half extents: |scale × size / 2| per axis.
    Vector3f GetGlobalExtents() const;

protected:
    ~BoxCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(const Transform& transform, const Transform& parent,
                                                Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(int changeMask) override { TransformChangedPrimitive(changeMask); }
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const override;

private:
    void ApplySize();

    Vector3f m_Size;   // full edge lengths
    Vector3f m_Center; // local space
};
