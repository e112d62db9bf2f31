// A 32 × 32 interactive cloth falling onto a ground box for 300 fixed steps of 0.02 s: through the
// physics manager (the component's fixed step and render-buffer refresh, the kit's receive buffers
// included) against the same soft body in a bare Bullet soft-rigid world. The engine's cloth falls
// asleep once it has rested for its wake-up time (about 50 steps in); Bullet's soft body never does.
// With the sleep velocity at 0 (the argument 1) the engine's cloth stays awake for all 300 steps, the
// work the bare world does.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
const int kClothSide = 32;
const int kClothSteps = 300;
const float kClothStep = 0.02f;

struct ClothGrid
{
    std::vector<Vector3f> points;
    std::vector<UInt32> triangles;
    ClothGrid()
    {
        for (int z = 0; z < kClothSide; ++z)
            for (int x = 0; x < kClothSide; ++x)
                points.push_back(Vector3f(float(x) * 0.1f - 1.55f, 1.0f, float(z) * 0.1f - 1.55f));
        for (int z = 0; z + 1 < kClothSide; ++z)
            for (int x = 0; x + 1 < kClothSide; ++x)
            {
                const UInt32 a = UInt32(z * kClothSide + x), c = a + kClothSide;
                triangles.insert(triangles.end(), {a, c, a + 1, a + 1, c, c + 1});
            }
    }
};

struct EngineClothWorld
{
    std::unique_ptr<ScopedGameObjects> objects = std::make_unique<ScopedGameObjects>();
    Object* time;
    Object* manager;
    Mesh* mesh;
    InteractiveCloth* cloth;

    EngineClothWorld()
    {
        InitializeObjectModelForTests();
        time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        static_cast<TimeManager*>(time)->SetFixedDeltaTime(kClothStep);
        manager = Object::Produce(ClassID(PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        Transform& ground = objects->Make("Ground");
        ground.SetPosition(Vector3f(0, -0.5f, 0));
        static_cast<BoxCollider*>(AddComponent(ground.GetGameObject(), ClassID(BoxCollider)))
            ->SetSize(Vector3f(100, 1, 100));
        const ClothGrid grid;
        mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        mesh->SetVertices(grid.points.data(), UInt32(grid.points.size()));
        mesh->SetIndices(grid.triangles.data(), UInt32(grid.triangles.size()), 0, kPrimitiveTriangles);
        Transform& holder = objects->Make("Cloth");
        cloth = static_cast<InteractiveCloth*>(AddComponent(holder.GetGameObject(), ClassID(InteractiveCloth)));
        cloth->SetMesh(mesh);
    }
    ~EngineClothWorld()
    {
        objects.reset(); // the cloth goes before its manager
        DestroyObjectHighLevel(mesh, true);
        DeleteObjectInternal(manager);
        DeleteObjectInternal(time);
    }
};

// The soft body the kit makes of the grid: edge links, a third of the faces' area per particle,
// the kit's iterations, friction and the cloth's default thickness as its margin.
struct BulletClothWorld
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    std::unique_ptr<btRigidBody> ground;
    std::unique_ptr<btSoftBody> cloth;

    BulletClothWorld()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getWorldInfo().m_gravity = btVector3(0, -9.81f, 0);
        world.getWorldInfo().m_sparsesdf.setDefaultVoxelsz(0.05f);
        world.getWorldInfo().m_sparsesdf.Reset();
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &groundShape);
        info.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
        ground = std::make_unique<btRigidBody>(info);
        world.addRigidBody(ground.get());
        const ClothGrid grid;
        cloth = std::make_unique<btSoftBody>(&world.getWorldInfo());
        cloth->appendMaterial();
        for (const Vector3f& p : grid.points)
            cloth->appendNode(btVector3(p.x, p.y, p.z), 1.0f);
        for (size_t t = 0; t < grid.triangles.size(); t += 3)
            cloth->appendFace(int(grid.triangles[t]), int(grid.triangles[t + 1]), int(grid.triangles[t + 2]));
        for (int f = 0; f < cloth->m_faces.size(); ++f)
            for (int e = 0; e < 3; ++e)
            {
                const int a = int(cloth->m_faces[f].m_n[e] - &cloth->m_nodes[0]);
                const int b = int(cloth->m_faces[f].m_n[(e + 1) % 3] - &cloth->m_nodes[0]);
                if (!cloth->checkLink(a, b))
                    cloth->appendLink(a, b);
            }
        cloth->setTotalMass(3.1f * 3.1f, true); // density 1 over the grid's area
        cloth->m_cfg.piterations = 5;
        cloth->m_cfg.kDF = 0.5f;
        cloth->getCollisionShape()->setMargin(0.2f);
        world.addSoftBody(cloth.get());
    }
    ~BulletClothWorld()
    {
        world.removeSoftBody(cloth.get());
        world.removeRigidBody(ground.get());
    }
};

void PhysicsManagerDropsA32x32Cloth(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<EngineClothWorld>();
        PhysicsManager& manager = static_cast<PhysicsManager&>(*world->manager);
        if (state.range(0) != 0)
            manager.SetSleepVelocity(0.0f);
        state.ResumeTiming();
        for (int i = 0; i < kClothSteps; ++i)
        {
            world->cloth->FixedUpdate();
            manager.FixedUpdate();
            world->cloth->UpdateRenderBuffers();
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PhysicsManagerDropsA32x32Cloth)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BulletDirectlyDropsA32x32Cloth(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<BulletClothWorld>();
        state.ResumeTiming();
        for (int i = 0; i < kClothSteps; ++i)
            world->world.stepSimulation(kClothStep, 0, kClothStep);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BulletDirectlyDropsA32x32Cloth)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
