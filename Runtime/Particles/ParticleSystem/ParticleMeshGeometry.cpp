/*
 * Draws particles by writing a transformed, tinted copy of a mesh for each into memory lent by the
 * dynamic vertex buffer. DrawParticleMeshes works chunk by chunk: one pass over the particles adds
 * up vertices and indices until a limit is met, then a second pass has WriteMeshParticle fill
 * exactly that much. Both passes pick the mesh through ChooseParticleMesh, which depends on the
 * seed and the mesh count alone, so they agree on the sizes. The slots need triangle lists such as
 * BuildParticleMeshTriangles makes, with each index below the mesh's vertex count.
 */
#include "Runtime/Particles/ParticleSystem/ParticleMeshGeometry.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

#include <utility>

namespace
{
// Equal to kParticleSaltMeshChoice. Another value would make particles already alive switch to a
// different mesh.
const UInt32 kMeshChoiceSalt = 0xBC524E5F;

// The vertex channels written: position, colour and uv always; normals and tangents when the pass reads
// them (tangents bring normals).
UInt32 MeshParticleChannels(const ChannelAssigns& channels)
{
    const UInt32 read = channels.GetSourceMap();
    UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    if ((read & (1u << kShaderChannelTangent)) != 0)
        mask |= (1u << kShaderChannelTangent) | (1u << kShaderChannelNormal);
    if ((read & (1u << kShaderChannelNormal)) != 0)
        mask |= 1u << kShaderChannelNormal;
    return mask;
}

UInt8 Tint(UInt8 mesh, UInt8 particle)
{
    // The added 1 makes 255 neutral on either side: mesh 255 with particle 200 gives 256 * 200 >>
    // 8 = 200, and mesh 128 with particle 255 gives 129 * 255 >> 8 = 128. Mesh 0 gives 0.
    return UInt8(((UInt32(mesh) + 1) * UInt32(particle)) >> 8);
}

// Writes one particle's copy of its mesh at out and its indices, offset by firstVertex, at indices.
void WriteMeshParticle(const ParticleMeshSlot& slot, const Matrix3x3f& rotation, float size, const Vector3f& position,
                       ColorRGBA32 color, bool swapRedBlue, UInt32 mask, UInt8*& out, UInt16*& indices,
                       UInt32 firstVertex)
{
    const Mesh& mesh = *slot.mesh;
    const StrideIterator<Vector3f> vertices = mesh.GetVertexBegin();
    const StrideIterator<Vector3f> normals = mesh.GetNormalBegin();
    const StrideIterator<ColorRGBA32> colors = mesh.GetColorBegin();
    const StrideIterator<Vector2f> uvs = mesh.GetUvBegin(0);
    const StrideIterator<Vector4f> tangents = mesh.GetTangentBegin();
    const bool withNormals = (mask & (1u << kShaderChannelNormal)) != 0;
    const bool withTangents = (mask & (1u << kShaderChannelTangent)) != 0;
    // Attributes go out in the order position, normal, colour, uv, tangent, without padding. The
    // order and the optional parts must match the layout the chunk was requested with through
    // mask, or later vertices land at wrong offsets.
    for (UInt32 v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Vector3f p = position + rotation.MultiplyVector3(vertices[v] * size);
        std::memcpy(out, &p, sizeof(p));
        out += sizeof(p);
        if (withNormals)
        {
            // The size scales all axes alike, so the rotation alone is enough for normals and
            // their length is kept.
            const Vector3f n = normals.IsNull() ? Vector3f(0, 0, 0) : rotation.MultiplyVector3(normals[v]);
            std::memcpy(out, &n, sizeof(n));
            out += sizeof(n);
        }
        // A mesh without colours counts as white, which lets the particle's colour through Tint
        // unchanged.
        ColorRGBA32 meshColor = colors.IsNull() ? ColorRGBA32(255, 255, 255, 255) : colors[v];
        // Only the mesh's colour is swapped; the particle's colour is used as it comes, so it must
        // already be in the channel order wanted.
        if (swapRedBlue)
            std::swap(meshColor.r, meshColor.b);
        const ColorRGBA32 tinted(Tint(meshColor.r, color.r), Tint(meshColor.g, color.g), Tint(meshColor.b, color.b),
                                 Tint(meshColor.a, color.a));
        std::memcpy(out, &tinted, sizeof(tinted));
        out += sizeof(tinted);
        const Vector2f uv = uvs.IsNull() ? Vector2f(0, 0) : uvs[v];
        std::memcpy(out, &uv, sizeof(uv));
        out += sizeof(uv);
        if (withTangents)
        {
            Vector4f t(0, 0, 0, 0);
            if (!tangents.IsNull())
            {
                // Only xyz is a direction to be turned; w is carried over as it is.
                const Vector3f xyz = rotation.MultiplyVector3(Vector3f(tangents[v].x, tangents[v].y, tangents[v].z));
                t = Vector4f(xyz.x, xyz.y, xyz.z, tangents[v].w);
            }
            std::memcpy(out, &t, sizeof(t));
            out += sizeof(t);
        }
    }
    // Index 5 of a particle whose vertices start at 24 becomes 29. The sum fits 16 bits because a
    // shared chunk holds at most 65535 vertices and a particle alone in its chunk has firstVertex
    // 0.
    for (size_t k = 0; k < slot.triangleIndexCount; ++k)
        *indices++ = UInt16(slot.triangles[k] + firstVertex);
}
} // namespace

