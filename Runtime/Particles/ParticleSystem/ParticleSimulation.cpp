/*
 * Advances a particle system by a frame: it ages, moves, emits and kills particles and keeps the
 * bounds. Update turns the frame time into a step length and adds it to state.accumulatedTime,
 * from which UpdateLoop takes whole steps, leaving the rest for the next update. In a normal step
 * the existing particles are moved before new ones are emitted, and StartParticles gives newborns
 * their own part of the step. In procedural mode the steps only keep emission records, and
 * ProceduralUpdate rebuilds the particles from them in closed form.
 */
#include "Runtime/Particles/ParticleSystem/ParticleSimulation.h"

#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ParticleSimulation
{
namespace
{
Matrix4x4f EmitterMatrix(const ParticleSimulationData& system)
{
    // Particles that move with the transform are kept in the emitter's space and need no matrix at
    // birth; the others are placed in the world at once.
    if (system.settings.moveWithTransform)
        return Matrix4x4f::identity;
    return system.state.localToWorld;
}

// The frame's system time: the unscaled dt times the playback speed, where a NaN, infinite or
// negative speed (or frame time) counts as no time at all.
float ScaledDeltaTime(float dt, float speed)
{
    // std::max returns its first argument when that is NaN, so a NaN speed reaches the isfinite
    // test below and ends as 0.
    const float scaled = dt * std::max(speed, 0.0f);
    return std::isfinite(scaled) && scaled > 0.0f ? scaled : 0.0f;
}

void AdvanceTime(ParticleSimulationData& system, float stepDt)
{
    ParticleSystemRuntimeState& state = system.state;
    state.time += stepDt;
    for (SubEmitterEvent& event : state.subEmitterEvents)
        event.age += stepDt;
    const float length = system.settings.lengthInSec;
    if (system.settings.looping)
    {
        // With a length of 5, time 4.98 plus a step of 0.03 gives 5.01, which wraps to 0.01 and
        // counts a loop. A time of exactly 5 does not wrap yet.
        if (state.time > length)
        {
            state.loopCount += 1;
            state.time -= length;
        }
    }
    else
        state.time = std::min(state.time, length);
}

EmissionModule::Count CountEmission(ParticleSimulationData& system, ParticleEmissionState& emission, float fromTime,
                                    float toTime, float dt)
{
    // A disabled module leaves the emission state alone too, so its carry is unchanged when it is
    // enabled again.
    if (!system.modules.emission.enabled)
        return EmissionModule::Count{0, 0};
    return system.modules.emission.EmissionCount(emission, system.state.emitterVelocity, fromTime, toTime, dt,
                                                 system.settings.lengthInSec);
}

void Emit(ParticleSimulationData& system, ParticleBuffer& buffer, float toTime, float stepDt,
          const EmissionModule::Count& emitted, size_t stepsLeft)
{
    if (emitted.count == 0)
        return;
    // With a maximum of 100 and 98 particles alive, an emission of 5 resizes to 100 and starts the
    // two from index 98.
    const size_t old = buffer.Count();
    // A buffer above a lowered maximum is cut to it and starts nothing.
    const size_t wanted = std::min(old + size_t(emitted.count), MaxParticles(system));
    if (!buffer.Resize(wanted))
        return; // refused memory: nothing is emitted
    const size_t start = std::min(old, wanted);
    StartParticles(system, buffer, start, stepDt, toTime, emitted.continuousCount, stepsLeft, EmitterMatrix(system),
                   system.state.emission, system.state.emitterVelocity);
}

// Distance emission, once a frame before the steps: it depends on playing alone, not on stopEmitting.
void EmitByDistance(ParticleSimulationData& system, ParticleBuffer& buffer, float scaledDt)
{
    ParticleSystemRuntimeState& state = system.state;
    const float length = system.settings.lengthInSec;
    // Looks ahead to the time the steps will reach, without moving state.time. With a length of 5,
    // time 4.9 and 0.3 accumulated, a looping system gets 0.2, so toTime can be below the start
    // time.
    float toTime = state.time + state.accumulatedTime;
    toTime = system.settings.looping ? std::fmod(toTime, length) : std::min(toTime, length);
    const EmissionModule::Count emitted = CountEmission(system, state.emission, state.time, toTime, scaledDt);
    // The whole frame acts as a single step with none after it, so births are spread over the
    // entire frame.
    Emit(system, buffer, toTime, scaledDt, emitted, 0);
}

void AddEmissionRecord(ParticleSimulationData& system, float toTime, float stepDt,
                       const EmissionModule::Count& emitted)
{
    ParticleSystemRuntimeState& state = system.state;
    // A record counts in full until ProceduralUpdate drops it, even when some of its particles
    // have died. The sum is 64-bit so that adding the new count cannot wrap before the limit is
    // applied.
    UInt64 total = 0;
    for (const ParticleEmissionRecord& record : state.emissionRecords)
        total += record.count;
    const UInt64 allowed = std::min(total + emitted.count, UInt64(MaxParticles(system)));
    if (allowed <= total)
        return;
    ParticleEmissionRecord record;
    record.emitTime = toTime;
    record.age = 0.0f;
    // The carry is copied because later steps change state.emission, while the record has to
    // reproduce the births of this step.
    record.carry = state.emission.carry;
    // Spacing is a fraction of the step, so this turns it into seconds: 0.25 of a 0.02 step is
    // 0.005.
    record.interval = state.emission.spacing * stepDt;
    record.count = UInt32(allowed - total);
    record.continuousCount = emitted.continuousCount;
    state.emissionRecords.push_back(record);
}

// Warns once per process when a stretch of time needed more steps than one update runs.
void WarnTooManySteps()
{
    static std::atomic<bool> s_Warned{false};
    // The exchange returns the old value, so a single caller sees false even when systems update
    // on several threads.
    if (!s_Warned.exchange(true))
        WarningString("A particle system was asked to simulate more time at once than it steps through; it "
                      "took longer steps.");
}

void UpdateLoop(ParticleSimulationData& system, ParticleBuffer& buffer, size_t fromIndex, float stepDt,
                bool procedural)
{
    ParticleSystemRuntimeState& state = system.state;
    ParticleSystemModules& modules = system.modules;
    // A delay uses up frame time first. A delay of 0.1 with 0.3 accumulated leaves 0.2 to
    // simulate; a delay of 0.5 with 0.02 accumulated leaves 0.48 of delay and nothing to simulate.
    if (state.delayRemaining > 0.0f)
    {
        state.delayRemaining -= state.accumulatedTime;
        state.accumulatedTime = std::max(-state.delayRemaining, 0.0f);
        state.delayRemaining = std::max(state.delayRemaining, 0.0f);
    }
    double steps = std::floor(double(state.accumulatedTime) / double(stepDt));
    // The larger of the limit and the present count stands for the cost of a step, and the 1
    // prevents a division by zero below. More particles mean fewer steps, but never less than one.
    const size_t most = std::max<size_t>({MaxParticles(system), buffer.Count(), 1});
    const size_t maxSteps = std::clamp<size_t>(kMaxParticleStepsPerUpdate / most, 1, kMaxStepsPerUpdate);
    if (steps > double(maxSteps))
    {
        WarnTooManySteps();
        // All the accumulated time is spread over the permitted steps, so none is lost: 10 seconds
        // over 100 steps makes steps of 0.1.
        stepDt = state.accumulatedTime / float(maxSteps);
        steps = double(maxSteps);
    }
    // The steps still to run after the current one. StartParticles uses it to tell how far the
    // emitter has yet to travel this frame.
    size_t stepsLeft = steps > 0.0 ? size_t(steps) - 1 : 0;
    while (state.accumulatedTime >= stepDt)
    {
        const float fromTime = state.time;
        AdvanceTime(system, stepDt);
        const float toTime = state.time;
        // AdvanceTime holds a system that does not loop at its length, so this becomes true on
        // reaching the end. The flag is set before the emission below, so the final step emits
        // nothing, while living particles keep being simulated.
        if (!system.settings.looping && toTime >= system.settings.lengthInSec)
        {
            state.stopped = true;
            state.stopEmitting = true;
        }
        if (!procedural)
        {
            // The modules set the velocities that Integrate then moves by. Integrate can remove
            // particles, so the count is read again for the births from sub-emitters, and
            // collisions come last, on the new positions.
            UpdateModules(system, buffer, fromIndex, buffer.Count(), stepDt);
            Integrate(system, buffer, fromIndex, stepDt);
            if (modules.sub.enabled)
                UpdateBirth(system, buffer, fromIndex, buffer.Count(), stepDt);
            if (modules.collision.enabled)
                Collide(system, buffer, fromIndex, stepDt);
        }
        else
            for (ParticleEmissionRecord& record : state.emissionRecords)
                record.age += stepDt;

        // Distance emission has already run for the frame in EmitByDistance and must not be
        // counted again per step.
        if (modules.emission.m_Type != EmissionModule::kEmitOverDistance && !state.stopEmitting)
        {
            const EmissionModule::Count emitted = CountEmission(system, state.emission, fromTime, toTime, stepDt);
            if (!procedural)
                Emit(system, buffer, toTime, stepDt, emitted, stepsLeft);
            else
                AddEmissionRecord(system, toTime, stepDt, emitted);
        }
        state.accumulatedTime -= stepDt;
        // Pending particles join after the step's loops over the buffer, and the next step treats
        // them like the rest.
        buffer.MergePending(system.pending);
        // The External Forces module works from the bounds, so they follow the particles step by step.
        if (!procedural && state.accumulatedTime >= stepDt && modules.externalForces.enabled)
            UpdateBounds(system);
        // Repeated float subtraction can run one step more than the division predicted, so the
        // count stops at 0 instead of wrapping round.
        stepsLeft = stepsLeft > 0 ? stepsLeft - 1 : 0;
    }
}

// The largest value a curve takes over [0, 1].
float CurveMaximum(const MinMaxCurve& curve)
{
    return curve.GetRange().second;
}
} // namespace

size_t MaxParticles(const ParticleSimulationData& system)
{
    // Negative maxima become 0 before the cast; cast directly, -1 would turn into a huge size and
    // only kMaxParticleCount would limit it.
    return std::min(size_t(std::max(system.modules.initial.maxNumParticles, 0)), kMaxParticleCount);
}

void Update(ParticleSimulationData& system, ParticleBuffer& buffer, float dt, const ParticleStepMode& mode,
            bool procedural, int budget)
{
    ParticleSystemRuntimeState& state = system.state;
    state.worldCollisionBudget = budget;
    const float scaledDt = ScaledDeltaTime(dt, system.settings.speed);
    float stepDt = scaledDt;
    // A fixed step uses the given length whatever the frame took. Otherwise a long frame is cut
    // into equal parts: 2.5 times kMaxStepLength becomes three steps of about 0.83 times that
    // length.
    if (mode.fixedStep)
        stepDt = mode.fixedDeltaTime;
    else if (scaledDt > kMaxStepLength)
        stepDt = scaledDt / std::ceil(scaledDt / kMaxStepLength);
    // Written as a negated comparison so that NaN also returns. The bounds and the accumulated
    // time then stay as they were.
    if (!(stepDt >= 0.00001f))
        return;

    if (state.playing)
    {
        // The time is added before EmitByDistance, which looks ahead by it, and before UpdateLoop,
        // which uses it up.
        state.accumulatedTime += scaledDt;
        if (system.modules.emission.m_Type == EmissionModule::kEmitOverDistance)
            EmitByDistance(system, buffer, scaledDt);
        UpdateLoop(system, buffer, 0, stepDt, procedural);
        if (procedural)
        {
            ProceduralUpdate(system);
            UpdateBounds(system);
            return;
        }
    }
    UpdateBounds(system);
}

void StartParticles(ParticleSimulationData& system, ParticleBuffer& buffer, size_t start, float stepDt, float toTime,
                    UInt32 continuousCount, size_t stepsLeft, const Matrix4x4f& emitterMatrix,
                    const ParticleEmissionState& emission, const Vector3f& emitterVelocity)
{
    ParticleSystemModules& modules = system.modules;
    // The Initial module fills the new slots first, the shape then works on them, and the start
    // speed multiplies the velocity they leave behind. Changing this order would lose or overwrite
    // part of the result.
    modules.initial.Start(system.settings, system.state, buffer, emitterMatrix, start, toTime);
    if (modules.shape.enabled)
        modules.shape.Start(system.settings, system.state, buffer, emitterMatrix, start, toTime);

    const float normalizedTime = toTime / system.settings.lengthInSec;
    // Added after the start speed is applied, so the emitter's share is not scaled by it.
    const Vector3f inherited = modules.initial.inheritVelocity * emitterVelocity;
    for (size_t i = start; i < buffer.Count(); ++i)
    {
        const float r = ParticleRandomFloat(buffer.randomSeed[i], kParticleSaltStartSpeed);
        buffer.velocity[i] = buffer.velocity[i] * modules.initial.startSpeed.Evaluate(normalizedTime, r) + inherited;
    }

    // Rate-emitted particles were born spread over the step and have lived part of it; bursts come at
    // its end. The emitter matrix is the frame's last, so earlier births move back along its path.
    size_t k = 0;
    for (size_t i = start; i < buffer.Count();)
    {
        // The part of the step the particle has already lived. With carry 0.5 and spacing 0.25,
        // the first two get 0.125 and 0.375, which is 0.0025 and 0.0075 seconds of a 0.02 step.
        // Particles past continuousCount are bursts and get 0.
        const float frac = k < continuousCount ? std::clamp((emission.carry + float(k)) * emission.spacing, 0.0f, 1.0f)
                                               : 0.0f;
        const float subDt = stepDt * frac;
        UpdateModules(system, buffer, i, i + 1, subDt);
        // Puts the birth where the emitter was at that moment. With frac 0.5, two steps left and a
        // step of 0.02, that is 0.05 seconds ago, or 0.5 units back at a speed of 10.
        buffer.position[i] -= emitterVelocity * ((frac + float(stepsLeft)) * stepDt);
        buffer.lifetime[i] -= subDt;
        // A life shorter than the part already lived ends here, and the particle still goes
        // through KillParticle so that its death sub-emitters run.
        if (buffer.lifetime[i] < 0.0f)
        {
            // The particle moved into slot i is the next of this emission, with the same k.
            KillParticle(system, buffer, i);
            continue;
        }
        // Carries the particle forward from its birthplace for the time it has lived, as Integrate
        // would have done.
        buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * (frac * stepDt);
        if (buffer.usesAngularVelocity)
            buffer.rotation[i] += buffer.angularVelocity[i] * (frac * stepDt);
        if (modules.sub.enabled)
            UpdateBirth(system, buffer, i, i + 1, subDt);
        ++i;
        ++k;
    }
}

void Collide(ParticleSimulationData& system, ParticleBuffer& buffer, size_t from, float stepDt)
{
    // The callbacks are lambdas without captures, passed as plain functions, so what they need
    // travels through this pointer. It lives on the stack and is valid only until the collision
    // update below returns.
    struct Context
    {
        ParticleSimulationData& system;
        ParticleBuffer& buffer;
    } context{system, buffer};
    const ParticleCollisionCallbacks callbacks = {
        &context,
        [](void* c, size_t i)
        {
            Context& self = *static_cast<Context*>(c);
            for (size_t j = 0; j < self.system.subEmitters[kSubEmitterCollision].size(); ++j)
            {
                // Each collision starts from a new emission state, so no carry passes from one hit
                // to the next.
                ParticleEmissionState fresh;
                EmitFromParticle(self.system, fresh, self.system.subEmitters[kSubEmitterCollision][j], self.buffer,
                                 kSubEmitterCollision, int(j), i, 0.0f, 0.0001f, 1.0f);
            }
        },
        [](void* c, size_t i)
        {
            Context& self = *static_cast<Context*>(c);
            // Going through the simulation's KillParticle rather than the buffer's lets the death
            // sub-emitters run before the slot is given up.
            KillParticle(self.system, self.buffer, i);
        }};
    system.modules.collision.Update(system.settings, system.state, buffer, from, stepDt, callbacks);
}

void UpdateModules(ParticleSimulationData& system, ParticleBuffer& buffer, size_t from, size_t to, float stepDt)
{
    const ParticleSystemSettings& settings = system.settings;
    const ParticleSystemRuntimeState& state = system.state;
    ParticleSystemModules& modules = system.modules;
    // Works on the range from up to but not including to, which is the whole buffer in a normal
    // step and one particle in StartParticles. The order matters: the clamp comes after the
    // velocity and force modules and so meets their result, and rotation by speed follows the
    // clamp.
    modules.initial.Update(settings, state, buffer, from, to, stepDt);
    if (modules.rotation.enabled)
        modules.rotation.Update(buffer, from, to);
    if (modules.velocity.enabled)
        modules.velocity.Update(settings, state, buffer, from, to);
    if (modules.force.enabled)
        modules.force.Update(settings, state, buffer, from, to, stepDt);
    if (modules.externalForces.enabled)
        modules.externalForces.Update(settings, state, buffer, from, to, stepDt);
    if (modules.clampVelocity.enabled)
        modules.clampVelocity.Update(settings, state, buffer, from, to);
    if (modules.rotationBySpeed.enabled)
        modules.rotationBySpeed.Update(buffer, from, to);
}

void Integrate(ParticleSimulationData& system, ParticleBuffer& buffer, size_t fromIndex, float stepDt)
{
    // Deaths are settled before anything moves, so death sub-emitters see the position from before
    // this step's motion. The index stays put after a kill because another particle may now fill
    // the slot. A lifetime of exactly 0 survives until the next step.
    for (size_t i = fromIndex; i < buffer.Count();)
    {
        buffer.lifetime[i] -= stepDt;
        if (buffer.lifetime[i] < 0.0f)
            KillParticle(system, buffer, i);
        else
            ++i;
    }
    // The animated velocity adds to the motion here but is not folded into the stored velocity.
    for (size_t i = fromIndex; i < buffer.Count(); ++i)
        buffer.position[i] += stepDt * (buffer.velocity[i] + buffer.animatedVelocity[i]);
    if (buffer.usesAngularVelocity)
        for (size_t i = fromIndex; i < buffer.Count(); ++i)
            buffer.rotation[i] += stepDt * buffer.angularVelocity[i];
}

void KillParticle(ParticleSimulationData& system, ParticleBuffer& buffer, size_t i)
{
    // The sub-emitters read particle i, so they must run before the buffer removes it. Callers
    // have to look at slot i again afterwards instead of moving on.
    for (size_t j = 0; j < system.subEmitters[kSubEmitterDeath].size(); ++j)
    {
        ParticleEmissionState fresh;
        EmitFromParticle(system, fresh, system.subEmitters[kSubEmitterDeath][j], buffer, kSubEmitterDeath, int(j), i,
                         0.0f, 0.0001f, 1.0f);
    }
    buffer.KillParticle(i);
}

bool ComputeSupportsProcedural(const ParticleSimulationData& system)
{
    const ParticleSystemModules& modules = system.modules;
    const SInt16 lifetimeState = modules.initial.startLifetime.minMaxState;
    // Emission records hold no emitter matrix, so particles born in world space could not be put
    // back where the emitter was at the time.
    if (!system.settings.moveWithTransform || (lifetimeState != kMinMaxScalar && lifetimeState != kMinMaxCurve))
        return false;
    // UpdateLoop makes no records for distance emission, so a rebuild from records would have
    // nothing to show.
    if (modules.emission.m_Type == EmissionModule::kEmitOverDistance)
        return false;
    // These have no part in ProceduralUpdate, which applies rotation, velocity and force alone;
    // their effects would vanish.
    if (modules.externalForces.enabled || modules.clampVelocity.enabled || modules.rotationBySpeed.enabled ||
        modules.collision.enabled || modules.sub.enabled)
        return false;
    if (modules.rotation.enabled && !modules.rotation.curve.IsProceduralCompatible())
        return false;
    const VelocityModule& velocity = modules.velocity;
    if (velocity.enabled && !(velocity.x.IsProceduralCompatible() && velocity.y.IsProceduralCompatible() &&
                              velocity.z.IsProceduralCompatible()))
        return false;
    const ForceModule& force = modules.force;
    // A force drawn anew per frame depends on the frames that have passed, so it cannot be worked
    // out from a particle's age.
    if (force.enabled && (force.randomizePerFrame || !(force.x.IsProceduralCompatible() &&
                                                       force.y.IsProceduralCompatible() &&
                                                       force.z.IsProceduralCompatible())))
        return false;
    return true;
}

bool CanUseProcedural(const ParticleSimulationData& system)
{
    // Reads the flag kept in the state, not the modules, so a changed module has an effect here
    // only once that flag is renewed. Stretching is looked at directly.
    return !system.stretch.stretched && system.state.supportsProcedural && !system.state.proceduralInvalid;
}

void ProceduralUpdate(ParticleSimulationData& system)
{
    ParticleSystemRuntimeState& state = system.state;
    ParticleSystemModules& modules = system.modules;
    ParticleBuffer& buffer = system.particles;
    // Nothing is carried over from the last frame's particles; the records and the seeds are
    // enough to produce them again.
    buffer.Resize(0);
    const Matrix4x4f emitterMatrix = EmitterMatrix(system);
    const Vector3f g = modules.initial.GetGravity(system.settings, state);
    for (size_t r = 0; r < state.emissionRecords.size();)
    {
        // Refers into the vector, so it must not be read after the record is removed below. The
        // index then stays put, since the record moved into its place has yet to be handled.
        const ParticleEmissionRecord& record = state.emissionRecords[r];
        const size_t first = buffer.Count();
        modules.initial.StartProcedural(system.settings, state, buffer, record);
        if (buffer.Count() == first)
        {
            // Every particle of this emission has died: its record goes, the last one takes its place.
            state.emissionRecords[r] = state.emissionRecords.back();
            state.emissionRecords.pop_back();
            continue;
        }
        if (modules.shape.enabled)
            modules.shape.Start(system.settings, state, buffer, emitterMatrix, first, record.emitTime);
        const float normalizedTime = record.emitTime / system.settings.lengthInSec;
        for (size_t i = first; i < buffer.Count(); ++i)
        {
            // The same seed and salt as in StartParticles, so a particle draws the same random
            // number for its speed in either mode.
            const float rnd = ParticleRandomFloat(buffer.randomSeed[i], kParticleSaltStartSpeed);
            buffer.velocity[i] *= modules.initial.startSpeed.Evaluate(normalizedTime, rnd);
            // The age the Initial module gave the particle, so its place agrees with its lifetime even
            // where particles of the emission that died before it were left out.
            const float a = buffer.startLifetime[i] - buffer.lifetime[i];
            // Constant acceleration in closed form. Start velocity 5, gravity -10 and age 2 give
            // 10 - 20 = -10, and the velocity becomes 5 - 20 = -15. The position has to come
            // first, since it needs the velocity without gravity.
            buffer.position[i] += buffer.velocity[i] * a + g * (0.5f * a * a);
            buffer.velocity[i] += g * a;
        }
        ++r;
    }
    if (modules.rotation.enabled)
        modules.rotation.UpdateProcedural(buffer);
    if (modules.velocity.enabled)
        modules.velocity.UpdateProcedural(system.settings, state, buffer);
    if (modules.force.enabled)
        modules.force.UpdateProcedural(system.settings, state, buffer);
}

void UpdateBounds(ParticleSimulationData& system)
{
    ParticleSystemRuntimeState& state = system.state;
    const ParticleSystemModules& modules = system.modules;
    const ParticleBuffer& buffer = system.particles;
    if (buffer.Count() == 0)
    {
        // Without particles the bounds shrink to the origin, with no padding.
        state.bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    MinMaxAABB box;
    // Stepped particles are measured one by one. Procedural ones are bounded from the ranges of
    // their curves over the longest life, without a look at the buffer.
    if (!CanUseProcedural(system))
    {
        for (size_t i = 0; i < buffer.Count(); ++i)
            box.Encapsulate(buffer.position[i]);
        if (system.stretch.stretched)
            for (size_t i = 0; i < buffer.Count(); ++i)
            {
                const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
                const float speedSquared = SqrMagnitude(v);
                // A stretched particle also reaches back against its velocity. With speed 4, size
                // 0.5, length scale 2 and velocity scale 0.1, the factor is 1/4 + 0.1 = 0.35, a
                // tail of 1.4 units. Particles almost at rest are passed over, as the division by
                // speed would blow up.
                if (speedSquared > 0.00001f)
                    box.Encapsulate(buffer.position[i] - v * (system.stretch.lengthScale * buffer.size[i] /
                                                                  std::sqrt(speedSquared) +
                                                              system.stretch.velocityScale));
            }
    }
    else
    {
        box = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        const float L = CurveMaximum(modules.initial.startLifetime);
        const CurveRange speeds = modules.initial.startSpeed.GetRange();
        // Both ends of the speed range are taken, since a negative speed carries particles along
        // negative z.
        box.Encapsulate(Vector3f(0, 0, L * speeds.first));
        box.Encapsulate(Vector3f(0, 0, L * speeds.second));
        if (modules.shape.enabled)
            modules.shape.GetBounds(box, state.emitterScale, L * speeds.first, L * speeds.second);
        // The fall over the longest life. With gravity -10 along y and L = 2 it is -20, which
        // lowers the minimum by 20 and leaves the maximum alone, because younger particles have
        // fallen less.
        const Vector3f d = 0.5f * modules.initial.GetGravity(system.settings, state) * L * L;
        box.m_Max += MaxVector3f(d, Vector3f(0, 0, 0));
        box.m_Min += MinVector3f(d, Vector3f(0, 0, 0));
        if (modules.velocity.enabled)
        {
            MinMaxAABB displacement;
            modules.velocity.CalculateProceduralBounds(displacement, state.localToWorld, L);
            // The displacement can add to a particle anywhere in the box, so the minima are summed
            // and the maxima are summed.
            box.m_Min += displacement.m_Min;
            box.m_Max += displacement.m_Max;
        }
        if (modules.force.enabled)
        {
            MinMaxAABB displacement;
            modules.force.GetDisplacementBounds(displacement, state.localToWorld, L);
            box.m_Min += displacement.m_Min;
            box.m_Max += displacement.m_Max;
        }
    }
    float pad = 0.71f * CurveMaximum(modules.initial.startSize);
    // The size curves act as factors, so their largest values multiply: start size 2 and a curve
    // peak of 1.5 give 0.71 * 2 * 1.5 = 2.13. A larger size set by script takes over.
    if (modules.size.enabled)
        pad *= CurveMaximum(modules.size.curve);
    if (modules.sizeBySpeed.enabled)
        pad *= CurveMaximum(modules.sizeBySpeed.curve);
    pad = std::max(pad, state.maxScriptParticleSize);
    box.m_Min -= Vector3f(pad, pad, pad);
    box.m_Max += Vector3f(pad, pad, pad);
    state.bounds = box;
}
bool PlaceRestartWindow(ParticleSimulationData& system, float t, float f, float& window)
{
    const ParticleSystemSettings& settings = system.settings;
    ParticleSystemRuntimeState& state = system.state;
    const float length = settings.lengthInSec;
    const float L = CurveMaximum(system.modules.initial.startLifetime);
    // Once the last possible birth has outlived the longest lifetime nothing can be alive, so
    // there is no window to simulate.
    if (!settings.looping && t > length + L)
        return false;
    // Particles born earlier than this before t are dead by t, so simulating the window alone
    // gives the same survivors.
    const float W = std::max(L, system.modules.sub.enabled ? MaxSubEmitterLifetime(system, L) : 0.0f);
    // The remainder is added to the window so that it starts a whole number of steps before t - r.
    // With t = 10.05, f = 0.1 and W = 2, the start is 8 and the window 2.05. Both f and the length
    // must be above zero, or fmod yields NaN.
    const float r = std::fmod(t, f);
    float start = t - W - r;
    window = W + r;
    if (!settings.prewarm)
    {
        // Without prewarm nothing happens before time 0: t = 1, W = 2 and f = 0.25 would start at
        // -1, which becomes a start of 0 and a window of 1.
        start = std::max(start, 0.0f);
        window = std::min(window, t);
    }
    // Sign and distance are taken before the start is wrapped, because the dry run below needs
    // both.
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float m = std::fabs(start);
    // Lifts a start before zero into the loop: -1 with a length of 5 becomes -1 + 5 * 1 = 4.
    if (start < 0.0f)
        start += length * std::ceil(-start / length);
    state.time = std::fmod(start, length);

    // A dry run of the emission over the skipped time gives the carry the window starts with. Only the
    // carry's fraction matters, so a long skip runs its last steps alone rather than hang.
    if (system.modules.emission.enabled)
    {
        // A separate state, so the system's own emission is untouched until the carry is set. The
        // counts returned are dropped.
        ParticleEmissionState dry;
        const double end = double(m) + double(start);
        double c = std::max(double(start), end - double(f) * double(kMaxStepsPerUpdate));
        // The small tolerance keeps rounding in c from adding a step at the end.
        for (size_t k = 0; k < kMaxStepsPerUpdate && c + 0.0001 < end; ++k, c += f)
            system.modules.emission.EmissionCount(dry, Vector3f(0, 0, 0), std::fmod(float(c), length),
                                                  std::fmod(float(c + f), length), f, length);
        // A start before zero takes the complement: a dry carry of 0.3 becomes 0.7001, against
        // 0.3001 for a start at or after zero.
        state.emission.carry = (sign <= 0.0f ? 1.0f - dry.carry : dry.carry) + 0.0001f;
    }
    return true;
}
void EmitNow(ParticleSimulationData& system, ParticleBuffer& buffer, UInt32 count)
{
    // With no step length and no continuous particles, all of them start like a burst at the
    // present time, with no part of a step lived and no shift along the emitter's path. The
    // maximum still applies through Emit.
    Emit(system, buffer, system.state.time, 0.0f, EmissionModule::Count{count, 0}, 0);
}
} // namespace ParticleSimulation
