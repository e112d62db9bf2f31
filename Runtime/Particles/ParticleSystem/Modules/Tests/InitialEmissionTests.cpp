// Starting particles (Initial module) and counting them (Emission module).
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Particles/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
// The only test of this executable that takes automatic seeds: the others seed explicitly.
TEST(InitialModule, AutomaticSeedsGoInitialFirstThenShape)
{
    // With default settings each AwakeFromLoad takes the next value of one counter shared by both
    // module types. The literal seeds below hold only if nothing in the process has drawn from
    // that counter before.
    ParticleSystemSettings settings;
    InitialModule initial;
    ShapeModule shape;
    initial.AwakeFromLoad(settings);
    shape.AwakeFromLoad(nullptr, settings);
    EXPECT_EQ(initial.random.x, 0x1338u);
    EXPECT_EQ(shape.random.x, 0x1339u);
    InitialModule secondInitial;
    ShapeModule secondShape;
    secondInitial.AwakeFromLoad(settings);
    secondShape.AwakeFromLoad(nullptr, settings);
    EXPECT_EQ(secondInitial.random.x, 0x133Au);
    EXPECT_EQ(secondShape.random.x, 0x133Bu);
    // A non-zero seed in the settings replaces the counter and goes into the generator's x
    // unchanged.
    settings.randomSeed = 99;
    secondInitial.AwakeFromLoad(settings);
    EXPECT_EQ(secondInitial.random.x, 99u);
}

// Replays the module's generator next to the results. Each particle uses two draws: the first
// supplies lifetime, size, rotation and colour together, the second becomes the particle's own
// seed.
TEST(InitialModule, OneDrawGivesLifetimeSizeRotationAndColour)
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    InitialModule initial;
    for (MinMaxCurve* c : {&initial.startLifetime, &initial.startSize, &initial.startRotation})
    {
        c->minMaxState = kMinMaxTwoScalars;
        // Puts the low end of each range at 0, so a value is simply scalar times the random
        // fraction: a fraction of 0.25 gives a lifetime of 2.5 out of 10.
        c->minCurve.GetKeys()[0].value = 0.0f;
    }
    initial.startLifetime.scalar = 10;
    initial.startSize.scalar = 2;
    initial.startRotation.scalar = 3;
    initial.startColor.minMaxState = kMinMaxGradientTwoColors;
    initial.startColor.minColor = ColorRGBA32(0, 0, 0, 0);
    ParticleBuffer buffer;
    buffer.EnableAxisOfRotation();
    buffer.Resize(50);
    Matrix4x4f m;
    m.SetTR(Vector3f(1, 2, 3), Quaternionf::identity());
    // Copied before Start, which advances the module's generator; a later copy would replay the
    // wrong draws.
    const Rand before = initial.random;
    initial.Start(settings, state, buffer, m, 0, 1.0f);
    Rand replay = before;
    for (size_t i = 0; i < buffer.Count(); ++i)
    {
        const UInt32 draw = replay.Get();
        // The low 23 bits scaled to 0..1, both ends included. The product is formed in double and
        // rounded to float once.
        const float r = float(double(draw & 0x7FFFFF) * double(1.0f / 8388607.0f));
        EXPECT_FLOAT_EQ(buffer.lifetime[i], 10 * r);
        EXPECT_EQ(buffer.lifetime[i], buffer.startLifetime[i]);
        // The ranks agree: size and rotation are the same fraction of their ranges.
        EXPECT_FLOAT_EQ(buffer.size[i] / 2, buffer.lifetime[i] / 10);
        EXPECT_FLOAT_EQ(buffer.rotation[i] / 3, buffer.lifetime[i] / 10);
        // Colour takes bits 15 to 22 of the same draw as its weight between black and the default
        // white. The shift divides by 256, so even the full weight of 255 gives 65025 >> 8 = 254.
        EXPECT_EQ(buffer.color[i].r, UInt8((255 * ((draw >> 15) & 0xFF)) >> 8));
        EXPECT_EQ(buffer.randomSeed[i], replay.Get()); // the second draw
        EXPECT_EQ(buffer.position[i], Vector3f(1, 2, 3));
        EXPECT_EQ(buffer.velocity[i], Vector3f(0, 0, 1));
        EXPECT_EQ(buffer.axisOfRotation[i], Vector3f(0, 0, 1));
    }
}

