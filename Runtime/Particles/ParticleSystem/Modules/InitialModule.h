#pragma once
// InitialModule: the start values of new particles (lifetime, speed, colour, size, rotation), the
// gravity factor, the inherited share of the emitter's velocity and the particle limit. Always on. It
// starts particles at the emitter moving along its forward axis, and at every step applies gravity and
// clears the step's velocity contributions before the other modules run.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleSystem/MinMaxGradient.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"
#include "Runtime/Utilities/Rand.h"

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    // Seeds the module's generator with the system's seed or the next automatic one.
    void AwakeFromLoad(const ParticleSystemSettings& settings);
    void CheckConsistency();

    // The physics gravity times gravityModifier, turned into local space when the system simulates
    // there.
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state) const;
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& buffer, size_t from, size_t to, float dt) const;
    // Fills particles from..Count()-1 at the emitter matrix, at system time `time`.
    void Start(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
               ParticleBuffer& buffer, const Matrix4x4f& emitterMatrix, size_t from, float time);
    // Appends the particles of one recorded emission that are still alive.
    void StartProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
                         ParticleBuffer& buffer, const ParticleEmissionRecord& record);

    // Serialized as "InitialModule"; enabled is forced on before every transfer, whatever is stored.
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.TransferWithTypeString(maxNumParticles, "maxNumParticles", "int");
        if (transfer.IsReading())
        {
            enabled = true;
            CheckConsistency();
        }
    }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier;
    float inheritVelocity;
    // Kept as stored: a system holds at most ParticleSimulation::kMaxParticleCount (1,000,000) anyway.
    int maxNumParticles;
    Rand random;

private:
    // Writes particle i's start state; L is its start lifetime, remaining its lifetime.
    void WriteParticle(ParticleBuffer& buffer, size_t i, const Matrix4x4f& m, float t, UInt32 draw, float L,
                       float remaining);
};
