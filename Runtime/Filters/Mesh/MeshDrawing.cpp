/*
 * Sub-mesh lookup and drawing: DrawMeshRaw gets the mesh's buffer for the pass's channels,
 * DrawVBOSubMesh picks the range through GetClampedSubMesh and issues one draw.
 */
#include "Runtime/Filters/Mesh/MeshDrawing.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"

const SubMesh& GetClampedSubMesh(const Mesh& mesh, int subMeshIndex)
{
    // With three sub-meshes, 1 stays 1, while 3, 7 and -1 all give 2.
    const UInt32 count = mesh.GetSubMeshCount();
    // Negative indices come from subset indices stored unsigned: they are past the end too.
    const UInt32 index = subMeshIndex < 0 || UInt32(subMeshIndex) >= count ? count - 1 : UInt32(subMeshIndex);
    return mesh.GetSubMesh(index);
}

void DrawVBOSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex)
{
    // This test must precede the lookup: with a count of 0, count - 1 would wrap to 0xFFFFFFFF.
    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& subMesh = GetClampedSubMesh(mesh, subMeshIndex);
    vbo.DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, GfxPrimitiveType(subMesh.topology),
                subMesh.firstVertex, subMesh.vertexCount);
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    if (VBO* vbo = mesh.PrepareVBO(channels.GetSourceMap()))
        DrawVBOSubMesh(*vbo, mesh, channels, subMeshIndex);
}
