#pragma once
// ClampVelocityModule: limits particle speed over the particle's age, by the length of the velocity
// or per axis. A faster particle is slowed toward the limit by the dampen fraction each step; the
// limit applies to velocity + animatedVelocity and the result is written back into velocity.

#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false), inWorldSpace(false), separateAxis(false), dampen(1.0f) {}

    void CheckConsistency();
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to) const;

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
        if (transfer.IsReading())
            CheckConsistency();
    }

    MinMaxCurve x, y, z;
    MinMaxCurve magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen;

private:
    void UpdateMagnitude(ParticleBuffer& buffer, size_t from, size_t to) const;
    void UpdateSeparateAxes(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                            ParticleBuffer& buffer, size_t from, size_t to) const;
};
