// One frame of a humanoid animator's controller (state machines, then layers blended into the output
// poses): two layers, the base one a 2D Cartesian blend tree of four clips, the upper one overriding
// with a fifth clip, on a 64-node humanoid; against sampling the same dense curves and blending them
// with the same weights in a plain loop. The controller's counter shows what a frame allocates.

#include "Benchmarks/ControllerBenchmarkScene.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace benchscene;

void BM_AnimatorControllerFrame(benchmark::State& state)
{
    ControllerScene scene;
    scene.Frame();
    const size_t allocatedBefore = GetMemoryManager().GetTotalAllocatedSize();
    for (auto _ : state)
    {
        scene.Frame();
        benchmark::DoNotOptimize(scene.output->m_HumanPose->m_DoFArray[0]);
        benchmark::ClobberMemory();
    }
    state.counters["bytes allocated"] = double(GetMemoryManager().GetTotalAllocatedSize() - allocatedBefore);
}
BENCHMARK(BM_AnimatorControllerFrame);

// The same five clips' curves sampled at the same times and blended with the same weights.
void BM_PlainClipBlendLoop(benchmark::State& state)
{
    ControllerScene scene;
    float treeWeights[4];
    Vector2f scratch[4];
    Weights2DCartesianBands(*scene.controller->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData,
                            treeWeights, scratch, kBlendPoint.x, kBlendPoint.y);
    std::vector<float> base(kCurves), layer(kCurves);
    float time = 0;
    for (auto _ : state)
    {
        time += kDeltaTime;
        const float f = time - float(int(time));
        std::fill(base.begin(), base.end(), 0.0f);
        for (int c = 0; c < 4; ++c)
        {
            const float* s = scene.samples[size_t(c)].data();
            for (UInt32 i = 0; i < kCurves; ++i)
                base[i] += treeWeights[c] * (s[i] + (s[kCurves + i] - s[i]) * f);
        }
        const float* s = scene.samples[4].data();
        for (UInt32 i = 0; i < kCurves; ++i)
            layer[i] = base[i] + ((s[i] + (s[kCurves + i] - s[i]) * f) - base[i]) * 0.5f;
        benchmark::DoNotOptimize(layer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainClipBlendLoop);
} // namespace
