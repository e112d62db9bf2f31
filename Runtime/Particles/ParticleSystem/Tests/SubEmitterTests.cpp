// Sub-emitters: the handles, birth emission within the sub-system's delay and duration, death
// emission, and the bounded event buffer of a frame.
#include "Runtime/Particles/ParticleSystem/Tests/ParticleSystemTestSupport.h"

namespace
{
// Plays parent particle systems and reads the particle count of a linked sub system to tell how
// much it was made to emit. A test builds a parent whose single burst gives resting particles of
// known lifetime, puts a quiet system in a slot of the parent's sub module, plays only the parent
// and steps time. Slots 0 and 1 serve births here, slot 4 deaths. Sub particles live 100 s, far
// longer than a test runs, so their count is a running total. Tests that play a parent finish with
// StopAll.
class SubEmitterTest : public ParticleSystemTest
{
protected:
    // A stopped system that emits nothing by itself.
    ParticleSystem& MakeQuietSystem()
    {
        ParticleSystem& system = MakeSystem(0);
        system.Stop();
        system.Clear();
        return system;
    }
    // A parent whose one burst at time 0 gives `count` resting particles of the given lifetime.
    ParticleSystem& MakeParent(int count, float lifetime)
    {
        ParticleSystem& parent = MakeQuietSystem();
        ParticleSimulationData& data = parent.GetData();
        data.modules.emission.m_BurstCount = 1;
        data.modules.emission.cnt[0] = UInt16(count);
        data.modules.initial.startLifetime.scalar = lifetime;
        data.modules.initial.startSpeed.scalar = 0;
        // Far above the largest burst used here (3000), so the parent's own maximum never cuts the
        // number of births or deaths a test counts on.
        data.modules.initial.maxNumParticles = 100000;
        data.modules.sub.enabled = true;
        return parent;
    }
    void StopAll(std::initializer_list<ParticleSystem*> systems)
    {
        for (ParticleSystem* system : systems)
        {
            // Playing a parent marks its sub system as a sub-emitter, as the birth test checks.
            // The mark comes off first, so that Stop and Clear meet an ordinary system.
            system->GetData().state.isSubEmitter = false;
            system->Stop();
            system->Clear();
        }
    }
};

TEST_F(SubEmitterTest, HandlesResolvePackedAndSkipDestroyedSystems)
{
    ParticleSystem& parent = MakeQuietSystem();
    ParticleSystem& sub = MakeQuietSystem();
    ParticleSystem& gone = MakeQuietSystem();
    SubModule& module = parent.GetData().modules.sub;
    module.handles[1] = &sub;   // the second birth handle only
    module.handles[4] = &gone;  // a death handle
    ParticleSystem* systems[6];
    // The one birth system sits in slot 1 yet must come out at index 0: empty slots leave no gaps
    // in the result.
    EXPECT_EQ(module.GetSubEmitters(kSubEmitterBirth, systems), 1);
    EXPECT_EQ(systems[0], &sub);
    EXPECT_EQ(module.CountSubEmitters(kSubEmitterBirth), 1);
    // Without a type, birth and death slots are gathered together: sub and gone.
    EXPECT_EQ(module.GetSubEmitters(systems), 2);
    DestroyObjectHighLevel(&gone.GetGameObject());
    // The test does not reset slot 4 itself. A handle whose system is destroyed has to stop
    // counting on its own.
    EXPECT_EQ(module.CountSubEmitters(kSubEmitterDeath), 0);
    EXPECT_EQ(module.GetSubEmitters(systems), 1);
}

TEST_F(SubEmitterTest, BirthEmissionCoversTheSubSystemsDelayAndDuration)
{
    ParticleSystem& parent = MakeParent(1, 100.0f);
    ParticleSystem& sub = MakeQuietSystem();
    ParticleSimulationData& subData = sub.GetData();
    subData.settings.looping = false;
    subData.settings.startDelay = 1.0f;
    subData.settings.lengthInSec = 2.0f;
    subData.modules.emission.rate.scalar = 10.0f;
    subData.modules.initial.startLifetime.scalar = 100.0f;
    parent.GetData().modules.sub.handles[0] = &sub;
    parent.Play();
    auto runUntil = [&](float seconds)
    {
        // The time is absolute, so calls must use rising values. The small tolerance keeps
        // rounding in the summed frame times from adding an extra frame.
        while (parent.GetData().state.time + 1e-4f < seconds)
            Frame();
    };
    runUntil(0.9f);
    EXPECT_EQ(subData.particles.Count(), 0u);
    EXPECT_TRUE(subData.state.isSubEmitter);
    runUntil(2.0f);
    // The parent particle is born at time 0, so the sub emits from 1 s to 3 s. At 2 s that is 1 s
    // at 10 per second, about 10 particles; by 3.5 s the full 2 s have given about 20.
    EXPECT_NEAR(double(subData.particles.Count()), 10.0, 1.0);
    runUntil(3.5f);
    EXPECT_NEAR(double(subData.particles.Count()), 20.0, 1.0);
    const size_t atEnd = subData.particles.Count();
    runUntil(4.5f);
    EXPECT_EQ(subData.particles.Count(), atEnd);
    // Play on a sub-emitter does nothing of its own.
    EXPECT_TRUE(sub.IsPlaying());
    StopAll({&parent, &sub});
}

TEST_F(SubEmitterTest, DyingParticlesFireDeathSubEmittersWithinTheEventBuffer)
{
    ParticleSystem& parent = MakeParent(3, 0.05f);
    ParticleSystem& sub = MakeQuietSystem();
    ParticleSimulationData& subData = sub.GetData();
    subData.modules.emission.m_BurstCount = 1;
    subData.modules.emission.cnt[0] = 2; // two at every death
    subData.modules.initial.startLifetime.scalar = 100.0f;
    subData.modules.initial.maxNumParticles = 100000;
    parent.GetData().modules.sub.handles[4] = &sub;
    parent.Play();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(parent.GetData().particles.Count(), 0u);
    // Three deaths times a burst of two.
    EXPECT_EQ(subData.particles.Count(), 6u);
    StopAll({&parent, &sub});

    // 3000 deaths in one frame: at most 1,024 events, the rest dropped, and the buffer did not grow.
    ParticleSystem& many = MakeParent(3000, 0.05f);
    ParticleSystem& catcher = MakeQuietSystem();
    catcher.GetData().modules.emission.m_BurstCount = 1;
    // One particle for a death makes the catcher's count equal to the number of events that got
    // through. Its maximum of 100000 keeps that count from being limited by anything but the event
    // buffer.
    catcher.GetData().modules.emission.cnt[0] = 1;
    catcher.GetData().modules.initial.startLifetime.scalar = 100.0f;
    catcher.GetData().modules.initial.maxNumParticles = 100000;
    many.GetData().modules.sub.handles[4] = &catcher;
    many.Play();
    Frame(); // born
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(many.GetData().particles.Count(), 0u);
    EXPECT_EQ(catcher.GetData().particles.Count(), 1024u);
    StopAll({&many, &catcher});
}
} // namespace

