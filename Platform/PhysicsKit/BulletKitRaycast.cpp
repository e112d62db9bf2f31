// One shape against a ray. Boxes, spheres and capsules answer in closed form: Bullet's iterative
// convex casts stop up to a centimetre short of a surface. Convex and triangle meshes go through
// Bullet's ray test, whose triangle callback is exact and names the triangle.
#include "Platform/PhysicsKit/BulletKit.h"

#include <utility>

namespace
{
struct LocalRayHit
{
    btScalar distance = 0;
    btVector3 normal = btVector3(0, 0, 0);
};

// A ray from outside a sphere; a ray that starts inside or on it meets no surface.
bool RaySphere(const btVector3& origin, const btVector3& direction, const btVector3& centre, btScalar radius,
               LocalRayHit& hit)
{
    const btVector3 offset = origin - centre;
    const btScalar c = offset.length2() - radius * radius;
    const btScalar b = offset.dot(direction);
    if (c <= 0 || b >= 0)
        return false;
    const btScalar discriminant = b * b - c;
    if (discriminant < 0)
        return false;
    hit.distance = -b - btSqrt(discriminant);
    hit.normal = (offset + direction * hit.distance) / radius;
    return true;
}

// Slabs of a box centred on the origin; a ray that starts inside meets no surface.
bool RayBox(const btVector3& origin, const btVector3& direction, const btVector3& halfExtents,
            LocalRayHit& hit)
{
    btScalar nearest = -BT_LARGE_FLOAT, farthest = BT_LARGE_FLOAT;
    int enteringAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (btFabs(direction[axis]) < SIMD_EPSILON)
        {
            if (btFabs(origin[axis]) > halfExtents[axis])
                return false;
            continue;
        }
        btScalar t1 = (-halfExtents[axis] - origin[axis]) / direction[axis];
        btScalar t2 = (halfExtents[axis] - origin[axis]) / direction[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > nearest)
        {
            nearest = t1;
            enteringAxis = axis;
        }
        farthest = btMin(farthest, t2);
        if (nearest > farthest)
            return false;
    }
    if (enteringAxis < 0 || nearest < 0)
        return false;
    hit.distance = nearest;
    hit.normal = btVector3(0, 0, 0);
    hit.normal[enteringAxis] = direction[enteringAxis] > 0 ? -1 : 1;
    return true;
}

// A capsule along y: the first entry into its cylinder part or either end sphere.
bool RayCapsule(const btVector3& origin, const btVector3& direction, btScalar halfHeight, btScalar radius,
                LocalRayHit& hit)
{
    const btVector3 axisPoint(0, btClamped(origin.y(), -halfHeight, halfHeight), 0);
    if ((origin - axisPoint).length2() <= radius * radius)
        return false;
    bool found = false;
    hit.distance = BT_LARGE_FLOAT;
    const btScalar a = direction.x() * direction.x() + direction.z() * direction.z();
    if (a > SIMD_EPSILON)
    {
        const btScalar b = origin.x() * direction.x() + origin.z() * direction.z();
        const btScalar c = origin.x() * origin.x() + origin.z() * origin.z() - radius * radius;
        const btScalar discriminant = b * b - a * c;
        if (discriminant >= 0)
        {
            const btScalar t = (-b - btSqrt(discriminant)) / a;
            const btVector3 point = origin + direction * t;
            if (t >= 0 && btFabs(point.y()) <= halfHeight)
            {
                found = true;
                hit.distance = t;
                hit.normal = btVector3(point.x(), 0, point.z()) / radius;
            }
        }
    }
    for (const btScalar end : {-halfHeight, halfHeight})
    {
        LocalRayHit cap;
        if (RaySphere(origin, direction, btVector3(0, end, 0), radius, cap) && cap.distance < hit.distance)
        {
            found = true;
            hit = cap;
        }
    }
    return found;
}

// The weights of a triangle's second and third corners at a point in its plane.
void Barycentric(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& point, float& u,
                 float& v)
{
    const btVector3 ab = b - a, ac = c - a, ap = point - a;
    const btScalar d00 = ab.dot(ab), d01 = ab.dot(ac), d11 = ac.dot(ac);
    const btScalar d20 = ap.dot(ab), d21 = ap.dot(ac);
    const btScalar denominator = d00 * d11 - d01 * d01;
    if (btFabs(denominator) < SIMD_EPSILON)
    {
        u = v = 0.0f;
        return;
    }
    u = float((d11 * d20 - d01 * d21) / denominator);
    v = float((d00 * d21 - d01 * d20) / denominator);
}
} // namespace

