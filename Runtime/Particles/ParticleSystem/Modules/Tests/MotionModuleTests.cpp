// The modules that move and spin particles: Velocity, Force, Clamp velocity and Rotation, stepped and
// procedural, with their bounds.
#include "Runtime/Particles/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/RotationModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleTestSupport.h"

#include <cmath>

namespace
{
// Components x, y, z, w: the sine and the cosine of half of 90 degrees are both sqrt(0.5).
const Quaternionf kQuarterTurnAboutY(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));

// Each constant is held as a curve with a single flat key, and scalar 1 lets lo and hi through
// unscaled.
void MakeTwoScalars(MinMaxCurve& curve, float lo, float hi)
{
    curve.minMaxState = kMinMaxTwoScalars;
    curve.scalar = 1;
    curve.minCurve = MakeCurve({{0, lo, 0}});
    curve.maxCurve = MakeCurve({{0, hi, 0}});
    // Built last, because the polynomials are made from the keys and the scalar set above; after a
    // later change to either they would have to be built again.
    curve.isOptimized = curve.BuildPolynomials(curve.scalar);
}

// Only maxCurve gets the keys, as a single curve is read from there; minCurve stays as it was.
void MakeCurveState(MinMaxCurve& curve, const AnimationCurve& keys, float scalar = 1)
{
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = scalar;
    curve.maxCurve = keys;
    curve.isOptimized = curve.BuildPolynomials(curve.scalar);
}

