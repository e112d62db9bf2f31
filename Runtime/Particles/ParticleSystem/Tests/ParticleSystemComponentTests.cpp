// The particle system component: play, stop, pause, clear and IsAlive, the active list, the frame road
// on the job workers and the world-collision budget.
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cmath>

#include <vector>

namespace
{
// Runs whole particle systems through the fixture's frames of 0.02 s and checks what their calls
// do to state, particles and the active list. Play enters a system in that list, a frame simulates
// the systems in it, and Pause, deactivation or the death of the last particle after Stop takes a
// system out. Many tests call Stop and Clear first, so that their settings are in place before a
// fresh Play. The list is shared by all systems, so tests leave theirs paused, stopped or cleared
// at the end.
TEST_F(ParticleSystemTest, PlayStopPauseAndClearAsAStateTable)
{
    ParticleSystem& system = MakeSystem();
    system.Stop();
    system.Clear();
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsAlive());
    EXPECT_FALSE(system.IsInActiveList());

    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.IsInActiveList());
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_GT(system.GetData().particles.Count(), 0u);

    // Pause freezes time and particles; Play resumes without resetting time.
    system.Pause();
    EXPECT_TRUE(system.IsPaused());
    EXPECT_FALSE(system.IsInActiveList());
    const float pausedAt = system.GetData().state.time;
    const size_t count = system.GetData().particles.Count();
    // A frame run while paused must leave the time exactly as it was, hence the comparison without
    // tolerance.
    Frame();
    EXPECT_EQ(system.GetData().state.time, pausedAt);
    system.Play();
    EXPECT_EQ(system.GetData().state.time, pausedAt);
    Frame();
    EXPECT_GT(system.GetData().state.time, pausedAt);

    // Stop on a looping system: still playing and alive until the last particle dies.
    system.Stop();
    Frame();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.IsAlive());
    // The count was taken before the pause and shows that there were particles to wait for.
    EXPECT_GE(count, 1u);
    // The limit of 60 frames, 1.2 s, makes a system that never ends fail the checks below instead
    // of hanging the test.
    for (int i = 0; i < 60 && system.IsPlaying(); ++i)
        Frame();
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsAlive());
    EXPECT_FALSE(system.IsInActiveList());

    // A fresh Play after stopping resets time; Clear on a stopped system drops its particles.
    system.Play();
    EXPECT_EQ(system.GetData().state.time, 0.0f);
    Frame();
    system.Stop();
    system.Clear();
    EXPECT_EQ(system.GetData().particles.Count(), 0u);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsInActiveList());
}

TEST_F(ParticleSystemTest, PlayNeedsAnActiveGameObjectAndNoParentSystem)
{
    ParticleSystem& sub = MakeSystem();
    sub.Stop();
    sub.Clear();
    // Set by hand after the system is stopped, so the Play that follows is refused for this flag
    // alone.
    sub.GetData().state.isSubEmitter = true;
    sub.Play();
    EXPECT_FALSE(sub.IsPlaying());

    ParticleSystem& hidden = MakeSystem();
    hidden.Stop();
    hidden.Clear();
    // Deactivated only after Stop and Clear, so what is checked is that Play does not start it,
    // not that deactivation stops it.
    hidden.GetGameObject().Deactivate();
    hidden.Play();
    EXPECT_FALSE(hidden.IsPlaying());
}

TEST_F(ParticleSystemTest, StartDelayWaitsBeforeEmitting)
{
    // At 1000 a second even one frame past the delay emits about 20 particles, so the end of the
    // wait can't be missed.
    ParticleSystem& system = MakeSystem(1000);
    system.Stop();
    system.Clear();
    system.GetData().settings.startDelay = 0.1f;
    system.Play();
    for (int i = 0; i < 4; ++i)
        Frame(); // 0.08 s
    EXPECT_EQ(system.GetData().particles.Count(), 0u);
    // Six frames make 0.12 s, past the delay of 0.1 s.
    for (int i = 0; i < 2; ++i)
        Frame();
    EXPECT_GT(system.GetData().particles.Count(), 0u);
}

