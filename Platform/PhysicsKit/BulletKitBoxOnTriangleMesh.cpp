// Boxes against triangle meshes. Bullet meets a box with each triangle of a mesh in turn, clipping the
// triangle to the box's face, and every corner of each clipped polygon becomes a contact point of the
// pair's one manifold, which keeps four. A box lying across the edge between two triangles of a flat
// mesh thus offers the manifold its own corners and the points where that edge crosses its sides, and
// each new point pushes out an older one: with the edge running across the box (a quad turned under
// the box), the four points kept often left one corner unsupported, so that the box rocked onto it,
// crept and never slept, and one landing hard was knocked sideways. Here the points of one step are
// gathered first, and of those lying in one plane only the corners of their outline reach the manifold:
// the points along an edge inside a flat surface support nothing that the outline does not.
#include "Platform/PhysicsKit/BulletKit.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <vector>

namespace
{
// Two triangles lie in one plane when their normals are this close (a quarter of a degree) and each
// lies within kSamePlaneDistance of the other's plane; a point this close to the outline's side is on it.
const btScalar kSamePlaneCos = 0.99999f;
const btScalar kSamePlaneDistance = 0.001f;
const btScalar kOnOutline = 0.0001f;
// How far outside the box a contact's point on it may lie: Bullet keeps contacts up to 2 cm apart.
const btScalar kContactSlack = 0.02f;

// One contact point Bullet found between the box and a triangle, with that triangle: the triangle's
// own shape and wrapper live only while Bullet visits it.
struct FoundContact
{
    btVector3 normal; // from the triangle's side (B) to the other side (A)
    btVector3 point;  // on side B
    btScalar depth;
    btVector3 corners[3]; // the triangle in the mesh's frame
    btScalar margin;
    int partId;
    int index;
    bool triangleIsA;
    const btCollisionObjectWrapper* mesh; // the wrapper of the mesh the triangle belongs to
    btVector3 planeNormal;                // the triangle's, in the world
};

bool IsTriangle(const btCollisionObjectWrapper* wrap)
{
    return wrap != nullptr && wrap->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
}

// Bullet's clipping now and then hands over a point of a triangle beside the box, far outside the box
// on the line of one of its edges: pushed there, a box resting flat tipped and slid. A contact's point on
// the box lies on the box, up to its depth and the distance at which Bullet keeps contacts.
bool OnTheBox(const btCollisionObjectWrapper& box, const btVector3& pointOnBox, btScalar depth)
{
    if (box.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return true;
    const btVector3 half =
        static_cast<const btBoxShape&>(*box.getCollisionShape()).getHalfExtentsWithMargin();
    const btVector3 local = box.getWorldTransform().invXform(pointOnBox);
    const btScalar slack = btFabs(depth) + kContactSlack;
    return btFabs(local.x()) <= half.x() + slack && btFabs(local.y()) <= half.y() + slack &&
           btFabs(local.z()) <= half.z() + slack;
}

// Stands in for the pair's result while Bullet visits the triangles: keeps each point with its triangle,
// then hands the kept ones to the manifold as Bullet would have.
class ContactGatherer final : public btManifoldResult
{
public:
    explicit ContactGatherer(const btManifoldResult& result) : btManifoldResult(result) {}

    void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override
    {
        const bool triangleIsA = IsTriangle(m_body0Wrap);
        const btCollisionObjectWrapper* triangle = triangleIsA ? m_body0Wrap : m_body1Wrap;
        if (!IsTriangle(triangle) || triangle->m_parent == nullptr)
        {
            btManifoldResult::addContactPoint(normal, point, depth);
            return;
        }
        if (!OnTheBox(*(triangleIsA ? m_body1Wrap : m_body0Wrap), point + normal * depth, depth))
            return;
        const btTriangleShape& shape = static_cast<const btTriangleShape&>(*triangle->getCollisionShape());
        FoundContact found{normal,
                           point,
                           depth,
                           {},
                           shape.getMargin(),
                           triangle->m_partId,
                           triangle->m_index,
                           triangleIsA,
                           triangle->m_parent,
                           btVector3(0, 0, 0)};
        for (int i = 0; i < 3; ++i)
            found.corners[i] = shape.m_vertices1[i];
        const btMatrix3x3& basis = triangle->getWorldTransform().getBasis();
        const btVector3 normalInMesh =
            (found.corners[1] - found.corners[0]).cross(found.corners[2] - found.corners[0]);
        if (normalInMesh.length2() > SIMD_EPSILON)
            found.planeNormal = basis * normalInMesh.normalized();
        m_Found.push_back(found);
    }

    std::vector<FoundContact>& Found() { return m_Found; }

    // Hands one gathered point to the manifold with its triangle in place, as Bullet does while it visits.
    void Forward(const FoundContact& found)
    {
        btTriangleShape shape(found.corners[0], found.corners[1], found.corners[2]);
        shape.setMargin(found.margin);
        const btCollisionObjectWrapper triangle(found.mesh, &shape, found.mesh->getCollisionObject(),
                                                found.mesh->getWorldTransform(), found.partId, found.index);
        const btCollisionObjectWrapper* saved0 = m_body0Wrap;
        const btCollisionObjectWrapper* saved1 = m_body1Wrap;
        if (found.triangleIsA)
        {
            m_body0Wrap = &triangle;
            btManifoldResult::setShapeIdentifiersA(found.partId, found.index);
        }
        else
        {
            m_body1Wrap = &triangle;
            btManifoldResult::setShapeIdentifiersB(found.partId, found.index);
        }
        btManifoldResult::addContactPoint(found.normal, found.point, found.depth);
        m_body0Wrap = saved0;
        m_body1Wrap = saved1;
    }

private:
    std::vector<FoundContact> m_Found;
};

bool SamePlane(const FoundContact& a, const FoundContact& b)
{
    return a.planeNormal.dot(b.planeNormal) > kSamePlaneCos &&
           btFabs(a.planeNormal.dot(b.point - a.point)) < kSamePlaneDistance;
}

// Twice the signed area of the triangle o, a, b in the plane (positive when b lies left of o to a).
btScalar Turn(const btVector3& o, const btVector3& a, const btVector3& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

btScalar DistanceInPlane(const btVector3& a, const btVector3& b)
{
    return btSqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()));
}

// The indices of the points (x, y in the plane, z the contact's index) at the corners of their outline,
// going round it and always on to the point that leaves every other one on the left, the farthest of
// those in line (the gift wrapping; points within kOnOutline of a side or of each other count as on it).
// Rounding puts points along one side out of order in x, which sorting methods rely on.
std::vector<int> OutlineCorners(const std::vector<btVector3>& points)
{
    size_t start = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x() < points[start].x() ||
            (points[i].x() == points[start].x() && points[i].y() < points[start].y()))
            start = i;
    std::vector<int> corners;
    size_t at = start;
    do
    {
        corners.push_back(int(points[at].z()));
        size_t next = at;
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (DistanceInPlane(points[i], points[at]) <= kOnOutline)
                continue;
            if (next == at)
            {
                next = i;
                continue;
            }
            const btScalar side = Turn(points[at], points[next], points[i]);
            const btScalar slack = kOnOutline * DistanceInPlane(points[next], points[at]);
            if (side < -slack || (side <= slack && DistanceInPlane(points[i], points[at]) >
                                                       DistanceInPlane(points[next], points[at])))
                next = i;
        }
        at = next;
    } while (DistanceInPlane(points[at], points[start]) > kOnOutline && corners.size() < points.size());
    return corners;
}

