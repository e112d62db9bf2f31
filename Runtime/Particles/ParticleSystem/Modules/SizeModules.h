#pragma once
// The two modules that scale a particle's drawn size: SizeModule by a curve over its normalized age,
// SizeBySpeedModule by a curve over its speed mapped into a range. They leave the buffer alone and
// multiply the sizes the renderer copied out of it; a multiplier of 0 or below collapses the particle.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() : ParticleSystemModule(false) {}

    void Update(const ParticleBuffer& particles, float* sizes, size_t from, size_t to) const;

    static const char* GetTypeString() { return "SizeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

    // The range's lower end lies at least 0.001 below its upper end.
    void CheckConsistency();
    void Update(const ParticleBuffer& particles, float* sizes, size_t from, size_t to) const;

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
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
