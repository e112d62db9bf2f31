#pragma once
// MeshRenderer (class 23): draws its game object's mesh (set by the MeshFilter) with one material per
// sub-mesh. A transform with non-uniform scale draws a private copy of the mesh with that scale baked
// into its vertices. Runs of sub-meshes that one pass draws are batched: sub-meshes of one combined
// mesh as one static batch, small meshes transformed on the CPU into one dynamic batch
// (MeshRendererBatching.cpp).

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstddef>

class ChannelAssigns;
class Mesh;

class MeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    // The transform and mesh message handlers.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void Reset() override {}
    void Deactivate(DeactivateOperation operation) override;
    void UpdateLocalAABB() override;

    // ---- drawing ------------------------------------------------------------------------------------
    // Draws the clamped sub-mesh; the caller has set the world matrix and resolved the material slot to
    // its sub-mesh (GetSubsetIndex).
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // 0 outside a static batch, else the combined mesh's instance ID (sorts batch members together).
    int GetStaticBatchIndex() const override;
    // Draws instances queued by one pass, batching consecutive ones where the rules allow.
    static void RenderMultiple(const BatchInstance* instances, size_t count, const ChannelAssigns& channels);

    // ---- the mesh -----------------------------------------------------------------------------------
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMeshHandle() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The mesh drawn: the cached mesh, or the scaled copy while the scale is non-uniform. Null without
    // a mesh.
    Mesh* GetMeshUsedForRendering();

protected:
    ~MeshRenderer() override;

private:
    struct ScaledMesh
    {
        Matrix4x4f scale; // baked into mesh's vertices
        Mesh* mesh;       // owned
    };

    void UpdateCachedMesh();
    void FreeScaledMesh();
    Mesh* UpdateScaledMesh();

    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMeshBounds(void* receiver, int messageID, MessageData& data);
    static void OnDidDeleteMesh(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMesh(void* receiver, int messageID, MessageData& data);

    ListNode<Object> m_MeshNode; // in the cached mesh's users, for its messages
    Mesh* m_CachedMesh;          // m_Mesh resolved; null when it does not resolve or was deleted
    PPtr<Mesh> m_Mesh;           // copied from the filter; not stored
    ScaledMesh* m_ScaledMesh;    // owned; null while the scale is uniform
    bool m_ScaledMeshDirty;      // the scale or the mesh changed since the copy was made
    bool m_MeshWasModified;      // the mesh's data changed since the copy was made
};
