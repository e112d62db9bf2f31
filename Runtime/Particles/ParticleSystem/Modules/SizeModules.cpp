/*
 * Multiplies an array of sizes by a curve read over age or over speed, taking ages, speeds and
 * random seeds from the particle buffer without writing to it. Both modules share one loop and
 * differ in input and salt. Since each multiplies what is already in the array, their effects
 * combine.
 */
#include "Runtime/Particles/ParticleSystem/Modules/SizeModules.h"

#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

#include <algorithm>

namespace
{
// Multiplies sizes[i] by the curve's value at input(i), one loop per call.
template <class Input>
void ScaleSizes(const MinMaxCurve& curve, UInt32 salt, const ParticleBuffer& particles, float* sizes, size_t from,
                size_t to, const Input& input)
{
    const MinMaxCurve* const curves[1] = {&curve};
    DispatchCurveLoop(ChooseCurveLoop(curves, 1), [&]<CurveLoop kLoop>()
    {
        for (size_t i = from; i < to; ++i)
        {
            float r = 0.0f;
            if constexpr (kLoop == kCurveLoopSlow || kLoop == kCurveLoopTwoPolynomials)
                r = ParticleRandomFloat(particles.randomSeed[i], salt);
            float t = 0.0f;
            // A constant curve needs no input, so the age or speed is not worked out.
            if constexpr (kLoop != kCurveLoopConstant)
                t = input(i);
            const float v = EvaluateInLoop<kLoop>(curve, t, r);
            sizes[i] = v > 0.0f ? sizes[i] * v : 0.0f;
        }
    });
}
} // namespace

void SizeModule::Update(const ParticleBuffer& particles, float* sizes, size_t from, size_t to) const
{
    ScaleSizes(curve, kParticleSaltSize, particles, sizes, from, to,
               [&particles](size_t i) { return NormalizedAge(particles, i); });
}

void SizeBySpeedModule::CheckConsistency()
{
    // Here the upper end stays and the lower one gives way: (1, 1) becomes (0.999, 1).
    range.x = std::min(range.x, range.y - 0.001f);
}

void SizeBySpeedModule::Update(const ParticleBuffer& particles, float* sizes, size_t from, size_t to) const
{
    const SpeedInRange speed(range);
    ScaleSizes(curve, kParticleSaltSizeBySpeed, particles, sizes, from, to,
               [&](size_t i) { return speed(particles, i); });
}
