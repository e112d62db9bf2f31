/*
 * Wraps one mesh draw with a fixed matrix as a renderer. Both constructors go through Initialize,
 * which fills in the transform info once, so later culling and drawing need no transform
 * component. The mesh is held by instance ID and looked up again for each Render.
 */
#include "Runtime/Camera/Drawing/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderer/MaterialPropertyBlock.h"

namespace
{
const float kIntermediateScaleEpsilon = 1e-05f;
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material,
                                           int layer, bool castShadows, bool receiveShadows, int subMeshIndex)
    : BaseRenderer(kIntermediateRendererType)
{
    // Without a mesh the local bounds are the zero box.
    Initialize(matrix, mesh != nullptr ? mesh->GetBounds() : AABB::zero, mesh, material, layer, castShadows,
               receiveShadows, subMeshIndex);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, Mesh* mesh,
                                           PPtr<Material> material, int layer, bool castShadows,
                                           bool receiveShadows, int subMeshIndex)
    : BaseRenderer(kIntermediateRendererType)
{
    Initialize(matrix, localBounds, mesh, material, layer, castShadows, receiveShadows, subMeshIndex);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, Mesh* mesh,
                                      PPtr<Material> material, int layer, bool castShadows,
                                      bool receiveShadows, int subMeshIndex)
{
    m_MeshInstanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    m_Material = material;
    // A layer outside 0..31 becomes 0: 31 stays 31, while 32 and -1 both give 0.
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    // An index the mesh does not have falls back to the first sub-mesh: with two sub-meshes, 2
    // becomes 0. Without a mesh the index is kept as given.
    if (mesh != nullptr && (subMeshIndex < 0 || subMeshIndex >= int(mesh->GetSubMeshCount())))
        subMeshIndex = 0;
    m_SubMeshIndex = subMeshIndex;

    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    float scale = 1.0f;
    info.transformType = ComputeTransformType(matrix, scale, kIntermediateScaleEpsilon);
    info.invScale = 1.0f / scale;
    info.localAABB = localBounds;
    TransformAABBByMatrix(localBounds, matrix, info.worldAABB);
    BecameVisible();
    // The matrix and both boxes were just written directly, so nothing is left to recompute.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

Mesh* IntermediateRenderer::GetMesh() const
{
    Object* object = Object::IDToPointer(m_MeshInstanceID);
    // The type is checked before the cast, as the ID alone does not prove the object is a mesh.
    return object != nullptr && object->IsDerivedFrom<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

// The sub-mesh argument is ignored; the index fixed in Initialize is drawn. A mesh that can no
// longer be found draws nothing.
void IntermediateRenderer::Render(int /*subMesh*/, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawMeshRaw(channels, *mesh, m_SubMeshIndex);
}

void DeleteRenderersFrom(IntermediateRenderers& renderers, size_t first)
{
    // Entries before first stay: with five entries and first 2, entries 2 to 4 are deleted and the
    // size becomes 2.
    for (size_t i = first; i < renderers.size(); ++i)
    {
        if (renderers[i] != nullptr)
            ENGINE_DELETE(renderers[i], kMemRenderer);
    }
    // Without this test a first beyond the end would grow the list with uninitialized pointers.
    if (first < renderers.size())
        renderers.resize_uninitialized(first);
}
