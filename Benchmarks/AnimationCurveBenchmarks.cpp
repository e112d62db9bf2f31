// Keyframe curve evaluation during playback: the cached Evaluate against a plain loop that finds the
// segment and evaluates the same Hermite maths from the keys each time. Both walk the same times.

#include "Runtime/Animation/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kCurveBenchKeys = 16;
constexpr int kCurveBenchSamples = 4096;

AnimationCurve MakeBenchCurve()
{
    AnimationCurve curve;
    for (int i = 0; i < kCurveBenchKeys; ++i)
    {
        const float slope = float(i % 3) - 1.0f;
        curve.GetKeys().push_back({0.25f * float(i) + 0.01f * float(i % 4), float(i % 5), slope, -slope});
    }
    curve.SetPostInfinity(2);
    return curve;
}

// Playback times at a 60 Hz frame step across several loops of the curve.
std::vector<float> MakeBenchTimes()
{
    std::vector<float> times;
    for (int i = 0; i < kCurveBenchSamples; ++i)
        times.push_back(float(i) / 60.0f);
    return times;
}

void BM_AnimationCurveEvaluateCached(benchmark::State& state)
{
    AnimationCurve curve = MakeBenchCurve();
    const std::vector<float> times = MakeBenchTimes();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
            sum += curve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurveBenchSamples);
}
BENCHMARK(BM_AnimationCurveEvaluateCached);

void BM_AnimationCurveEvaluatePlainHermite(benchmark::State& state)
{
    const AnimationCurve curve = MakeBenchCurve();
    const std::vector<float> times = MakeBenchTimes();
    const Keyframe* keys = curve.GetKeys().data();
    const float begin = keys[0].time;
    const float end = keys[kCurveBenchKeys - 1].time;
    for (auto _ : state)
    {
        float sum = 0.0f;
        int segment = 0;
        for (float t : times)
        {
            const float w = RepeatTime(t, begin, end);
            if (keys[segment].time > w)
                segment = 0;
            while (segment + 2 < kCurveBenchKeys && keys[segment + 1].time <= w)
                ++segment;
            const Keyframe& l = keys[segment];
            const Keyframe& r = keys[segment + 1];
            const float dx = r.time - l.time;
            sum += HermiteInterpolate((w - l.time) / dx, l.value, l.outSlope * dx, r.inSlope * dx, r.value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurveBenchSamples);
}
BENCHMARK(BM_AnimationCurveEvaluatePlainHermite);
} // namespace
