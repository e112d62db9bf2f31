#pragma once
// MeshCollider: collides with a mesh's triangles or with their convex hull. Only its stored settings
// exist so far (loaded, written, reset); it makes no shape yet.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/Mesh.h"

class MeshCollider : public Collider
{
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    bool GetConvex() const { return m_Convex; }
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }

protected:
    ~MeshCollider() override = default;

    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}

private:
    bool m_SmoothSphereCollisions;
    bool m_Convex; // the hull instead of the triangles
    PPtr<Mesh> m_Mesh;
};
