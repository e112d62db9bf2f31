// One frame of a 10,000-particle system: the simulation step, sorting by camera distance and the
// billboard quads written into the null device's vertex buffer, against a plain loop that produces the
// same quads from a structure of arrays (move, age, sort by depth, four corners each).

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Particles/ParticleSystem/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Times two routes from moving particles to finished quads. The first benchmark fills one
// ParticleSimulationData, then each iteration steps it, sorts its buffer, computes colours and
// sizes into borrowed arrays and hands everything to a NullGfxDevice. The second keeps arrays of
// its own and writes ParticleQuadVertex records straight into a vector. Both carry their particles
// over from one iteration to the next, so an iteration is the following frame and not a repeat of
// the first. The long-lived arrays are allocated and filled before the timed loops start.
constexpr size_t kFrameParticles = 10000;
constexpr float kFrameStep = 1.0f / 60.0f;

// A steady system: 10,000 particles of 10 s lifetime, 1,000 born a second.
void FillFrameSystem(ParticleSimulationData& system)
{
    ParticleSystemModules& modules = system.modules;
    modules.shape.enabled = false;
    modules.emission.rate.scalar = 1000.0f;
    modules.initial.startLifetime.scalar = 10.0f;
    modules.initial.startSpeed.scalar = 2.0f;
    // The same number sizes the colour and size arrays in BM_ParticleFrame, which are passed on
    // with it as their capacity, so raise them together.
    modules.initial.maxNumParticles = int(kFrameParticles);
    system.settings.randomSeed = 5;
    // Takes the settings as an argument, so the random seed has to be stored in them first.
    modules.initial.AwakeFromLoad(system.settings);
    system.state.playing = true;
    system.state.stopped = false;
    ParticleBuffer& buffer = system.particles;
    buffer.Resize(kFrameParticles);
    for (size_t i = 0; i < kFrameParticles; ++i)
    {
        const float a = float(i) * 0.001f;
        buffer.position[i] = Vector3f(std::sin(a) * 5.0f, std::cos(a * 3.0f) * 5.0f, -20.0f + std::sin(a * 7.0f));
        buffer.velocity[i] = Vector3f(0.1f, 0.2f, 0.3f);
        buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
        buffer.rotation[i] = a;
        buffer.size[i] = 1.0f;
        buffer.color[i] = ColorRGBA32(255, 128, 64, 255);
        // Unsigned multiplication wraps, and because the multiplier is odd, different indices
        // still get different seeds.
        buffer.randomSeed[i] = UInt32(i) * 2654435761u;
        buffer.startLifetime[i] = 10.0f;
        // Spreads the remaining life from 10 s down to 1.001 s (i = 8999), so particles run out at
        // different frames and none starts out expired. From i = 9000 the ages repeat from zero.
        buffer.lifetime[i] = 10.0f - float(i % 9000) * 0.001f;
    }
}

void BM_ParticleFrame(benchmark::State& state)
{
    ParticleSimulationData system;
    FillFrameSystem(system);
    NullGfxDevice device;
    ChannelAssigns channels;
    std::vector<ColorRGBA32> colors(kFrameParticles);
    std::vector<float> sizes(kFrameParticles);
    ParticleQuadParameters parameters;
    parameters.modelView.SetIdentity();
    parameters.viewToWorld.SetIdentity();
    parameters.sizeBias = 1e30f;
    const ParticleStepMode frames;
    for (auto _ : state)
    {
        ParticleSimulation::Update(system, system.particles, kFrameStep, frames, false, 0);
        // Comes before ComputeRenderData, because DrawQuads reads the computed arrays beside this
        // same buffer; arrays computed earlier would follow the order before the sort.
        SortParticles(parameters.modelView, system.particles, kParticleSortByDistance);
        ParticleRenderData data;
        data.colors = colors.data();
        data.sizes = sizes.data();
        data.capacity = kFrameParticles;
        // The count is read again here, after the step, because births and deaths can change it
        // within a frame.
        ComputeRenderData(system.modules, system.particles, data, 0, system.particles.Count(), false);
        DrawQuads(device, parameters, system.particles, data, channels);
        benchmark::DoNotOptimize(system.particles.position[0]);
    }
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

// The same frame written out by hand: move and age, sort by depth, four corners a particle.
void BM_ParticleFramePlainLoop(benchmark::State& state)
{
    std::vector<Vector3f> position(kFrameParticles), velocity(kFrameParticles, Vector3f(0.1f, 0.2f, 0.3f));
    std::vector<float> lifetime(kFrameParticles, 10.0f), rotation(kFrameParticles), size(kFrameParticles, 1.0f);
    std::vector<ColorRGBA32> color(kFrameParticles, ColorRGBA32(255, 128, 64, 255));
    for (size_t i = 0; i < kFrameParticles; ++i)
    {
        const float a = float(i) * 0.001f;
        position[i] = Vector3f(std::sin(a) * 5.0f, std::cos(a * 3.0f) * 5.0f, -20.0f + std::sin(a * 7.0f));
        rotation[i] = a;
    }
    struct Key
    {
        int depth;
        UInt32 index;
    };
    std::vector<Key> keys(kFrameParticles);
    std::vector<ParticleQuadVertex> quads(4 * kFrameParticles);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kFrameParticles; ++i)
        {
            // Nothing is removed or born here, so the count stays fixed; lifetimes simply run
            // below zero after about 600 iterations, and no later step reads them.
            lifetime[i] -= kFrameStep;
            position[i] += velocity[i] * kFrameStep;
            // Turns depth into an integer key in steps of 1/40000 unit: z = -20 gives -800000.
            // Keys are rebuilt in index order, so the sort never starts from the previous frame's
            // result.
            keys[i] = Key{int(40000.0f * position[i].z), UInt32(i)};
        }
        // Ascending z puts the most negative depth first, which is back to front for a view
        // looking down the negative z axis. Equal keys may land in either order.
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.depth < b.depth; });
        for (size_t k = 0; k < kFrameParticles; ++k)
        {
            const size_t i = keys[k].index;
            const float h = 0.5f * size[i];
            const float s = std::sin(rotation[i]), co = std::cos(rotation[i]);
            // Two half-diagonals of the rotated square, before scaling by h. With rotation 0 and
            // size 1, d0 is (-1, 1) and d1 is (1, 1), so the corners lie at (-0.5, 0.5), (0.5,
            // 0.5), (0.5, -0.5) and (-0.5, -0.5) from the centre.
            const Vector3f d0(s - co, s + co, 0.0f), d1(s + co, co - s, 0.0f);
            const Vector3f corners[4] = {position[i] + h * d0, position[i] + h * d1, position[i] - h * d0,
                                         position[i] - h * d1};
            for (int c = 0; c < 4; ++c)
            {
                ParticleQuadVertex& v = quads[4 * k + c];
                v.position = corners[c];
                v.normal = Vector3f(0, 0, 1);
                v.color = color[i];
                // Follows the corner order above: (0, 1), (1, 1), (1, 0), (0, 0). Reordering the
                // corners means changing these tests too.
                v.uv = Vector2f(float(c == 1 || c == 2), float(c < 2));
                v.nextFrame = Vector4f(v.uv.x, v.uv.y, 0.0f, 0.0f);
            }
        }
        benchmark::DoNotOptimize(quads.data());
    }
}
BENCHMARK(BM_ParticleFramePlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
