// Bindings of ZeltaEngine.ParticleEmitter, ZeltaEngine.ParticleAnimator and ZeltaEngine.ParticleRenderer,
// the legacy particle components: mostly their fields, with negative sizes, energies and emissions
// stored as 0, particles converted to and from the script form, and the five colours of an animation.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// Every emitter binding goes through here and resolves its wrapper anew. The reference points at
// the engine's own component, so writing to a field through it changes the live emitter.
ParticleEmitter& Emitter(MonoObject* self)
{
    return ResolveSelf<ParticleEmitter>(self);
}

// The same step for the animator: the template argument names the component type that the wrapper
// has to resolve to.
ParticleAnimator& Animator(MonoObject* self)
{
    return ResolveSelf<ParticleAnimator>(self);
}

// The same step for the renderer bindings, which use the reference for fields and for the methods
// that handle tiles and frames.
ParticleRenderer& LegacyRenderer(MonoObject* self)
{
    return ResolveSelf<ParticleRenderer>(self);
}

// Turns -2 into 0 and leaves 3 as it is. A NaN passes through, because std::max returns its first
// argument when the comparison is false. Applied on writing, so the getters return the stored
// field unchanged.
float NotNegative(float value)
{
    return std::max(value, 0.0f);
}

// ---- ParticleEmitter ----------------------------------------------------------------------------------

ScriptingBool ParticleEmitter_Get_emit(MonoObject* self) { return Emitter(self).GetEmit(); }
// Emission is switched through SetEmit and not by writing a field, so whatever the emitter does on
// a change stays in its own class.
void ParticleEmitter_Set_emit(MonoObject* self, ScriptingBool value) { Emitter(self).SetEmit(ScriptingBoolIsTrue(value)); }
float ParticleEmitter_Get_minSize(MonoObject* self) { return Emitter(self).minSize; }
// Each limit is clamped on its own: setting a minimum above the current maximum neither raises nor
// moves the maximum. The same holds for the energy and emission pairs below.
void ParticleEmitter_Set_minSize(MonoObject* self, float value) { Emitter(self).minSize = NotNegative(value); }
float ParticleEmitter_Get_maxSize(MonoObject* self) { return Emitter(self).maxSize; }
void ParticleEmitter_Set_maxSize(MonoObject* self, float value) { Emitter(self).maxSize = NotNegative(value); }
float ParticleEmitter_Get_minEnergy(MonoObject* self) { return Emitter(self).minEnergy; }
// A script that writes -1 reads back 0, not -1.
void ParticleEmitter_Set_minEnergy(MonoObject* self, float value) { Emitter(self).minEnergy = NotNegative(value); }
float ParticleEmitter_Get_maxEnergy(MonoObject* self) { return Emitter(self).maxEnergy; }
void ParticleEmitter_Set_maxEnergy(MonoObject* self, float value) { Emitter(self).maxEnergy = NotNegative(value); }
float ParticleEmitter_Get_minEmission(MonoObject* self) { return Emitter(self).minEmission; }
void ParticleEmitter_Set_minEmission(MonoObject* self, float value) { Emitter(self).minEmission = NotNegative(value); }
float ParticleEmitter_Get_maxEmission(MonoObject* self) { return Emitter(self).maxEmission; }
// The last of the three pairs that share NotNegative; a new pair that must stay at or above 0
// should use it as well.
void ParticleEmitter_Set_maxEmission(MonoObject* self, float value) { Emitter(self).maxEmission = NotNegative(value); }
float ParticleEmitter_Get_emitterVelocityScale(MonoObject* self) { return Emitter(self).emitterVelocityScale; }
// Stored without a clamp, so a negative scale is kept.
void ParticleEmitter_Set_emitterVelocityScale(MonoObject* self, float value) { Emitter(self).emitterVelocityScale = value; }
// Vectors cross by pointer: the getter copies the field into the caller's memory and the setter
// copies from it. The three velocity pairs all work this way, and their components may be
// negative.
void ParticleEmitter_CUSTOM_INTERNAL_get_worldVelocity(MonoObject* self, Vector3f* out) { *out = Emitter(self).worldVelocity; }
void ParticleEmitter_CUSTOM_INTERNAL_set_worldVelocity(MonoObject* self, const Vector3f* value) { Emitter(self).worldVelocity = *value; }
void ParticleEmitter_CUSTOM_INTERNAL_get_localVelocity(MonoObject* self, Vector3f* out) { *out = Emitter(self).localVelocity; }
void ParticleEmitter_CUSTOM_INTERNAL_set_localVelocity(MonoObject* self, const Vector3f* value) { Emitter(self).localVelocity = *value; }
void ParticleEmitter_CUSTOM_INTERNAL_get_rndVelocity(MonoObject* self, Vector3f* out) { *out = Emitter(self).rndVelocity; }
void ParticleEmitter_CUSTOM_INTERNAL_set_rndVelocity(MonoObject* self, const Vector3f* value) { Emitter(self).rndVelocity = *value; }
ScriptingBool ParticleEmitter_Get_useWorldSpace(MonoObject* self) { return Emitter(self).m_UseWorldSpace; }
// Writes the field directly. The particles already in the emitter are not converted by this line.
void ParticleEmitter_Set_useWorldSpace(MonoObject* self, ScriptingBool value) { Emitter(self).m_UseWorldSpace = ScriptingBoolIsTrue(value); }
ScriptingBool ParticleEmitter_Get_rndRotation(MonoObject* self) { return Emitter(self).rndRotation; }
void ParticleEmitter_Set_rndRotation(MonoObject* self, ScriptingBool value) { Emitter(self).rndRotation = ScriptingBoolIsTrue(value); }
float ParticleEmitter_Get_angularVelocity(MonoObject* self) { return Emitter(self).angularVelocity; }
// The sign is kept, so a script can store -90 here, unlike in the random part below.
void ParticleEmitter_Set_angularVelocity(MonoObject* self, float value) { Emitter(self).angularVelocity = value; }
float ParticleEmitter_Get_rndAngularVelocity(MonoObject* self) { return Emitter(self).rndAngularVelocity; }
// Clamped, unlike angularVelocity: -30 becomes 0.
void ParticleEmitter_Set_rndAngularVelocity(MonoObject* self, float value) { Emitter(self).rndAngularVelocity = NotNegative(value); }