TEST_F(ParticleSystemTest, DeactivatedSystemsLeaveTheListAndTheOthersRunOn)
{
    ParticleSystem& a = MakeSystem();
    ParticleSystem& b = MakeSystem();
    ParticleSystem& c = MakeSystem();
    for (ParticleSystem* system : {&a, &b, &c})
        system->Play();
    // The first of three entries leaves the list; the other two must still be simulated in the
    // next frame.
    a.GetGameObject().Deactivate();
    EXPECT_FALSE(a.IsInActiveList());
    const float before = c.GetData().state.time;
    Frame();
    b.GetGameObject().Deactivate(); // between frames
    EXPECT_FALSE(b.IsInActiveList());
    // Read after the deactivation, so any change from here on would come from the next frame.
    const float bTime = b.GetData().state.time;
    Frame();
    EXPECT_EQ(b.GetData().state.time, bTime);
    EXPECT_GT(c.GetData().state.time, before);
    EXPECT_EQ(ParticleSystem::GetActiveCount(), 1u);
    c.Pause();
}

TEST_F(ParticleSystemTest, AFrameWithoutTimeSimulatesNothing)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    Frame();
    const float time = system.GetData().state.time;
    // Time does pass, but too little to simulate: the system's time must stay exactly equal, not
    // merely close.
    SetFrameRate(100000); // 0.00001 s frames
    Frame();
    EXPECT_EQ(system.GetData().state.time, time);
    system.Pause();
}

TEST_F(ParticleSystemTest, DestroyingASystemWhileItsJobRunsWaitsForTheJob)
{
    CreateJobScheduler(5);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 6; ++i)
    {
        // A high rate gives each job real work, so that some may still be running when their
        // systems are destroyed.
        systems.push_back(&MakeSystem(5000));
        systems.back()->Play();
    }
    // The frame is taken apart by hand here, so that the destruction falls between the start of
    // the jobs and the wait for them.
    m_Time->Update();
    ParticleSystem::BeginUpdateAll();
    DestroyObjectHighLevel(&systems[2]->GetGameObject());
    DestroyObjectHighLevel(&systems[4]->GetGameObject());
    ParticleSystem::SyncJobs();
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(ParticleSystem::GetActiveCount(), 4u);
    // Entries 2 and 4 now point to destroyed systems and must not be touched.
    for (int i : {0, 1, 3, 5})
        systems[i]->Pause();
    DestroyJobScheduler();
}

// Four systems of their own seeds: the same particles whether their jobs run inline or on workers.
TEST_F(ParticleSystemTest, InlineAndFourWorkersGiveTheSameParticles)
{
    // Builds the same four systems on each call and returns their positions in system order, so
    // two runs can be compared element by element.
    auto run = [&](bool workers)
    {
        if (workers)
            CreateJobScheduler(5);
        std::vector<ParticleSystem*> systems;
        for (UInt32 seed : {1u, 2u, 3u, 4u})
        {
            ParticleSystem& system = MakeSystem(300, seed);
            ParticleSimulationData& data = system.GetData();
            data.modules.shape.enabled = true;
            data.modules.shape.AwakeFromLoad(&system, data.settings);
            data.modules.initial.startSpeed.scalar = 3;
            // Restarts the system after its modules are set, so all its particles come from the
            // same settings in both runs.
            system.Stop();
            system.Clear();
            system.Play();
            systems.push_back(&system);
        }
        for (int i = 0; i < 20; ++i)
            Frame();
        std::vector<Vector3f> positions;
        for (ParticleSystem* system : systems)
        {
            const ParticleBuffer& particles = system->GetData().particles;
            for (size_t i = 0; i < particles.Count(); ++i)
                positions.push_back(particles.position[i]);
            // Takes the systems out of the active list, so the second run does not simulate those
            // of the first as well.
            system->Stop();
            system->Clear();
        }
        if (workers)
            DestroyJobScheduler();
        return positions;
    };
    const std::vector<Vector3f> inline_ = run(false);
    // Two empty results would also be equal. 20 frames are 0.4 s, which at 300 a second is up to
    // 120 particles from each system.
    EXPECT_GT(inline_.size(), 100u);
    // Compared without tolerance, and by place in the buffer: the order of the particles must
    // match as well as their positions.
    EXPECT_EQ(inline_, run(true));
}
} // namespace

