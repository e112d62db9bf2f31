// Boxes against height fields. Bullet meets a box with each small triangle of the field in turn, and a
// box that fell a step deep (a crate landing at 12 m/s moves 24 cm a step) gets contacts from whichever
// triangle's shortest way out GJK finds: points high on the box's sides or on its top that throw it into
// a spin, and none at all once those points lie above the surface, so that it falls through. A height
// field is solid below its surface, so here a box touches it as it would touch ground: at each corner
// under the surface, and at the field sample that pokes deepest into the box (a ridge under a face, or an
// edge of the field), always pushed out along the surface's upward normal by its depth under the surface.
#include "Platform/PhysicsKit/BulletKit.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <vector>

namespace
{
// A triangle of the field in its shape's frame, raised by the margin onto the heights' surface, with
// its upward normal.
struct SurfaceTriangle
{
    btVector3 corners[3];
    btVector3 up;
};

class SurfaceTriangleCollector final : public btTriangleCallback
{
public:
    explicit SurfaceTriangleCollector(std::vector<SurfaceTriangle>& triangles) : m_Triangles(triangles) {}

    void processTriangle(btVector3* corners, int, int) override
    {
        SurfaceTriangle triangle;
        btVector3 up = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
        if (up.length2() < SIMD_EPSILON)
            return;
        triangle.up = up.y() < 0 ? -up.normalized() : up.normalized();
        for (int i = 0; i < 3; ++i)
            triangle.corners[i] = corners[i] + btVector3(0, kBulletHeightFieldMargin, 0);
        m_Triangles.push_back(triangle);
    }

private:
    std::vector<SurfaceTriangle>& m_Triangles;
};

// Whether `point` lies over or under `triangle`, seen from above.
bool IsOver(const SurfaceTriangle& triangle, const btVector3& point)
{
    const btScalar kSlack = 1e-5f;
    bool anyNegative = false, anyPositive = false;
    for (int i = 0; i < 3; ++i)
    {
        const btVector3& a = triangle.corners[i];
        const btVector3& b = triangle.corners[(i + 1) % 3];
        const btScalar side = (b.x() - a.x()) * (point.z() - a.z()) - (b.z() - a.z()) * (point.x() - a.x());
        anyNegative |= side < -kSlack;
        anyPositive |= side > kSlack;
    }
    return !(anyNegative && anyPositive);
}

// How far a box of half extents `half` must move along `up` (in its own frame) so that its point
// `inside` leaves it.
btScalar DistanceOut(const btVector3& half, const btVector3& inside, const btVector3& up)
{
    btScalar distance = BT_LARGE_FLOAT;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The point moves against the box's motion.
        const btScalar along = -up[axis];
        if (along > SIMD_EPSILON)
            distance = btMin(distance, (half[axis] - inside[axis]) / along);
        else if (along < -SIMD_EPSILON)
            distance = btMin(distance, (half[axis] + inside[axis]) / -along);
    }
    return distance;
}

