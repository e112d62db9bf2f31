// Bindings of ZeltaEngine.ParticleSystem and ZeltaEngine.ParticleSystemRenderer. A system is simulated
// on the job workers during the frame, so every system binding first waits for those jobs: a script
// never sees one mid-update. The renderer's display settings are plain fields and need no wait.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"

#include <iterator>

namespace
{
// The system behind self, settled: no particle job runs while the binding works.
ParticleSystem& SettledSystem(MonoObject* self)
{
    // The wait comes before self is even resolved, and it names no particular system. The system
    // bindings get here through SettledSystem or SettledData; one that called ResolveSelf directly
    // could read or write data that a worker is still updating.
    ParticleSystem::SyncJobs();
    return ResolveSelf<ParticleSystem>(self);
}

// Shortcut for bindings that work on the plain data. The reference is meant for use within the one
// call: once the binding has returned, jobs may run on that data again.
ParticleSimulationData& SettledData(MonoObject* self)
{
    return SettledSystem(self).GetData();
}

// A curve's constant, the only part of a curve scripts reach: stored and its evaluation form rebuilt,
// leaving whether the curve counted as optimised as it was.
void SetCurveScalar(MinMaxCurve& curve, float value)
{
    // The scalar and the polynomials must carry the same value: the getters read the scalar back,
    // while evaluation uses what is rebuilt below. Setting only one would let a script read 5 from
    // a curve that still evaluates to its former constant.
    curve.scalar = value;
    // Read before the rebuild, because BuildPolynomials may set the flag itself. Without the save
    // and restore, a script that changes a constant could also change whether the curve counts as
    // optimised.
    const bool wasOptimized = curve.isOptimized;
    curve.BuildPolynomials(value);
    curve.isOptimized = wasOptimized;
}

// Changes that a closed-form (procedural) simulation cannot follow end it for the current particles.
void InvalidateProcedural(ParticleSimulationData& data)
{
    // The flag is only raised; no binding here puts it back to false. The setters of emission
    // enabling, emission rate, start speed, start lifetime and gravity raise it, while those of
    // start size, colour and rotation, the random seed and the timing settings leave it alone.
    data.state.proceduralInvalid = true;
}

// A script's particle array; null raises the null-reference exception, leaving the particles as they are.
ScriptParticle* ParticleArrayStart(MonoArray* array)
{
    // This check has to come before the array's size is asked for: both callers pass the array to
    // GetScriptingArraySize only after this function has accepted it.
    if (array == nullptr)
        RaiseNullException("particles");
    // The managed elements are used in place as ScriptParticle records, without conversion, so
    // that struct's layout has to stay equal to the managed particle's.
    return static_cast<ScriptParticle*>(GetScriptingArrayStart(array));
}
} // namespace

// ---- ParticleSystem: settings ------------------------------------------------------------------------

float ParticleSystem_Get_startDelay(MonoObject* self)
{
    return SettledData(self).settings.startDelay;
}

void ParticleSystem_Set_startDelay(MonoObject* self, float value)
{
    SettledData(self).settings.startDelay = value;
}

ScriptingBool ParticleSystem_Get_isPlaying(MonoObject* self)
{
    // The three playback queries ask the system itself rather than its data, since the answer is a
    // method's result and not a stored setting.
    return SettledSystem(self).IsPlaying();
}

ScriptingBool ParticleSystem_Get_isStopped(MonoObject* self)
{
    return SettledSystem(self).IsStopped();
}

ScriptingBool ParticleSystem_Get_isPaused(MonoObject* self)
{
    return SettledSystem(self).IsPaused();
}

ScriptingBool ParticleSystem_Get_loop(MonoObject* self)
{
    return SettledData(self).settings.looping;
}

void ParticleSystem_Set_loop(MonoObject* self, ScriptingBool value)
{
    SettledData(self).settings.looping = ScriptingBoolIsTrue(value);
}

