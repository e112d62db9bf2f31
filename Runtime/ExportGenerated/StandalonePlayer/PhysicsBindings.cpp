// Bindings of the physics scene and components: ZeltaEngine.Physics (settings and queries),
// ZeltaEngine.RaycastHit, ZeltaEngine.Rigidbody and the colliders; the cloth components' table follows
// (ClothBindings.cpp).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/PhysicsBindings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
// ---- hits ------------------------------------------------------------------------------------------------
// The managed RaycastHit is the engine record with the collider's wrapper in place of its pointer.
const size_t kHitValueBytes = offsetof(RaycastHit, collider);

// A direction a ray or sweep can take: longer than 1e-5, made unit length. Shorter ones run no query.
bool UnitDirection(const Vector3f& direction, Vector3f& unit)
{
    // The length is computed in single precision from the squares. For the direction (0, 3, 4) the
    // sum is 25 and the length 5, well above the limit, so the query goes ahead.
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The comparison is written as a negated greater-than so that a NaN length is refused too: NaN
    // > 0.00001 is false, and the negation turns that into a rejection. Written as length <=
    // 0.00001 it would let NaN through to the physics scene.
    if (!(length > 0.00001f))
        return false;
    // Written only on success, so callers have to look at the result before using unit. For (0, 3,
    // 4) it becomes (0, 0.6, 0.8). With a unit direction, the distance given to a query is
    // measured in world units, whatever length the script's vector had.
    unit = direction / length;
    return true;
}

// The slot is declared as an engine collider pointer, but in a record owned by a script it holds
// the managed wrapper. This helper is where the single-hit queries make that switch; code that
// read hit->collider as an engine Collider afterwards would be reading a MonoObject.
void StoreHitCollider(RaycastHit* hit, MonoObject* wrapper)
{
    // The store goes through Mono's write barrier because the record may lie inside a managed heap
    // object. A plain assignment there could leave the collector unaware of the new reference, and
    // the wrapper could be collected while the record still points to it.
    mono_gc_wbarrier_generic_store(&hit->collider, wrapper);
}

// The engine's hit into the caller's record, its collider as the wrapper.
void WriteHit(const RaycastHit& engineHit, RaycastHit* hit)
{
    // The copy stops just before the collider, at 40 bytes. Copying the full 48 would put a raw
    // engine pointer into a slot that the collector treats as an object reference.
    std::memcpy(hit, &engineHit, kHitValueBytes);
    // The wrapper is looked up from the engine pointer held by engineHit, which is why the
    // caller's record and the engine's record have to be two separate variables.
    StoreHitCollider(hit, ObjectToScriptingObject(engineHit.collider));
}

// Builds the managed array for the queries that return all hits. Hits keep the order of the
// vector, one element each, and an empty vector gives an array of length 0 rather than null, the
// same as EmptyHitArray.
MonoArray* HitsToScriptingArray(const std::vector<RaycastHit>& hits)
{
    // The element class is the managed RaycastHit, a value type, so the hits lie inside the array
    // itself and not behind references.
    MonoClass* hitClass = GetMonoManager().GetCommonClasses().raycastHit;
    // Mono hands out new arrays zeroed. The collider slots are therefore null until the loop
    // reaches them, and a collection during one of the wrapper lookups finds nothing stray in the
    // unfilled elements.
    MonoArray* array = mono_array_new(mono_domain_get(), hitClass, hits.size());
    // The stride is asked of the runtime rather than taken from sizeof(RaycastHit). The two have
    // to agree in layout for the copy below, which the assertions near the end of the tables check
    // on the engine's side.
    const int elementSize = mono_class_array_element_size(hitClass);
    // A byte pointer is used so that the run-time stride can be added directly. With a stride of
    // 48 the second element starts at byte 48 and its collider slot lies at 48 + 40 = 88.
    char* element = static_cast<char*>(GetScriptingArrayStart(array));
    for (const RaycastHit& hit : hits)
    {
        // Plain numbers need no barrier, so the first 40 bytes are copied as they are; the
        // reference behind them is stored separately on the next line.
        std::memcpy(element, &hit, kHitValueBytes);
        // This variant of the barrier wants the array as well as the slot's address, since the
        // reference is stored inside an array. The slot begins right where the copied values end.
        mono_gc_wbarrier_set_arrayref(array, element + kHitValueBytes, ObjectToScriptingObject(hit.collider));
        element += elementSize;
    }
    return array;
}

// Answer of the queries returning all hits when the direction is too short to use. A script can
// loop over the result or read its length without a null test, and the physics scene is not asked.
MonoArray* EmptyHitArray()
{
    return mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().raycastHit, 0);
}

// ---- Physics: settings -----------------------------------------------------------------------------------
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    *value = GetPhysicsManager().GetGravity();
}

// Settings of the physics world belong to the one manager, so these bindings take no self. Vectors
// come in by address, while floats and ints in the setters below are passed by value.
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value)
{
    GetPhysicsManager().SetGravity(*value);
}

// This and the scalar settings after it pass straight through to the manager. No range is checked
// in the bindings, so whatever limits apply to a setting have to be kept by the manager's setter.
float Physics_Get_minPenetrationForPenalty()
{
    return GetPhysicsManager().GetMinPenetrationForPenalty();
}

void Physics_Set_minPenetrationForPenalty(float value)
{
    GetPhysicsManager().SetMinPenetrationForPenalty(value);
}

float Physics_Get_bounceThreshold()
{
    return GetPhysicsManager().GetBounceThreshold();
}

void Physics_Set_bounceThreshold(float value)
{
    GetPhysicsManager().SetBounceThreshold(value);
}

float Physics_Get_sleepVelocity()
{
    return GetPhysicsManager().GetSleepVelocity();
}

void Physics_Set_sleepVelocity(float value)
{
    GetPhysicsManager().SetSleepVelocity(value);
}

float Physics_Get_sleepAngularVelocity()
{
    return GetPhysicsManager().GetSleepAngularVelocity();
}

void Physics_Set_sleepAngularVelocity(float value)
{
    GetPhysicsManager().SetSleepAngularVelocity(value);
}

float Physics_Get_maxAngularVelocity()
{
    return GetPhysicsManager().GetMaxAngularVelocity();
}

void Physics_Set_maxAngularVelocity(float value)
{
    GetPhysicsManager().SetMaxAngularVelocity(value);
}

int Physics_Get_solverIterationCount()
{
    return GetPhysicsManager().GetSolverIterationCount();
}

void Physics_Set_solverIterationCount(int value)
{
    GetPhysicsManager().SetSolverIterationCount(value);
}

// No engine value stands behind the penalty force.
float Physics_Get_penetrationPenaltyForce()
{
    // A constant, whatever was assigned before: after a script writes 5 it still reads 0.
    return 0.0f;
}

// The parameter is left unnamed because it is dropped. The function still has to exist, as its
// entry in the table gives the managed setter something to call; without it the call would find no
// function here.
void Physics_Set_penetrationPenaltyForce(float) {}

// ---- Physics: queries ------------------------------------------------------------------------------------
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                            RaycastHit* hit, float distance, int layerMask)
{
    // The collider is cleared before anything can end the call. On a miss or a too short direction
    // the script finds a null collider in its record, even if the record was used for an earlier
    // hit; the other fields keep their former contents.
    StoreHitCollider(hit, nullptr);
    Vector3f unit;
    RaycastHit engineHit;
    // The order of the two tests matters: the ray is built from unit, which has a value only when
    // UnitDirection returned true. The short circuit keeps the second test from running otherwise.
    // Both failures give the script the same answer, 0, so it cannot tell a zero direction from a
    // miss.
    if (!UnitDirection(*direction, unit) ||
        !GetPhysicsManager().Raycast(Ray(*origin, unit), distance, engineHit, layerMask))
        return 0;
    // Reached only with a hit, so the engine record has been filled by the query before it is
    // copied out.
    WriteHit(engineHit, hit);
    return 1;
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin,
                                                                const Vector3f* direction, float distance,
                                                                int layerMask)
{
    Vector3f unit;
    // The conjunction as a whole is the condition here, as && binds tighter than the conditional
    // operator. A too short direction yields 0 without asking the scene. No hit record is
    // involved, so there is nothing to clear beforehand.
    return UnitDirection(*direction, unit) &&
                   GetPhysicsManager().RaycastTest(Ray(*origin, unit), distance, layerMask)
               ? 1
               : 0;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction,
                                                   float distance, int layerMask)
{
    Vector3f unit;
    // Checked before the manager is asked, and answered with an array rather than a flag, since
    // this query has no other way to report that nothing was found.
    if (!UnitDirection(*direction, unit))
        return EmptyHitArray();
    // The layer mask and the distance are handed over untouched. The vector of hits is converted
    // within this one statement, and the script receives managed copies that do not depend on it
    // afterwards.
    return HitsToScriptingArray(GetPhysicsManager().RaycastAll(Ray(*origin, unit), distance, layerMask));
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1,
                                                                const Vector3f* point2, float radius,
                                                                const Vector3f* direction, RaycastHit* hit,
                                                                float distance, int layerMask)
{
    // Same protocol as the single raycast: clear the collider, check the direction, run the query,
    // and fill the record only on a hit. A change to one of these single-hit bindings most likely
    // belongs in the others too, or scripts will see them differ on a miss.
    StoreHitCollider(hit, nullptr);
    Vector3f unit;
    RaycastHit engineHit;
    // Only the sweep direction is normalised. The two end points and the radius go to the manager
    // exactly as the script gave them, so a capsule with equal end points or an odd radius is for
    // the engine to deal with.
    if (!UnitDirection(*direction, unit) ||
        !GetPhysicsManager().CapsuleCast(*point1, *point2, radius, unit, distance, engineHit, layerMask))
        return 0;
    WriteHit(engineHit, hit);
    return 1;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2,
                                                       float radius, const Vector3f* direction,
                                                       float distance, int layerMask)
{
    Vector3f unit;
    // The sweep variant returns early in the same way as RaycastAll. For example (0, 0, 0.000001)
    // has length 1e-6, below the limit of 1e-5, and gives an empty array.
    if (!UnitDirection(*direction, unit))
        return EmptyHitArray();
    return HitsToScriptingArray(
        GetPhysicsManager().CapsuleCastAll(*point1, *point2, radius, unit, distance, layerMask));
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f* centre, float radius, int layerMask)
{
    // A check at a fixed place needs no direction, so UnitDirection plays no part here or in
    // CheckCapsule, and the query reaches the manager each time.
    return GetPhysicsManager().CheckSphere(*centre, radius, layerMask) ? 1 : 0;
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end,
                                                        float radius, int layerMask)
{
    return GetPhysicsManager().CheckCapsule(*start, *end, radius, layerMask) ? 1 : 0;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* centre, float radius, int layerMask)
{
    // A const reference works whether the manager returns the list by value or by reference: a
    // returned temporary is kept alive until the end of this function.
    const std::vector<Collider*>& colliders = GetPhysicsManager().OverlapSphere(*centre, radius, layerMask);
    // A vector of Collider pointers does not convert to a vector of Object pointers, even though
    // each pointer does. The second vector is built element by element for that reason, and only
    // pointers are copied, not colliders.
    const std::vector<Object*> objects(colliders.begin(), colliders.end());
    // The class argument decides the managed element type. Passing the common collider class gives
    // the script an array of Collider, although the list itself is handed over as plain objects.
    return ObjectListToScriptingArray(objects, GetMonoManager().GetCommonClasses().collider);
}

void Physics_CUSTOM_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, ScriptingBool ignore)
{
    // The second collider is resolved before the first, so if both arguments are unusable it is
    // collider2 that comes up. Both are resolved before the manager is called, which means a
    // failure leaves the pair's state unchanged.
    Collider& second = ResolveSelf<Collider>(collider2);
    Collider& first = ResolveSelf<Collider>(collider1);
    GetPhysicsManager().IgnoreCollision(first, second, ScriptingBoolIsTrue(ignore));
}

void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore)
{
    // The two layers are plain indices and are not checked here. The getter below takes them in
    // the same form, and neither binding puts them in order first, so treating (3, 8) and (8, 3)
    // alike is up to the manager.
    GetPhysicsManager().IgnoreLayerCollision(layer1, layer2, ScriptingBoolIsTrue(ignore));
}

ScriptingBool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    return GetPhysicsManager().GetIgnoreLayerCollision(layer1, layer2) ? 1 : 0;
}

Vector2f RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(MonoObject* collider,
                                                                  const Vector2f* barycentric,
                                                                  UInt32 triangle, int channel)
{
    // A hit is a managed value without an engine object of its own, so the parts needed for the
    // lookup arrive one by one. The collider is resolved with ResolveScriptingWrapper and not with
    // ResolveSelf, because it is an argument here and not the object the script called.
    return CalculateRaycastTexCoord(ResolveScriptingWrapper<Collider>(collider), *barycentric, triangle,
                                    channel);
}

