// SkinnedMeshRenderer: its data and stored form, the skinned list, preparing a skinning job, the
// per-frame passes, drawing, bounds and baking.
//
// Index
//   - Class and life          registration, messages, construction, AwakeFromLoad, destruction
//   - The mesh and the list   cached mesh, blend-shape weights, skinned-list membership, visibility
//   - Preparing a job         PrepareSkin, bone and pose matrices
//   - The passes              UpdateAllSkinnedMeshes, SkinMeshImmediate
//   - Drawing and bounds      Render, UpdateTransformInfo, bone-based bounds, local bounds
//   - Baking                  BakeMesh

#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS_WITH_CALLBACKS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr, nullptr)

namespace
{
const UInt8 kSkinnedMeshRendererType = 2;
// Skinned channels: position, normal and tangent.
const UInt32 kSkinnedStreamChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                      (1u << kVertexChannelTangent);
// Bone matrices up to this many bytes are gathered on the stack.
const size_t kMaxStackBoneBytes = 1983;

// Every renderer that is visible, enabled and active, newest first.
List<SkinnedMeshRenderer>& SkinnedList()
{
    static List<SkinnedMeshRenderer> list;
    return list;
}

// The renderers the last pass skinned.
std::vector<SkinnedMeshRenderer*>& LastPassRenderers()
{
    // These are plain pointers kept between calls, so the destructor has to take a renderer out of
    // here.
    static std::vector<SkinnedMeshRenderer*> renderers;
    return renderers;
}

// Returns by value so that calls can be nested. In Multiply(a, b), b acts on a point first.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

SkinnedMeshRenderer& ReceiverToSkinnedRenderer(void* receiver)
{
    // The pointer is cast back to Component before going down to the derived class; a direct cast
    // from void* would be wrong if the base part did not lie at the object's start.
    return *static_cast<SkinnedMeshRenderer*>(static_cast<Zelta::Component*>(receiver));
}

// Scratch matrices on the stack when small, else on the heap.
class MatrixScratch
{
public:
    explicit MatrixScratch(size_t count)
    {
        // With 64-byte matrices, 30 of them (1920 bytes) stay on the stack and 31 (1984) go to the
        // heap. The array size below rounds down to the same limit.
        if (count * sizeof(Matrix4x4f) <= kMaxStackBoneBytes)
            m_Matrices = m_Stack;
        else
            m_Matrices = static_cast<Matrix4x4f*>(
                ENGINE_MALLOC_ALIGNED(kMemSkinningTemp, count * sizeof(Matrix4x4f), 32));
    }
    ~MatrixScratch()
    {
        if (m_Matrices != m_Stack)
            ENGINE_FREE(kMemSkinningTemp, m_Matrices);
    }
    // A copy would point into the other object's stack array or free the same heap block twice.
    MatrixScratch(const MatrixScratch&) = delete;
    MatrixScratch& operator=(const MatrixScratch&) = delete;
    Matrix4x4f* Get() { return m_Matrices; }

private:
    alignas(32) Matrix4x4f m_Stack[kMaxStackBoneBytes / sizeof(Matrix4x4f)];
    Matrix4x4f* m_Matrices;
};
} // namespace

