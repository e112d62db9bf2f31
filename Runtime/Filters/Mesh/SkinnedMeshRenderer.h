#pragma once
// SkinnedMeshRenderer (class 137): draws a mesh deformed by a skeleton. Every vertex follows up to four
// bone Transforms weighted by the mesh's bone weights. Once a frame, after scripts and animation moved
// the bones, every visible skinned renderer prepares one skinning job (pose matrices, influences,
// source and destination) and the device runs the jobs on the job scheduler's workers, writing straight
// into the renderer's own vertex buffer, which the renderer then draws. Skinned vertices are in the
// space of the root bone without scale; the draw matrix is the root's rotation and translation.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class Mesh;
class Transform;
class VBO;
struct SkinMeshInfo;

// Flags of SkinnedMeshRenderer::PrepareSkin.
enum
{
    kSkinDontCreateVBO = 1,     // fill the record only; the buffer is neither made nor uploaded
    kSkinToCPUBuffer = 2,       // the destination is the renderer's CPU output buffer
    kSkinRootPositionOnly = 4,  // the root matrix only moves by minus the root bone's world position
    kSkinPlayerPass = 8         // the per-frame pass of the player loop
};

// The cloth that takes over a renderer's skinned vertices (skinned cloth, a higher layer): each frame it
// gets the processor-skinned output, positioned relative to the root bone in world orientation, and
// writes its simulation back into it; the renderer's visibility suspends and resumes it.
class SkinnedClothLink
{
public:
    virtual void SetSkinnedOutput(UInt8* positions, UInt8* normals, UInt8* tangents, int stride) = 0;
    virtual void SetSuspended(bool suspend) = 0;
    virtual int GetSuspendCount() const = 0;
    // The renderer is going: the cloth drops the skinned output it writes into, which goes with it.
    virtual void RendererDestroyed() = 0;

protected:
    ~SkinnedClothLink() = default;
};

class SkinnedMeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateSceneHandle() override;

    // ---- BaseRenderer answers -----------------------------------------------------------------------
    void UpdateTransformInfo() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // ---- the per-frame skinning ---------------------------------------------------------------------
    // Pass 1: the player loop, renderers without cloth; pass 0: those with a cloth, skinned into their
    // processor buffers and handed to the cloth.
    static void UpdateAllSkinnedMeshes(int pass);
    // After the cloth simulation: the processor buffers of the last pass into the vertex buffers.
    static void UploadClothResults();
    // Fills one job for this renderer; false (no pose array owned) when nothing can be skinned.
    bool PrepareSkin(SkinMeshInfo& info, UInt32 wantedChannels, int flags);
    bool SkinMeshImmediate(UInt32 channels);
    bool IsInSkinnedList() const { return m_SkinnedListNode.IsInList(); }

    // ---- properties ---------------------------------------------------------------------------------
    Mesh* GetMesh() const { return m_CachedMesh; }
    PPtr<Mesh> GetMeshHandle() const { return m_Mesh; }
    void SetMesh(Mesh* mesh);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root);
    Transform& GetActualRootBone();
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    AABB GetLocalBounds();
    void SetLocalBounds(const AABB& bounds);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    void SetBlendShapeWeight(UInt32 index, float weight);
    VBO* GetSkinnedVBO() const { return m_VBO; }
    // The processor-skinned vertices a cloth works on, in the layout of the mesh's stream 0.
    const std::vector<UInt8>& GetCPUSkinnedVertices() const { return m_CPUSkinnedVertices; }
    // Set and cleared by the cloth only.
    SkinnedClothLink* GetCloth() const { return m_Cloth; }
    void SetCloth(SkinnedClothLink* cloth) { m_Cloth = cloth; }
    // Skins into target on the calling thread, in the space of the renderer's own transform without
    // scale (the root bone is ignored); the target keeps no bone weights.
    void BakeMesh(Mesh& target);

protected:
    ~SkinnedMeshRenderer() override;

private:
    void UpdateCachedMesh();
    void UpdateSkinnedList();
    bool HasBoneWeights() const;
    // Each bone's local-to-world matrix (identity for a missing bone); false when no bone exists.
    bool GetBoneMatrices(Matrix4x4f* matrices);
    bool CalculatePoseMatrices(const Matrix4x4f& rootMatrix, Matrix4x4f* poses);
    // The union of the mesh's per-bone boxes, each through matrices[i]; false when the mesh's boxes do
    // not fit the bones.
    bool CalculateBoneBasedBounds(const Matrix4x4f* matrices, AABB& out);
    bool CalculateRootSpaceBoneBounds(const Matrix4x4f& toRoot, AABB& out);

    static void OnDidDeleteMesh(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMesh(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMeshBounds(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMeshBlendShapeCount(void* receiver, int messageID, MessageData& data);
    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);

    // Serialized.
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones; // bone i poses bind pose i of the mesh
    PPtr<Transform> m_RootBone;           // null: the renderer's own transform is the root
    AABB m_AABB;                          // local bounds in root-bone space when not updating offscreen
    SInt32 m_Quality;                     // bones per vertex: 0 the quality level's, 1, 2 or 4
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB; // m_AABB must be recomputed

    Mesh* m_CachedMesh;                    // m_Mesh resolved, or null
    std::vector<float> m_BlendShapeWeights; // one per blend shape of the cached mesh
    VBO* m_VBO;                            // owned through the device; null until first prepared
    std::vector<UInt8> m_CPUSkinnedVertices;
    UInt32 m_ChannelsInVBO; // the mesh's channels at the last preparation
    bool m_MeshChanged;     // the buffer's other streams and indices must be uploaded again
    bool m_SkinBeforeRendering; // became visible after this frame's pass
    SkinnedClothLink* m_Cloth = nullptr;
    ListNode<Object> m_MeshNode;
    ListNode<SkinnedMeshRenderer> m_SkinnedListNode;
};
