#include "Runtime/Renderer/Renderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Renderer/LODGroup.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HookTables.h"

#include <algorithm>

IMPLEMENT_CLASS_WITH_CALLBACKS(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass,
                               &Renderer::CleanupClass)

namespace
{
// Bit of a game object's supported-messages mask: a component handles "OnWillRenderObject".
const UInt32 kHasOnWillRenderObject = 0x10;

Transform* s_IdentityTransform = nullptr;
RendererServices s_Services = {nullptr, nullptr, nullptr};

// The global pending-update list. The sentinel links to itself once first used.
RendererListNode& PendingUpdateList()
{
    static RendererListNode s_Sentinel;
    if (!s_Sentinel.IsInList())
        s_Sentinel.InsertBefore(s_Sentinel);
    return s_Sentinel;
}

// Resizes so that the capacity equals the new size: a grown or shrunk copy in an exact buffer.
template <typename T> void ResizeTrimmed(std::vector<T>& v, size_t count, const T& fill)
{
    std::vector<T> resized;
    resized.reserve(count);
    resized.assign(v.begin(), v.begin() + std::min(count, v.size()));
    resized.resize(count, fill);
    v.swap(resized);
}

Renderer& ReceiverToRenderer(void* receiver)
{
    return *static_cast<Renderer*>(static_cast<Zelta::Component*>(receiver));
}
} // namespace

PPtr<Material> InstantiateMaterialForRenderer(PPtr<Material> material, Renderer& owner, bool allowInEditMode)
{
    return Material::InstantiateForOwner(material, &owner, allowInEditMode);
}

void SetRendererServices(const RendererServices& services)
{
    RecordHookTableMembers("RendererServices", &services,
                           {HOOK_TABLE_MEMBER(instantiateMaterialForOwner),
                            HOOK_TABLE_MEMBER(getMeshFilterLocalAABB), HOOK_TABLE_MEMBER(syncRendererJobs)});
    s_Services = services;
}

const RendererServices& GetRendererServices()
{
    return s_Services;
}

// ---- RendererListNode
// ------------------------------------------------------------------------------------------

void RendererListNode::InsertBefore(RendererListNode& position)
{
    if (&position == this)
    {
        m_Prev = m_Next = this; // an empty sentinel
        return;
    }
    m_Next = &position;
    m_Prev = position.m_Prev;
    m_Prev->m_Next = this;
    position.m_Prev = this;
}

void RendererListNode::RemoveFromList()
{
    if (!IsInList())
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
}

void UpdateAllRenderers()
{
    if (GetRendererServices().syncRendererJobs != nullptr)
        GetRendererServices().syncRendererJobs();
    // Take the whole list first: a renderer that links itself again while updating waits for the
    // next pass instead of being updated over and over.
    RendererListNode& pending = PendingUpdateList();
    RendererListNode batch;
    batch.InsertBefore(batch);
    if (pending.m_Next != &pending)
    {
        batch.m_Next = pending.m_Next;
        batch.m_Prev = pending.m_Prev;
        batch.m_Next->m_Prev = &batch;
        batch.m_Prev->m_Next = &batch;
        pending.m_Next = pending.m_Prev = &pending;
    }
    while (batch.m_Next != &batch)
    {
        RendererListNode* node = batch.m_Next;
        node->RemoveFromList();
        node->GetOwner()->UpdateSceneHandle();
    }
}

// ---- Class callbacks
// -------------------------------------------------------------------------------------------

namespace
{
UInt8 GetBatchedRendererKind(const BaseRenderer& renderer)
{
    return renderer.GetRendererType();
}

void DrawBatchedRenderer(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels)
{
    renderer.Render(subsetIndex, channels);
}
} // namespace

