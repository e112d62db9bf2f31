// The physics manager's queries of the main scene, and the kit's hit records as engine hits.
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace
{
const float kLargestFloat = std::numeric_limits<float>::max();

// Replaces positive infinity only; 100 stays 100, and a negative distance is passed on unchanged.
float RayDistance(float distance)
{
    return distance == std::numeric_limits<float>::infinity() ? kLargestFloat : distance;
}

KitRay ToKitRay(const Ray& ray)
{
    return KitRay{ToKitVector(ray.GetOrigin()), ToKitVector(ray.GetDirection())};
}

// One shared array per all-hits operation: callers copy it before the next call.
std::vector<RaycastHit>& RaycastAllHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}

// Kept apart from the raycast array, so a RaycastAll result survives a CapsuleCastAll and the
// reverse.
std::vector<RaycastHit>& CapsuleCastAllHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}

// Collects hits while RaycastAllShapes runs. It appends to the shared array, so RaycastAll has to
// clear that first; returning true lets the query go on to the next hit.
struct RaycastAllReport final : KitRaycastReport
{
    bool OnHit(const KitRaycastHit& kitHit) override
    {
        RaycastHit hit;
        ConvertRaycastHit(kitHit, hit);
        RaycastAllHits().push_back(hit);
        return true;
    }
};

// Appends the collider of each reported shape to the caller's array. It neither clears the array
// nor looks for duplicates.
struct OverlapSphereReport final : KitShapeReport
{
    explicit OverlapSphereReport(std::vector<Collider*>& result) : colliders(result) {}
    bool OnShape(KitShape& shape) override
    {
        colliders.push_back(static_cast<Collider*>(shape.GetUserData()));
        return true;
    }
    // Refers to the caller's array, which must outlive the report.
    std::vector<Collider*>& colliders;
};
} // namespace

// The result serves twice, as the length of the motion and as the scale that turns a hit's
// fraction back into a distance, so callers compute it once and use it for both.
float SweepLength(float distance)
{
    return distance == std::numeric_limits<float>::infinity() ? 1e6f : distance;
}

void ConvertRaycastHit(const KitRaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = FromKitVector(kitHit.worldImpact);
    hit.normal = FromKitVector(kitHit.worldNormal);
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentric = Vector2f(kitHit.u, kitHit.v);
    // A shape's user data has to be its Collider, as the cast is unchecked; the overlap report and
    // ConvertSweepHit rely on this too.
    hit.collider = static_cast<Collider*>(kitHit.shape->GetUserData());
}

void ConvertSweepHit(const KitSweepHit& kitHit, float sweepLength, RaycastHit& hit)
{
    hit.point = FromKitVector(kitHit.point);
    hit.normal = FromKitVector(kitHit.normal);
    hit.faceID = kitHit.faceID;
    // The kit gives the hit as a fraction of the motion: t = 0.25 on a sweep of 40 is a distance
    // of 10. The length must be the one the sweep was made with.
    hit.distance = kitHit.t * sweepLength;
    // Sweeps supply no barycentric coordinate. CalculateRaycastTexCoord would read these zeros as
    // the triangle's first corner.
    hit.barycentric = Vector2f(0.0f, 0.0f);
    hit.collider = static_cast<Collider*>(kitHit.hitShape->GetUserData());
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, int layerMask)
{
    KitScene* scene = GetPhysicsScene();
    // Asks for any shape at all, not the closest. As an unsigned mask, -1 has all 32 bits set and
    // selects every layer.
    return scene != nullptr &&
           scene->RaycastAnyShape(ToKitRay(ray), RayDistance(distance), UInt32(layerMask));
}

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask)
{
    KitScene* scene = GetPhysicsScene();
    // The kit writes to this local record, which is how the caller's hit stays untouched on a
    // miss.
    KitRaycastHit kitHit;
    if (scene == nullptr ||
        !scene->RaycastClosestShape(ToKitRay(ray), RayDistance(distance), UInt32(layerMask), kitHit))
        return false;
    ConvertRaycastHit(kitHit, hit);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, int layerMask)
{
    // Cleared before the scene is looked up, so that without a scene the result is empty and not
    // that of the last call.
    RaycastAllHits().clear();
    if (KitScene* scene = GetPhysicsScene())
    {
        RaycastAllReport report;
        scene->RaycastAllShapes(ToKitRay(ray), RayDistance(distance), UInt32(layerMask), report);
    }
    return RaycastAllHits();
}

