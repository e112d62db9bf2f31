// The particle operations behind the script bindings: emitting a count or one given particle, and
// copying the particles out and in as script records.
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"

#include "Runtime/Transform/Transform.h"

#include <algorithm>

namespace
{
// A record never lives longer than its start lifetime; the largest size scripts hand in widens the
// bounds.
void TakeScriptRecord(ScriptParticle& record, ParticleSystemRuntimeState& state)
{
    record.lifetime = std::min(record.lifetime, record.startLifetime);
    state.maxScriptParticleSize = std::max(state.maxScriptParticleSize, record.size);
}

void PrepareScriptCopy(ParticleBuffer& particles)
{
    // Runs before both the copy out and the copy in, so even reading the particles out changes how
    // the buffer is set up.
    particles.EnableAxisOfRotation();
    particles.SetEmitAccumulatorCount(ParticleBuffer::kMaxEmitAccumulators);
}
} // namespace

void ParticleSystem::EmitCount(int count)
{
    // Also keeps a negative count from the unsigned cast below, where -1 would become 4294967295.
    if (count <= 0)
        return;
    ParticleSystemRuntimeState& state = m_Data.state;
    // An inactive system keeps its playback flags and stays off the active list, yet still emits
    // below.
    if (IsActive())
    {
        state.playing = true;
        state.stopEmitting = true;
        AddToActiveList();
    }
    // The particles start where the emitter is now, whatever the last update saw.
    const Matrix4x4f savedLocalToWorld = state.localToWorld, savedWorldToLocal = state.worldToLocal;
    const Vector3f savedScale = state.emitterScale;
    if (Transform* transform = QueryComponent<Transform>())
    {
        transform->GetLocalToWorldMatrixNoScale(state.localToWorld);
        // The two matrices must stay inverses of each other, so both are replaced together.
        // Without a Transform the emission uses the saved pair.
        InvertAffineMatrix4x4(state.localToWorld, state.worldToLocal);
        state.emitterScale = transform->GetLocalScale();
    }
    ParticleSimulation::EmitNow(m_Data, m_Data.particles, UInt32(count));
    // The state again holds the transform of the last preparation, so the fresh one serves this
    // emission alone.
    state.localToWorld = savedLocalToWorld;
    state.worldToLocal = savedWorldToLocal;
    state.emitterScale = savedScale;
}

void ParticleSystem::EmitParticle(const ScriptParticle& given)
{
    ParticleSystemRuntimeState& state = m_Data.state;
    // A particle handed in from outside is not in the emission history that the procedural
    // simulation replays.
    state.proceduralInvalid = true;
    ScriptParticle record = given;
    TakeScriptRecord(record, state);
    // The negated test refuses a NaN lifetime as well as zero and negative ones. A record with
    // lifetime 5 and startLifetime 0 was clamped to 0 above and ends here.
    if (!(record.lifetime > 0.0f))
        return;
    // Checked before the playback flags are touched, so a refused particle does not set the system
    // playing.
    if (m_Data.particles.Count() >= ParticleSimulation::kMaxParticleCount)
    {
        ReportParticleCap();
        return;
    }
    if (IsActive())
    {
        state.playing = true;
        state.stopEmitting = true;
        AddToActiveList();
    }
    m_Data.particles.AddParticle(record);
    if (!state.playing)
        ParticleSimulation::UpdateBounds(m_Data);
}

void ParticleSystem::SetScriptParticles(const ScriptParticle* records, size_t n)
{
    ParticleSystemRuntimeState& state = m_Data.state;
    state.proceduralInvalid = true;
    if (n > ParticleSimulation::kMaxParticleCount)
    {
        ReportParticleCap();
        n = ParticleSimulation::kMaxParticleCount;
    }
    ParticleBuffer& particles = m_Data.particles;
    // Comes before Resize and the copy, so the buffer already has its script layout when the
    // records arrive.
    PrepareScriptCopy(particles);
    if (!particles.Resize(n))
        return;
    particles.CopyFromScript(records, n);
    for (size_t i = 0; i < n; ++i)
    {
        // The same two rules as in TakeScriptRecord, applied to the buffer's own arrays after the
        // bulk copy.
        particles.lifetime[i] = std::min(particles.lifetime[i], particles.startLifetime[i]);
        state.maxScriptParticleSize = std::max(state.maxScriptParticleSize, particles.size[i]);
    }
    // The index stands still after a kill, because the particle moved into the slot is still
    // untested. Lifetimes 1, -1, -2, 3 become 1, 3, -2 and then 1, 3.
    for (size_t i = 0; i < particles.Count();)
    {
        if (particles.lifetime[i] < 0.0f)
            ParticleSimulation::KillParticle(m_Data, particles, i); // the last one moved into slot i
        else
            ++i;
    }
    if (!state.playing)
        ParticleSimulation::UpdateBounds(m_Data);
}

size_t ParticleSystem::GetScriptParticles(ScriptParticle* records, size_t capacity)
{
    // With room for 100 records and 30 particles alive, 30 are copied and returned; with room for
    // 10, 10 are.
    const size_t n = std::min(capacity, m_Data.particles.Count());
    PrepareScriptCopy(m_Data.particles);
    m_Data.particles.CopyToScript(records, n);
    return n;
}
