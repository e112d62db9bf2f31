/*
 * Builds the small collision meshes for boxes, spheres and capsules. Each public function fills a
 * local array of points in a fixed order, pairs it with a constant triangle table that relies on
 * that order, and hands both to CreateSkeleton, which describes them to the physics SDK. Changing
 * the order of the points means changing the matching table as well.
 */
#include "Runtime/Dynamics/CCDSkeletons.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace
{
struct SkeletonTriangle
{
    int a, b, c;
};

// Two triangles per face, in the order +x, +y, +z, -x, -y, -z.
const SkeletonTriangle kBoxSkeletonTriangles[] = {{0, 1, 3}, {0, 3, 2}, {3, 7, 6}, {3, 6, 2}, {1, 5, 7}, {1, 7, 3},
                                                  {4, 6, 7}, {4, 7, 5}, {1, 0, 4}, {5, 1, 4}, {4, 0, 2}, {4, 2, 6}};
// Point 0 is the bottom, 5 the top, and 1 to 4 the ring between them.
const SkeletonTriangle kSphereSkeletonTriangles[] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                                     {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
// Four triangles from the lower tip 0 to ring 1 to 4, eight for the wall up to ring 5 to 8, and
// four closing at the upper tip 9.
const SkeletonTriangle kCapsuleSkeletonTriangles[] = {
    {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3},
    {3, 7, 8}, {3, 8, 4}, {4, 8, 5}, {4, 5, 1}, {9, 6, 5}, {9, 7, 6}, {9, 8, 7}, {9, 5, 8}};

// Both counts are deduced from the arrays, so they cannot disagree with the data.
template <int PointCount, int TriangleCount>
KitCCDSkeleton* CreateSkeleton(const Vector3f (&points)[PointCount],
                               const SkeletonTriangle (&triangles)[TriangleCount])
{
    KitSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    static_assert(sizeof(Vector3f) == 12 && sizeof(SkeletonTriangle) == 12, "the kit reads packed records");
    KitSimpleTriangleMesh desc;
    desc.numVertices = PointCount;
    desc.numTriangles = TriangleCount;
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = sizeof(SkeletonTriangle);
    desc.points = points;
    desc.triangles = triangles;
    return sdk->CreateCCDSkeleton(desc);
}
} // namespace

KitCCDSkeleton* CreateBoxCCDSkeleton(const Vector3f& halfExtents)
{
    Vector3f corners[8];
    // The bits of k choose the side on each axis, with the x bit reversed: k = 5 is (-x, -y, +z).
    for (int k = 0; k < 8; ++k)
        corners[k] = Vector3f((k & 4) != 0 ? -halfExtents.x : halfExtents.x,
                              (k & 2) != 0 ? halfExtents.y : -halfExtents.y,
                              (k & 1) != 0 ? halfExtents.z : -halfExtents.z);
    return CreateSkeleton(corners, kBoxSkeletonTriangles);
}

KitCCDSkeleton* CreateSphereCCDSkeleton(float r)
{
    const Vector3f points[6] = {Vector3f(0, -r, 0), Vector3f(-r, 0, 0), Vector3f(0, 0, -r),
                                Vector3f(r, 0, 0),  Vector3f(0, 0, r),  Vector3f(0, r, 0)};
    return CreateSkeleton(points, kSphereSkeletonTriangles);
}

// With r = 0.5 and h = 1 the rings lie at y = -1 and 1 and the tips at -1.5 and 1.5.
KitCCDSkeleton* CreateCapsuleCCDSkeleton(float r, float h)
{
    const Vector3f points[10] = {Vector3f(0, -r - h, 0), Vector3f(-r, -h, 0), Vector3f(0, -h, -r),
                                 Vector3f(r, -h, 0),     Vector3f(0, -h, r),  Vector3f(-r, h, 0),
                                 Vector3f(0, h, -r),     Vector3f(r, h, 0),   Vector3f(0, h, r),
                                 Vector3f(0, r + h, 0)};
    return CreateSkeleton(points, kCapsuleSkeletonTriangles);
}
