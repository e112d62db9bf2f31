#pragma once
// BoxCollider: a box of `m_Size` (full edges, local units) around `m_Center`, scaled by the
// transform's lossy world scale.

#include "Runtime/Dynamics/PrimitiveCollider.h"

class BoxCollider : public PrimitiveCollider
{
    REGISTER_DERIVED_CLASS(BoxCollider, PrimitiveCollider)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    // The kit's half extents: |scale × size / 2| per axis.
    Vector3f GetGlobalExtents() const;

protected:
    ~BoxCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    KitCCDSkeleton* CreateCCDSkeleton(float scale) override;

private:
    void ApplySize();

    Vector3f m_Size;   // full edge lengths
};