ScriptingBool ParticleSystem_Get_playOnAwake(MonoObject* self)
{
    return SettledData(self).settings.playOnAwake;
}

void ParticleSystem_Set_playOnAwake(MonoObject* self, ScriptingBool value)
{
    SettledData(self).settings.playOnAwake = ScriptingBoolIsTrue(value);
}

float ParticleSystem_Get_time(MonoObject* self)
{
    return SettledData(self).state.time;
}

void ParticleSystem_Set_time(MonoObject* self, float value)
{
    // The clock is simply overwritten. No simulation step is run from here, unlike
    // Internal_Simulate, which goes through the system's Simulate.
    SettledData(self).state.time = value;
}

float ParticleSystem_Get_duration(MonoObject* self)
{
    return SettledData(self).settings.lengthInSec;
}

float ParticleSystem_Get_playbackSpeed(MonoObject* self)
{
    return SettledData(self).settings.speed;
}

void ParticleSystem_Set_playbackSpeed(MonoObject* self, float value)
{
    SettledData(self).settings.speed = value;
}

int ParticleSystem_Get_particleCount(MonoObject* self)
{
    return int(SettledData(self).particles.Count());
}

ScriptingBool ParticleSystem_Get_enableEmission(MonoObject* self)
{
    return SettledData(self).modules.emission.enabled;
}

void ParticleSystem_Set_enableEmission(MonoObject* self, ScriptingBool value)
{
    // The data is fetched once and kept, so the module and the procedural flag are changed on the
    // same settled system after a single wait for the jobs.
    ParticleSimulationData& data = SettledData(self);
    data.modules.emission.enabled = ScriptingBoolIsTrue(value);
    // Old and new value are not compared: setting true on a module that is already enabled ends
    // the procedural simulation as well.
    InvalidateProcedural(data);
}

float ParticleSystem_Get_emissionRate(MonoObject* self)
{
    // For a rate that varies over time this is the curve's scalar, not the rate at the current
    // moment.
    return SettledData(self).modules.emission.rate.scalar;
}

void ParticleSystem_Set_emissionRate(MonoObject* self, float value)
{
    ParticleSimulationData& data = SettledData(self);
    SetCurveScalar(data.modules.emission.rate, value);
    InvalidateProcedural(data);
}

float ParticleSystem_Get_startSpeed(MonoObject* self)
{
    return SettledData(self).modules.initial.startSpeed.scalar;
}

void ParticleSystem_Set_startSpeed(MonoObject* self, float value)
{
    ParticleSimulationData& data = SettledData(self);
    SetCurveScalar(data.modules.initial.startSpeed, value);
    InvalidateProcedural(data);
}

float ParticleSystem_Get_startSize(MonoObject* self)
{
    return SettledData(self).modules.initial.startSize.scalar;
}

void ParticleSystem_Set_startSize(MonoObject* self, float value)
{
    ParticleSimulationData& data = SettledData(self);
    // No InvalidateProcedural follows here, in contrast to start speed and start lifetime; start
    // rotation and start colour are handled the same way.
    SetCurveScalar(data.modules.initial.startSize, value);
}

void ParticleSystem_CUSTOM_INTERNAL_get_startColor(MonoObject* self, ColorRGBAf* value)
{
    *value = ColorRGBAf(SettledData(self).modules.initial.startColor.maxColor);
}

void ParticleSystem_CUSTOM_INTERNAL_set_startColor(MonoObject* self, const ColorRGBAf* value)
{
    // The colour is kept as a ColorRGBA32 and the getter converts it back, so a script reads the
    // stored form and not necessarily the exact floats it wrote. Only maxColor is reached from
    // scripts.
    SettledData(self).modules.initial.startColor.maxColor = ColorRGBA32(*value);
}

float ParticleSystem_Get_startRotation(MonoObject* self)
{
    return SettledData(self).modules.initial.startRotation.scalar;
}

