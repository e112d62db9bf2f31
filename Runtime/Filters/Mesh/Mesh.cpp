// Mesh: construction, waking, clearing, destruction, the shared device buffer and the skin caches.
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>
#include <string>

IMPLEMENT_CLASS(Mesh)

void SwapColorRedBlue(ColorRGBA32& out, const ColorRGBA32& in)
{
    // The copy lets out and in name the same element, as they do when SwizzleColors calls this.
    const ColorRGBA32 source = in;
    out = ColorRGBA32(source.b, source.g, source.r, source.a);
}

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // A mesh starts with one empty sub-mesh, the same state Clear leaves behind.
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    // Cleanup comes first: it waits for the render thread before the vertex data is freed, and it
    // tells the users while they are still linked. Unlinking them earlier would leave nobody to
    // notify.
    MainThreadCleanup();
    m_ObjectUsers.UnlinkAll();
    m_VertexData.Deallocate();
}

// ---- Lifecycle -------------------------------------------------------------------------------------

bool Mesh::MainThreadCleanup()
{
    WaitForRenderThread();
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    m_CollisionData.Cleanup();
    // Setting the pointer to null afterwards lets this run twice, since the destructor calls it
    // again even if cleanup already ran; the second call finds no buffer to delete.
    if (m_VBO != nullptr)
    {
        GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    return true;
}

// Re-formats the vertices with their present count and channels, then exchanges red and blue if
// the device wants BGRA colours. It must run before the upload, because the buffer is described
// from this CPU data.
void Mesh::PrepareVertexDataForDevice()
{
    FormatVertices(GetVertexCount(), GetAvailableChannels());
    if (!GetGraphicsCaps().usesBGRAVertexColors || m_ColorsSwizzled || !m_VertexData.HasChannel(kVertexChannelColor))
        return;
    SwizzleColors();
    // Remembers the exchange, since swapping a second time would turn the colours back to their
    // former order.
    m_ColorsSwizzled = true;
}

void Mesh::SwizzleColors()
{
    StrideIterator<ColorRGBA32> colors = GetColorBegin();
    if (colors.IsNull())
        return;
    for (UInt32 v = 0; v < GetVertexCount(); ++v)
        SwapColorRedBlue(colors[v], colors[v]);
}

void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_CollisionData.PrecookThreaded(*this);
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_CollisionData.AwakeFromLoad(mode);
    // The skin may have been replaced by the load, so everything derived from it is dropped before
    // anyone asks for it.
    ClearSkinCache();
    PrepareVertexDataForDevice();

    UInt32 channels = GetAvailableChannels();
    const bool isStatic = !m_IsReadable && m_Skin.empty();
    // A static mesh may lose its CPU copy below: give the buffer the white colours it may ask for later.
    if (isStatic && !m_KeepVertices)
        channels |= 1u << kVertexChannelColor;
    // A skinned mesh gets no shared buffer here; PrepareVBO can still build one when asked.
    if (m_Skin.empty())
        UploadToVBO(channels);
    // A null buffer means there were no indices or no device. The CPU copies are then the only
    // data, so they are kept.
    if (!isStatic || m_VBO == nullptr)
        return;
    if (!m_KeepVertices && !m_VBO->IsUsingSourceVertices())
        m_VertexData.Deallocate();
    // Swapping with a temporary releases the memory, where clear() would keep the vector's
    // capacity.
    if (!m_KeepIndices && !m_VBO->IsUsingSourceIndices())
        IndexBuffer().swap(m_IndexBuffer);
}

void Mesh::Clear(bool keepVertexLayout)
{
    // The render thread may still be reading this data, so the wait has to come before the first
    // change.
    WaitForRenderThread();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_Shapes.clear();
    m_IndexBuffer.clear();
    // Read before the vertex data goes, because the dirty test further down needs to know which
    // channels the mesh had.
    const UInt32 channels = GetAvailableChannels();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            FormatVertices(0, channels);
        else
        {
            // The old data moves into the local and leaves with it, so the mesh keeps neither
            // vertices nor channels. The other branch keeps the channels and only drops the vertex
            // count to 0.
            VertexData empty;
            swap(empty, m_VertexData);
        }
    }
    m_Skin.clear();
    m_ColorsSwizzled = false;
    ClearSkinCache();
    if (channels != 0)
        m_VertexDataDirty = true;
    m_IndexDataDirty = true;
    m_CachedBoneBounds.clear();
    NotifyObjectUsers(kOnDidModifyMesh);
}

