// One frame's queries among 1,000 static boxes: 1,000 closest-hit raycasts and 100 capsule casts
// through the physics manager, against Bullet's own rayTest and convexSweepTest on the same world.

#include "Platform/PhysicsKit/BulletKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Times the same set of ray and capsule queries through PhysicsManager and through Bullet.
// QueryWorld builds the managers, the box colliders and a fixed list of unit-length rays once, and
// both benchmarks share it through SharedQueryWorld, so they search the same scene. The world is
// never stepped here. Each benchmark also reports its number of hits, which lets a reader check
// that the two sides answer alike.
const int kQueryBoxesPerSide = 10;
const int kRaysPerFrame = 1000;
const int kCapsuleCastsPerFrame = 100;
const float kQueryLength = 100.0f;
const float kCapsuleRadius = 0.3f;

// Boxes of 1 m on a 3 m grid, 10 × 10 × 10, around the origin.
struct QueryWorld
{
    // Held by pointer so that the destructor can release the objects ahead of the managers; a
    // plain member would be destroyed after the destructor's body.
    std::unique_ptr<ScopedGameObjects> objects = std::make_unique<ScopedGameObjects>();
    Object* time;
    Object* manager;
    std::vector<Ray> rays;

    QueryWorld()
    {
        InitializeObjectModelForTests();
        time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        manager = Object::Produce(ClassID(PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        for (int x = 0; x < kQueryBoxesPerSide; ++x)
            for (int y = 0; y < kQueryBoxesPerSide; ++y)
                for (int z = 0; z < kQueryBoxesPerSide; ++z)
                {
                    Transform& box = objects->Make("Box");
                    // Centres run from -15 to 12 on each axis, so with 1 m boxes the farthest
                    // corner is about 26.8 from the origin, inside the sphere of radius 30 where
                    // the rays start.
                    box.SetPosition(Vector3f(float(x) * 3 - 15, float(y) * 3 - 15, float(z) * 3 - 15));
                    AddComponent(box.GetGameObject(), ClassID(BoxCollider));
                }
        // Rays from a sphere of radius 30 towards points scattered inside the grid: most hit.
        for (int i = 0; i < kRaysPerFrame; ++i)
        {
            const float a = float(i) * 2.39996f, b = float(i % 37) * 0.17f - 3.1f;
            const Vector3f origin(30 * std::cos(a) * std::cos(b), 30 * std::sin(b),
                                  30 * std::sin(a) * std::cos(b));
            // The remainders by 7, 11 and 13 repeat together after 1,001 steps, so all 1,000
            // targets differ.
            const Vector3f target(float(i % 7) * 4 - 12, float(i % 11) * 2 - 10, float(i % 13) * 2 - 12);
            const Vector3f direction = target - origin;
            // Normalised so that kQueryLength is a distance in metres. Origin and target are at
            // least 10 m apart, so the length is never zero, and 100 m reaches past the far side
            // of the grid.
            rays.push_back(Ray(origin, direction / std::sqrt(Dot(direction, direction))));
        }
    }
    ~QueryWorld()
    {
        objects.reset();
        DeleteObjectInternal(manager);
        DeleteObjectInternal(time);
    }
    PhysicsManager& Manager() { return *static_cast<PhysicsManager*>(manager); }
    // An unchecked cast of the global physics scene: it holds only while that scene is a
    // BulletKitScene.
    btDiscreteDynamicsWorld& Bullet() { return static_cast<BulletKitScene*>(GetPhysicsScene())->World(); }
};

QueryWorld& SharedQueryWorld()
{
    // Built on the first call, which both benchmarks make before their timed loops, and kept for
    // later runs.
    static QueryWorld world;
    return world;
}

btVector3 ToBt(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

void BM_PhysicsManagerQueriesAFrame(benchmark::State& state)
{
    QueryWorld& world = SharedQueryWorld();
    int hits = 0;
    for (auto _ : state)
    {
        // Reset per frame, so the counter shows the hits of one frame and not a total that grows
        // with the iterations.
        hits = 0;
        for (const Ray& ray : world.rays)
        {
            RaycastHit hit;
            hits += world.Manager().Raycast(ray, kQueryLength, hit, -1) ? 1 : 0;
        }
        for (int i = 0; i < kCapsuleCastsPerFrame; ++i)
        {
            // Takes every tenth ray, up to index 990. More than 100 casts would need more rays or
            // a smaller stride.
            const Ray& ray = world.rays[size_t(i) * 10];
            RaycastHit hit;
            hits += world.Manager().CapsuleCast(ray.GetOrigin(), ray.GetOrigin() + Vector3f(0, 1, 0),
                                                kCapsuleRadius, ray.GetDirection(), kQueryLength, hit, -1)
                        ? 1
                        : 0;
        }
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_PhysicsManagerQueriesAFrame)->Unit(benchmark::kMillisecond);

void BM_BulletQueriesAFrame(benchmark::State& state)
{
    QueryWorld& world = SharedQueryWorld();
    btDiscreteDynamicsWorld& bullet = world.Bullet();
    // Bullet's height is the distance between the two end spheres' centres, so 1 matches the
    // manager's end points one metre apart; the whole capsule is 1.6 m tall.
    const btCapsuleShape capsule(kCapsuleRadius, 1.0f);
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Ray& ray : world.rays)
        {
            const btVector3 from = ToBt(ray.GetOrigin()), to = ToBt(ray.GetPoint(kQueryLength));
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            bullet.rayTest(from, to, result);
            hits += result.hasHit() ? 1 : 0;
        }
        for (int i = 0; i < kCapsuleCastsPerFrame; ++i)
        {
            const Ray& ray = world.rays[size_t(i) * 10];
            // Bullet places a capsule by its middle, while CapsuleCast takes both ends. Half a
            // metre above the ray's origin puts the ends at the origin and 1 m over it, as in the
            // manager's cast.
            const btVector3 centre = ToBt(ray.GetOrigin() + Vector3f(0, 0.5f, 0));
            const btTransform from(btQuaternion::getIdentity(), centre);
            const btTransform to(btQuaternion::getIdentity(),
                                 centre + ToBt(ray.GetDirection() * kQueryLength));
            btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
            bullet.convexSweepTest(&capsule, from, to, result);
            hits += result.hasHit() ? 1 : 0;
        }
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_BulletQueriesAFrame)->Unit(benchmark::kMillisecond);
} // namespace
