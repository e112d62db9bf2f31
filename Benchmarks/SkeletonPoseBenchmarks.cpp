// Local to global conversion of a 64-node skeleton pose, as every animator does each frame, against a
// plain GLM loop composing the same transforms (translation, quaternion, scale) in the same order.

#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>
#include <vector>

namespace
{
// Two benchmarks convert the same random skeleton, one through SkeletonPoseLocalToGlobal and the
// other through a hand-written GLM loop. Each builds its own SkeletonScene outside the timed loop,
// and the fixed seed gives both the same tree and pose. Both count nodes as items, so their rates
// compare directly.
const int kNodeCount = 64;

struct GlmTransform
{
    glm::vec3 t;
    glm::quat q;
    glm::vec3 s;
};

// A random tree of 64 nodes (each parent before its children) with its local pose, in both forms.
struct SkeletonScene
{
    // Must stay declared before skeleton: members initialise in declaration order, and skeleton's
    // initialiser allocates from this arena.
    ArenaAllocator arena{kMemAnimation};
    Skeleton* skeleton = ConstructRecords<Skeleton>(arena, 1);
    SkeletonPose* local;
    SkeletonPose* global;
    std::vector<int> parents;
    std::vector<GlmTransform> glmLocal, glmGlobal;

    SkeletonScene()
    {
        std::mt19937 random(64);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        skeleton->m_Count = kNodeCount;
        skeleton->m_Node.Reset(ConstructRecords<Node>(arena, kNodeCount));
        skeleton->m_ID.Reset(ConstructRecords<UInt32>(arena, kNodeCount));
        local = CreateSkeletonPose(*skeleton, arena);
        global = CreateSkeletonPose(*skeleton, arena);
        for (int i = 0; i < kNodeCount; ++i)
        {
            // The remainder lies in 0..i-1, so node 5 gets a parent from 0 to 4, and one forward
            // pass finds each parent's global transform ready.
            const int parent = i == 0 ? -1 : int(random() % unsigned(i));
            skeleton->m_Node[i].m_ParentId = parent;
            parents.push_back(parent);
            const glm::quat q = glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random)));
            const glm::vec3 t(unit(random), unit(random), unit(random));
            // One draw fills all three axes, about 0.9 to 1.1; uniform scale keeps composed
            // transforms free of shear, so translation, rotation and scale can hold them.
            const glm::vec3 s(1.0f + 0.1f * unit(random));
            glmLocal.push_back({t, q, s});
            local->m_X[i] = xform{{t.x, t.y, t.z, 0}, {q.x, q.y, q.z, q.w}, {s.x, s.y, s.z, 1}};
        }
        glmGlobal.resize(kNodeCount);
    }
};

void BM_SkeletonPoseLocalToGlobal(benchmark::State& state)
{
    SkeletonScene scene;
    for (auto _ : state)
    {
        SkeletonPoseLocalToGlobal(*scene.skeleton, *scene.local, *scene.global);
        benchmark::DoNotOptimize(scene.global->m_X[kNodeCount - 1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_SkeletonPoseLocalToGlobal);

void BM_GlmLocalToGlobal(benchmark::State& state)
{
    SkeletonScene scene;
    for (auto _ : state)
    {
        // The root's parent is -1, which would index out of range, so it is copied and the loop
        // starts at 1.
        scene.glmGlobal[0] = scene.glmLocal[0];
        for (int i = 1; i < kNodeCount; ++i)
        {
            const GlmTransform& p = scene.glmGlobal[size_t(scene.parents[size_t(i)])];
            const GlmTransform& l = scene.glmLocal[size_t(i)];
            // With no parent rotation, p.t (1,0,0), p.s 2 and l.t (0,3,0) give (1,6,0).
            // Normalising stops rounding drift from building up down the chain.
            scene.glmGlobal[size_t(i)] = {p.t + p.q * (p.s * l.t), glm::normalize(p.q * l.q), p.s * l.s};
        }
        benchmark::DoNotOptimize(scene.glmGlobal[kNodeCount - 1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_GlmLocalToGlobal);
} // namespace
