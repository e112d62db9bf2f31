#pragma once
// The two modules that spin particles: RotationModule gives an angular velocity that follows a curve
// over the particle's normalized age, RotationBySpeedModule one that follows a curve over its speed
// mapped into a range. Both add to angularVelocity, which the Initial module clears each step; on a
// buffer without angularVelocity they do nothing.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() : ParticleSystemModule(false) {}

    void Update(ParticleBuffer& buffer, size_t from, size_t to) const;
    // Every particle: the angle turned since birth onto rotation.
    void UpdateProcedural(ParticleBuffer& buffer) const;

    static const char* GetTypeString() { return "RotationModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

    // The range's upper end lies at least 0.001 above its lower end.
    void CheckConsistency();
    void Update(ParticleBuffer& buffer, size_t from, size_t to) const;

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
        if (transfer.IsReading())
            CheckConsistency();
    }

    MinMaxCurve curve;
    Vector2f range;
};
