#pragma once
// The cooked-stream form both back ends share (internal to the layer): a tag, the point count, the
// points as float triples, the triangle count and three 32-bit indices per triangle, all in the
// machine's byte order. Reading checks every count against the bytes left and every index against
// the point count.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <utility>
#include <vector>

struct KitCookedMesh
{
    std::vector<KitVec3> points;
    std::vector<unsigned> triangles;
};

const unsigned kKitCookedConvexTag = 0x4D585643;   // "CVXM"
const unsigned kKitCookedTriangleTag = 0x4D495254; // "TRIM"

void WriteKitCookedMesh(unsigned tag, const KitCookedMesh& mesh, KitMemoryStream& stream);
bool ReadKitCookedMesh(unsigned tag, KitMemoryStream& stream, KitCookedMesh& mesh);

// The descriptor's points; for a triangle mesh also its triangles, reversed when flipped. False when
// a point is not finite or an index is not below the point count.
bool GatherKitConvexPoints(const KitConvexMeshDesc& desc, KitCookedMesh& mesh);
bool GatherKitTriangleMesh(const KitTriangleMeshDesc& desc, KitCookedMesh& mesh);
bool GatherKitSkeleton(const KitSimpleTriangleMesh& desc, KitCookedMesh& mesh);

// The points and triangles of another mesh descriptor, read as a triangle mesh with the flags.
template <class Desc> KitTriangleMeshDesc AsTriangleMeshDesc(const Desc& desc, unsigned flags)
{
    KitTriangleMeshDesc triangles;
    triangles.numVertices = desc.numVertices;
    triangles.numTriangles = desc.numTriangles;
    triangles.pointStrideBytes = desc.pointStrideBytes;
    triangles.triangleStrideBytes = desc.triangleStrideBytes;
    triangles.points = desc.points;
    triangles.triangles = desc.triangles;
    triangles.flags = flags;
    return triangles;
}

// A made mesh that keeps its cooked points and triangles and describes itself from them.
class KitStoredConvexMesh : public KitConvexMesh
{
public:
    explicit KitStoredConvexMesh(KitCookedMesh&& data) : m_Data(std::move(data)) {}
    ~KitStoredConvexMesh() override = default;
    void SaveToDesc(KitConvexMeshDesc& desc) const override;

protected:
    KitCookedMesh m_Data;
};

class KitStoredTriangleMesh : public KitTriangleMesh
{
public:
    explicit KitStoredTriangleMesh(KitCookedMesh&& data) : m_Data(std::move(data)) {}
    ~KitStoredTriangleMesh() override = default;
    void SaveToDesc(KitTriangleMeshDesc& desc) const override;

protected:
    KitCookedMesh m_Data;
};

class KitStoredCCDSkeleton : public KitCCDSkeleton
{
public:
    explicit KitStoredCCDSkeleton(KitCookedMesh&& data) : m_Data(std::move(data)) {}
    ~KitStoredCCDSkeleton() override = default;
    void SaveToDesc(KitSimpleTriangleMesh& desc) const override;
    const KitCookedMesh& Data() const { return m_Data; }

protected:
    KitCookedMesh m_Data;
};
