/*
 * Keeps active emitters in one shared list and, once a frame, lets them create particles and hand
 * the array to the animator and then the collider. TimedEmit turns rate and time into a count,
 * EmitCount grows the array, and InitParticles fills the new tail. The previous and current
 * emitter positions mark its path over the frame; placement and inherited velocity both come from
 * them, so they are reset when emission starts afresh. Scripts can read, replace or add particles
 * directly, with angles in degrees where the array holds radians.
 */
#include "Runtime/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LevelRandomGenerators.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CLASS(ParticleEmitter)

namespace
{
// The updated emitters: new ones at the front, the frame walks from the back.
std::list<ParticleEmitter*>& UpdatedEmitters()
{
    static std::list<ParticleEmitter*> s_Emitters;
    return s_Emitters;
}

const float kMaxParticleEnergy = 1e20f;
const float kTwoPi = 6.2831853f;

float DegreesToRadians(float degrees)
{
    return degrees / 360.0f * kTwoPi;
}

// A number of particles from a float: truncated, and 0 for NaN or less than nothing, so settings from a
// damaged file cannot make a count no integer holds.
int ParticleCount(float value)
{
    return value > 0 ? int(std::min(value, float(kMaxLegacyParticles))) : 0;
}

float RadiansToDegrees(float radians)
{
    return radians * 0.5f / 3.14159265f * 360.0f;
}
} // namespace

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), minSize(0.1f), maxSize(0.1f), minEnergy(3.0f), maxEnergy(3.0f), minEmission(50.0f),
      maxEmission(50.0f), emitterVelocityScale(0.05f), worldVelocity(0, 0, 0), localVelocity(0, 0, 0),
      tangentVelocity(0, 0, 0), rndVelocity(0, 0, 0), m_UseWorldSpace(true), rndRotation(false),
      rndAngularVelocity(0), angularVelocity(0), m_Enabled(true), m_OneShot(false), m_EmitterPosition(0, 0, 0),
      m_PreviousEmitterPosition(0, 0, 0), m_Particles(kMemParticles), m_EmissionRemainder(0), m_Emit(true),
      m_FirstEmission(true), m_Listed(false)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // The list holds raw pointers, so a listed emitter must leave it before its memory goes.
    UpdateManagerState(false);
}

template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
    transfer.Transfer(m_Emit, "m_Emit", 0x800);
    transfer.Align();
    transfer.Transfer(minSize, "minSize", 0x800);
    transfer.Transfer(maxSize, "maxSize", 0x800);
    transfer.Transfer(minEnergy, "minEnergy", 0x800);
    transfer.Transfer(maxEnergy, "maxEnergy", 0x800);
    transfer.Transfer(minEmission, "minEmission", 0x800);
    transfer.Transfer(maxEmission, "maxEmission", 0x800);
    transfer.Transfer(worldVelocity, "worldVelocity", 0x800);
    transfer.Transfer(localVelocity, "localVelocity", 0x800);
    transfer.Transfer(rndVelocity, "rndVelocity", 0x800);
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity", 0x800);
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", 0x800);
    transfer.Transfer(rndRotation, "rndRotation", 0x800);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(ParticleEmitter)

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive())
        ResetEmitterPos();
    // A one-shot emitter emits when it has no particles, so emptying it lets the burst happen
    // again after loading.
    if (m_OneShot)
        ClearParticles();
    UpdateManagerState(IsActive());
}

void ParticleEmitter::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Forgotten so that an autodestruct that is on but not armed waits for emission to start
    // again.
    m_Info.hasEmitted = false;
    UpdateManagerState(false);
}

void ParticleEmitter::UpdateManagerState(bool active)
{
    // m_ListNode is meaningful while m_Listed is true. Returning when nothing changes prevents a
    // second entry, or the erasing of a node that is not in the list.
    if (active == m_Listed)
        return;
    std::list<ParticleEmitter*>& emitters = UpdatedEmitters();
    if (active)
    {
        emitters.push_front(this);
        m_ListNode = emitters.begin();
    }
    else
        emitters.erase(m_ListNode);
    m_Listed = active;
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    const float dt = GetTimeManager().GetDeltaTime();
    // A paused or nearly stopped clock updates nothing, which also keeps the 1 / dt in TimedEmit
    // bounded.
    if (dt < 0.0001f)
        return;
    std::list<ParticleEmitter*>& emitters = UpdatedEmitters();
    // The next link is read first: an emitter may leave the list while it updates.
    for (auto it = emitters.rbegin(); it != emitters.rend();)
    {
        ParticleEmitter* emitter = *it;
        ++it;
        emitter->UpdateParticleSystem(dt);
    }
}

