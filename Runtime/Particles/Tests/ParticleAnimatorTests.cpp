// The particle animator: damping and growth per second whatever the frame rate, the largest size, a
// frozen simulation, the turn around a rotation axis, the colour keys from birth to death (also for a
// start energy that is negative or not a number), and autodestruct after a one-shot burst has died out
// (never for an emitter that never emitted).
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"

#include <cmath>

namespace
{
class ParticleAnimatorTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Emitter = &Add<EllipsoidParticleEmitter>("Sparks");
        m_Animator = &Add<ParticleAnimator>("Sparks");
    }
    // One long-lived particle of this velocity and size, at the origin.
    LegacyParticle& OneParticle(const Vector3f& velocity, float size = 1)
    {
        m_Emitter->GetParticles().clear();
        m_Emitter->EmitParticle(Vector3f(0, 0, 0), velocity, size, 100, ColorRGBA32(0, 0, 0, 0), 0, 0);
        return m_Emitter->GetParticles()[0];
    }
    void Animate(float seconds, int steps)
    {
        for (int i = 0; i < steps; ++i)
            m_Animator->Update(m_Emitter->GetParticles(), m_Emitter->GetInfo(), seconds / float(steps));
    }

    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleAnimator* m_Animator = nullptr;
};

TEST_F(ParticleAnimatorTest, DampingAndGrowthActPerSecondWhateverTheFrameRate)
{
    m_Animator->damping = 0.5f;
    m_Animator->sizeGrow = 1;
    for (int steps : {1, 7, 60})
    {
        SCOPED_TRACE(steps);
        OneParticle(Vector3f(4, 0, 0), 1);
        Animate(1, steps);
        EXPECT_NEAR(m_Emitter->GetParticles()[0].velocity.x, 2.0f, 1e-4f);
        EXPECT_NEAR(m_Emitter->GetParticles()[0].size, 2.0f, 1e-4f);
    }
    m_Emitter->GetInfo().maxSize = 0.5f;
    m_Emitter->GetInfo().maxEnergy = 3;
    Animate(0.1f, 1);
    EXPECT_NEAR(m_Emitter->GetInfo().maxParticleSize, 4.0f, 1e-5f); // 0.5 grown for three seconds
    m_Animator->sizeGrow = -0.5f;
    OneParticle(Vector3f(0, 0, 0), 1);
    Animate(1, 10);
    EXPECT_NEAR(m_Emitter->GetParticles()[0].size, 0.5f, 1e-4f);
    EXPECT_EQ(m_Emitter->GetInfo().maxParticleSize, 0.5f);
}

TEST_F(ParticleAnimatorTest, AStoppedSimulationFreezesItsParticles)
{
    m_Animator->stopSimulation = true;
    m_Animator->force = Vector3f(0, -10, 0);
    const LegacyParticle& particle = OneParticle(Vector3f(1, 0, 0));
    const float energy = particle.energy;
    Animate(200, 4);
    EXPECT_EQ(particle.energy, energy);
    EXPECT_EQ(particle.position, Vector3f(0, 0, 0));
    EXPECT_EQ(particle.velocity, Vector3f(1, 0, 0));
}

TEST_F(ParticleAnimatorTest, AWorldAxisOfTwoPiTurnsVelocitiesOnceASecond)
{
    m_Animator->worldRotationAxis = Vector3f(0, 6.2831853f, 0);
    const LegacyParticle& particle = OneParticle(Vector3f(1, 0, 0));
    Animate(0.25f, 500); // a quarter turn, to first order in each step
    EXPECT_NEAR(particle.velocity.x, 0.0f, 0.02f);
    EXPECT_NEAR(particle.velocity.z, -1.0f, 0.02f);
}

TEST_F(ParticleAnimatorTest, ColoursRunFromTheFirstKeyAtBirthToTheLastAtDeath)
{
    for (int i = 0; i < 5; ++i)
        m_Animator->colorAnimation[i] = ColorRGBA32(UInt8(i * 60), 0, 0, 255);
    LegacyParticle& particle = OneParticle(Vector3f(0, 0, 0));
    particle.startEnergy = particle.energy = 1;
    Animate(0.0001f, 1); // nearly new
    EXPECT_LE(particle.color.r, 1);
    particle.energy = 0.05f; // nearly dead
    Animate(0.0001f, 1);
    EXPECT_GE(particle.color.r, 228);
    Animate(0.1f, 1);
    EXPECT_EQ(m_Emitter->GetParticleCount(), 0);

    // A start energy read from a file that is negative or not a number gives the last key.
    for (float startEnergy : {-1.0f, std::nanf("")})
    {
        LegacyParticle& odd = OneParticle(Vector3f(0, 0, 0));
        odd.energy = 1;
        odd.startEnergy = startEnergy;
        Animate(0.0001f, 1);
        EXPECT_EQ(odd.color, ColorRGBA32(240, 0, 0, 255)) << startEnergy;
    }
}

TEST_F(ParticleAnimatorTest, AutodestructFollowsAOneShotBurstThatDiedOut)
{
    m_Animator->SetAutodestruct(true);
    m_Emitter->SetEmit(false);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(m_Delayed->GetCallCount(), 0u) << "an emitter that never emitted";

    m_Emitter->SetEmit(true);
    m_Emitter->m_OneShot = true;
    m_Emitter->minEnergy = m_Emitter->maxEnergy = 0.1f;
    m_Emitter->minEmission = m_Emitter->maxEmission = 5;
    Frame();
    EXPECT_EQ(m_Emitter->GetParticleCount(), 5);
    EXPECT_EQ(m_Animator->GetAutodestructMode(), int(ParticleAnimator::kAutodestructArmed));
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // Dead after their 0.1 s, not emitted again, and the game object handed for destruction.
    EXPECT_EQ(m_Emitter->GetParticleCount(), 0);
    EXPECT_GE(m_Delayed->GetCallCount(), 1u);
}
} // namespace