void Renderer::InitializeClass()
{
    // Materials sit below renderers, so the renderer installs the material side of its services itself.
    RendererServices services = GetRendererServices();
    services.instantiateMaterialForOwner = &InstantiateMaterialForRenderer;
    SetRendererServices(services);
    // The render loops' batch renderers draw every renderer kind through these.
    SetBatchRendererDrawing(&GetBatchedRendererKind, &DrawBatchedRenderer);
    GameObject::RegisterMessageHandler(ClassID(Renderer), kOnTransformChanged, &Renderer::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
    GameObject::RegisterMessageHandler(ClassID(Renderer), kOnLayersChanged, &Renderer::OnLayersChanged,
                                       kOnLayersChanged.argumentType);
}

void Renderer::PostInitializeClass()
{
    Transform* identity = static_cast<Transform*>(Transform::PRODUCE(kMemBaseObject, kCreateObjectDefault));
    if (identity == nullptr)
        return;
    Object::AllocateAndAssignInstanceID(identity);
    identity->SetHideFlags(kHideAndDontSave);
    identity->Reset();
    s_IdentityTransform = identity;
}

void Renderer::CleanupClass()
{
    s_IdentityTransform = nullptr;
}

Transform* Renderer::GetIdentityTransform()
{
    return s_IdentityTransform;
}

void Renderer::OnTransformChanged(void* receiver, int, MessageData&)
{
    ReceiverToRenderer(receiver).SetTransformDirty();
}

void Renderer::OnLayersChanged(void* receiver, int, MessageData&)
{
    Renderer& renderer = ReceiverToRenderer(receiver);
    if (renderer.m_SceneHandle != -1)
        GetRendererScene().GetNode(renderer.m_SceneHandle).layer = UInt32(renderer.GetLayer());
}

// ---- Construction and life
// -------------------------------------------------------------------------------------

Renderer::Renderer(UInt8 rendererType, MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), BaseRenderer(rendererType), m_SceneHandle(-1), m_RenderersListNode(this),
      m_LODGroup(nullptr), m_Enabled(true), m_Visible(true), m_UseLightProbes(false),
      m_LastLightProbeTetIndex(-1)
{
}

Renderer::~Renderer()
{
    ClearPropertyBlock();
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRenderer(*this);
    // Normally deactivation has already taken the node out; a renderer deleted without it must not
    // leave the scene pointing at freed memory.
    if (m_SceneHandle != -1)
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_RenderersListNode.RemoveFromList();
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // A renderer read from a file reaches the scene through the next UpdateAllRenderers only.
    if ((awakeMode & kDidLoadFromDisk) == 0)
        SetVisible(m_Visible);
    SetInPendingUpdateList(IsActive());
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    FixSubsetIndices();
}

void Renderer::SmartReset()
{
    if (m_Materials.size() == 1)
        return;
    ResizeMaterials(1);
    FixSubsetIndices();
    SetBoundsDirty();
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    if (m_SceneHandle != -1)
        GetRendererScene().GetNode(m_SceneHandle).onWillRenderObject =
            (UInt32(mask) & kHasOnWillRenderObject) != 0;
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    m_RenderersListNode.RemoveFromList();
}

// ---- Scene node
// ------------------------------------------------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_Visible && IsActive();
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (m_IsVisibleInScene)
        BecameInvisible();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool shouldBeInScene = ShouldBeInScene();
    if (shouldBeInScene == (m_SceneHandle != -1))
        return;
    if (shouldBeInScene)
    {
        // The node itself is made by UpdateSceneHandle at the next UpdateAllRenderers.
        SetInPendingUpdateList(true);
        return;
    }
    RemoveFromScene();
    m_RenderersListNode.RemoveFromList();
    InvokeEvent(kBecameInvisibleEvent);
}

void Renderer::SetInPendingUpdateList(bool inList)
{
    if (inList == m_RenderersListNode.IsInList())
        return;
    if (inList)
        m_RenderersListNode.InsertBefore(PendingUpdateList());
    else
        m_RenderersListNode.RemoveFromList();
}

void Renderer::MarkSceneNodeDirty()
{
    if (m_SceneHandle != -1)
        GetRendererScene().SetDirty(m_SceneHandle);
}

void Renderer::SetBoundsDirty()
{
    m_BoundsDirty = true;
    MarkSceneNodeDirty();
}

void Renderer::SetTransformDirty()
{
    m_TransformDirty = true;
    m_BoundsDirty = true;
    MarkSceneNodeDirty();
}

void Renderer::UpdateSceneHandle()
{
    if (ShouldBeInScene())
    {
        if (m_SceneHandle == -1)
            m_SceneHandle = GetRendererScene().AddRenderer(this);
        // The scene refuses additions while culling runs (a camera rendered from a cull callback
        // updates the renderers): stay listed so the next update adds the node.
        if (m_SceneHandle == -1)
        {
            SetInPendingUpdateList(true);
            return;
        }
        UpdateSceneInfo();
        return;
    }
    RemoveFromScene();
}

void Renderer::UpdateSceneInfo()
{
    if (m_SceneHandle == -1)
        return;
    RendererScene& scene = GetRendererScene();
    scene.GetBounds(m_SceneHandle) = GetWorldAABB();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.dirty = 0;
    node.onWillRenderObject = (GetGameObject().GetSupportedMessages() & kHasOnWillRenderObject) != 0;
    node.layer = UInt32(GetLayer());
    UpdateLODGroupInfo(node);
}

void Renderer::UpdateLODGroupInfo(SceneNode& node)
{
    SInt32 index = 0;
    UInt32 mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    node.lodGroupIndex = index;
    node.lodMask = mask;
}

