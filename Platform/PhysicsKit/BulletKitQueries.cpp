// Scene queries on Bullet: the broadphase names the actors whose bounds a ray or a box meets, and
// each of their shapes in the asked groups answers alone (BulletKitRaycast.cpp for rays; Bullet's
// convex sweep and contact test for capsules and spheres). Arguments that are not finite never
// reach Bullet; an infinite distance is cut where the scene ends.
#include "Platform/PhysicsKit/BulletKit.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsFinite(const KitVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A zero radius passes, as do two equal points, which leave a sphere; a negative or NaN radius
// fails, because NaN >= 0 is false.
bool IsFiniteCapsule(const KitVec3& point0, const KitVec3& point1, float radius)
{
    return IsFinite(point0) && IsFinite(point1) && std::isfinite(radius) && radius >= 0.0f;
}

// The broadphase also holds the cloths' soft bodies, which are no actors (their user pointer is null)
// and which queries do not hit.
struct CandidateActors : btBroadphaseRayCallback
{
    // Borrowed pointers, in the order the broadphase meets the bounds, which is not by distance.
    std::vector<BulletKitActor*> actors;
    bool process(const btBroadphaseProxy* proxy) override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (BulletKitActor* actor = static_cast<BulletKitActor*>(object->getUserPointer()))
            actors.push_back(actor);
        return true;
    }
};

// Narrows actors to shapes by group alone. The broadphase knows just the actors' bounds, so a
// returned shape may lie well away from the query, and the callers still have to test it.
std::vector<BulletKitShape*> ShapesOfGroups(const std::vector<BulletKitActor*>& actors, unsigned groups)
{
    std::vector<BulletKitShape*> shapes;
    for (BulletKitActor* actor : actors)
        for (int i = 0; i < actor->GetShapeCount(); ++i)
        {
            BulletKitShape& shape = static_cast<BulletKitShape&>(actor->GetShape(i));
            // The shift binds tighter than the &, so this reads bit number GetGroup() of the mask:
            // groups = 10 (binary 1010) takes the shapes of groups 1 and 3.
            if ((groups >> shape.GetGroup() & 1u) != 0)
                shapes.push_back(&shape);
        }
    return shapes;
}

// The capsule between two points as a Bullet shape (along its y axis) and its pose.
struct QueryCapsule
{
    // Bullet's capsule height is the distance between the end spheres' centres, without the caps:
    // points (0,0,0) and (0,2,0) with radius 0.5 give height 2 and an overall length of 3.
    QueryCapsule(const KitVec3& point0, const KitVec3& point1, float radius)
        : shape(radius, (ToBullet(point1) - ToBullet(point0)).length())
    {
        const btVector3 axis = ToBullet(point1) - ToBullet(point0);
        // Equal points give no axis, and normalizing a zero vector would divide by zero. The
        // capsule is then a sphere, for which the identity rotation does as well as another.
        const btQuaternion rotation = axis.length2() > SIMD_EPSILON
                                          ? shortestArcQuat(btVector3(0, 1, 0), axis.normalized())
                                          : btQuaternion::getIdentity();
        // Bullet centres the capsule on its own origin, so the pose sits midway between the two
        // points.
        pose = btTransform(rotation, (ToBullet(point0) + ToBullet(point1)) * 0.5f);
    }
    btCapsuleShape shape;
    btTransform pose;
};
} // namespace

// Shared by the scene's ray queries and BulletKitShape::Raycast. An infinite maxDistance passes,
// as VisitRayHits and the mesh test shorten it before Bullet sees it; NaN and negative distances
// fail.
bool IsQueryRay(const KitRay& ray, float maxDistance)
{
    return IsFinite(ray.origin) && IsFinite(ray.direction) && !std::isnan(maxDistance) && maxDistance >= 0.0f;
}

// Gathers the shapes of actors whose bounds, grown by the reach box, meet the segment. A plain ray
// leaves the reach out; a sweep passes its shape's extents. The direction is normalized here, so a
// sweep's travel has to have some length.
std::vector<BulletKitShape*> BulletKitScene::ShapesAlongRay(const btVector3& from, const btVector3& to,
                                                            unsigned groups, const btVector3& reachMinimum,
                                                            const btVector3& reachMaximum)
{
    CandidateActors candidates;
    const btVector3 direction = (to - from).normalized();
    for (int axis = 0; axis < 3; ++axis)
    {
        candidates.m_rayDirectionInverse[axis] = direction[axis] == 0 ? BT_LARGE_FLOAT : 1 / direction[axis];
        candidates.m_signs[axis] = candidates.m_rayDirectionInverse[axis] < 0;
    }
    // With a unit direction this dot product is the segment's length, which keeps the walk from
    // going past its end.
    candidates.m_lambda_max = direction.dot(to - from);
    m_Broadphase.rayTest(from, to, candidates, reachMinimum, reachMaximum);
    return ShapesOfGroups(candidates.actors, groups);
}

