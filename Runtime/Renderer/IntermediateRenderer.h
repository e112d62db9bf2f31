#pragma once
// IntermediateRenderer: a renderer that lives for one frame (or one camera's render), made by code that
// draws a mesh with a matrix and a material outside the scene graph. The render loops cull and draw it
// like any renderer and delete it afterwards (DeleteRenderersFrom). They come from a pool of their own
// ("IntermediateRenderer"), which any thread may allocate from.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelAssigns;
class Material;
class MaterialPropertyBlock;
class Mesh;

class IntermediateRenderer : public BaseRenderer
{
public:
    static constexpr UInt8 kIntermediateRendererType = 8;

    // Local bounds from the mesh (zero without one).
    IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer,
                         bool castShadows, bool receiveShadows, int subMeshIndex);
    IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, Mesh* mesh,
                         PPtr<Material> material, int layer, bool castShadows, bool receiveShadows,
                         int subMeshIndex);

    // The renderer draws with its own copy of the block's values.
    void SetPropertyBlock(const MaterialPropertyBlock& block);

    // The placement is fixed at construction: nothing to recompute.
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int /*materialIndex*/) const override { return m_Material; }
    UInt32 GetLayerMask() const { return 1u << m_Layer; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }
    // The mesh, or null once it has been destroyed.
    Mesh* GetMesh() const;

    // The record culling sees: a scene node of this renderer, flagged intermediate.
    const SceneNode& GetSceneNode() const { return m_SceneNode; }

    // From the "IntermediateRenderer" pool; null (the new expression then yields null) when it has no
    // memory left.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Draws the renderer's own sub-mesh (the argument is not used) with its property block first;
    // nothing once the mesh is gone.
    void Render(int subMesh, const ChannelAssigns& channels) override;

private:
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, Mesh* mesh, PPtr<Material> material,
                    int layer, bool castShadows, bool receiveShadows, int subMeshIndex);

    // The mesh by instance ID: the mesh's user list speaks to objects only, so the renderer looks its
    // mesh up when it draws and finds nothing once the mesh is destroyed.
    int m_MeshInstanceID;
    PPtr<Material> m_Material;
    int m_Layer;        // 0..31
    int m_SubMeshIndex; // within the mesh's sub-meshes when there is a mesh
    SceneNode m_SceneNode;
};

// Deletes every renderer from index first to the end and shortens the list to first.
void DeleteRenderersFrom(IntermediateRenderers& renderers, size_t first);
