// One physics step of 500 balls rolling over a flat triangle mesh of 20,000 triangles (100 × 100 quads
// of 0.5 m): with the contacts at the mesh's inner edges corrected by the angles each cooked mesh keeps,
// against the same mesh with those angles taken away, which leaves Bullet's contacts as they come.

#include "Platform/PhysicsKit/BulletKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
const int kQuadsPerSide = 100;
const float kQuadSize = 0.5f;
const int kBallsPerRow = 25;
const int kBallRows = 20;
const float kBallSpacing = 1.6f; // the balls roll 5 m at most over the run: none leaves the mesh
const float kBallRadius = 0.25f;
const float kBallSpeed = 1.0f;
const float kStep = 0.02f;
const int kSteps = 250;

struct SilentOutput final : KitOutputStream
{
    void ReportError(int, const char*, const char*, int) override {}
    void Print(const char*) override {}
};

struct RollingBalls
{
    SilentOutput output;
    KitSDK* sdk = CreateKitSDK(kKitVersion, nullptr, &output);
    KitScene* scene = nullptr;
    KitTriangleMesh* mesh = nullptr;

    explicit RollingBalls(bool edgeCorrection)
    {
        KitSceneDesc sceneDesc;
        sceneDesc.gravity = KitVec3{0, -9.81f, 0};
        scene = sdk->CreateScene(sceneDesc);
        mesh = FlatGrid();
        if (!edgeCorrection)
            BulletTriangleMeshTree(*mesh).setTriangleInfoMap(nullptr);
        KitShapeDesc ground;
        ground.type = kKitShapeTriangleMesh;
        ground.triangleMesh = mesh;
        KitActorDesc groundActor;
        groundActor.shapes = &ground;
        groundActor.shapeCount = 1;
        scene->CreateActor(groundActor);
        for (int i = 0; i < kBallsPerRow * kBallRows; ++i)
            AddBall(i);
    }
    ~RollingBalls()
    {
        sdk->ReleaseScene(*scene);
        sdk->ReleaseTriangleMesh(*mesh);
        sdk->Release();
    }

    // Quads split along their diagonals, centred on the origin in the y = 0 plane, facing up.
    KitTriangleMesh* FlatGrid()
    {
        std::vector<KitVec3> points;
        const float half = 0.5f * kQuadSize * float(kQuadsPerSide);
        for (int z = 0; z <= kQuadsPerSide; ++z)
            for (int x = 0; x <= kQuadsPerSide; ++x)
                points.push_back(KitVec3{float(x) * kQuadSize - half, 0, float(z) * kQuadSize - half});
        std::vector<unsigned> triangles;
        const unsigned row = kQuadsPerSide + 1;
        for (unsigned z = 0; z < unsigned(kQuadsPerSide); ++z)
            for (unsigned x = 0; x < unsigned(kQuadsPerSide); ++x)
            {
                const unsigned corner = z * row + x;
                triangles.insert(triangles.end(), {corner, corner + row + 1, corner + 1, corner, corner + row,
                                                   corner + row + 1});
            }
        KitTriangleMeshDesc desc;
        desc.numVertices = int(points.size());
        desc.numTriangles = int(triangles.size() / 3);
        desc.pointStrideBytes = sizeof(KitVec3);
        desc.triangleStrideBytes = 3 * sizeof(unsigned);
        desc.points = points.data();
        desc.triangles = triangles.data();
        KitMemoryStream stream;
        sdk->CookTriangleMesh(desc, stream);
        return sdk->CreateTriangleMesh(stream);
    }

    // A ball resting on the mesh, rolling in a direction of its own.
    void AddBall(int index)
    {
        KitShapeDesc shape;
        shape.type = kKitShapeSphere;
        shape.radius = kBallRadius;
        const float heading = float(index) * 2.39996f;
        const KitVec3 velocity{kBallSpeed * std::cos(heading), 0, kBallSpeed * std::sin(heading)};
        KitBodyDesc body;
        body.linearVelocity = velocity;
        body.angularVelocity = KitVec3{velocity.z / kBallRadius, 0, -velocity.x / kBallRadius};
        KitActorDesc actor;
        actor.position =
            KitVec3{(float(index % kBallsPerRow) - 0.5f * float(kBallsPerRow - 1)) * kBallSpacing,
                    kBallRadius, (float(index / kBallsPerRow) - 0.5f * float(kBallRows - 1)) * kBallSpacing};
        actor.shapes = &shape;
        actor.shapeCount = 1;
        actor.body = &body;
        if (KitActor* ball = scene->CreateActor(actor))
            ball->UpdateMassFromShapes(0.0f, 1.0f);
    }
};

void StepBallsOnMesh(benchmark::State& state, bool edgeCorrection)
{
    RollingBalls world(edgeCorrection);
    for (auto _ : state)
    {
        world.scene->Simulate(kStep);
        world.scene->FetchResults();
    }
}

void PhysicsStep500BallsOnMeshWithEdgeCorrection(benchmark::State& state)
{
    StepBallsOnMesh(state, true);
}
BENCHMARK(PhysicsStep500BallsOnMeshWithEdgeCorrection)->Unit(benchmark::kMillisecond)->Iterations(kSteps);

void PhysicsStep500BallsOnMeshWithoutEdgeCorrection(benchmark::State& state)
{
    StepBallsOnMesh(state, false);
}
BENCHMARK(PhysicsStep500BallsOnMeshWithoutEdgeCorrection)->Unit(benchmark::kMillisecond)->Iterations(kSteps);
} // namespace
