// The sub-emitter road of the simulation: the per-frame records, the event buffer's size, birth
// emission from living particles and the emission of one sub-emitter from one particle.
#include "Runtime/Particles/ParticleSystem/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ParticleSimulation
{
// Rebuilds the record lists from nothing, so a disabled Sub module leaves them empty. A record's
// place in its list is the index that events and birth accumulators use later, so the lists must
// stay unchanged until the frame's events are delivered. A system used for two kinds of event gets
// two records and counts twice in the result.
int PrepareSubEmitters(ParticleSimulationData& system)
{
    int total = 0;
    for (int kind = kSubEmitterBirth; kind <= kSubEmitterDeath; ++kind)
    {
        std::vector<SubEmitterRecord>& records = system.subEmitters[kind];
        records.clear();
        if (!system.modules.sub.enabled)
            continue;
        ParticleSystem* systems[2];
        const int count = system.modules.sub.GetSubEmitters(kind, systems);
        for (int k = 0; k < count; ++k)
        {
            ParticleSimulationData& sub = systems[k]->GetData();
            // A system that names itself is left out: marked as a sub-emitter it would stop
            // emitting, and Play would refuse to start it.
            if (&sub == &system)
                continue;
            // A sub-emitter emits only for its parent from now on.
            sub.state.stopEmitting = true;
            sub.state.proceduralInvalid = true;
            sub.state.isSubEmitter = true;
            // The emission values are copied so that a job need not read them from a system that
            // another job may be simulating. The largest float keeps a looping sub-emitter's
            // emission window open.
            SubEmitterRecord record{sub.modules.emission, sub.modules.initial.startLifetime.scalar,
                                    sub.settings.startDelay,
                                    sub.settings.looping ? std::numeric_limits<float>::max() : sub.settings.lengthInSec,
                                    systems[k]};
            records.push_back(record);
            ++total;
        }
    }
    return total;
}

namespace
{
// Walks down the tree of sub-emitters, adding each one's longest start lifetime to the time
// reached so far. With x = 2, a child whose range ends at 3 reaches 5 and a grandchild of at most
// 1 reaches 6, which is returned.
float MaxSubEmitterLifetimeVisiting(const ParticleSimulationData& system, float x,
                                    std::vector<const ParticleSimulationData*>& visited)
{
    visited.push_back(&system);
    ParticleSystem* systems[6];
    const int count = system.modules.sub.GetSubEmitters(systems);
    float longest = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const ParticleSimulationData& sub = systems[k]->GetData();
        // Each system counts once, so sub-emitters that drive each other in a circle end.
        if (std::find(visited.begin(), visited.end(), &sub) != visited.end())
            continue;
        const float y = x + sub.modules.initial.startLifetime.GetRange().second;
        longest = std::max({longest, y, MaxSubEmitterLifetimeVisiting(sub, y, visited)});
    }
    return longest;
}
} // namespace

float MaxSubEmitterLifetime(const ParticleSimulationData& system, float x)
{
    std::vector<const ParticleSimulationData*> visited;
    return MaxSubEmitterLifetimeVisiting(system, x, visited);
}

// Sums the running total of particles over the steps, since a living particle may raise an event
// in each of them. With 10 alive and 3 emitted in each of two steps, the total goes 13, 16, the
// sum is 29 and the result 29 + 16 + 5 = 50. Deaths are ignored.
UInt64 EstimateEmitCount(const ParticleSimulationData& system, float dt, const ParticleStepMode& mode)
{
    const ParticleSystemSettings& settings = system.settings;
    UInt64 count = system.particles.Count();
    if (!system.modules.emission.enabled)
        return count + 5;
    float stepDt = dt;
    if (mode.fixedStep)
        stepDt = mode.fixedDeltaTime;
    else if (dt > kMaxStepLength)
        stepDt = dt / std::ceil(dt / kMaxStepLength);
    // Written as a negation so that a NaN step also leaves here, before the loop.
    if (!(stepDt >= 0.00001f) || !std::isfinite(dt))
        return count + 5;
    // A throwaway state: counting here must not disturb the system's real carry.
    ParticleEmissionState dry;
    float time = system.state.time;
    UInt64 sum = 0;
    size_t steps = 0;
    for (float left = dt; left >= stepDt && steps < kMaxStepsPerUpdate; left -= stepDt, ++steps)
    {
        const float from = time;
        time += stepDt;
        if (settings.looping && time > settings.lengthInSec)
            time -= settings.lengthInSec;
        else if (!settings.looping)
            time = std::min(time, settings.lengthInSec);
        count += system.modules.emission
                     .EmissionCount(dry, system.state.emitterVelocity, from, time, stepDt, settings.lengthInSec)
                     .count;
        sum += count;
    }
    return sum + count + 5;
}

void UpdateBirth(ParticleSimulationData& system, ParticleBuffer& buffer, size_t from, size_t to, float dt)
{
    const std::vector<SubEmitterRecord>& records = system.subEmitters[kSubEmitterBirth];
    for (size_t k = 0; k < records.size() && int(k) < buffer.numEmitAccumulators; ++k)
        for (size_t i = from; i < to; ++i)
        {
            // The particle's age when the step began, or 0 if it was born within it. With a start
            // lifetime of 5, 4.9 left and dt 0.02, it is 0.08.
            const float a = std::max(buffer.startLifetime[i] - buffer.lifetime[i] - dt, 0.0f);
            const float g = a - records[k].startDelay;
            if (!(g >= 0.0f && g < records[k].duration))
                continue;
            ParticleEmissionState emission;
            // The carry is kept per particle and sub-emitter, so what one step leaves over enters
            // that particle's next step.
            emission.carry = buffer.emitAccumulator[k][i];
            EmitFromParticle(system, emission, records[k], buffer, kSubEmitterBirth, int(k), i, g, dt,
                             records[k].duration);
            buffer.emitAccumulator[k][i] = emission.carry;
        }
}

void EmitFromParticle(ParticleSimulationData& system, ParticleEmissionState& emission, const SubEmitterRecord& record,
                      const ParticleBuffer& buffer, int type, int index, size_t i, float g, float dt, float duration)
{
    Vector3f position = buffer.position[i];
    Vector3f velocity = buffer.velocity[i] + buffer.animatedVelocity[i];
    // Events carry world-space values; the receiving system converts them to its own space.
    if (system.settings.moveWithTransform)
    {
        position = system.state.localToWorld.MultiplyPoint3(position);
        velocity = system.state.localToWorld.MultiplyVector3(velocity);
    }
    const float end = std::min(g + dt, duration);
    const EmissionModule::Count emitted = record.emission.EmissionCount(emission, velocity, g, end, dt, duration);
    if (emitted.count == 0)
        return;
    const SubEmitterEvent event{emission.spacing, emission.carry, position, velocity, type, index, int(emitted.count),
                                int(emitted.continuousCount), dt, g, 0.0f};
    ParticleSystemRuntimeState& state = system.state;
    // During the jobs another system's buffers must not be touched, so the event waits for
    // DispatchSubEmitterEvents on the main thread.
    if (state.deferSubEmitterEvents)
    {
        // Events past the buffer's room are dropped: the buffer never grows during the jobs.
        if (state.subEmitterEvents.size() < system.subEmitterEventCapacity)
            state.subEmitterEvents.push_back(event);
        return;
    }
    record.system->EmitFromSubEmitterEvent(event, true);
}
} // namespace ParticleSimulation
