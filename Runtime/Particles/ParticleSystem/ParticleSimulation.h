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

// What the bounds need of the system's renderer: stretched particles reach back along their velocity,
// and rule out the procedural mode.
struct ParticleStretch
{
    bool stretched = false;
    float lengthScale = 0.0f;
    float velocityScale = 0.0f;
};

struct ParticleSimulationData
{
    ParticleBuffer particles; // live
    ParticleBuffer pending;   // emitted while the live buffer may be in use; merged at the next chance
    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleSystemModules modules;
    ParticleStretch stretch;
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

// One frame of one system: dt is the unscaled frame time, budget the particles that may query the
// physics scene.
void Update(ParticleSimulationData& system, ParticleBuffer& buffer, float dt, const ParticleStepMode& mode,
            bool procedural, int budget);
void UpdateModules(ParticleSimulationData& system, ParticleBuffer& buffer, size_t from, size_t to, float stepDt);
// Ages, kills and moves particles fromIndex.. by one step.
void Integrate(ParticleSimulationData& system, ParticleBuffer& buffer, size_t fromIndex, float stepDt);
void KillParticle(ParticleSimulationData& system, ParticleBuffer& buffer, size_t i);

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