// Gives the script a snapshot: changing an element of the returned array does not change the
// emitter until the array is assigned back through the setter.
MonoArray* ParticleEmitter_Get_particles(MonoObject* self)
{
    ParticleEmitter& emitter = Emitter(self);
    // Read once and used for both the array's length and the copy, so the two cannot differ.
    const int count = emitter.GetParticleCount();
    // With no particles this is an empty array and not null, so a script can loop over the result
    // without a test.
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().particle, size_t(count));
    // The emitter writes its particles straight into the managed array's memory, so
    // LegacyScriptParticle must have the layout of the managed particle class used for the
    // allocation.
    emitter.GetParticles(static_cast<LegacyScriptParticle*>(GetScriptingArrayStart(array)), 0, count);
    return array;
}

// Takes a null array as an empty one and does not raise, unlike the setters for the colours and
// the texture tiles further down.
void ParticleEmitter_Set_particles(MonoObject* self, MonoArray* particles)
{
    const int count = GetScriptingArraySizeOrZero(particles);
    // The pointer to the elements is taken only when there is at least one; otherwise the emitter
    // gets a null pointer together with a count of 0.
    Emitter(self).SetParticles(
        count > 0 ? static_cast<const LegacyScriptParticle*>(GetScriptingArrayStart(particles)) : nullptr, count);
}

// The same count that sizes the array in ParticleEmitter_Get_particles, without the cost of
// building that array.
int ParticleEmitter_Get_particleCount(MonoObject* self) { return Emitter(self).GetParticleCount(); }
void ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles(MonoObject* self) { Emitter(self).ClearParticles(); }

