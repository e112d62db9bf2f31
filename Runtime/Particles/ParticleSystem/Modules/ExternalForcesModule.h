#pragma once
// ExternalForcesModule: lets the scene's wind zones push particles. The frame's preparation snapshots
// every zone into the runtime state; each step adds the zones' push to the particles' velocity.
// Directional zones push along their forward axis, spherical ones inside their radius with a falloff.

#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"

enum WindZoneMode
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1
};

// A zone's strength at game time: its main strength modulated by a pulse of three cosines.
float WindZoneStrength(float windMain, float pulseMagnitude, float pulseFrequency, double gameTime);

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}

    // Main thread, before the jobs: every wind zone in effect as it is at gameTime, into the runtime
    // state.
    static void Prepare(ParticleSystemRuntimeState& state, double gameTime);
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to, float dt) const;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }

    float multiplier;
};
