/*
 * Cooks engine meshes into physics kit meshes. Data runs one way: CreateFromMesh gathers and welds
 * the geometry, CookCollisionMesh describes it to the kit and fills a stream, and the SDK makes a
 * kit mesh from that stream. The shared getters take this path on demand, while PrecookThreaded
 * stops at the stream and leaves AwakeFromLoad to make the kit mesh. Whatever needs the SDK asks
 * the installed getter for it, so SetCollisionMeshPhysicsSDK has to run before anything can be
 * cooked.
 */
#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Geometry/WeldVertices.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PhysicsSDKGetter s_CollisionMeshSDKGetter = nullptr;

KitSDK* CollisionMeshSDK()
{
    // The getter is asked on each call and its answer is not kept, so an SDK that starts or shuts
    // down later is noticed.
    return s_CollisionMeshSDKGetter != nullptr ? s_CollisionMeshSDKGetter() : nullptr;
}

// Appends a sub-mesh's triangles; false for a topology that is neither triangles nor a strip.
bool AppendSubMeshTriangles(const Mesh& mesh, UInt32 subMesh, std::vector<UInt32>& triangles)
{
    const SubMesh& range = mesh.GetSubMesh(subMesh);
    const UInt16* indices = mesh.GetSubMeshIndices(subMesh);
    if (range.topology == kPrimitiveTriangleStrip)
    {
        AppendStripAsTriangles(indices, int(range.indexCount), triangles);
        return true;
    }
    if (range.topology != kPrimitiveTriangles)
        return false;
    // The 16-bit indices widen to 32 bits here, the width WeldVertices is given. They are appended
    // without an offset, so each sub-mesh must index the one position array that CreateFromMesh
    // copies.
    triangles.insert(triangles.end(), indices, indices + range.indexCount);
    return true;
}
} // namespace

void SetCollisionMeshPhysicsSDK(PhysicsSDKGetter getter)
{
    RecordHookTableInstalled("CollisionMeshPhysicsSDK", getter != nullptr);
    s_CollisionMeshSDKGetter = getter;
}

bool CollisionMeshData::CreateFromMesh(const Mesh& mesh, std::vector<Vector3f>& positions,
                                       std::vector<UInt16>& indices, std::vector<UInt32>& remap)
{
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                          mesh.GetInstanceID());
        return false;
    }
    positions.resize(mesh.GetVertexCount());
    mesh.CopyVertices(positions.data());
    std::vector<UInt32> triangles;
    for (UInt32 subMesh = 0; subMesh < mesh.GetSubMeshCount(); ++subMesh)
        if (!AppendSubMeshTriangles(mesh, subMesh, triangles))
        {
            ErrorStringObject("Failed to extract collision data: non-triangle mesh.", mesh.GetInstanceID());
            return false;
        }
    // Welding renumbers the triangles to the merged positions, so the 16-bit copy has to be taken
    // after it.
    WeldVertices(positions, triangles, remap);
    // Welding only merges, so every index still fits the mesh's 16 bits.
    indices.assign(triangles.begin(), triangles.end());
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleFlags,
                       PhysicsMemoryStream& stream)
{
    // Without an SDK the function returns before CreateFromMesh runs, so nothing is gathered and
    // no mesh error is logged.
    KitSDK* sdk = CollisionMeshSDK();
    std::vector<Vector3f> positions;
    std::vector<UInt16> indices;
    std::vector<UInt32> remap;
    if (sdk == nullptr || !CollisionMeshData::CreateFromMesh(mesh, positions, indices, remap))
        return false;
    // The transform runs in place on the gathered copy, so the engine mesh keeps its own
    // positions. With scaleFlags 0 the matrix is ignored, whatever it holds.
    if (scaleFlags != 0)
        TransformPoints3x4(matrix, positions.data(), positions.data(), int(positions.size()));
    // The kit cooks no mesh of a single triangle; the same triangle twice is the same surface.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
    // A lone triangle 0 1 2 has become 0 1 2 0 1 2 by now, so numTriangles below is 6 / 3 = 2. The
    // convex branch passes points alone and lets the kit compute the hull, yet a mesh whose
    // triangles cannot be gathered has already failed above.
    if (convex)
    {
        KitConvexMeshDesc desc;
        desc.numVertices = int(positions.size());
        desc.numTriangles = 0;
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.points = positions.data();
        desc.flags = kKitConvexComputeConvex;
        return sdk->CookConvexMesh(desc, stream);
    }
    KitTriangleMeshDesc desc;
    desc.numVertices = int(positions.size());
    desc.numTriangles = int(indices.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(UInt16);
    desc.points = positions.data();
    desc.triangles = indices.data();
    // Mirroring reverses the winding of the triangles, so their normals would face inwards without
    // the flip. Only the bit of value 4 matters here: scaleFlags 5 flips, scaleFlags 3 does not.
    desc.flags = kKitMesh16BitIndices | ((scaleFlags & kCollisionMeshMirrorScale) != 0 ? kKitMeshFlipNormals : 0);
    desc.materialIndices = nullptr;
    desc.heightFieldVerticalAxis = 255;
    desc.heightFieldVerticalExtent = 0.0f;
    desc.pmap = nullptr;
    desc.convexEdgeThreshold = 0.001f;
    return sdk->CookTriangleMesh(desc, stream);
}

ScaledCollisionMesh CreateScaledCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                              int scaleFlags)
{
    ScaledCollisionMesh result;
    PhysicsMemoryStream stream;
    if (!CookCollisionMesh(mesh, convex, matrix, scaleFlags, stream))
        return result;
    // The cook succeeds only when the getter returned an SDK, so the pointer is dereferenced
    // without another test.
    KitSDK& sdk = *CollisionMeshSDK();
    if (convex)
        result.convex = sdk.CreateConvexMesh(stream);
    else
        result.triangles = sdk.CreateTriangleMesh(stream);
    return result;
}

