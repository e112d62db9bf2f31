/*
 * Multiplies a range of render colours by a gradient sampled once per particle. Both modules hand
 * the shared loop their gradient, a salt and a function from particle index to gradient input, so
 * they differ in the input: normalized age or speed within a range. The product goes back into
 * colors, so running both over the same range compounds their tints.
 */
#include "Runtime/Particles/ParticleSystem/Modules/ColorModules.h"

#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

#include <algorithm>

namespace
{
// Tints colors[i] by the gradient at input(i); the blend weight comes from the particle's seed.
template <class Input>
void TintColors(const MinMaxGradient& gradient, UInt32 salt, const ParticleBuffer& particles, ColorRGBA32* colors,
                size_t from, size_t to, const Input& input)
{
    OptimizedMinMaxGradient optimized;
    gradient.BuildOptimized(optimized);
    for (size_t i = from; i < to; ++i)
    {
        const float t = input(i);
        ColorRGBA32 c;
        // The blend byte is derived from the particle's stored seed, so a particle between two
        // gradients keeps its blend from one draw to the next.
        if (gradient.minMaxState == kMinMaxGradientGradient)
            c = optimized.EvaluateGradient(t);
        else if (gradient.minMaxState == kMinMaxGradientTwoGradients)
            c = optimized.EvaluateTwoGradients(t, ParticleRandomByte(particles.randomSeed[i], salt));
        else if (gradient.minMaxState == kMinMaxGradientColor)
            c = gradient.maxColor;
        else
            c = gradient.Evaluate(t, ParticleRandomByte(particles.randomSeed[i], salt));
        colors[i] = MultiplyColor32(colors[i], c);
    }
}
} // namespace

void ColorModule::Update(const ParticleBuffer& particles, ColorRGBA32* colors, size_t from, size_t to) const
{
    TintColors(gradient, kParticleSaltColor, particles, colors, from, to,
               [&particles](size_t i) { return NormalizedAge(particles, i); });
}

void ColorBySpeedModule::CheckConsistency()
{
    // Just the lower end moves: (5, 2) becomes (1.999, 2).
    range.x = std::min(range.x, range.y - 0.001f);
}

void ColorBySpeedModule::Update(const ParticleBuffer& particles, ColorRGBA32* colors, size_t from, size_t to) const
{
    const SpeedInRange speed(range);
    TintColors(gradient, kParticleSaltColorBySpeed, particles, colors, from, to,
               [&](size_t i) { return speed(particles, i); });
}
