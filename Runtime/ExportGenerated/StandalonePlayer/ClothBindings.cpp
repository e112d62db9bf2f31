// Bindings of the cloth components in the physics group: ZeltaEngine.Cloth (shared settings and the
// simulated vertices), ZeltaEngine.InteractiveCloth, ZeltaEngine.SkinnedCloth (motion scales, the
// per-vertex coefficients and fading) and ZeltaEngine.ClothRenderer.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/PhysicsBindings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <iterator>

namespace
{
// X(Class, Value, scriptName, Method): a property read by Class::GetMethod, set by Class::SetMethod.
#define CLOTH_PROPERTIES(X)                                                                                  \
    X(Cloth, float, bendingStiffness, BendingStiffness)                                                      \
    X(Cloth, float, stretchingStiffness, StretchingStiffness)                                                \
    X(Cloth, float, damping, Damping)                                                                        \
    X(Cloth, float, thickness, Thickness)                                                                    \
    X(InteractiveCloth, float, friction, Friction)                                                           \
    X(InteractiveCloth, float, density, Density)                                                             \
    X(InteractiveCloth, float, pressure, Pressure)                                                           \
    X(InteractiveCloth, float, collisionResponse, CollisionResponse)                                         \
    X(InteractiveCloth, float, tearFactor, TearFactor)                                                       \
    X(InteractiveCloth, float, attachmentTearFactor, AttachmentTearFactor)                                   \
    X(InteractiveCloth, float, attachmentResponse, AttachmentResponse)                                       \
    X(SkinnedCloth, float, worldVelocityScale, WorldVelocityScale)                                           \
    X(SkinnedCloth, float, worldAccelerationScale, WorldAccelerationScale)

// X(Class, scriptName, Method): no value type is listed, since these properties are all booleans.
#define CLOTH_FLAGS(X)                                                                                       \
    X(Cloth, useGravity, UseGravity)                                                                         \
    X(Cloth, selfCollision, SelfCollision)                                                                   \
    X(ClothRenderer, pauseWhenNotVisible, PauseWhenNotVisible)

// X(scriptName, Method): neither class nor type is listed, because these are all Vector3f
// properties of Cloth.
#define CLOTH_VECTORS(X)                                                                                     \
    X(externalAcceleration, ExternalAcceleration)                                                            \
    X(randomAcceleration, RandomAcceleration)

// Writes a getter and a setter for one row. X(Cloth, float, damping, Damping) gives
// Cloth_Get_damping, which calls GetDamping, and Cloth_Set_damping, which calls SetDamping.
// ResolveSelf raises when the component is missing.
#define CLOTH_PROPERTY_ACCESSORS(Class, Value, name, Method)                                                 \
    Value Class##_Get_##name(MonoObject* self)                                                               \
    {                                                                                                        \
        return ResolveSelf<Class>(self).Get##Method();                                                       \
    }                                                                                                        \
    void Class##_Set_##name(MonoObject* self, Value value)                                                   \
    {                                                                                                        \
        ResolveSelf<Class>(self).Set##Method(value);                                                         \
    }
// The same pair for flags, with the conversion between native bool and ScriptingBool that the
// plain property version lacks. That is why flags have a list of their own.
#define CLOTH_FLAG_ACCESSORS(Class, name, Method)                                                            \
    ScriptingBool Class##_Get_##name(MonoObject* self)                                                       \
    {                                                                                                        \
        return ResolveSelf<Class>(self).Get##Method() ? 1 : 0;                                               \
    }                                                                                                        \
    void Class##_Set_##name(MonoObject* self, ScriptingBool value)                                           \
    {                                                                                                        \
        ResolveSelf<Class>(self).Set##Method(ScriptingBoolIsTrue(value));                                    \
    }
// Vectors cross by pointer, so the functions carry INTERNAL in their names and the getter fills
// the caller's storage instead of returning a value.
#define CLOTH_VECTOR_ACCESSORS(name, Method)                                                                 \
    void Cloth_CUSTOM_INTERNAL_get_##name(MonoObject* self, Vector3f* value)                                 \
    {                                                                                                        \
        *value = ResolveSelf<Cloth>(self).Get##Method();                                                     \
    }                                                                                                        \
    void Cloth_CUSTOM_INTERNAL_set_##name(MonoObject* self, const Vector3f* value)                           \
    {                                                                                                        \
        ResolveSelf<Cloth>(self).Set##Method(*value);                                                        \
    }

// Adjacent literals join at compile time: the damping row becomes "ZeltaEngine.Cloth::get_damping"
// and its set_ twin. The trailing comma lets rows follow one another, and the handwritten entries
// follow them, inside the table.
#define CLOTH_PROPERTY_NAMES(Class, Value, name, Method)                                                     \
    "ZeltaEngine." #Class "::get_" #name, "ZeltaEngine." #Class "::set_" #name,
// The name macro ignores its Value argument; bool only fills the place so that flag rows can reuse
// it.
#define CLOTH_FLAG_NAMES(Class, name, Method) CLOTH_PROPERTY_NAMES(Class, bool, name, Method)
// Keeps the INTERNAL_ prefix in the managed name, to match the functions written by
// CLOTH_VECTOR_ACCESSORS.
#define CLOTH_VECTOR_NAMES(name, Method)                                                                     \
    "ZeltaEngine.Cloth::INTERNAL_get_" #name, "ZeltaEngine.Cloth::INTERNAL_set_" #name,

// Getter first, then setter, the same order as in CLOTH_PROPERTY_NAMES. The two macros must change
// together or the pairs would be crossed.
#define CLOTH_PROPERTY_FUNCTIONS(Class, Value, name, Method)                                                 \
    BINDING_FUNCTION(Class##_Get_##name), BINDING_FUNCTION(Class##_Set_##name),
#define CLOTH_FLAG_FUNCTIONS(Class, name, Method) CLOTH_PROPERTY_FUNCTIONS(Class, bool, name, Method)
// Must give the same names as CLOTH_VECTOR_ACCESSORS, and the same get and set order as
// CLOTH_VECTOR_NAMES.
#define CLOTH_VECTOR_FUNCTIONS(name, Method)                                                                 \
    BINDING_FUNCTION(Cloth_CUSTOM_INTERNAL_get_##name), BINDING_FUNCTION(Cloth_CUSTOM_INTERNAL_set_##name),

// Defines the accessor functions, and must stay above the tables that take their addresses. A new
// row in one of the lists adds the functions, the names and the table entries in one step; only
// the written-out name list further down needs a manual edit.
CLOTH_PROPERTIES(CLOTH_PROPERTY_ACCESSORS)
CLOTH_FLAGS(CLOTH_FLAG_ACCESSORS)
CLOTH_VECTORS(CLOTH_VECTOR_ACCESSORS)

ScriptingBool Cloth_Get_enabled(MonoObject* self)
{
    return ResolveSelf<Cloth>(self).GetEnabled() ? 1 : 0;
}

// Switches the component at once; SkinnedCloth also offers SetEnabledFading, which takes a time.
void Cloth_Set_enabled(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Cloth>(self).SetEnabled(ScriptingBoolIsTrue(value));
}

// One element per simulated vertex; empty (never null) before the cloth has a simulation buffer.
MonoArray* Vector3Array(const std::vector<Vector3f>& values, UInt32 count)
{
    // The length is the count passed in, not values.size(), so the vector must hold at least count
    // elements. The copy is skipped for 0; for 10 vertices it moves 10 * sizeof(Vector3f) bytes in
    // one block, which needs the managed and native vectors to have the same layout.
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().vector3, count);
    if (count != 0)
        std::memcpy(GetScriptingArrayStart(array), values.data(), count * sizeof(Vector3f));
    return array;
}

// Returns a copy, new at each call, so a script that loops over the vertices should fetch the
// array once. Writing to it does not move the cloth.
MonoArray* Cloth_Get_vertices(MonoObject* self)
{
    const Cloth& cloth = ResolveSelf<Cloth>(self);
    return Vector3Array(cloth.GetVertices(), cloth.GetNumVertices());
}

// Uses the same count as the vertices, so element i of both arrays belongs to the same simulated
// vertex as long as the cloth has not changed between the two calls.
MonoArray* Cloth_Get_normals(MonoObject* self)
{
    const Cloth& cloth = ResolveSelf<Cloth>(self);
    return Vector3Array(cloth.GetNormals(), cloth.GetNumVertices());
}

MonoObject* InteractiveCloth_Get_mesh(MonoObject* self)
{
    // The cloth keeps a PPtr to its mesh, and Get resolves it at the time of the call.
    return ObjectToScriptingObject(ResolveSelf<InteractiveCloth>(self).GetMesh().Get());
}

void InteractiveCloth_Set_mesh(MonoObject* self, MonoObject* mesh)
{
    InteractiveCloth& cloth = ResolveSelf<InteractiveCloth>(self);
    // The mesh is handed over by instance ID and is not resolved to a native object here, unlike
    // the colliders below. Self is resolved first, so a missing cloth raises before the mesh
    // argument is looked at.
    PPtr<Mesh> assigned;
    assigned.SetInstanceID(GetInstanceIDOfWrapper(mesh));
    cloth.SetMesh(assigned);
}

// Read-only: the state comes from the cloth itself, and scripts have no binding to set it.
ScriptingBool InteractiveCloth_Get_isTeared(MonoObject* self)
{
    return ResolveSelf<InteractiveCloth>(self).IsTeared() ? 1 : 0;
}

// Force and position are read through pointers, while radius and mode cross by value. The mode is
// a plain int and is passed on without a check.
void InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f* force,
                                                              const Vector3f* position, float radius, int mode)
{
    ResolveSelf<InteractiveCloth>(self).AddForceAtPosition(*force, *position, radius, mode);
}

// A null or destroyed collider passes through to the cloth, which ignores it; only a missing cloth raises.
void InteractiveCloth_AttachToCollider(MonoObject* self, MonoObject* collider, ScriptingBool tearable,
                                       ScriptingBool twoWayInteraction)
{
    InteractiveCloth& cloth = ResolveSelf<InteractiveCloth>(self);
    cloth.AttachToCollider(ResolveScriptingWrapper<Collider>(collider), ScriptingBoolIsTrue(tearable),
                           ScriptingBoolIsTrue(twoWayInteraction));
}

// Resolves the cloth first and passes an unresolved collider on as null, as AttachToCollider does.
void InteractiveCloth_DetachFromCollider(MonoObject* self, MonoObject* collider)
{
    InteractiveCloth& cloth = ResolveSelf<InteractiveCloth>(self);
    cloth.DetachFromCollider(ResolveScriptingWrapper<Collider>(collider));
}

// The interpolation time is passed to the cloth as given; no limit is applied here.
void SkinnedCloth_SetEnabledFading(MonoObject* self, ScriptingBool enabled, float interpolationTime)
{
    ResolveSelf<SkinnedCloth>(self).SetEnabledFading(ScriptingBoolIsTrue(enabled), interpolationTime);
}

// The managed coefficient has the engine's layout: elements cross as one block.
static_assert(sizeof(ClothConstrainCoefficients) == 16, "ClothSkinningCoefficient crosses as a block");

// Returns a copy of the coefficients in a new array, empty when the cloth has none. Changes take
// effect only when the array is assigned back through the setter.
MonoArray* SkinnedCloth_Get_coefficients(MonoObject* self)
{
    const std::vector<ClothConstrainCoefficients>& coefficients = ResolveSelf<SkinnedCloth>(self).GetCoefficients();
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetEngineClass("ClothSkinningCoefficient"), coefficients.size());
    // Nothing is copied for an empty list. Otherwise the block is 16 bytes per element, so 3
    // coefficients take 48 bytes.
    if (!coefficients.empty())
        std::memcpy(GetScriptingArrayStart(array), coefficients.data(),
                    coefficients.size() * sizeof(ClothConstrainCoefficients));
    return array;
}