std::vector<BulletKitShape*> BulletKitScene::ShapesInBox(const btVector3& minimum, const btVector3& maximum,
                                                         unsigned groups)
{
    CandidateActors candidates;
    m_Broadphase.aabbTest(minimum, maximum, candidates);
    return ShapesOfGroups(candidates.actors, groups);
}

// The core of the ray queries: broadphase candidates are tested one by one and hits go to visit in
// broadphase order, not by distance. A visitor that returns false ends the walk, and the hit it
// was given is still counted.
template <class Visit>
int BulletKitScene::VisitRayHits(const KitRay& ray, float maxDistance, unsigned groups, Visit visit)
{
    if (!IsQueryRay(ray, maxDistance) || groups == 0 || m_Actors.empty())
        return 0;
    // The broadphase walks a segment: one that ends past the far corner of the scene's bounds.
    btVector3 minimum, maximum;
    m_Broadphase.getBroadphaseAabb(minimum, maximum);
    const btVector3 origin = ToBullet(ray.origin);
    // Centre distance plus the whole diagonal overshoots the farthest corner, which is at most
    // half a diagonal past the centre. For bounds of -10 to 10 on each axis and an origin at (100,
    // 0, 0) that is 100 + 34.6 + 1 = 135.6, so an infinite maxDistance becomes a finite segment.
    // This counts on a direction of unit length.
    const btScalar reach = (origin - (minimum + maximum) * 0.5f).length() + (maximum - minimum).length() + 1;
    const btVector3 end = origin + ToBullet(ray.direction) * btMin(btScalar(maxDistance), reach);
    int hits = 0;
    for (BulletKitShape* shape : ShapesAlongRay(origin, end, groups))
    {
        if ((shape->Flags() & kKitShapeDisableRaycasting) != 0)
            continue;
        KitRaycastHit hit;
        // The shape gets the caller's own maxDistance, not the shortened segment, and does its own
        // limiting.
        if (!shape->Raycast(ray, maxDistance, hit))
            continue;
        ++hits;
        if (!visit(hit))
            break;
    }
    return hits;
}

bool BulletKitScene::RaycastAnyShape(const KitRay& ray, float maxDistance, unsigned groups)
{
    // The visitor stops at the first hit found, near or far, so the count is 0 or 1.
    return VisitRayHits(ray, maxDistance, groups, [](const KitRaycastHit&) { return false; }) > 0;
}

bool BulletKitScene::RaycastClosestShape(const KitRay& ray, float maxDistance, unsigned groups,
                                         KitRaycastHit& hit)
{
    KitRaycastHit closest;
    closest.distance = BT_LARGE_FLOAT;
    VisitRayHits(ray, maxDistance, groups,
                 [&closest](const KitRaycastHit& candidate)
                 {
                     // Hits arrive unsorted, so the visitor keeps going: distances 7, 3, 5 leave
                     // 3. On a tie the first one found stays.
                     if (candidate.distance < closest.distance)
                         closest = candidate;
                     return true;
                 });
    // The shape is still null when no candidate was taken; the caller's hit is then left
    // untouched.
    if (closest.shape == nullptr)
        return false;
    hit = closest;
    return true;
}

// Hits reach the report as they are found, unsorted. When OnHit returns false the walk ends, and
// the returned count includes that last hit.
int BulletKitScene::RaycastAllShapes(const KitRay& ray, float maxDistance, unsigned groups,
                                     KitRaycastReport& report)
{
    return VisitRayHits(ray, maxDistance, groups,
                        [&report](const KitRaycastHit& hit) { return report.OnHit(hit); });
}