bool PhysicsManager::CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius,
                                 const Vector3f& direction, float distance, RaycastHit& hit, int layerMask)
{
    KitScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    const float length = SweepLength(distance);
    KitSweepHit kitHit;
    // With the flag false and room for one record this looks for a single hit, and a count of 0 is
    // a miss; CapsuleCastAll passes true to gather them all.
    if (scene->LinearCapsuleSweep(ToKitVector(point1), ToKitVector(point2), radius,
                                  ToKitVector(direction * length), UInt32(layerMask), false, &kitHit, 1) == 0)
        return false;
    ConvertSweepHit(kitHit, length, hit);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& point1, const Vector3f& point2,
                                                              float radius, const Vector3f& direction,
                                                              float distance, int layerMask)
{
    std::vector<RaycastHit>& hits = CapsuleCastAllHits();
    hits.clear();
    KitScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return hits;
    const float length = SweepLength(distance);
    // A fixed array on the stack, which is what limits the number of hits; the capacity passed to
    // the sweep must match its size.
    KitSweepHit kitHits[kMaxSweepHits];
    const int count = scene->LinearCapsuleSweep(ToKitVector(point1), ToKitVector(point2), radius,
                                                ToKitVector(direction * length), UInt32(layerMask), true,
                                                kitHits, kMaxSweepHits);
    hits.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        ConvertSweepHit(kitHits[i], length, hits[size_t(i)]);
    return hits;
}

bool PhysicsManager::CheckSphere(const Vector3f& centre, float radius, int layerMask)
{
    KitScene* scene = GetPhysicsScene();
    return scene != nullptr && scene->CheckOverlapSphere(ToKitVector(centre), radius, UInt32(layerMask));
}

bool PhysicsManager::CheckCapsule(const Vector3f& point1, const Vector3f& point2, float radius, int layerMask)
{
    KitScene* scene = GetPhysicsScene();
    return scene != nullptr &&
           scene->CheckOverlapCapsule(ToKitVector(point1), ToKitVector(point2), radius, UInt32(layerMask));
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& centre, float radius,
                                                            int layerMask)
{
    // The array is a member, so each call invalidates the contents of the reference returned by
    // the one before.
    m_OverlapResult.clear();
    if (KitScene* scene = GetPhysicsScene())
    {
        OverlapSphereReport report(m_OverlapResult);
        scene->OverlapSphereShapes(ToKitVector(centre), radius, UInt32(layerMask), report);
    }
    return m_OverlapResult;
}

// Tests this collider's own shape only, so no layer mask applies and the main scene is not
// consulted. Without a shape it is a miss, and hit is left as it was.
bool Collider::Raycast(const Ray& ray, float distance, RaycastHit& hit) const
{
    KitRaycastHit kitHit;
    if (m_Shape == nullptr || !m_Shape->Raycast(ToKitRay(ray), RayDistance(distance), kitHit))
        return false;
    ConvertRaycastHit(kitHit, hit);
    return true;
}

void PhysicsManager::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    KitScene* scene = GetPhysicsScene();
    // Looks up the shape without making one, so a collider that has none ends in the error below.
    KitShape* shapeA = a.GetShapeIfExists();
    KitShape* shapeB = b.GetShapeIfExists();
    if (scene == nullptr || shapeA == nullptr || shapeB == nullptr)
    {
        ErrorString(
            "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    // Passing 0 clears the pair's flags, which lets the two shapes collide again.
    scene->SetShapePairFlags(*shapeA, *shapeB, ignore ? kKitIgnorePair : 0);
}

Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric, UInt32 triangle,
                                  int channel)
{
    const MeshCollider* meshCollider = dynamic_pptr_cast<MeshCollider>(collider);
    // Stays null for any other kind of collider and for a mesh collider without a mesh; both end
    // in (0, 0).
    const Mesh* mesh = meshCollider != nullptr ? meshCollider->GetSharedMesh().Get() : nullptr;
    UInt32 corners[3];
    if (mesh == nullptr || !mesh->GetTriangleIndices(triangle, corners))
        return Vector2f(0.0f, 0.0f);
    const UInt32 channels = mesh->GetAvailableChannels();
    int uvSet;
    // Only channel 1 can pick the second set; any other number, such as 3, reads the first. A mesh
    // with only the second set gives (0, 0) for channel 0.
    if (channel == 1 && (channels & (1u << kVertexChannelUV1)) != 0)
        uvSet = 1;
    else if ((channels & (1u << kVertexChannelUV0)) != 0)
        uvSet = 0;
    else
        return Vector2f(0.0f, 0.0f);
    // The corner indices are checked before they are used to index the vertex data below.
    if (corners[0] >= mesh->GetVertexCount() || corners[1] >= mesh->GetVertexCount() ||
        corners[2] >= mesh->GetVertexCount())
        return Vector2f(0.0f, 0.0f);
    const StrideIterator<Vector2f> uv = mesh->GetUvBegin(uvSet);
    const float u = barycentric.x, v = barycentric.y;
    // u belongs to the second corner, v to the third, and the first takes the rest. With u = 0.25,
    // v = 0.5 and corner coordinates (1, 1), (1, 0), (0, 1), the weights 0.25, 0.25, 0.5 give
    // (0.5, 0.75).
    return uv[corners[1]] * u + uv[corners[2]] * v + uv[corners[0]] * (1.0f - u - v);
}