TEST(InitialModule, ProceduralStartSkipsTheDeadWithOneDraw)
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    InitialModule initial;
    initial.startLifetime.scalar = 1.0f;
    ParticleEmissionRecord record = {0.0f, 0.5f, 0.0f, 0.2f, 6, 6};
    ParticleBuffer buffer;
    const Rand before = initial.random;
    initial.StartProcedural(settings, state, buffer, record);
    // Pre-ages 0, 0.2, 0.4 leave 0.5, 0.3, 0.1 to live; 0.6, 0.8, 1.0 are already dead.
    ASSERT_EQ(buffer.Count(), 3u);
    // The third particle has 1.0 - 0.5 - 2 * 0.2 = 0.1 left.
    EXPECT_FLOAT_EQ(buffer.lifetime[2], 0.1f);
    Rand replay = before;
    // Three survivors take two draws each and the three dead ones take one each, 9 in all. A
    // different number would shift the values of every particle started afterwards.
    for (int k = 0; k < 3 * 2 + 3; ++k)
        replay.Get();
    EXPECT_EQ(initial.random.w, replay.w);
}

// Gravity is read from the physics manager, so this test needs the fixture that provides one.
class InitialModuleGravity : public PhysicsTest
{
};

TEST_F(InitialModuleGravity, GravityIsRotatedIntoLocalSpaceAndTinyStepsSkipped)
{
    Manager().SetGravity(Vector3f(0, -10, 0));
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    state.localToWorld.SetTR(Vector3f(5, 5, 5), Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)) /* 90 degrees about z */);
    InitialModule initial;
    initial.gravityModifier = 0.5f;
    ParticleBuffer buffer;
    FillAged(buffer, 2, 1.0f);
    // A leftover value that Update has to clear, checked below.
    buffer.animatedVelocity[1] = Vector3f(1, 1, 1);
    initial.Update(settings, state, buffer, 0, 2, 0.1f);
    // (0, -5, 0) in world is (-5, 0, 0) in the turned local space; no translation.
    EXPECT_NEAR(buffer.velocity[0].x, -0.5f, 1e-6f);
    EXPECT_NEAR(buffer.velocity[0].y, 0.0f, 1e-6f);
    EXPECT_EQ(buffer.animatedVelocity[1], Vector3f(0, 0, 0));

    // Without moveWithTransform the particles live in world space, so gravity is applied
    // unrotated: -5 * 0.1 = -0.5 on y, added to the velocity left by the first update.
    settings.moveWithTransform = false;
    initial.Update(settings, state, buffer, 0, 1, 0.1f);
    EXPECT_NEAR(buffer.velocity[0].y, -0.5f, 1e-6f);

    // A step of gravity below 0.0001 is skipped.
    initial.gravityModifier = 5e-6f; // 0.00005 per step
    // Adding 0.00005 would visibly change a float near -0.5, so the exact comparison below does
    // detect a step that was not skipped.
    const Vector3f before = buffer.velocity[0];
    initial.Update(settings, state, buffer, 0, 1, 1.0f);
    EXPECT_EQ(buffer.velocity[0], before);
}

// One step in loop time with the number of particles it should emit. A from greater than to means
// the loop wrapped during the step.
struct EmissionStep
{
    float from, to;
    UInt32 expected;
};