// Emits a number of particles with the emitter's own settings, while Emit3 below places a single
// particle described fully by the script.
void ParticleEmitter_CUSTOM_Emit2(MonoObject* self, int count)
{
    ParticleEmitter& emitter = Emitter(self);
    // Must stay before EmitCount, so that the burst starts from the reset position and not from
    // the one left by earlier work.
    emitter.ResetEmitterPos();
    emitter.EmitCount(count, 0);
}

// The vectors and the colour arrive by pointer and the plain numbers by value; the parameter order
// has to match the managed declaration, which the untyped table cannot check.
void ParticleEmitter_CUSTOM_Emit3(MonoObject* self, const Vector3f* position, const Vector3f* velocity, float size,
                                  float energy, const ColorRGBAf* color, float rotation, float angularVelocity)
{
    // The colour is converted from floats to the 32-bit form on the way. Size and energy go on as
    // given: the NotNegative of the property setters is not applied here.
    Emitter(self).EmitParticle(*position, *velocity, size, energy, ColorRGBA32(*color), rotation, angularVelocity);
}

// Advances this one emitter by the time the script gives, within the call, so the new particle
// state can be read as soon as it returns.
void ParticleEmitter_CUSTOM_Simulate(MonoObject* self, float deltaTime) { Emitter(self).UpdateParticleSystem(deltaTime); }
ScriptingBool ParticleEmitter_Get_enabled(MonoObject* self) { return Emitter(self).m_Enabled; }
// Sets the emitter's own m_Enabled flag, the same field that the getter above reads.
void ParticleEmitter_Set_enabled(MonoObject* self, ScriptingBool value) { Emitter(self).m_Enabled = ScriptingBoolIsTrue(value); }

// ---- ParticleAnimator ---------------------------------------------------------------------------------

ScriptingBool ParticleAnimator_Get_doesAnimateColor(MonoObject* self) { return Animator(self).m_DoesAnimateColor; }
// Just the flag changes; the five stored colours stay, so switching the animation off and on again
// does not lose them.
void ParticleAnimator_Set_doesAnimateColor(MonoObject* self, ScriptingBool value) { Animator(self).m_DoesAnimateColor = ScriptingBoolIsTrue(value); }
void ParticleAnimator_CUSTOM_INTERNAL_get_worldRotationAxis(MonoObject* self, Vector3f* out) { *out = Animator(self).worldRotationAxis; }
// The axis is stored as given, without being normalized here, so a script reads back exactly what
// it wrote.
void ParticleAnimator_CUSTOM_INTERNAL_set_worldRotationAxis(MonoObject* self, const Vector3f* value) { Animator(self).worldRotationAxis = *value; }
void ParticleAnimator_CUSTOM_INTERNAL_get_localRotationAxis(MonoObject* self, Vector3f* out) { *out = Animator(self).localRotationAxis; }
void ParticleAnimator_CUSTOM_INTERNAL_set_localRotationAxis(MonoObject* self, const Vector3f* value) { Animator(self).localRotationAxis = *value; }
float ParticleAnimator_Get_sizeGrow(MonoObject* self) { return Animator(self).sizeGrow; }
// No clamp, unlike the emitter's sizes: a negative value is stored and read back as negative.
void ParticleAnimator_Set_sizeGrow(MonoObject* self, float value) { Animator(self).sizeGrow = value; }
void ParticleAnimator_CUSTOM_INTERNAL_get_rndForce(MonoObject* self, Vector3f* out) { *out = Animator(self).rndForce; }
// Copied as it is, negative components included; NotNegative is not used for any of the animator's
// values.
void ParticleAnimator_CUSTOM_INTERNAL_set_rndForce(MonoObject* self, const Vector3f* value) { Animator(self).rndForce = *value; }
void ParticleAnimator_CUSTOM_INTERNAL_get_force(MonoObject* self, Vector3f* out) { *out = Animator(self).force; }
// Kept in a field apart from rndForce, so setting one leaves the other unchanged.
void ParticleAnimator_CUSTOM_INTERNAL_set_force(MonoObject* self, const Vector3f* value) { Animator(self).force = *value; }
float ParticleAnimator_Get_damping(MonoObject* self) { return Animator(self).damping; }
// Stored without any limit applied here.
void ParticleAnimator_Set_damping(MonoObject* self, float value) { Animator(self).damping = value; }
ScriptingBool ParticleAnimator_Get_autodestruct(MonoObject* self) { return Animator(self).GetAutodestruct(); }
// Goes through a method pair, where most animator values are plain fields; keep using the methods
// so that the class stays in charge of how the flag is stored.
void ParticleAnimator_Set_autodestruct(MonoObject* self, ScriptingBool value) { Animator(self).SetAutodestruct(ScriptingBoolIsTrue(value)); }