void Renderer::BecameVisible()
{
    BaseRenderer::BecameVisible();
    InvokeEvent(kBecameVisibleEvent);
    SendMessage(kOnBecameVisible);
}

void Renderer::BecameInvisible()
{
    BaseRenderer::BecameInvisible();
    SendMessage(kOnBecameInvisible);
    InvokeEvent(kBecameInvisibleEvent);
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

// ---- Transform info
// --------------------------------------------------------------------------------------------

Transform* Renderer::FindRenderTransform() const
{
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = m_StaticBatchRoot.Get())
            return root;
        if (s_IdentityTransform != nullptr)
            return s_IdentityTransform;
    }
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

Transform& Renderer::GetRenderTransform() const
{
    return *FindRenderTransform();
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    return GetRenderTransform().GetWorldToLocalMatrix();
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    return GetRenderTransform().GetLocalToWorldMatrix();
}

void Renderer::UpdateTransformInfo()
{
    // A detached renderer has nowhere to be; its transform info stays as it was.
    const Transform* render = FindRenderTransform();
    if (render == nullptr)
        return;
    const Transform& t = *render;
    TransformInfo& info = m_TransformInfo;
    // With non-uniform scale the stored matrix is the one without it (see below), so new bounds need
    // the full matrix again to come out right in world space.
    if (m_TransformDirty || (m_BoundsDirty && (info.transformType & kNonUniformScaleTransform) != 0))
    {
        info.invScale = 1.0f;
        info.transformType = UInt32(t.CalculateTransformMatrix(info.worldMatrix));
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBByMatrix(info.localAABB, info.worldMatrix, info.worldAABB);

    if (info.transformType == kNoScaleTransform)
        return;
    // Non-uniform scale is applied to the geometry itself: the world matrix keeps translation and
    // rotation (and uniform scale), and the local bounds take in the rest.
    Matrix4x4f scaleOnly;
    float uniformScale = 1.0f;
    const TransformType type =
        t.CalculateTransformMatrixDisableNonUniformScale(info.worldMatrix, scaleOnly, uniformScale);
    info.invScale = 1.0f / uniformScale;
    if ((type & kNonUniformScaleTransform) != 0)
    {
        UpdateLocalAABB();
        TransformAABBByMatrix(info.localAABB, scaleOnly, info.localAABB);
    }
}

// ---- Materials and subsets
// -------------------------------------------------------------------------------------

void Renderer::ResizeMaterials(size_t count)
{
    ResizeTrimmed(m_Materials, count, PPtr<Material>());
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0)
        count = 0;
    if (size_t(count) == m_Materials.size())
        return;
    ResizeMaterials(size_t(count));
    FixSubsetIndices();
    SetBoundsDirty();
}

int Renderer::GetSubsetIndex(int materialIndex) const
{
    return m_SubsetIndices.empty() ? materialIndex : int(m_SubsetIndices[materialIndex]);
}

void Renderer::FixSubsetIndices()
{
    const size_t count = m_Materials.size();
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == count)
        return;
    const size_t oldSize = m_SubsetIndices.size();
    ResizeTrimmed(m_SubsetIndices, count, UInt32(0));
    // A new slot draws the sub-mesh of its own position.
    for (size_t i = oldSize; i < count; ++i)
        m_SubsetIndices[i] = UInt32(i);
    SetBoundsDirty();
}

void Renderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    if (m_SubsetIndices.empty())
    {
        ResizeTrimmed(m_SubsetIndices, m_Materials.size(), UInt32(0));
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = UInt32(i);
    }
    m_SubsetIndices[materialIndex] = UInt32(subsetIndex);
    SetBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    std::vector<UInt32>().swap(m_SubsetIndices);
    SetBoundsDirty();
}

PPtr<Material> Renderer::GetAndAssignInstantiatedMaterial(int index, bool allowInEditMode)
{
    if (index < 0)
        return PPtr<Material>();
    const PPtr<Material> material = index < GetMaterialCount() ? m_Materials[index] : PPtr<Material>();
    const PPtr<Material> owned =
        s_Services.instantiateMaterialForOwner != nullptr
            ? s_Services.instantiateMaterialForOwner(material, *this, allowInEditMode)
            : material;
    if (owned == material)
        return owned;

    const size_t count = std::max(m_Materials.size(), size_t(index) + 1);
    if (count != m_Materials.size())
    {
        ResizeMaterials(count);
        FixSubsetIndices();
        SetBoundsDirty();
    }
    m_Materials[index] = owned;
    return owned;
}

// ---- Lighting
// --------------------------------------------------------------------------------------------------

