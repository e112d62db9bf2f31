/*
 * Moves mesh data between caller descriptors, an in-memory form and a byte stream. Gathering
 * copies strided points and indices into tightly packed arrays, writing puts those arrays in a
 * stream, reading checks them on the way back, and the stored meshes describe themselves by
 * pointing into their own arrays. The IsValid checks come before gathering, which relies on the
 * counts, strides and pointers they cover. When gathering or reading fails, the output mesh may be
 * partly filled and must be discarded.
 */
#include "Platform/PhysicsKit/KitCookedMesh.h"

#include <cmath>
#include <cstdint>
#include <cstring>

void KitMemoryStream::Write(const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Writing appends at the end and leaves the read position alone.
    m_Data.insert(m_Data.end(), bytes, bytes + size);
}

bool KitMemoryStream::Read(void* data, size_t size)
{
    // A read is all or nothing: on failure the position has not moved.
    if (size > GetRemaining())
        return false;
    if (size == 0)
        return true; // an empty array's data may be null
    std::memcpy(data, m_Data.data() + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

bool KitConvexMeshDesc::IsValid() const
{
    return numVertices > 0 && points != nullptr && pointStrideBytes >= 12 &&
           (flags & kKitConvexComputeConvex) != 0;
}

bool KitSimpleTriangleMesh::IsValid() const
{
    // No flags are accepted, so the indices are always 32-bit and a triangle takes at least 12
    // bytes.
    return numVertices > 0 && numTriangles > 0 && points != nullptr && triangles != nullptr &&
           pointStrideBytes >= 12 && triangleStrideBytes >= 12 && flags == 0;
}

bool KitTriangleMeshDesc::IsValid() const
{
    // With 16-bit indices a triangle needs a stride of 6 bytes, otherwise 12; a larger stride
    // skips whatever lies between triangles.
    const int indexSize = (flags & kKitMesh16BitIndices) != 0 ? 2 : 4;
    return numVertices > 0 && numTriangles > 0 && points != nullptr && triangles != nullptr &&
           pointStrideBytes >= 12 && triangleStrideBytes >= 3 * indexSize;
}

void WriteKitCookedMesh(unsigned tag, const KitCookedMesh& mesh, KitMemoryStream& stream)
{
    const uint32_t pointCount = uint32_t(mesh.points.size());
    const uint32_t triangleCount = uint32_t(mesh.triangles.size() / 3);
    stream.Write(&tag, sizeof(tag));
    stream.Write(&pointCount, sizeof(pointCount));
    stream.Write(mesh.points.data(), mesh.points.size() * sizeof(KitVec3));
    stream.Write(&triangleCount, sizeof(triangleCount));
    stream.Write(mesh.triangles.data(), size_t(triangleCount) * 3 * sizeof(unsigned));
}

bool ReadKitCookedMesh(unsigned tag, KitMemoryStream& stream, KitCookedMesh& mesh)
{
    uint32_t storedTag = 0, pointCount = 0, triangleCount = 0;
    // The count is checked before the resize, so a damaged stream cannot ask for a huge
    // allocation, and dividing avoids an overflowing product. With 40 bytes left and 12-byte
    // points, 40 / 12 gives 3, so a count of 4 is refused.
    if (!stream.Read(&storedTag, sizeof(storedTag)) || storedTag != tag ||
        !stream.Read(&pointCount, sizeof(pointCount)) || pointCount > stream.GetRemaining() / sizeof(KitVec3))
        return false;
    mesh.points.resize(pointCount);
    if (!stream.Read(mesh.points.data(), size_t(pointCount) * sizeof(KitVec3)) ||
        !stream.Read(&triangleCount, sizeof(triangleCount)) ||
        triangleCount > stream.GetRemaining() / (3 * sizeof(unsigned)))
        return false;
    mesh.triangles.resize(size_t(triangleCount) * 3);
    if (!stream.Read(mesh.triangles.data(), mesh.triangles.size() * sizeof(unsigned)))
        return false;
    // Later users can index the points without checking again, because an index equal to or above
    // the point count fails the whole read.
    for (unsigned index : mesh.triangles)
        if (index >= pointCount)
            return false;
    return true;
}

namespace
{
KitVec3 KitPointAt(const void* points, int stride, int index)
{
    KitVec3 point;
    // Copying bytes lets a point sit at any alignment inside a larger vertex record, and widening
    // before the multiplication keeps large offsets from overflowing an int.
    std::memcpy(&point, static_cast<const unsigned char*>(points) + size_t(index) * size_t(stride), sizeof(point));
    return point;
}


// False for a point that is not finite: neither the hull nor the tree can place it.
bool GatherKitPoints(const void* points, int stride, int count, KitCookedMesh& mesh)
{
    mesh.points.resize(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const KitVec3 point = KitPointAt(points, stride, i);
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            return false;
        mesh.points[size_t(i)] = point;
    }
    return true;
}
} // namespace

bool GatherKitConvexPoints(const KitConvexMeshDesc& desc, KitCookedMesh& mesh)
{
    // A reused mesh must not keep triangles from an earlier gather.
    mesh.triangles.clear();
    return GatherKitPoints(desc.points, desc.pointStrideBytes, desc.numVertices, mesh);
}

bool GatherKitTriangleMesh(const KitTriangleMeshDesc& desc, KitCookedMesh& mesh)
{
    if (!GatherKitPoints(desc.points, desc.pointStrideBytes, desc.numVertices, mesh))
        return false;
    const bool shortIndices = (desc.flags & kKitMesh16BitIndices) != 0;
    const bool flip = (desc.flags & kKitMeshFlipNormals) != 0;
    mesh.triangles.resize(size_t(desc.numTriangles) * 3);
    for (int t = 0; t < desc.numTriangles; ++t)
    {
        const unsigned char* record = static_cast<const unsigned char*>(desc.triangles) +
                                      size_t(t) * size_t(desc.triangleStrideBytes);
        unsigned corner[3];
        for (int c = 0; c < 3; ++c)
        {
            uint16_t shortIndex = 0;
            uint32_t longIndex = 0;
            // Only the width the flag names is read, so a 6-byte triangle at the end of its buffer
            // is not overrun.
            if (shortIndices)
                std::memcpy(&shortIndex, record + c * 2, 2);
            else
                std::memcpy(&longIndex, record + c * 4, 4);
            corner[c] = shortIndices ? shortIndex : longIndex;
            if (corner[c] >= unsigned(desc.numVertices))
                return false;
        }
        // A mirrored mesh keeps its faces outward by winding the other way.
        mesh.triangles[size_t(t) * 3] = corner[0];
        // Swapping the last two corners reverses the winding: 0, 1, 2 becomes 0, 2, 1. The first
        // corner stays where it was.
        mesh.triangles[size_t(t) * 3 + 1] = flip ? corner[2] : corner[1];
        mesh.triangles[size_t(t) * 3 + 2] = flip ? corner[1] : corner[2];
    }
    return true;
}

bool GatherKitSkeleton(const KitSimpleTriangleMesh& desc, KitCookedMesh& mesh)
{
    return GatherKitTriangleMesh(AsTriangleMeshDesc(desc, 0), mesh);
}

namespace
{
// Every descriptor names the stored arrays alike: 12-byte points, three 32-bit indices a triangle.
template <class Desc> void DescribeKitCookedMesh(const KitCookedMesh& mesh, Desc& desc)
{
    // Starting from a fresh descriptor clears the flags, which matches 32-bit indices that need no
    // flip. The pointers set below refer to the mesh's own vectors and hold only while those are
    // unchanged.
    desc = Desc();
    desc.numVertices = int(mesh.points.size());
    desc.numTriangles = int(mesh.triangles.size() / 3);
    desc.pointStrideBytes = sizeof(KitVec3);
    desc.triangleStrideBytes = 3 * sizeof(unsigned);
    desc.points = mesh.points.data();
    desc.triangles = mesh.triangles.data();
}
} // namespace

void KitStoredConvexMesh::SaveToDesc(KitConvexMeshDesc& desc) const
{
    // The description has no compute-convex flag, so it serves for reading the hull and does not
    // itself pass KitConvexMeshDesc::IsValid.
    DescribeKitCookedMesh(m_Data, desc);
}

void KitStoredTriangleMesh::SaveToDesc(KitTriangleMeshDesc& desc) const
{
    // Any flip was applied when the triangles were gathered; leaving the flag clear keeps a second
    // gather from undoing it.
    DescribeKitCookedMesh(m_Data, desc);
}

void KitStoredCCDSkeleton::SaveToDesc(KitSimpleTriangleMesh& desc) const
{
    DescribeKitCookedMesh(m_Data, desc);
}