void ParticleEmitter::UpdateParticleSystem(float dt)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !m_Enabled)
        return;
    m_Info.maxSize = m_Info.maxParticleSize = maxSize;
    m_Info.maxEnergy = std::clamp(maxEnergy, 0.0f, kMaxParticleEnergy);
    m_Info.useWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_Info.hasEmitted = true;
    m_Info.emit = m_Emit;
    // Looked up before emission because a finished burst must not be refilled: the animator would
    // then never see an empty array and never destroy the game object. While m_Emit is true,
    // WillAutoDestruct can return true through the armed mode alone.
    ParticleAnimator* animator = QueryComponent<ParticleAnimator>();
    // A one-shot emitter whose particles are gone emits no more when its animator is about to destroy
    // the game object.
    if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->WillAutoDestruct(m_Info)))
        TimedEmit(dt);
    // Runs after emission, so new particles age in their first frame, and before the collider,
    // which works on the updated positions.
    if (animator != nullptr)
        animator->Update(m_Particles, m_Info, dt);
    if (WorldParticleCollider* collider = QueryComponent<WorldParticleCollider>())
        collider->Update(m_Particles, m_Info, dt);
    // Its bounds and visibility follow the particles.
    if (ParticleRenderer* renderer = QueryComponent<ParticleRenderer>())
        renderer->SetInPendingUpdateList(true);
}

void ParticleEmitter::TimedEmit(float dt)
{
    // The most particles to keep alive: longest life times highest rate, so 0.5 and 5 give 2.5 and
    // room for 3. A one-shot emitter rounds its emission instead, 7.6 to 8.
    const float capacity = m_OneShot ? float(ParticleCount(std::min(maxEmission, float(kMaxLegacyParticles)) + 0.5f))
                                     : float(ParticleCount(std::min(maxEnergy * maxEmission, float(kMaxLegacyParticles)) +
                                                           0.99999994f));
    const float r = GetLevelRandomGenerator(kParticleEmissionRandom).GetFloat();
    const float rate = std::min(maxEmission * (1 - r) + minEmission * r, capacity);
    int count = 0;
    if (!m_OneShot)
    {
        // The fraction is carried over, or a low rate with short frames would never emit: at 30 a
        // second and a dt of 0.02 the amount is 0.6, then 1.2, which emits one and carries 0.2.
        const float amount = dt * rate + m_EmissionRemainder;
        // Beyond any integer, or NaN (settings from a damaged file): no fraction to carry.
        const bool countable = amount > -2e9f && amount < 2e9f;
        count = countable ? int(amount) : ParticleCount(amount);
        m_EmissionRemainder = countable ? amount - float(count) : 0.0f;
    }
    else if (m_Particles.empty())
        count = ParticleCount(rate + 0.5f);
    // The room is negative when a script has set more particles than the capacity, hence the floor
    // of 0. What is cut off here is not made up later.
    count = std::min(count, std::max(int(capacity) - int(m_Particles.size()), 0));

    // Moved on even when nothing is emitted, so that the path spans one frame. Otherwise a later
    // emission would divide the travel of several frames by the time of one.
    m_PreviousEmitterPosition = m_UseWorldSpace ? m_EmitterPosition : Vector3f(0, 0, 0);
    m_EmitterPosition = m_UseWorldSpace ? GetGameObject().GetComponent<Transform>().GetPosition() : Vector3f(0, 0, 0);
    if (count > 0)
        EmitCount(count, dt > 0.00001f ? 1 / dt : 1);
}

void ParticleEmitter::EmitCount(int count, float inverseDeltaTime)
{
    if (count <= 0)
        return;
    // The stored positions start at the origin; without the reset the first particles could be
    // spread between there and the emitter and inherit a false speed.
    if (m_FirstEmission)
    {
        ResetEmitterPos();
        m_FirstEmission = false;
    }
    const int old = int(m_Particles.size());
    const int grown = std::min(old + count, kMaxLegacyParticles);
    if (grown == old)
        return;
    m_Particles.resize(size_t(grown), LegacyParticle{});
    Vector3f velocity;
    Matrix3x3f rotation;
    CalcEmitterVelocityAndRotation(velocity, rotation, inverseDeltaTime);
    InitParticles(m_Particles, velocity, rotation, old);
}

void ParticleEmitter::CalcEmitterVelocityAndRotation(Vector3f& velocity, Matrix3x3f& rotation, float inverseDeltaTime)
{
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    if (m_UseWorldSpace)
    {
        QuaternionToMatrix3x3(transform.GetRotation(), rotation);
        m_EmitterPosition = transform.GetPosition();
        // Part of the emitter's own motion is inherited: 0.2 units in a dt of 0.02 is 10 units a
        // second, of which a scale of 0.05 passes on 0.5.
        velocity = rotation.MultiplyVector3(localVelocity) + worldVelocity +
                   (m_EmitterPosition - m_PreviousEmitterPosition) * inverseDeltaTime * emitterVelocityScale;
    }
    else
    {
        rotation = Matrix3x3f::identity;
        velocity = localVelocity + transform.InverseTransformDirection(worldVelocity);
    }
}

void ParticleEmitter::ResetEmitterPos()
{
    const Vector3f position = m_UseWorldSpace ? GetGameObject().GetComponent<Transform>().GetPosition() : Vector3f(0, 0, 0);
    m_EmitterPosition = m_PreviousEmitterPosition = position;
}