// ===================================================================================================
// [Class and life]
// ===================================================================================================

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    const int id = ClassID(SkinnedMeshRenderer);
    // The mesh messages concern the mesh to whose user list UpdateCachedMesh has added m_MeshNode.
    GameObject::RegisterMessageHandler(id, kOnDidModifyMeshDelete, &OnDidDeleteMesh,
                                       kOnDidModifyMeshDelete.argumentType);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMesh, &OnDidModifyMesh, kOnDidModifyMesh.argumentType);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMeshBounds, &OnDidModifyMeshBounds,
                                       kOnDidModifyMeshBounds.argumentType);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMeshBlendShapeCount, &OnDidModifyMeshBlendShapeCount,
                                       kOnDidModifyMeshBlendShapeCount.argumentType);
    GameObject::RegisterMessageHandler(id, kOnTransformChanged, &OnTransformChanged,
                                       kOnTransformChanged.argumentType);
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kSkinnedMeshRendererType, label, mode), m_AABB(Vector3f::zero, Vector3f::zero), m_Quality(0),
      m_UpdateWhenOffscreen(false), m_DirtyAABB(true), m_CachedMesh(nullptr), m_VBO(nullptr),
      m_ChannelsInVBO(0), m_MeshChanged(true), m_SkinBeforeRendering(false), m_MeshNode(this),
      m_SkinnedListNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The cloth learns of the destruction while this object's members are still intact.
    if (m_Cloth != nullptr)
        m_Cloth->RendererDestroyed();
    m_Cloth = nullptr;
    // The device can be gone before the renderer is, so it is checked before the buffer is handed
    // back.
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_MeshNode.RemoveFromList();
    m_SkinnedListNode.RemoveFromList();
    // UploadClothResults follows these pointers after the pass has ended, so a renderer destroyed
    // in between must not stay in the list.
    std::vector<SkinnedMeshRenderer*>& skinned = LastPassRenderers();
    skinned.erase(std::remove(skinned.begin(), skinned.end(), this), skinned.end());
}

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of these calls and the Align after the small fields form the stored layout, so
    // moving one changes how existing data is read. Blend-shape weights are not stored here;
    // UpdateCachedMesh sizes them for the mesh.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 2048);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 2048);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f::zero, Vector3f::zero);
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Loading can have changed m_Mesh, so the cached pointer is brought up to date before list
    // membership and transform state.
    UpdateCachedMesh();
    UpdateSkinnedList();
    SetTransformDirty();
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    m_SkinnedListNode.RemoveFromList();
}

void SkinnedMeshRenderer::OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& renderer = ReceiverToSkinnedRenderer(receiver);
    // The raw pointer must go at once, as the mesh is being destroyed. The m_Mesh reference is
    // left as it is.
    renderer.m_CachedMesh = nullptr;
    renderer.m_BlendShapeWeights.clear();
}

void SkinnedMeshRenderer::OnDidModifyMesh(void* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& renderer = ReceiverToSkinnedRenderer(receiver);
    // Only a flag is set here; the next PrepareSkin that may use a vertex buffer copies the mesh
    // again, and Render will not draw from the old copy before that.
    renderer.m_MeshChanged = true;
}

void SkinnedMeshRenderer::OnDidModifyMeshBounds(void* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& renderer = ReceiverToSkinnedRenderer(receiver);
    // The stored box is recomputed at the next UpdateTransformInfo, which also replaces one given
    // through SetLocalBounds.
    renderer.m_DirtyAABB = true;
    renderer.SetBoundsDirty();
}

void SkinnedMeshRenderer::OnDidModifyMeshBlendShapeCount(void* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& renderer = ReceiverToSkinnedRenderer(receiver);
    // Weights that still have a shape keep their values and new shapes start at 0; without a mesh
    // the list becomes empty.
    const size_t count = renderer.m_CachedMesh != nullptr ? renderer.m_CachedMesh->GetBlendShapes().size() : 0;
    renderer.m_BlendShapeWeights.resize(count, 0.0f);
}

void SkinnedMeshRenderer::OnTransformChanged(void* receiver, int, MessageData&)
{
    ReceiverToSkinnedRenderer(receiver).SetTransformDirty();
}

