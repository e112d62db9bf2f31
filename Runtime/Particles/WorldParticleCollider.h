#pragma once
// WorldParticleCollider (class 76): bounces the legacy particles of its game object off the colliders
// of the physics scene, called by the emitter after the animator. Each particle's movement of the frame
// (plus half its size) is cast as a ray; on a hit its velocity is reflected and damped, it is put just
// in front of the surface, both game objects may hear "OnParticleCollision", and it is removed when it
// has lost its energy or is too slow.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Particles/ParticleEmitter.h"

class WorldParticleCollider : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);
    // Half the speed at a bounce, no energy lost, every layer, no messages.
    void Reset() override;

    void Update(ParticleEmitter::Particles& particles, ParticleEmitterInfo& info, float dt);

    float m_MinKillVelocity;     // slower particles after a bounce are removed
    float m_BounceFactor;        // on the velocity at a bounce
    float m_CollisionEnergyLoss; // seconds of energy lost at a bounce
    BitField m_CollidesWith;     // layers of the colliders hit
    bool m_SendCollisionMessage;

protected:
    ~WorldParticleCollider() override = default;
};