TEST(VelocityModule, Cases)
{
    ParticleSystemSettings settings; // simulates in local space
    ParticleSystemRuntimeState state;
    VelocityModule velocity;
    velocity.x.scalar = 1;
    velocity.y.scalar = velocity.z.scalar = 0;
    ParticleBuffer buffer;
    FillAged(buffer, 4, 2.0f, Vector3f(0, 0, 3));
    velocity.Update(settings, state, buffer, 0, 4);
    // The module writes to animatedVelocity and leaves the particle's own velocity alone, so the 3
    // along z must still be there afterwards.
    EXPECT_EQ(buffer.animatedVelocity[3], Vector3f(1, 0, 0));
    EXPECT_EQ(buffer.velocity[3], Vector3f(0, 0, 3));

    // World-space values on a system turned a quarter about y: world x is local z.
    state.localToWorld.SetTR(Vector3f(7, 0, 0), kQuarterTurnAboutY);
    velocity.inWorldSpace = true;
    FillAged(buffer, 4, 2.0f);
    velocity.Update(settings, state, buffer, 0, 4);
    // The emitter's offset of 7 along x must not show up here: a velocity is turned into local
    // space but not moved. The turn rounds, hence the tolerance.
    EXPECT_NEAR(buffer.animatedVelocity[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(buffer.animatedVelocity[0].z, 1.0f, 1e-6f);

    // x a pair of constants 0 and 2 beside single curves: every particle takes the upper one.
    velocity.inWorldSpace = false;
    MakeTwoScalars(velocity.x, 0, 2);
    MakeCurveState(velocity.y, MakeCurve({{0, 1, 0}, {1, 1, 0}}));
    MakeCurveState(velocity.z, MakeCurve({{0, 0, 0}, {1, 0, 0}}));
    FillAged(buffer, 20, 2.0f);
    velocity.Update(settings, state, buffer, 0, 20);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(buffer.animatedVelocity[i].x, 2.0f) << i;

    // All three pairs of constants: x between them, the same for the particle's whole life.
    MakeTwoScalars(velocity.y, 0, 0);
    MakeTwoScalars(velocity.z, 0, 0);
    FillAged(buffer, 20, 2.0f);
    velocity.Update(settings, state, buffer, 0, 20);
    // Holds x of the first step, to compare with a second step at a later age.
    float first[20];
    for (size_t i = 0; i < 20; ++i)
    {
        first[i] = buffer.animatedVelocity[i].x;
        EXPECT_TRUE(first[i] >= 0 && first[i] <= 2);
        buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
        // Halving the remaining lifetime makes the particles older while their seeds stay:
        // particle 0 goes from age 0 to age 1 of its 2 seconds. A blend that depended on age would
        // change here.
        buffer.lifetime[i] *= 0.5f;
    }
    velocity.Update(settings, state, buffer, 0, 20);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(buffer.animatedVelocity[i].x, first[i]);
    // Neighbours have different seeds and so different blends; without this check one blend shared
    // by all particles would pass.
    EXPECT_NE(first[3], first[4]);
}

TEST(ForceModule, Cases)
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    state.localToWorld.SetTR(Vector3f(0, 0, 0), kQuarterTurnAboutY);
    ForceModule force;
    force.x.scalar = 1;
    force.y.scalar = -2;
    force.z.scalar = 0.5f;
    ParticleBuffer buffer;
    FillAged(buffer, 3, 1.0f);
    // Local values on a local system: unrotated, however the emitter turns.
    force.Update(settings, state, buffer, 0, 3, 0.5f);
    // Force times the step of 0.5 is added to a velocity of zero: 1 gives 0.5, -2 gives -1 and 0.5
    // gives 0.25.
    EXPECT_EQ(buffer.velocity[2], Vector3f(0.5f, -1.0f, 0.25f));

    // A constant axis beside a curve without polynomials goes through the keyframe path, which gives
    // the constant for the flat default curve.
    MakeCurveState(force.y, MakeCurve({{0, 0, 0}, {0.25f, 1, 0}, {0.5f, 0, 0}, {1, 4, 0}}));
    // Four keys do not fit the optimized form. The checks below are about the keyframe path, so
    // the test stops here if the curve ever becomes optimized.
    ASSERT_FALSE(force.y.isOptimized);
    FillAged(buffer, 3, 1.0f);
    force.Update(settings, state, buffer, 0, 3, 1.0f);
    EXPECT_EQ(buffer.velocity[1].x, 1.0f);
    // Particle 1 of 3 has age 1/3 of a lifetime of 1, and the step of one second makes the gained
    // velocity equal to the curve's value there.
    EXPECT_FLOAT_EQ(buffer.velocity[1].y, force.y.maxCurve.Evaluate(1.0f / 3.0f));

    // Randomized per frame: two steps of one particle differ; otherwise the blend stays.
    MakeTwoScalars(force.x, -1, 1);
    // Back to a constant 0, so that the four-key curve from above plays no part in the steps that
    // follow.
    force.y.scalar = 0;
    force.y.minMaxState = kMinMaxScalar;
    force.randomizePerFrame = true;
    FillAged(buffer, 1, 1.0f);
    force.Update(settings, state, buffer, 0, 1, 1.0f);
    const float firstStep = buffer.velocity[0].x;
    force.Update(settings, state, buffer, 0, 1, 1.0f);
    // Velocity adds up over the steps, so the second step's gain is the difference from the first.
    // Equal gains would mean that the same blend was drawn twice.
    EXPECT_NE(buffer.velocity[0].x - firstStep, firstStep);
    force.randomizePerFrame = false;
    MakeTwoScalars(force.y, -1, 1);
    MakeTwoScalars(force.z, -1, 1);
    FillAged(buffer, 1, 1.0f);
    force.Update(settings, state, buffer, 0, 1, 1.0f);
    force.Update(settings, state, buffer, 0, 1, 1.0f);
    // A blend r between -1 and 1 gives 2r - 1 per one-second step, and two steps double it: r =
    // 0.75 gives 0.5 and then 1. The salt has to be the one the module draws with, or the expected
    // value comes from other random numbers.
    EXPECT_FLOAT_EQ(buffer.velocity[0].x, 2 * (2 * ParticleRandom3(buffer.randomSeed[0], 0x12460F3B).x - 1));
}

TEST(ClampVelocityModule, Cases)
{
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ClampVelocityModule clamp;
    clamp.magnitude.scalar = 2;
    struct Case
    {
        float dampen;
        Vector3f velocity, animated;
        // Length of velocity plus animated velocity after the update.
        float expectedSpeed;
    };
    // Dampen is the share of the excess that one update removes. Speed 5 over limit 2 has an
    // excess of 3: dampen 1 leaves 2, dampen 0.5 leaves 5 - 1.5 = 3.5. The resting particle has no
    // direction to normalize and must stay at 0 rather than turn into NaN.
    const Case cases[] = {
        {1.0f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), 2.0f},
        {0.5f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), 3.5f},
        {1.0f, Vector3f(0, 3, 0), Vector3f(0, 1, 0), 2.0f}, // the limit holds for the sum
        {1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        clamp.dampen = c.dampen;
        ParticleBuffer buffer;
        FillAged(buffer, 1, 1.0f, c.velocity);
        // Set after FillAged, which zeroes the animated velocity.
        buffer.animatedVelocity[0] = c.animated;
        clamp.Update(settings, state, buffer, 0, 1);
        EXPECT_NEAR(Magnitude(buffer.velocity[0] + buffer.animatedVelocity[0]), c.expectedSpeed, 1e-6f);
    }
    // Slower than the limit: velocity and animated velocity stay as they were (up to the rounding of
    // normalizing and scaling back).
    ParticleBuffer slow;
    FillAged(slow, 1, 1.0f, Vector3f(0.5f, 0, 0));
    // The two together have a speed of about 0.71, under the limit of 2.
    slow.animatedVelocity[0] = Vector3f(0, 0.5f, 0);
    clamp.Update(settings, state, slow, 0, 1);
    EXPECT_NEAR(Magnitude(slow.velocity[0] - Vector3f(0.5f, 0, 0)), 0.0f, 1e-6f);
    // Compared exactly, unlike velocity: the clamp takes the animated velocity into account but
    // does not write to it.
    EXPECT_EQ(slow.animatedVelocity[0], Vector3f(0, 0.5f, 0));
    // A negative limit turns the velocity round.
    clamp.dampen = 1;
    // With dampen 1 the speed goes all the way to the limit, so 5 along z becomes 1 against z.
    clamp.magnitude.scalar = -1;
    FillAged(slow, 1, 1.0f, Vector3f(0, 0, 5));
    clamp.Update(settings, state, slow, 0, 1);
    EXPECT_EQ(slow.velocity[0], Vector3f(0, 0, -1));

    // Separate axes keep each component's sign.
    clamp.separateAxis = true;
    clamp.x.scalar = 1;
    clamp.y.scalar = 2;
    clamp.z.scalar = 10;
    // Dampen is still 1, so the components land on their limits: -5 under limit 1 becomes -1, 5
    // under limit 2 becomes 2, and -3 lies within limit 10 and stays.
    FillAged(slow, 1, 1.0f, Vector3f(-5, 5, -3));
    clamp.Update(settings, state, slow, 0, 1);
    EXPECT_EQ(slow.velocity[0], Vector3f(-1, 2, -3));
}