// ===================================================================================================
// [The mesh and the list]
// ===================================================================================================

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    // An unchanged pointer returns early, so the call is cheap and keeps the current bounds and
    // weights.
    if (mesh == m_CachedMesh)
        return;
    m_MeshChanged = true;
    m_CachedMesh = mesh;
    m_DirtyAABB = true;
    m_TransformDirty = true;
    SetBoundsDirty();
    // The node leaves the old mesh's user list before joining the new one's, so that messages from
    // the old mesh no longer arrive here.
    m_MeshNode.RemoveFromList();
    if (mesh == nullptr)
    {
        m_BlendShapeWeights.clear();
        return;
    }
    // Weights carry over by index: going from 3 shapes to 5 keeps the first three and adds two
    // zeros.
    m_BlendShapeWeights.resize(mesh->GetBlendShapes().size(), 0.0f);
    mesh->AddObjectUser(m_MeshNode);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(UInt32 index, float weight)
{
    if (index < m_BlendShapeWeights.size())
    {
        m_BlendShapeWeights[index] = weight;
        return;
    }
    ErrorStringObject(Format("Array index (%u) is out of bounds (size=%zu)", index, m_BlendShapeWeights.size()).c_str(),
                      GetInstanceID());
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> root)
{
    m_RootBone = root;
    // m_AABB is expressed in the root's space, so another root makes it stale.
    m_DirtyAABB = true;
    SetTransformDirty();
}

Transform& SkinnedMeshRenderer::GetActualRootBone()
{
    // Without a root bone, or when it no longer resolves, the renderer's own transform stands in.
    if (Transform* root = m_RootBone.Get())
        return *root;
    return GetRenderTransform();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    GameObject* gameObject = GetGameObjectPtr();
    SetInPendingUpdateList(gameObject != nullptr && gameObject->IsActive());
    SetBoundsDirty();
}

void SkinnedMeshRenderer::UpdateSkinnedList()
{
    const bool belongs = IsVisibleInScene() && GetEnabled() && IsActive();
    // Comparing with the current state makes repeated calls harmless: a node already in the list
    // is not inserted twice.
    if (belongs == m_SkinnedListNode.IsInList())
        return;
    if (belongs)
        SkinnedList().push_front(m_SkinnedListNode);
    else
        m_SkinnedListNode.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateSceneHandle()
{
    // Bones move without telling this renderer: bounds that follow them are refreshed every update.
    if (GetEnabled() && IsActive() && (m_UpdateWhenOffscreen || !m_RootBone.IsNull() || !m_BlendShapeWeights.empty()))
    {
        // The renderer puts itself back on the pending list, so the next update arrives here again
        // for as long as the condition holds.
        SetInPendingUpdateList(true);
        SetTransformDirty();
    }
    UpdateSkinnedList();
    Super::UpdateSceneHandle();
}

void SkinnedMeshRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (m_UpdateWhenOffscreen || !m_RootBone.IsNull() || !m_BlendShapeWeights.empty())
        SetTransformDirty();
    UpdateSkinnedList();
    // A renderer off the skinned list was not skinned while hidden, so its buffer may hold an old
    // pose. The flag makes Render skin it at once unless a pass does so first; PrepareSkin clears
    // it.
    m_SkinBeforeRendering = true;
    if (m_Cloth != nullptr && m_Cloth->GetSuspendCount() > 0)
        m_Cloth->SetSuspended(false);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    UpdateSkinnedList();
    if (m_Cloth != nullptr)
        m_Cloth->SetSuspended(true);
}

// ===================================================================================================
// [Preparing a job]
// ===================================================================================================

bool SkinnedMeshRenderer::HasBoneWeights() const
{
    return m_CachedMesh != nullptr && !m_CachedMesh->GetSkin().empty();
}

bool SkinnedMeshRenderer::GetBoneMatrices(Matrix4x4f* matrices)
{
    bool anyBone = false;
    for (size_t i = 0; i < m_Bones.size(); ++i)
    {
        // A missing bone gets the identity so that later bones stay aligned with their bind poses.
        // The result is false only when not one bone resolves, which includes an empty list, and
        // callers then give up.
        Transform* bone = m_Bones[i].Get();
        if (bone == nullptr)
        {
            matrices[i] = Matrix4x4f::identity;
            continue;
        }
        bone->CalculateTransformMatrix(matrices[i]);
        anyBone = true;
    }
    return anyBone;
}

