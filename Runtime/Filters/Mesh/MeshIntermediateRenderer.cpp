/*
 * A queued draw that remembers its mesh by ID. Construction fixes the bounds and sub-mesh index;
 * Render then finds the mesh again, sets the custom properties and hands over to DrawMeshRaw.
 */
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Unlike GetClampedSubMesh, this falls back to the first sub-mesh: index 5 of 3 gives 0, not 2.
int SubMeshIndexWithin(const Mesh* mesh, int subMeshIndex)
{
    if (mesh != nullptr && (subMeshIndex < 0 || subMeshIndex >= int(mesh->GetSubMeshCount())))
        return 0;
    return subMeshIndex;
}
} // namespace

MeshIntermediateRenderer::MeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                   PPtr<Material> material, int layer, bool castShadows,
                                                   bool receiveShadows, int subMeshIndex)
    : MeshIntermediateRenderer(matrix, mesh != nullptr ? mesh->GetBounds() : AABB::zero, mesh, material,
                               layer, castShadows, receiveShadows, subMeshIndex)
{
}

MeshIntermediateRenderer::MeshIntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds,
                                                   Mesh* mesh, PPtr<Material> material, int layer,
                                                   bool castShadows, bool receiveShadows, int subMeshIndex)
    : IntermediateRenderer(matrix, localBounds, material, layer, castShadows, receiveShadows),
      m_MeshInstanceID(mesh != nullptr ? mesh->GetInstanceID() : 0),
      m_SubMeshIndex(SubMeshIndexWithin(mesh, subMeshIndex))
{
}

Mesh* MeshIntermediateRenderer::GetMesh() const
{
    // The type is checked before the cast, so an ID naming another kind of object gives null.
    Object* object = Object::IDToPointer(m_MeshInstanceID);
    return object != nullptr && object->IsDerivedFrom<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

void MeshIntermediateRenderer::Render(int /*subMesh*/, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    // Set before the draw call so that the draw uses them.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    // The index was checked at construction only; if the mesh has since lost sub-meshes, the
    // drawing code clamps it to the last one.
    DrawMeshRaw(channels, *mesh, m_SubMeshIndex);
}
