#pragma once
// IntermediateRenderer: a renderer that lives for one frame (or one camera's render), made by code that
// draws outside the scene graph with a matrix and a material. The render loops cull and draw it like any
// renderer and delete it afterwards (DeleteRenderersFrom). This base holds what culling and the render
// loops read; a derived renderer adds what it draws (MeshIntermediateRenderer draws a mesh). They come
// from a pool of their own ("IntermediateRenderer"), which any thread may allocate from.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Material;
class MaterialPropertyBlock;

class IntermediateRenderer : public BaseRenderer
{
public:
    static constexpr UInt8 kIntermediateRendererType = 8;

    // The renderer draws with its own copy of the block's values.
    void SetPropertyBlock(const MaterialPropertyBlock& block);

    // The placement is fixed at construction: nothing to recompute.
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int /*materialIndex*/) const override { return m_Material; }
    UInt32 GetLayerMask() const { return 1u << m_Layer; }

    // The record culling sees: a scene node of this renderer, flagged intermediate.
    const SceneNode& GetSceneNode() const { return m_SceneNode; }

    // From the "IntermediateRenderer" pool; null (the new expression then yields null) when it has no
    // memory left. Lists hold renderers through this type and delete them through it: the destructor is
    // virtual (BaseRenderer's), so every derived renderer goes back to the pool here.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

protected:
    // A layer outside 0..31 becomes 0; world bounds are the local bounds through the matrix.
    IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material,
                         int layer, bool castShadows, bool receiveShadows);

private:
    PPtr<Material> m_Material;
    int m_Layer; // 0..31
    SceneNode m_SceneNode;
};

// Every one-frame renderer comes from the pool, so its blocks hold this base plus room for a derived
// renderer's own fields (8 bytes); a derived renderer asserts that it fits.
inline constexpr size_t kIntermediateRendererPoolBlockSize = sizeof(IntermediateRenderer) + 8;

// Deletes every renderer from index first to the end and shortens the list to first.
void DeleteRenderersFrom(IntermediateRenderers& renderers, size_t first);
