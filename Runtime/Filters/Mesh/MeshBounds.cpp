// Mesh: bounds of the mesh, its sub-meshes and its bones; the sub-mesh count and queries.
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// A box that took in no point has no meaningful corners, so the zero box stands in for it.
AABB BoxOrZero(const MinMaxAABB& box, bool any)
{
    return any ? AABB(box) : AABB::zero;
}
} // namespace

// Replaces only the box of the whole mesh; the sub-mesh boxes stay as they were. The bounds
// message does not mark the collision data dirty.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyObjectUsers(kOnDidModifyMeshBounds);
}

void Mesh::RecalculateBounds()
{
    MinMaxAABB box;
    StrideIterator<Vector3f> positions = GetVertexBegin();
    for (UInt32 v = 0; !positions.IsNull() && v < GetVertexCount(); ++v)
        box.Encapsulate(positions[v]);
    // Without vertices or without positions the loop added nothing, so the box becomes zero. The
    // sub-mesh boxes are refreshed before users are told, and one message covers them all.
    m_LocalAABB = BoxOrZero(box, GetVertexCount() != 0 && !positions.IsNull());
    for (SubMesh& subMesh : m_SubMeshes)
        RecalculateSubMeshBoundsInternal(subMesh);
    NotifyObjectUsers(kOnDidModifyMeshBounds);
}

// The index must be below the sub-mesh count, as it is not checked here. The box of the whole mesh
// is left unchanged.
void Mesh::RecalculateSubMeshBounds(UInt32 subMesh)
{
    RecalculateSubMeshBoundsInternal(m_SubMeshes[subMesh]);
    NotifyObjectUsers(kOnDidModifyMeshBounds);
}

void Mesh::RecalculateSubMeshBoundsInternal(SubMesh& subMesh) const
{
    MinMaxAABB box;
    const StrideIterator<Vector3f> positions = GetVertexBegin();
    const UInt16* indices = reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + subMesh.firstByte);
    // A count of 0 for a mesh without positions makes the index test below reject every index, so
    // positions is never read.
    const UInt32 vertexCount = positions.IsNull() ? 0 : GetVertexCount();
    // The corners as six scalars: growing the box in place kept it in memory (or packed into vectors)
    // for every index. Each keeps Encapsulate's comparison, so a NaN position gives the same box.
    float minX = box.m_Min.x, minY = box.m_Min.y, minZ = box.m_Min.z;
    float maxX = box.m_Max.x, maxY = box.m_Max.y, maxZ = box.m_Max.z;
    // Indices beyond the vertices (or a mesh without positions) add nothing instead of reading past
    // the block.
    for (UInt32 i = 0; i < subMesh.indexCount; ++i)
    {
        if (indices[i] >= vertexCount)
            continue;
        const Vector3f& p = positions[indices[i]];
        minX = minX < p.x ? minX : p.x;
        minY = minY < p.y ? minY : p.y;
        minZ = minZ < p.z ? minZ : p.z;
        maxX = maxX > p.x ? maxX : p.x;
        maxY = maxY > p.y ? maxY : p.y;
        maxZ = maxZ > p.z ? maxZ : p.z;
    }
    box = MinMaxAABB(Vector3f(minX, minY, minZ), Vector3f(maxX, maxY, maxZ));
    // A sub-mesh can have indices that were all skipped, so a nonzero index count is not enough
    // and the box itself is asked as well.
    subMesh.localAABB = BoxOrZero(box, subMesh.indexCount != 0 && box.IsValid());
}

void Mesh::SetSubMeshCount(UInt32 count)
{
    // Sub-meshes and indices change below, so the render thread has to be done with them first.
    WaitForRenderThread();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < m_SubMeshes.size())
    {
        // Index ranges lie back to back in sub-mesh order, so cutting at the first removed range
        // drops it and all later ones. With ranges of 6 and 12 indices, the second starts at byte
        // 12, and a count of 1 leaves 12 bytes.
        m_IndexBuffer.resize(m_SubMeshes[count].firstByte);
        m_SubMeshes.resize(count);
    }
    else if (count > m_SubMeshes.size())
    {
        while (m_SubMeshes.size() < count)
        {
            SubMesh subMesh;
            // A new sub-mesh is an empty range at the end of the buffer, which keeps the start
            // offsets in ascending order.
            subMesh.firstByte = UInt32(m_IndexBuffer.size());
            m_SubMeshes.push_back(subMesh);
        }
        RecalculateBounds();
    }
}

const UInt16* Mesh::GetSubMeshIndices(UInt32 subMesh) const
{
    if (m_IndexBuffer.empty())
        return nullptr;
    // firstByte is a byte offset, so it is added before the cast; adding it to a UInt16 pointer
    // would go twice as far.
    return reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + m_SubMeshes[subMesh].firstByte);
}