// The mirror of the setter below: the script gets a new array of exactly five colours, which it
// can change and assign back.
MonoArray* ParticleAnimator_Get_colorAnimation(MonoObject* self)
{
    // Five is the fixed length of the animation. The same number stands in the allocation below
    // and in the setter's check, and the three must change together.
    ColorRGBAf colors[5];
    // The animator fills a local array of float colours first, which keeps any conversion from its
    // stored form out of the managed array.
    Animator(self).GetColorAnimation(colors);
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().color, 5);
    // Copies all five colours as one block, which relies on ColorRGBAf having the same layout as
    // an element of the managed array. sizeof covers the whole array here because colors is an
    // array and not a pointer.
    std::memcpy(GetScriptingArrayStart(array), colors, sizeof(colors));
    return array;
}

// Both checks come before the animator is resolved or changed, so a refused array leaves the old
// colours in place.
void ParticleAnimator_Set_colorAnimation(MonoObject* self, MonoArray* colors)
{
    // Tested first because the length is read next from the array itself; the size function here
    // is not the one that takes null as 0.
    if (colors == nullptr)
        RaiseNullException("(null)");
    // The length has to be settled here, since SetColorAnimation receives a bare pointer and no
    // count. With 4 colours it would read past the end; with 6 the last would be lost silently, so
    // both raise.
    if (GetScriptingArraySize(colors) != 5)
        RaiseZeltaException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    Animator(self).SetColorAnimation(static_cast<const ColorRGBAf*>(GetScriptingArrayStart(colors)));
}

// ---- ParticleRenderer ---------------------------------------------------------------------------------

int ParticleRenderer_Get_particleRenderMode(MonoObject* self) { return LegacyRenderer(self).m_StretchParticles; }
// The render mode is kept as an integer in m_StretchParticles and written as given, without a
// check against the known modes.
void ParticleRenderer_Set_particleRenderMode(MonoObject* self, int value) { LegacyRenderer(self).m_StretchParticles = value; }
float ParticleRenderer_Get_lengthScale(MonoObject* self) { return LegacyRenderer(self).m_LengthScale; }
// This and the next two scales are stored unclamped, so negative values are kept.
void ParticleRenderer_Set_lengthScale(MonoObject* self, float value) { LegacyRenderer(self).m_LengthScale = value; }
float ParticleRenderer_Get_velocityScale(MonoObject* self) { return LegacyRenderer(self).m_VelocityScale; }
void ParticleRenderer_Set_velocityScale(MonoObject* self, float value) { LegacyRenderer(self).m_VelocityScale = value; }
float ParticleRenderer_Get_cameraVelocityScale(MonoObject* self) { return LegacyRenderer(self).m_CameraVelocityScale; }
void ParticleRenderer_Set_cameraVelocityScale(MonoObject* self, float value) { LegacyRenderer(self).m_CameraVelocityScale = value; }
float ParticleRenderer_Get_maxParticleSize(MonoObject* self) { return LegacyRenderer(self).m_MaxParticleSize; }
// Also written as given; NotNegative is applied to the emitter's sizes, not to this limit.
void ParticleRenderer_Set_maxParticleSize(MonoObject* self, float value) { LegacyRenderer(self).m_MaxParticleSize = value; }
// The two tile counts and the cycles are read from one UV animation record, but each is written
// through its own setter, so changing one from a script leaves the others to the renderer.
int ParticleRenderer_Get_uvAnimationXTile(MonoObject* self) { return LegacyRenderer(self).GetUVAnimation().xTile; }
void ParticleRenderer_Set_uvAnimationXTile(MonoObject* self, int value) { LegacyRenderer(self).SetUVAnimationXTile(value); }
int ParticleRenderer_Get_uvAnimationYTile(MonoObject* self) { return LegacyRenderer(self).GetUVAnimation().yTile; }
void ParticleRenderer_Set_uvAnimationYTile(MonoObject* self, int value) { LegacyRenderer(self).SetUVAnimationYTile(value); }
float ParticleRenderer_Get_uvAnimationCycles(MonoObject* self) { return LegacyRenderer(self).GetUVAnimation().cycles; }
void ParticleRenderer_Set_uvAnimationCycles(MonoObject* self, float value) { LegacyRenderer(self).SetUVAnimationCycles(value); }

