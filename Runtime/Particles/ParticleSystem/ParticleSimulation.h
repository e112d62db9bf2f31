#pragma once
// The simulation of one particle system: how a frame's time is cut into steps of at most 0.03 s, how
// the system's time advances and loops, how many particles each step emits and how they start, in
// which order the modules act, how particles age, move and die, and the procedural (closed-form)
// alternative with its emission history and bounds. It runs as a job for one system and touches only
// that system's ParticleSimulationData.

#include "Runtime/Particles/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"

#include <vector>

class ParticleSystem;

// What the bounds need of the system's renderer: stretched particles reach back along their velocity,
// and rule out the procedural mode.
struct ParticleStretch
{
    bool stretched = false;
    float lengthScale = 0.0f;
    float velocityScale = 0.0f;
};

// A sub-emitter system's emission setup, copied on the main thread once a frame for the jobs.
struct SubEmitterRecord
{
    EmissionModule emission;
    float startLifetime; // its start-lifetime constant
    float startDelay;
    float duration; // its loop's length, or the largest float when it loops
    ParticleSystem* system;
};

struct ParticleSimulationData
{
    ParticleBuffer particles; // live
    ParticleBuffer pending;   // emitted while the live buffer may be in use; merged at the next chance
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleSystemModules modules;
    ParticleStretch stretch;
    std::vector<SubEmitterRecord> subEmitters[3]; // by SubEmitterEventType, this frame's
    size_t subEmitterEventCapacity = 0;          // the event buffer never grows during the jobs
};

// How the step length is chosen: from the frame (cut into steps of at most kMaxStepLength) or the
// fixed time step.
struct ParticleStepMode
{
    bool fixedStep = false;
    float fixedDeltaTime = 0.02f;
};

namespace ParticleSimulation
{
const float kMaxStepLength = 0.03f;
// One Update runs at most this many steps; a longer stretch of time takes longer steps (with one
// warning), so a huge delta or fast-forward cannot hang the frame.
const size_t kMaxStepsPerUpdate = 10000;
// The most particles one system holds at once, whatever its Initial module's maxNumParticles says (the
// stored value is kept): emission, the procedural history, sub-emitters and scripts stop here. Below it a
// system holds what its maximum asks for; its memory grows with the particles alive, not with the maximum.
const size_t kMaxParticleCount = 1000000;
// One Update moves at most about this many particles in all (the most the system may hold times the
// steps): a system that may hold more than a thousand particles gets fewer than kMaxStepsPerUpdate
// steps, so a fast-forward of one at the cap still ends soon.
const size_t kMaxParticleStepsPerUpdate = 10000000;

// How many particles the system may hold at once: its Initial module's maximum within the cap.
size_t MaxParticles(const ParticleSimulationData& system);

// One frame of one system: dt is the unscaled frame time, budget the particles that may query the
// physics scene.
void Update(ParticleSimulationData& system, ParticleBuffer& buffer, float dt, const ParticleStepMode& mode,
            bool procedural, int budget);
void UpdateModules(ParticleSimulationData& system, ParticleBuffer& buffer, size_t from, size_t to, float stepDt);
// Ages, kills and moves particles fromIndex.. by one step.
void Integrate(ParticleSimulationData& system, ParticleBuffer& buffer, size_t fromIndex, float stepDt);
// Death sub-emission, then removal (the last particle moves into slot i).
void KillParticle(ParticleSimulationData& system, ParticleBuffer& buffer, size_t i);
// Emits count particles at the system's current time with no sub-step motion (up to the maximum).
void EmitNow(ParticleSimulationData& system, ParticleBuffer& buffer, UInt32 count);
// Initialises particles start..Count()-1 born in a step of stepDt ending at system time toTime.
void StartParticles(ParticleSimulationData& system, ParticleBuffer& buffer, size_t start, float stepDt, float toTime,
                    UInt32 continuousCount, size_t stepsLeft, const Matrix4x4f& emitterMatrix,
                    const ParticleEmissionState& emission, const Vector3f& emitterVelocity);
void Collide(ParticleSimulationData& system, ParticleBuffer& buffer, size_t from, float stepDt);

// ---- sub-emitters ----
// Main thread: this frame's records of the Sub module's systems, which from now on emit only for this
// one. The number of sub-emitter systems.
int PrepareSubEmitters(ParticleSimulationData& system);
// How long after a particle's birth x seconds on, the particles of its sub-emitters (and theirs) can
// live; 0 without sub-emitters.
float MaxSubEmitterLifetime(const ParticleSimulationData& system, float x);
// An upper estimate of the particles a frame of dt can have, for sizing the event buffer.
UInt64 EstimateEmitCount(const ParticleSimulationData& system, float dt, const ParticleStepMode& mode);
// Birth sub-emission from particles [from, to) over a step of dt.
void UpdateBirth(ParticleSimulationData& system, ParticleBuffer& buffer, size_t from, size_t to, float dt);
// Emission of one sub-emitter from particle i: queued as an event in a job, else done at once into the
// sub-emitter's pending buffer.
void EmitFromParticle(ParticleSimulationData& system, ParticleEmissionState& emission, const SubEmitterRecord& record,
                      const ParticleBuffer& buffer, int type, int index, size_t i, float g, float dt, float duration);

// Whether the settings and modules allow the closed-form simulation; after every load.
bool ComputeSupportsProcedural(const ParticleSimulationData& system);
bool CanUseProcedural(const ParticleSimulationData& system);
// Rebuilds the live buffer from the emission history.
void ProceduralUpdate(ParticleSimulationData& system);
void UpdateBounds(ParticleSimulationData& system);

// For a fast-forward to time t from a fresh start: sets the system's time and emission carry to where
// the last stretch of t that any particle can live through begins, and gives that stretch's length.
// False when a non-looping system would have nothing left alive at t.
bool PlaceRestartWindow(ParticleSimulationData& system, float t, float fixedDeltaTime, float& window);
} // namespace ParticleSimulation