// Blocks only while a fence set by SetRenderFence is outstanding. The flag is cleared afterwards,
// so a run of edits waits once and later calls return at once until a new fence is set.
void Mesh::WaitForRenderThread()
{
    if (!m_FencePending)
        return;
    GetGfxDevice().WaitOnCPUFence(m_RenderFence);
    m_FencePending = false;
}

// Messages are told apart by address, so callers must pass the global identifier itself, not a
// copy. Collision data is marked dirty before the loop, so a user that handles the message already
// finds it marked; bounds and delete messages leave it alone.
void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    // Every change of vertices or indices is announced with this message.
    if (&message == &kOnDidModifyMesh)
        m_CollisionData.SetDirty();
    for (ListNode<Object>* node = m_ObjectUsers.begin(); node != m_ObjectUsers.end();)
    {
        ListNode<Object>* next = node->GetNext(); // a user may leave the list while handling the message
        MessageData data;
        SendMessageDirect(*node->GetData(), message, data);
        node = next;
    }
}

// Returns the mesh itself if this owner already has it, otherwise a new copy tagged with the
// owner's ID. Without an owner the ID is 0, which is also the tag of an unowned mesh, so such a
// mesh comes back uncopied. A null mesh gives an empty one named after the owner.
Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object* owner)
{
    const SInt32 ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (mesh != nullptr && mesh->m_OwnerInstanceID == ownerID)
        return mesh;
    Mesh* copy = static_cast<Mesh*>(Object::AllocateAndAssignInstanceID(
        ENGINE_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault)));
    copy->Reset();
    if (mesh == nullptr)
    {
        copy->SetName(owner != nullptr ? owner->GetName() : "");
        copy->m_OwnerInstanceID = ownerID;
        copy->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return copy;
    }
    CopySerialized(*mesh, *copy);
    copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
    copy->m_OwnerInstanceID = ownerID;
    return copy;
}

// ---- Skin caches -----------------------------------------------------------------------------------

void Mesh::ClearSkinCache()
{
    m_CachedBoneBounds.clear();
    m_CachedTwoBoneSkin.clear();
    m_CachedOneBoneSkin.clear();
    // Zero is a real bone index, so -1 marks the value as not computed.
    m_CachedMaxBoneIndex = -1;
}

// The returned pointer belongs to the mesh and is valid only until the skin or its caches change.
// The two-bone and one-bone forms are built on first request and kept until ClearSkinCache, so
// code that edits the skin has to clear them.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    case 4:
        return m_Skin.data();
    case 2:
        if (m_CachedTwoBoneSkin.empty())
        {
            m_CachedTwoBoneSkin.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& in = m_Skin[v];
                // Slots 0 and 1 are taken as stored, without a search for the largest weights, and
                // scaled up to make good the dropped ones. Weights 0.5 and 0.3 give a scale of
                // 1.25 and become 0.625 and 0.375.
                const float scale = 1.0f / (in.weight[0] + in.weight[1]);
                m_CachedTwoBoneSkin[v] = {{in.weight[0] * scale, in.weight[1] * scale},
                                          {in.boneIndex[0], in.boneIndex[1]}};
            }
        }
        return m_CachedTwoBoneSkin.data();
    case 1:
        if (m_CachedOneBoneSkin.empty())
        {
            m_CachedOneBoneSkin.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
                m_CachedOneBoneSkin[v] = m_Skin[v].boneIndex[0];
        }
        return m_CachedOneBoneSkin.data();
    default:
        return nullptr;
    }
}

int Mesh::GetMaxBoneIndex()
{
    if (m_CachedMaxBoneIndex != -1)
        return m_CachedMaxBoneIndex;
    // All four slots count, whatever their weight. Starting from 0 means a mesh without a skin
    // gives 0, not -1.
    SInt32 maxIndex = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (SInt32 bone : influence.boneIndex)
            maxIndex = std::max(maxIndex, bone);
    m_CachedMaxBoneIndex = maxIndex;
    return maxIndex;
}

// ---- Device buffer ---------------------------------------------------------------------------------