bool SkinnedMeshRenderer::CalculatePoseMatrices(const Matrix4x4f& rootMatrix, Matrix4x4f* poses)
{
    // The caller ensures that there are as many bind poses as bones and provides room for that
    // many poses.
    MatrixScratch bones(m_Bones.size());
    if (!GetBoneMatrices(bones.Get()))
        return false;
    const std::vector<Matrix4x4f>& bindPoses = m_CachedMesh->GetBindposes();
    // Read from the right: the bind pose takes a vertex from mesh space into the bone's space, the
    // bone matrix takes it to world space, and the root matrix into the space the result is wanted
    // in.
    for (size_t i = 0; i < m_Bones.size(); ++i)
        poses[i] = Multiply(rootMatrix, Multiply(bones.Get()[i], bindPoses[i]));
    return true;
}

bool SkinnedMeshRenderer::PrepareSkin(SkinMeshInfo& info, UInt32 wantedChannels, int flags)
{
    // PrepareSkin fills info for one skinning job and refreshes the vertex buffer where the flags
    // allow. Where the vertices go is settled elsewhere: in the CPU buffer if kSkinToCPUBuffer is
    // set, otherwise in what the caller supplies. After a success with bones, info holds allocated
    // poses.
    m_SkinBeforeRendering = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;

    const int boneCount = int(m_Bones.size());
    // Bones are used to index the bind poses, and vertices to index the bones, so both must fit:
    // with 4 bones there must be 4 bind poses and no bone index above 3. A mesh without bones
    // skips the check and can still be prepared.
    if (boneCount > 0 && (mesh->GetBindposes().size() != size_t(boneCount) || mesh->GetMaxBoneIndex() >= boneCount))
    {
        ErrorStringObject("Number of bind poses doesn't match number of bones in skinned mesh.", GetInstanceID());
        return false;
    }
    info.boneCount = boneCount;
    // Without quality settings (tools, tests) the default quality level's count stands.
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int levelWeights = quality != nullptr ? quality->GetCurrent().blendWeights : QualitySetting().blendWeights;
    // A quality of 0 means the count comes from the quality level.
    info.bonesPerVertex = m_Quality != 0 ? m_Quality : levelWeights;
    info.vertexCount = int(mesh->GetVertexCount());

    if (boneCount > 0)
    {
        Transform& root = GetActualRootBone();
        Matrix4x4f rootMatrix;
        // With the position-only flag the result keeps world orientation and is merely relative to
        // the root's position. Otherwise the root's rotation is removed too, but not its scale:
        // that stays in the skinned vertices and matches the scale-free world matrix
        // UpdateTransformInfo sets for skinned meshes.
        if ((flags & kSkinRootPositionOnly) != 0)
            rootMatrix.SetTranslate(-root.GetPosition());
        else
            root.GetWorldToLocalMatrixNoScale(rootMatrix);
        info.compactSkin = mesh->GetSkinInfluence(info.bonesPerVertex);
        info.AllocatePoses();
        // The poses are already allocated, so both failures have to release them before leaving.
        if (info.compactSkin == nullptr || !CalculatePoseMatrices(rootMatrix, info.cachedPose))
        {
            info.FreePoses();
            return false;
        }
    }

    const bool mayCreate = (flags & kSkinDontCreateVBO) == 0;
    // Stream 0 is rewritten at every skinning, so a buffer whose stream 0 allows no access is
    // replaced. Marking the mesh as changed makes sure its successor gets filled.
    if (m_VBO != nullptr && m_VBO->GetVertexStreamMode(0) == kStreamModeNoAccess)
    {
        GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
        m_MeshChanged = true;
    }
    if (m_VBO == nullptr && mayCreate)
    {
        m_VBO = GetGfxDevice().CreateVBO();
        // Vertices change with each pose while the indices do not, hence dynamic vertices and
        // static indices.
        m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
        m_VBO->SetIndicesDynamic(false);
        m_MeshChanged = true;
    }

    // This may re-format the mesh, so it has to precede the reading of data pointer, offsets and
    // stride below.
    mesh->EnsureColorChannel(wantedChannels);
    m_ChannelsInVBO = mesh->GetAvailableChannels();

    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    // A mesh without data yields null instead of an offset added to a null pointer.
    info.inVertices = vertices.GetDataPtr() != nullptr ? vertices.GetDataPtr() + stream.offset : nullptr;
    // Output keeps the input's stride, so the result can take the place of stream 0 as a whole.
    info.inStride = info.outStride = stream.stride;
    if ((stream.channelMask & ~kSkinnedStreamChannels) != 0)
        ErrorStringObject(Format("Skinned mesh stream should contain only positions, normals and tangents. "
                                 "channelMask was %lx",
                                 (unsigned long)stream.channelMask)
                              .c_str(),
                          GetInstanceID());

    // The whole mesh is copied, unskinned positions included; skinning then overwrites stream 0.
    // This supplies the streams and indices that skinning does not touch.
    if (mayCreate && m_VBO != nullptr && (m_MeshChanged || m_VBO->IsVertexBufferLost()))
    {
        mesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        m_MeshChanged = false;
    }

    const ChannelInfo& normal = vertices.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kVertexChannelTangent);
    // Only stream 0 is handed over, so normals and tangents stored elsewhere are not skinned. The
    // offsets count only when the matching flag is set.
    info.skinNormals = normal.dimension != 0 && normal.stream == 0;
    info.normalOffset = normal.offset;
    info.skinTangents = tangent.dimension != 0 && tangent.stream == 0;
    info.tangentOffset = tangent.offset;
    info.extraCopyOffset = 0;
    info.extraCopySize = 0;

    if ((flags & kSkinToCPUBuffer) != 0)
    {
        // With position, normal and tangent as floats the stride is 40, so 100 vertices need 4000
        // bytes. The buffer belongs to the renderer because the cloth and UploadClothResults use
        // it after this call.
        m_CPUSkinnedVertices.resize(size_t(info.vertexCount) * size_t(info.outStride));
        info.outVertices = m_CPUSkinnedVertices.data();
    }
    return true;
}