TEST(RotationModules, Cases)
{
    RotationModule rotation;
    rotation.curve.scalar = 3;
    // Angular velocity is not enabled on this buffer, so there is no array to write to; Update
    // must leave it empty.
    ParticleBuffer without;
    FillAged(without, 2, 1.0f);
    rotation.Update(without, 0, 2);
    EXPECT_EQ(without.angularVelocity.size(), 0u);

    // A constant angular velocity: the same angle by stepping and procedurally.
    ParticleBuffer stepped, procedural;
    // Enabled before FillAged, which zeroes the angular velocities only when the buffer uses them.
    stepped.EnableAngularVelocity();
    FillAged(stepped, 1, 2.0f);
    stepped.lifetime[0] = 2.0f;
    for (int step = 0; step < 10; ++step)
    {
        // Zeroed before each update so that only this step's angular velocity is integrated below.
        stepped.angularVelocity[0] = 0;
        rotation.Update(stepped, 0, 1);
        // Ten steps of 0.1 seconds at angular velocity 3 add up to an angle of 3.
        stepped.rotation[0] += stepped.angularVelocity[0] * 0.1f;
        stepped.lifetime[0] -= 0.1f;
    }
    FillAged(procedural, 1, 2.0f);
    // One second left of two puts the particle at age 1, where the ten steps above end. The
    // procedural update writes the angle itself, so this buffer needs no angular velocity.
    procedural.lifetime[0] = 1.0f;
    rotation.UpdateProcedural(procedural);
    EXPECT_NEAR(stepped.rotation[0], 3.0f, 1e-5f);
    EXPECT_NEAR(procedural.rotation[0], 3.0f, 1e-5f);

    // By speed over the range (0, 10): speed 5 reads the curve at 0.5, speed 20 at 1.
    RotationBySpeedModule bySpeed;
    // A straight line from 0 to 1, scaled by 4.
    MakeCurveState(bySpeed.curve, MakeCurve({{0, 0, 1}, {1, 1, 1}}), 4.0f);
    bySpeed.range = Vector2f(0, 10);
    ParticleBuffer fast;
    fast.EnableAngularVelocity();
    FillAged(fast, 2, 1.0f, Vector3f(0, 3, 4));
    fast.velocity[1] = Vector3f(0, 0, 20);
    bySpeed.Update(fast, 0, 2);
    // Speed 5, from (0, 3, 4), gives 0.5 * 4 = 2. Speed 20 lies beyond the range and is held at
    // its end, giving 1 * 4 = 4.
    EXPECT_NEAR(fast.angularVelocity[0], 2.0f, 1e-5f);
    EXPECT_NEAR(fast.angularVelocity[1], 4.0f, 1e-5f);
}

