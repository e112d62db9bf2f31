#pragma once
// Mesh (class 43): the geometry asset. Vertices in a VertexData, 16-bit indices of all sub-meshes in one
// buffer, skin weights, bind poses, blend shapes and bounds; one shared device buffer that every
// renderer of the mesh draws from; the list of objects told about changes.
//
// The operations live in one file per concern:
//   Mesh.cpp              construction, waking, clearing, destruction, the device buffer, skin caches
//   MeshVertexEditing.cpp channel views, vertex setters, re-formatting, defaults, bookkeeping
//   MeshBounds.cpp        bounds, sub-mesh count, triangle queries over sub-meshes, bone bounds
//   MeshIndices.cpp       index setting, triangle lists, normals, bone weights, transformed copies
//   MeshTransfer.cpp      the stored forms (current, legacy, old versions) and the read check
//   CollisionMeshData.cpp the physics kit's meshes made from the mesh

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/MeshRecords.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class MessageIdentifier;
class VBO;

// Flags of Mesh::SetIndices.
enum
{
    kMeshIndicesUInt16 = 1,      // the source holds UInt16 values, else 32-bit integers
    kMeshIndicesPublic = 4,      // the script form
    kMeshIndicesDontCopy = 8,    // resize the range and store the topology; the caller fills it
    kMeshIndicesWholeMesh = 16   // the first sub-mesh spans the whole mesh (range and bounds)
};

// Writes the input's bytes in the order 2, 1, 0, 3 (red and blue exchanged).
void SwapColorRedBlue(ColorRGBA32& out, const ColorRGBA32& in);

// The most vertices a mesh holds: its 16-bit indices reach no further.
inline constexpr UInt32 kMaxMeshVertexCount = 65535;