// ===================================================================================================
// [The passes]
// ===================================================================================================

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(int pass)
{
    std::vector<SkinnedMeshRenderer*>& renderers = LastPassRenderers();
    // Cleared before the device check, so that without a device UploadClothResults finds nothing
    // to do.
    renderers.clear();
    if (!IsGfxDevice())
        return;
    // Pass 0 takes the renderers with a cloth and skins them into CPU memory; any other value
    // takes those without one and skins them into their vertex buffers.
    const bool clothPass = pass == 0;
    const int flags = clothPass ? kSkinToCPUBuffer | kSkinRootPositionOnly : kSkinPlayerPass;
    std::vector<SkinMeshInfo> records;
    for (ListNode<SkinnedMeshRenderer>* node = SkinnedList().begin(); node != SkinnedList().end();
         node = node->GetNext())
    {
        SkinnedMeshRenderer& renderer = *node->GetData();
        if ((renderer.m_Cloth != nullptr) != clothPass)
            continue;
        SkinMeshInfo info;
        if (renderer.PrepareSkin(info, renderer.m_ChannelsInVBO, flags))
        {
            // Both lists grow together, so records[i] belongs to renderers[i] in the loops below.
            // A renderer that could not be prepared is in neither.
            records.push_back(info);
            renderers.push_back(&renderer);
        }
    }
    if (records.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // The fence number is taken before skinning but inserted after EndSkinning, so the fence noted
    // in a mesh lies behind the job that reads it.
    const UInt32 fence = device.GetNextCPUFence();
    device.BeginSkinning(int(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        renderers[i]->m_CachedMesh->SetRenderFence(fence);
        device.SkinMesh(records[i], clothPass ? nullptr : renderers[i]->m_VBO);
    }
    device.EndSkinning();
    device.InsertCPUFence();
    if (!clothPass)
        return;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const SkinMeshInfo& info = records[i];
        UInt8* vertices = renderers[i]->m_CPUSkinnedVertices.data();
        // The cloth gets pointers into the interleaved buffer, to be stepped by outStride, and
        // null for normals or tangents that were not skinned. They hold until the buffer is
        // resized.
        renderers[i]->m_Cloth->SetSkinnedOutput(vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
                                               info.skinTangents ? vertices + info.tangentOffset : nullptr,
                                               info.outStride);
    }
}

void SkinnedMeshRenderer::UploadClothResults()
{
    // The next pass replaces this list, so cloth results have to be uploaded before it starts.
    for (SkinnedMeshRenderer* renderer : LastPassRenderers())
    {
        if (renderer->m_CPUSkinnedVertices.empty() || renderer->m_VBO == nullptr)
            continue;
        VertexStreamData mapped;
        if (!renderer->m_VBO->MapVertexStream(mapped, 0))
            continue;
        // The buffer was sized as vertex count times stride, the layout of stream 0, so one copy
        // covers it.
        std::memcpy(mapped.buffer, renderer->m_CPUSkinnedVertices.data(), renderer->m_CPUSkinnedVertices.size());
        renderer->m_VBO->UnmapVertexStream(0);
    }
}

bool SkinnedMeshRenderer::SkinMeshImmediate(UInt32 channels)
{
    GfxDevice& device = GetGfxDevice();
    const UInt32 fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo info;
    // Preparation happens inside the begin and end pair, so a failure must not return early:
    // EndSkinning and the fence still have to follow.
    const bool prepared = PrepareSkin(info, channels, 0);
    if (prepared && m_VBO != nullptr)
    {
        m_CachedMesh->SetRenderFence(fence);
        device.SkinMesh(info, m_VBO);
    }
    else
        info.FreePoses();
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared && m_VBO != nullptr;
}

// ===================================================================================================
// [Drawing and bounds]
// ===================================================================================================

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty() && mesh->GetBlendShapes().empty())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          GetInstanceID());
        return;
    }
    // A cloth writes normals back into the skin, so a renderer with one always skins them.
    UInt32 wanted = channels.GetSourceMap();
    if (m_Cloth != nullptr)
        wanted |= 1u << kShaderChannelNormal;
    // The result of the last pass is drawn if it is still valid. A mesh edited since then, a lost
    // buffer or a renderer that has just become visible is skinned on the spot, and nothing is
    // drawn if that fails.
    const bool ready = !m_SkinBeforeRendering && !m_MeshChanged && m_VBO != nullptr && !m_VBO->IsVertexBufferLost();
    if (!ready && !SkinMeshImmediate(wanted))
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawVBOSubMesh(*m_VBO, *mesh, channels, GetSubsetIndex(subsetIndex));
}

bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* matrices, AABB& out)
{
    // The mesh keeps one box per bone; transforming each by its bone's matrix and uniting them
    // bounds the pose without touching vertices. The result lies in whatever space the matrices
    // lead to. The caller makes sure there is a cached mesh.
    Mesh& mesh = *m_CachedMesh;
    const std::vector<MinMaxAABB>& boneBounds = mesh.GetCachedBoneBounds();
    if (boneBounds.size() != m_Bones.size() || mesh.GetMaxBoneIndex() >= int(m_Bones.size()))
        return false;
    MinMaxAABB united;
    for (size_t i = 0; i < boneBounds.size(); ++i)
    {
        // An invalid box contributes nothing. If none is valid, the result is an empty box at the
        // origin and still counts as success.
        if (!boneBounds[i].IsValid())
            continue;
        AABB transformed;
        TransformAABBByMatrix(AABB(boneBounds[i]), matrices[i], transformed);
        united.Encapsulate(transformed);
    }
    out = united.IsValid() ? AABB(united) : AABB(Vector3f::zero, Vector3f::zero);
    return true;
}

bool SkinnedMeshRenderer::CalculateRootSpaceBoneBounds(const Matrix4x4f& toRoot, AABB& out)
{
    MatrixScratch bones(m_Bones.size());
    if (!GetBoneMatrices(bones.Get()))
        return false;
    // toRoot is applied after the bone's own matrix; the identity therefore gives bounds in world
    // space.
    for (size_t i = 0; i < m_Bones.size(); ++i)
        bones.Get()[i] = Multiply(toRoot, bones.Get()[i]);
    return CalculateBoneBasedBounds(bones.Get(), out);
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform& root = GetActualRootBone();
    Vector3f position;
    Quaternionf rotation;
    const TransformType rootType = root.GetPositionAndRotationWithTransformType(position, rotation);
    const bool skinned = HasBoneWeights();
    // An unskinned mesh under a scaled root needs the full matrix. Skinned vertices already
    // contain the scale, so they take position and rotation only, or it would be applied twice.
    if (m_CachedMesh != nullptr && !skinned && rootType != kNoScaleTransform)
    {
        info.worldMatrix = root.GetLocalToWorldMatrix();
        float uniformScale = 1.0f;
        info.transformType = UInt32(ComputeTransformType(info.worldMatrix, uniformScale, 1e-4f));
        // A uniform scale of 2 gives 0.5; a scale of 0 gives 1 and avoids the division.
        info.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
    }
    else
    {
        info.worldMatrix.SetTR(position, rotation);
        // The matrix carries no scale, so mirroring by an odd number of negative axes is kept as a
        // flag.
        info.transformType = UInt32(rootType & kOddNegativeScaleTransform);
        info.invScale = 1.0f;
    }

    // Here the bounds follow the current bones and m_AABB is not used. If no bone resolves, the
    // stored box below takes over.
    if (m_UpdateWhenOffscreen && skinned)
    {
        AABB world;
        if (CalculateRootSpaceBoneBounds(Matrix4x4f::identity, world))
        {
            info.worldAABB = world;
            InverseTransformAABBByPositionRotation(world, position, rotation, info.localAABB);
            return;
        }
    }
    // The box is rebuilt from the mesh or, when skinned, from the bones in root space. If the
    // bones give nothing, it becomes empty and the dirty flag stays set, so the next call tries
    // again.
    if (m_DirtyAABB)
    {
        if (!skinned)
        {
            m_AABB = m_CachedMesh != nullptr ? m_CachedMesh->GetBounds() : AABB(Vector3f::zero, Vector3f::zero);
            m_DirtyAABB = false;
        }
        else if (CalculateRootSpaceBoneBounds(root.GetWorldToLocalMatrix(), m_AABB))
            m_DirtyAABB = false;
        else
            m_AABB = AABB(Vector3f::zero, Vector3f::zero);
    }
    // Weights are applied to a local copy; adding them to m_AABB would make the box drift with
    // every call. A min delta of -0.1 at weight 2 moves the minimum by -0.2.
    MinMaxAABB box(m_AABB);
    if (m_CachedMesh != nullptr)
    {
        const std::vector<MeshBlendShape>& shapes = m_CachedMesh->GetBlendShapes();
        for (size_t i = 0; i < shapes.size() && i < m_BlendShapeWeights.size(); ++i)
        {
            box.m_Min += shapes[i].aabbMinDelta * m_BlendShapeWeights[i];
            box.m_Max += shapes[i].aabbMaxDelta * m_BlendShapeWeights[i];
        }
    }
    const AABB bounds(box);
    if (rootType != kNoScaleTransform)
    {
        const Matrix4x4f full = root.GetLocalToWorldMatrix();
        TransformAABBByMatrix(bounds, full, info.worldAABB);
        Matrix4x4f inverseTR;
        root.GetWorldToLocalMatrixNoScale(inverseTR);
        // The local box has to match a frame without scale, so the scale is worked into it: under
        // a uniform root scale of 2 an extent of 1 becomes 2.
        TransformAABBByMatrix(bounds, Multiply(inverseTR, full), info.localAABB);
        return;
    }
    TransformAABBByPositionRotation(bounds, position, rotation, info.worldAABB);
    info.localAABB = bounds;
}

