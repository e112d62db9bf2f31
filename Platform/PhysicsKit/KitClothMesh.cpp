/*
 * Checks cloth descriptors and carries a cloth mesh from its descriptor into a cooked stream and
 * back. Gathering goes through the shared triangle-mesh path, and writing and reading wrap the
 * shared stream form with the cloth tag in front and the flags behind, so both must keep the same
 * order. Gathering trusts the pointers and strides it is given, so a descriptor has to pass
 * IsValid first.
 */
#include "Platform/PhysicsKit/KitClothMesh.h"

#include <cmath>

bool KitClothMeshDesc::IsValid() const
{
    // A 16-bit index reaches vertices 0 to 65535, hence the limit of 65536, and three such indices
    // make the 6-byte triangle stride.
    return numVertices > 0 && numVertices <= 65536 && numTriangles > 0 && points != nullptr &&
           triangles != nullptr && pointStrideBytes >= 12 && triangleStrideBytes >= 6 &&
           (flags & kKitClothMesh16BitIndices) != 0;
}

namespace
{
bool IsFiniteVec(const KitVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsUnitRange(float value)
{
    return value >= 0.0f && value <= 1.0f;
}
} // namespace

bool KitClothDesc::IsValid() const
{
    // Tests of the form !(x > 0) also refuse a NaN, which fails every comparison.
    if (clothMesh == nullptr || !IsFiniteVec(globalPosition) || !(thickness > 0.0f) || !(density > 0.0f) ||
        !(stretchingStiffness > 0.0f) || !IsUnitRange(stretchingStiffness) || !IsUnitRange(bendingStiffness) ||
        !IsUnitRange(dampingCoefficient) || !IsUnitRange(friction) || !(pressure >= 0.0f) || !(tearFactor >= 1.0f) ||
        !(attachmentTearFactor >= 1.0f) || solverIterations < 1 || solverIterations > 255 || collisionGroup < 0 ||
        collisionGroup > 31)
        return false;
    const int vertices = clothMesh->GetVertexCount();
    // The receiving buffers must have room for each vertex of the mesh; normals are optional, and
    // their stride counts only when they are given.
    return meshData.positions != nullptr && meshData.positionStrideBytes >= 12 && meshData.maxVertices >= vertices &&
           meshData.indices != nullptr && meshData.indexStrideBytes >= 2 &&
           (meshData.flags & kKitMeshData16BitIndices) != 0 &&
           (meshData.normals == nullptr || meshData.normalStrideBytes >= 12);
}

bool GatherKitClothMesh(const KitClothMeshDesc& desc, KitCookedMesh& mesh)
{
    // The cloth flags belong to another enum, so they stay behind; the triangles are read as
    // 16-bit and never flipped.
    return GatherKitTriangleMesh(AsTriangleMeshDesc(desc, kKitMesh16BitIndices), mesh);
}

void WriteKitClothMesh(const KitCookedMesh& mesh, unsigned flags, KitMemoryStream& stream)
{
    WriteKitCookedMesh(kKitCookedClothTag, mesh, stream);
    stream.Write(&flags, sizeof(flags));
}

bool ReadKitClothMesh(KitMemoryStream& stream, KitCookedMesh& mesh, unsigned& flags)
{
    return ReadKitCookedMesh(kKitCookedClothTag, stream, mesh) && stream.Read(&flags, sizeof(flags)) &&
           mesh.points.size() <= 65536;
}
