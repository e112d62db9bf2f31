#pragma once
// PhysicsKit meshes: convex and triangle meshes cooked from descriptors into memory streams, then
// made into kit meshes by the SDK. Cooking reads only its descriptor and writes only its stream, so
// it may run on any thread (a loading thread pre-cooks); making and releasing meshes is the SDK's
// thread's work. Part of PhysicsKit.h.

#include <cstddef>
#include <vector>

// A growable byte buffer with a read position: what cooking writes and mesh creation reads.
class KitMemoryStream
{
public:
    void Write(const void* data, size_t size);
    // False (nothing read) when fewer than size bytes are left.
    bool Read(void* data, size_t size);
    size_t GetRemaining() const { return m_Data.size() - m_ReadPosition; }
    size_t GetSize() const { return m_Data.size(); }
    void Rewind() { m_ReadPosition = 0; }

private:
    std::vector<unsigned char> m_Data;
    size_t m_ReadPosition = 0;
};

enum KitConvexFlags
{
    kKitConvexComputeConvex = 4 // the points are any cloud; cooking computes their hull
};

struct KitConvexMeshDesc
{
    int numVertices = 0;
    int numTriangles = 0;
    int pointStrideBytes = 0;
    int triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr; // unused when the hull is computed
    unsigned flags = 0;
    // Points present with a stride of at least 12 bytes; the hull computed (the kit cooks no
    // hand-made hulls).
    bool IsValid() const;
};

enum KitMeshFlags
{
    kKitMeshFlipNormals = 1, // the triangles wind the other way (a mirroring scale)
    kKitMesh16BitIndices = 2
};

struct KitTriangleMeshDesc
{
    int numVertices = 0;
    int numTriangles = 0;
    int pointStrideBytes = 0;
    int triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr; // three indices per triangle, 16- or 32-bit by the flags
    unsigned flags = 0;
    int materialIndexStride = 0;
    const void* materialIndices = nullptr;
    int heightFieldVerticalAxis = 255; // 255: not a height field
    float heightFieldVerticalExtent = 0.0f;
    const void* pmap = nullptr;
    float convexEdgeThreshold = 0.001f;
    // Points and triangles present with strides that hold them, at least one triangle.
    bool IsValid() const;
};

// A made mesh describes itself with 12-byte points and 32-bit indices, triangles wound outward (a
// hull) or as cooked (a triangle mesh: reversed for flipped normals). The pointers stay valid while
// the mesh lives.
class KitConvexMesh
{
public:
    virtual void SaveToDesc(KitConvexMeshDesc& desc) const = 0;

protected:
    virtual ~KitConvexMesh() = default;
};

class KitTriangleMesh
{
public:
    virtual void SaveToDesc(KitTriangleMeshDesc& desc) const = 0;

protected:
    virtual ~KitTriangleMesh() = default;
};
