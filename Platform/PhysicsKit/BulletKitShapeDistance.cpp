#include "Platform/PhysicsKit/BulletKitShapeDistance.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

float BulletKitShapeDistanceGJK(const btVector3& point, const btConvexShape& shape, const btTransform& pose,
                                btVector3& normal)
{
    btGjkEpaSolver2::sResults results;
    const float distance = btGjkEpaSolver2::SignedDistance(point, 0.0f, &shape, pose, results);
    normal = results.normal;
    return distance;
}

// GJK measures from the shape's core (the shape shrunk by its margin) and takes the margin off that
// distance, so outside the core the shape is the core rounded by the margin; a point inside the core
// gets EPA's depth into the whole shape along the nearest face. A sphere's core is its centre.
float BulletKitShapeDistance(const btVector3& point, const btConvexShape& shape, const btTransform& pose,
                             btVector3& normal)
{
    const btVector3 local = pose.invXform(point);
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    {
        const float length = local.length();
        if (!(length > SIMD_EPSILON))
            return BulletKitShapeDistanceGJK(point, shape, pose, normal);
        normal = pose.getBasis() * (local / length);
        return length - shape.getMarginNonVirtual();
    }
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE)
    {
        const btBoxShape& box = static_cast<const btBoxShape&>(shape);
        const btVector3& core = box.getHalfExtentsWithoutMargin();
        const float margin = box.getMarginNonVirtual();
        btVector3 closest = local;
        bool outside = false;
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(local[axis]) > core[axis])
            {
                closest[axis] = std::copysign(core[axis], local[axis]);
                outside = true;
            }
        if (outside)
        {
            const btVector3 delta = local - closest;
            const float length = delta.length();
            normal = pose.getBasis() * (delta / length);
            return length - margin;
        }
        int nearest = 0;
        float depth = core[0] + margin - std::fabs(local[0]);
        for (int axis = 1; axis < 3; ++axis)
        {
            const float axisDepth = core[axis] + margin - std::fabs(local[axis]);
            if (axisDepth < depth)
            {
                depth = axisDepth;
                nearest = axis;
            }
        }
        btVector3 outward(0, 0, 0);
        outward[nearest] = local[nearest] < 0.0f ? -1.0f : 1.0f;
        normal = pose.getBasis() * outward;
        return -depth;
    }
    return BulletKitShapeDistanceGJK(point, shape, pose, normal);
}
