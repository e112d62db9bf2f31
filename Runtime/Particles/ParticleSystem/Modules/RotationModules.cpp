/*
 * Turns a curve, read over age or over speed, into spin. The stepped path adds the curve's value
 * to angularVelocity and leaves rotation alone, while the closed-form path adds the whole angle
 * turned since birth straight onto rotation. Both paths of the age module draw with the same salt,
 * so a particle gets the same random number from either.
 */
#include "Runtime/Particles/ParticleSystem/Modules/RotationModules.h"

#include "Runtime/Particles/ParticleSystem/IntegratedMinMaxCurve.h"
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

#include <algorithm>

namespace
{
// Adds the curve's value at input(i) to each particle's angular velocity, one loop per call.
template <class Input>
void AddAngularVelocity(const MinMaxCurve& curve, UInt32 salt, ParticleBuffer& buffer, size_t from, size_t to,
                        const Input& input)
{
    if (!buffer.usesAngularVelocity)
        return;
    const MinMaxCurve* const curves[1] = {&curve};
    DispatchCurveLoop(ChooseCurveLoop(curves, 1), [&]<CurveLoop kLoop>()
    {
        for (size_t i = from; i < to; ++i)
        {
            float r = 0.0f;
            if constexpr (kLoop == kCurveLoopSlow || kLoop == kCurveLoopTwoPolynomials)
                r = ParticleRandomFloat(buffer.randomSeed[i], salt);
            buffer.angularVelocity[i] += EvaluateInLoop<kLoop>(curve, input(i), r);
        }
    });
}
} // namespace

void RotationModule::Update(ParticleBuffer& buffer, size_t from, size_t to) const
{
    AddAngularVelocity(curve, kParticleSaltRotation, buffer, from, to,
                       [&buffer](size_t i) { return NormalizedAge(buffer, i); });
}

void RotationModule::UpdateProcedural(ParticleBuffer& buffer) const
{
    IntegratedMinMaxCurve angle;
    angle.Prepare(curve, curve.isOptimized, IntegratedMinMaxCurve::kOnce);
    for (size_t i = 0; i < buffer.Count(); ++i)
    {
        const float r = ParticleRandomFloat(buffer.randomSeed[i], kParticleSaltRotation);
        // The integral runs over normalized age, so startLifetime turns it into an angle: a
        // constant 2 at half of a 4-second life gives 1 × 4 = 4.
        buffer.rotation[i] += angle.Evaluate(NormalizedAge(buffer, i), r) * buffer.startLifetime[i];
    }
}

void RotationBySpeedModule::CheckConsistency()
{
    // The lower end stays and the upper one moves: (2, 1) becomes (2, 2.001).
    range.y = std::max(range.y, range.x + 0.001f);
}

void RotationBySpeedModule::Update(ParticleBuffer& buffer, size_t from, size_t to) const
{
    const SpeedInRange speed(range);
    AddAngularVelocity(curve, kParticleSaltRotationBySpeed, buffer, from, to,
                       [&](size_t i) { return speed(buffer, i); });
}
