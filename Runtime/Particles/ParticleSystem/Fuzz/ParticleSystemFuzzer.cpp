// libFuzzer target for a particle system and its renderer: arbitrary bytes read against the two
// components' type trees through the safe reader, then a few frames simulated (stepping and, where the
// system allows, the procedural replay) and drawn as quads on the null device. It must end in the
// reader's error at worst, never in a crash, a hang or a huge allocation.
//
// Input: one mode byte (bit 0x01 reads the bytes as big-endian), two bytes giving how many of the rest
// belong to the system (little-endian), the system's bytes, then the renderer's.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes the two components
// with their defaults, and a system asking for billions of particles, into that folder (a seed corpus).

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/Fuzz/ObjectTransferFuzzing.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
struct FuzzScene
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    TypeTree systemTree;
    TypeTree rendererTree;
};

FuzzScene& Scene()
{
    static FuzzScene s_Scene;
    return s_Scene;
}

void WriteSeed(const std::string& folder, const char* name)
{
    FuzzScene& scene = Scene();
    const dynamic_array<UInt8> system = WriteObjectForFuzzing(*scene.system);
    const dynamic_array<UInt8> renderer = WriteObjectForFuzzing(*scene.renderer);
    std::vector<UInt8> input = {UInt8(system.size() & 0xFF), UInt8(system.size() >> 8)};
    input.insert(input.end(), system.begin(), system.end());
    input.insert(input.end(), renderer.begin(), renderer.end());
    WriteFuzzerSeed(folder, name, 0, input.data(), input.size());
}

// The two components with their defaults, and a system asking for two billion particles at a rate of
// 1e30 a second.
void WriteSeeds(const std::string& folder)
{
    WriteSeed(folder, "defaults");
    ParticleSimulationData& data = Scene().system->GetData();
    const int maxNumParticles = data.modules.initial.maxNumParticles;
    const float rate = data.modules.emission.rate.scalar;
    data.modules.initial.maxNumParticles = 2000000000;
    data.modules.emission.rate.scalar = 1e30f;
    WriteSeed(folder, "greedy");
    data.modules.initial.maxNumParticles = maxNumParticles;
    data.modules.emission.rate.scalar = rate;
}

int InitializeTarget(int*, char***)
{
    StartObjectModelForFuzzing();
    static NullGfxDevice s_Device;
    SetGfxDevice(&s_Device);

    FuzzScene& scene = Scene();
    GameObject& gameObject = CreateGameObject("Particles", {"Transform", "ParticleSystem"}); // which brings its renderer
    scene.system = gameObject.QueryComponent<ParticleSystem>();
    scene.renderer = gameObject.QueryComponent<ParticleSystemRenderer>();
    GenerateTypeTree(*scene.system, scene.systemTree);
    GenerateTypeTree(*scene.renderer, scene.rendererTree);
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 3 || size > 1 << 16)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const size_t split = std::min(size_t(data[1] | (data[2] << 8)), size - 3);
    dynamic_array<UInt8> systemBytes, rendererBytes;
    systemBytes.assign(data + 3, data + 3 + split);
    rendererBytes.assign(data + 3 + split, data + size);

    FuzzScene& scene = Scene();
    ParticleSystem& system = *scene.system;
    system.Stop();
    system.Clear();
    ReadObjectForFuzzing(system, scene.systemTree, systemBytes, swap);
    ReadObjectForFuzzing(*scene.renderer, scene.rendererTree, rendererBytes, swap);
    // A stored limit could ask for billions of particles; the system holds a million at most, which an
    // input would take seconds to step and draw under the sanitizers: a fuzz input gets a few hundred.
    ParticleSimulationData& simulation = system.GetData();
    simulation.modules.initial.maxNumParticles = std::min(simulation.modules.initial.maxNumParticles, 200);
    // So could a stored simulation speed: each update runs up to its 10,000 steps at any speed past about
    // 6,000, which under the sanitizers takes seconds an input. A speed of 100 still runs hundreds.
    simulation.settings.speed = std::min(simulation.settings.speed, 100.0f);
    system.AwakeFromLoad(kDidLoadFromDisk);

    ParticleStepMode frames;
    system.Play();
    for (int frame = 0; frame < 3; ++frame)
        system.UpdateSynchronously(0.05f, frames, frame == 2 && ParticleSimulation::CanUseProcedural(simulation), 0);
    system.Simulate(0.3f, true);
    ChannelAssigns channels;
    scene.renderer->Render(0, channels);
    system.Stop();
    system.Clear();
    return 0;
}

const FuzzTargetRegistration s_Registration("ParticleSystemFuzzer", InitializeTarget, TestOneInput);
} // namespace
