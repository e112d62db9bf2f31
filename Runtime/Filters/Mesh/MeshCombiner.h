#pragma once
// Combining meshes: several meshes, each placed by its own matrix, merged into one mesh (vertex data,
// skin and bind poses, then indices and sub-meshes). Scripts combine through Mesh.CombineMeshes.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <vector>

class Mesh;

// One source: a mesh, one of its sub-meshes and the matrix from its space into the combined mesh's.
struct MeshCombineInstance
{
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    // Scale x, scale y, offset x, offset y applied to the second texture coordinates.
    Vector4f lightmapTilingOffset = Vector4f(1, 1, 0, 0);
    // Where this instance's vertices start in the combined mesh (with useVertexOffsets).
    int vertexOffset = 0;
};
typedef std::vector<MeshCombineInstance> MeshCombineInstances;

// Fills the destination's vertex channels, skin and bind poses from every valid instance's whole mesh
// and names it. An instance is valid with a mesh that has vertices and a sub-mesh index it has. More
// vertices than a mesh may hold are refused (logged, false) with the destination unchanged.
bool CombineMeshVertices(const MeshCombineInstances& instances, const char* name, Mesh& destination,
                         bool useTransforms);
// Fills the destination's sub-meshes: one for all (merging) or one per instance, empty for an invalid
// one. A mirroring transform reverses the instance's triangles so that they keep facing out.
void CombineMeshIndices(const MeshCombineInstances& instances, Mesh& destination, bool mergeSubMeshes,
                        bool useVertexOffsets);
// Mesh.CombineMeshes: refuses (logged, nothing changed) an unreadable destination or source; null meshes
// and bad sub-mesh indices are logged and skipped.
void CombineMeshes(const MeshCombineInstances& instances, Mesh& destination, bool mergeSubMeshes,
                   bool useTransforms);
