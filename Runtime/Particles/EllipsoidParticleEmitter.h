#pragma once
// EllipsoidParticleEmitter (class 15): new particles appear in a shell of an ellipsoid around the
// emitter's path during the frame, from its inner fraction m_MinEmitterRange (0 solid, 1 the surface)
// out to the ellipsoid, with random and tangential velocities and random rotation, spin and size.

#include "Runtime/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    Vector3f m_Ellipsoid;     // radii along x, y and z
    float m_MinEmitterRange; // inner radius of the shell as a fraction of the ellipsoid

protected:
    ~EllipsoidParticleEmitter() override = default;
    void InitParticles(Particles& particles, const Vector3f& v, const Matrix3x3f& rotation, int first) override;

private:
    void InitParticle(LegacyParticle& particle, const Vector3f& v, const Matrix3x3f& rotation, float dt);
};
