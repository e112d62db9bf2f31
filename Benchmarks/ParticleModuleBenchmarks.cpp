// One simulation step of 100,000 particles through the Velocity (two curves), Force (two constants per
// axis) and Rotation (one curve) modules, against a plain structure-of-arrays loop of the same
// arithmetic written out by hand. Goal: the modules within 1.2× of the plain loop.

#include "Runtime/Particles/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/RotationModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times three particle modules against one hand-written loop fed from the same curves.
// BenchModules builds the curves and their polynomials; the first benchmark runs the modules one
// after another over a ParticleBuffer, while the second copies the polynomials into
// PlainPolynomial objects and does all three jobs per particle in a single pass. Seeds and
// lifetimes follow the same formulas on both sides, so edits to one fill must be repeated in the
// other. Lifetimes are not advanced by the plain loop, which therefore evaluates the same ages in
// each iteration.
constexpr size_t kBenchParticles = 100000;
constexpr float kBenchStep = 1.0f / 60.0f;

// Places the values a, b and c at times 0, 0.5 and 1. Three keys make two spans, the number of
// segments PlainPolynomial copies.
AnimationCurve MakeBenchKeys(float a, float b, float c)
{
    AnimationCurve curve;
    curve.GetKeys().push_back({0.0f, a, 1.0f, 1.0f});
    curve.GetKeys().push_back({0.5f, b, 0.0f, 0.0f});
    curve.GetKeys().push_back({1.0f, c, -1.0f, -1.0f});
    // The keys were pushed straight into the container that GetKeys returns, so the curve is told
    // afterwards to drop what it had cached.
    curve.InvalidateCache();
    return curve;
}

// The state, scale and keys must all be in place before the last line, which builds the
// polynomials from them.
void SetCurves(MinMaxCurve& curve, SInt16 state, float scale)
{
    curve.minMaxState = state;
    curve.scalar = scale;
    curve.maxCurve = MakeBenchKeys(1, 2, 0.5f);
    curve.minCurve = state == kMinMaxTwoScalars ? MakeBenchKeys(-1, -1, -1) : MakeBenchKeys(0, -1, 0.25f);
    if (state == kMinMaxTwoScalars)
    {
        // Keeps just the first key of each curve, which leaves the constants 1 and -1 as the two
        // ends of the range.
        curve.maxCurve.GetKeys().resize(1);
        curve.minCurve.GetKeys().resize(1);
    }
    // The plain loop copies the polynomials without checking this result, so new keys must still
    // be ones that BuildPolynomials accepts.
    curve.isOptimized = curve.BuildPolynomials(curve.scalar);
}

struct BenchModules
{
    BenchModules()
    {
        SetCurves(velocity.x, kMinMaxTwoCurves, 1.0f);
        SetCurves(velocity.y, kMinMaxTwoCurves, 2.0f);
        SetCurves(velocity.z, kMinMaxTwoCurves, 0.5f);
        SetCurves(force.x, kMinMaxTwoScalars, 1.0f);
        SetCurves(force.y, kMinMaxTwoScalars, 3.0f);
        SetCurves(force.z, kMinMaxTwoScalars, 0.5f);
        SetCurves(rotation.curve, kMinMaxCurve, 4.0f);
    }
    VelocityModule velocity;
    ForceModule force;
    RotationModule rotation;
};

void FillBenchBuffer(ParticleBuffer& buffer)
{
    // The loop below writes angularVelocity, so that array is enabled before the buffer is sized.
    buffer.EnableAngularVelocity();
    buffer.Resize(kBenchParticles);
    for (size_t i = 0; i < kBenchParticles; ++i)
    {
        buffer.position[i] = buffer.velocity[i] = buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
        buffer.rotation[i] = buffer.angularVelocity[i] = buffer.size[i] = 0.0f;
        buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        buffer.randomSeed[i] = UInt32(i) * 2654435761u;
        buffer.startLifetime[i] = 2.0f;
        // Ages cover 0 to 0.999 of the lifetime in a cycle of 1,000 particles: i = 500 has 1 s of
        // 2 s left. Remaining life stays above zero.
        buffer.lifetime[i] = 2.0f - 2.0f * float(i % 1000) / 1000.0f;
    }
}