bool BulletKitShape::Raycast(const KitRay& ray, float maxDistance, KitRaycastHit& hit) const
{
    if (!IsQueryRay(ray, maxDistance))
        return false;
    const btTransform pose = WorldPose();
    const btVector3 origin = ToBullet(ray.origin), direction = ToBullet(ray.direction);
    const btVector3 localOrigin = pose.invXform(origin);
    const btVector3 localDirection = pose.getBasis().transpose() * direction;
    LocalRayHit local;
    bool found = false;
    hit.faceID = 0;
    hit.u = hit.v = 0.0f;
    switch (m_Desc.type)
    {
    case kKitShapeBox:
        found = RayBox(localOrigin, localDirection, ToBullet(m_Desc.halfExtents), local);
        break;
    case kKitShapeSphere:
        found = RaySphere(localOrigin, localDirection, btVector3(0, 0, 0), m_Desc.radius, local);
        break;
    case kKitShapeCapsule:
        found = RayCapsule(localOrigin, localDirection, m_Desc.height * 0.5f, m_Desc.radius, local);
        break;
    case kKitShapeWheel: // a wheel has no surface of its own to hit
        break;
    case kKitShapeConvex:
    case kKitShapeTriangleMesh:
    case kKitShapeHeightField:
    {
        // Bullet's ray is a segment: one that ends just past the shape keeps its fractions precise. A height
        // field's triangles lie its margin below its surface, so a ray that ends between the two would miss
        // a surface it crosses: its segment goes on to the shape's far side, and the distance lifted back
        // to the surface is held against the ray's own length below.
        btVector3 minimum, maximum;
        m_Collision->getAabb(pose, minimum, maximum);
        const btScalar reach =
            (origin - (minimum + maximum) * 0.5f).length() + (maximum - minimum).length() + 1;
        const btScalar length = m_Desc.type == kKitShapeHeightField ? reach : btMin(btScalar(maxDistance), reach);
        const btVector3 end = origin + direction * length;
        btCollisionObject object;
        object.setCollisionShape(m_Collision.get());
        object.setWorldTransform(pose);
        ClosestWithTriangle<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>
            result(origin, end);
        btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), origin),
                                        btTransform(btMatrix3x3::getIdentity(), end), &object,
                                        m_Collision.get(), pose, result);
        if (!result.hasHit())
            return false;
        found = true;
        local.distance = result.m_closestHitFraction * length;
        local.normal = pose.getBasis().transpose() * result.m_hitNormalWorld.normalized();
        if (m_Desc.type == kKitShapeHeightField)
        {
            // The height field's shape lies its margin below the surface: the ray meets the surface
            // that much earlier along it.
            const btScalar facing = -localDirection.dot(local.normal);
            if (facing > SIMD_EPSILON)
                local.distance =
                    btMax(btScalar(0), local.distance - kBulletHeightFieldMargin * local.normal.y() / facing);
        }
        if (m_Desc.type == kKitShapeTriangleMesh)
        {
            hit.faceID = unsigned(result.triangle);
            KitTriangleMeshDesc mesh;
            m_Desc.triangleMesh->SaveToDesc(mesh);
            if (result.triangle >= 0 && result.triangle < mesh.numTriangles)
            {
                const KitVec3* points = static_cast<const KitVec3*>(mesh.points);
                const unsigned* corners = static_cast<const unsigned*>(mesh.triangles) + 3 * result.triangle;
                Barycentric(ToBullet(points[corners[0]]), ToBullet(points[corners[1]]),
                            ToBullet(points[corners[2]]), localOrigin + localDirection * local.distance,
                            hit.u, hit.v);
            }
        }
        break;
    }
    }
    if (!found || local.distance > maxDistance)
        return false;
    hit.shape = const_cast<BulletKitShape*>(this);
    hit.distance = float(local.distance);
    hit.worldImpact = FromBullet(origin + direction * local.distance);
    hit.worldNormal = FromBullet(pose.getBasis() * local.normal);
    return true;
}
