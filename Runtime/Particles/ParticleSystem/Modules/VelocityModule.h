#pragma once
// VelocityModule: an extra velocity per particle that follows three curves over its normalized age.
// It is added to animatedVelocity each step (which the Initial module clears), never accumulated.

#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}

    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to) const;
    // Every particle: the displacement since birth onto position, the current velocity onto
    // animatedVelocity.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                          ParticleBuffer& buffer) const;
    // The box the velocity sweeps over timeFactor seconds, in the system's local space.
    void CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float timeFactor) const;

    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
};
