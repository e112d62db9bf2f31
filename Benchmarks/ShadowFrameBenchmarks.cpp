// Camera frames (cull and render, finished on the device) of the shadow scene: lit by the sun with hard
// shadows against the same frame with the sun's shadows off (forward path), and lit by four spot and four
// point lights, all with hard shadows, against the same lights with shadows off, on the forward and on the
// deferred (light pre-pass) path. Each reports milliseconds per frame; each frame without shadows also
// reports the shadowed frame's time over its own ("shadowsOverNone") when that ran before it in the same
// run.

#include "ShadowBenchmarkScene.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
// The last frame with shadows timed, by lighting and rendering path.
double s_ShadowedMilliseconds[2][3] = {};

// Times frames lit and drawn as given; milliseconds per frame, or a negative value (reported) when the
// scene could not be made.
double TimeShadowFrames(benchmark::State& state, ShadowScene::Lighting lighting, int shadowType,
                        int renderingPath)
{
    const ShadowSceneRenderSettingsScope settingsScope;
    ShadowScene& scene = GetShadowScene();
    if (scene.camera == nullptr)
    {
        state.SkipWithError("the OpenGL device or the built-in shaders are missing");
        return -1.0;
    }
    scene.Use();
    scene.SetLighting(lighting, shadowType, renderingPath);
    // Warm: shadow maps, programs and the loop's arrays are made.
    state.counters["drawCallsPerFrame"] = scene.RenderFrameCountingDraws();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        scene.RenderFrame();
    const double milliseconds =
        double(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                   .count()) /
        (1000.0 * double(state.iterations()));
    state.counters["msPerFrame"] = milliseconds;
    state.SetItemsProcessed(state.iterations() * kShadowCasterCount);
    return milliseconds;
}

void RunShadowedFrames(benchmark::State& state, ShadowScene::Lighting lighting, int renderingPath)
{
    const double milliseconds = TimeShadowFrames(state, lighting, 1, renderingPath);
    if (milliseconds > 0.0)
        s_ShadowedMilliseconds[lighting][renderingPath] = milliseconds;
}

void RunUnshadowedFrames(benchmark::State& state, ShadowScene::Lighting lighting, int renderingPath)
{
    const double milliseconds = TimeShadowFrames(state, lighting, 0, renderingPath);
    const double shadowed = s_ShadowedMilliseconds[lighting][renderingPath];
    if (milliseconds > 0.0 && shadowed > 0.0)
        state.counters["shadowsOverNone"] = shadowed / milliseconds;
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
