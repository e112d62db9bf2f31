// One particle system's simulation: steps, emission into the limit, the end of a non-looping system,
// the place of new particles within their birth step, the procedural replay and the bounds.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleTestSupport.h"

#include <cmath>

namespace
{
using namespace ParticleSimulation;

// Drives ParticleSimulation::Update directly on a ParticleSimulationData held by the test, with no
// component around it, and checks the particles against closed formulas. A test takes a quiet
// system, switches on only the modules it is about, steps it and reads the buffer and the state.
// Each Update carries on from the time, particles and emission state the last one left, so the
// order of calls matters. The procedural tests pass true to Update, take gravity from the physics
// manager and also check that the bounds hold the particles.
bool Holds(const MinMaxAABB& box, const Vector3f& p)
{
    return AABB(box).IsInside(p);
}

// Default-constructed and shared by the Update calls here, so they all cut frames by the step
// mode's own defaults.
const ParticleStepMode kFrameSteps;

// A playing system that emits nothing on its own and whose modules do not move particles.
void MakeQuiet(ParticleSimulationData& system)
{
    // Tests that want particles switch emission on again after this call and set their own rate or
    // bursts.
    system.modules.emission.enabled = false;
    system.modules.shape.enabled = false;
    system.modules.initial.AwakeFromLoad(system.settings);
    // The flags are set by hand because no component's Play is there to do it.
    system.state.playing = true;
    system.state.stopped = false;
}

// One resting particle of long life at the origin.
void AddRestingParticle(ParticleBuffer& buffer)
{
    // FillAged spreads ages over the particles it makes, so a single one has its full 100 s left
    // and outlives the short frames of these tests.
    FillAged(buffer, 1, 100.0f);
}

TEST(ParticleSimulation, FrameIsCutIntoStepsOfAtMost30ms)
{
    // A constant force of 10 along x: after n equal steps of a frame T the particle has moved
    // 10 T² (n + 1) / (2 n), which tells the number of steps.
    struct Case
    {
        float dt;
        int steps;
    };
    // Two steps of 0.03 cover only 0.06, so 0.07 needs three; 0.03 is exactly the limit and stays
    // whole; 0.0301 is just past it and is cut in two.
    for (const Case& c : {Case{0.07f, 3}, Case{0.03f, 1}, Case{0.0301f, 2}})
    {
        ParticleSimulationData system;
        MakeQuiet(system);
        system.modules.force.enabled = true;
        system.modules.force.x.scalar = 10;
        system.modules.force.y.scalar = system.modules.force.z.scalar = 0;
        AddRestingParticle(system.particles);
        Update(system, system.particles, c.dt, kFrameSteps, false, 0);
        // Each step adds to the velocity before it moves the particle, which gives the (n + 1) /
        // (2 n). For 0.07 and three steps this is 0.049 * 4 / 6 = 0.03267; two steps would give
        // 0.03675, far outside the tolerance.
        const float expected = 10.0f * c.dt * c.dt * float(c.steps + 1) / float(2 * c.steps);
        EXPECT_NEAR(system.particles.position[0].x, expected, 1e-6f) << c.dt;
        EXPECT_NEAR(system.state.time, c.dt, 1e-6f) << c.dt;
    }
}

TEST(ParticleSimulation, NoTimeForZeroNaNOrInfiniteSpeed)
{
    // A negative speed is held to the same rule as the others: the frame passes no time, and a
    // particle moving at 1 stays at the origin instead of reaching x = 0.1.
    for (float speed : {0.0f, std::nanf(""), INFINITY, -1.0f})
    {
        ParticleSimulationData system;
        MakeQuiet(system);
        system.settings.speed = speed;
        AddRestingParticle(system.particles);
        system.particles.velocity[0] = Vector3f(1, 0, 0);
        Update(system, system.particles, 0.1f, kFrameSteps, false, 7);
        EXPECT_EQ(system.state.time, 0.0f) << speed;
        EXPECT_EQ(system.particles.position[0], Vector3f(0, 0, 0)) << speed;
        // The budget handed to Update is found in the state even when no time was simulated.
        EXPECT_EQ(system.state.worldCollisionBudget, 7);
    }
}

TEST(ParticleSimulation, AHugeFrameTakesLongerStepsInsteadOfHanging)
{
    ParticleSimulationData system;
    MakeQuiet(system);
    // Without looping, and with a length ten times the frame, time neither wraps nor reaches the
    // end, so it can be compared with the frame itself.
    system.settings.looping = false;
    system.settings.lengthInSec = 1e6f;
    AddRestingParticle(system.particles);
    // Both lifetimes are raised together, so the particle keeps an age of zero and outlives the
    // 1e5 s frame. At 30 ms a step that frame would take over three million steps.
    system.particles.lifetime[0] = system.particles.startLifetime[0] = 1e8f;
    system.particles.velocity[0] = Vector3f(1, 0, 0);
    Update(system, system.particles, 1e5f, kFrameSteps, false, 0);
    EXPECT_NEAR(system.state.time, 1e5f, 1.0f);
    EXPECT_NEAR(system.particles.position[0].x, 1e5f, 1.0f);
}

TEST(ParticleSimulation, EmissionStopsAtTheParticleLimit)
{
    ParticleSimulationData system;
    MakeQuiet(system);
    system.modules.emission.enabled = true;
    // 1000 a second for 0.02 s asks for 20 particles, four times the limit set below.
    system.modules.emission.rate.scalar = 1000;
    system.modules.initial.maxNumParticles = 5;
    Update(system, system.particles, 0.02f, kFrameSteps, false, 0);
    EXPECT_EQ(system.particles.Count(), 5u);
    // The seed tells one particle from another, so an unchanged seed in slot 0 shows that the full
    // buffer was kept and not refilled with new particles.
    const UInt32 firstSeed = system.particles.randomSeed[0];
    Update(system, system.particles, 0.02f, kFrameSteps, false, 0);
    EXPECT_EQ(system.particles.Count(), 5u);
    EXPECT_EQ(system.particles.randomSeed[0], firstSeed); // the existing particles stay
    // A lowered limit cuts the buffer at the next emission.
    system.modules.initial.maxNumParticles = 3;
    Update(system, system.particles, 0.02f, kFrameSteps, false, 0);
    EXPECT_EQ(system.particles.Count(), 3u);
}

TEST(ParticleSimulation, ANonLoopingSystemStopsAtItsLengthWithoutEmittingInThatStep)
{
    ParticleSimulationData system;
    MakeQuiet(system);
    system.settings.looping = false;
    system.settings.lengthInSec = 0.1f;
    system.modules.emission.enabled = true;
    // With no rate, the burst is the only source, so an empty buffer at the end proves that it did
    // not fire.
    system.modules.emission.rate.scalar = 0;
    system.modules.emission.m_BurstCount = 1;
    system.modules.emission.time[0] = 0.1f; // a burst at the very end
    system.modules.emission.cnt[0] = 3;
    Update(system, system.particles, 0.09f, kFrameSteps, false, 0);
    EXPECT_FALSE(system.state.stopped);
    // 0.09 + 0.05 would be 0.14; time is cut to the length itself, which is why it is compared
    // exactly below.
    Update(system, system.particles, 0.05f, kFrameSteps, false, 0);
    EXPECT_TRUE(system.state.stopped);
    EXPECT_TRUE(system.state.stopEmitting);
    EXPECT_EQ(system.state.time, 0.1f);
    EXPECT_EQ(system.particles.Count(), 0u);
}

TEST(ParticleSimulation, BurstParticlesStartAtTheEndOfTheirStepAndRateParticlesWithin)
{
    ParticleSimulationData system;
    MakeQuiet(system);
    system.modules.emission.enabled = true;
    system.modules.emission.rate.scalar = 0;
    system.modules.emission.m_BurstCount = 1;
    system.modules.emission.cnt[0] = 2;
    system.modules.initial.startSpeed.scalar = 5;
    Update(system, system.particles, 0.02f, kFrameSteps, false, 0);
    ASSERT_EQ(system.particles.Count(), 2u);
    // Compared without tolerance: a burst particle has lived none of its birth step, so it has
    // neither moved nor aged. The next step moves it by 5 * 0.02 = 0.1.
    EXPECT_EQ(system.particles.position[0], Vector3f(0, 0, 0));
    EXPECT_EQ(system.particles.lifetime[0], system.particles.startLifetime[0]);
    Update(system, system.particles, 0.02f, kFrameSteps, false, 0);
    EXPECT_NEAR(system.particles.position[0].z, 0.1f, 1e-6f);

    // Rate particles have lived part of their birth step: between none and all of it.
    ParticleSimulationData rate;
    MakeQuiet(rate);
    rate.modules.emission.enabled = true;
    rate.modules.emission.rate.scalar = 200;
    rate.modules.initial.startSpeed.scalar = 5;
    Update(rate, rate.particles, 0.02f, kFrameSteps, false, 0);
    // Keeps the loop below from passing on an empty buffer; 200 a second over 0.02 s is about 4
    // particles.
    ASSERT_GT(rate.particles.Count(), 0u);
    for (size_t i = 0; i < rate.particles.Count(); ++i)
    {
        const float age = rate.particles.startLifetime[i] - rate.particles.lifetime[i];
        EXPECT_GE(age, 0.0f);
        EXPECT_LE(age, 0.02f + 1e-6f);
        EXPECT_NEAR(rate.particles.position[i].z, 5.0f * age, 1e-5f);
    }
}

TEST(ParticleSimulation, ParticlesShorterLivedThanTheirBirthStepAreNeverSeen)
{
    ParticleSimulationData system;
    MakeQuiet(system);
    system.modules.emission.enabled = true;
    system.modules.emission.rate.scalar = 1000;
    system.modules.initial.startLifetime.scalar = 0.001f; // below the step
    Update(system, system.particles, 0.03f, kFrameSteps, false, 0);
    // Of about 30 births, only those in the last millisecond of the step can still live, so the
    // buffer may well be empty. Whatever is left must not have a negative lifetime.
    for (size_t i = 0; i < system.particles.Count(); ++i)
        EXPECT_GE(system.particles.lifetime[i], 0.0f);
}

// Adds nothing to PhysicsTest but a name of its own; the tests need its physics manager to set
// gravity.
class ParticleProcedural : public PhysicsTest
{
};

TEST_F(ParticleProcedural, ParticlesSitWhereAgeSpeedAndGravityPutThem)
{
    Manager().SetGravity(Vector3f(0, -9.81f, 0));
    ParticleSimulationData system;
    MakeQuiet(system);
    system.modules.emission.enabled = true;
    system.modules.emission.rate.scalar = 50;
    system.modules.initial.startLifetime.scalar = 2;
    system.modules.initial.startSpeed.scalar = 3;
    system.modules.initial.gravityModifier = 1;
    // Ends the test at once if the setup does not qualify for the procedural replay that the true
    // in Update asks for.
    ASSERT_TRUE(ComputeSupportsProcedural(system));
    for (int frame = 0; frame < 90; ++frame)
        Update(system, system.particles, 1.0f / 60.0f, kFrameSteps, true, 0);
    const ParticleBuffer& buffer = system.particles;
    ASSERT_GT(buffer.Count(), 70u); // 1.5 s at 50 a second, none dead yet
    for (size_t i = 0; i < buffer.Count(); ++i)
    {
        // The age alone gives the place: at a = 1 the particle is at z = 3 and y = -4.905.
        const float a = buffer.startLifetime[i] - buffer.lifetime[i];
        EXPECT_NEAR(buffer.position[i].z, 3.0f * a, 1e-4f) << i;
        EXPECT_NEAR(buffer.position[i].y, -0.5f * 9.81f * a * a, 1e-4f) << i;
        EXPECT_TRUE(Holds(system.state.bounds, buffer.position[i])) << i;
    }
    EXPECT_LE(system.state.emissionRecords.size(), 100u); // dead emissions are dropped
}

TEST(ParticleBounds, EmptyIsZeroAndThePadFollowsTheSizeModules)
{
    ParticleSimulationData system;
    MakeQuiet(system);
    UpdateBounds(system);
    EXPECT_EQ(system.state.bounds.GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(system.state.bounds.GetMax(), Vector3f(0, 0, 0));

    // Size module at 2, start size 1: padded by 1.42 around the particles.
    system.state.proceduralInvalid = true;
    system.modules.size.enabled = true;
    system.modules.size.curve.scalar = 2;
    AddRestingParticle(system.particles);
    system.particles.position[0] = Vector3f(1, 2, 3);
    UpdateBounds(system);
    // The pad is the size 2 times 0.71, just over half the diagonal of a unit square (0.7071), so
    // a quad turned any way about its centre still fits.
    EXPECT_NEAR(system.state.bounds.GetMin().x, 1.0f - 1.42f, 1e-6f);
    EXPECT_NEAR(system.state.bounds.GetMax().z, 3.0f + 1.42f, 1e-6f);

    // Stretched particles reach back along their velocity.
    system.modules.size.enabled = false;
    system.stretch = ParticleStretch{true, 2.0f, 0.5f};
    system.particles.velocity[0] = Vector3f(0, 0, 4);
    UpdateBounds(system);
    // At speed 4 the reach is 4 * (2 / 4 + 0.5) = 4, so the lower end is 3 - 4 - 0.71 = -1.71.
    EXPECT_NEAR(system.state.bounds.GetMin().z, 3.0f - 4.0f * (2.0f * 1.0f / 4.0f + 0.5f) - 0.71f, 1e-5f);
}

TEST_F(ParticleProcedural, ProceduralBoundsHoldEveryParticleOfRandomSetups)
{
    Manager().SetGravity(Vector3f(0, -9.81f, 0));
    // The fixed seed makes a failing setup number come up again in the next run.
    TestRandom random(42);
    for (int setup = 0; setup < 200; ++setup)
    {
        ParticleSimulationData system;
        MakeQuiet(system);
        ParticleSystemModules& m = system.modules;
        m.emission.enabled = true;
        m.emission.rate.scalar = 20 + 80 * random.Next(0, 1);
        m.shape.enabled = random.Next(0, 1) < 0.5f;
        m.shape.type = int(random.Next(0, 1) * 6);
        m.initial.startLifetime.scalar = 0.2f + random.Next(0, 1);
        m.initial.startSpeed.minMaxState = kMinMaxTwoScalars;
        m.initial.startSpeed.minCurve = MakeCurve({{0, -2 + 4 * random.Next(0, 1), 0}});
        m.initial.startSpeed.maxCurve = MakeCurve({{0, -2 + 4 * random.Next(0, 1), 0}});
        // The curves were replaced by hand, so their polynomials are built anew and the flag
        // follows the result.
        m.initial.startSpeed.isOptimized = m.initial.startSpeed.BuildPolynomials(1);
        m.initial.gravityModifier = random.Next(0, 1) - 0.5f;
        m.velocity.enabled = random.Next(0, 1) < 0.5f;
        m.velocity.x.scalar = 4 * random.Next(0, 1) - 2;
        m.force.enabled = random.Next(0, 1) < 0.5f;
        m.force.y.scalar = 4 * random.Next(0, 1) - 2;
        // Called after the fields are set, so the modules wake with the values of this setup.
        m.initial.AwakeFromLoad(system.settings);
        m.shape.AwakeFromLoad(nullptr, system.settings);
        ASSERT_TRUE(ComputeSupportsProcedural(system));
        // 40 frames are 1.33 s, longer than the longest lifetime of 1.2 s, so the first particles
        // have died and been replaced when the bounds are checked.
        for (int frame = 0; frame < 40; ++frame)
            Update(system, system.particles, 1.0f / 30.0f, kFrameSteps, true, 0);
        for (size_t i = 0; i < system.particles.Count(); ++i)
            ASSERT_TRUE(Holds(system.state.bounds, system.particles.position[i]))
                << "setup " << setup << " particle " << i;
    }
}
} // namespace