void ParticleEmitter::InitParticleEnergy(Rand& generator, LegacyParticle& particle, float dt) const
{
    const float r = generator.GetFloat();
    particle.startEnergy = std::clamp(maxEnergy * (1 - r) + minEnergy * r, 0.0f, kMaxParticleEnergy);
    // The animator takes dt off in the same frame. The extra 0.001 keeps even a particle with a
    // start energy of 0 alive through that first pass.
    particle.energy = particle.startEnergy + dt + 0.001f;
}

Vector3f ParticleEmitter::PathPoint(Rand& generator, const Vector3f& v, float dt) const
{
    Vector3f point = m_PreviousEmitterPosition;
    point += v * dt * (1 - generator.GetFloat()); // travelled for part of the frame
    // Spreads particles along the frame's path instead of bunching them at one spot: for a move
    // from x 0 to 1, a draw of 0.25 adds 0.25.
    point += (m_EmitterPosition - m_PreviousEmitterPosition) * generator.GetFloat();
    return point;
}

void ParticleEmitter::InitParticleLook(Rand& generator, LegacyParticle& particle) const
{
    particle.rotation = rndRotation ? kTwoPi * (1 - generator.GetFloat()) : 0.0f;
    const float spin = generator.GetFloat();
    // Ranges over angularVelocity plus or minus rndAngularVelocity: 10 and 90 with a draw of 0.25
    // give 55 degrees a second before conversion.
    particle.angularVelocity = DegreesToRadians(rndAngularVelocity * (1 - spin) - rndAngularVelocity * spin + angularVelocity);
    particle.color = ColorRGBA32(255, 255, 255, 255);
    const float size = generator.GetFloat();
    particle.size = maxSize * (1 - size) + minSize * size;
}

void ParticleEmitter::EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                                   const ColorRGBA32& color, float rotation, float angularVelocityDegrees)
{
    if (int(m_Particles.size()) >= kMaxLegacyParticles)
        return;
    LegacyParticle particle;
    particle.position = position;
    particle.velocity = velocity;
    particle.size = size;
    // Unlike InitParticleEnergy this adds no margin, so the next animator pass already takes its
    // dt off the given life.
    particle.energy = particle.startEnergy = energy;
    particle.rotation = DegreesToRadians(rotation);
    particle.angularVelocity = DegreesToRadians(angularVelocityDegrees);
    particle.color = color;
    m_Particles.push_back(particle);
    m_Info.bounds.Encapsulate(position);
    UpdateManagerState(IsActive());
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.clear();
    UpdateManagerState(IsActive());
}

void ParticleEmitter::GetParticles(LegacyScriptParticle* records, int first, int n) const
{
    if (first < 0 || n < 0 || first + n > int(m_Particles.size()))
    {
        ErrorString("Reading out of bounds particles");
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const LegacyParticle& particle = m_Particles[size_t(first + i)];
        LegacyScriptParticle& record = records[i];
        record.position = particle.position;
        record.velocity = particle.velocity;
        record.size = particle.size;
        record.rotation = RadiansToDegrees(particle.rotation);
        record.angularVelocity = RadiansToDegrees(particle.angularVelocity);
        record.energy = particle.energy;
        record.startEnergy = particle.startEnergy;
        record.color = ColorRGBAf(particle.color.r / 255.0f, particle.color.g / 255.0f, particle.color.b / 255.0f,
                                  particle.color.a / 255.0f);
    }
}

void ParticleEmitter::SetParticles(const LegacyScriptParticle* records, int n)
{
    if (n > kMaxLegacyParticles)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "You are assigning more than %d particles", kMaxLegacyParticles);
        ErrorString(static_cast<const char*>(message));
        n = kMaxLegacyParticles;
    }
    n = std::max(n, 0);
    m_Info.bounds.Init();
    m_Particles.resize_uninitialized(size_t(n));
    size_t kept = 0;
    for (int i = 0; i < n; ++i)
    {
        const LegacyScriptParticle& record = records[i];
        // The index kept trails i: with energies 1, 0 and 2, the second record is written to slot
        // 1 and then overwritten by the third, leaving two particles.
        LegacyParticle& particle = m_Particles[kept];
        particle.position = record.position;
        m_Info.bounds.Encapsulate(record.position);
        particle.velocity = record.velocity;
        particle.size = record.size;
        particle.rotation = DegreesToRadians(record.rotation);
        particle.angularVelocity = DegreesToRadians(record.angularVelocity);
        particle.energy = record.energy;
        // The animator divides by the start energy; raising a start of 0 to the energy keeps that
        // ratio at 1 or below.
        particle.startEnergy = std::max(record.startEnergy, record.energy);
        const float channels[4] = {record.color.r, record.color.g, record.color.b, record.color.a};
        for (int c = 0; c < 4; ++c)
            particle.color[c] = UInt8(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f + 0.5f);
        if (particle.energy > 0)
            ++kept;
    }
    m_Particles.resize_uninitialized(kept);
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    UpdateManagerState(IsActive());
    // TimedEmit does not follow the emitter while emission is off, so the path must start from
    // where the emitter is now.
    if (emit)
        ResetEmitterPos();
}
