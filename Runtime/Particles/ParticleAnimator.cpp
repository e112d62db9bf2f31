/*
 * Ages, colours and moves an emitter's particles in place, and decides when the game object may be
 * destroyed. Update deals with an empty array first, then arms autodestruct, then hands the
 * particles to UpdateParticles, which rebuilds the bounds from the survivors. Damping and growth
 * are powers of the time step, so their effect over a second does not depend on the frame rate.
 * The emitter also asks WillAutoDestruct before it emits.
 */
#include "Runtime/Particles/ParticleAnimator.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Particles/LineBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LevelRandomGenerators.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(ParticleAnimator)

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), worldRotationAxis(0, 0, 0), localRotationAxis(0, 0, 0), rndForce(0, 0, 0), force(0, 0, 0),
      damping(1.0f), sizeGrow(0), m_DoesAnimateColor(true), stopSimulation(false), m_Autodestruct(kAutodestructOff)
{
    const UInt8 alphas[5] = {10, 180, 255, 180, 10};
    for (int i = 0; i < 5; ++i)
        colorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                          "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(colorAnimation[i], kNames[i]);
    transfer.Transfer(worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(localRotationAxis, "localRotationAxis");
    transfer.Transfer(sizeGrow, "sizeGrow", 0x800);
    transfer.Transfer(rndForce, "rndForce", 0x800);
    transfer.Transfer(force, "force", 0x800);
    // Clamped before and after, so a value out of range is neither written nor kept after reading:
    // a stored 1.5 loads as 1.
    damping = std::clamp(damping, 0.0f, 1.0f);
    transfer.Transfer(damping, "damping", 0x800);
    damping = std::clamp(damping, 0.0f, 1.0f);
    transfer.Transfer(stopSimulation, "stopSimulation", 0x1);
    // Stored as a bool; an armed mode survives a reload of true.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
        m_Autodestruct = !autodestruct ? kAutodestructOff : std::max(m_Autodestruct, int(kAutodestructOn));
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(ParticleAnimator)

bool ParticleAnimator::WillAutoDestruct(const ParticleEmitterInfo& info) const
{
    // Once armed, the mode alone is enough in a playing world. Before that the emitter must have
    // been emitting and now be switched off, so one that has not started yet is left alone.
    return m_Autodestruct != kAutodestructOff && IsWorldPlaying() &&
           (m_Autodestruct == kAutodestructArmed || (info.hasEmitted && !info.emit));
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf* colors) const
{
    for (int i = 0; i < 5; ++i)
        colors[i] = ColorRGBAf(colorAnimation[i].r / 255.0f, colorAnimation[i].g / 255.0f, colorAnimation[i].b / 255.0f,
                               colorAnimation[i].a / 255.0f);
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors)
{
    for (int i = 0; i < 5; ++i)
    {
        const float channels[4] = {colors[i].r, colors[i].g, colors[i].b, colors[i].a};
        for (int c = 0; c < 4; ++c)
            colorAnimation[i][c] = UInt8(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
}

void ParticleAnimator::Update(ParticleEmitter::Particles& particles, ParticleEmitterInfo& info, float dt)
{
    if (particles.empty())
    {
        if (WillAutoDestruct(info))
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // Comes before the stopSimulation return, so particles that are held still also arm it.
    if (m_Autodestruct == kAutodestructOn)
        m_Autodestruct = kAutodestructArmed;
    if (stopSimulation)
        return;
    info.bounds.Init();
    UpdateParticles(particles, info, dt);
    // Estimates the size at the end of the longest life: a maxSize of 0.1, sizeGrow 1 and
    // maxEnergy 3 give 0.1 * 2^3 = 0.8. Shrinking particles are largest at birth.
    info.maxParticleSize = sizeGrow >= 0 ? info.maxSize * std::pow(1 + sizeGrow, info.maxEnergy) : info.maxSize;
}

void ParticleAnimator::UpdateParticles(ParticleEmitter::Particles& particles, ParticleEmitterInfo& info, float dt) const
{
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const Vector3f axis = info.useWorldSpace
                              ? worldRotationAxis + transform.TransformDirection(localRotationAxis)
                              : transform.InverseTransformDirection(worldRotationAxis) + localRotationAxis;
    const Vector3f a = axis * dt;
    // Compounds to the damping of a full second: 0.25 with a dt of 0.5 gives 0.5, and two such
    // steps give 0.25.
    const float d = std::pow(damping, dt);
    const Vector3f f = force * dt;
    const Vector3f e = rndForce * dt;
    const float g = std::pow(sizeGrow + 1, dt);
    // Reversed because the key index below comes from the energy left, which runs from 4 at birth
    // down to 0 at death.
    const ColorRGBA32 keys[5] = {colorAnimation[4], colorAnimation[3], colorAnimation[2], colorAnimation[1],
                                 colorAnimation[0]};
    Rand& random = GetLevelRandomGenerator(kParticleAnimatorRandom);
    size_t i = 0;
    while (i < particles.size())
    {
        LegacyParticle& particle = particles[i];
        particle.energy -= dt;
        if (particle.energy <= 0)
        {
            // The last particle fills the gap and i stays put, so the moved one is aged next. The
            // order of the particles is not kept.
            particle = particles[particles.size() - 1];
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        if (m_DoesAnimateColor)
        {
            // A start energy from a file may be negative or not a number: such a particle takes the
            // last key rather than a key index outside the five.
            const float life = particle.energy * 4 / particle.startEnergy;
            // With startEnergy 2 and energy 1.25, life is 2.5, so j is 2 and w is 128. Fresh
            // particles can carry slightly more than their start energy, which the cap absorbs; it
            // also holds j + 1 to 4 at most.
            const float t = life >= 0 ? std::min(life, 3.99999f) : 0.0f;
            const int j = int(t);
            const UInt32 w = UInt32((t - float(j)) * 255 + 0.5f);
            particle.color = ColorRGBA32::FromUInt32(BlendPackedColors(keys[j].AsUInt32(), keys[j + 1].AsUInt32(), w));
        }
        Vector3f& v = particle.velocity;
        v *= d;
        v += f;
        // Drawn in separate declarators because the order of evaluating constructor arguments is
        // unspecified, and a seed must give the same z, y, x sequence.
        const float rz = random.GetFloat(), ry = random.GetFloat(), rx = random.GetFloat();
        v += Vector3f(e.x * (1 - 2 * rx), e.y * (1 - 2 * ry), e.z * (1 - 2 * rz));
        // Adds the cross product of a and v, which approximates a turn for small angles. The right
        // side is built from the old v before any component changes.
        v += Vector3f(a.y * v.z - a.z * v.y, a.z * v.x - a.x * v.z, a.x * v.y - a.y * v.x);
        particle.position += v * dt;
        particle.size *= g;
        info.bounds.Encapsulate(particle.position);
        particle.rotation += particle.angularVelocity * dt;
        ++i;
    }
}