void Renderer::SetLightmapST(const Vector4f& st)
{
    const Vector4f& old = m_LightmapTilingOffset;
    if (st.x != old.x || st.y != old.y || st.z != old.z || st.w != old.w)
        m_LightmapTilingOffset = st;
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const TransformInfo* info)
{
    if (Transform* anchor = m_LightProbeAnchor.Get())
        return anchor->GetPosition();
    if (info != nullptr)
        return info->worldAABB.GetCenter();
    const AABB& bounds = GetWorldAABB();
    return bounds.IsValid() ? bounds.GetCenter() : Vector3f::zero;
}

MaterialPropertyBlock& Renderer::GetPropertyBlock()
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = ENGINE_NEW(MaterialPropertyBlock, kMemRenderer)();
    return *m_CustomProperties;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // Copy first: the block given may be this renderer's own.
    MaterialPropertyBlock* copy = ENGINE_NEW(MaterialPropertyBlock, kMemRenderer)(block);
    ClearPropertyBlock();
    m_CustomProperties = copy;
}

void Renderer::ClearPropertyBlock()
{
    ENGINE_DELETE(m_CustomProperties, kMemRenderer);
}

// ---- Game object bounds
// ----------------------------------------------------------------------------------------

namespace
{
// The renderer whose bounds stand for the game object: attached, active and visible (its enabled
// switch does not matter).
Renderer* UsableRenderer(Zelta::GameObject& gameObject)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr || !renderer->IsActive() || !renderer->GetVisible())
        return nullptr;
    return renderer;
}

bool MeshFilterBounds(Zelta::GameObject& gameObject, AABB& out)
{
    Component* meshFilter = gameObject.QueryComponentImplementation(ClassID(MeshFilter));
    return meshFilter != nullptr && s_Services.getMeshFilterLocalAABB != nullptr &&
           s_Services.getMeshFilterLocalAABB(*meshFilter, out);
}
} // namespace

bool CalculateLocalAABB(Zelta::GameObject& gameObject, AABB* out)
{
    if (Renderer* renderer = UsableRenderer(gameObject))
    {
        renderer->GetWorldAABB(); // brings the transform info up to date
        const Matrix4x4f worldToLocal = gameObject.GetComponent<Transform>().GetWorldToLocalMatrix();
        Matrix4x4f m;
        MultiplyMatrices4x4(worldToLocal, renderer->GetTransformInfo().worldMatrix, m);
        TransformAABBByMatrix(renderer->GetTransformInfo().localAABB, m, *out);
        return true;
    }
    AABB meshBounds;
    if (MeshFilterBounds(gameObject, meshBounds))
    {
        *out = meshBounds;
        return true;
    }
    *out = AABB::zero;
    return false;
}

bool CalculateWorldAABB(Zelta::GameObject& gameObject, AABB& out)
{
    if (Renderer* renderer = UsableRenderer(gameObject))
    {
        out = renderer->GetWorldAABB();
        return true;
    }
    AABB meshBounds;
    if (MeshFilterBounds(gameObject, meshBounds))
    {
        Matrix4x4f matrix;
        gameObject.GetComponent<Transform>().CalculateTransformMatrix(matrix);
        TransformAABBByMatrix(meshBounds, matrix, out);
        return true;
    }
    out = AABB::zero;
    return false;
}

AABB CalculateWorldAABB(Zelta::GameObject& gameObject)
{
    AABB bounds = AABB::zero;
    CalculateWorldAABB(gameObject, bounds);
    return bounds;
}

// ---- Serialized form ------------------------------------------------------------------------------------
namespace
{
// A material handle as stored, "PPtr<Material>". The material class belongs to the shaders, which this
// library does not see, so the handle's type name is spelled out here.
struct MaterialHandleField
{
    SInt32 instanceID;

    static const char* GetTypeString() { return "PPtr<Material>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferPPtr(instanceID, transfer);
    }
};
} // namespace

// The four one-byte fields packed, the lightmap tiling/offset, the materials and subsets, the batch
// root, the light-probe switch, alignment and the anchor. Both vectors keep capacity equal to size.
template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x1);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x1);

    std::vector<MaterialHandleField> materials(m_Materials.size());
    for (size_t i = 0; i < m_Materials.size(); ++i)
        materials[i].instanceID = m_Materials[i].GetInstanceID();
    transfer.Transfer(materials, "m_Materials");
    if (transfer.IsReading() || transfer.IsReadingPPtr())
    {
        std::vector<PPtr<Material>> result(materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            result[i].SetInstanceID(materials[i].instanceID);
        m_Materials.swap(result);
    }

    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 0x1);
    if (transfer.IsReading() && m_SubsetIndices.capacity() != m_SubsetIndices.size())
        std::vector<UInt32>(m_SubsetIndices).swap(m_SubsetIndices);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 0x1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}
// The byte-swapping writer has nothing to write for this class.
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(Renderer)