AABB SkinnedMeshRenderer::GetLocalBounds()
{
    // The refresh is done on demand, and one run of UpdateTransformInfo settles both flags.
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    m_AABB = bounds;
    // Clearing the flag protects the given box; a new mesh, another root bone or a mesh bounds
    // message sets it again and the box is recomputed.
    m_DirtyAABB = false;
    SetBoundsDirty();
}

// ===================================================================================================
// [Baking]
// ===================================================================================================

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr)
        return;
    // With the root bone cleared, GetActualRootBone falls back to the renderer's transform, so the
    // vertices come out in the renderer's space. The root is put back on both ways out below.
    const PPtr<Transform> keptRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo info;
    if (!PrepareSkin(info, source->GetAvailableChannels(), kSkinDontCreateVBO))
    {
        m_RootBone = keptRoot;
        return;
    }
    // Skin into a copy of the source's stream 0, then hand the channels to the target.
    const UInt32 count = source->GetVertexCount();
    std::vector<UInt8> skinned(size_t(count) * size_t(info.outStride));
    // The output goes to local memory and no vertex buffer is created, so baking does not depend
    // on one.
    info.outVertices = skinned.data();
    DeformSkinnedMesh(info);
    info.FreePoses();

    target.WaitForRenderThread();
    // The target has to be a different mesh from the source, whose colours, uv and indices are
    // still read further down.
    target.Clear(false);
    std::vector<Vector3f> positions(count), normals(count);
    std::vector<Vector4f> tangents(count);
    for (UInt32 v = 0; v < count; ++v)
    {
        const UInt8* vertex = skinned.data() + size_t(v) * size_t(info.outStride);
        // The position is taken from the start of the vertex; normal and tangent have explicit
        // offsets.
        std::memcpy(&positions[v], vertex, sizeof(Vector3f));
        if (info.skinNormals)
            std::memcpy(&normals[v], vertex + info.normalOffset, sizeof(Vector3f));
        if (info.skinTangents)
            std::memcpy(&tangents[v], vertex + info.tangentOffset, sizeof(Vector4f));
    }
    // The vertex count must be set before the other channels, which are checked against it.
    target.SetVertices(positions.data(), count);
    if (info.skinNormals)
        target.SetNormals(normals.data(), count);
    if (info.skinTangents)
        target.SetTangents(tangents.data(), count);
    const UInt32 channels = source->GetAvailableChannels();
    if ((channels & (1u << kVertexChannelColor)) != 0)
    {
        std::vector<ColorRGBAf> colors(count);
        // GetColors undoes a red-blue swap in the source and SetColors applies the one the device
        // needs, so the two meshes may differ in stored order.
        source->GetColors(colors.data());
        target.SetColors(colors.data(), count);
    }
    for (int uv = 0; uv < 2; ++uv)
    {
        // This relies on the second uv channel's number directly following the first's.
        if ((channels & (1u << (kVertexChannelUV0 + uv))) == 0)
            continue;
        std::vector<Vector2f> coordinates(count);
        source->CopyUv(uv, coordinates.data());
        target.SetUv(uv, coordinates.data(), count);
    }
    // The sub-meshes are made before their indices are filled in one by one, each with its source
    // topology.
    target.SetSubMeshCount(source->GetSubMeshCount());
    std::vector<UInt32> indices;
    for (UInt32 subMesh = 0; subMesh < source->GetSubMeshCount(); ++subMesh)
    {
        source->GetIndices(indices, subMesh);
        target.SetIndices(indices.data(), UInt32(indices.size()), subMesh, source->GetSubMesh(subMesh).topology);
    }

    Matrix4x4f toRenderer;
    // The same scale-free matrix as in PrepareSkin puts the bounds in the space of the baked
    // vertices. Without usable bones the target keeps the bounds it got while being filled.
    GetRenderTransform().GetWorldToLocalMatrixNoScale(toRenderer);
    AABB bounds;
    if (CalculateRootSpaceBoneBounds(toRenderer, bounds))
        target.SetBounds(bounds);
    m_RootBone = keptRoot;
}