// Returns a copy of the frames, so editing an element of the result changes nothing until the
// array is assigned back.
MonoArray* ParticleRenderer_Get_uvTiles(MonoObject* self)
{
    // Bound by reference, which avoids copying the frames twice: the one copy is the memcpy into
    // the managed array.
    const dynamic_array<Rectf>& frames = LegacyRenderer(self).GetUVFrames();
    // Sized from the frames themselves; with none set the script receives an empty array and not
    // null.
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().rect, frames.size());
    // Skips the copy when there are no frames, because data() may then be null and memcpy must not
    // be given a null pointer even for 0 bytes.
    if (!frames.empty())
        std::memcpy(GetScriptingArrayStart(array), frames.data(), frames.size() * sizeof(Rectf));
    return array;
}

// Null raises, but an empty array is accepted and reaches the renderer as a size of 0. Any length
// is allowed, in contrast to the five colours of the animator.
void ParticleRenderer_Set_uvTiles(MonoObject* self, MonoArray* rects)
{
    if (rects == nullptr)
        RaiseNullException("(null)");
    // The rectangles are passed as a pointer into the managed array with their count, so Rectf
    // must match the layout of the managed rectangle.
    LegacyRenderer(self).SetUVFrames(static_cast<const Rectf*>(GetScriptingArrayStart(rects)), GetScriptingArraySize(rects));
}