CollisionMeshData::CollisionMeshData() = default;

CollisionMeshData::~CollisionMeshData()
{
    Cleanup();
}

KitTriangleMesh* CollisionMeshData::GetSharedTriangleMesh(const Mesh& mesh)
{
    // A failed cook leaves the pointer null, so the next call tries again. The dirty mark is not
    // consulted: an existing mesh is returned until Cleanup drops it.
    if (m_SharedTriangleMesh == nullptr)
        m_SharedTriangleMesh = CreateScaledCollisionMesh(mesh, false, Matrix4x4f::identity, 0).triangles;
    return m_SharedTriangleMesh;
}

KitConvexMesh* CollisionMeshData::GetSharedConvexMesh(const Mesh& mesh)
{
    if (m_SharedConvexMesh == nullptr)
        m_SharedConvexMesh = CreateScaledCollisionMesh(mesh, true, Matrix4x4f::identity, 0).convex;
    return m_SharedConvexMesh;
}

void CollisionMeshData::PrecookThreaded(const Mesh& mesh)
{
    const int usage = mesh.GetMeshUsageFlags();
    if ((usage & 4) != 0)
    {
        m_PrecookedTriangleStream = std::make_unique<PhysicsMemoryStream>();
        // A failed cook drops its stream, so AwakeFromLoad finds null and the shared getter cooks
        // on first use instead.
        if (!CookCollisionMesh(mesh, false, Matrix4x4f::identity, 0, *m_PrecookedTriangleStream))
            m_PrecookedTriangleStream.reset();
    }
    if ((usage & 2) != 0)
    {
        m_PrecookedConvexStream = std::make_unique<PhysicsMemoryStream>();
        if (!CookCollisionMesh(mesh, true, Matrix4x4f::identity, 0, *m_PrecookedConvexStream))
            m_PrecookedConvexStream.reset();
    }
}

void CollisionMeshData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // This test comes before the block below makes new meshes. On a first threaded load with mode
    // 2 both pointers are still null, so the meshes made from the fresh streams are not marked
    // dirty.
    if ((m_SharedConvexMesh != nullptr || m_SharedTriangleMesh != nullptr) && (mode & 1) == 0)
        m_Dirty = true;
    if ((mode & 2) != 0)
    {
        // A shared mesh that colliders may already use stays; its stream is only freed.
        KitSDK* sdk = CollisionMeshSDK();
        if (sdk != nullptr && m_PrecookedTriangleStream != nullptr && m_SharedTriangleMesh == nullptr)
            m_SharedTriangleMesh = sdk->CreateTriangleMesh(*m_PrecookedTriangleStream);
        if (sdk != nullptr && m_PrecookedConvexStream != nullptr && m_SharedConvexMesh == nullptr)
            m_SharedConvexMesh = sdk->CreateConvexMesh(*m_PrecookedConvexStream);
    }
    m_PrecookedTriangleStream.reset();
    m_PrecookedConvexStream.reset();
}

void CollisionMeshData::SetDirty()
{
    // With no shared mesh there is nothing to go stale, since the next getter call cooks from the
    // mesh as it then is.
    if (m_SharedConvexMesh != nullptr || m_SharedTriangleMesh != nullptr)
        m_Dirty = true;
}

void CollisionMeshData::Cleanup()
{
    KitSDK* sdk = CollisionMeshSDK();
    if (sdk != nullptr && m_SharedTriangleMesh != nullptr)
        sdk->ReleaseTriangleMesh(*m_SharedTriangleMesh);
    if (sdk != nullptr && m_SharedConvexMesh != nullptr)
        sdk->ReleaseConvexMesh(*m_SharedConvexMesh);
    // Clearing the pointers lets Cleanup run twice, as when the destructor follows an explicit
    // call, without a second release.
    m_SharedTriangleMesh = nullptr;
    m_SharedConvexMesh = nullptr;
    m_PrecookedTriangleStream.reset();
    m_PrecookedConvexStream.reset();
}
