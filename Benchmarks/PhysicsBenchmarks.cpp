// 1,000 boxes settling on a ground box for 300 fixed steps of 0.02 s: through the physics manager
// (game objects with rigid bodies and box colliders, pose write-back and contact dispatch included)
// against the same world stepped by Bullet directly: each box with a shape of its own, as each
// collider has, the default material's friction (along both directions of a contact's plane, as the
// kit holds it) and a rigid body's default angular drag.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
const int kBoxesPerSide = 10; // 10 × 10 columns, 10 boxes high
const int kSteps = 300;
const float kStep = 0.02f;

Vector3f BoxPosition(int index)
{
    const int x = index % kBoxesPerSide, z = (index / kBoxesPerSide) % kBoxesPerSide;
    const int y = index / (kBoxesPerSide * kBoxesPerSide);
    return Vector3f(float(x) * 1.2f - 6.0f, 0.6f + float(y) * 1.2f, float(z) * 1.2f - 6.0f);
}

const int kBoxCount = kBoxesPerSide * kBoxesPerSide * kBoxesPerSide;

struct EngineWorld
{
    std::unique_ptr<ScopedGameObjects> objects = std::make_unique<ScopedGameObjects>();
    Object* time;
    Object* manager;

    EngineWorld()
    {
        InitializeObjectModelForTests();
        time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        static_cast<TimeManager*>(time)->SetFixedDeltaTime(kStep);
        manager = Object::Produce(ClassID(PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        Transform& ground = objects->Make("Ground");
        ground.SetPosition(Vector3f(0, -0.5f, 0));
        static_cast<BoxCollider*>(AddComponent(ground.GetGameObject(), ClassID(BoxCollider)))
            ->SetSize(Vector3f(100, 1, 100));
        for (int i = 0; i < kBoxCount; ++i)
        {
            Transform& box = objects->Make("Box");
            box.SetPosition(BoxPosition(i));
            AddComponent(box.GetGameObject(), ClassID(BoxCollider));
            AddComponent(box.GetGameObject(), ClassID(Rigidbody));
        }
    }
    ~EngineWorld()
    {
        objects.reset(); // the bodies go before their manager
        DeleteObjectInternal(manager);
        DeleteObjectInternal(time);
    }
};

struct BulletWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    BulletWorld()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        // The kit's scenes hold each contact along both directions of its plane.
        world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        Add(groundShape, 0.0f, btVector3(0, -0.5f, 0));
        for (int i = 0; i < kBoxCount; ++i)
        {
            const Vector3f p = BoxPosition(i);
            boxShapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            Add(*boxShapes.back(), 1.0f, btVector3(p.x, p.y, p.z));
        }
    }
    ~BulletWorld()
    {
        for (const std::unique_ptr<btRigidBody>& body : bodies)
            world.removeRigidBody(body.get());
    }
    void Add(btCollisionShape& shape, float mass, const btVector3& position)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        // The physics manager's world: its default material (friction 0.6 for a pair; Bullet multiplies
        // the two bodies' frictions), a rigid body's default angular drag (0.05 per second; Bullet
        // scales velocity by (1 - damping) per second) and the kit's sleep thresholds.
        info.m_friction = std::sqrt(0.6f);
        if (mass > 0.0f)
            info.m_angularDamping = 1.0f - std::exp(-0.05f);
        info.m_linearSleepingThreshold = 0.15f;
        info.m_angularSleepingThreshold = 0.14f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
};

void PhysicsManagerSettles1000Boxes(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<EngineWorld>();
        PhysicsManager& manager = static_cast<PhysicsManager&>(*world->manager);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            manager.FixedUpdate();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PhysicsManagerSettles1000Boxes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BulletDirectlySettles1000Boxes(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<BulletWorld>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            world->world.stepSimulation(kStep, 0, kStep);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BulletDirectlySettles1000Boxes)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