void SkinnedCloth_Set_coefficients(MonoObject* self, MonoArray* coefficients)
{
    SkinnedCloth& cloth = ResolveSelf<SkinnedCloth>(self);
    // A null array counts as 0 elements, so it is treated like an empty one instead of raising.
    const size_t count = size_t(GetScriptingArraySizeOrZero(coefficients));
    // The length must equal the number of coefficients the cloth already has: with 100 present,
    // 99, 101 or null are refused and the old values stay. The refusal is logged, not raised, so
    // the script runs on.
    if (count != cloth.GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    // With a count of 0 the array may be null, so its start must not be taken, and a null pointer
    // goes with the zero count. Otherwise the pointer leads straight into the managed array.
    cloth.SetCoefficients(
        count != 0 ? static_cast<const ClothConstrainCoefficients*>(GetScriptingArrayStart(coefficients)) : nullptr,
        count);
}

// The names the macros put together here, written out for a search by name:
//   ZeltaEngine.Cloth::get_bendingStiffness set_bendingStiffness get_stretchingStiffness
//       set_stretchingStiffness get_damping set_damping get_thickness set_thickness
//   ZeltaEngine.InteractiveCloth::get_friction set_friction get_density set_density get_pressure
//       set_pressure get_collisionResponse set_collisionResponse get_tearFactor set_tearFactor
//       get_attachmentTearFactor set_attachmentTearFactor get_attachmentResponse set_attachmentResponse
//   ZeltaEngine.SkinnedCloth::get_worldVelocityScale set_worldVelocityScale get_worldAccelerationScale
//       set_worldAccelerationScale
//   ZeltaEngine.Cloth::get_useGravity set_useGravity get_selfCollision set_selfCollision
//   ZeltaEngine.ClothRenderer::get_pauseWhenNotVisible set_pauseWhenNotVisible
//   ZeltaEngine.Cloth::INTERNAL_get_externalAcceleration INTERNAL_set_externalAcceleration
//       INTERNAL_get_randomAcceleration INTERNAL_set_randomAcceleration
const char* const kClothBindingNames[] = {
    CLOTH_PROPERTIES(CLOTH_PROPERTY_NAMES) CLOTH_FLAGS(CLOTH_FLAG_NAMES) CLOTH_VECTORS(CLOTH_VECTOR_NAMES)
    "ZeltaEngine.Cloth::get_enabled",
    "ZeltaEngine.Cloth::set_enabled",
    "ZeltaEngine.Cloth::get_vertices",
    "ZeltaEngine.Cloth::get_normals",
    "ZeltaEngine.InteractiveCloth::get_mesh",
    "ZeltaEngine.InteractiveCloth::set_mesh",
    "ZeltaEngine.InteractiveCloth::get_isTeared",
    "ZeltaEngine.InteractiveCloth::INTERNAL_CALL_AddForceAtPosition",
    "ZeltaEngine.InteractiveCloth::AttachToCollider",
    "ZeltaEngine.InteractiveCloth::DetachFromCollider",
    "ZeltaEngine.SkinnedCloth::get_coefficients",
    "ZeltaEngine.SkinnedCloth::set_coefficients",
    "ZeltaEngine.SkinnedCloth::SetEnabledFading",
    nullptr,
};

// Expands the three lists in the same order as the name table, then continues with the handwritten
// entries. The lists give 26, 6 and 4 entries, 13 are handwritten, and the closing null makes 50.
const void* const kClothBindingFunctions[] = {
    CLOTH_PROPERTIES(CLOTH_PROPERTY_FUNCTIONS) CLOTH_FLAGS(CLOTH_FLAG_FUNCTIONS) CLOTH_VECTORS(CLOTH_VECTOR_FUNCTIONS)
    BINDING_FUNCTION(Cloth_Get_enabled),
    BINDING_FUNCTION(Cloth_Set_enabled),
    BINDING_FUNCTION(Cloth_Get_vertices),
    BINDING_FUNCTION(Cloth_Get_normals),
    BINDING_FUNCTION(InteractiveCloth_Get_mesh),
    BINDING_FUNCTION(InteractiveCloth_Set_mesh),
    BINDING_FUNCTION(InteractiveCloth_Get_isTeared),
    BINDING_FUNCTION(InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
    BINDING_FUNCTION(InteractiveCloth_AttachToCollider),
    BINDING_FUNCTION(InteractiveCloth_DetachFromCollider),
    BINDING_FUNCTION(SkinnedCloth_Get_coefficients),
    BINDING_FUNCTION(SkinnedCloth_Set_coefficients),
    BINDING_FUNCTION(SkinnedCloth_SetEnabledFading),
    nullptr,
};
// Checks the expanded lengths, so a list left out of one table or a missing handwritten entry
// stops the build. The order within the tables is not checked.
static_assert(std::size(kClothBindingNames) == std::size(kClothBindingFunctions));
} // namespace

// Registers the functions of all four cloth classes in one call, so they become available to
// scripts together.
void RegisterClothBindings()
{
    RegisterInternalCallTable(kClothBindingNames, kClothBindingFunctions);
}
