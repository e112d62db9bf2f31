/*
 * Fills freshly added particles with a start energy, position, velocity and look, spreading them
 * over an ellipsoidal shell. InitParticles walks from the first new index to the end of the array
 * and hands each particle to InitParticle, then grows the shared emitter info's bounds by its
 * position. InitParticle takes its numbers from one level-seeded generator, so its statements
 * depend on their order.
 */
#include "Runtime/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LevelRandomGenerators.h"
#include "Runtime/Utilities/RandomFunctions.h"

#include <cmath>

IMPLEMENT_CLASS(EllipsoidParticleEmitter)

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Ellipsoid(1, 1, 1), m_MinEmitterRange(0)
{
}

template <class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 0x800);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::InitParticles(Particles& particles, const Vector3f& v, const Matrix3x3f& rotation,
                                             int first)
{
    const float dt = GetTimeManager().GetDeltaTime();
    // Particles below first keep their state; when first equals the size, nothing is initialised
    // and the bounds stay as they are.
    for (size_t i = size_t(first); i < particles.size(); ++i)
    {
        InitParticle(particles[i], v, rotation, dt);
        GetInfo().bounds.Encapsulate(particles[i].position);
    }
}

// The draws come in exactly this order: scripts replay a level's particles by its seeds.
void EllipsoidParticleEmitter::InitParticle(LegacyParticle& particle, const Vector3f& v, const Matrix3x3f& rotation,
                                            float dt)
{
    Rand& random = GetLevelRandomGenerator(kEllipsoidEmitterRandom);
    InitParticleEnergy(random, particle, dt);
    particle.position = PathPoint(random, v, dt);
    const Vector3f onSphere = Scale(RandomPointOnUnitSphere(random), m_Ellipsoid);
    const float r = random.GetFloat();
    // The cube root makes equal volumes equally likely instead of crowding the centre. With
    // m_MinEmitterRange 0.125 the scale runs from 1 at r = 0 down to 0.5 at r = 1.
    const Vector3f offset = onSphere * std::pow(r * m_MinEmitterRange + (1 - r), 0.33333334f);
    particle.position += rotation.MultiplyVector3(offset);

    particle.velocity = v + rotation.MultiplyVector3(Scale(RandomPointInsideUnitSphere(random), rndVelocity));
    InitParticleLook(random, particle);
    // These directions use the offset before rotation, so they are in the emitter's axes and are
    // rotated below. The first is perpendicular to the offset, and the last points outward along
    // it.
    const Vector3f around[3] = {SafeNormalize(Vector3f(offset.z, 0, -offset.x)),
                                SafeNormalize(Vector3f(offset.x, 0, -offset.y)), SafeNormalize(offset)};
    particle.velocity += rotation.MultiplyVector3(around[0] * tangentVelocity.x) +
                         rotation.MultiplyVector3(around[1] * tangentVelocity.y) +
                         rotation.MultiplyVector3(around[2] * tangentVelocity.z);
}