// ---- Rigidbody -------------------------------------------------------------------------------------------
Rigidbody& Body(MonoObject* self)
{
    // The object is looked up afresh on each use and no reference is kept between calls. A body
    // destroyed by a script between two calls is thus not reached through a stale reference from
    // here. Bindings that need the body several times should hold the result for the one call at
    // most.
    return ResolveSelf<Rigidbody>(self);
}

// The properties of a body follow one pattern: structs are written to or read from an address
// given by the caller, while floats, ints and booleans travel by value. The managed declaration
// has to match that choice, since the tables carry no types.
void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = Body(self).GetVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    Body(self).SetVelocity(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(MonoObject* self, Vector3f* value)
{
    *value = Body(self).GetAngularVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(MonoObject* self, const Vector3f* value)
{
    Body(self).SetAngularVelocity(*value);
}

float Rigidbody_Get_drag(MonoObject* self)
{
    return Body(self).GetDrag();
}

void Rigidbody_Set_drag(MonoObject* self, float value)
{
    Body(self).SetDrag(value);
}

float Rigidbody_Get_angularDrag(MonoObject* self)
{
    return Body(self).GetAngularDrag();
}

void Rigidbody_Set_angularDrag(MonoObject* self, float value)
{
    Body(self).SetAngularDrag(value);
}

float Rigidbody_Get_mass(MonoObject* self)
{
    return Body(self).GetMass();
}

void Rigidbody_Set_mass(MonoObject* self, float value)
{
    Body(self).SetMass(value);
}

ScriptingBool Rigidbody_Get_useGravity(MonoObject* self)
{
    return Body(self).GetUseGravity() ? 1 : 0;
}

void Rigidbody_Set_useGravity(MonoObject* self, ScriptingBool value)
{
    // A ScriptingBool is turned into a real bool first, so the body's setter receives true or
    // false and not the raw value that came from managed code. The other boolean setters do the
    // same.
    Body(self).SetUseGravity(ScriptingBoolIsTrue(value));
}

ScriptingBool Rigidbody_Get_isKinematic(MonoObject* self)
{
    return Body(self).GetIsKinematic() ? 1 : 0;
}

void Rigidbody_Set_isKinematic(MonoObject* self, ScriptingBool value)
{
    Body(self).SetIsKinematic(ScriptingBoolIsTrue(value));
}

ScriptingBool Rigidbody_Get_freezeRotation(MonoObject* self)
{
    return Body(self).GetFreezeRotation() ? 1 : 0;
}

void Rigidbody_Set_freezeRotation(MonoObject* self, ScriptingBool value)
{
    Body(self).SetFreezeRotation(ScriptingBoolIsTrue(value));
}

int Rigidbody_Get_constraints(MonoObject* self)
{
    // Constraints, collision detection mode and interpolation cross as plain ints. Neither
    // direction translates them, so the numbers of the managed enums and of the engine have to
    // agree; renumbering one side alone would change the meaning of script code without any error
    // here.
    return Body(self).GetConstraints();
}

void Rigidbody_Set_constraints(MonoObject* self, int value)
{
    Body(self).SetConstraints(value);
}

int Rigidbody_Get_collisionDetectionMode(MonoObject* self)
{
    return Body(self).GetCollisionDetectionMode();
}

void Rigidbody_Set_collisionDetectionMode(MonoObject* self, int value)
{
    Body(self).SetCollisionDetectionMode(value);
}

int Rigidbody_Get_interpolation(MonoObject* self)
{
    return Body(self).GetInterpolation();
}

void Rigidbody_Set_interpolation(MonoObject* self, int value)
{
    Body(self).SetInterpolation(value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector3f* force, int mode)
{
    // The mode is passed as the int the script gave. All the force and torque bindings leave its
    // interpretation to the body, which keeps them from drifting apart.
    Body(self).AddForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f* force, int mode)
{
    // The relative variants differ from the plain ones only in the body method they call; the
    // vector is not rotated in the binding. Converting it here as well would apply the body's
    // orientation twice if that method already does so.
    Body(self).AddRelativeForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(MonoObject* self, const Vector3f* torque, int mode)
{
    Body(self).AddTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, const Vector3f* torque, int mode)
{
    Body(self).AddRelativeTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f* force,
                                                       const Vector3f* position, int mode)
{
    // Force and position are both vectors, so swapping them would still compile. The order, force
    // first, has to stay the same as in the managed declaration.
    Body(self).AddForceAtPosition(*force, *position, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(MonoObject* self, float force, const Vector3f* position,
                                                      float radius, float upwardsModifier, int mode)
{
    // Three floats and an int are mixed with one vector passed by address. Force, radius and the
    // upwards modifier have the same type, so only their position in the list tells them apart.
    Body(self).AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f* position)
{
    // The engine method needs somewhere to put the squared distance, but the managed call returns
    // just the point. The value is dropped when the function ends.
    float squaredDistance = 0.0f;
    // The body's method returns the point itself. The collider's method of the same name works
    // differently and fills an out parameter, so the two bindings cannot share their code.
    return Body(self).ClosestPointOnBounds(*position, squaredDistance);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(MonoObject* self, const Vector3f* point)
{
    return Body(self).GetPointVelocity(*point);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(MonoObject* self, const Vector3f* point)
{
    // Takes the point as the script gave it. The difference from GetPointVelocity lies in the
    // body's method, so no conversion between spaces should be added here.
    return Body(self).GetRelativePointVelocity(*point);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, Vector3f* value)
{
    *value = Body(self).GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(MonoObject* self, const Vector3f* value)
{
    // This is the centre of mass that scripts may set. The world-space one below has a getter
    // alone in the tables, so a script cannot assign it and has to go through this property.
    Body(self).SetCenterOfMass(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector3f* value)
{
    *value = Body(self).GetWorldCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(MonoObject* self, Vector3f* value)
{
    *value = Body(self).GetInertiaTensor();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(MonoObject* self, const Vector3f* value)
{
    Body(self).SetInertiaTensor(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    *value = Body(self).GetPosition();
}

void Rigidbody_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    // Position and rotation have two ways in. This one calls SetPosition, while MovePosition
    // further down calls a method of its own; they are separate engine operations and one must not
    // be replaced by the other as a shortcut.
    Body(self).SetPosition(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = Body(self).GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    Body(self).SetRotation(*value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f* position)
{
    // Only forwards the target. Whatever movement follows is carried out by the body, so a script
    // should not count on this binding alone having put the body in place when it returns.
    Body(self).MovePosition(*position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(MonoObject* self, const Quaternionf* rotation)
{
    Body(self).MoveRotation(*rotation);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(MonoObject* self)
{
    Body(self).Sleep();
}

ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(MonoObject* self)
{
    // Sleep and WakeUp are requests, and this is the matching query. It asks the body each time,
    // so no sleeping flag is kept on the binding's side that could get out of step.
    return Body(self).IsSleeping() ? 1 : 0;
}

void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(MonoObject* self)
{
    Body(self).WakeUp();
}

void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(MonoObject* self, float density)
{
    // There is no matching getter in the tables: the density is an instruction to the body and not
    // a property that scripts can read back. Mass has its own pair of bindings.
    Body(self).SetDensity(density);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(MonoObject* self, Quaternionf* value)
{
    *value = Body(self).GetInertiaTensorRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(MonoObject* self, const Quaternionf* value)
{
    Body(self).SetInertiaTensorRotation(*value);
}

ScriptingBool Rigidbody_Get_detectCollisions(MonoObject* self)
{
    return Body(self).GetDetectCollisions() ? 1 : 0;
}

void Rigidbody_Set_detectCollisions(MonoObject* self, ScriptingBool value)
{
    Body(self).SetDetectCollisions(ScriptingBoolIsTrue(value));
}

ScriptingBool Rigidbody_Get_useConeFriction(MonoObject* self)
{
    return Body(self).GetUseConeFriction() ? 1 : 0;
}

void Rigidbody_Set_useConeFriction(MonoObject* self, ScriptingBool value)
{
    Body(self).SetUseConeFriction(ScriptingBoolIsTrue(value));
}

int Rigidbody_Get_solverIterationCount(MonoObject* self)
{
    return Body(self).GetSolverIterationCount();
}

void Rigidbody_Set_solverIterationCount(MonoObject* self, int value)
{
    // The body's own count, separate from the one of the same name on the physics manager. The
    // sleep velocities and the maximum angular velocity also exist on both levels; these bindings
    // write to the one body and leave the manager's values alone.
    Body(self).SetSolverIterationCount(value);
}

float Rigidbody_Get_sleepVelocity(MonoObject* self)
{
    return Body(self).GetSleepVelocity();
}

void Rigidbody_Set_sleepVelocity(MonoObject* self, float value)
{
    Body(self).SetSleepVelocity(value);
}

float Rigidbody_Get_sleepAngularVelocity(MonoObject* self)
{
    return Body(self).GetSleepAngularVelocity();
}

void Rigidbody_Set_sleepAngularVelocity(MonoObject* self, float value)
{
    Body(self).SetSleepAngularVelocity(value);
}

float Rigidbody_Get_maxAngularVelocity(MonoObject* self)
{
    return Body(self).GetMaxAngularVelocity();
}

void Rigidbody_Set_maxAngularVelocity(MonoObject* self, float value)
{
    Body(self).SetMaxAngularVelocity(value);
}

// The direction is checked before the body is resolved: a null body with a zero direction raises nothing.
ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(MonoObject* self, const Vector3f* direction, RaycastHit* hit,
                                                       float distance)
{
    // Happens before both the direction check and the lookup of the body, so the record's collider
    // is null in each case that does not end in a hit.
    StoreHitCollider(hit, nullptr);
    Vector3f unit;
    RaycastHit engineHit;
    // The query is the body's own sweep, so no layer mask is passed. The body receives the unit
    // vector, and the distance therefore means the same as in the raycasts.
    if (!UnitDirection(*direction, unit) || !Body(self).SweepTest(unit, distance, engineHit))
        return 0;
    WriteHit(engineHit, hit);
    return 1;
}

MonoArray* Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(MonoObject* self, const Vector3f* direction, float distance)
{
    Vector3f unit;
    // Here too a too short direction returns before Body(self) is evaluated, in line with
    // SweepTest. Moving the lookup above this line would change which calls raise an error.
    if (!UnitDirection(*direction, unit))
        return EmptyHitArray();
    // Shares the conversion with the scene queries, so the hits a script gets from a sweep have
    // the same layout and the same kind of collider wrapper.
    return HitsToScriptingArray(Body(self).SweepTestAll(unit, distance));
}

// ---- ConstantForce: the vectors are only stored, for the next fixed step --------------------------------
void ConstantForce_CUSTOM_INTERNAL_get_force(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<ConstantForce>(self).GetForce();
}

void ConstantForce_CUSTOM_INTERNAL_set_force(MonoObject* self, const Vector3f* value)
{
    // The four vectors are stored under separate names and do not affect each other. Assigning the
    // force leaves the relative force, the torque and the relative torque as they were.
    ResolveSelf<ConstantForce>(self).SetForce(*value);
}

void ConstantForce_CUSTOM_INTERNAL_get_relativeForce(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<ConstantForce>(self).GetRelativeForce();
}

void ConstantForce_CUSTOM_INTERNAL_set_relativeForce(MonoObject* self, const Vector3f* value)
{
    ResolveSelf<ConstantForce>(self).SetRelativeForce(*value);
}

void ConstantForce_CUSTOM_INTERNAL_get_torque(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<ConstantForce>(self).GetTorque();
}

void ConstantForce_CUSTOM_INTERNAL_set_torque(MonoObject* self, const Vector3f* value)
{
    ResolveSelf<ConstantForce>(self).SetTorque(*value);
}

void ConstantForce_CUSTOM_INTERNAL_get_relativeTorque(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<ConstantForce>(self).GetRelativeTorque();
}

void ConstantForce_CUSTOM_INTERNAL_set_relativeTorque(MonoObject* self, const Vector3f* value)
{
    ResolveSelf<ConstantForce>(self).SetRelativeTorque(*value);
}

// ---- CharacterController ------------------------------------------------------------------------------------
CharacterController& Controller(MonoObject* self)
{
    // Resolves the character controller, the component that moves a character. Not to be confused
    // with Character further down, which resolves a CharacterJoint from a wrapper of a quite
    // different class.
    return ResolveSelf<CharacterController>(self);
}

ScriptingBool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(MonoObject* self, const Vector3f* speed)
{
    // The two ways of moving report differently. SimpleMove takes a speed and answers with a
    // boolean, whereas Move below takes a motion and answers with an int; treating one result as
    // the other in managed code would compile but mislead.
    return Controller(self).SimpleMove(*speed) ? 1 : 0;
}

int CharacterController_CUSTOM_INTERNAL_CALL_Move(MonoObject* self, const Vector3f* motion)
{
    // The int is returned as the controller gave it. It must not be squeezed into 1 or 0 like the
    // boolean results, as that would lose everything but whether it was zero.
    return Controller(self).Move(*motion);
}

ScriptingBool CharacterController_Get_isGrounded(MonoObject* self)
{
    return Controller(self).IsGrounded() ? 1 : 0;
}

void CharacterController_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = Controller(self).GetVelocity();
}

int CharacterController_Get_collisionFlags(MonoObject* self)
{
    // Asks the controller for its flags without moving it, so a script can read them at a later
    // point than the call to Move.
    return Controller(self).GetCollisionFlags();
}

float CharacterController_Get_radius(MonoObject* self)
{
    return Controller(self).GetRadius();
}

void CharacterController_Set_radius(MonoObject* self, float value)
{
    // The shape settings go to the controller one at a time. Radius, height, slope limit and step
    // offset are not compared with each other here, so a combination such as a step offset larger
    // than the height is left to the controller's own setters.
    Controller(self).SetRadius(value);
}

float CharacterController_Get_height(MonoObject* self)
{
    return Controller(self).GetHeight();
}

void CharacterController_Set_height(MonoObject* self, float value)
{
    Controller(self).SetHeight(value);
}

float CharacterController_Get_slopeLimit(MonoObject* self)
{
    return Controller(self).GetSlopeLimit();
}

void CharacterController_Set_slopeLimit(MonoObject* self, float value)
{
    Controller(self).SetSlopeLimit(value);
}

float CharacterController_Get_stepOffset(MonoObject* self)
{
    return Controller(self).GetStepOffset();
}

void CharacterController_Set_stepOffset(MonoObject* self, float value)
{
    Controller(self).SetStepOffset(value);
}

ScriptingBool CharacterController_Get_detectCollisions(MonoObject* self)
{
    return Controller(self).GetDetectCollisions() ? 1 : 0;
}

void CharacterController_Set_detectCollisions(MonoObject* self, ScriptingBool value)
{
    Controller(self).SetDetectCollisions(ScriptingBoolIsTrue(value));
}

// The hit's script object: its fields in declaration order, found by name.
void* ControllerHitToScripting(const ControllerColliderHit& hit)
{
    // The class is taken from the manager's common classes at each call instead of being stored
    // here, so no class pointer outlives a reload of the script assemblies on this side.
    MonoClass* hitClass = GetMonoManager().GetCommonClasses().controllerColliderHit;
    // Without the managed class there is nothing to build, and mono_object_new must not be given a
    // null class. The caller has to be ready for a null result.
    if (hitClass == nullptr)
        return nullptr;
    // Mono allocates the object zeroed and does not run its constructor. A field that is not found
    // below therefore stays null or 0, and initialisers in the managed class have no effect on
    // these objects.
    MonoObject* object = mono_object_new(mono_domain_get(), hitClass);
    // Field offsets of a reference type are counted from the start of the object, header included,
    // so the object's own address is the base and nothing needs to be added for the header.
    char* base = reinterpret_cast<char*>(object);
    // Turns a field's name into its address inside this object. It captures by reference, which is
    // fine because it is used only within this function while the object and class variables are
    // alive.
    auto field = [&](const char* name) -> char* {
        // The names are plain strings that the compiler cannot check. Renaming a field on the
        // managed side leaves the lookup without a result.
        MonoClassField* found = mono_class_get_field_from_name(hitClass, name);
        // A missing field gives null instead of an address, and each use below tests for that. One
        // unknown field is thus skipped while the rest of the hit is still filled in.
        return found != nullptr ? base + mono_field_get_offset(found) : nullptr;
    };
    // The controller is a managed reference, so it is stored through the write barrier and as its
    // wrapper. The new object can be moved out of the collector's youngest generation before this
    // store, and a plain write could then go unnoticed.
    if (char* slot = field("m_Controller"))
        mono_gc_wbarrier_generic_store(slot, ObjectToScriptingObject(hit.controller));
    // Stored like the controller. The engine pointer in hit.collider is converted first, since a
    // managed field must hold a wrapper and not an engine address.
    if (char* slot = field("m_Collider"))
        mono_gc_wbarrier_generic_store(slot, ObjectToScriptingObject(hit.collider));
    // Pairs each managed field with the vector that belongs in it. The table holds addresses into
    // hit, so nothing is copied until the loop runs, and a further vector field would need just
    // one more pair.
    const std::pair<const char*, const Vector3f*> vectors[] = {
        {"m_Point", &hit.point}, {"m_Normal", &hit.normal}, {"m_MoveDirection", &hit.moveDirection}};
    // Vectors are plain values without references, so copying their bytes is enough and no barrier
    // is needed. This relies on the managed vector having the same layout as Vector3f.
    for (const auto& [name, value] : vectors)
        if (char* slot = field(name))
            std::memcpy(slot, value, sizeof(Vector3f));
    // A single float, kept out of the table above because that table's copy has the size of a
    // vector; four bytes too few here would lose the value and more would run into the
    // neighbouring field.
    if (char* slot = field("m_MoveLength"))
        std::memcpy(slot, &hit.moveLength, sizeof(float));
    // Returned as an untyped pointer, which lets the function be installed as the maker of hit
    // objects in Export_ZeltaEnginePhysics.
    return object;
}

// ---- joints -------------------------------------------------------------------------------------------------
// The managed joint records: the motor's free spin is 16 bits, the limits list the ends' values first.
struct ScriptJointMotor
{
    // Written and read directly in the script's memory, so the order and width of these fields
    // must stay those of the managed struct. Two floats and a 16-bit value take 10 bytes, which
    // alignment rounds up to 12.
    float targetVelocity;
    float force;
    SInt16 freeSpin;
};

struct ScriptJointLimits
{
    // Six floats, 24 bytes, without padding. As all have the same type, a wrong order would not
    // show up as an error; for instance a minimum bounce would quietly arrive as a hardness.
    float min, max, minBounce, maxBounce, minHardness, maxHardness;
};

Joint& JointOf(MonoObject* self)
{
    // Resolves to the base class and so serves the members that the joint types have in common,
    // such as axis, anchor and break force. The specific joints have helpers or lookups of their
    // own.
    return ResolveSelf<Joint>(self);
}

MonoObject* Joint_Get_connectedBody(MonoObject* self)
{
    // The joint keeps its connected body as a handle. Get turns that into a pointer at the moment
    // of the call, and this pointer is what the wrapper lookup receives.
    return ObjectToScriptingObject(JointOf(self).GetConnectedBody().Get());
}

void Joint_Set_connectedBody(MonoObject* self, MonoObject* body)
{
    // Resolved first, before the body's wrapper is read, so a problem with the joint itself comes
    // up while nothing has been changed.
    Joint& joint = JointOf(self);
    PPtr<Rigidbody> connected;
    // The handle stores an instance ID, so the connected body is not resolved to a pointer in this
    // binding. Mesh and material assignments are made in the same way.
    connected.SetInstanceID(GetInstanceIDOfWrapper(body));
    joint.SetConnectedBody(connected);
}

void Joint_CUSTOM_INTERNAL_get_axis(MonoObject* self, Vector3f* value)
{
    *value = JointOf(self).GetAxis();
}

void Joint_CUSTOM_INTERNAL_set_axis(MonoObject* self, const Vector3f* value)
{
    // Set on the base class, so the same call reaches a hinge, a spring joint or a configurable
    // joint. The vector is handed over as given; if a unit axis is needed, making it one is the
    // joint's concern.
    JointOf(self).SetAxis(*value);
}

void Joint_CUSTOM_INTERNAL_get_anchor(MonoObject* self, Vector3f* value)
{
    *value = JointOf(self).GetAnchor();
}

void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector3f* value)
{
    JointOf(self).SetAnchor(*value);
}

float Joint_Get_breakForce(MonoObject* self)
{
    return JointOf(self).GetBreakForce();
}

void Joint_Set_breakForce(MonoObject* self, float value)
{
    JointOf(self).SetBreakForce(value);
}

float Joint_Get_breakTorque(MonoObject* self)
{
    return JointOf(self).GetBreakTorque();
}

void Joint_Set_breakTorque(MonoObject* self, float value)
{
    JointOf(self).SetBreakTorque(value);
}

HingeJoint& Hinge(MonoObject* self)
{
    return ResolveSelf<HingeJoint>(self);
}

void HingeJoint_CUSTOM_INTERNAL_get_motor(MonoObject* self, ScriptJointMotor* value)
{
    // The engine's record and the managed one differ, so the value is converted field by field.
    // The explicit cast brings the free spin down to 16 bits, as braces do not accept a narrowing
    // conversion on their own.
    const JointMotor& motor = Hinge(self).GetMotor();
    *value = ScriptJointMotor{motor.targetVelocity, motor.force, SInt16(motor.freeSpin)};
}

void HingeJoint_CUSTOM_INTERNAL_set_motor(MonoObject* self, const ScriptJointMotor* value)
{
    // The hinge is looked up before the script's record is read, so an unusable self ends the call
    // before any conversion work.
    HingeJoint& hinge = Hinge(self);
    JointMotor motor;
    motor.targetVelocity = value->targetVelocity;
    motor.force = value->force;
    // The 16-bit value is converted to the engine's own type for this field by the assignment.
    // Copying the struct's bytes instead would depend on both sides using the same width.
    motor.freeSpin = value->freeSpin;
    // The finished motor is applied in one call, so the hinge does not see a new velocity together
    // with an old force. Whether the motor runs is a separate setting, useMotor, which this call
    // leaves alone.
    hinge.SetMotor(motor);
}

void HingeJoint_CUSTOM_INTERNAL_get_limits(MonoObject* self, ScriptJointLimits* value)
{
    // The braces fill ScriptJointLimits by position, so the list must follow that struct's order
    // exactly. Limits of -45 and 90, for example, end up in min and max because those come first.
    const JointLimits& l = Hinge(self).GetLimits();
    *value = ScriptJointLimits{l.min, l.max, l.minBounce, l.maxBounce, l.minHardness, l.maxHardness};
}

void HingeJoint_CUSTOM_INTERNAL_set_limits(MonoObject* self, const ScriptJointLimits* value)
{
    HingeJoint& hinge = Hinge(self);
    // A complete engine record is built and all six values are assigned, so nothing is carried
    // over from the hinge's former limits. A script that wants to change one value has to read the
    // limits, alter them and write them back.
    JointLimits limits;
    limits.min = value->min;
    limits.max = value->max;
    limits.minBounce = value->minBounce;
    limits.maxBounce = value->maxBounce;
    limits.minHardness = value->minHardness;
    limits.maxHardness = value->maxHardness;
    // One call for the whole set, so that the hinge does not work with a new minimum and an old
    // maximum in between. The binding does not check that min lies below max.
    hinge.SetLimits(limits);
}

void HingeJoint_CUSTOM_INTERNAL_get_spring(MonoObject* self, JointSpring* value)
{
    *value = Hinge(self).GetSpring();
}

void HingeJoint_CUSTOM_INTERNAL_set_spring(MonoObject* self, const JointSpring* value)
{
    // JointSpring has no separate script version: the managed struct is read directly as the
    // engine's. The same type is used for a wheel's suspension spring, so changing its layout
    // touches both bindings.
    Hinge(self).SetSpring(*value);
}

ScriptingBool HingeJoint_Get_useMotor(MonoObject* self)
{
    return Hinge(self).GetUseMotor() ? 1 : 0;
}

void HingeJoint_Set_useMotor(MonoObject* self, ScriptingBool value)
{
    // The three switches for motor, limits and spring are independent of the values themselves.
    // Setting a motor does not switch it on here, and switching it off does not clear what was
    // set.
    Hinge(self).SetUseMotor(ScriptingBoolIsTrue(value));
}

ScriptingBool HingeJoint_Get_useLimits(MonoObject* self)
{
    return Hinge(self).GetUseLimits() ? 1 : 0;
}

void HingeJoint_Set_useLimits(MonoObject* self, ScriptingBool value)
{
    Hinge(self).SetUseLimits(ScriptingBoolIsTrue(value));
}

ScriptingBool HingeJoint_Get_useSpring(MonoObject* self)
{
    return Hinge(self).GetUseSpring() ? 1 : 0;
}

void HingeJoint_Set_useSpring(MonoObject* self, ScriptingBool value)
{
    Hinge(self).SetUseSpring(ScriptingBoolIsTrue(value));
}

float HingeJoint_Get_velocity(MonoObject* self)
{
    // Velocity and angle are measurements and have getters only; a script influences them through
    // the motor, the spring or the limits.
    return Hinge(self).GetVelocity();
}

float HingeJoint_Get_angle(MonoObject* self)
{
    return Hinge(self).GetAngle();
}

float SpringJoint_Get_spring(MonoObject* self)
{
    return ResolveSelf<SpringJoint>(self).GetSpring();
}

void SpringJoint_Set_spring(MonoObject* self, float value)
{
    ResolveSelf<SpringJoint>(self).SetSpring(value);
}

float SpringJoint_Get_damper(MonoObject* self)
{
    return ResolveSelf<SpringJoint>(self).GetDamper();
}

void SpringJoint_Set_damper(MonoObject* self, float value)
{
    ResolveSelf<SpringJoint>(self).SetDamper(value);
}

float SpringJoint_Get_minDistance(MonoObject* self)
{
    return ResolveSelf<SpringJoint>(self).GetMinDistance();
}

void SpringJoint_Set_minDistance(MonoObject* self, float value)
{
    // The two distances are set one after the other and are not compared here. While a script
    // moves from the range 1 to 2 to the range 5 to 6, the joint briefly has a minimum of 5 and a
    // maximum of 2 if the minimum is set first.
    ResolveSelf<SpringJoint>(self).SetMinDistance(value);
}

float SpringJoint_Get_maxDistance(MonoObject* self)
{
    return ResolveSelf<SpringJoint>(self).GetMaxDistance();
}

void SpringJoint_Set_maxDistance(MonoObject* self, float value)
{
    ResolveSelf<SpringJoint>(self).SetMaxDistance(value);
}

// ---- CharacterJoint ---------------------------------------------------------------------------------------
CharacterJoint& Character(MonoObject* self)
{
    // Resolves the character joint, whose limits and drive are bound below; the moving controller
    // is reached through Controller instead.
    return ResolveSelf<CharacterJoint>(self);
}

// The managed SoftJointLimit orders its fields limit, spring, damper, bounciness; copied by field.
struct ScriptSoftJointLimit
{
    // These four floats are the record as managed code lays it out, 16 bytes in all. Both the
    // character joint and the configurable joint use it for their limits, so a change here affects
    // the two sets of bindings together.
    float limit;
    float spring;
    float damper;
    float bounciness;
};

void ToScript(const SoftJointLimit& limit, ScriptSoftJointLimit* value)
{
    *value = ScriptSoftJointLimit{limit.limit, limit.spring, limit.damper, limit.bounciness};
}

// Counterpart of ToScript, returning a complete engine record by value. With a limit of 30, spring
// 5, damper 2 and bounciness 0.5, the script's second float is 5 and lands in spring, wherever the
// engine keeps that field.
SoftJointLimit FromScript(const ScriptSoftJointLimit* value)
{
    SoftJointLimit limit;
    // The assignments go by name, so their order is of no importance. That is the reason for not
    // copying the 16 bytes in one go: the engine's struct may arrange the same four floats
    // differently, and a block copy would exchange them unnoticed.
    limit.limit = value->limit;
    limit.bounciness = value->bounciness;
    limit.spring = value->spring;
    limit.damper = value->damper;
    return limit;
}

void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(MonoObject* self, Vector3f* value)
{
    *value = Character(self).GetSwingAxis();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(MonoObject* self, const Vector3f* value)
{
    Character(self).SetSwingAxis(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(MonoObject* self, ScriptSoftJointLimit* value)
{
    // The four limits differ only in the accessor they use, and each goes through ToScript.
    // Writing the engine struct straight into the script's record would skip the reordering.
    ToScript(Character(self).GetLowTwistLimit(), value);
}

void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    // The converted limit is a temporary that lives until the end of this statement, which
    // suffices for the setter call. Low and high twist limits are set separately and are not
    // compared with each other here.
    Character(self).SetLowTwistLimit(FromScript(value));
}

void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Character(self).GetHighTwistLimit(), value);
}

void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    Character(self).SetHighTwistLimit(FromScript(value));
}

void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Character(self).GetSwing1Limit(), value);
}

void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    // Swing has one limit per axis, not a low and a high one as the twist has, so there is no
    // counterpart to look for when changing this binding.
    Character(self).SetSwing1Limit(FromScript(value));
}

void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Character(self).GetSwing2Limit(), value);
}

void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    Character(self).SetSwing2Limit(FromScript(value));
}

void CharacterJoint_CUSTOM_INTERNAL_get_targetRotation(MonoObject* self, Quaternionf* value)
{
    *value = Character(self).GetTargetRotation();
}

void CharacterJoint_CUSTOM_INTERNAL_set_targetRotation(MonoObject* self, const Quaternionf* value)
{
    Character(self).SetTargetRotation(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(MonoObject* self, Vector3f* value)
{
    *value = Character(self).GetTargetAngularVelocity();
}

void CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(MonoObject* self, const Vector3f* value)
{
    Character(self).SetTargetAngularVelocity(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive(MonoObject* self, JointDrive* value)
{
    *value = Character(self).GetRotationDrive();
}

void CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive(MonoObject* self, const JointDrive* value)
{
    // The drive is read in place as the engine's struct, without a script version like the one for
    // limits. The assertion on JointDrive at the end of the tables guards its size and the place
    // of its last checked field.
    Character(self).SetRotationDrive(*value);
}

// ---- ConfigurableJoint -----------------------------------------------------------------------------------
ConfigurableJoint& Configurable(MonoObject* self)
{
    // The many bindings below use this lookup. Axis, anchor and the break values are not among
    // them, as they come from the base class and are bound once under Joint.
    return ResolveSelf<ConfigurableJoint>(self);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(MonoObject* self, Vector3f* value)
{
    *value = Configurable(self).GetSecondaryAxis();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(MonoObject* self, const Vector3f* value)
{
    Configurable(self).SetSecondaryAxis(*value);
}

int ConfigurableJoint_Get_xMotion(MonoObject* self)
{
    return Configurable(self).GetXMotion();
}

void ConfigurableJoint_Set_xMotion(MonoObject* self, int value)
{
    // The motions of the three linear and three angular axes are separate ints, each with its own
    // pair of bindings. The values are passed on as they are, so the managed enum has to use the
    // engine's numbers.
    Configurable(self).SetXMotion(value);
}

int ConfigurableJoint_Get_yMotion(MonoObject* self)
{
    return Configurable(self).GetYMotion();
}

void ConfigurableJoint_Set_yMotion(MonoObject* self, int value)
{
    Configurable(self).SetYMotion(value);
}

int ConfigurableJoint_Get_zMotion(MonoObject* self)
{
    return Configurable(self).GetZMotion();
}

void ConfigurableJoint_Set_zMotion(MonoObject* self, int value)
{
    Configurable(self).SetZMotion(value);
}

int ConfigurableJoint_Get_angularXMotion(MonoObject* self)
{
    return Configurable(self).GetAngularXMotion();
}

void ConfigurableJoint_Set_angularXMotion(MonoObject* self, int value)
{
    Configurable(self).SetAngularXMotion(value);
}

int ConfigurableJoint_Get_angularYMotion(MonoObject* self)
{
    return Configurable(self).GetAngularYMotion();
}

void ConfigurableJoint_Set_angularYMotion(MonoObject* self, int value)
{
    Configurable(self).SetAngularYMotion(value);
}

int ConfigurableJoint_Get_angularZMotion(MonoObject* self)
{
    return Configurable(self).GetAngularZMotion();
}

void ConfigurableJoint_Set_angularZMotion(MonoObject* self, int value)
{
    Configurable(self).SetAngularZMotion(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Configurable(self).GetLinearLimit(), value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    // A single linear limit is bound for the joint, not one for each axis. It goes through
    // FromScript like the character joint's limits, because the managed record orders its fields
    // differently from the engine's accessors.
    Configurable(self).SetLinearLimit(FromScript(value));
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Configurable(self).GetLowAngularXLimit(), value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    // Rotation about x has a low and a high limit, while y and z have one each. Code that treats
    // the three axes alike has to allow for this extra pair.
    Configurable(self).SetLowAngularXLimit(FromScript(value));
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Configurable(self).GetHighAngularXLimit(), value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    Configurable(self).SetHighAngularXLimit(FromScript(value));
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Configurable(self).GetAngularYLimit(), value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    Configurable(self).SetAngularYLimit(FromScript(value));
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(MonoObject* self, ScriptSoftJointLimit* value)
{
    ToScript(Configurable(self).GetAngularZLimit(), value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(MonoObject* self, const ScriptSoftJointLimit* value)
{
    Configurable(self).SetAngularZLimit(FromScript(value));
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(MonoObject* self, Vector3f* value)
{
    *value = Configurable(self).GetTargetPosition();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(MonoObject* self, const Vector3f* value)
{
    // The targets for position, velocity, rotation and angular velocity are stored independently
    // of the drives. Setting a target does not set up a drive here, so a script normally has to
    // assign both.
    Configurable(self).SetTargetPosition(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(MonoObject* self, Vector3f* value)
{
    *value = Configurable(self).GetTargetVelocity();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(MonoObject* self, const Vector3f* value)
{
    Configurable(self).SetTargetVelocity(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(MonoObject* self, JointDrive* value)
{
    *value = Configurable(self).GetXDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(MonoObject* self, const JointDrive* value)
{
    // The whole drive is replaced at once. Managed code gets a copy from the getter, so changing a
    // field of that copy has no effect on the joint until it is assigned back through this setter.
    Configurable(self).SetXDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(MonoObject* self, JointDrive* value)
{
    *value = Configurable(self).GetYDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(MonoObject* self, const JointDrive* value)
{
    Configurable(self).SetYDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(MonoObject* self, JointDrive* value)
{
    *value = Configurable(self).GetZDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(MonoObject* self, const JointDrive* value)
{
    Configurable(self).SetZDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(MonoObject* self, Quaternionf* value)
{
    *value = Configurable(self).GetTargetRotation();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(MonoObject* self, const Quaternionf* value)
{
    Configurable(self).SetTargetRotation(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(MonoObject* self, Vector3f* value)
{
    *value = Configurable(self).GetTargetAngularVelocity();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(MonoObject* self, const Vector3f* value)
{
    Configurable(self).SetTargetAngularVelocity(*value);
}

int ConfigurableJoint_Get_rotationDriveMode(MonoObject* self)
{
    return Configurable(self).GetRotationDriveMode();
}

void ConfigurableJoint_Set_rotationDriveMode(MonoObject* self, int value)
{
    // The mode is stored without a look at the drives. The x, yz and slerp drives can each be
    // assigned whatever the mode is, and changing the mode does not reset any of them in these
    // bindings.
    Configurable(self).SetRotationDriveMode(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(MonoObject* self, JointDrive* value)
{
    *value = Configurable(self).GetAngularXDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(MonoObject* self, const JointDrive* value)
{
    Configurable(self).SetAngularXDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(MonoObject* self, JointDrive* value)
{
    *value = Configurable(self).GetAngularYZDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(MonoObject* self, const JointDrive* value)
{
    // One drive stands for y and z together, unlike the linear drives, which have one for each
    // axis.
    Configurable(self).SetAngularYZDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(MonoObject* self, JointDrive* value)
{
    *value = Configurable(self).GetSlerpDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(MonoObject* self, const JointDrive* value)
{
    Configurable(self).SetSlerpDrive(*value);
}

int ConfigurableJoint_Get_projectionMode(MonoObject* self)
{
    return Configurable(self).GetProjectionMode();
}

void ConfigurableJoint_Set_projectionMode(MonoObject* self, int value)
{
    // The mode, distance and angle of the projection are three separate settings. Neither the
    // distance nor the angle setter touches the mode.
    Configurable(self).SetProjectionMode(value);
}

float ConfigurableJoint_Get_projectionDistance(MonoObject* self)
{
    return Configurable(self).GetProjectionDistance();
}

void ConfigurableJoint_Set_projectionDistance(MonoObject* self, float value)
{
    Configurable(self).SetProjectionDistance(value);
}

float ConfigurableJoint_Get_projectionAngle(MonoObject* self)
{
    return Configurable(self).GetProjectionAngle();
}

void ConfigurableJoint_Set_projectionAngle(MonoObject* self, float value)
{
    Configurable(self).SetProjectionAngle(value);
}

ScriptingBool ConfigurableJoint_Get_configuredInWorldSpace(MonoObject* self)
{
    return Configurable(self).GetConfiguredInWorldSpace() ? 1 : 0;
}

void ConfigurableJoint_Set_configuredInWorldSpace(MonoObject* self, ScriptingBool value)
{
    // Only passes the flag on. The axes and targets set earlier are not converted between spaces
    // in this binding.
    Configurable(self).SetConfiguredInWorldSpace(ScriptingBoolIsTrue(value));
}

ScriptingBool ConfigurableJoint_Get_swapBodies(MonoObject* self)
{
    return Configurable(self).GetSwapBodies() ? 1 : 0;
}

void ConfigurableJoint_Set_swapBodies(MonoObject* self, ScriptingBool value)
{
    Configurable(self).SetSwapBodies(ScriptingBoolIsTrue(value));
}

// ---- colliders -------------------------------------------------------------------------------------------
ScriptingBool Collider_Get_enabled(MonoObject* self)
{
    // Resolves to the Collider base class, so these bindings serve the box, sphere, capsule, mesh
    // and other colliders alike. What a particular shape adds is bound further down under its own
    // class name.
    return ResolveSelf<Collider>(self).GetEnabled() ? 1 : 0;
}

void Collider_Set_enabled(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Collider>(self).SetEnabled(ScriptingBoolIsTrue(value));
}

MonoObject* Collider_Get_attachedRigidbody(MonoObject* self)
{
    // Read-only for scripts, as the tables hold no setter. The body is asked of the collider at
    // the time of the call and then turned into its wrapper.
    return ObjectToScriptingObject(ResolveSelf<Collider>(self).GetRigidbody());
}

ScriptingBool Collider_Get_isTrigger(MonoObject* self)
{
    return ResolveSelf<Collider>(self).GetIsTrigger() ? 1 : 0;
}

void Collider_Set_isTrigger(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Collider>(self).SetIsTrigger(ScriptingBoolIsTrue(value));
}

MonoObject* Collider_Get_sharedMaterial(MonoObject* self)
{
    // The collider's handle is resolved with a field name as argument, unlike the argument-free
    // Get used for the connected body and the shared mesh. The result is the assigned material
    // itself, not a copy made for this collider.
    return ObjectToScriptingObject(ResolveSelf<Collider>(self).GetMaterial().Get("m_Material"));
}

// Also the setter of `material`: both assign the material given (or none).
void Collider_Set_sharedMaterial(MonoObject* self, MonoObject* material)
{
    // The collider is looked up before the material's wrapper is read, so a failure there leaves
    // the assignment undone.
    Collider& collider = ResolveSelf<Collider>(self);
    PPtr<PhysicMaterial> assigned;
    assigned.SetInstanceID(GetInstanceIDOfWrapper(material));
    // Assigned through the collider's setter rather than by writing the handle directly, so the
    // collider has a chance to react to the change.
    collider.SetMaterial(assigned);
}

MonoObject* Collider_Get_material(MonoObject* self)
{
    // Differs from sharedMaterial only in the accessor, but that difference matters: this one asks
    // for the instantiated material, so a script that edits the result is not meant to affect
    // other colliders. Replacing it by the shared accessor would spread such edits to every user
    // of the material.
    return ObjectToScriptingObject(ResolveSelf<Collider>(self).GetInstantiatedMaterial());
}

// A material made by a script: reset and woken as a fresh object, named, and bound to its wrapper.
void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(MonoObject* self, MonoString* name)
{
    // Has to come before the material is made. If the wrapper cannot be connected, the call ends
    // while there is no new engine object that nobody would own.
    RequireWrapperToConnect(self);
    // The object exists on the engine side only at this point; self does not lead to it until the
    // last line.
    PhysicMaterial* material = Object::Produce<PhysicMaterial>();
    // Done before the name is set, so that the reset cannot undo it. The material then has its
    // default values, which scripts may change through the setters below.
    ResetAndAwakeFromLoad(*material);
    // The converted string is a temporary and its characters are valid until the end of this
    // statement, so the pointer must not be kept beyond the call.
    material->SetName(ScriptingStringToCpp(name).c_str());
    // Connected last, when the material is complete. From here on ResolveSelf finds it through the
    // wrapper, as the property bindings below require.
    ConnectScriptingWrapperToObject(self, material);
}

float PhysicMaterial_Get_dynamicFriction(MonoObject* self)
{
    return ResolveSelf<PhysicMaterial>(self).GetDynamicFriction();
}

void PhysicMaterial_Set_dynamicFriction(MonoObject* self, float value)
{
    // The setters go through the material's own methods and hold no values here. Because a
    // material can be shared, a change reaches the colliders that use the same one, not just the
    // one a script had in mind.
    ResolveSelf<PhysicMaterial>(self).SetDynamicFriction(value);
}

float PhysicMaterial_Get_staticFriction(MonoObject* self)
{
    return ResolveSelf<PhysicMaterial>(self).GetStaticFriction();
}

void PhysicMaterial_Set_staticFriction(MonoObject* self, float value)
{
    ResolveSelf<PhysicMaterial>(self).SetStaticFriction(value);
}

float PhysicMaterial_Get_bounciness(MonoObject* self)
{
    return ResolveSelf<PhysicMaterial>(self).GetBounciness();
}

void PhysicMaterial_Set_bounciness(MonoObject* self, float value)
{
    ResolveSelf<PhysicMaterial>(self).SetBounciness(value);
}

void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<PhysicMaterial>(self).GetFrictionDirection2();
}

void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(MonoObject* self, const Vector3f* value)
{
    // The second set of friction values goes with this direction. Direction, dynamic and static
    // value are three separate properties, and setting one does not fill in the others.
    ResolveSelf<PhysicMaterial>(self).SetFrictionDirection2(*value);
}

float PhysicMaterial_Get_dynamicFriction2(MonoObject* self)
{
    return ResolveSelf<PhysicMaterial>(self).GetDynamicFriction2();
}

void PhysicMaterial_Set_dynamicFriction2(MonoObject* self, float value)
{
    ResolveSelf<PhysicMaterial>(self).SetDynamicFriction2(value);
}

float PhysicMaterial_Get_staticFriction2(MonoObject* self)
{
    return ResolveSelf<PhysicMaterial>(self).GetStaticFriction2();
}

void PhysicMaterial_Set_staticFriction2(MonoObject* self, float value)
{
    ResolveSelf<PhysicMaterial>(self).SetStaticFriction2(value);
}

int PhysicMaterial_Get_frictionCombine(MonoObject* self)
{
    return ResolveSelf<PhysicMaterial>(self).GetFrictionCombine();
}

void PhysicMaterial_Set_frictionCombine(MonoObject* self, int value)
{
    // Friction and bounce each have a combine mode of their own, passed as an int. Swapping the
    // two setters would compile, since both take the same type.
    ResolveSelf<PhysicMaterial>(self).SetFrictionCombine(value);
}

int PhysicMaterial_Get_bounceCombine(MonoObject* self)
{
    return ResolveSelf<PhysicMaterial>(self).GetBounceCombine();
}

void PhysicMaterial_Set_bounceCombine(MonoObject* self, int value)
{
    ResolveSelf<PhysicMaterial>(self).SetBounceCombine(value);
}

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f* position)
{
    // Given a value in advance because the collider's method fills it as an out parameter. Should
    // that method leave it alone, the script receives the origin and not leftover memory.
    Vector3f point(0.0f, 0.0f, 0.0f);
    float squaredDistance = 0.0f;
    // Point and squared distance come back through the arguments. The managed call returns the
    // point alone, so the distance is dropped here just as in the rigid body's version.
    ResolveSelf<Collider>(self).ClosestPointOnBounds(*position, point, squaredDistance);
    return point;
}

void Collider_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    // Centre and extent are written straight into the caller's box, with no temporary in between.
    // The collider's method takes them as two separate references, which is why the members are
    // named here instead of passing the AABB as a whole.
    ResolveSelf<Collider>(self).GetBounds(value->m_Center, value->m_Extent);
}

// The hit's collider is the very wrapper the script called.
ScriptingBool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const Ray* ray,
                                                             RaycastHit* hit, float distance)
{
    // Cleared before self is resolved, so the script's record does not keep an old collider
    // whichever way the call ends.
    StoreHitCollider(hit, nullptr);
    Collider& collider = ResolveSelf<Collider>(self);
    RaycastHit engineHit;
    // The ray is handed over as it came, as a complete Ray and not as an origin and a direction.
    // UnitDirection is not used here, in contrast to the scene queries, and no layer mask is
    // needed since just one collider is asked.
    if (!collider.Raycast(*ray, distance, engineHit))
        return 0;
    // WriteHit is not used because it would look up a wrapper from the engine pointer. Only the 40
    // value bytes are copied here, and the collider slot is filled on the next line.
    std::memcpy(hit, &engineHit, kHitValueBytes);
    StoreHitCollider(hit, self);
    return 1;
}

// One body serves each class that has a GetCenter returning a vector. The function table
// instantiates it for six classes: the box, sphere, capsule, raycast and wheel colliders and the
// character controller. A further class needs a pair of table entries and no new function.
template <class T> void GetCenter(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<T>(self).GetCenter();
}

// Matches GetCenter and is instantiated for the same six classes. The class given in the table
// decides what self is resolved as, so it has to agree with the class in the name at the same
// index.
template <class T> void SetCenter(MonoObject* self, const Vector3f* value)
{
    ResolveSelf<T>(self).SetCenter(*value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<BoxCollider>(self).GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    // The size is passed on per axis as given. Negative or zero components are not filtered in the
    // binding.
    ResolveSelf<BoxCollider>(self).SetSize(*value);
}

float SphereCollider_Get_radius(MonoObject* self)
{
    return ResolveSelf<SphereCollider>(self).GetRadius();
}

void SphereCollider_Set_radius(MonoObject* self, float value)
{
    ResolveSelf<SphereCollider>(self).SetRadius(value);
}

float CapsuleCollider_Get_radius(MonoObject* self)
{
    return ResolveSelf<CapsuleCollider>(self).GetRadius();
}

void CapsuleCollider_Set_radius(MonoObject* self, float value)
{
    ResolveSelf<CapsuleCollider>(self).SetRadius(value);
}

float CapsuleCollider_Get_height(MonoObject* self)
{
    return ResolveSelf<CapsuleCollider>(self).GetHeight();
}

void CapsuleCollider_Set_height(MonoObject* self, float value)
{
    // Height and radius are independent here. A height smaller than twice the radius, such as 1
    // with a radius of 0.8, is passed on and left to the collider to interpret.
    ResolveSelf<CapsuleCollider>(self).SetHeight(value);
}

int CapsuleCollider_Get_direction(MonoObject* self)
{
    return ResolveSelf<CapsuleCollider>(self).GetDirection();
}

void CapsuleCollider_Set_direction(MonoObject* self, int value)
{
    // The capsule's axis is chosen by a plain int, not by a vector, and is not checked against a
    // range before it reaches the collider.
    ResolveSelf<CapsuleCollider>(self).SetDirection(value);
}

MonoObject* MeshCollider_Get_sharedMesh(MonoObject* self)
{
    // The handle is resolved to a pointer for this call alone. It is the shared mesh that is
    // returned, so there is no copy for this collider as there may be with a material.
    return ObjectToScriptingObject(ResolveSelf<MeshCollider>(self).GetSharedMesh().Get());
}

void MeshCollider_Set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    // Same order as for the other object references: resolve the collider, build a handle from the
    // wrapper's ID, then assign it through the setter.
    MeshCollider& collider = ResolveSelf<MeshCollider>(self);
    PPtr<Mesh> assigned;
    assigned.SetInstanceID(GetInstanceIDOfWrapper(mesh));
    collider.SetSharedMesh(assigned);
}

ScriptingBool MeshCollider_Get_convex(MonoObject* self)
{
    return ResolveSelf<MeshCollider>(self).GetConvex() ? 1 : 0;
}

void MeshCollider_Set_convex(MonoObject* self, ScriptingBool value)
{
    // Changing convexity goes through the collider's setter and not into a field, so any
    // rebuilding of the collision shape is in the collider's hands.
    ResolveSelf<MeshCollider>(self).SetConvex(ScriptingBoolIsTrue(value));
}

ScriptingBool MeshCollider_Get_smoothSphereCollisions(MonoObject* self)
{
    return ResolveSelf<MeshCollider>(self).GetSmoothSphereCollisions() ? 1 : 0;
}

void MeshCollider_Set_smoothSphereCollisions(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<MeshCollider>(self).SetSmoothSphereCollisions(ScriptingBoolIsTrue(value));
}

float RaycastCollider_Get_length(MonoObject* self)
{
    return ResolveSelf<RaycastCollider>(self).GetLength();
}

void RaycastCollider_Set_length(MonoObject* self, float value)
{
    // The length has no upper or lower bound here. Together with the centre from the shared
    // template, it is all that scripts can set on this collider beyond the base class.
    ResolveSelf<RaycastCollider>(self).SetLength(value);
}

// ---- WheelCollider ------------------------------------------------------------------------------------------
WheelCollider& Wheel(MonoObject* self)
{
    // Resolves to the wheel itself. Its radius and mass share their names with properties of other
    // classes, so the helper's type decides which object is changed; Body(self).SetMass would be
    // looking for a rigid body.
    return ResolveSelf<WheelCollider>(self);
}

float WheelCollider_Get_radius(MonoObject* self)
{
    return Wheel(self).GetRadius();
}

void WheelCollider_Set_radius(MonoObject* self, float value)
{
    Wheel(self).SetRadius(value);
}

float WheelCollider_Get_suspensionDistance(MonoObject* self)
{
    return Wheel(self).GetSuspensionDistance();
}

void WheelCollider_Set_suspensionDistance(MonoObject* self, float value)
{
    Wheel(self).SetSuspensionDistance(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(MonoObject* self, JointSpring* value)
{
    *value = Wheel(self).GetSuspensionSpring();
}

void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(MonoObject* self, const JointSpring* value)
{
    // Distance and spring of the suspension are two properties. The spring is replaced as a whole
    // record, in the same layout as the hinge's spring.
    Wheel(self).SetSuspensionSpring(*value);
}

float WheelCollider_Get_mass(MonoObject* self)
{
    return Wheel(self).GetMass();
}

void WheelCollider_Set_mass(MonoObject* self, float value)
{
    Wheel(self).SetMass(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(MonoObject* self, WheelFrictionCurve* value)
{
    *value = Wheel(self).GetForwardFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(MonoObject* self, const WheelFrictionCurve* value)
{
    // The curve is taken over in one piece and read directly as the engine's struct, so the
    // managed struct must have the same field order. Forward and sideways friction have the same
    // type and differ only in the setter called.
    Wheel(self).SetForwardFriction(*value);
}

void WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction(MonoObject* self, WheelFrictionCurve* value)
{
    *value = Wheel(self).GetSidewaysFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction(MonoObject* self, const WheelFrictionCurve* value)
{
    Wheel(self).SetSidewaysFriction(*value);
}

float WheelCollider_Get_motorTorque(MonoObject* self)
{
    return Wheel(self).GetMotorTorque();
}

void WheelCollider_Set_motorTorque(MonoObject* self, float value)
{
    // Motor torque, brake torque and steering angle are the controls a script is likely to set
    // often. They are independent: applying the brake does not clear the motor torque here.
    Wheel(self).SetMotorTorque(value);
}

float WheelCollider_Get_brakeTorque(MonoObject* self)
{
    return Wheel(self).GetBrakeTorque();
}

void WheelCollider_Set_brakeTorque(MonoObject* self, float value)
{
    Wheel(self).SetBrakeTorque(value);
}

float WheelCollider_Get_steerAngle(MonoObject* self)
{
    return Wheel(self).GetSteerAngle();
}

void WheelCollider_Set_steerAngle(MonoObject* self, float value)
{
    Wheel(self).SetSteerAngle(value);
}

ScriptingBool WheelCollider_Get_isGrounded(MonoObject* self)
{
    // Grounding and rpm are results of the simulation and have no setters. GetGroundHit below
    // gives the details of the contact when there is one.
    return Wheel(self).IsGrounded() ? 1 : 0;
}

float WheelCollider_Get_rpm(MonoObject* self)
{
    return Wheel(self).GetRpm();
}

// The managed WheelHit: the engine's ground hit with the touched collider's wrapper in place of its
// pointer.
struct ScriptWheelHit
{
    // Four vectors of three floats, the force and two slips make 4 * 3 + 1 + 2 = 15 floats, or 60
    // bytes. They are held as one array because they are copied as a block and not looked at
    // singly.
    float values[15]; // point, normal, forward and sideways directions, force, the two slips
    // An 8-byte pointer needs an address divisible by 8, so it follows the 60 bytes of values at
    // offset 64, with 4 bytes of padding between.
    MonoObject* collider;
};
// Counts from the start of the engine's record to the end of its last float, so the sideways slip
// is included and the collider is left out. Adding the float's size to the slip's offset avoids
// counting any padding behind it.
const size_t kWheelHitValueBytes = offsetof(WheelCollider::GroundHit, sidewaysSlip) + sizeof(float);

// Without a contact the caller's record stays as it was.
ScriptingBool WheelCollider_CUSTOM_GetGroundHit(MonoObject* self, ScriptWheelHit* hit)
{
    WheelCollider::GroundHit engineHit;
    // Returns before the record is touched. This differs from the raycasts, which clear the
    // collider first, so a script must go by the returned value and not by a null collider.
    if (!Wheel(self).GetGroundHit(engineHit))
        return 0;
    // The block copy relies on the engine's record starting with the same 15 floats in the same
    // order. A field inserted among them on either side would shift all the values after it.
    std::memcpy(hit->values, &engineHit, kWheelHitValueBytes);
    // The reference is kept out of the copy and stored with the barrier, as its wrapper, for the
    // same reasons as in a raycast hit.
    mono_gc_wbarrier_generic_store(&hit->collider, ObjectToScriptingObject(engineHit.collider));
    return 1;
}

// The managed method names, paired by index with kPhysicsBindingFunctions. They are grouped by
// class in the same order in both tables, which is the easiest way to keep 297 pairs in step. A
// name must match the managed namespace, class and method exactly, as it is plain text to the
// compiler.
const char* const kPhysicsBindingNames[] = {
    "ZeltaEngine.Physics::INTERNAL_get_gravity",
    "ZeltaEngine.Physics::INTERNAL_set_gravity",
    "ZeltaEngine.Physics::get_minPenetrationForPenalty",
    "ZeltaEngine.Physics::set_minPenetrationForPenalty",
    "ZeltaEngine.Physics::get_bounceThreshold",
    "ZeltaEngine.Physics::set_bounceThreshold",
    "ZeltaEngine.Physics::get_sleepVelocity",
    "ZeltaEngine.Physics::set_sleepVelocity",
    "ZeltaEngine.Physics::get_sleepAngularVelocity",
    "ZeltaEngine.Physics::set_sleepAngularVelocity",
    "ZeltaEngine.Physics::get_maxAngularVelocity",
    "ZeltaEngine.Physics::set_maxAngularVelocity",
    "ZeltaEngine.Physics::get_solverIterationCount",
    "ZeltaEngine.Physics::set_solverIterationCount",
    "ZeltaEngine.Physics::get_penetrationPenaltyForce",
    "ZeltaEngine.Physics::set_penetrationPenaltyForce",
    "ZeltaEngine.Physics::INTERNAL_CALL_Internal_Raycast",
    "ZeltaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
    "ZeltaEngine.Physics::INTERNAL_CALL_RaycastAll",
    "ZeltaEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast",
    "ZeltaEngine.Physics::INTERNAL_CALL_CapsuleCastAll",
    "ZeltaEngine.Physics::INTERNAL_CALL_CheckSphere",
    "ZeltaEngine.Physics::INTERNAL_CALL_CheckCapsule",
    "ZeltaEngine.Physics::INTERNAL_CALL_OverlapSphere",
    "ZeltaEngine.Physics::IgnoreCollision",
    "ZeltaEngine.Physics::IgnoreLayerCollision",
    "ZeltaEngine.Physics::GetIgnoreLayerCollision",
    "ZeltaEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord",
    "ZeltaEngine.Rigidbody::INTERNAL_get_velocity",
    "ZeltaEngine.Rigidbody::INTERNAL_set_velocity",
    "ZeltaEngine.Rigidbody::INTERNAL_get_angularVelocity",
    "ZeltaEngine.Rigidbody::INTERNAL_set_angularVelocity",
    "ZeltaEngine.Rigidbody::get_drag",
    "ZeltaEngine.Rigidbody::set_drag",
    "ZeltaEngine.Rigidbody::get_angularDrag",
    "ZeltaEngine.Rigidbody::set_angularDrag",
    "ZeltaEngine.Rigidbody::get_mass",
    "ZeltaEngine.Rigidbody::set_mass",
    "ZeltaEngine.Rigidbody::get_useGravity",
    "ZeltaEngine.Rigidbody::set_useGravity",
    "ZeltaEngine.Rigidbody::get_isKinematic",
    "ZeltaEngine.Rigidbody::set_isKinematic",
    "ZeltaEngine.Rigidbody::get_freezeRotation",
    "ZeltaEngine.Rigidbody::set_freezeRotation",
    "ZeltaEngine.Rigidbody::get_constraints",
    "ZeltaEngine.Rigidbody::set_constraints",
    "ZeltaEngine.Rigidbody::get_collisionDetectionMode",
    "ZeltaEngine.Rigidbody::set_collisionDetectionMode",
    "ZeltaEngine.Rigidbody::get_interpolation",
    "ZeltaEngine.Rigidbody::set_interpolation",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_AddForce",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_AddTorque",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity",
    "ZeltaEngine.Rigidbody::INTERNAL_get_centerOfMass",
    "ZeltaEngine.Rigidbody::INTERNAL_set_centerOfMass",
    "ZeltaEngine.Rigidbody::INTERNAL_get_worldCenterOfMass",
    "ZeltaEngine.Rigidbody::INTERNAL_get_inertiaTensor",
    "ZeltaEngine.Rigidbody::INTERNAL_set_inertiaTensor",
    "ZeltaEngine.Rigidbody::INTERNAL_get_position",
    "ZeltaEngine.Rigidbody::INTERNAL_set_position",
    "ZeltaEngine.Rigidbody::INTERNAL_get_rotation",
    "ZeltaEngine.Rigidbody::INTERNAL_set_rotation",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_MovePosition",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_MoveRotation",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_Sleep",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_IsSleeping",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_WakeUp",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_SetDensity",
    "ZeltaEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation",
    "ZeltaEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation",
    "ZeltaEngine.Rigidbody::get_detectCollisions",
    "ZeltaEngine.Rigidbody::set_detectCollisions",
    "ZeltaEngine.Rigidbody::get_useConeFriction",
    "ZeltaEngine.Rigidbody::set_useConeFriction",
    "ZeltaEngine.Rigidbody::get_solverIterationCount",
    "ZeltaEngine.Rigidbody::set_solverIterationCount",
    "ZeltaEngine.Rigidbody::get_sleepVelocity",
    "ZeltaEngine.Rigidbody::set_sleepVelocity",
    "ZeltaEngine.Rigidbody::get_sleepAngularVelocity",
    "ZeltaEngine.Rigidbody::set_sleepAngularVelocity",
    "ZeltaEngine.Rigidbody::get_maxAngularVelocity",
    "ZeltaEngine.Rigidbody::set_maxAngularVelocity",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_SweepTest",
    "ZeltaEngine.Rigidbody::INTERNAL_CALL_SweepTestAll",
    "ZeltaEngine.ConstantForce::INTERNAL_get_force",
    "ZeltaEngine.ConstantForce::INTERNAL_set_force",
    "ZeltaEngine.ConstantForce::INTERNAL_get_relativeForce",
    "ZeltaEngine.ConstantForce::INTERNAL_set_relativeForce",
    "ZeltaEngine.ConstantForce::INTERNAL_get_torque",
    "ZeltaEngine.ConstantForce::INTERNAL_set_torque",
    "ZeltaEngine.ConstantForce::INTERNAL_get_relativeTorque",
    "ZeltaEngine.ConstantForce::INTERNAL_set_relativeTorque",
    "ZeltaEngine.Joint::get_connectedBody",
    "ZeltaEngine.Joint::set_connectedBody",
    "ZeltaEngine.Joint::INTERNAL_get_axis",
    "ZeltaEngine.Joint::INTERNAL_set_axis",
    "ZeltaEngine.Joint::INTERNAL_get_anchor",
    "ZeltaEngine.Joint::INTERNAL_set_anchor",
    "ZeltaEngine.Joint::get_breakForce",
    "ZeltaEngine.Joint::set_breakForce",
    "ZeltaEngine.Joint::get_breakTorque",
    "ZeltaEngine.Joint::set_breakTorque",
    "ZeltaEngine.HingeJoint::INTERNAL_get_motor",
    "ZeltaEngine.HingeJoint::INTERNAL_set_motor",
    "ZeltaEngine.HingeJoint::INTERNAL_get_limits",
    "ZeltaEngine.HingeJoint::INTERNAL_set_limits",
    "ZeltaEngine.HingeJoint::INTERNAL_get_spring",
    "ZeltaEngine.HingeJoint::INTERNAL_set_spring",
    "ZeltaEngine.HingeJoint::get_useMotor",
    "ZeltaEngine.HingeJoint::set_useMotor",
    "ZeltaEngine.HingeJoint::get_useLimits",
    "ZeltaEngine.HingeJoint::set_useLimits",
    "ZeltaEngine.HingeJoint::get_useSpring",
    "ZeltaEngine.HingeJoint::set_useSpring",
    "ZeltaEngine.HingeJoint::get_velocity",
    "ZeltaEngine.HingeJoint::get_angle",
    "ZeltaEngine.SpringJoint::get_spring",
    "ZeltaEngine.SpringJoint::set_spring",
    "ZeltaEngine.SpringJoint::get_damper",
    "ZeltaEngine.SpringJoint::set_damper",
    "ZeltaEngine.SpringJoint::get_minDistance",
    "ZeltaEngine.SpringJoint::set_minDistance",
    "ZeltaEngine.SpringJoint::get_maxDistance",
    "ZeltaEngine.SpringJoint::set_maxDistance",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_swingAxis",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_swingAxis",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_lowTwistLimit",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_lowTwistLimit",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_highTwistLimit",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_highTwistLimit",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_swing1Limit",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_swing1Limit",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_swing2Limit",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_swing2Limit",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_targetRotation",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_targetRotation",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_targetAngularVelocity",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_targetAngularVelocity",
    "ZeltaEngine.CharacterJoint::INTERNAL_get_rotationDrive",
    "ZeltaEngine.CharacterJoint::INTERNAL_set_rotationDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis",
    "ZeltaEngine.ConfigurableJoint::get_xMotion",
    "ZeltaEngine.ConfigurableJoint::set_xMotion",
    "ZeltaEngine.ConfigurableJoint::get_yMotion",
    "ZeltaEngine.ConfigurableJoint::set_yMotion",
    "ZeltaEngine.ConfigurableJoint::get_zMotion",
    "ZeltaEngine.ConfigurableJoint::set_zMotion",
    "ZeltaEngine.ConfigurableJoint::get_angularXMotion",
    "ZeltaEngine.ConfigurableJoint::set_angularXMotion",
    "ZeltaEngine.ConfigurableJoint::get_angularYMotion",
    "ZeltaEngine.ConfigurableJoint::set_angularYMotion",
    "ZeltaEngine.ConfigurableJoint::get_angularZMotion",
    "ZeltaEngine.ConfigurableJoint::set_angularZMotion",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_linearLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_linearLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_angularYLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_angularYLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_angularZLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_angularZLimit",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_targetPosition",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_targetPosition",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_targetVelocity",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_targetVelocity",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_xDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_xDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_yDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_yDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_zDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_zDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_targetRotation",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_targetRotation",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity",
    "ZeltaEngine.ConfigurableJoint::get_rotationDriveMode",
    "ZeltaEngine.ConfigurableJoint::set_rotationDriveMode",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_angularXDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_angularXDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_get_slerpDrive",
    "ZeltaEngine.ConfigurableJoint::INTERNAL_set_slerpDrive",
    "ZeltaEngine.ConfigurableJoint::get_projectionMode",
    "ZeltaEngine.ConfigurableJoint::set_projectionMode",
    "ZeltaEngine.ConfigurableJoint::get_projectionDistance",
    "ZeltaEngine.ConfigurableJoint::set_projectionDistance",
    "ZeltaEngine.ConfigurableJoint::get_projectionAngle",
    "ZeltaEngine.ConfigurableJoint::set_projectionAngle",
    "ZeltaEngine.ConfigurableJoint::get_configuredInWorldSpace",
    "ZeltaEngine.ConfigurableJoint::set_configuredInWorldSpace",
    "ZeltaEngine.ConfigurableJoint::get_swapBodies",
    "ZeltaEngine.ConfigurableJoint::set_swapBodies",
    "ZeltaEngine.Collider::get_enabled",
    "ZeltaEngine.Collider::set_enabled",
    "ZeltaEngine.Collider::get_attachedRigidbody",
    "ZeltaEngine.Collider::get_isTrigger",
    "ZeltaEngine.Collider::set_isTrigger",
    "ZeltaEngine.Collider::get_sharedMaterial",
    "ZeltaEngine.Collider::set_sharedMaterial",
    "ZeltaEngine.Collider::get_material",
    "ZeltaEngine.Collider::set_material",
    "ZeltaEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
    "ZeltaEngine.Collider::INTERNAL_get_bounds",
    "ZeltaEngine.Collider::INTERNAL_CALL_Internal_Raycast",
    "ZeltaEngine.BoxCollider::INTERNAL_get_center",
    "ZeltaEngine.BoxCollider::INTERNAL_set_center",
    "ZeltaEngine.BoxCollider::INTERNAL_get_size",
    "ZeltaEngine.BoxCollider::INTERNAL_set_size",
    "ZeltaEngine.SphereCollider::INTERNAL_get_center",
    "ZeltaEngine.SphereCollider::INTERNAL_set_center",
    "ZeltaEngine.SphereCollider::get_radius",
    "ZeltaEngine.SphereCollider::set_radius",
    "ZeltaEngine.MeshCollider::get_sharedMesh",
    "ZeltaEngine.MeshCollider::set_sharedMesh",
    "ZeltaEngine.MeshCollider::get_convex",
    "ZeltaEngine.MeshCollider::set_convex",
    "ZeltaEngine.MeshCollider::get_smoothSphereCollisions",
    "ZeltaEngine.MeshCollider::set_smoothSphereCollisions",
    "ZeltaEngine.CapsuleCollider::INTERNAL_get_center",
    "ZeltaEngine.CapsuleCollider::INTERNAL_set_center",
    "ZeltaEngine.CapsuleCollider::get_radius",
    "ZeltaEngine.CapsuleCollider::set_radius",
    "ZeltaEngine.CapsuleCollider::get_height",
    "ZeltaEngine.CapsuleCollider::set_height",
    "ZeltaEngine.CapsuleCollider::get_direction",
    "ZeltaEngine.CapsuleCollider::set_direction",
    "ZeltaEngine.RaycastCollider::INTERNAL_get_center",
    "ZeltaEngine.RaycastCollider::INTERNAL_set_center",
    "ZeltaEngine.RaycastCollider::get_length",
    "ZeltaEngine.RaycastCollider::set_length",
    "ZeltaEngine.WheelCollider::INTERNAL_get_center",
    "ZeltaEngine.WheelCollider::INTERNAL_set_center",
    "ZeltaEngine.WheelCollider::get_radius",
    "ZeltaEngine.WheelCollider::set_radius",
    "ZeltaEngine.WheelCollider::get_suspensionDistance",
    "ZeltaEngine.WheelCollider::set_suspensionDistance",
    "ZeltaEngine.WheelCollider::INTERNAL_get_suspensionSpring",
    "ZeltaEngine.WheelCollider::INTERNAL_set_suspensionSpring",
    "ZeltaEngine.WheelCollider::get_mass",
    "ZeltaEngine.WheelCollider::set_mass",
    "ZeltaEngine.WheelCollider::INTERNAL_get_forwardFriction",
    "ZeltaEngine.WheelCollider::INTERNAL_set_forwardFriction",
    "ZeltaEngine.WheelCollider::INTERNAL_get_sidewaysFriction",
    "ZeltaEngine.WheelCollider::INTERNAL_set_sidewaysFriction",
    "ZeltaEngine.WheelCollider::get_motorTorque",
    "ZeltaEngine.WheelCollider::set_motorTorque",
    "ZeltaEngine.WheelCollider::get_brakeTorque",
    "ZeltaEngine.WheelCollider::set_brakeTorque",
    "ZeltaEngine.WheelCollider::get_steerAngle",
    "ZeltaEngine.WheelCollider::set_steerAngle",
    "ZeltaEngine.WheelCollider::get_isGrounded",
    "ZeltaEngine.WheelCollider::get_rpm",
    "ZeltaEngine.WheelCollider::GetGroundHit",
    "ZeltaEngine.CharacterController::INTERNAL_CALL_SimpleMove",
    "ZeltaEngine.CharacterController::INTERNAL_CALL_Move",
    "ZeltaEngine.CharacterController::get_isGrounded",
    "ZeltaEngine.CharacterController::INTERNAL_get_velocity",
    "ZeltaEngine.CharacterController::get_collisionFlags",
    "ZeltaEngine.CharacterController::get_radius",
    "ZeltaEngine.CharacterController::set_radius",
    "ZeltaEngine.CharacterController::get_height",
    "ZeltaEngine.CharacterController::set_height",
    "ZeltaEngine.CharacterController::INTERNAL_get_center",
    "ZeltaEngine.CharacterController::INTERNAL_set_center",
    "ZeltaEngine.CharacterController::get_slopeLimit",
    "ZeltaEngine.CharacterController::set_slopeLimit",
    "ZeltaEngine.CharacterController::get_stepOffset",
    "ZeltaEngine.CharacterController::set_stepOffset",
    "ZeltaEngine.CharacterController::get_detectCollisions",
    "ZeltaEngine.CharacterController::set_detectCollisions",
    "ZeltaEngine.PhysicMaterial::Internal_CreateDynamicsMaterial",
    "ZeltaEngine.PhysicMaterial::get_dynamicFriction",
    "ZeltaEngine.PhysicMaterial::set_dynamicFriction",
    "ZeltaEngine.PhysicMaterial::get_staticFriction",
    "ZeltaEngine.PhysicMaterial::set_staticFriction",
    "ZeltaEngine.PhysicMaterial::get_bounciness",
    "ZeltaEngine.PhysicMaterial::set_bounciness",
    "ZeltaEngine.PhysicMaterial::INTERNAL_get_frictionDirection2",
    "ZeltaEngine.PhysicMaterial::INTERNAL_set_frictionDirection2",
    "ZeltaEngine.PhysicMaterial::get_dynamicFriction2",
    "ZeltaEngine.PhysicMaterial::set_dynamicFriction2",
    "ZeltaEngine.PhysicMaterial::get_staticFriction2",
    "ZeltaEngine.PhysicMaterial::set_staticFriction2",
    "ZeltaEngine.PhysicMaterial::get_frictionCombine",
    "ZeltaEngine.PhysicMaterial::set_frictionCombine",
    "ZeltaEngine.PhysicMaterial::get_bounceCombine",
    "ZeltaEngine.PhysicMaterial::set_bounceCombine",
    nullptr,
};

// Mostly one function for each name, with two exceptions. Collider_Set_sharedMaterial appears
// twice, for set_sharedMaterial and set_material, and the centre entries are template instances.
// These have a single template argument; a second one would bring a comma that the macro takes as
// the end of its argument.
const void* const kPhysicsBindingFunctions[] = {
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_get_gravity),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_set_gravity),
    BINDING_FUNCTION(Physics_Get_minPenetrationForPenalty),
    BINDING_FUNCTION(Physics_Set_minPenetrationForPenalty),
    BINDING_FUNCTION(Physics_Get_bounceThreshold),
    BINDING_FUNCTION(Physics_Set_bounceThreshold),
    BINDING_FUNCTION(Physics_Get_sleepVelocity),
    BINDING_FUNCTION(Physics_Set_sleepVelocity),
    BINDING_FUNCTION(Physics_Get_sleepAngularVelocity),
    BINDING_FUNCTION(Physics_Set_sleepAngularVelocity),
    BINDING_FUNCTION(Physics_Get_maxAngularVelocity),
    BINDING_FUNCTION(Physics_Set_maxAngularVelocity),
    BINDING_FUNCTION(Physics_Get_solverIterationCount),
    BINDING_FUNCTION(Physics_Set_solverIterationCount),
    BINDING_FUNCTION(Physics_Get_penetrationPenaltyForce),
    BINDING_FUNCTION(Physics_Set_penetrationPenaltyForce),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_RaycastAll),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_CheckSphere),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_CheckCapsule),
    BINDING_FUNCTION(Physics_CUSTOM_INTERNAL_CALL_OverlapSphere),
    BINDING_FUNCTION(Physics_CUSTOM_IgnoreCollision),
    BINDING_FUNCTION(Physics_CUSTOM_IgnoreLayerCollision),
    BINDING_FUNCTION(Physics_CUSTOM_GetIgnoreLayerCollision),
    BINDING_FUNCTION(RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_velocity),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_set_velocity),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_angularVelocity),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_set_angularVelocity),
    BINDING_FUNCTION(Rigidbody_Get_drag),
    BINDING_FUNCTION(Rigidbody_Set_drag),
    BINDING_FUNCTION(Rigidbody_Get_angularDrag),
    BINDING_FUNCTION(Rigidbody_Set_angularDrag),
    BINDING_FUNCTION(Rigidbody_Get_mass),
    BINDING_FUNCTION(Rigidbody_Set_mass),
    BINDING_FUNCTION(Rigidbody_Get_useGravity),
    BINDING_FUNCTION(Rigidbody_Set_useGravity),
    BINDING_FUNCTION(Rigidbody_Get_isKinematic),
    BINDING_FUNCTION(Rigidbody_Set_isKinematic),
    BINDING_FUNCTION(Rigidbody_Get_freezeRotation),
    BINDING_FUNCTION(Rigidbody_Set_freezeRotation),
    BINDING_FUNCTION(Rigidbody_Get_constraints),
    BINDING_FUNCTION(Rigidbody_Set_constraints),
    BINDING_FUNCTION(Rigidbody_Get_collisionDetectionMode),
    BINDING_FUNCTION(Rigidbody_Set_collisionDetectionMode),
    BINDING_FUNCTION(Rigidbody_Get_interpolation),
    BINDING_FUNCTION(Rigidbody_Set_interpolation),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_AddForce),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_centerOfMass),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_set_centerOfMass),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_position),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_set_position),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_rotation),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_set_rotation),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_Sleep),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation),
    BINDING_FUNCTION(Rigidbody_Get_detectCollisions),
    BINDING_FUNCTION(Rigidbody_Set_detectCollisions),
    BINDING_FUNCTION(Rigidbody_Get_useConeFriction),
    BINDING_FUNCTION(Rigidbody_Set_useConeFriction),
    BINDING_FUNCTION(Rigidbody_Get_solverIterationCount),
    BINDING_FUNCTION(Rigidbody_Set_solverIterationCount),
    BINDING_FUNCTION(Rigidbody_Get_sleepVelocity),
    BINDING_FUNCTION(Rigidbody_Set_sleepVelocity),
    BINDING_FUNCTION(Rigidbody_Get_sleepAngularVelocity),
    BINDING_FUNCTION(Rigidbody_Set_sleepAngularVelocity),
    BINDING_FUNCTION(Rigidbody_Get_maxAngularVelocity),
    BINDING_FUNCTION(Rigidbody_Set_maxAngularVelocity),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest),
    BINDING_FUNCTION(Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_get_force),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_set_force),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_get_relativeForce),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_set_relativeForce),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_get_torque),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_set_torque),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_get_relativeTorque),
    BINDING_FUNCTION(ConstantForce_CUSTOM_INTERNAL_set_relativeTorque),
    BINDING_FUNCTION(Joint_Get_connectedBody),
    BINDING_FUNCTION(Joint_Set_connectedBody),
    BINDING_FUNCTION(Joint_CUSTOM_INTERNAL_get_axis),
    BINDING_FUNCTION(Joint_CUSTOM_INTERNAL_set_axis),
    BINDING_FUNCTION(Joint_CUSTOM_INTERNAL_get_anchor),
    BINDING_FUNCTION(Joint_CUSTOM_INTERNAL_set_anchor),
    BINDING_FUNCTION(Joint_Get_breakForce),
    BINDING_FUNCTION(Joint_Set_breakForce),
    BINDING_FUNCTION(Joint_Get_breakTorque),
    BINDING_FUNCTION(Joint_Set_breakTorque),
    BINDING_FUNCTION(HingeJoint_CUSTOM_INTERNAL_get_motor),
    BINDING_FUNCTION(HingeJoint_CUSTOM_INTERNAL_set_motor),
    BINDING_FUNCTION(HingeJoint_CUSTOM_INTERNAL_get_limits),
    BINDING_FUNCTION(HingeJoint_CUSTOM_INTERNAL_set_limits),
    BINDING_FUNCTION(HingeJoint_CUSTOM_INTERNAL_get_spring),
    BINDING_FUNCTION(HingeJoint_CUSTOM_INTERNAL_set_spring),
    BINDING_FUNCTION(HingeJoint_Get_useMotor),
    BINDING_FUNCTION(HingeJoint_Set_useMotor),
    BINDING_FUNCTION(HingeJoint_Get_useLimits),
    BINDING_FUNCTION(HingeJoint_Set_useLimits),
    BINDING_FUNCTION(HingeJoint_Get_useSpring),
    BINDING_FUNCTION(HingeJoint_Set_useSpring),
    BINDING_FUNCTION(HingeJoint_Get_velocity),
    BINDING_FUNCTION(HingeJoint_Get_angle),
    BINDING_FUNCTION(SpringJoint_Get_spring),
    BINDING_FUNCTION(SpringJoint_Set_spring),
    BINDING_FUNCTION(SpringJoint_Get_damper),
    BINDING_FUNCTION(SpringJoint_Set_damper),
    BINDING_FUNCTION(SpringJoint_Get_minDistance),
    BINDING_FUNCTION(SpringJoint_Set_minDistance),
    BINDING_FUNCTION(SpringJoint_Get_maxDistance),
    BINDING_FUNCTION(SpringJoint_Set_maxDistance),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_swingAxis),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_swingAxis),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_targetRotation),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_targetRotation),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive),
    BINDING_FUNCTION(CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis),
    BINDING_FUNCTION(ConfigurableJoint_Get_xMotion),
    BINDING_FUNCTION(ConfigurableJoint_Set_xMotion),
    BINDING_FUNCTION(ConfigurableJoint_Get_yMotion),
    BINDING_FUNCTION(ConfigurableJoint_Set_yMotion),
    BINDING_FUNCTION(ConfigurableJoint_Get_zMotion),
    BINDING_FUNCTION(ConfigurableJoint_Set_zMotion),
    BINDING_FUNCTION(ConfigurableJoint_Get_angularXMotion),
    BINDING_FUNCTION(ConfigurableJoint_Set_angularXMotion),
    BINDING_FUNCTION(ConfigurableJoint_Get_angularYMotion),
    BINDING_FUNCTION(ConfigurableJoint_Set_angularYMotion),
    BINDING_FUNCTION(ConfigurableJoint_Get_angularZMotion),
    BINDING_FUNCTION(ConfigurableJoint_Set_angularZMotion),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity),
    BINDING_FUNCTION(ConfigurableJoint_Get_rotationDriveMode),
    BINDING_FUNCTION(ConfigurableJoint_Set_rotationDriveMode),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive),
    BINDING_FUNCTION(ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive),
    BINDING_FUNCTION(ConfigurableJoint_Get_projectionMode),
    BINDING_FUNCTION(ConfigurableJoint_Set_projectionMode),
    BINDING_FUNCTION(ConfigurableJoint_Get_projectionDistance),
    BINDING_FUNCTION(ConfigurableJoint_Set_projectionDistance),
    BINDING_FUNCTION(ConfigurableJoint_Get_projectionAngle),
    BINDING_FUNCTION(ConfigurableJoint_Set_projectionAngle),
    BINDING_FUNCTION(ConfigurableJoint_Get_configuredInWorldSpace),
    BINDING_FUNCTION(ConfigurableJoint_Set_configuredInWorldSpace),
    BINDING_FUNCTION(ConfigurableJoint_Get_swapBodies),
    BINDING_FUNCTION(ConfigurableJoint_Set_swapBodies),
    BINDING_FUNCTION(Collider_Get_enabled),
    BINDING_FUNCTION(Collider_Set_enabled),
    BINDING_FUNCTION(Collider_Get_attachedRigidbody),
    BINDING_FUNCTION(Collider_Get_isTrigger),
    BINDING_FUNCTION(Collider_Set_isTrigger),
    BINDING_FUNCTION(Collider_Get_sharedMaterial),
    BINDING_FUNCTION(Collider_Set_sharedMaterial),
    BINDING_FUNCTION(Collider_Get_material),
    BINDING_FUNCTION(Collider_Set_sharedMaterial),
    BINDING_FUNCTION(Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
    BINDING_FUNCTION(Collider_CUSTOM_INTERNAL_get_bounds),
    BINDING_FUNCTION(Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    BINDING_FUNCTION(GetCenter<BoxCollider>),
    BINDING_FUNCTION(SetCenter<BoxCollider>),
    BINDING_FUNCTION(BoxCollider_CUSTOM_INTERNAL_get_size),
    BINDING_FUNCTION(BoxCollider_CUSTOM_INTERNAL_set_size),
    BINDING_FUNCTION(GetCenter<SphereCollider>),
    BINDING_FUNCTION(SetCenter<SphereCollider>),
    BINDING_FUNCTION(SphereCollider_Get_radius),
    BINDING_FUNCTION(SphereCollider_Set_radius),
    BINDING_FUNCTION(MeshCollider_Get_sharedMesh),
    BINDING_FUNCTION(MeshCollider_Set_sharedMesh),
    BINDING_FUNCTION(MeshCollider_Get_convex),
    BINDING_FUNCTION(MeshCollider_Set_convex),
    BINDING_FUNCTION(MeshCollider_Get_smoothSphereCollisions),
    BINDING_FUNCTION(MeshCollider_Set_smoothSphereCollisions),
    BINDING_FUNCTION(GetCenter<CapsuleCollider>),
    BINDING_FUNCTION(SetCenter<CapsuleCollider>),
    BINDING_FUNCTION(CapsuleCollider_Get_radius),
    BINDING_FUNCTION(CapsuleCollider_Set_radius),
    BINDING_FUNCTION(CapsuleCollider_Get_height),
    BINDING_FUNCTION(CapsuleCollider_Set_height),
    BINDING_FUNCTION(CapsuleCollider_Get_direction),
    BINDING_FUNCTION(CapsuleCollider_Set_direction),
    BINDING_FUNCTION(GetCenter<RaycastCollider>),
    BINDING_FUNCTION(SetCenter<RaycastCollider>),
    BINDING_FUNCTION(RaycastCollider_Get_length),
    BINDING_FUNCTION(RaycastCollider_Set_length),
    BINDING_FUNCTION(GetCenter<WheelCollider>),
    BINDING_FUNCTION(SetCenter<WheelCollider>),
    BINDING_FUNCTION(WheelCollider_Get_radius),
    BINDING_FUNCTION(WheelCollider_Set_radius),
    BINDING_FUNCTION(WheelCollider_Get_suspensionDistance),
    BINDING_FUNCTION(WheelCollider_Set_suspensionDistance),
    BINDING_FUNCTION(WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring),
    BINDING_FUNCTION(WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring),
    BINDING_FUNCTION(WheelCollider_Get_mass),
    BINDING_FUNCTION(WheelCollider_Set_mass),
    BINDING_FUNCTION(WheelCollider_CUSTOM_INTERNAL_get_forwardFriction),
    BINDING_FUNCTION(WheelCollider_CUSTOM_INTERNAL_set_forwardFriction),
    BINDING_FUNCTION(WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction),
    BINDING_FUNCTION(WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction),
    BINDING_FUNCTION(WheelCollider_Get_motorTorque),
    BINDING_FUNCTION(WheelCollider_Set_motorTorque),
    BINDING_FUNCTION(WheelCollider_Get_brakeTorque),
    BINDING_FUNCTION(WheelCollider_Set_brakeTorque),
    BINDING_FUNCTION(WheelCollider_Get_steerAngle),
    BINDING_FUNCTION(WheelCollider_Set_steerAngle),
    BINDING_FUNCTION(WheelCollider_Get_isGrounded),
    BINDING_FUNCTION(WheelCollider_Get_rpm),
    BINDING_FUNCTION(WheelCollider_CUSTOM_GetGroundHit),
    BINDING_FUNCTION(CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove),
    BINDING_FUNCTION(CharacterController_CUSTOM_INTERNAL_CALL_Move),
    BINDING_FUNCTION(CharacterController_Get_isGrounded),
    BINDING_FUNCTION(CharacterController_CUSTOM_INTERNAL_get_velocity),
    BINDING_FUNCTION(CharacterController_Get_collisionFlags),
    BINDING_FUNCTION(CharacterController_Get_radius),
    BINDING_FUNCTION(CharacterController_Set_radius),
    BINDING_FUNCTION(CharacterController_Get_height),
    BINDING_FUNCTION(CharacterController_Set_height),
    BINDING_FUNCTION(GetCenter<CharacterController>),
    BINDING_FUNCTION(SetCenter<CharacterController>),
    BINDING_FUNCTION(CharacterController_Get_slopeLimit),
    BINDING_FUNCTION(CharacterController_Set_slopeLimit),
    BINDING_FUNCTION(CharacterController_Get_stepOffset),
    BINDING_FUNCTION(CharacterController_Set_stepOffset),
    BINDING_FUNCTION(CharacterController_Get_detectCollisions),
    BINDING_FUNCTION(CharacterController_Set_detectCollisions),
    BINDING_FUNCTION(PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial),
    BINDING_FUNCTION(PhysicMaterial_Get_dynamicFriction),
    BINDING_FUNCTION(PhysicMaterial_Set_dynamicFriction),
    BINDING_FUNCTION(PhysicMaterial_Get_staticFriction),
    BINDING_FUNCTION(PhysicMaterial_Set_staticFriction),
    BINDING_FUNCTION(PhysicMaterial_Get_bounciness),
    BINDING_FUNCTION(PhysicMaterial_Set_bounciness),
    BINDING_FUNCTION(PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2),
    BINDING_FUNCTION(PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2),
    BINDING_FUNCTION(PhysicMaterial_Get_dynamicFriction2),
    BINDING_FUNCTION(PhysicMaterial_Set_dynamicFriction2),
    BINDING_FUNCTION(PhysicMaterial_Get_staticFriction2),
    BINDING_FUNCTION(PhysicMaterial_Set_staticFriction2),
    BINDING_FUNCTION(PhysicMaterial_Get_frictionCombine),
    BINDING_FUNCTION(PhysicMaterial_Set_frictionCombine),
    BINDING_FUNCTION(PhysicMaterial_Get_bounceCombine),
    BINDING_FUNCTION(PhysicMaterial_Set_bounceCombine),
    nullptr,
};
// Both sides have 297 bindings and a terminator, 298 entries. A binding missing from one table
// stops the build here, but a pair in the wrong place does not, so new entries need a look at
// their neighbours.
static_assert(std::size(kPhysicsBindingNames) == std::size(kPhysicsBindingFunctions));
// 40 bytes of values and an 8-byte pointer give 48. Because the managed record is filled in place
// and its collider slot is addressed through the engine's struct, a field added to RaycastHit
// would otherwise write over the wrong bytes of the script's memory.
static_assert(sizeof(RaycastHit) == 48 && kHitValueBytes == 40,
              "RaycastHit is held in place in managed memory");
// Three 4-byte fields before maximumForce put it at 12, and its own 4 bytes bring the total to 16.
// Scripts' drives are dereferenced as this type without conversion, so a changed field order or
// size has to be matched in managed code.
static_assert(sizeof(JointDrive) == 16 && offsetof(JointDrive, maximumForce) == 12,
              "JointDrive crosses as the managed struct");
// Checks both halves of the wheel hit: the block to copy is exactly as large as the array
// receiving it, 60 bytes, and the reference sits at 64. If the engine's record gained a float
// before the slip, the copy would run past the array.
static_assert(kWheelHitValueBytes == sizeof(ScriptWheelHit::values) && offsetof(ScriptWheelHit, collider) == 64,
              "WheelHit is held in place in managed memory");
} // namespace

// Also installs the maker of the character controller's hit objects.
void Export_ZeltaEnginePhysics()
{
    // The functions above have internal linkage, so this table is how they become reachable from
    // script code.
    RegisterInternalCallTable(kPhysicsBindingNames, kPhysicsBindingFunctions);
    // The cloth bindings keep their own pair of tables and are registered from here, so callers
    // need this one function for the whole physics group.
    RegisterClothBindings();
    // Unlike the tables, this works in the other direction: the engine calls it to build a managed
    // object. It hands over the address of a function that is otherwise invisible outside this
    // translation unit.
    SetControllerHitToScripting(&ControllerHitToScripting);
}
