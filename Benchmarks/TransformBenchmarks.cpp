// World-matrix refresh of a 10,000-transform hierarchy, as the renderers ask for it every frame: a share
// of the transforms moves (each notifying its subtree), then every world matrix is read.

#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
const int kTransformCount = 10000;

// A random forest: each transform's father is one of the earlier ones (10 roots), so depths vary as in a
// scene (about 9 on average, a few over 20).
struct TransformForest
{
    ScopedGameObjects objects;
    std::vector<Transform*> transforms;
    std::vector<Matrix4x4f> worldMatrices;

    TransformForest()
    {
        InitializeObjectModelForTests();
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        transforms.reserve(kTransformCount);
        for (int i = 0; i < kTransformCount; ++i)
        {
            Transform* father = i < 10 ? nullptr : transforms[random() % transforms.size()];
            Transform& t = objects.Make("node", father);
            t.SetLocalTRS(Vector3f(unit(random), unit(random), unit(random)),
                          EulerToQuaternion(Vector3f(unit(random), unit(random), unit(random))),
                          i % 7 == 0 ? Vector3f(1.0f, 1.5f, 1.0f) : Vector3f::one);
            transforms.push_back(&t);
        }
        worldMatrices.resize(kTransformCount);
    }

    void RefreshAll()
    {
        for (int i = 0; i < kTransformCount; ++i)
            transforms[i]->CalculateTransformMatrix(worldMatrices[i]);
    }
};

// Built once and kept to the end of the process: the object model is gone by the time static
// destructors would run.
TransformForest& GetScene()
{
    static TransformForest* s_Scene = new TransformForest();
    return *s_Scene;
}

// Argument: the number of transforms moved per frame (100 = 1%).
void BM_TransformHierarchyRefresh(benchmark::State& state)
{
    TransformForest& scene = GetScene();
    const int moved = int(state.range(0));
    std::mt19937 random(7);
    std::vector<int> picks(moved);
    scene.RefreshAll();
    float offset = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int& pick : picks)
            pick = int(random() % kTransformCount);
        state.ResumeTiming();

        offset += 0.001f;
        for (int pick : picks)
            scene.transforms[pick]->SetLocalPosition(Vector3f(offset, 0.0f, 0.0f));
        scene.RefreshAll();
        benchmark::DoNotOptimize(scene.worldMatrices.data());
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_TransformHierarchyRefresh)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every cache invalid: the cost of recomputing the whole forest.
void BM_TransformHierarchyRefreshAllDirty(benchmark::State& state)
{
    TransformForest& scene = GetScene();
    for (auto _ : state)
    {
        for (int i = 0; i < 10; ++i)
            scene.transforms[i]->SetCacheDirty();
        scene.RefreshAll();
        benchmark::DoNotOptimize(scene.worldMatrices.data());
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_TransformHierarchyRefreshAllDirty)->Unit(benchmark::kMicrosecond);
} // namespace
