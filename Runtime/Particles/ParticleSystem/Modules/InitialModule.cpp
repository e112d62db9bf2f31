/*
 * Gives new particles their starting values and prepares live ones for a step by adding gravity
 * and clearing the velocities that are rebuilt each time. Start fills slots that already exist,
 * while StartProcedural appends the particles of an emission record that are still alive, at their
 * present age. Both draw from the module's one generator and pass the draw to WriteParticle, which
 * draws again for the particle's seed, so results depend on the order of calls.
 */
#include "Runtime/Particles/ParticleSystem/Modules/InitialModule.h"

#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>

namespace
{
// The divisor is the largest value the 23-bit mask in DrawToFloat leaves, so a draw maps to 0
// through 1 with both ends included.
const double kFloatScale = static_cast<double>(1.0f / 8388607.0f);

float DrawToFloat(UInt32 draw)
{
    return static_cast<float>(static_cast<double>(draw & 0x7FFFFFu) * kFloatScale);
}

float StartLifetimeAt(const MinMaxCurve& curve, float t, float r)
{
    return std::max(curve.Evaluate(t, r), 0.0f);
}
} // namespace

InitialModule::InitialModule()
    : ParticleSystemModule(true), gravityModifier(0.0f), inheritVelocity(0.0f), maxNumParticles(1000), random(0)
{
}

void InitialModule::AwakeFromLoad(const ParticleSystemSettings& settings)
{
    // Until this runs the generator still has the constructor's seed of 0.
    random.SetSeed(ChooseModuleSeed(settings));
}

void InitialModule::CheckConsistency()
{
    startLifetime.scalar = std::clamp(startLifetime.scalar, 0.05f, 1e8f);
    // The polynomials are built from the scalar, so they have to be rebuilt after it is clamped.
    startLifetime.BuildPolynomials(startLifetime.scalar);
    startSize.scalar = std::max(startSize.scalar, 0.0f);
    startSize.BuildPolynomials(startSize.scalar);
    maxNumParticles = std::max(maxNumParticles, 0);
}

Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings,
                                   const ParticleSystemRuntimeState& state) const
{
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    const Vector3f gravity = (physics != nullptr ? physics->GetGravity() : Vector3f(0, 0, 0)) * gravityModifier;
    // Particles that move with the transform are simulated in its local space, so world gravity is
    // turned into that space first.
    if (!settings.moveWithTransform)
        return gravity;
    Matrix4x4f inverse;
    InvertAffineMatrix4x4(state.localToWorld, inverse);
    return inverse.MultiplyVector3(gravity);
}

void InitialModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                           ParticleBuffer& buffer, size_t from, size_t to, float dt) const
{
    const Vector3f g = GetGravity(settings, state) * dt;
    // Compares squared lengths to avoid a root. A velocity change under 0.0001 is skipped, which
    // at a dt of 0.02 means an acceleration below 0.005.
    if (SqrMagnitude(g) >= 0.0001f * 0.0001f)
        for (size_t i = from; i < to; ++i)
            buffer.velocity[i] += g;
    for (size_t i = from; i < to; ++i)
        buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
    if (buffer.usesAngularVelocity)
        for (size_t i = from; i < to; ++i)
            buffer.angularVelocity[i] = 0.0f;
}

void InitialModule::WriteParticle(ParticleBuffer& buffer, size_t i, const Matrix4x4f& m, float t, UInt32 draw,
                                  float L, float remaining)
{
    const float r = DrawToFloat(draw);
    // Takes the top eight of the 23 bits behind r, so the colour blend follows the other values: a
    // draw of 0x400000 gives r of about 0.5 and r8 of 128.
    const UInt32 r8 = (draw >> 15) & 0xFFu;
    buffer.position[i] = m.GetPosition();
    buffer.velocity[i] = m.GetAxisZ();
    buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
    buffer.lifetime[i] = remaining;
    buffer.startLifetime[i] = L;
    buffer.size[i] = std::max(startSize.Evaluate(t, r), 0.0f);
    buffer.rotation[i] = startRotation.Evaluate(t, r);
    if (buffer.usesAngularVelocity)
        buffer.angularVelocity[i] = 0.0f;
    buffer.color[i] = startColor.Evaluate(t, r8);
    buffer.randomSeed[i] = random.Get();
    if (buffer.usesAxisOfRotation)
        buffer.axisOfRotation[i] = Vector3f(0, 0, 1);
    for (int k = 0; k < buffer.numEmitAccumulators; ++k)
        buffer.emitAccumulator[k][i] = 0.0f;
}

void InitialModule::Start(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState&,
                          ParticleBuffer& buffer, const Matrix4x4f& emitterMatrix, size_t from, float time)
{
    // The start curves are sampled by position in the loop: 2 seconds into a loop of 5 gives 0.4.
    // The loop length must not be zero.
    const float t = time / settings.lengthInSec;
    // The caller must have grown the buffer already; slots from here to the end are overwritten.
    for (size_t i = from; i < buffer.Count(); ++i)
    {
        // One draw serves lifetime, size, rotation and colour, so they are correlated.
        const UInt32 draw = random.Get();
        const float L = StartLifetimeAt(startLifetime, t, DrawToFloat(draw));
        WriteParticle(buffer, i, emitterMatrix, t, draw, L, L);
    }
}

void InitialModule::StartProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                    ParticleBuffer& buffer, const ParticleEmissionRecord& record)
{
    Matrix4x4f m;
    if (settings.moveWithTransform)
        m.SetIdentity();
    else
        m = state.localToWorld;
    const float t = record.emitTime / settings.lengthInSec;
    for (UInt32 k = 0; k < record.count; ++k)
    {
        const UInt32 draw = random.Get();
        // Rate-emitted particles are spread back over the step, while burst particles, which come
        // after them in the record, get no extra age. With a carry of 0.25 and an interval of 0.1,
        // k = 2 is 0.225 older than the record's age.
        const float preAge = k < record.continuousCount ? (float(k) + record.carry) * record.interval : 0.0f;
        const float L = StartLifetimeAt(startLifetime, t, DrawToFloat(draw));
        const float remaining = L - record.age - preAge;
        // A particle that would already have died takes no second draw.
        if (remaining < 0.0f)
            continue;
        const size_t i = buffer.Count();
        // If the buffer cannot grow, the rest of the record is dropped and the particles written
        // so far stay.
        if (!buffer.Resize(i + 1))
            return;
        WriteParticle(buffer, i, m, t, draw, L, remaining);
    }
}