void BM_ParticleModulesStep(benchmark::State& state)
{
    BenchModules modules;
    ParticleBuffer buffer;
    FillBenchBuffer(buffer);
    const ParticleSystemSettings settings;
    const ParticleSystemRuntimeState runtime;
    for (auto _ : state)
    {
        modules.velocity.Update(settings, runtime, buffer, 0, kBenchParticles);
        modules.force.Update(settings, runtime, buffer, 0, kBenchParticles, kBenchStep);
        modules.rotation.Update(buffer, 0, kBenchParticles);
        benchmark::DoNotOptimize(buffer.velocity.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchParticles);
}
BENCHMARK(BM_ParticleModulesStep)->Unit(benchmark::kMicrosecond);

// The same arithmetic over plain arrays: per-particle age, three salted randoms per module, the
// two-segment polynomials evaluated inline.
struct PlainPolynomial
{
    float c0[4], c1[4], split;
    explicit PlainPolynomial(const OptimizedPolynomialCurve& p)
        : c0{p.segments[0].a, p.segments[0].b, p.segments[0].c, p.segments[0].d},
          c1{p.segments[1].a, p.segments[1].b, p.segments[1].c, p.segments[1].d}, split(p.timeValue)
    {
    }
    // Picks the segment, then evaluates its cubic by Horner's rule. The second segment is
    // expressed in time since the split: with a split at 0.5, t = 0.75 evaluates c1 at 0.25. A t
    // equal to the split uses the first segment, and t is not clamped.
    float operator()(float t) const
    {
        const float* c = t > split ? c1 : c0;
        const float u = t > split ? t - split : t;
        return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
    }
};

void BM_ParticleModulesPlainLoop(benchmark::State& state)
{
    const BenchModules modules;
    const MinMaxCurve* velocityCurves[3] = {&modules.velocity.x, &modules.velocity.y, &modules.velocity.z};
    const MinMaxCurve* forceCurves[3] = {&modules.force.x, &modules.force.y, &modules.force.z};
    std::vector<PlainPolynomial> vMax, vMin, fMax, fMin;
    for (int a = 0; a < 3; ++a)
    {
        vMax.emplace_back(velocityCurves[a]->maxPolynomial);
        vMin.emplace_back(velocityCurves[a]->minPolynomial);
        fMax.emplace_back(forceCurves[a]->maxPolynomial);
        fMin.emplace_back(forceCurves[a]->minPolynomial);
    }
    const PlainPolynomial spin(modules.rotation.curve.maxPolynomial);
    std::vector<float> animated(kBenchParticles * 3, 0.0f), velocity(kBenchParticles * 3, 0.0f);
    std::vector<float> angular(kBenchParticles, 0.0f), lifetime(kBenchParticles), startLifetime(kBenchParticles, 2.0f);
    std::vector<UInt32> seeds(kBenchParticles);
    for (size_t i = 0; i < kBenchParticles; ++i)
    {
        seeds[i] = UInt32(i) * 2654435761u;
        lifetime[i] = 2.0f - 2.0f * float(i % 1000) / 1000.0f;
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBenchParticles; ++i)
        {
            // Fraction of life already spent; startLifetime is 2 throughout, so the division is by
            // a nonzero value.
            const float t = (startLifetime[i] - lifetime[i]) / startLifetime[i];
            const Vector3f rv = ParticleRandom3(seeds[i], kParticleSaltVelocity);
            // Same seed but another salt, so the force draw is separate from the velocity draw.
            // Both repeat exactly in the next iteration.
            const Vector3f rf = ParticleRandom3(seeds[i], kParticleSaltForce);
            for (int a = 0; a < 3; ++a)
            {
                // Blends per axis: a random of 1 gives the maximum curve and 0 the minimum. Values
                // 2 and -2 with a random of 0.75 give 1.
                animated[i * 3 + size_t(a)] += vMax[size_t(a)](t) * rv[a] + vMin[size_t(a)](t) * (1.0f - rv[a]);
                // The force is an acceleration and is scaled by the step; the velocity and
                // rotation sums are not, just as their modules receive no step.
                velocity[i * 3 + size_t(a)] +=
                    (fMax[size_t(a)](t) * rf[a] + fMin[size_t(a)](t) * (1.0f - rf[a])) * kBenchStep;
            }
            angular[i] += spin(t);
        }
        benchmark::DoNotOptimize(velocity.data());
    }
    // Counts particles, not steps, so both benchmarks report a comparable rate.
    state.SetItemsProcessed(state.iterations() * kBenchParticles);
}
BENCHMARK(BM_ParticleModulesPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
