// Mesh: index setting, triangle lists, normals, bone weights and transformed copies.
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/MeshNormals.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// The index buffer holds 16-bit values: a wider one could only be stored as its low bits.
const UInt32 kMaxStoredIndex = 0xFFFF;

// Reads entry i at the caller's width and widens it, so that SetIndices can check both formats
// with one loop.
UInt32 SourceIndex(const void* indices, UInt32 i, bool sixteenBit)
{
    return sixteenBit ? static_cast<const UInt16*>(indices)[i] : static_cast<const UInt32*>(indices)[i];
}
} // namespace

// All checks come before the first write, so a refused call leaves the index buffer and sub-meshes
// as they were.
bool Mesh::SetIndices(const void* indices, UInt32 count, UInt32 subMesh, int topology, int flags)
{
    WaitForRenderThread();
    // With this flag the source is never read, so it may be null and its indices go unchecked; the
    // call only sizes the range and sets its topology.
    const bool dontCopy = (flags & kMeshIndicesDontCopy) != 0;
    if (indices == nullptr && count != 0 && !dontCopy)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    // Only triangle lists have this rule: 7 indices are refused here but pass for another
    // topology.
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple "
                          "of 3.",
                          GetInstanceID());
        return false;
    }
    if (!dontCopy)
    {
        const bool sixteenBit = (flags & kMeshIndicesUInt16) != 0;
        for (UInt32 i = 0; i < count; ++i)
        {
            const UInt32 index = SourceIndex(indices, i, sixteenBit);
            // Both limits are needed: in a mesh of 70000 vertices index 65536 names a real vertex,
            // yet its low 16 bits would be stored as 0.
            if (index >= GetVertexCount() || index > kMaxStoredIndex)
            {
                ErrorStringObject("Failed setting triangles. Some indices are referencing out of bounds vertices.",
                                  GetInstanceID());
                return false;
            }
        }
    }
    WriteSubMeshIndices(subMesh, count, indices, topology, flags);
    // With the whole-mesh flag the first sub-mesh takes the full vertex range and the mesh's
    // current bounds, so m_LocalAABB must be up to date beforehand; otherwise both are worked out
    // for the sub-mesh just written.
    if ((flags & kMeshIndicesWholeMesh) != 0)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(subMesh);
        RecalculateSubMeshBounds(subMesh);
    }
    m_IndexDataDirty = true;
    m_CachedBoneBounds.clear();
    NotifyObjectUsers(kOnDidModifyMesh);
    return true;
}

// Resizes the sub-mesh's stretch of the shared index buffer in place, then moves the later ones.
// With A holding 6 indices at byte 0 and B starting at byte 12, growing A to 9 inserts 6 zero
// bytes at byte 12 and B then starts at 18.
void Mesh::WriteSubMeshIndices(UInt32 subMesh, UInt32 count, const void* indices, int topology, int flags)
{
    SubMesh& range = m_SubMeshes[subMesh];
    const UInt32 oldCount = range.indexCount;
    const size_t first = range.firstByte;
    // Growing adds zeros at the end of the range and shrinking removes entries from its front.
    // Which old entries remain matters only when nothing is copied, since the copy below
    // overwrites the whole range.
    if (count > oldCount)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + first + 2 * oldCount, 2 * size_t(count - oldCount), 0);
    else if (count < oldCount)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + first, m_IndexBuffer.begin() + first + 2 * (oldCount - count));
    range.indexCount = count;
    range.topology = topology;
    // Runs forward because each start is built from the one before it, already corrected. This
    // relies on sub-meshes lying back to back in index order.
    for (size_t j = subMesh + 1; j < m_SubMeshes.size(); ++j)
        m_SubMeshes[j].firstByte = m_SubMeshes[j - 1].firstByte + 2 * m_SubMeshes[j - 1].indexCount;
    if ((flags & kMeshIndicesDontCopy) != 0 || count == 0)
        return;
    // Taken only after the insert or erase, since growing the buffer may move its storage.
    UInt16* dest = reinterpret_cast<UInt16*>(m_IndexBuffer.data() + first);
    // 16-bit input matches the stored format and is copied whole; 32-bit input is narrowed entry
    // by entry, without loss because SetIndices has refused values above 0xFFFF.
    if ((flags & kMeshIndicesUInt16) != 0)
        std::memcpy(dest, indices, 2 * size_t(count));
    else
        for (UInt32 i = 0; i < count; ++i)
            dest[i] = UInt16(static_cast<const UInt32*>(indices)[i]);
}

void Mesh::GetIndices(std::vector<UInt32>& output, UInt32 subMesh) const
{
    output.clear();
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    // Copies the entries as stored, whatever the topology; a null pointer leaves the output empty.
    const UInt16* indices = GetSubMeshIndices(subMesh);
    if (indices != nullptr)
        output.assign(indices, indices + m_SubMeshes[subMesh].indexCount);
}

void Mesh::GetTriangles(std::vector<UInt32>& output) const
{
    output.clear();
    for (UInt32 s = 0; s < m_SubMeshes.size(); ++s)
        AppendTriangles(output, s);
}

void Mesh::GetTrianglesOfSubMesh(std::vector<UInt32>& output, UInt32 subMesh) const
{
    output.clear();
    AppendTriangles(output, subMesh);
}

