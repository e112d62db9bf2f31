/*
 * Applies a curve-driven acceleration to particles in two ways. Update advances velocity by one
 * step, while UpdateProcedural integrates the curves over normalized age and adds the whole change
 * since birth to position and velocity at once. Both turn the result into simulation space where
 * the conversion is needed. GetDisplacementBounds uses the same double integral to bound how far
 * the force can carry a particle.
 */
#include "Runtime/Particles/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Particles/ParticleSystem/IntegratedMinMaxCurve.h"
#include "Runtime/Particles/ParticleSystem/Modules/ModuleSpace.h"
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                         ParticleBuffer& buffer, size_t from, size_t to, float dt)
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulationMatrix(m, settings.SimulatesInWorldSpace(), inWorldSpace, state.localToWorld);
    const auto apply = [&](size_t i, Vector3f f)
    {
        if (convert)
            f = m.MultiplyVector3(f);
        buffer.velocity[i] += f * dt;
    };
    // This path takes three draws per particle whatever the curves hold, so the generator's
    // sequence depends on how many particles were updated before. It changes the generator, which
    // is why Update is not const.
    if (randomizePerFrame)
    {
        for (size_t i = from; i < to; ++i)
        {
            const float t = NormalizedAge(buffer, i);
            const float rx = random.GetFloat();
            const float ry = random.GetFloat();
            const float rz = random.GetFloat();
            apply(i, Vector3f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz)));
        }
        return;
    }
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    // The loop kind is chosen once for all three curves together, which keeps that decision out of
    // the per-particle loop.
    DispatchCurveLoop(ChooseCurveLoop(curves, 3), [&]<CurveLoop kLoop>()
    {
        for (size_t i = from; i < to; ++i)
        {
            const float t = NormalizedAge(buffer, i);
            Vector3f r(0, 0, 0);
            // Just these two loop kinds need a random blend; the others are passed zeros and skip
            // the cost of deriving it.
            if constexpr (kLoop == kCurveLoopSlow || kLoop == kCurveLoopTwoPolynomials)
                r = ParticleRandom3(buffer.randomSeed[i], kParticleSaltForce);
            apply(i, Vector3f(EvaluateInLoop<kLoop>(x, t, r.x), EvaluateInLoop<kLoop>(y, t, r.y),
                              EvaluateInLoop<kLoop>(z, t, r.z)));
        }
    });
}

void ForceModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                                   ParticleBuffer& buffer) const
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulationMatrix(m, settings.SimulatesInWorldSpace(), inWorldSpace, state.localToWorld);
    // A single curve that is not optimized puts all three axes on the general path.
    const bool optimized = x.isOptimized && y.isOptimized && z.isOptimized;
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    IntegratedMinMaxCurve displacement[3], velocity[3];
    for (int a = 0; a < 3; ++a)
    {
        displacement[a].Prepare(*curves[a], optimized, IntegratedMinMaxCurve::kTwice);
        velocity[a].Prepare(*curves[a], optimized, IntegratedMinMaxCurve::kOnce);
    }
    for (size_t i = 0; i < buffer.Count(); ++i)
    {
        const float L = buffer.startLifetime[i];
        const float t = NormalizedAge(buffer, i);
        // The salt matches the one in Update's seeded loop, so a particle gets the same blend on
        // either path.
        const Vector3f r = ParticleRandom3(buffer.randomSeed[i], kParticleSaltForce);
        Vector3f D(displacement[0].Evaluate(t, r.x), displacement[1].Evaluate(t, r.y), displacement[2].Evaluate(t, r.z));
        Vector3f V(velocity[0].Evaluate(t, r.x), velocity[1].Evaluate(t, r.y), velocity[2].Evaluate(t, r.z));
        if (convert)
        {
            D = m.MultiplyVector3(D);
            V = m.MultiplyVector3(V);
        }
        // The integrals run over normalized age, so time scaling brings in the start lifetime
        // squared for displacement and once for velocity. With a constant force of 2, a lifetime
        // of 4 and t = 0.5, D is 0.25 and adds 4, which equals half of 2 × 2²; V is 1 and also
        // adds 4. Since this is the total since birth, the buffer must not already contain the
        // force's effect.
        buffer.position[i] += D * (L * L);
        buffer.velocity[i] += V * L;
    }
}

void ForceModule::GetDisplacementBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    const CurveRange rx = x.GetDoubleIntegralRange(), ry = y.GetDoubleIntegralRange(), rz = z.GetDoubleIntegralRange();
    // A normalized range of -0.5 to 1 with a maximum lifetime of 4 becomes -8 to 16.
    box = MinMaxAABB(Vector3f(rx.first, ry.first, rz.first) * maxLifetime * maxLifetime,
                     Vector3f(rx.second, ry.second, rz.second) * maxLifetime * maxLifetime);
    // World-space curves give a world-space box, which the inverse matrix turns into the system's
    // local space.
    if (inWorldSpace)
    {
        Matrix4x4f inverse;
        InvertAffineMatrix4x4(localToWorld, inverse);
        box = RotateBoxBy(box, inverse);
    }
}