// Each component has its own pair of tables, matched by position. Getter and setter stand next to
// each other here, and the function table follows the same order.
const char* const kParticleEmitterBindingNames[] = {
    "ZeltaEngine.ParticleEmitter::get_emit",
    "ZeltaEngine.ParticleEmitter::set_emit",
    "ZeltaEngine.ParticleEmitter::get_minSize",
    "ZeltaEngine.ParticleEmitter::set_minSize",
    "ZeltaEngine.ParticleEmitter::get_maxSize",
    "ZeltaEngine.ParticleEmitter::set_maxSize",
    "ZeltaEngine.ParticleEmitter::get_minEnergy",
    "ZeltaEngine.ParticleEmitter::set_minEnergy",
    "ZeltaEngine.ParticleEmitter::get_maxEnergy",
    "ZeltaEngine.ParticleEmitter::set_maxEnergy",
    "ZeltaEngine.ParticleEmitter::get_minEmission",
    "ZeltaEngine.ParticleEmitter::set_minEmission",
    "ZeltaEngine.ParticleEmitter::get_maxEmission",
    "ZeltaEngine.ParticleEmitter::set_maxEmission",
    "ZeltaEngine.ParticleEmitter::get_emitterVelocityScale",
    "ZeltaEngine.ParticleEmitter::set_emitterVelocityScale",
    "ZeltaEngine.ParticleEmitter::INTERNAL_get_worldVelocity",
    "ZeltaEngine.ParticleEmitter::INTERNAL_set_worldVelocity",
    "ZeltaEngine.ParticleEmitter::INTERNAL_get_localVelocity",
    "ZeltaEngine.ParticleEmitter::INTERNAL_set_localVelocity",
    "ZeltaEngine.ParticleEmitter::INTERNAL_get_rndVelocity",
    "ZeltaEngine.ParticleEmitter::INTERNAL_set_rndVelocity",
    "ZeltaEngine.ParticleEmitter::get_useWorldSpace",
    "ZeltaEngine.ParticleEmitter::set_useWorldSpace",
    "ZeltaEngine.ParticleEmitter::get_rndRotation",
    "ZeltaEngine.ParticleEmitter::set_rndRotation",
    "ZeltaEngine.ParticleEmitter::get_angularVelocity",
    "ZeltaEngine.ParticleEmitter::set_angularVelocity",
    "ZeltaEngine.ParticleEmitter::get_rndAngularVelocity",
    "ZeltaEngine.ParticleEmitter::set_rndAngularVelocity",
    "ZeltaEngine.ParticleEmitter::get_particles",
    "ZeltaEngine.ParticleEmitter::set_particles",
    "ZeltaEngine.ParticleEmitter::get_particleCount",
    "ZeltaEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles",
    "ZeltaEngine.ParticleEmitter::Emit2",
    "ZeltaEngine.ParticleEmitter::Emit3",
    "ZeltaEngine.ParticleEmitter::Simulate",
    "ZeltaEngine.ParticleEmitter::get_enabled",
    "ZeltaEngine.ParticleEmitter::set_enabled",
    nullptr,
};

// BINDING_FUNCTION entries lose their types, so a getter placed where its setter belongs would
// still compile and fail when a script calls it.
const void* const kParticleEmitterBindingFunctions[] = {
    BINDING_FUNCTION(ParticleEmitter_Get_emit),
    BINDING_FUNCTION(ParticleEmitter_Set_emit),
    BINDING_FUNCTION(ParticleEmitter_Get_minSize),
    BINDING_FUNCTION(ParticleEmitter_Set_minSize),
    BINDING_FUNCTION(ParticleEmitter_Get_maxSize),
    BINDING_FUNCTION(ParticleEmitter_Set_maxSize),
    BINDING_FUNCTION(ParticleEmitter_Get_minEnergy),
    BINDING_FUNCTION(ParticleEmitter_Set_minEnergy),
    BINDING_FUNCTION(ParticleEmitter_Get_maxEnergy),
    BINDING_FUNCTION(ParticleEmitter_Set_maxEnergy),
    BINDING_FUNCTION(ParticleEmitter_Get_minEmission),
    BINDING_FUNCTION(ParticleEmitter_Set_minEmission),
    BINDING_FUNCTION(ParticleEmitter_Get_maxEmission),
    BINDING_FUNCTION(ParticleEmitter_Set_maxEmission),
    BINDING_FUNCTION(ParticleEmitter_Get_emitterVelocityScale),
    BINDING_FUNCTION(ParticleEmitter_Set_emitterVelocityScale),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_INTERNAL_get_worldVelocity),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_INTERNAL_set_worldVelocity),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_INTERNAL_get_localVelocity),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_INTERNAL_set_localVelocity),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_INTERNAL_get_rndVelocity),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_INTERNAL_set_rndVelocity),
    BINDING_FUNCTION(ParticleEmitter_Get_useWorldSpace),
    BINDING_FUNCTION(ParticleEmitter_Set_useWorldSpace),
    BINDING_FUNCTION(ParticleEmitter_Get_rndRotation),
    BINDING_FUNCTION(ParticleEmitter_Set_rndRotation),
    BINDING_FUNCTION(ParticleEmitter_Get_angularVelocity),
    BINDING_FUNCTION(ParticleEmitter_Set_angularVelocity),
    BINDING_FUNCTION(ParticleEmitter_Get_rndAngularVelocity),
    BINDING_FUNCTION(ParticleEmitter_Set_rndAngularVelocity),
    BINDING_FUNCTION(ParticleEmitter_Get_particles),
    BINDING_FUNCTION(ParticleEmitter_Set_particles),
    BINDING_FUNCTION(ParticleEmitter_Get_particleCount),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_Emit2),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_Emit3),
    BINDING_FUNCTION(ParticleEmitter_CUSTOM_Simulate),
    BINDING_FUNCTION(ParticleEmitter_Get_enabled),
    BINDING_FUNCTION(ParticleEmitter_Set_enabled),
    nullptr,
};
// Guards the emitter pair against a missing entry; the closing nulls are counted on both sides.
static_assert(std::size(kParticleEmitterBindingNames) == std::size(kParticleEmitterBindingFunctions));

