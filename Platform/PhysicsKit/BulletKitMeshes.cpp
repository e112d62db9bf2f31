// The Bullet back end's cooking and meshes: hulls by btConvexHullComputer, triangle meshes as BVH
// shapes over the cooked points and indices with their inner edges' angles, CCD skeletons kept as
// given.
#include "Platform/PhysicsKit/BulletKit.h"
#include "Platform/PhysicsKit/KitCookedMesh.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

namespace
{
// A computed hull's faces as triangles fanned from each face's first corner, turned to face away
// from the hull's centre (the computer's own face order is not part of its contract). The corners are
// the input points themselves: the computer's own vertices come back from its integer grid, a little
// inside the true hull.
void TriangulateHull(const btConvexHullComputer& hull, const KitCookedMesh& input, KitCookedMesh& out)
{
    out.points.clear();
    out.triangles.clear();
    btVector3 centre(0, 0, 0);
    for (int v = 0; v < hull.vertices.size(); ++v)
    {
        out.points.push_back(input.points[size_t(hull.original_vertex_index[v])]);
        centre += ToBullet(out.points.back());
    }
    centre /= btScalar(hull.vertices.size());
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int apex = first->getSourceVertex();
        for (const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
             edge->getTargetVertex() != apex; edge = edge->getNextEdgeOfFace())
        {
            int b = edge->getSourceVertex();
            int c = edge->getTargetVertex();
            const btVector3 corner = ToBullet(out.points[size_t(apex)]);
            const btVector3 normal =
                (ToBullet(out.points[size_t(b)]) - corner).cross(ToBullet(out.points[size_t(c)]) - corner);
            if (normal.dot(corner - centre) < 0)
                std::swap(b, c);
            out.triangles.insert(out.triangles.end(), {unsigned(apex), unsigned(b), unsigned(c)});
        }
    }
}

class BulletKitConvexMesh final : public KitStoredConvexMesh
{
public:
    explicit BulletKitConvexMesh(KitCookedMesh&& data) : KitStoredConvexMesh(std::move(data))
    {
        for (const KitVec3& point : m_Data.points)
            m_Shape.addPoint(ToBullet(point), false);
        m_Shape.recalcLocalAabb();
    }

private:
    btConvexHullShape m_Shape;
};

class BulletKitTriangleMesh final : public KitStoredTriangleMesh
{
public:
    explicit BulletKitTriangleMesh(KitCookedMesh&& data)
        : KitStoredTriangleMesh(std::move(data)),
          m_Array(int(m_Data.triangles.size() / 3), reinterpret_cast<int*>(m_Data.triangles.data()),
                  3 * sizeof(unsigned), int(m_Data.points.size()), &m_Data.points[0].x, sizeof(KitVec3)),
          m_Shape(&m_Array, true)
    {
        btGenerateInternalEdgeInfo(&m_Shape, &m_EdgeInfo);
    }

    btBvhTriangleMeshShape& Tree() { return m_Shape; }

private:
    // The BVH shape reads the stored points and indices in place.
    btTriangleIndexVertexArray m_Array;
    // The angles between neighbouring triangles, which the contact callback needs to keep a body
    // sliding over an inner edge from being pushed off it; the tree points at it.
    btTriangleInfoMap m_EdgeInfo;
    btBvhTriangleMeshShape m_Shape;
};
} // namespace

btBvhTriangleMeshShape& BulletTriangleMeshTree(KitTriangleMesh& mesh)
{
    return static_cast<BulletKitTriangleMesh&>(mesh).Tree();
}

bool BulletKitSDK::CookConvexMesh(const KitConvexMeshDesc& desc, KitMemoryStream& stream) const
{
    KitCookedMesh points;
    if (!desc.IsValid() || !GatherKitConvexPoints(desc, points))
    {
        ReportError("CookConvexMesh: invalid descriptor");
        return false;
    }
    btConvexHullComputer hull;
    hull.compute(&points.points[0].x, sizeof(KitVec3), int(points.points.size()), 0, 0);
    if (hull.faces.size() < 4)
    {
        ReportError("CookConvexMesh: the points span no volume");
        return false;
    }
    KitCookedMesh cooked;
    TriangulateHull(hull, points, cooked);
    WriteKitCookedMesh(kKitCookedConvexTag, cooked, stream);
    return true;
}

bool BulletKitSDK::CookTriangleMesh(const KitTriangleMeshDesc& desc, KitMemoryStream& stream) const
{
    KitCookedMesh cooked;
    if (!desc.IsValid() || !GatherKitTriangleMesh(desc, cooked))
    {
        ReportError("CookTriangleMesh: invalid descriptor");
        return false;
    }
    WriteKitCookedMesh(kKitCookedTriangleTag, cooked, stream);
    return true;
}

KitConvexMesh* BulletKitSDK::CreateConvexMesh(KitMemoryStream& stream)
{
    KitCookedMesh data;
    if (!ReadKitCookedMesh(kKitCookedConvexTag, stream, data) || data.points.empty())
    {
        ReportError("CreateConvexMesh: not a cooked convex mesh");
        return nullptr;
    }
    return new BulletKitConvexMesh(std::move(data));
}

KitTriangleMesh* BulletKitSDK::CreateTriangleMesh(KitMemoryStream& stream)
{
    KitCookedMesh data;
    if (!ReadKitCookedMesh(kKitCookedTriangleTag, stream, data) || data.triangles.empty())
    {
        ReportError("CreateTriangleMesh: not a cooked triangle mesh");
        return nullptr;
    }
    return new BulletKitTriangleMesh(std::move(data));
}

void BulletKitSDK::ReleaseConvexMesh(KitConvexMesh& mesh)
{
    delete static_cast<BulletKitConvexMesh*>(&mesh);
}

void BulletKitSDK::ReleaseTriangleMesh(KitTriangleMesh& mesh)
{
    delete static_cast<BulletKitTriangleMesh*>(&mesh);
}

KitCCDSkeleton* BulletKitSDK::CreateCCDSkeleton(const KitSimpleTriangleMesh& desc)
{
    KitCookedMesh data;
    if (!desc.IsValid() || !GatherKitSkeleton(desc, data))
    {
        ReportError("CreateCCDSkeleton: invalid descriptor");
        return nullptr;
    }
    return new KitStoredCCDSkeleton(std::move(data));
}

void BulletKitSDK::ReleaseCCDSkeleton(KitCCDSkeleton& skeleton)
{
    delete static_cast<KitStoredCCDSkeleton*>(&skeleton);
}
