/*
 * Builds, replaces and tears down the physics shape of a mesh collider. Changes to the mesh, the
 * flags or the scale lead to Create, which picks a shared or a freshly cooked kit mesh and hands
 * it to CreateWithKitMesh to become a shape. Cleanup drops the shape and a private kit mesh, while
 * ReCreate swaps the shape and keeps its kit mesh. m_SharedPhysicsMesh has to match the kit mesh
 * in use, since ReleasePrivateKitMesh relies on it.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshCollider, &MeshCollider::InitializeClass, nullptr, nullptr)

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_SmoothSphereCollisions(false), m_Convex(false), m_SharedPhysicsMesh(false),
      m_CookedMeshID(0), m_MeshNode(this)
{
}

MeshCollider::~MeshCollider()
{
    // A virtual call in a destructor resolves to this class's own Cleanup, which needs m_MeshNode
    // and the shape to exist still.
    Cleanup();
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Version 1 stored the same fields.
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    // The two bools take a byte each, so the stream is padded before the mesh reference; moving
    // this call would change the stored layout.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(MeshCollider)

void MeshCollider::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(MeshCollider), kOnDidModifyMeshDelete,
                                       &MeshCollider::OnMeshDeletedMessage, kOnDidModifyMeshDelete.argumentType);
}

void MeshCollider::OnMeshDeletedMessage(void* receiver, int, MessageData&)
{
    // The shape goes with the mesh it was built from; m_Mesh itself is left as it is.
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

void MeshCollider::Reset()
{
    Super::Reset();
    m_SmoothSphereCollisions = false;
    m_Convex = false;
    // Without a mesh of its own, the collider takes the one its game object shows.
    GameObject* gameObject = GetGameObjectPtr();
    const MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    if (m_Mesh.GetInstanceID() != 0 || filter == nullptr ||
        filter->GetSharedMeshHandle().GetInstanceID() == 0)
        return;
    m_Mesh = filter->GetSharedMeshHandle();
    if (IsActive())
        Create(nullptr);
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The loaded fields reach an existing shape first.
    if (m_Shape != nullptr && (m_Shape->GetType() == kKitShapeConvex) != m_Convex)
        Create(nullptr);
    if (m_Shape != nullptr &&
        ((m_Shape->GetMeshFlags() & kKitMeshSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
        Create(nullptr);
    // A Create above has already brought m_CookedMeshID up to date, so a load that changes both a
    // flag and the mesh does not build again here.
    if (m_Mesh.GetInstanceID() != m_CookedMeshID && IsActiveAndEnabled())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

// ---- settings ------------------------------------------------------------------------------------------------
void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_CookedMeshID)
        return;
    m_Mesh = mesh;
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    // Without a shape the flag is just stored, and the next Create reads it.
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

// ---- the shape ------------------------------------------------------------------------------------------------
void MeshCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        // Zero is also the ID of an unset reference, so AwakeFromLoad then sees no difference and
        // does not try again.
        m_CookedMeshID = 0;
        return;
    }
    m_CookedMeshID = mesh->GetInstanceID();
    // The ID of an empty mesh is already noted, so AwakeFromLoad does not retry it, but
    // TransformChanged does.
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;

    Matrix4x4f scale;
    const TransformType type = GetTransform().CalculateTransformMatrixScaleDelta(scale);
    KitConvexMesh* convex = nullptr;
    KitTriangleMesh* triangles = nullptr;
    // A scaled collider, or one whose mesh changed under its shared kit meshes, cooks its own.
    if (type != kNoScaleTransform || mesh->GetCollisionData().IsDirty())
    {
        // Set before a shape is attempted, because CreateWithKitMesh may fail and then release the
        // kit mesh according to this flag.
        m_SharedPhysicsMesh = false;
        const ScaledCollisionMesh made = CreateScaledCollisionMesh(*mesh, m_Convex, scale, int(type));
        convex = made.convex;
        triangles = made.triangles;
    }
    else
    {
        m_SharedPhysicsMesh = true;
        if (m_Convex)
            convex = mesh->GetSharedConvexMesh();
        else
            triangles = mesh->GetSharedTriangleMesh();
    }
    if (convex == nullptr && triangles == nullptr)
        return;
    mesh->AddObjectUser(m_MeshNode);
    CreateWithKitMesh(convex, triangles, ignoreRigidbody);
}

void MeshCollider::CreateWithKitMesh(KitConvexMesh* convex, KitTriangleMesh* triangles,
                                     const Rigidbody* ignoreRigidbody)
{
    KitShapeDesc desc;
    desc.type = convex != nullptr ? kKitShapeConvex : kKitShapeTriangleMesh;
    desc.convexMesh = convex;
    desc.triangleMesh = triangles;
    desc.meshFlags = m_SmoothSphereCollisions ? kKitMeshSmoothSphereCollisions : 0;
    CreateActor(desc, true, ignoreRigidbody);
    if (m_Shape != nullptr)
        return;
    m_MeshNode.RemoveFromList();
    ReleasePrivateKitMesh(convex, triangles);
}

void MeshCollider::ReleasePrivateKitMesh(KitConvexMesh* convex, KitTriangleMesh* triangles)
{
    KitSDK* sdk = GetPhysicsSDK();
    if (!m_SharedPhysicsMesh && sdk != nullptr)
    {
        if (convex != nullptr)
            sdk->ReleaseConvexMesh(*convex);
        if (triangles != nullptr)
            sdk->ReleaseTriangleMesh(*triangles);
    }
    m_SharedPhysicsMesh = false;
}

void MeshCollider::Cleanup()
{
    m_MeshNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // This class keeps no pointer to the kit mesh, so both are read from the shape before the base
    // Cleanup drops it. A private mesh is released last, once no shape uses it.
    KitConvexMesh* convex = m_Shape->GetConvexMesh();
    KitTriangleMesh* triangles = m_Shape->GetTriangleMesh();
    Collider::Cleanup();
    ReleasePrivateKitMesh(convex, triangles);
}

void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    KitConvexMesh* convex = m_Shape->GetConvexMesh();
    KitTriangleMesh* triangles = m_Shape->GetTriangleMesh();
    // This has to be the base Cleanup: the override would release a private mesh and unlink
    // m_MeshNode, and the new shape needs both.
    Collider::Cleanup();
    CreateWithKitMesh(convex, triangles, nullptr);
}

void MeshCollider::ScaleChanged()
{
    // A new scale needs newly cooked points. Back at no scale, Create returns to the shared mesh
    // unless the collision data is dirty.
    Create(nullptr);
}

void MeshCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    // An active collider without a shape tries again on each transform change, for example after
    // an empty mesh has gained vertices.
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    FollowTransform(changeMask, kTransformScaleChanged);
}