void ParticleSystem_Set_startRotation(MonoObject* self, float value)
{
    ParticleSimulationData& data = SettledData(self);
    SetCurveScalar(data.modules.initial.startRotation, value);
}

float ParticleSystem_Get_startLifetime(MonoObject* self)
{
    return SettledData(self).modules.initial.startLifetime.scalar;
}

void ParticleSystem_Set_startLifetime(MonoObject* self, float value)
{
    ParticleSimulationData& data = SettledData(self);
    SetCurveScalar(data.modules.initial.startLifetime, value);
    InvalidateProcedural(data);
}

float ParticleSystem_Get_gravityModifier(MonoObject* self)
{
    return SettledData(self).modules.initial.gravityModifier;
}

void ParticleSystem_Set_gravityModifier(MonoObject* self, float value)
{
    ParticleSimulationData& data = SettledData(self);
    // Gravity is a plain number and not a curve, so there are no polynomials to rebuild; the
    // procedural flag still has to be raised.
    data.modules.initial.gravityModifier = value;
    InvalidateProcedural(data);
}

UInt32 ParticleSystem_Get_randomSeed(MonoObject* self)
{
    return SettledData(self).settings.randomSeed;
}

void ParticleSystem_Set_randomSeed(MonoObject* self, UInt32 value)
{
    // The seed is stored and nothing more: this binding neither restarts the system nor clears its
    // particles.
    SettledData(self).settings.randomSeed = value;
}

// ---- ParticleSystem: particles and playback ----------------------------------------------------------

void ParticleSystem_CUSTOM_SetParticles(MonoObject* self, MonoArray* particles, int size)
{
    // The system is settled and resolved before the array is looked at, so trouble with self comes
    // up ahead of a null array.
    ParticleSystem& system = SettledSystem(self);
    ScriptParticle* records = ParticleArrayStart(particles);
    int n = GetScriptingArraySize(particles);
    // A size outside 0 to the array's length means the whole array. With 10 elements, size 4
    // passes 4 records, size 0 passes none, and both -1 and 25 pass all 10, so the engine is not
    // told to read past the end.
    if (size >= 0 && size <= n)
        n = size;
    system.SetScriptParticles(records, size_t(n));
}

int ParticleSystem_CUSTOM_GetParticles(MonoObject* self, MonoArray* particles)
{
    ParticleSystem& system = SettledSystem(self);
    ScriptParticle* records = ParticleArrayStart(particles);
    // The array's length goes along as the room there is to fill, and the system's own count is
    // returned, so a script can tell how many entries to look at.
    return int(system.GetScriptParticles(records, size_t(GetScriptingArraySize(particles))));
}

void ParticleSystem_CUSTOM_Internal_Simulate(MonoObject* self, float t, ScriptingBool restart)
{
    SettledSystem(self).Simulate(t, ScriptingBoolIsTrue(restart));
}

void ParticleSystem_CUSTOM_Internal_Play(MonoObject* self)
{
    // The true is fixed here, as it is for Clear below, so scripts have no say over that argument.
    SettledSystem(self).Play(true);
}

void ParticleSystem_CUSTOM_Internal_Stop(MonoObject* self)
{
    SettledSystem(self).Stop();
}

void ParticleSystem_CUSTOM_Internal_Pause(MonoObject* self)
{
    SettledSystem(self).Pause();
}

void ParticleSystem_CUSTOM_Internal_Clear(MonoObject* self)
{
    SettledSystem(self).Clear(true);
}

ScriptingBool ParticleSystem_CUSTOM_Internal_IsAlive(MonoObject* self)
{
    return SettledSystem(self).IsAlive();
}

void ParticleSystem_CUSTOM_Internal_Emit(MonoObject* self, int count)
{
    // Emitting by count leaves the particles' properties to the system; INTERNAL_CALL_Emit instead
    // hands over one complete particle record.
    SettledSystem(self).EmitCount(count);
}