// Names with the INTERNAL_ prefix belong to the vector properties, whose functions take a pointer
// to the value; the others pass or return it directly.
const char* const kParticleAnimatorBindingNames[] = {
    "ZeltaEngine.ParticleAnimator::get_doesAnimateColor",
    "ZeltaEngine.ParticleAnimator::set_doesAnimateColor",
    "ZeltaEngine.ParticleAnimator::INTERNAL_get_worldRotationAxis",
    "ZeltaEngine.ParticleAnimator::INTERNAL_set_worldRotationAxis",
    "ZeltaEngine.ParticleAnimator::INTERNAL_get_localRotationAxis",
    "ZeltaEngine.ParticleAnimator::INTERNAL_set_localRotationAxis",
    "ZeltaEngine.ParticleAnimator::get_sizeGrow",
    "ZeltaEngine.ParticleAnimator::set_sizeGrow",
    "ZeltaEngine.ParticleAnimator::INTERNAL_get_rndForce",
    "ZeltaEngine.ParticleAnimator::INTERNAL_set_rndForce",
    "ZeltaEngine.ParticleAnimator::INTERNAL_get_force",
    "ZeltaEngine.ParticleAnimator::INTERNAL_set_force",
    "ZeltaEngine.ParticleAnimator::get_damping",
    "ZeltaEngine.ParticleAnimator::set_damping",
    "ZeltaEngine.ParticleAnimator::get_autodestruct",
    "ZeltaEngine.ParticleAnimator::set_autodestruct",
    "ZeltaEngine.ParticleAnimator::get_colorAnimation",
    "ZeltaEngine.ParticleAnimator::set_colorAnimation",
    nullptr,
};

// Must list the functions in the order of the names above, for instance the axis getters and
// setters as world, then local.
const void* const kParticleAnimatorBindingFunctions[] = {
    BINDING_FUNCTION(ParticleAnimator_Get_doesAnimateColor),
    BINDING_FUNCTION(ParticleAnimator_Set_doesAnimateColor),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_get_worldRotationAxis),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_set_worldRotationAxis),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_get_localRotationAxis),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_set_localRotationAxis),
    BINDING_FUNCTION(ParticleAnimator_Get_sizeGrow),
    BINDING_FUNCTION(ParticleAnimator_Set_sizeGrow),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_get_rndForce),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_set_rndForce),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_get_force),
    BINDING_FUNCTION(ParticleAnimator_CUSTOM_INTERNAL_set_force),
    BINDING_FUNCTION(ParticleAnimator_Get_damping),
    BINDING_FUNCTION(ParticleAnimator_Set_damping),
    BINDING_FUNCTION(ParticleAnimator_Get_autodestruct),
    BINDING_FUNCTION(ParticleAnimator_Set_autodestruct),
    BINDING_FUNCTION(ParticleAnimator_Get_colorAnimation),
    BINDING_FUNCTION(ParticleAnimator_Set_colorAnimation),
    nullptr,
};
static_assert(std::size(kParticleAnimatorBindingNames) == std::size(kParticleAnimatorBindingFunctions));