void BuildParticleMeshTriangles(const Mesh& mesh, dynamic_array<UInt16>& triangles)
{
    // Cleared before the tests, so each early return leaves an empty list rather than the previous
    // mesh's triangles.
    triangles.clear();
    if (mesh.GetSubMeshCount() != 1)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(0);
    const UInt16* indices = mesh.GetSubMeshIndices(0);
    if (indices == nullptr || subMesh.indexCount == 0)
        return;
    dynamic_array<UInt16> list(kMemParticlesTemp);
    // An incomplete last triangle is cut off: 8 indices keep 6.
    if (subMesh.topology == kPrimitiveTriangles)
        list.assign(indices, indices + subMesh.indexCount - subMesh.indexCount % 3);
    else if (subMesh.topology == kPrimitiveTriangleStrip)
    {
        list.resize_uninitialized(3 * size_t(CountTrianglesInStrip(indices, int(subMesh.indexCount))));
        StripToTriangleList(indices, int(subMesh.indexCount), list.data());
    }
    // A triangle naming a vertex beyond the mesh would read past its vertices when copied.
    const UInt32 vertexCount = mesh.GetVertexCount();
    for (size_t k = 0; k + 2 < list.size(); k += 3)
        if (list[k] < vertexCount && list[k + 1] < vertexCount && list[k + 2] < vertexCount)
        {
            triangles.push_back(list[k]);
            triangles.push_back(list[k + 1]);
            triangles.push_back(list[k + 2]);
        }
}

int ChooseParticleMesh(UInt32 randomSeed, int n)
{
    // Mesh j takes j/n < r <= (j + 1)/n, mesh 0 also r = 0.
    const float r = ParticleRandomFloat(randomSeed, kMeshChoiceSalt);
    // With n = 3 and r = 0.5, 0.5 > 1/3 moves on to mesh 1 and 0.5 > 2/3 fails, so the result is
    // 1. The bound j + 1 < n keeps the result at the last mesh at most.
    int j = 0;
    while (j + 1 < n && r > float(j + 1) / float(n))
        ++j;
    return j;
}

void DrawParticleMeshes(GfxDevice& device, const ParticleMeshSlot* meshes, int meshCount, const Matrix4x4f& model,
                        const ParticleBuffer& buffer, const ParticleRenderData& data, const ChannelAssigns& channels,
                        bool swapRedBlue)
{
    if (meshCount <= 0)
        return;
    DynamicVBO& vbo = device.GetDynamicVBO();
    const UInt32 mask = MeshParticleChannels(channels);
    const size_t count = buffer.Count();
    for (size_t first = 0; first < count;)
    {
        // The chunk: particles while their meshes fit the limits (a lone particle always makes one).
        size_t last = first, vertexCount = 0, indexCount = 0;
        for (; last < count; ++last)
        {
            const ParticleMeshSlot& slot = meshes[ChooseParticleMesh(buffer.randomSeed[last], meshCount)];
            const size_t vertices = vertexCount + slot.mesh->GetVertexCount();
            const size_t indices = indexCount + slot.triangleIndexCount;
            // With 24 vertices and 36 indices per mesh, 888 particles use 31968 indices and the
            // next would reach 32004, so it opens a new chunk. The test last > first lets the
            // first particle in whatever its size, which guarantees that the outer loop moves
            // forward.
            if (last > first && (vertices > kMaxParticleMeshChunkVertices || indices > kMaxParticleMeshChunkIndices))
                break;
            vertexCount = vertices;
            indexCount = indices;
        }
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        if (!vbo.GetChunk(mask, UInt32(vertexCount), UInt32(indexCount), DynamicVBO::kDrawIndexedTriangles,
                          &vertexMemory, &indexMemory))
            return;
        UInt8* out = static_cast<UInt8*>(vertexMemory);
        UInt16* indices = static_cast<UInt16*>(indexMemory);
        UInt32 firstVertex = 0;
        for (size_t i = first; i < last; ++i)
        {
            // Must be the same choice as in the sizing pass, or the writes would not match the
            // memory requested.
            const ParticleMeshSlot& slot = meshes[ChooseParticleMesh(buffer.randomSeed[i], meshCount)];
            Matrix3x3f rotation;
            const Vector3f axis = buffer.usesAxisOfRotation ? buffer.axisOfRotation[i] : Vector3f(0, 0, 1);
            AxisAngleToMatrix3x3(axis, buffer.rotation[i], rotation);
            WriteMeshParticle(slot, rotation, data.sizes[i], buffer.position[i], data.colors[i], swapRedBlue, mask,
                              out, indices, firstVertex);
            firstVertex += slot.mesh->GetVertexCount();
        }
        vbo.ReleaseChunk(UInt32(vertexCount), UInt32(indexCount));
        // The vertices were written in model space, so the model matrix alone takes them to the
        // world.
        device.SetWorldMatrix(model.GetPtr());
        vbo.DrawChunk(channels);
        first = last;
    }
}
