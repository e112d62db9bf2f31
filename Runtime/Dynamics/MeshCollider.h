#pragma once
// MeshCollider: collides with a mesh's triangles, or with the convex hull of its vertices. An
// unscaled collider shares the kit mesh the engine mesh keeps for each kind; a scaled one cooks its
// own copy with the scale baked into the points, and releases it with its shape. While it holds a
// shape the collider is linked into its mesh's users, so that it lets go when the mesh is deleted.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LinkedList.h"

class KitConvexMesh;
class KitTriangleMesh;

class MeshCollider : public Collider
{
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Whether the shape's kit mesh is the engine mesh's shared one.
    bool IsSharedPhysicsMesh() const { return m_SharedPhysicsMesh; }

protected:
    ~MeshCollider() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    // Another body: the same kit mesh in a new shape, not cooked again.
    void ReCreate() override;
    void TransformChanged(int changeMask) override;

private:
    static void OnMeshDeletedMessage(void* receiver, int, MessageData&);
    // The shape over one of the two kit meshes; a private mesh no shape took is released.
    void CreateWithKitMesh(KitConvexMesh* convex, KitTriangleMesh* triangles, const Rigidbody* ignoreRigidbody);
    void ReleasePrivateKitMesh(KitConvexMesh* convex, KitTriangleMesh* triangles);

    bool m_SmoothSphereCollisions;
    bool m_Convex; // the hull instead of the triangles
    PPtr<Mesh> m_Mesh;
    bool m_SharedPhysicsMesh;   // the shape's kit mesh belongs to the mesh's cache: never released here
    int m_CookedMeshID;         // the mesh the kit mesh was made from; 0 when m_Mesh was none
    ListNode<Object> m_MeshNode; // in the mesh's users while the shape is built from it
};