// Triangles are numbered across all sub-meshes in order. The full list is rebuilt on each call, so
// a loop over many triangles is better served by a single GetTriangles.
bool Mesh::GetTriangleIndices(UInt32 triangle, UInt32 output[3]) const
{
    std::vector<UInt32> triangles;
    GetTriangles(triangles);
    // Widened to size_t so that a huge triangle number cannot wrap in 32 bits. With 9 entries,
    // triangle 2 needs 6 + 3 = 9 and passes, while triangle 3 needs 12 and fails with output
    // untouched.
    if (size_t(triangle) * 3 + 3 > triangles.size())
        return false;
    std::copy(triangles.begin() + 3 * size_t(triangle), triangles.begin() + 3 * size_t(triangle) + 3, output);
    return true;
}

void Mesh::RecalculateNormals()
{
    // A mesh with stream compression keeps its normals, and its users are not notified.
    if (m_StreamCompression != 0)
        return;
    WaitForRenderThread();
    if (GetVertexCount() != 0 && m_VertexData.HasChannel(kVertexChannelPosition))
    {
        // Adds the normal channel if it is missing. This has to happen before the position and
        // normal pointers are taken below, as reformatting may replace the vertex block.
        FormatVertices(GetVertexCount(), GetAvailableChannels() | (1u << kVertexChannelNormal));
        std::vector<UInt32> triangles;
        GetTriangles(triangles);
        // A triangle naming a vertex beyond the block would read and write past it: it is left out.
        size_t kept = 0;
        for (size_t t = 0; t + 3 <= triangles.size(); t += 3)
        {
            if (std::max({triangles[t], triangles[t + 1], triangles[t + 2]}) >= GetVertexCount())
                continue;
            // The list is closed up in place. If the second of three triangles is bad, the third
            // moves from entry 6 to entry 3 and kept ends at 6; kept never passes t, so no unread
            // triangle is overwritten.
            std::copy(triangles.begin() + t, triangles.begin() + t + 3, triangles.begin() + kept);
            kept += 3;
        }
        triangles.resize(kept);
        StrideIterator<Vector3f> positions = GetVertexBegin();
        StrideIterator<Vector3f> normals = GetNormalBegin();
        CalculateNormals(positions.pointer, positions.stride, triangles.data(), int(GetVertexCount()),
                         int(triangles.size() / 3), normals.pointer, normals.stride);
    }
    m_VertexDataDirty = true;
    NotifyObjectUsers(kOnDidModifyMesh);
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, UInt32 count)
{
    WaitForRenderThread();
    // Happens before the count is checked, so even a refused call drops the cached skin.
    ClearSkinCache();
    // A count of zero removes the skin and never reads weights; any other count must give one
    // influence per vertex.
    if (count == 0)
        m_Skin.clear();
    else if (count != GetVertexCount())
    {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                          "Mesh.vertices array.",
                          GetInstanceID());
        return false;
    }
    else
    {
        m_Skin.assign(weights, weights + count);
        NotifyObjectUsers(kOnDidModifyMesh);
        m_CachedBoneBounds.clear();
    }
    PrepareVertexDataForDevice();
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, UInt32 count)
{
    m_BindPose.assign(poses, poses + count);
}

// Rebuilds this mesh from the source with its vertices moved by matrix. Vertex order and count
// stay the same, which is why the index buffer, sub-meshes and skin can be taken over as they are.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const UInt32 count = source.GetVertexCount();
    FormatVertices(count, source.GetAvailableChannels());
    // The three channels masked out here are written by the loop below; the rest do not depend on
    // the matrix.
    CopyChannels(count,
                 source.GetAvailableChannels() & ~((1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                                   (1u << kVertexChannelTangent)),
                 source.m_VertexData, m_VertexData);
    Matrix3x3f normalMatrix(matrix);
    // Normals need the inverse transpose to stay perpendicular under uneven scale. Scaling x by 2
    // turns the surface direction (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5,
    // 1, 0), whose dot product is still 0; the length is restored afterwards.
    normalMatrix.InvertTranspose();
    const StrideIterator<Vector3f> srcPositions = source.GetVertexBegin();
    const StrideIterator<Vector3f> srcNormals = source.GetNormalBegin();
    const StrideIterator<Vector4f> srcTangents = source.GetTangentBegin();
    for (UInt32 v = 0; v < count; ++v)
    {
        // A channel the source lacks gives a null iterator and is skipped, as FormatVertices made
        // no room for it here either.
        if (!srcPositions.IsNull())
            GetVertexBegin()[v] = matrix.MultiplyPoint3(srcPositions[v]);
        if (!srcNormals.IsNull())
            GetNormalBegin()[v] = SafeNormalize(normalMatrix.MultiplyVector3(srcNormals[v]));
        if (!srcTangents.IsNull())
        {
            const Vector4f& t = srcTangents[v];
            const Vector3f direction = SafeNormalize(normalMatrix.MultiplyVector3(Vector3f(t.x, t.y, t.z)));
            GetTangentBegin()[v] = Vector4f(direction.x, direction.y, direction.z, t.w);
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_ColorsSwizzled = source.m_ColorsSwizzled;
    m_LocalAABB = source.m_LocalAABB;
    if (source.GetAvailableChannels() != 0)
        m_VertexDataDirty = true;
    m_IndexDataDirty = true;
    m_CachedBoneBounds.clear();
    NotifyObjectUsers(kOnDidModifyMesh);
    ClearSkinCache();
}