// Of each group of gathered points lying in one plane, the indices of the outline's corners.
std::vector<int> CornersOfEachPlane(const std::vector<FoundContact>& found)
{
    std::vector<int> kept;
    std::vector<bool> grouped(found.size(), false);
    for (size_t first = 0; first < found.size(); ++first)
    {
        if (grouped[first])
            continue;
        btVector3 u, v;
        btPlaneSpace1(found[first].planeNormal, u, v);
        std::vector<btVector3> inPlane;
        for (size_t i = first; i < found.size(); ++i)
        {
            if (grouped[i] || (i != first && !SamePlane(found[first], found[i])))
                continue;
            grouped[i] = true;
            const btVector3 offset = found[i].point - found[first].point;
            inPlane.push_back(btVector3(offset.dot(u), offset.dot(v), btScalar(i)));
        }
        const std::vector<int> corners = OutlineCorners(inPlane);
        kept.insert(kept.end(), corners.begin(), corners.end());
    }
    return kept;
}

class BoxOnTriangleMeshAlgorithm final : public btConvexConcaveCollisionAlgorithm
{
public:
    using btConvexConcaveCollisionAlgorithm::btConvexConcaveCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        ContactGatherer gatherer(*result);
        btConvexConcaveCollisionAlgorithm::processCollision(body0, body1, info, &gatherer);
        for (int index : CornersOfEachPlane(gatherer.Found()))
            gatherer.Forward(gatherer.Found()[size_t(index)]);
    }

    template <bool swapped> struct CreateFunc : public btCollisionAlgorithmCreateFunc
    {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override
        {
            void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxOnTriangleMeshAlgorithm));
            return new (memory) BoxOnTriangleMeshAlgorithm(info, body0, body1, swapped);
        }
    };
};
// Bullet's pool holds blocks of the largest algorithm it knows of, this one's base among them.
static_assert(sizeof(BoxOnTriangleMeshAlgorithm) == sizeof(btConvexConcaveCollisionAlgorithm),
              "the algorithm must fit Bullet's pool blocks");
} // namespace

void RegisterBoxOnTriangleMeshAlgorithm(btCollisionDispatcher& dispatcher)
{
    static BoxOnTriangleMeshAlgorithm::CreateFunc<false> create;
    static BoxOnTriangleMeshAlgorithm::CreateFunc<true> swapped;
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                           &create);
    dispatcher.registerCollisionCreateFunc(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                           &swapped);
}
