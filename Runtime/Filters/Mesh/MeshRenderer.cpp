/*
 * Resolves the renderer's mesh, picks what is drawn and computes its local bounds.
 * UpdateCachedMesh turns the handle into a pointer and joins that mesh's user list, through which
 * the mesh's messages arrive. The message handlers do little more than mark state as stale; the
 * work waits until drawing asks GetMeshUsedForRendering, which makes or renews a copy with
 * non-uniform scale baked in. Two flags steer this: one asks for a new look at the scale, the
 * other forces a fresh copy even if the scale is the same.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr)

namespace
{
const UInt8 kMeshRendererType = kBatchRendererKindMesh;
// How far two scale matrices may differ before the scaled copy is made again.
const float kScaleMatrixEpsilon = 1e-5f;

// The receiver must be a Component pointer: the cast goes back through that type so that any
// offset to the derived class is applied.
MeshRenderer& ReceiverToMeshRenderer(void* receiver)
{
    return *static_cast<MeshRenderer*>(static_cast<Zelta::Component*>(receiver));
}

bool ScaleMatricesEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > kScaleMatrixEpsilon)
            return false;
    return true;
}
} // namespace

void MeshRenderer::InitializeClass()
{
    const int id = ClassID(MeshRenderer);
    SetBatchRendererBatcher(kMeshRendererType, &MeshRenderer::RenderMultiple);
    GameObject::RegisterMessageHandler(id, kOnTransformChanged, &MeshRenderer::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMeshBounds, &MeshRenderer::OnDidModifyMeshBounds,
                                       kOnDidModifyMeshBounds.argumentType);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMeshDelete, &MeshRenderer::OnDidDeleteMesh,
                                       kOnDidModifyMeshDelete.argumentType);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMesh, &MeshRenderer::OnDidModifyMesh,
                                       kOnDidModifyMesh.argumentType);
}

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kMeshRendererType, label, mode), m_MeshNode(this), m_CachedMesh(nullptr),
      m_ScaledMesh(nullptr), m_ScaledMeshDirty(true), m_MeshWasModified(false)
{
}

// Nothing of its own is stored: the stored form is the renderer's under this class's name.
template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
// Like every renderer, nothing is written byte-swapped.
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(MeshRenderer)

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    // Leaves the mesh's user list, or the mesh would go on messaging a destroyed renderer.
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
}

// ---- Messages -------------------------------------------------------------------------------------------

void MeshRenderer::OnTransformChanged(void* receiver, int, MessageData& data)
{
    MeshRenderer& renderer = ReceiverToMeshRenderer(receiver);
    // Only scale is baked into the copy, so moving or rotating leaves it valid.
    if ((data.GetInt() & kScaleChanged) != 0)
        renderer.m_ScaledMeshDirty = true;
    renderer.SetTransformDirty();
}

void MeshRenderer::OnDidModifyMeshBounds(void* receiver, int, MessageData&)
{
    MeshRenderer& renderer = ReceiverToMeshRenderer(receiver);
    // The local bounds are kept in m_TransformInfo, so new mesh bounds make that stale too.
    renderer.m_TransformDirty = true;
    renderer.SetBoundsDirty();
}

void MeshRenderer::OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    // A scaled copy may still exist, but GetMeshUsedForRendering tests this pointer first and
    // returns null.
    ReceiverToMeshRenderer(receiver).m_CachedMesh = nullptr;
}

void MeshRenderer::OnDidModifyMesh(void* receiver, int, MessageData&)
{
    MeshRenderer& renderer = ReceiverToMeshRenderer(receiver);
    renderer.m_ScaledMeshDirty = true;
    renderer.m_MeshWasModified = true;
    renderer.m_TransformDirty = true;
    renderer.SetBoundsDirty();
}

// ---- The mesh ---------------------------------------------------------------------------------------------

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh == m_CachedMesh)
        return;
    // A renderer whose mesh is replaced leaves its static batch.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    SetBoundsDirty();
    // The node has to leave the old mesh's list before it joins the new one; with no mesh it stays
    // unlinked.
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // In a static batch a set flag stays set, so the scale is looked at on the first draw after
    // leaving it.
    if (m_ScaledMeshDirty && !IsPartOfStaticBatch())
        return UpdateScaledMesh();
    return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
}

Mesh* MeshRenderer::UpdateScaledMesh()
{
    m_ScaledMeshDirty = false;
    Matrix4x4f matrix;
    Matrix4x4f scale;
    float uniformScale = 1.0f;
    const TransformType type =
        GetRenderTransform().CalculateTransformMatrixDisableNonUniformScale(matrix, scale, uniformScale);
    // With uniform scale or no vertices there is nothing to bake. Dropping the modified flag loses
    // nothing, as a later copy is built from the current mesh.
    if ((type & kNonUniformScaleTransform) == 0 || m_CachedMesh->GetVertexCount() == 0)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // The dirty flag alone does not force a copy: if the scale went from (2, 1, 1) to (3, 1, 1)
    // and back between two draws, the old copy still fits.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified && ScaleMatricesEqual(m_ScaledMesh->scale, scale))
        return m_ScaledMesh->mesh;
    if (m_ScaledMesh == nullptr)
    {
        Mesh* copy = Object::Produce<Mesh>();
        copy->Reset();
        copy->AwakeFromLoad(kDefaultAwakeFromLoad);
        copy->SetHideFlags(Object::kHideAndDontSave);
        m_ScaledMesh = ENGINE_NEW(ScaledMesh, kMemRenderer)(ScaledMesh{scale, copy});
    }
    m_MeshWasModified = false;
    m_ScaledMesh->scale = scale;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scale);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    // The mesh goes first, since the owning pointer to it lives in the record.
    DeleteObjectInternal(m_ScaledMesh->mesh);
    ENGINE_DELETE(m_ScaledMesh, kMemRenderer);
}

// ---- Bounds ---------------------------------------------------------------------------------------------

void MeshRenderer::UpdateLocalAABB()
{
    AABB& bounds = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        bounds = AABB::zero;
        return;
    }
    const int slots = GetMaterialCount();
    // Outside a static batch the whole mesh's box serves. Inside one, the cached mesh is the
    // combined mesh, whose box would cover the other members too.
    if (!IsPartOfStaticBatch() || m_CachedMesh->GetSubMeshCount() == 0 || slots == 0)
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    // The same sub-meshes that drawing picks: a subset index past the combined mesh's sub-meshes
    // takes the last one instead of reading past them.
    const Mesh& mesh = *m_CachedMesh;
    // Starts from slot 0's box rather than a zero box, which would pull the origin into the union.
    MinMaxAABB united(GetClampedSubMesh(mesh, GetSubsetIndex(0)).localAABB);
    for (int slot = 1; slot < slots; ++slot)
        united.Encapsulate(GetClampedSubMesh(mesh, GetSubsetIndex(slot)).localAABB);
    bounds = AABB(united);
}

// ---- Drawing --------------------------------------------------------------------------------------------

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    // May rebuild the scaled copy, so the first draw after a scale change costs more.
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawMeshRaw(channels, *mesh, subsetIndex);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    if (!IsPartOfStaticBatch() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}