// Moves a convex shape along travel without turning it and returns unsorted hits: up to one per
// target shape with allHits, otherwise at most one in total.
std::vector<KitSweepHit> BulletKitScene::SweepConvex(const btConvexShape& shape, const btTransform& from,
                                                     const btVector3& travel, unsigned groups, bool allHits,
                                                     const BulletKitActor* ignored)
{
    btTransform to = from;
    to.setOrigin(from.getOrigin() + travel);
    // The broadphase walks the centre's path with every box grown by the swept shape's own.
    btVector3 reachMinimum, reachMaximum;
    // Only the rotation is passed, so the box is taken around the origin and its corners are
    // offsets from the moving centre, as the broadphase walk needs.
    shape.getAabb(btTransform(from.getBasis()), reachMinimum, reachMaximum);
    typedef ClosestWithTriangle<btCollisionWorld::ClosestConvexResultCallback,
                                btCollisionWorld::LocalConvexResult>
        SweepResult;
    // The closest hit only: one result shared by every shape, so that each cast stops at the best
    // fraction so far.
    SweepResult closest(from.getOrigin(), to.getOrigin());
    std::vector<KitSweepHit> found;
    for (BulletKitShape* target :
         ShapesAlongRay(from.getOrigin(), to.getOrigin(), groups, reachMinimum, reachMaximum))
    {
        // Keeps an actor's sweep from hitting its own shapes; a null ignored excludes nobody.
        if (&target->Actor() == ignored)
            continue;
        btCollisionObject& object = target->PlacedGhost();
        SweepResult own(from.getOrigin(), to.getOrigin());
        SweepResult& result = allHits ? own : closest;
        // The shared result still says hasHit() after an earlier target's hit, so a new hit shows
        // only as a smaller fraction. After a hit at 0.6, a target that is missed leaves 0.6 and
        // is skipped below; without this check it would be recorded with the earlier target's
        // point and normal.
        const btScalar before = result.m_closestHitFraction;
        btCollisionWorld::objectQuerySingle(&shape, from, to, &object, &target->Collision(),
                                            object.getWorldTransform(), result, 0);
        if (!result.hasHit() || result.m_closestHitFraction >= before)
            continue;
        KitSweepHit hit;
        hit.hitShape = target;
        hit.point = FromBullet(result.m_hitPointWorld);
        hit.normal = FromBullet(result.m_hitNormalWorld.normalized());
        hit.faceID = target->GetType() == kKitShapeTriangleMesh ? unsigned(result.triangle) : 0;
        // A fraction of travel, not a distance: t = 0.25 over a travel of length 4 means contact
        // after 1 unit.
        hit.t = float(result.m_closestHitFraction);
        // In closest mode an accepted hit is nearer than the one before, so it replaces the single
        // entry.
        if (allHits || found.empty())
            found.push_back(hit);
        else
            found[0] = hit;
    }
    return found;
}

namespace
{
// The nearest hits first, at most the buffer's; the number written.
int WriteSweepHits(std::vector<KitSweepHit>& found, KitSweepHit* hits, int maxHits)
{
    std::sort(found.begin(), found.end(),
              [](const KitSweepHit& a, const KitSweepHit& b) { return a.t < b.t; });
    // With five hits and room for three, the three nearest are written and 3 is returned, so the
    // caller is not told of the other two. The callers turn away a maxHits of zero or less
    // beforehand.
    const int count = std::min(int(found.size()), maxHits);
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}
} // namespace

int BulletKitScene::LinearCapsuleSweep(const KitVec3& point0, const KitVec3& point1, float radius,
                                       const KitVec3& motion, unsigned groups, bool allHits,
                                       KitSweepHit* hits, int maxHits)
{
    if (!IsFiniteCapsule(point0, point1, radius) || !IsFinite(motion) || groups == 0 || maxHits <= 0)
        return 0;
    const btVector3 travel = ToBullet(motion);
    // Both sides are squared, so this refuses a travel no longer than SIMD_EPSILON, which has no
    // usable direction for ShapesAlongRay to normalize.
    if (travel.length2() <= SIMD_EPSILON * SIMD_EPSILON)
        return 0;
    const QueryCapsule capsule(point0, point1, radius);
    std::vector<KitSweepHit> found =
        SweepConvex(capsule.shape, capsule.pose, travel, groups, allHits, nullptr);
    return WriteSweepHits(found, hits, allHits ? maxHits : 1);
}

// Each solid shape sweeps on its own; a shape met by several keeps its nearest hit.
int BulletKitActor::LinearSweep(const KitVec3& motion, bool allHits, KitSweepHit* hits, int maxHits)
{
    const btVector3 travel = ToBullet(motion);
    if (!IsFinite(motion) || maxHits <= 0 || travel.length2() <= SIMD_EPSILON * SIMD_EPSILON)
        return 0;
    std::vector<KitSweepHit> found;
    for (const std::unique_ptr<BulletKitShape>& shape : m_Shapes)
    {
        // Triangle meshes and height fields are not convex, and the cast to btConvexShape below
        // would be wrong for them.
        if (shape->GetType() == kKitShapeTriangleMesh || shape->GetType() == kKitShapeHeightField || shape->IsTrigger())
            continue;
        // ~0u asks for all groups, and passing this leaves out the actor's own shapes.
        for (const KitSweepHit& hit :
             m_Scene.SweepConvex(static_cast<const btConvexShape&>(shape->Collision()), shape->WorldPose(),
                                 travel, ~0u, allHits, this))
        {
            // If one box of the actor reaches a wall at t = 0.5 and another at 0.2, the wall is
            // listed once, with 0.2.
            auto same =
                std::find_if(found.begin(), found.end(),
                             [&](const KitSweepHit& other) { return other.hitShape == hit.hitShape; });
            if (same == found.end())
                found.push_back(hit);
            else if (hit.t < same->t)
                *same = hit;
        }
    }
    // Even in closest mode each swept shape brings its own nearest hit, possibly on different
    // targets, so these still have to be cut down to one.
    if (!allHits && found.size() > 1)
    {
        std::sort(found.begin(), found.end(),
                  [](const KitSweepHit& a, const KitSweepHit& b) { return a.t < b.t; });
        found.resize(1);
    }
    return WriteSweepHits(found, hits, maxHits);
}

