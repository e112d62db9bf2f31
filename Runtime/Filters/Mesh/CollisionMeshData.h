#pragma once
// CollisionMeshData: the part of a mesh that turns its positions and triangles into the physics
// kit's meshes. It gathers the triangles of every sub-mesh (strips unrolled), welds equal positions,
// cooks with the kit into a memory stream and makes the kit mesh from it. One shared triangle mesh and
// one shared convex mesh are kept per engine mesh; a loading thread may pre-cook their streams for the
// main thread's awake to turn into kit meshes.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <memory>
#include <vector>

class KitConvexMesh;
class KitMemoryStream;
class KitSDK;
class KitTriangleMesh;
struct Matrix4x4f;
class Mesh;

typedef KitMemoryStream PhysicsMemoryStream;

// Where meshes find the physics SDK: the physics area sits above meshes, so it installs its getter
// when it starts. Without a getter, or while it returns null, nothing is cooked or made.
typedef KitSDK* (*PhysicsSDKGetter)();
void SetCollisionMeshPhysicsSDK(PhysicsSDKGetter getter);

// Bit 2 of the scale flags: the matrix mirrors, so the triangle mesh is cooked with flipped normals.
const int kCollisionMeshMirrorScale = 4;

// What CreateScaledCollisionMesh made: one of the two, or neither when cooking failed.
struct ScaledCollisionMesh
{
    KitConvexMesh* convex = nullptr;
    KitTriangleMesh* triangles = nullptr;
};

// Cooks the mesh's collision data, transformed by the matrix when scaleFlags is non-zero, into the
// stream; false when gathering or cooking fails.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleFlags,
                       PhysicsMemoryStream& stream);
// A private kit mesh for a scaled collider; the caller owns it and releases it through the SDK.
ScaledCollisionMesh CreateScaledCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                              int scaleFlags);

class CollisionMeshData
{
public:
    CollisionMeshData();
    ~CollisionMeshData();
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The mesh's welded positions and 16-bit triangle indices; remap[i] is the welded index of vertex
    // i. False (with the reason logged, except for a mesh without vertices) when they cannot be had.
    static bool CreateFromMesh(const Mesh& mesh, std::vector<Vector3f>& positions, std::vector<UInt16>& indices,
                               std::vector<UInt32>& remap);

    // The cached kit mesh, cooked untransformed on first use; null when cooking fails.
    KitTriangleMesh* GetSharedTriangleMesh(const Mesh& mesh);
    KitConvexMesh* GetSharedConvexMesh(const Mesh& mesh);
    // Loading thread: cooks the streams the mesh's usage flags ask for (4: triangle mesh, 2: convex).
    void PrecookThreaded(const Mesh& mesh);
    // Main thread: marks shared meshes dirty on a reload (mode bit 0 clear) and, after a threaded load
    // (mode bit 1), makes kit meshes of the pre-cooked streams and frees the streams.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // The mesh changed: shared meshes no longer match it.
    void SetDirty();
    bool IsDirty() const { return m_Dirty; }
    // Releases both kit meshes through the SDK and frees any pre-cooked streams.
    void Cleanup();

private:
    KitConvexMesh* m_SharedConvexMesh = nullptr;     // null until made
    KitTriangleMesh* m_SharedTriangleMesh = nullptr; // null until made
    bool m_Dirty = false;
    // Written only by the loading thread before the mesh is handed to the main thread; each is
    // freed as a stream, never released as a kit mesh.
    std::unique_ptr<PhysicsMemoryStream> m_PrecookedConvexStream;
    std::unique_ptr<PhysicsMemoryStream> m_PrecookedTriangleStream;
};
