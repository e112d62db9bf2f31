/*
 * Tests each particle's last movement against the physics scene and rewrites the particles that
 * hit something. Update expects positions already advanced by velocity times dt, and steps back by
 * that amount to find where each ray starts. Rays, normals and reflection work in world space; for
 * an emitter in local space the values are converted on the way in and back on the way out. The
 * particle array and the bounds belong to the caller and are changed in place.
 */
#include "Runtime/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_CLASS(WorldParticleCollider)

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_MinKillVelocity(0), m_BounceFactor(0.5f), m_CollisionEnergyLoss(0),
      m_CollidesWith{0xFFFFFFFFu}, m_SendCollisionMessage(false)
{
}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_MinKillVelocity = 0;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

template <class TransferFunction> void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // Pads after the one-byte flag so that the float behind it starts aligned; the order of these
    // calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(WorldParticleCollider)

void WorldParticleCollider::Update(ParticleEmitter::Particles& particles, ParticleEmitterInfo& info, float dt)
{
    PhysicsManager* physics = GetPhysicsManagerPtr();
    if (physics == nullptr)
        return;
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const bool world = info.useWorldSpace;
    Matrix4x4f toWorld, toLocal;
    // In world space the matrices stay unset, so each use below has to sit behind the same test.
    if (!world)
    {
        transform.GetLocalToWorldMatrixNoScale(toWorld);
        transform.GetWorldToLocalMatrixNoScale(toLocal);
    }
    const float killSquared = m_MinKillVelocity * m_MinKillVelocity;
    size_t i = 0;
    while (i < particles.size())
    {
        LegacyParticle& particle = particles[i];
        Vector3f step = particle.velocity * dt;
        Vector3f position = particle.position;
        if (!world)
        {
            step = toWorld.MultiplyVector3(step);
            position = toWorld.MultiplyPoint3(position);
        }
        const float length = Magnitude(step);
        RaycastHit hit;
        // The length test comes first and so also guards the division by length. A particle of
        // size 0.2 that moved from 4.6 to 5.1 casts 0.5 + 0.1 = 0.6 and meets a face at 4.95.
        if (length < 0.00001f ||
            !physics->Raycast(Ray(position - step, step / length), length + particle.size * 0.5f, hit,
                              int(m_CollidesWith.m_Bits)))
        {
            ++i;
            continue;
        }
        Vector3f velocity = (world ? particle.velocity : toWorld.MultiplyVector3(particle.velocity)) * m_BounceFactor;
        // Mirrors the already damped velocity about the surface. Speed 10 along x with factor 0.5
        // is 5; against the normal (-1, 0, 0) it becomes -5.
        velocity -= hit.normal * (2 * Dot(hit.normal, velocity));
        // Slightly more than half the size keeps the particle clear of the surface: size 0.2 at a
        // face of 4.95 gives 4.848.
        Vector3f placed = hit.point + hit.normal * (particle.size * 0.51f);
        if (!world)
        {
            placed = toLocal.MultiplyPoint3(placed);
            velocity = toLocal.MultiplyVector3(velocity);
        }
        particle.position = placed;
        particle.velocity = velocity;
        if (m_SendCollisionMessage && hit.collider != nullptr)
        {
            GameObject& other = hit.collider->GetGameObject();
            MessageData data;
            data.SetPointer(&other, kMessageDataClassGameObject);
            SendMessageAny(kOnParticleCollision, data);
            MessageData back;
            back.SetPointer(&GetGameObject(), kMessageDataClassGameObject);
            other.SendMessageAny(kOnParticleCollision, back);
        }
        particle.energy -= m_CollisionEnergyLoss;
        // The comparison is strict, so with a kill velocity of 0 a stopped particle stays.
        if (particle.energy <= 0 || SqrMagnitude(particle.velocity) < killSquared)
        {
            // The last particle fills the gap, so order is not kept, and i stays put because the
            // moved particle is still untested.
            particle = particles[particles.size() - 1];
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        info.bounds.Encapsulate(particle.position);
        ++i;
    }
}