// Bounds first, then Bullet's contact test on the shapes that remain. As with rays, visit returns
// false to stop, and the shape it was given is counted.
template <class Visit>
int BulletKitScene::VisitOverlaps(const btCollisionShape& query, const btTransform& pose, unsigned groups,
                                  Visit visit)
{
    if (groups == 0)
        return 0;
    btVector3 minimum, maximum;
    query.getAabb(pose, minimum, maximum);
    btCollisionObject queryObject;
    // The object is a temporary that is not added to the world and merely points at the query
    // shape, so that shape must outlive this call. The const_cast is there because Bullet's setter
    // takes a non-const pointer.
    queryObject.setCollisionShape(const_cast<btCollisionShape*>(&query));
    queryObject.setWorldTransform(pose);
    int count = 0;
    for (BulletKitShape* shape : ShapesInBox(minimum, maximum, groups))
    {
        // Contact points with a distance of zero or less count as overlap, so shapes that exactly
        // touch are included.
        if (!ObjectsOverlap(*m_World, queryObject, shape->PlacedGhost()))
            continue;
        ++count;
        if (!visit(*shape))
            break;
    }
    return count;
}

bool BulletKitScene::CheckOverlapSphere(const KitVec3& centre, float radius, unsigned groups)
{
    if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f)
        return false;
    const btSphereShape sphere(radius);
    // Stopping at the first overlap is enough for a yes or no.
    return VisitOverlaps(sphere, btTransform(btMatrix3x3::getIdentity(), ToBullet(centre)), groups,
                         [](KitShape&) { return false; }) > 0;
}

bool BulletKitScene::CheckOverlapCapsule(const KitVec3& point0, const KitVec3& point1, float radius,
                                         unsigned groups)
{
    if (!IsFiniteCapsule(point0, point1, radius))
        return false;
    const QueryCapsule capsule(point0, point1, radius);
    return VisitOverlaps(capsule.shape, capsule.pose, groups, [](KitShape&) { return false; }) > 0;
}

// Returning false from OnShape ends the search, and the returned count includes that shape.
int BulletKitScene::OverlapSphereShapes(const KitVec3& centre, float radius, unsigned groups,
                                        KitShapeReport& report)
{
    if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f)
        return 0;
    const btSphereShape sphere(radius);
    return VisitOverlaps(sphere, btTransform(btMatrix3x3::getIdentity(), ToBullet(centre)), groups,
                         [&report](KitShape& shape) { return report.OnShape(shape); });
}

// Compares boxes only, with no contact test: a shape whose bounds reach into the query box is
// returned even if its surface stays outside.
int BulletKitScene::OverlapAABBShapes(const KitVec3& minimum, const KitVec3& maximum, KitShapesType type,
                                      unsigned groups, KitShape** shapes, int maxShapes)
{
    if (!IsFinite(minimum) || !IsFinite(maximum) || groups == 0)
        return 0;
    const btVector3 low = ToBullet(minimum), high = ToBullet(maximum);
    int count = 0;
    for (BulletKitShape* shape : ShapesInBox(low, high, groups))
    {
        // type is a mask, so a value with both bits set accepts static and dynamic shapes alike.
        const unsigned shapeType = shape->GetActor().IsDynamic() ? kKitDynamicShapes : kKitStaticShapes;
        if ((type & shapeType) == 0)
            continue;
        // The broadphase holds the actors' boxes: each shape's own box must meet the query's too.
        KitVec3 shapeLow, shapeHigh;
        shape->GetWorldBounds(shapeLow, shapeHigh);
        if (!TestAabbAgainstAabb2(low, high, ToBullet(shapeLow), ToBullet(shapeHigh)))
            continue;
        // Counting goes on once the buffer is full: with ten matches and maxShapes = 4, four are
        // written and 10 is returned. A caller must therefore not read the result as the number of
        // entries filled.
        if (count < maxShapes)
            shapes[count] = shape;
        ++count;
    }
    return count;
}
