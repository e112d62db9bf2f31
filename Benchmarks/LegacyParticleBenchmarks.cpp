// The legacy particle renderer drawing 5,000 rotated billboards into the null device's buffer, against a
// plain loop that builds the same quads (view-space centre, rotated corners, colour, texture corners)
// into the same buffer. The counter reports the engine heap's bytes after the warm frames less before
// them (0: nothing kept per frame; the renderer's sort scratch and the device's buffer grow only while
// warming).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
const size_t kBillboardCount = 5000;

// Particles spread in front of the view, each turned by its own angle.
void FillBillboards(ParticleEmitter::Particles& particles)
{
    particles.resize_uninitialized(kBillboardCount);
    for (size_t i = 0; i < kBillboardCount; ++i)
    {
        const float a = float(i) * 0.001f;
        LegacyParticle& particle = particles[i];
        particle = LegacyParticle{};
        particle.position = Vector3f(std::sin(a) * 5.0f, std::cos(a * 3.0f) * 5.0f, -20.0f + std::sin(a * 7.0f));
        particle.size = 0.5f;
        particle.rotation = 0.1f + a;
        particle.energy = particle.startEnergy = 2.0f;
        particle.color = ColorRGBA32(255, 128, 64, 255);
    }
}

struct BillboardScene
{
    ScopedGameObjects objects;
    NullGfxDevice device;
    ParticleRenderer* renderer = nullptr;

    BillboardScene()
    {
        InitializeObjectModelForTests();
        GameObject& gameObject = objects.Make("Billboards").GetGameObject();
        ParticleEmitter* emitter =
            static_cast<ParticleEmitter*>(AddComponent(gameObject, ClassID(EllipsoidParticleEmitter)));
        renderer = static_cast<ParticleRenderer*>(AddComponent(gameObject, ClassID(ParticleRenderer)));
        FillBillboards(emitter->GetParticles());
    }
};

size_t TotalHeapBytes()
{
    return GetMemoryManager().GetTotalAllocatedSize();
}

void BM_LegacyParticleBillboards(benchmark::State& state)
{
    static BillboardScene* s_Scene = new BillboardScene();
    BillboardScene& scene = *s_Scene;
    SetGfxDevice(&scene.device);
    ChannelAssigns channels;
    // Warm: the device's buffer reaches its size.
    for (int i = 0; i < 3; ++i)
        scene.renderer->Render(0, channels);
    const size_t before = TotalHeapBytes();
    for (auto _ : state)
        scene.renderer->Render(0, channels);
    state.counters["heapBytesKept"] = double(TotalHeapBytes()) - double(before);
    state.SetItemsProcessed(state.iterations() * kBillboardCount);
    SetGfxDevice(nullptr);
}
BENCHMARK(BM_LegacyParticleBillboards)->Unit(benchmark::kMicrosecond);

// The bare quads: each centre into view space (identity here), the half size turned by the particle's
// angle, four vertices into the device's buffer, then the draw.
void BM_LegacyBillboardsPlainLoop(benchmark::State& state)
{
    ParticleEmitter::Particles particles(kMemParticles);
    FillBillboards(particles);
    NullGfxDevice device;
    ChannelAssigns channels;
    DynamicVBO& vbo = device.GetDynamicVBO();
    const UInt32 channelMask = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3);
    const Vector3f normal(0, 0, 1);
    const Vector2f uvs[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
    for (auto _ : state)
    {
        void* chunk = nullptr;
        const UInt32 vertexCount = UInt32(4 * kBillboardCount);
        if (!vbo.GetChunk(channelMask, vertexCount, 0, DynamicVBO::kDrawQuads, &chunk, nullptr))
            break;
        LegacyParticleVertex* out = static_cast<LegacyParticleVertex*>(chunk);
        for (size_t i = 0; i < kBillboardCount; ++i)
        {
            const LegacyParticle& particle = particles[i];
            const Vector3f& p = particle.position;
            const float h = 0.5f * particle.size;
            const float hs = h * std::sin(particle.rotation), hc = h * std::cos(particle.rotation);
            const Vector3f corners[4] = {Vector3f(p.x - hc + hs, p.y + hs + hc, p.z),
                                         Vector3f(p.x + hc + hs, p.y - hs + hc, p.z),
                                         Vector3f(p.x + hc - hs, p.y - hs - hc, p.z),
                                         Vector3f(p.x - hc - hs, p.y + hs - hc, p.z)};
            for (int c = 0; c < 4; ++c)
                out[4 * i + size_t(c)] = LegacyParticleVertex{corners[c], normal, particle.color, uvs[c]};
        }
        vbo.ReleaseChunk(vertexCount, 0);
        vbo.DrawChunk(channels);
        benchmark::DoNotOptimize(chunk);
    }
    state.SetItemsProcessed(state.iterations() * kBillboardCount);
}
BENCHMARK(BM_LegacyBillboardsPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