// Velocity, Force and Rotation at age a against scipy's integrals of their curves.
TEST(MotionModules, ProceduralEqualsTheIntegralsOfTheCurves)
{
    const AnimationCurve curves[] = {
        MakeCurve({{0, 1, 2}, {0.4f, -0.5f, 0}, {1, 2, 1}}),         // optimized form
        MakeCurve({{0, 0, 0}, {0.3f, 2, 0}, {0.6f, -1, 3}, {1, 0, 0}}), // general form
        MakeCurve({{0.2f, 1, 0}, {0.7f, 3, -2}}),                      // leading and trailing constants
    };
    const float L = 2.5f;
    // From birth, where the integrals are still zero, to just short of the lifetime.
    const std::vector<float> ages = {0.0f, 0.3f, 1.1f, 2.0f, 2.49f};
    std::vector<float> xs;
    for (float a : ages)
        xs.push_back(a / L);
    // One line per curve with the normalized ages to integrate up to; the reference answers with
    // one line per curve, holding the single and the double integral for each age in turn.
    std::string input;
    for (const AnimationCurve& c : curves)
        input += CurveLine(c, xs);
    const std::vector<std::string> reference = RunParticleReference("integrals", input);
    ASSERT_EQ(reference.size(), 3u);

    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    for (size_t c = 0; c < 3; ++c)
    {
        VelocityModule velocity;
        ForceModule force;
        RotationModule rotation;
        for (MinMaxCurve* curve : {&velocity.x, &force.y, &rotation.curve})
            MakeCurveState(*curve, curves[c]);
        // The other axes are zero. Velocity moves particles along x and force along y, so both can
        // run on one buffer without mixing their results.
        velocity.y.scalar = velocity.z.scalar = force.x.scalar = force.z.scalar = 0;
        ParticleBuffer buffer;
        buffer.Resize(ages.size());
        FillAged(buffer, ages.size(), L);
        for (size_t i = 0; i < ages.size(); ++i)
            buffer.lifetime[i] = L - ages[i];
        velocity.UpdateProcedural(settings, state, buffer);
        std::vector<float> fromVelocity(ages.size());
        // Copied out before the force runs on the same positions.
        for (size_t i = 0; i < ages.size(); ++i)
            fromVelocity[i] = buffer.position[i].x;
        force.UpdateProcedural(settings, state, buffer);
        rotation.UpdateProcedural(buffer);
        std::istringstream line(reference[c]);
        for (size_t i = 0; i < ages.size(); ++i)
        {
            // The reference integrates over normalized age, and a second is 1 / L of that. One
            // integration over time therefore brings a factor of L and two bring L * L: with L =
            // 2.5, once = 0.4 means 1 and twice = 0.1 means 0.625. The tolerances scale the same
            // way.
            double once, twice;
            line >> once >> twice;
            EXPECT_NEAR(fromVelocity[i], L * once, 1e-4 * L) << c << " " << ages[i];
            EXPECT_NEAR(buffer.rotation[i], L * once, 1e-4 * L) << c << " " << ages[i];
            EXPECT_NEAR(buffer.position[i].y, L * L * twice, 1e-4 * L * L) << c << " " << ages[i];
            // The force's single integral is the velocity it has added, its double integral the
            // distance moved.
            EXPECT_NEAR(buffer.velocity[i].y, L * once, 1e-4 * L) << c << " " << ages[i];
        }
    }
}