VBO* Mesh::PrepareVBO(UInt32 wantedChannels)
{
    if (wantedChannels == 0)
        wantedChannels = 1u << kVertexChannelPosition;
    // The request is added to what the buffer already holds. With mask 3 in the buffer, a request
    // of 9 merges to 11 and counts as added, while a request of 1 changes nothing.
    const UInt32 merged = m_ChannelsInVBO | wantedChannels;
    const bool added = merged != m_ChannelsInVBO;
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
    {
        // The CPU vertex data may be gone: only re-describe the buffer for new channels.
        if (added)
        {
            VertexBufferData vertices;
            DescribeVertexStreams(vertices, merged);
            m_VBO->UpdateVertexData(vertices);
            m_ChannelsInVBO = merged;
        }
        return m_VBO;
    }
    // A dynamic buffer can lose its contents on the device, so its vertices are marked for another
    // upload even though the CPU data did not change.
    if (m_IsDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
        m_VertexDataDirty = true;
    if (added || m_VertexDataDirty || m_IndexDataDirty)
        UploadToVBO(wantedChannels);
    return m_VBO;
}

// Brings the buffer up to date, sending only what is needed: vertices when they are dirty or a
// channel is new, indices when they are dirty. Without indices the buffer is deleted and m_VBO
// becomes null.
void Mesh::UploadToVBO(UInt32 wantedChannels)
{
    if (m_IndexBuffer.empty())
    {
        if (m_VBO != nullptr)
            GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
        return;
    }
    if (m_VBO == nullptr)
    {
        // Tools and tests may run without a device: the mesh then simply has no buffer.
        if (!IsGfxDevice())
            return;
        m_VBO = GetGfxDevice().CreateVBO();
        m_VBO->m_OwnerFlag = m_IsInternal ? 1 : 0;
    }
    const UInt32 merged = m_ChannelsInVBO | wantedChannels;
    if (m_VertexDataDirty || merged != m_ChannelsInVBO)
    {
        // The stream mode is set before the data is handed over, and the indices below follow the
        // same order.
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
        VertexBufferData vertices;
        DescribeVertexStreams(vertices, merged);
        m_VBO->UpdateVertexData(vertices);
    }
    if (m_IndexDataDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        DescribeIndices(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_ChannelsInVBO = merged;
    m_VertexDataDirty = false;
    m_IndexDataDirty = false;
}

void Mesh::DescribeVertexStreams(VertexBufferData& out, UInt32 wantedChannels)
{
    // Adding a colour channel writes to the CPU vertices, so it is tried only while they exist.
    // This is why the method cannot be const.
    if (m_VertexData.GetDataPtr() != nullptr)
        EnsureColorChannel(wantedChannels);
    std::copy(m_VertexData.GetChannels(), m_VertexData.GetChannels() + kVertexChannelCount, out.channels);
    std::copy(m_VertexData.GetStreams(), m_VertexData.GetStreams() + kMaxVertexStreams, out.streams);
    const UInt32 uv1Bit = 1u << kVertexChannelUV1;
    if ((wantedChannels & uv1Bit) != 0 && !m_VertexData.HasChannel(kVertexChannelUV1) &&
        m_VertexData.HasChannel(kVertexChannelUV0))
    {
        // The device reads the first coordinates for both sets.
        out.channels[kVertexChannelUV1] = out.channels[kVertexChannelUV0];
        // The stream holding the first coordinates must also list the second set in its mask, to
        // agree with the channel entry copied above.
        out.streams[out.channels[kVertexChannelUV0].stream].channelMask |= uv1Bit;
    }
    out.buffer = m_VertexData.GetDataPtr();
    out.bufferSize = m_VertexData.GetDataPtr() != nullptr ? m_VertexData.GetDataSize() : 0;
    out.vertexCount = GetVertexCount();
}

void Mesh::DescribeIndices(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const UInt16*>(m_IndexBuffer.data());
    // The buffer is counted in bytes and an index takes two, so 12 bytes are 6 indices.
    out.count = int(m_IndexBuffer.size() / 2);
    // One bit per topology in use: sub-meshes with topologies 0 and 2 give 1 | 4 = 5. The range
    // test keeps the shift within 32 bits.
    out.topologyMask = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
        if (subMesh.topology >= 0 && subMesh.topology < 32)
            out.topologyMask |= 1u << subMesh.topology;
}

// Fills the caller's buffer and leaves m_VBO, its channel mask and the dirty flags as they are. It
// can still change this mesh, because describing the streams may add a colour channel.
bool Mesh::CopyToVBO(UInt32 channels, VBO& target)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    DescribeVertexStreams(vertices, channels);
    target.UpdateVertexData(vertices);
    IndexBufferData indices;
    DescribeIndices(indices);
    target.UpdateIndexData(indices);
    return true;
}
