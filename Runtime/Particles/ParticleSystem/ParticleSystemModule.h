#pragma once
// What every particle-system module shares: the "enabled" flag at the head of its record, and the
// per-particle inputs of the curve loops (normalized age) with the choice of loop a module makes once
// per call from the states of its curves.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystem/ParticleBuffer.h"

#include <algorithm>

struct ParticleSystemModule
{
    explicit ParticleSystemModule(bool enabledAtStart) : enabled(enabledAtStart) {}

    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// The particle's age as a fraction of its start lifetime.
inline float NormalizedAge(const ParticleBuffer& buffer, size_t i)
{
    return (buffer.startLifetime[i] - buffer.lifetime[i]) / buffer.startLifetime[i];
}

// The speed of particle i mapped by range to [0, 1]: range.x and below give 0, range.y and above 1.
struct SpeedInRange
{
    explicit SpeedInRange(const Vector2f& range) : scale(1.0f / (range.y - range.x)), offset(-range.x * scale) {}
    float operator()(const ParticleBuffer& particles, size_t i) const
    {
        const float speed = Magnitude(particles.velocity[i] + particles.animatedVelocity[i]);
        return std::clamp(speed * scale + offset, 0.0f, 1.0f);
    }

    float scale;
    float offset;
};

// The loop a module runs over its particles, chosen once per call from the states of its curves.
enum CurveLoop
{
    kCurveLoopConstant,      // every curve a constant: no evaluation per particle
    kCurveLoopSlow,          // some curve without its polynomials: the keyframe curves
    kCurveLoopTwoPolynomials, // every curve a random blend: both polynomials and the random
    kCurveLoopOnePolynomial  // otherwise: the upper polynomial alone, no random
};

// One rule for all the curves of a module, so an axis can take a loop that does not match its own
// state (a random-blend axis beside a single-curve axis gives its upper curve).
inline CurveLoop ChooseCurveLoop(const MinMaxCurve* const* curves, int count)
{
    bool allConstant = true, allOptimized = true, allRandom = true;
    for (int i = 0; i < count; ++i)
    {
        allConstant = allConstant && curves[i]->minMaxState == kMinMaxScalar;
        allOptimized = allOptimized && curves[i]->isOptimized;
        allRandom = allRandom && curves[i]->UsesMinCurve();
    }
    if (allConstant)
        return kCurveLoopConstant;
    if (!allOptimized)
        return kCurveLoopSlow;
    return allRandom ? kCurveLoopTwoPolynomials : kCurveLoopOnePolynomial;
}

template <CurveLoop kLoop> inline float EvaluateInLoop(const MinMaxCurve& curve, float t, float r)
{
    if constexpr (kLoop == kCurveLoopConstant)
        return curve.scalar;
    else if constexpr (kLoop == kCurveLoopSlow)
        return curve.EvaluateSlow(t, r);
    else if constexpr (kLoop == kCurveLoopTwoPolynomials)
        return curve.maxPolynomial.Evaluate(t) * r + curve.minPolynomial.Evaluate(t) * (1.0f - r);
    else
        return curve.maxPolynomial.Evaluate(t);
}

// Runs body.template operator()<loop>() with the loop as a compile-time constant.
template <class Body> inline void DispatchCurveLoop(CurveLoop loop, Body&& body)
{
    switch (loop)
    {
    case kCurveLoopConstant:
        body.template operator()<kCurveLoopConstant>();
        break;
    case kCurveLoopSlow:
        body.template operator()<kCurveLoopSlow>();
        break;
    case kCurveLoopTwoPolynomials:
        body.template operator()<kCurveLoopTwoPolynomials>();
        break;
    case kCurveLoopOnePolynomial:
        body.template operator()<kCurveLoopOnePolynomial>();
        break;
    }
}
