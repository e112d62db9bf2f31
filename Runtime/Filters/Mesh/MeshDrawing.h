#pragma once
// Drawing one sub-mesh of a mesh through a vertex buffer, with the sub-mesh lookup every mesh drawer
// shares: an index at or past the sub-mesh count draws the last sub-mesh.

#include "Runtime/Filters/Mesh/MeshRecords.h"

class ChannelAssigns;
class Mesh;
class VBO;

// The sub-mesh drawn for index; the mesh must have at least one sub-mesh.
const SubMesh& GetClampedSubMesh(const Mesh& mesh, int subMeshIndex);

// Draws the clamped sub-mesh from vbo; nothing for a mesh without sub-meshes.
void DrawVBOSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex);

// The same through the mesh's shared buffer for the pass's channels; nothing when it has none.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);