namespace
{
TEST_F(ParticleSystemTest, APrewarmedLoopStartsFull)
{
    ParticleSystem& system = MakeSystem(100);
    system.Stop();
    system.Clear();
    ParticleSimulationData& data = system.GetData();
    data.settings.prewarm = true;
    data.settings.lengthInSec = 2;
    data.modules.initial.startLifetime.scalar = 1;
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    // Time reads zero although the buffer already holds what a running loop would.
    EXPECT_EQ(data.state.time, 0.0f);
    // One second of lifetime at 100 a second.
    EXPECT_NEAR(double(data.particles.Count()), 100.0, 3.0);
    const size_t full = data.particles.Count();
    Frame();
    // The count stays level because about 2 particles are born and 2 die in each frame.
    EXPECT_NEAR(double(data.particles.Count()), double(full), 3.0);
    system.Pause();
}

TEST_F(ParticleSystemTest, SimulateFastForwardsAndLeavesThePausedState)
{
    ParticleSystem& system = MakeSystem(50);
    system.Stop();
    system.Clear();
    ParticleSimulationData& data = system.GetData();
    data.modules.initial.startLifetime.scalar = 2;
    data.modules.initial.startSpeed.scalar = 3;
    // The modules were changed by hand, so the stored answer is worked out again before it is
    // relied on.
    data.state.supportsProcedural = ParticleSimulation::ComputeSupportsProcedural(data);
    ASSERT_TRUE(ParticleSimulation::CanUseProcedural(data));

    // From a fresh start, procedurally: every particle where its age and speed put it.
    system.Simulate(7.3f, true);
    EXPECT_TRUE(system.IsPaused());
    EXPECT_FALSE(system.IsInActiveList());
    // The time wraps at the length of the loop: 7.3 s is one loop of 5 s and 2.3 s of the next.
    EXPECT_NEAR(data.state.time, 2.3f, 1e-4f);
    // Lives of 2 s at 50 a second leave about 100 particles, however long the system has run.
    EXPECT_NEAR(double(data.particles.Count()), 100.0, 3.0);
    for (size_t i = 0; i < data.particles.Count(); ++i)
    {
        const float a = data.particles.startLifetime[i] - data.particles.lifetime[i];
        EXPECT_NEAR(data.particles.position[i].z, 3.0f * a, 1e-4f);
    }
    // On from there by stepping.
    system.Simulate(0.5f, false);
    EXPECT_TRUE(system.IsPaused());
    EXPECT_NEAR(data.state.time, 2.8f, 1e-3f);

    // A non-looping system past its length and its particles' lives ends stopped and empty.
    data.settings.looping = false;
    // The last particles are born by 5 s and live for 2 s, so at 8 s none is left.
    system.Simulate(8.0f, true);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(data.particles.Count(), 0u);

    // Shorter than the start delay: only the delay is used up.
    data.settings.looping = true;
    data.settings.startDelay = 1.0f;
    system.Simulate(0.4f, true);
    EXPECT_EQ(data.particles.Count(), 0u);
    // Of the delay of 1 s, 0.4 s is used, and the remaining 0.6 s stays for later.
    EXPECT_NEAR(data.state.delayRemaining, 0.6f, 1e-6f);
}
} // namespace