void ParticleSystem_CUSTOM_INTERNAL_CALL_Emit(MonoObject* self, const ScriptParticle* particle)
{
    // The record arrives by address and is read through it at once, so the managed side has to
    // pass a real one.
    SettledSystem(self).EmitParticle(*particle);
}

// ---- ParticleSystemRenderer ---------------------------------------------------------------------------

int ParticleSystemRenderer_Get_renderMode(MonoObject* self)
{
    // From here on the bindings resolve the renderer directly, without SettledSystem. The mode
    // crosses as a plain int in both directions and is not checked against a range in the binding.
    return ResolveSelf<ParticleSystemRenderer>(self).GetRenderMode();
}

void ParticleSystemRenderer_Set_renderMode(MonoObject* self, int value)
{
    ResolveSelf<ParticleSystemRenderer>(self).SetRenderMode(value);
}

float ParticleSystemRenderer_Get_lengthScale(MonoObject* self)
{
    return ResolveSelf<ParticleSystemRenderer>(self).GetLengthScale();
}

void ParticleSystemRenderer_Set_lengthScale(MonoObject* self, float value)
{
    ResolveSelf<ParticleSystemRenderer>(self).SetLengthScale(value);
}

float ParticleSystemRenderer_Get_velocityScale(MonoObject* self)
{
    return ResolveSelf<ParticleSystemRenderer>(self).GetVelocityScale();
}

void ParticleSystemRenderer_Set_velocityScale(MonoObject* self, float value)
{
    ResolveSelf<ParticleSystemRenderer>(self).SetVelocityScale(value);
}

float ParticleSystemRenderer_Get_cameraVelocityScale(MonoObject* self)
{
    return ResolveSelf<ParticleSystemRenderer>(self).GetCameraVelocityScale();
}

void ParticleSystemRenderer_Set_cameraVelocityScale(MonoObject* self, float value)
{
    ResolveSelf<ParticleSystemRenderer>(self).SetCameraVelocityScale(value);
}

float ParticleSystemRenderer_Get_maxParticleSize(MonoObject* self)
{
    return ResolveSelf<ParticleSystemRenderer>(self).GetMaxParticleSize();
}

void ParticleSystemRenderer_Set_maxParticleSize(MonoObject* self, float value)
{
    ResolveSelf<ParticleSystemRenderer>(self).SetMaxParticleSize(value);
}

MonoObject* ParticleSystemRenderer_Get_mesh(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<ParticleSystemRenderer>(self).GetMesh());
}

void ParticleSystemRenderer_Set_mesh(MonoObject* self, MonoObject* mesh)
{
    // The renderer is resolved before the mesh wrapper is touched, so trouble with self comes up
    // first and nothing has been changed by then.
    ParticleSystemRenderer& renderer = ResolveSelf<ParticleSystemRenderer>(self);
    PPtr<Mesh> handle;
    // The mesh is assigned by instance ID through a handle; the binding does not turn the wrapper
    // into a Mesh pointer.
    handle.SetInstanceID(GetInstanceIDOfWrapper(mesh));
    renderer.SetMesh(handle);
}