int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        // Signed, so that the subtractions for strips can go below zero and be clamped. A strip of
        // one index gives max(-1, 0) = 0, where an unsigned count would wrap.
        const int n = int(subMesh.indexCount);
        switch (subMesh.topology)
        {
        case kPrimitiveTriangles:
            total += n / 3;
            break;
        case kPrimitiveTriangleStrip:
            total += std::max(n - 2, 0);
            break;
        case kPrimitiveQuads:
            // A quad counts as two triangles, the same split AppendTriangles makes: 10 indices
            // hold 2 whole quads and give 4.
            total += (n / 4) * 2;
            break;
        case kPrimitiveLines:
            total += n / 2;
            break;
        case kPrimitiveLineStrip:
            total += std::max(n - 1, 0);
            break;
        case kPrimitivePoints:
            total += n;
            break;
        default:
            break;
        }
    }
    return total;
}

// Adds to the end of output without clearing it, so callers can gather several sub-meshes in one
// list. A bad sub-mesh index logs an error and adds nothing.
void Mesh::AppendTriangles(std::vector<UInt32>& output, UInt32 subMesh) const
{
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& range = m_SubMeshes[subMesh];
    const UInt16* indices = GetSubMeshIndices(subMesh);
    if (indices == nullptr)
        return;
    if (range.topology == kPrimitiveTriangleStrip)
    {
        AppendStripAsTriangles(indices, int(range.indexCount), output);
        return;
    }
    if (range.topology == kPrimitiveQuads)
    {
        // Trailing indices that make no whole quad are left out.
        for (UInt32 q = 0; q + 4 <= range.indexCount; q += 4)
        {
            const UInt16* quad = indices + q;
            // The quad is split along the diagonal from corner 0 to corner 2, and both halves keep
            // its winding.
            output.insert(output.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
        }
        return;
    }
    // Every topology other than strips and quads ends here and is copied index by index, so lines
    // and points come out as their plain indices.
    output.insert(output.end(), indices, indices + range.indexCount);
}

void Mesh::UpdateSubMeshVertexRange(UInt32 subMesh)
{
    SubMesh& range = m_SubMeshes[subMesh];
    if (range.indexCount == 0)
    {
        range.firstVertex = 0;
        range.vertexCount = 0;
        return;
    }
    const UInt16* indices = GetSubMeshIndices(subMesh);
    // The search starts from the far ends of the 16-bit range, so the first index replaces both.
    // Indices 4, 9 and 6 give a first vertex of 4 and a count of 9 - 4 + 1 = 6.
    UInt32 lowest = 65535;
    UInt32 highest = 0;
    for (UInt32 i = 0; i < range.indexCount; ++i)
    {
        lowest = std::min<UInt32>(lowest, indices[i]);
        highest = std::max<UInt32>(highest, indices[i]);
    }
    range.firstVertex = lowest;
    range.vertexCount = highest - lowest + 1;
}

void Mesh::SwapIndexBytes()
{
    // Writing the test as i + 1 < size avoids the unsigned wrap that size - 1 would have on an
    // empty buffer. Running this twice restores the original bytes.
    for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
        std::swap(m_IndexBuffer[i], m_IndexBuffer[i + 1]);
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBoneBounds()
{
    // The cache counts as current when it has one box per bind pose. A change to vertices or
    // weights leaves that number alone, so such code has to clear the cache for the boxes to be
    // rebuilt.
    if (m_CachedBoneBounds.size() == m_BindPose.size())
        return m_CachedBoneBounds;
    // The list gets its full size before the early return, so a mesh without positions or skin
    // still has one untouched box per bone.
    m_CachedBoneBounds.assign(m_BindPose.size(), MinMaxAABB());
    StrideIterator<Vector3f> positions = GetVertexBegin();
    if (positions.IsNull() || m_Skin.empty())
        return m_CachedBoneBounds;
    const size_t count = std::min<size_t>(GetVertexCount(), m_Skin.size());
    for (size_t v = 0; v < count; ++v)
    {
        const BoneInfluence& influence = m_Skin[v];
        for (int i = 0; i < 4; ++i)
        {
            // The negated comparison also rejects a NaN weight, which a test for <= 0 would let
            // through.
            const SInt32 bone = influence.boneIndex[i];
            // A bone outside the bind poses has no box to grow.
            if (!(influence.weight[i] > 0.0f) || bone < 0 || size_t(bone) >= m_BindPose.size())
                continue;
            // The bind pose takes the vertex into the bone's own space, so each box is relative to
            // its bone rather than to the mesh.
            m_CachedBoneBounds[bone].Encapsulate(m_BindPose[bone].MultiplyPoint3(positions[v]));
        }
    }
    return m_CachedBoneBounds;
}
