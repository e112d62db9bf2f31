/*
 * Slows the particles in [from, to) that exceed a limit read from curves at their normalized age.
 * Update takes either the length of the whole velocity or each axis by itself, and both paths work
 * on the sum of velocity and animatedVelocity, then subtract the animated part again so that only
 * the particle's own velocity changes. CheckConsistency keeps the limits and the dampen fraction
 * in the range this arithmetic relies on.
 */
#include "Runtime/Particles/ParticleSystem/Modules/ClampVelocityModule.h"

#include "Runtime/Particles/ParticleSystem/Modules/ModuleSpace.h"
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

#include <algorithm>

namespace
{
// Speed s slowed toward limit l by the fraction d when it is above it.
float SlowToward(float s, float l, float d)
{
    // With s = 10, l = 4 and d = 0.25 the result is 7.5 + 1 = 8.5; d = 1 lands on the limit at
    // once and d = 0 changes nothing.
    return l < s ? s * (1.0f - d) + l * d : s;
}

void ClampScalarNonNegative(MinMaxCurve& curve)
{
    curve.scalar = std::max(curve.scalar, 0.0f);
    // The polynomials have the scalar multiplied in, so they must be rebuilt after it is clamped.
    curve.BuildPolynomials(curve.scalar);
}
} // namespace

void ClampVelocityModule::CheckConsistency()
{
    dampen = std::clamp(dampen, 0.0f, 1.0f);
    ClampScalarNonNegative(x);
    ClampScalarNonNegative(y);
    ClampScalarNonNegative(z);
    ClampScalarNonNegative(magnitude);
}

void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                 ParticleBuffer& buffer, size_t from, size_t to) const
{
    if (separateAxis)
        UpdateSeparateAxes(settings, state, buffer, from, to);
    else
        UpdateMagnitude(buffer, from, to);
}

void ClampVelocityModule::UpdateMagnitude(ParticleBuffer& buffer, size_t from, size_t to) const
{
    const MinMaxCurve* const curves[1] = {&magnitude};
    DispatchCurveLoop(ChooseCurveLoop(curves, 1), [&]<CurveLoop kLoop>()
    {
        for (size_t i = from; i < to; ++i)
        {
            const float t = NormalizedAge(buffer, i);
            float r = 0.0f;
            // Only these two loop kinds can blend two curves, so the others skip the cost of a
            // random number.
            if constexpr (kLoop == kCurveLoopSlow || kLoop == kCurveLoopTwoPolynomials)
                r = ParticleRandomFloat(buffer.randomSeed[i], kParticleSaltClampVelocity);
            const float limit = EvaluateInLoop<kLoop>(magnitude, t, r);
            const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
            const float slowed = SlowToward(Magnitude(v), limit, dampen);
            // Own velocity 3 and animated 1 along one axis, with limit 2 and dampen 1, give a sum
            // of 4 slowed to 2, so 1 is stored. SafeNormalize covers a sum of zero, which has no
            // direction.
            buffer.velocity[i] = SafeNormalize(v) * slowed - buffer.animatedVelocity[i];
        }
    });
}

void ClampVelocityModule::UpdateSeparateAxes(const ParticleSystemSettings& settings,
                                             const ParticleSystemRuntimeState& state, ParticleBuffer& buffer,
                                             size_t from, size_t to) const
{
    // The velocity is turned by the matrix that brings the module's values into the simulation space,
    // limited, and turned back by its inverse.
    Matrix4x4f moduleToSimulation, back;
    const bool convert = ModuleToSimulationMatrix(moduleToSimulation, settings.SimulatesInWorldSpace(), inWorldSpace,
                                                  state.localToWorld);
    // The inverse is worked out once for all particles, and back is read only when convert is
    // true.
    if (convert)
        InvertAffineMatrix4x4(moduleToSimulation, back);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(buffer, i);
        // Each axis gets its own random blend between its curves.
        const Vector3f r = ParticleRandom3(buffer.randomSeed[i], kParticleSaltClampVelocity);
        Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
        if (convert)
            v = moduleToSimulation.MultiplyVector3(v);
        for (int a = 0; a < 3; ++a)
        {
            const float limit = curves[a]->Evaluate(t, r[a]);
            // The limit is a size without direction, so the sign is taken off and put back: -5
            // with limit 2 and dampen 0.5 becomes 5, then 3.5, then -3.5.
            const float sign = v[a] < 0.0f ? -1.0f : 1.0f;
            v[a] = SlowToward(v[a] * sign, limit, dampen) * sign;
        }
        if (convert)
            v = back.MultiplyVector3(v);
        // The animated part is in simulation space, so it is subtracted only after v has been
        // turned back.
        buffer.velocity[i] = v - buffer.animatedVelocity[i];
    }
}