namespace
{
// Gives the tests quality settings of their own with a budget of 10 rays, few enough to work out
// each system's share by hand.
class CollisionBudgetTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        m_Quality->SetParticleRaycastBudget(10);
    }
    void TearDown() override
    {
        // The context lets go of the settings before they are destroyed, so it never holds a
        // dangling pointer.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroyObjectHighLevel(m_Quality);
        ParticleSystemTest::TearDown();
    }
    // A playing system of n resting particles that collides with the world at the given quality.
    ParticleSystem& MakeColliding(int quality, size_t n = 100)
    {
        // A rate of zero keeps the count at the n particles filled in below, which the expected
        // budgets depend on.
        ParticleSystem& system = MakeSystem(0);
        system.Stop();
        system.Clear();
        ParticleSimulationData& data = system.GetData();
        data.modules.collision.enabled = true;
        data.modules.collision.type = CollisionModule::kCollideWorld;
        data.modules.collision.quality = quality;
        data.modules.initial.maxNumParticles = 100000;
        data.modules.initial.startLifetime.scalar = 1000;
        // Filled after Clear, which would drop the particles, and before Play, so they are there
        // from the first frame.
        FillAged(data.particles, n, 1000.0f);
        system.Play();
        return system;
    }
    QualitySettings* m_Quality = nullptr;
};

TEST_F(CollisionBudgetTest, TheRaycastBudgetIsSharedInListOrder)
{
    ParticleSystem& a = MakeColliding(1);
    ParticleSystem& b = MakeColliding(1);
    ParticleSystem& c = MakeColliding(1);
    // Quality 0 draws no share. Its 50 particles differ from the budget of 10, so its own count
    // can be told from a share of it.
    ParticleSystem& unbudgeted = MakeColliding(0, 50);
    Frame();
    // Ten rays do not divide evenly by three: the first in the list gets the one left over, and 4
    // + 3 + 3 uses up the budget.
    EXPECT_EQ(a.GetCollisionBudget(), 4);
    EXPECT_EQ(b.GetCollisionBudget(), 3);
    EXPECT_EQ(c.GetCollisionBudget(), 3);
    EXPECT_EQ(unbudgeted.GetCollisionBudget(), 50); // its whole count, not taken from the others
    for (ParticleSystem* system : {&a, &b, &c, &unbudgeted})
        system->Pause();
}

TEST_F(CollisionBudgetTest, LowQualityCollidesEveryFifthFrame)
{
    ParticleSystem& low = MakeColliding(2);
    std::vector<int> budgets;
    for (int frame = 0; frame < 10; ++frame)
    {
        Frame();
        budgets.push_back(low.GetCollisionBudget());
    }
    // On its turn the only system takes the whole budget of 10; in the four frames between it gets
    // none.
    EXPECT_EQ(budgets, (std::vector<int>{0, 0, 0, 0, 10, 0, 0, 0, 0, 10}));
    low.Pause();
}
} // namespace

namespace
{
TEST_F(ParticleSystemTest, WindZonesInEffectPushTheParticles)
{
    ParticleSystem& system = MakeSystem(0);
    system.Stop();
    system.Clear();
    ParticleSimulationData& data = system.GetData();
    data.settings.moveWithTransform = false; // world space
    data.modules.externalForces.enabled = true;
    data.modules.initial.startLifetime.scalar = 100;
    FillAged(data.particles, 1, 100.0f);
    system.Play();

    Transform& zoneTransform = m_Objects->Make("Wind");
    WindZone& zone = *static_cast<WindZone*>(AddComponent(zoneTransform.GetGameObject(), ClassID(WindZone)));
    zone.SetWindPulseMagnitude(0); // a steady 1 along the zone's forward axis, turned to world x
    // A quarter turn about y, which takes the forward axis z to x.
    zoneTransform.SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    Frame();
    // A push of 1 for one frame of 0.02 s adds 0.02 to the velocity.
    EXPECT_NEAR(data.particles.velocity[0].x, 0.02f, 1e-5f);
    EXPECT_NEAR(data.particles.velocity[0].z, 0.0f, 1e-5f);

    // A disabled zone is out of the list.
    zone.SetEnabled(false);
    Frame();
    // The speed gained is kept but no longer grows; with the zone still in effect it would be
    // 0.04.
    EXPECT_NEAR(data.particles.velocity[0].x, 0.02f, 1e-5f);
    system.Pause();
}
} // namespace