namespace
{
TEST_F(SubEmitterTest, DeathsOfASynchronousUpdateFillThePendingBufferOnlyUpToTheMaximum)
{
    // Three deaths a loop of 0.1 s, each asking for two particles of a sub-emitter that may hold four.
    ParticleSystem& parent = MakeParent(3, 0.05f);
    parent.GetData().settings.lengthInSec = 0.1f;
    ParticleSystem& sub = MakeQuietSystem();
    ParticleSimulationData& subData = sub.GetData();
    subData.modules.emission.m_BurstCount = 1;
    subData.modules.emission.cnt[0] = 2;
    subData.modules.initial.startLifetime.scalar = 100.0f;
    subData.modules.initial.maxNumParticles = 4;
    parent.GetData().modules.sub.handles[4] = &sub;
    parent.Play();
    for (int frame = 0; frame < 20; ++frame)
    {
        parent.UpdateSynchronously(0.02f, ParticleStepMode(), false, 0);
        // Checked between the two updates, while particles asked for by the parent's deaths may
        // still wait in pending. One loop asks for 3 × 2 = 6, so the limit of 4 must already count
        // waiting particles together with living ones.
        EXPECT_LE(subData.particles.Count() + subData.pending.Count(), 4u) << "frame " << frame;
        // The sub-emitter's own update comes after the parent's, so that pending particles can
        // become living ones before the next frame's deaths.
        sub.UpdateSynchronously(0.02f, ParticleStepMode(), false, 0);
    }
    EXPECT_EQ(subData.particles.Count(), 4u);
    StopAll({&parent, &sub});
}

TEST_F(SubEmitterTest, SubEmitterLifetimesAddUpAndCirclesEnd)
{
    ParticleSystem& a = MakeQuietSystem();
    ParticleSystem& b = MakeQuietSystem();
    ParticleSystem& c = MakeQuietSystem();
    a.GetData().modules.initial.startLifetime.scalar = 1;
    b.GetData().modules.initial.startLifetime.scalar = 2;
    c.GetData().modules.initial.startLifetime.scalar = 3;
    a.GetData().modules.sub.handles[0] = &b;
    b.GetData().modules.sub.handles[4] = &c;
    // The chain runs a, b, c through a birth and a death slot: 1, then 2 for b and 3 for c, makes
    // 6.
    EXPECT_EQ(ParticleSimulation::MaxSubEmitterLifetime(a.GetData(), 1.0f), 6.0f);
    // c drives a again: the circle is walked once.
    c.GetData().modules.sub.handles[2] = &a;
    EXPECT_EQ(ParticleSimulation::MaxSubEmitterLifetime(a.GetData(), 1.0f), 6.0f);
    // With no sub-emitter in its slots a system yields 0, even though 1 is passed in.
    EXPECT_EQ(ParticleSimulation::MaxSubEmitterLifetime(MakeQuietSystem().GetData(), 1.0f), 0.0f);
}
} // namespace