// The prefix before the two colons is the managed class, so a name belongs in this table only if
// the renderer class declares it.
const char* const kParticleRendererBindingNames[] = {
    "ZeltaEngine.ParticleRenderer::get_particleRenderMode",
    "ZeltaEngine.ParticleRenderer::set_particleRenderMode",
    "ZeltaEngine.ParticleRenderer::get_lengthScale",
    "ZeltaEngine.ParticleRenderer::set_lengthScale",
    "ZeltaEngine.ParticleRenderer::get_velocityScale",
    "ZeltaEngine.ParticleRenderer::set_velocityScale",
    "ZeltaEngine.ParticleRenderer::get_cameraVelocityScale",
    "ZeltaEngine.ParticleRenderer::set_cameraVelocityScale",
    "ZeltaEngine.ParticleRenderer::get_maxParticleSize",
    "ZeltaEngine.ParticleRenderer::set_maxParticleSize",
    "ZeltaEngine.ParticleRenderer::get_uvAnimationXTile",
    "ZeltaEngine.ParticleRenderer::set_uvAnimationXTile",
    "ZeltaEngine.ParticleRenderer::get_uvAnimationYTile",
    "ZeltaEngine.ParticleRenderer::set_uvAnimationYTile",
    "ZeltaEngine.ParticleRenderer::get_uvAnimationCycles",
    "ZeltaEngine.ParticleRenderer::set_uvAnimationCycles",
    "ZeltaEngine.ParticleRenderer::get_uvTiles",
    "ZeltaEngine.ParticleRenderer::set_uvTiles",
    nullptr,
};

// The last two entries handle whole arrays; the ones before them each carry a single number.
const void* const kParticleRendererBindingFunctions[] = {
    BINDING_FUNCTION(ParticleRenderer_Get_particleRenderMode),
    BINDING_FUNCTION(ParticleRenderer_Set_particleRenderMode),
    BINDING_FUNCTION(ParticleRenderer_Get_lengthScale),
    BINDING_FUNCTION(ParticleRenderer_Set_lengthScale),
    BINDING_FUNCTION(ParticleRenderer_Get_velocityScale),
    BINDING_FUNCTION(ParticleRenderer_Set_velocityScale),
    BINDING_FUNCTION(ParticleRenderer_Get_cameraVelocityScale),
    BINDING_FUNCTION(ParticleRenderer_Set_cameraVelocityScale),
    BINDING_FUNCTION(ParticleRenderer_Get_maxParticleSize),
    BINDING_FUNCTION(ParticleRenderer_Set_maxParticleSize),
    BINDING_FUNCTION(ParticleRenderer_Get_uvAnimationXTile),
    BINDING_FUNCTION(ParticleRenderer_Set_uvAnimationXTile),
    BINDING_FUNCTION(ParticleRenderer_Get_uvAnimationYTile),
    BINDING_FUNCTION(ParticleRenderer_Set_uvAnimationYTile),
    BINDING_FUNCTION(ParticleRenderer_Get_uvAnimationCycles),
    BINDING_FUNCTION(ParticleRenderer_Set_uvAnimationCycles),
    BINDING_FUNCTION(ParticleRenderer_Get_uvTiles),
    BINDING_FUNCTION(ParticleRenderer_Set_uvTiles),
    nullptr,
};
// Each of the three pairs needs its own check, because a mistake in one would not show in the
// lengths of the others.
static_assert(std::size(kParticleRendererBindingNames) == std::size(kParticleRendererBindingFunctions));
} // namespace

// The three components are registered by separate functions, so each one's calls exist only after
// its own function has run.
void RegisterParticleEmitterBindings()
{
    RegisterInternalCallTable(kParticleEmitterBindingNames, kParticleEmitterBindingFunctions);
}

void RegisterParticleAnimatorBindings()
{
    RegisterInternalCallTable(kParticleAnimatorBindingNames, kParticleAnimatorBindingFunctions);
}

// Needs nothing from the emitter and animator registrations: the tables share no entries.
void RegisterParticleRendererBindings()
{
    RegisterInternalCallTable(kParticleRendererBindingNames, kParticleRendererBindingFunctions);
}