class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<UInt8> IndexBuffer;

    Mesh(MemLabelId label, ObjectCreationMode mode);

    // ---- Object ------------------------------------------------------------------------------------
    bool MainThreadCleanup() override;
    // Pre-cooks the collision meshes the usage flags ask for.
    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    void Reset() override {}
    void SmartReset() override {}
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    int GetRuntimeMemorySize() const override { return 0; }
    bool GetNeedsPerObjectTypeTree() const override { return false; }

    // ---- Lifecycle and the device buffer (Mesh.cpp) -------------------------------------------------
    void Clear(bool keepVertexLayout);
    // The shared buffer holding at least the wanted channels and the current data; null without indices.
    VBO* PrepareVBO(UInt32 wantedChannels);
    // Uploads the vertex streams and indices into a buffer the caller owns; false without indices.
    bool CopyToVBO(UInt32 channels, VBO& target);
    void PrepareVertexDataForDevice();
    void WaitForRenderThread();
    // Called by code that lets the render thread read the mesh's data: changes wait for this fence.
    void SetRenderFence(UInt32 fence)
    {
        m_RenderFence = fence;
        m_FencePending = true;
    }
    void NotifyObjectUsers(const MessageIdentifier& message);
    // A user links its node here to receive the mesh's messages; the node unlinks itself when destroyed.
    void AddObjectUser(ListNode<Object>& user) { m_ObjectUsers.push_back(user); }
    const List<Object>& GetObjectUsers() const { return m_ObjectUsers; }
    void ClearSkinCache();
    // 4: the skin itself; 2: renormalised two-bone records; 1: the first bone of each vertex; else null.
    const void* GetSkinInfluence(int bonesPerVertex);
    int GetMaxBoneIndex();
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object* owner);
    VBO* GetSharedVBO() const { return m_VBO; }
    // The CPU vertex data laid out for the wanted channels, and the indices; batching reads them.
    void DescribeVertexStreams(VertexBufferData& out, UInt32 wantedChannels);
    void DescribeIndices(IndexBufferData& out) const;
    UInt32 GetChannelsInVBO() const { return m_ChannelsInVBO; }
    bool IsVertexDataDirty() const { return m_VertexDataDirty; }
    bool IsIndexDataDirty() const { return m_IndexDataDirty; }
    void MarkDynamic() { m_IsDynamic = true; }

    // ---- Collision (CollisionMeshData.cpp) ---------------------------------------------------------
    KitTriangleMesh* GetSharedTriangleMesh() { return m_CollisionData.GetSharedTriangleMesh(*this); }
    KitConvexMesh* GetSharedConvexMesh() { return m_CollisionData.GetSharedConvexMesh(*this); }
    CollisionMeshData& GetCollisionData() { return m_CollisionData; }

    // ---- Vertex channels (MeshVertexEditing.cpp) ----------------------------------------------------
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    UInt32 GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    UInt32 GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    const VertexData& GetVertexData() const { return m_VertexData; }
    StrideIterator<Vector3f> GetVertexBegin() const;
    StrideIterator<Vector3f> GetNormalBegin() const;
    StrideIterator<ColorRGBA32> GetColorBegin() const;
    StrideIterator<Vector2f> GetUvBegin(int uvIndex) const;
    StrideIterator<Vector4f> GetTangentBegin() const;
    void CopyVertices(Vector3f* dest) const;
    void CopyUv(int uvIndex, Vector2f* dest) const;
    void GetColors(ColorRGBAf* dest) const;
    void GetColors32(ColorRGBA32* dest) const;

    void SetVertices(const Vector3f* vertices, UInt32 count);
    void SetNormals(const Vector3f* normals, UInt32 count);
    void SetTangents(const Vector4f* tangents, UInt32 count);
    void SetUv(int uvIndex, const Vector2f* uv, UInt32 count);
    void SetColors32(const ColorRGBA32* colors, UInt32 count);
    void SetColors(const ColorRGBAf* colors, UInt32 count);

    UInt32 ResizeVertices(UInt32 count, UInt32 channels, const StreamsLayout& streams,
                          const ChannelsLayout& channelsLayout);
    UInt32 FormatVertices(UInt32 count, UInt32 channels);
    void InitChannelsToDefault(UInt32 first, UInt32 count, UInt32 channels);
    void EnsureColorChannel(UInt32 requestedChannels);
    void SetChannelsDirty(UInt32 changedChannels, bool indicesChanged);
    const StreamsLayout& GetStreamsLayout() const;
    const ChannelsLayout& GetChannelsLayout() const;

    // ---- Bounds and sub-meshes (MeshBounds.cpp) -----------------------------------------------------
    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateSubMeshBounds(UInt32 subMesh);
    UInt32 GetSubMeshCount() const { return UInt32(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(UInt32 index) const { return m_SubMeshes[index]; }
    void SetSubMeshCount(UInt32 count);
    const UInt16* GetSubMeshIndices(UInt32 subMesh) const;
    int GetPrimitiveCount() const;
    void AppendTriangles(std::vector<UInt32>& output, UInt32 subMesh) const;
    void UpdateSubMeshVertexRange(UInt32 subMesh);
    void SwapIndexBytes();
    const std::vector<MinMaxAABB>& GetCachedBoneBounds();

    // ---- Indices, normals, skin (MeshIndices.cpp) ---------------------------------------------------
    bool SetIndices(const void* indices, UInt32 count, UInt32 subMesh, int topology, int flags);
    bool SetIndices(const UInt32* indices, UInt32 count, UInt32 subMesh, int topology)
    {
        return SetIndices(indices, count, subMesh, topology, kMeshIndicesPublic);
    }
    void WriteSubMeshIndices(UInt32 subMesh, UInt32 count, const void* indices, int topology, int flags);
    void GetIndices(std::vector<UInt32>& output, UInt32 subMesh) const;
    void GetTriangles(std::vector<UInt32>& output) const;
    void GetTrianglesOfSubMesh(std::vector<UInt32>& output, UInt32 subMesh) const;
    bool GetTriangleIndices(UInt32 triangle, UInt32 output[3]) const;
    void RecalculateNormals();
    bool SetBoneWeights(const BoneInfluence* weights, UInt32 count);
    void SetBindposes(const Matrix4x4f* poses, UInt32 count);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    const IndexBuffer& GetIndexBuffer() const { return m_IndexBuffer; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }

    // ---- Stored form (MeshTransfer.cpp) -------------------------------------------------------------
    UInt8 GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(UInt8 level) { m_MeshCompression = level; }
    UInt8 GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(UInt8 compression) { m_StreamCompression = compression; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    bool AreColorsSwizzled() const { return m_ColorsSwizzled; }
    // For code that writes the colour channel itself in the device's order.
    void SetColorsSwizzled(bool swizzled) { m_ColorsSwizzled = swizzled; }
    const std::vector<MeshBlendShape>& GetBlendShapes() const { return m_Shapes; }
    void ImportLegacyTangents(const struct MeshLegacyTangent* tangents, UInt32 count);
    void ConvertStripsToTriangles();

protected:
    ~Mesh() override;

private:
    friend class CompressedMesh;

    template <class TransferFunction> void TransferLegacyLayout(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferOldVersions(TransferFunction& transfer, struct MeshOldVersionData& old);
    template <class TransferFunction> void TransferGeometry(TransferFunction& transfer, bool compressed);
    // False when a read compressed mesh does not hold together.
    template <class TransferFunction> bool TransferCompressedMesh(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferTail(TransferFunction& transfer, bool compressedFits, bool convertStrips);
    // Checks what was read, converts older versions, and clears a mesh whose data does not hold together.
    void FinishRead(bool compressedFits, struct MeshOldVersionData& old);
    void LoadFromLODData(const std::vector<struct MeshLegacyLOD>& lods);
    void SwizzleColors();
    // What of a read mesh breaks an invariant the rest of the engine relies on; null when nothing.
    const char* ValidateReadData() const;
    void ClearCorruptMesh(const char* fault);
    void UploadToVBO(UInt32 wantedChannels);
    void RecalculateSubMeshBoundsInternal(SubMesh& subMesh) const;
    bool HasIndexAtOrAbove(UInt32 count) const;
    // The common body of the channel setters: writes the values (adding the channel), or removes the
    // channel for no values; name is the channel's in the length error.
    void SetChannelValues(int channel, const void* values, UInt32 count, const char* name);

    // Serialized.
    VertexData m_VertexData;
    UInt8 m_MeshCompression = 0;   // 0: stored in full; 1 to 3: stored compressed at that level
    UInt8 m_StreamCompression = 0; // 1: half formats, 2: byte formats (when the device takes them)
    bool m_IsReadable = true;      // CPU copies stay valid for scripts
    bool m_KeepVertices = false;   // keep CPU vertices after the device buffer is built
    bool m_KeepIndices = false;
    SInt32 m_MeshUsageFlags = 0; // read by collision pre-cooking
    IndexBuffer m_IndexBuffer;   // 16-bit indices of all sub-meshes, back to back
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<MeshBlendShape> m_Shapes;
    std::vector<MeshBlendShapeVertex> m_ShapeVertices;
    std::vector<BoneInfluence> m_Skin; // empty, or one record per vertex
    AABB m_LocalAABB = AABB::zero;

    CollisionMeshData m_CollisionData;

    // Caches derived from the skin.
    struct TwoBoneInfluence
    {
        float weight[2];
        SInt32 boneIndex[2];
    };
    std::vector<MinMaxAABB> m_CachedBoneBounds; // one box per bind pose; empty: recompute
    std::vector<TwoBoneInfluence> m_CachedTwoBoneSkin;
    std::vector<SInt32> m_CachedOneBoneSkin;
    SInt32 m_CachedMaxBoneIndex = -1; // -1: not computed

    // Users and the render thread.
    List<Object> m_ObjectUsers;
    UInt32 m_RenderFence = 0;
    bool m_FencePending = false;
    SInt32 m_OwnerInstanceID = 0; // the owner of a private copy; 0 otherwise

    // The device buffer.
    VBO* m_VBO = nullptr;
    UInt32 m_ChannelsInVBO = 0; // only grows
    bool m_VertexDataDirty = true;
    bool m_IndexDataDirty = true;
    bool m_IsDynamic = false;
    bool m_IsInternal = false;
    bool m_ColorsSwizzled = false; // the colour channel holds B, G, R, A
};
