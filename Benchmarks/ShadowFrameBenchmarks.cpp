// Camera frames (cull and render, finished on the device) of the shadow scene: lit by the sun with hard
// shadows against the same frame with the sun's shadows off (forward path), and lit by four spot and four
// point lights, all with hard shadows, against the same lights with shadows off, on the forward and on the
// deferred (light pre-pass) path. Each reports milliseconds per frame on the clock and in processor time;
// each frame without shadows also reports the shadowed frame's times over its own ("shadowsOverNone",
// "processShadowsOverNone") when that ran before it in the same run.

#include "BenchmarkPassTimer.h"
#include "ShadowBenchmarkScene.h"

#include <benchmark/benchmark.h>

namespace
{
// The last frame with shadows timed, by lighting and rendering path.
PassTime s_Shadowed[2][3];

// Times frames lit and drawn as given; the time per frame, zero (reported) when the scene could not be
// made.
PassTime TimeShadowFrames(benchmark::State& state, ShadowScene::Lighting lighting, int shadowType,
                          int renderingPath)
{
    const ShadowSceneRenderSettingsScope settingsScope;
    ShadowScene& scene = GetShadowScene();
    if (scene.camera == nullptr)
    {
        state.SkipWithError("the OpenGL device or the built-in shaders are missing");
        return PassTime();
    }
    scene.Use();
    scene.SetLighting(lighting, shadowType, renderingPath);
    // Warm: shadow maps, programs and the loop's arrays are made.
    state.counters["drawCallsPerFrame"] = scene.RenderFrameCountingDraws();
    PassTimer timer;
    timer.Start();
    for (auto _ : state)
        scene.RenderFrame();
    timer.Stop();
    const PassTime time = timer.PerPass(state.iterations());
    state.counters["msPerFrame"] = time.milliseconds;
    state.counters["processMsPerFrame"] = time.processMilliseconds;
    state.SetItemsProcessed(state.iterations() * kShadowCasterCount);
    return time;
}

void RunShadowedFrames(benchmark::State& state, ShadowScene::Lighting lighting, int renderingPath)
{
    s_Shadowed[lighting][renderingPath] = TimeShadowFrames(state, lighting, 1, renderingPath);
}

void RunUnshadowedFrames(benchmark::State& state, ShadowScene::Lighting lighting, int renderingPath)
{
    const PassTime time = TimeShadowFrames(state, lighting, 0, renderingPath);
    const PassTime& shadowed = s_Shadowed[lighting][renderingPath];
    if (time.milliseconds <= 0.0 || shadowed.milliseconds <= 0.0)
        return;
    state.counters["shadowsOverNone"] = shadowed.milliseconds / time.milliseconds;
    state.counters["processShadowsOverNone"] = shadowed.processMilliseconds / time.processMilliseconds;
}

void BM_ShadowFrameHardShadows(benchmark::State& state)
{
    RunShadowedFrames(state, ShadowScene::kLitBySun, Camera::kRenderPathForward);
}
BENCHMARK(BM_ShadowFrameHardShadows)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShadowFrameShadowsOff(benchmark::State& state)
{
    RunUnshadowedFrames(state, ShadowScene::kLitBySun, Camera::kRenderPathForward);
}
BENCHMARK(BM_ShadowFrameShadowsOff)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShadowFrameSpotAndPointShadows(benchmark::State& state, int renderingPath)
{
    RunShadowedFrames(state, ShadowScene::kLitBySpotAndPointLights, renderingPath);
}

void BM_ShadowFrameSpotAndPointShadowsOff(benchmark::State& state, int renderingPath)
{
    RunUnshadowedFrames(state, ShadowScene::kLitBySpotAndPointLights, renderingPath);
}

BENCHMARK_CAPTURE(BM_ShadowFrameSpotAndPointShadows, forward, Camera::kRenderPathForward)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ShadowFrameSpotAndPointShadowsOff, forward, Camera::kRenderPathForward)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ShadowFrameSpotAndPointShadows, deferred, Camera::kRenderPathPrePass)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ShadowFrameSpotAndPointShadowsOff, deferred, Camera::kRenderPathPrePass)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
} // namespace