namespace
{
// Names and functions are paired by position, so a new binding needs its name and its function at
// the same index in both tables. For example index 33, counting from 0, is SetParticles here and
// ParticleSystem_CUSTOM_SetParticles below.
const char* const kParticleBindingNames[] = {
    "ZeltaEngine.ParticleSystem::get_startDelay",
    "ZeltaEngine.ParticleSystem::set_startDelay",
    "ZeltaEngine.ParticleSystem::get_isPlaying",
    "ZeltaEngine.ParticleSystem::get_isStopped",
    "ZeltaEngine.ParticleSystem::get_isPaused",
    "ZeltaEngine.ParticleSystem::get_loop",
    "ZeltaEngine.ParticleSystem::set_loop",
    "ZeltaEngine.ParticleSystem::get_playOnAwake",
    "ZeltaEngine.ParticleSystem::set_playOnAwake",
    "ZeltaEngine.ParticleSystem::get_time",
    "ZeltaEngine.ParticleSystem::set_time",
    "ZeltaEngine.ParticleSystem::get_duration",
    "ZeltaEngine.ParticleSystem::get_playbackSpeed",
    "ZeltaEngine.ParticleSystem::set_playbackSpeed",
    "ZeltaEngine.ParticleSystem::get_particleCount",
    "ZeltaEngine.ParticleSystem::get_enableEmission",
    "ZeltaEngine.ParticleSystem::set_enableEmission",
    "ZeltaEngine.ParticleSystem::get_emissionRate",
    "ZeltaEngine.ParticleSystem::set_emissionRate",
    "ZeltaEngine.ParticleSystem::get_startSpeed",
    "ZeltaEngine.ParticleSystem::set_startSpeed",
    "ZeltaEngine.ParticleSystem::get_startSize",
    "ZeltaEngine.ParticleSystem::set_startSize",
    "ZeltaEngine.ParticleSystem::INTERNAL_get_startColor",
    "ZeltaEngine.ParticleSystem::INTERNAL_set_startColor",
    "ZeltaEngine.ParticleSystem::get_startRotation",
    "ZeltaEngine.ParticleSystem::set_startRotation",
    "ZeltaEngine.ParticleSystem::get_startLifetime",
    "ZeltaEngine.ParticleSystem::set_startLifetime",
    "ZeltaEngine.ParticleSystem::get_gravityModifier",
    "ZeltaEngine.ParticleSystem::set_gravityModifier",
    "ZeltaEngine.ParticleSystem::get_randomSeed",
    "ZeltaEngine.ParticleSystem::set_randomSeed",
    "ZeltaEngine.ParticleSystem::SetParticles",
    "ZeltaEngine.ParticleSystem::GetParticles",
    "ZeltaEngine.ParticleSystem::Internal_Simulate",
    "ZeltaEngine.ParticleSystem::Internal_Play",
    "ZeltaEngine.ParticleSystem::Internal_Stop",
    "ZeltaEngine.ParticleSystem::Internal_Pause",
    "ZeltaEngine.ParticleSystem::Internal_Clear",
    "ZeltaEngine.ParticleSystem::Internal_IsAlive",
    "ZeltaEngine.ParticleSystem::Internal_Emit",
    "ZeltaEngine.ParticleSystem::INTERNAL_CALL_Emit",
    "ZeltaEngine.ParticleSystemRenderer::get_renderMode",
    "ZeltaEngine.ParticleSystemRenderer::set_renderMode",
    "ZeltaEngine.ParticleSystemRenderer::get_lengthScale",
    "ZeltaEngine.ParticleSystemRenderer::set_lengthScale",
    "ZeltaEngine.ParticleSystemRenderer::get_velocityScale",
    "ZeltaEngine.ParticleSystemRenderer::set_velocityScale",
    "ZeltaEngine.ParticleSystemRenderer::get_cameraVelocityScale",
    "ZeltaEngine.ParticleSystemRenderer::set_cameraVelocityScale",
    "ZeltaEngine.ParticleSystemRenderer::get_maxParticleSize",
    "ZeltaEngine.ParticleSystemRenderer::set_maxParticleSize",
    "ZeltaEngine.ParticleSystemRenderer::get_mesh",
    "ZeltaEngine.ParticleSystemRenderer::set_mesh",
    nullptr,
};


// The function addresses are stored as untyped pointers, so the compiler cannot compare a
// signature with the managed declaration. Changing a parameter of a binding means changing the
// managed side with it.
const void* const kParticleBindingFunctions[] = {
    BINDING_FUNCTION(ParticleSystem_Get_startDelay),
    BINDING_FUNCTION(ParticleSystem_Set_startDelay),
    BINDING_FUNCTION(ParticleSystem_Get_isPlaying),
    BINDING_FUNCTION(ParticleSystem_Get_isStopped),
    BINDING_FUNCTION(ParticleSystem_Get_isPaused),
    BINDING_FUNCTION(ParticleSystem_Get_loop),
    BINDING_FUNCTION(ParticleSystem_Set_loop),
    BINDING_FUNCTION(ParticleSystem_Get_playOnAwake),
    BINDING_FUNCTION(ParticleSystem_Set_playOnAwake),
    BINDING_FUNCTION(ParticleSystem_Get_time),
    BINDING_FUNCTION(ParticleSystem_Set_time),
    BINDING_FUNCTION(ParticleSystem_Get_duration),
    BINDING_FUNCTION(ParticleSystem_Get_playbackSpeed),
    BINDING_FUNCTION(ParticleSystem_Set_playbackSpeed),
    BINDING_FUNCTION(ParticleSystem_Get_particleCount),
    BINDING_FUNCTION(ParticleSystem_Get_enableEmission),
    BINDING_FUNCTION(ParticleSystem_Set_enableEmission),
    BINDING_FUNCTION(ParticleSystem_Get_emissionRate),
    BINDING_FUNCTION(ParticleSystem_Set_emissionRate),
    BINDING_FUNCTION(ParticleSystem_Get_startSpeed),
    BINDING_FUNCTION(ParticleSystem_Set_startSpeed),
    BINDING_FUNCTION(ParticleSystem_Get_startSize),
    BINDING_FUNCTION(ParticleSystem_Set_startSize),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_INTERNAL_get_startColor),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_INTERNAL_set_startColor),
    BINDING_FUNCTION(ParticleSystem_Get_startRotation),
    BINDING_FUNCTION(ParticleSystem_Set_startRotation),
    BINDING_FUNCTION(ParticleSystem_Get_startLifetime),
    BINDING_FUNCTION(ParticleSystem_Set_startLifetime),
    BINDING_FUNCTION(ParticleSystem_Get_gravityModifier),
    BINDING_FUNCTION(ParticleSystem_Set_gravityModifier),
    BINDING_FUNCTION(ParticleSystem_Get_randomSeed),
    BINDING_FUNCTION(ParticleSystem_Set_randomSeed),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_SetParticles),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_GetParticles),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_Internal_Simulate),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_Internal_Play),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_Internal_Stop),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_Internal_Pause),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_Internal_Clear),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_Internal_IsAlive),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_Internal_Emit),
    BINDING_FUNCTION(ParticleSystem_CUSTOM_INTERNAL_CALL_Emit),
    BINDING_FUNCTION(ParticleSystemRenderer_Get_renderMode),
    BINDING_FUNCTION(ParticleSystemRenderer_Set_renderMode),
    BINDING_FUNCTION(ParticleSystemRenderer_Get_lengthScale),
    BINDING_FUNCTION(ParticleSystemRenderer_Set_lengthScale),
    BINDING_FUNCTION(ParticleSystemRenderer_Get_velocityScale),
    BINDING_FUNCTION(ParticleSystemRenderer_Set_velocityScale),
    BINDING_FUNCTION(ParticleSystemRenderer_Get_cameraVelocityScale),
    BINDING_FUNCTION(ParticleSystemRenderer_Set_cameraVelocityScale),
    BINDING_FUNCTION(ParticleSystemRenderer_Get_maxParticleSize),
    BINDING_FUNCTION(ParticleSystemRenderer_Set_maxParticleSize),
    BINDING_FUNCTION(ParticleSystemRenderer_Get_mesh),
    BINDING_FUNCTION(ParticleSystemRenderer_Set_mesh),
    nullptr,
};

// Catches an entry added to one table and forgotten in the other: 55 bindings and the terminator
// make 56 on each side. It does not see a wrong order.
static_assert(std::size(kParticleBindingNames) == std::size(kParticleBindingFunctions));
} // namespace


void Export_ZeltaEngineParticles()
{
    // Until this has run, none of the names above is tied to its function by this table.
    RegisterInternalCallTable(kParticleBindingNames, kParticleBindingFunctions);
}