void RandomMinMaxCurve(TestRandom& random, MinMaxCurve& curve)
{
    // Truncation gives a state from 0 to 3; an upper end of 4 could yield a state of 4.
    const int state = int(random.Next(0, 3.999f));
    curve.minMaxState = SInt16(state);
    // A negative scalar turns the curve upside down, so its lowest key gives the highest value;
    // the bounds have to allow for that.
    curve.scalar = random.Next(-3, 3);
    const auto randomKeys = [&](bool optimizable)
    {
        AnimationCurve keys;
        // One to three keys for the optimized form, four for the general one.
        const int count = optimizable ? 1 + int(random.Next(0, 2.999f)) : 4;
        for (int k = 0; k < count; ++k)
        {
            const float slope = random.Next(-5, 5);
            // Keys are spread evenly over 0 to 1: three keys lie at 0, 0.5 and 1. A single key
            // goes to 0, as the division would be 0 / 0.
            keys.GetKeys().push_back({count == 1 ? 0.0f : float(k) / float(count - 1), random.Next(-2, 2), slope, slope});
        }
        // The keys were pushed straight into the curve's array, so anything cached from before has
        // to be dropped.
        keys.InvalidateCache();
        return keys;
    };
    const bool optimizable = random.Next(0, 1) < 0.7f;
    curve.maxCurve = randomKeys(optimizable);
    // Drawn independently of maxCurve, so the minimum may lie above the maximum or cross it; the
    // bounds must hold then too.
    curve.minCurve = randomKeys(optimizable);
    curve.isOptimized = curve.BuildPolynomials(curve.scalar);
}

TEST(MotionModules, DisplacementBoundsHoldEveryParticle)
{
    // A fixed seed makes a failure repeatable, and the setup number in the message tells which
    // round it was.
    TestRandom random(5);
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    for (int setup = 0; setup < 1000; ++setup)
    {
        VelocityModule velocity;
        ForceModule force;
        for (MinMaxCurve* c : {&velocity.x, &velocity.y, &velocity.z, &force.x, &force.y, &force.z})
            RandomMinMaxCurve(random, *c);
        const float maxLifetime = random.Next(0.1f, 5);
        ParticleBuffer buffer;
        FillAged(buffer, 12, maxLifetime);
        for (size_t i = 0; i < 12; ++i)
        {
            // The bounds are told only the longest lifetime. Particles that live shorter run
            // through the curves faster, and they have to stay inside the same box.
            buffer.startLifetime[i] = random.Next(0.05f, maxLifetime);
            buffer.lifetime[i] = buffer.startLifetime[i] * random.Next(0, 1);
        }
        velocity.UpdateProcedural(settings, state, buffer);
        MinMaxAABB box;
        velocity.CalculateProceduralBounds(box, Matrix4x4f::identity, maxLifetime);
        const float slack = 1e-4f * maxLifetime;
        for (size_t i = 0; i < 12; ++i)
            for (int a = 0; a < 3; ++a)
            {
                ASSERT_GE(buffer.position[i][a], box.GetMin()[a] - slack) << setup << " " << i << " " << a;
                ASSERT_LE(buffer.position[i][a], box.GetMax()[a] + slack) << setup << " " << i << " " << a;
            }

        // Back to the origin, so that the force's box is checked against the force's displacement
        // alone.
        for (size_t i = 0; i < 12; ++i)
            buffer.position[i] = Vector3f(0, 0, 0);
        force.UpdateProcedural(settings, state, buffer);
        force.GetDisplacementBounds(box, Matrix4x4f::identity, maxLifetime);
        // Displacement under a force grows with the square of the time, so the slack does too; for
        // velocity it grows with the time itself.
        const float forceSlack = 1e-3f * maxLifetime * maxLifetime;
        for (size_t i = 0; i < 12; ++i)
            for (int a = 0; a < 3; ++a)
            {
                ASSERT_GE(buffer.position[i][a], box.GetMin()[a] - forceSlack) << setup << " " << i << " " << a;
                ASSERT_LE(buffer.position[i][a], box.GetMax()[a] + forceSlack) << setup << " " << i << " " << a;
            }
    }
}
} // namespace
