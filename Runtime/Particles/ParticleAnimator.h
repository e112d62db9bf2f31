#pragma once
// ParticleAnimator (class 12): ages and moves the particles of the legacy emitter on its game object,
// called by the emitter after emission: dead particles go, colours fade through five keys, velocities
// are damped, pushed, shaken and turned around an axis, sizes grow, and the emitter's bounds are
// recomputed. With autodestruct it destroys its game object once the particles are gone.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleEmitter.h"

class ParticleAnimator : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(ParticleAnimator, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kAutodestructOff = 0,
        kAutodestructOn = 1,
        kAutodestructArmed = 2 // particles have been seen since it was switched on
    };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);

    void Update(ParticleEmitter::Particles& particles, ParticleEmitterInfo& info, float dt);
    // Whether the first frame without particles destroys the game object.
    bool WillAutoDestruct(const ParticleEmitterInfo& info) const;

    void GetColorAnimation(ColorRGBAf* colors) const;
    void SetColorAnimation(const ColorRGBAf* colors);
    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    // Switching it on or off disarms it.
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct ? kAutodestructOn : kAutodestructOff; }
    int GetAutodestructMode() const { return m_Autodestruct; }

    Vector3f worldRotationAxis; // around which velocities turn; length the speed in radians a second
    Vector3f localRotationAxis;
    Vector3f rndForce;
    Vector3f force;
    float damping;  // fraction of velocity kept a second
    float sizeGrow; // relative growth a second
    ColorRGBA32 colorAnimation[5]; // birth to death
    bool m_DoesAnimateColor;
    bool stopSimulation;

protected:
    ~ParticleAnimator() override = default;

private:
    void UpdateParticles(ParticleEmitter::Particles& particles, ParticleEmitterInfo& info, float dt) const;

    int m_Autodestruct;
};