TEST(EmissionModule, RateAndBurstCases)
{
    EmissionModule emission;
    emission.rate.scalar = 2;
    ParticleEmissionState state;
    const Vector3f still(0, 0, 0);
    // 2 per second in 0.25 s steps: 0, 1, 0, 1.
    const UInt32 expected[4] = {0, 1, 0, 1};
    for (int step = 0; step < 4; ++step)
    {
        const EmissionModule::Count c =
            emission.EmissionCount(state, still, step * 0.25f, (step + 1) * 0.25f, 0.25f, 5.0f);
        EXPECT_EQ(c.count, expected[step]) << step;
        EXPECT_EQ(c.continuousCount, expected[step]);
        // Half a particle per step puts particles 1 / 0.5 = 2 steps apart.
        EXPECT_FLOAT_EQ(state.spacing, 2.0f);
    }

    // Bursts: at 0 (first step of the loop), at the loop's length (the wrapping step), and at a
    // step's end (the next step).
    EmissionModule bursts;
    bursts.rate.scalar = 0;
    bursts.m_BurstCount = 3;
    // The burst times are deliberately out of order (0, 2, 1), since entries need not be sorted.
    bursts.time[0] = 0.0f;
    bursts.cnt[0] = 5;
    bursts.time[1] = 2.0f;
    bursts.cnt[1] = 7;
    bursts.time[2] = 1.0f;
    bursts.cnt[2] = 11;
    // A step includes its start but not its end, so the burst at 1.0 waits for the step that
    // begins there. The last step covers 1.9 to the loop's end at 2.0 and then 0 to 0.1, which
    // fires 7 and 5.
    const EmissionStep steps[] = {
        {0.0f, 0.5f, 5}, {0.5f, 1.0f, 0}, {1.0f, 1.5f, 11}, {1.5f, 1.9f, 0}, {1.9f, 0.1f, 7 + 5},
    };
    ParticleEmissionState burstState;
    for (const EmissionStep& s : steps)
        EXPECT_EQ(bursts.EmissionCount(burstState, still, s.from, s.to, 0.5f, 2.0f).count, s.expected)
            << s.from << ".." << s.to;
    EXPECT_FLOAT_EQ(burstState.spacing, 1.0f);

    // No bursts in use: every entry ignored.
    bursts.m_BurstCount = 0;
    EXPECT_EQ(bursts.EmissionCount(burstState, still, 0.0f, 2.0f, 2.0f, 2.0f).count, 0u);

    // A negative rate emits nothing and leaves the carry.
    EmissionModule negative;
    negative.rate.scalar = -3;
    ParticleEmissionState carry;
    carry.carry = 0.5f;
    EXPECT_EQ(negative.EmissionCount(carry, still, 0.0f, 1.0f, 1.0f, 5.0f).count, 0u);
    EXPECT_EQ(carry.carry, 0.5f);

    // Distance mode: a resting emitter emits nothing; a moving one its distance times the rate.
    EmissionModule distance;
    distance.m_Type = EmissionModule::kEmitOverDistance;
    distance.rate.scalar = 4;
    ParticleEmissionState moved;
    EXPECT_EQ(distance.EmissionCount(moved, still, 0.0f, 0.5f, 0.5f, 5.0f).count, 0u);
    EXPECT_EQ(moved.spacing, 1.0f);
    // The speed is the length of (0, 3, 4), which is 5; over 0.5 s that is a distance of 2.5, and
    // 4 per unit gives 10.
    EXPECT_EQ(distance.EmissionCount(moved, Vector3f(0, 3, 4), 0.0f, 0.5f, 0.5f, 5.0f).count, 10u);
}
} // namespace

namespace
{
TEST(EmissionModule, HugeRatesSaturateTheCount)
{
    // A float this large does not fit in UInt32, and converting it directly is undefined in C++,
    // so the count has to be limited before the conversion.
    EmissionModule emission;
    emission.rate.scalar = 1e30f;
    ParticleEmissionState state;
    EXPECT_EQ(emission.EmissionCount(state, Vector3f(0, 0, 0), 0.0f, 1.0f, 1.0f, 5.0f).count, 0xFFFFFFFFu);
    emission.rate.scalar = std::numeric_limits<float>::quiet_NaN();
    // A new state, because the carry left by the huge rate would otherwise enter this result.
    ParticleEmissionState fresh;
    EXPECT_EQ(emission.EmissionCount(fresh, Vector3f(0, 0, 0), 0.0f, 1.0f, 1.0f, 5.0f).count, 0u);
}
} // namespace