class BoxOnHeightFieldAlgorithm final : public btActivatingCollisionAlgorithm
{
public:
    BoxOnHeightFieldAlgorithm(btPersistentManifold* manifold,
                              const btCollisionAlgorithmConstructionInfo& info,
                              const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(info, body0, body1), m_Manifold(manifold),
          m_OwnsManifold(manifold == nullptr)
    {
        if (m_OwnsManifold)
            m_Manifold =
                m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
    }
    ~BoxOnHeightFieldAlgorithm() override
    {
        if (m_OwnsManifold)
            m_dispatcher->releaseManifold(m_Manifold);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* result) override
    {
        const bool fieldFirst = body0->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper& field = fieldFirst ? *body0 : *body1;
        const btCollisionObjectWrapper& box = fieldFirst ? *body1 : *body0;
        result->setPersistentManifold(m_Manifold);
        // Bullet keeps a contact's sides in the manifold's order, whichever order the result has.
        m_FieldIsA = m_Manifold->getBody0() == field.getCollisionObject();

        const btTransform& fieldPose = field.getWorldTransform();
        const btTransform boxInField = fieldPose.inverseTimes(box.getWorldTransform());
        const btBoxShape& boxShape = *static_cast<const btBoxShape*>(box.getCollisionShape());
        const btVector3 half = boxShape.getHalfExtentsWithMargin();
        // The triangles under the box, however deep it is: across the box, the field's whole height.
        const btHeightfieldTerrainShape& fieldShape =
            *static_cast<const btHeightfieldTerrainShape*>(field.getCollisionShape());
        btVector3 low, high, fieldLow, fieldHigh;
        boxShape.getAabb(boxInField, low, high);
        fieldShape.getAabb(btTransform::getIdentity(), fieldLow, fieldHigh);
        m_Triangles.clear();
        SurfaceTriangleCollector collector(m_Triangles);
        fieldShape.processAllTriangles(&collector, btVector3(low.x(), fieldLow.y(), low.z()),
                                       btVector3(high.x(), fieldHigh.y(), high.z()));

        // The deepest of the field's samples inside the box first: the manifold keeps its deepest point,
        // and the corners after it the widest stance.
        const btMatrix3x3 fieldToBox = boxInField.getBasis().transpose();
        const SurfaceTriangle* deepestTriangle = nullptr;
        btVector3 deepestSample(0, 0, 0);
        btScalar deepest = 0;
        for (const SurfaceTriangle& triangle : m_Triangles)
            for (const btVector3& sample : triangle.corners)
            {
                const btVector3 inside = boxInField.invXform(sample);
                if (btFabs(inside.x()) >= half.x() || btFabs(inside.y()) >= half.y() ||
                    btFabs(inside.z()) >= half.z())
                    continue;
                const btScalar height = -DistanceOut(half, inside, fieldToBox * triangle.up);
                if (height < deepest)
                {
                    deepest = height;
                    deepestSample = sample;
                    deepestTriangle = &triangle;
                }
            }
        if (deepestTriangle != nullptr)
            AddContact(*result, fieldPose, deepestSample, deepestTriangle->up, deepest);
        // The corners under the surface.
        const btScalar reach = m_Manifold->getContactBreakingThreshold();
        for (int i = 0; i < 8; ++i)
        {
            const btVector3 corner = boxInField(btVector3(
                i & 1 ? half.x() : -half.x(), i & 2 ? half.y() : -half.y(), i & 4 ? half.z() : -half.z()));
            for (const SurfaceTriangle& triangle : m_Triangles)
                if (IsOver(triangle, corner))
                {
                    const btScalar height = (corner - triangle.corners[0]).dot(triangle.up);
                    if (height < reach)
                        AddContact(*result, fieldPose, corner - triangle.up * height, triangle.up, height);
                    break;
                }
        }
        if (m_OwnsManifold)
            result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override
    {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_OwnsManifold)
            manifolds.push_back(m_Manifold);
    }

    struct CreateFunc final : public btCollisionAlgorithmCreateFunc
    {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override
        {
            void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxOnHeightFieldAlgorithm));
            return new (memory) BoxOnHeightFieldAlgorithm(info.m_manifold, info, body0, body1);
        }
    };

private:
    // A contact at `onSurface` (the field's frame) whose box point lies `height` along `up` from it
    // (negative: under the surface).
    void AddContact(btManifoldResult& result, const btTransform& fieldPose, const btVector3& onSurface,
                    const btVector3& up, btScalar height) const
    {
        const btVector3 normal = fieldPose.getBasis() * up;
        const btVector3 point = fieldPose(onSurface);
        // The normal points from B to A and the point given lies on B.
        if (m_FieldIsA)
            result.addContactPoint(-normal, point + normal * height, height);
        else
            result.addContactPoint(normal, point, height);
    }

    btPersistentManifold* m_Manifold;
    bool m_OwnsManifold;
    bool m_FieldIsA = false;
    std::vector<SurfaceTriangle> m_Triangles;
};
} // namespace

void RegisterBoxOnHeightFieldAlgorithm(btCollisionDispatcher& dispatcher)
{
    static BoxOnHeightFieldAlgorithm::CreateFunc create;
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE, &create);
    dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &create);
}
