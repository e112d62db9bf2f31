#pragma once
// MeshIntermediateRenderer: the one-frame renderer that draws one sub-mesh of a mesh, as scripts' mesh
// draws, the terrain and the trees queue it (AddIntermediateRenderer).

#include "Runtime/Renderer/IntermediateRenderer.h"

class ChannelAssigns;
class Mesh;

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // Local bounds from the mesh (zero without one).
    MeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer,
                             bool castShadows, bool receiveShadows, int subMeshIndex);
    // With a mesh, a sub-mesh index outside its sub-meshes becomes 0; without one it is kept as given.
    MeshIntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, Mesh* mesh,
                             PPtr<Material> material, int layer, bool castShadows, bool receiveShadows,
                             int subMeshIndex);

    int GetSubMeshIndex() const { return m_SubMeshIndex; }
    // The mesh, or null once it has been destroyed.
    Mesh* GetMesh() const;

    // Draws the renderer's own sub-mesh (the argument is not used) with its property block first;
    // nothing once the mesh is gone.
    void Render(int subMesh, const ChannelAssigns& channels) override;

private:
    // The mesh by instance ID: the mesh's user list speaks to objects only, so the renderer looks its
    // mesh up when it draws and finds nothing once the mesh is destroyed.
    int m_MeshInstanceID;
    int m_SubMeshIndex; // within the mesh's sub-meshes when there is a mesh
};

static_assert(sizeof(MeshIntermediateRenderer) <= kIntermediateRendererPoolBlockSize,
              "the intermediate renderer pool's blocks must hold a mesh intermediate renderer");
