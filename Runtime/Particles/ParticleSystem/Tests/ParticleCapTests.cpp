// The particle cap: however many particles a system's stored maximum, its emission or a script asks
// for, it holds at most ParticleSimulation::kMaxParticleCount at once, keeps the stored maximum, and
// says so once.
#include "Runtime/Particles/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <climits>
#include <vector>

namespace
{
using ParticleSimulation::kMaxParticleCount;

const char kCapMessage[] = "holds at most 1000000 particles at once";

// The bytes the buffer's arrays hold, used or not.
size_t HeldBytes(ParticleBuffer& buffer)
{
    size_t bytes = 0;
    buffer.ForEachPresentArray([&bytes](auto& array) { bytes += array.capacity() * sizeof(*array.data()); });
    return bytes;
}

size_t CountOf(LogListenerCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class ParticleCapTest : public ParticleSystemTest
{
protected:
    // A system asking for two billion particles at a rate of 1e30 a second, loaded as from a file.
    ParticleSystem& MakeGreedySystem()
    {
        ParticleSystem& system = MakeSystem(1e30f);
        system.GetData().modules.initial.maxNumParticles = 2000000000;
        system.AwakeFromLoad(kDidLoadFromDisk);
        return system;
    }
};

TEST_F(ParticleCapTest, EveryGrowthPathStopsAtTheCapAndTheSystemSaysSoOnce)
{
    LogListenerCapture log;
    ParticleSystem& system = MakeGreedySystem();
    ParticleSimulationData& data = system.GetData();

    system.Play();
    Frame();
    EXPECT_EQ(data.particles.Count(), kMaxParticleCount) << "emission";
    EXPECT_EQ(data.modules.initial.maxNumParticles, 2000000000) << "the stored maximum is kept";

    system.Clear();
    system.EmitCount(INT_MAX);
    EXPECT_EQ(data.particles.Count(), kMaxParticleCount) << "Emit";
    ScriptParticle one{};
    one.lifetime = one.startLifetime = 1;
    system.EmitParticle(one);
    EXPECT_EQ(data.particles.Count(), kMaxParticleCount) << "Emit of one particle";

    system.Clear();
    std::vector<ScriptParticle> records(kMaxParticleCount + 5, one);
    system.SetScriptParticles(records.data(), records.size());
    EXPECT_EQ(data.particles.Count(), kMaxParticleCount) << "SetParticles";

    // The procedural history records at most as many particles as the system may hold.
    system.Clear();
    data.state.playing = true;
    data.state.stopEmitting = false;
    ParticleSimulation::Update(data, data.particles, 0.1f, ParticleStepMode(), true, 0);
    UInt64 recorded = 0;
    for (const ParticleEmissionRecord& record : data.state.emissionRecords)
        recorded += record.count;
    EXPECT_EQ(recorded, kMaxParticleCount) << "emission records";
    EXPECT_LE(data.particles.Count(), kMaxParticleCount);

    EXPECT_EQ(CountOf(log, kCapMessage), 1u);
    EXPECT_TRUE(log.Contains("Particle system 'Particles' holds at most 1000000 particles at once"));
    system.Stop();
    system.Clear();
}

// A system keeps the million particles it asks for, without a word, in memory for those particles; a
// system asking for billions holds memory for the particles it has, not for its maximum.
TEST_F(ParticleCapTest, ASystemKeepsAMillionParticlesAndItsMemoryFollowsTheParticlesAlive)
{
    LogListenerCapture log;
    ParticleSystem& system = MakeSystem(1e30f);
    system.GetData().modules.initial.maxNumParticles = 1000000;
    system.AwakeFromLoad(kDidLoadFromDisk);
    system.EmitCount(INT_MAX);
    ParticleBuffer& million = system.GetData().particles;
    EXPECT_EQ(million.Count(), 1000000u);
    EXPECT_EQ(CountOf(log, kCapMessage), 0u);
    EXPECT_LE(HeldBytes(million), million.BlockSize(1000000));
    system.Stop();
    system.Clear();

    ParticleSystem& greedy = MakeGreedySystem();
    greedy.EmitCount(10);
    EXPECT_EQ(greedy.GetData().particles.Count(), 10u);
    EXPECT_LE(HeldBytes(greedy.GetData().particles), greedy.GetData().particles.BlockSize(10));
    greedy.Clear();
}
} // namespace
