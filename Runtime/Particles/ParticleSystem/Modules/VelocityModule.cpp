/*
 * Adds a velocity read from three curves to particles, either step by step or in closed form from
 * a particle's age. Update changes only animatedVelocity over a range, while UpdateProcedural also
 * integrates the curves and moves position. Where random numbers are needed, both derive them from
 * the particle's seed, so a particle gets the same three on every call.
 */
#include "Runtime/Particles/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Particles/ParticleSystem/IntegratedMinMaxCurve.h"
#include "Runtime/Particles/ParticleSystem/Modules/ModuleSpace.h"
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                            ParticleBuffer& buffer, size_t from, size_t to) const
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulationMatrix(m, settings.SimulatesInWorldSpace(), inWorldSpace, state.localToWorld);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    DispatchCurveLoop(ChooseCurveLoop(curves, 3), [&]<CurveLoop kLoop>()
    {
        if constexpr (kLoop == kCurveLoopConstant)
        {
            // Constant curves give every particle the same vector, so it is converted once, before
            // the loop.
            Vector3f v(x.scalar, y.scalar, z.scalar);
            if (convert)
                v = m.MultiplyVector3(v);
            for (size_t i = from; i < to; ++i)
                buffer.animatedVelocity[i] += v;
        }
        else
        {
            for (size_t i = from; i < to; ++i)
            {
                const float t = NormalizedAge(buffer, i);
                Vector3f r;
                // The single-polynomial variant does without the random draw and passes zeros
                // instead.
                if constexpr (kLoop != kCurveLoopOnePolynomial)
                    r = ParticleRandom3(buffer.randomSeed[i], kParticleSaltVelocity);
                else
                    r = Vector3f(0, 0, 0);
                Vector3f v(EvaluateInLoop<kLoop>(x, t, r.x), EvaluateInLoop<kLoop>(y, t, r.y),
                           EvaluateInLoop<kLoop>(z, t, r.z));
                if (convert)
                    v = m.MultiplyVector3(v);
                buffer.animatedVelocity[i] += v;
            }
        }
    });
}

void VelocityModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                      ParticleBuffer& buffer) const
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulationMatrix(m, settings.SimulatesInWorldSpace(), inWorldSpace, state.localToWorld);
    // The flag is shared: one curve that is not optimized clears it for all three.
    const bool optimized = x.isOptimized && y.isOptimized && z.isOptimized;
    IntegratedMinMaxCurve integrated[3];
    integrated[0].Prepare(x, optimized, IntegratedMinMaxCurve::kOnce);
    integrated[1].Prepare(y, optimized, IntegratedMinMaxCurve::kOnce);
    integrated[2].Prepare(z, optimized, IntegratedMinMaxCurve::kOnce);
    for (size_t i = 0; i < buffer.Count(); ++i)
    {
        const float L = buffer.startLifetime[i];
        const float t = NormalizedAge(buffer, i);
        const Vector3f r = ParticleRandom3(buffer.randomSeed[i], kParticleSaltVelocity);
        Vector3f displacement(integrated[0].Evaluate(t, r.x), integrated[1].Evaluate(t, r.y),
                              integrated[2].Evaluate(t, r.z));
        // The integral runs over normalized age, so the lifetime scales it to a distance: a
        // constant 2 at t = 0.5 integrates to 1, and a lifetime of 4 makes that 4 units, the same
        // as 2 per second for 2 seconds.
        displacement *= L;
        Vector3f velocity(x.Evaluate(t, r.x), y.Evaluate(t, r.y), z.Evaluate(t, r.z));
        if (convert)
        {
            displacement = m.MultiplyVector3(displacement);
            velocity = m.MultiplyVector3(velocity);
        }
        // The displacement counts from birth, so position must hold the birth position on entry; a
        // second call would add it twice.
        buffer.position[i] += displacement;
        buffer.animatedVelocity[i] += velocity;
    }
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float timeFactor) const
{
    // Each axis takes its range on its own, so the box covers every combination of the three. A
    // negative timeFactor would swap minimum and maximum.
    const CurveRange rx = x.GetIntegralRange(), ry = y.GetIntegralRange(), rz = z.GetIntegralRange();
    box = MinMaxAABB(Vector3f(rx.first, ry.first, rz.first) * timeFactor,
                     Vector3f(rx.second, ry.second, rz.second) * timeFactor);
    if (inWorldSpace)
    {
        // World-space curves give a box along the world axes, which the inverse matrix brings into
        // local space.
        Matrix4x4f inverse;
        InvertAffineMatrix4x4(localToWorld, inverse);
        box = RotateBoxBy(box, inverse);
    }
}
