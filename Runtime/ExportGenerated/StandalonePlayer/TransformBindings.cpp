// Bindings of ZeltaEngine.Transform: position, rotation and scale, the hierarchy, and conversions
// between local and world space.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"

#include <iterator>

namespace
{
// Connects script transforms to native ones: reading and writing placement, walking and changing
// the hierarchy, and converting between spaces. The functions resolve their managed self here and
// then call the native Transform, which holds all the state. Property values such as vectors,
// quaternions and matrices travel through pointers, whereas the direction and point conversions
// return a Vector3f by value. Most functions only forward; LookAt, DetachChildren and GetChild add
// logic of their own. Export_ZeltaEngineTransform registers the two parallel arrays that link
// names to functions.
Transform& ResolveTransform(MonoObject* self)
{
    return ResolveSelf<Transform>(self);
}

// The result goes into the caller's storage through value. The other INTERNAL_get_ functions
// follow the same shape, and their managed declarations must match it.
void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    ResolveTransform(self).SetPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
{
    ResolveTransform(self).SetLocalPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
{
    ResolveTransform(self).SetLocalEulerAngles(*value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = ResolveTransform(self).GetRotation();
}

// A script can fill a quaternion with any four numbers, including ones that are not of unit
// length, so the value goes through SetRotationSafe. The local rotation setter uses the matching
// local variant.
void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    ResolveTransform(self).SetRotationSafe(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    *value = ResolveTransform(self).GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    ResolveTransform(self).SetLocalRotationSafe(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
{
    ResolveTransform(self).SetLocalScale(*value);
}

MonoObject* Transform_Get_parent(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveTransform(self).GetParent());
}

// Null detaches; the world position stays.
void Transform_Set_parent(MonoObject* self, MonoObject* value)
{
    Transform& transform = ResolveTransform(self);
    // ResolveScriptingWrapper yields a pointer, so a missing parent can be passed on as null;
    // ResolveSelf yields a reference and could not express that.
    transform.SetParent(ResolveScriptingWrapper<Transform>(value), Transform::kWorldPositionStays);
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveTransform(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveTransform(self).GetLocalToWorldMatrix();
}

// A target at the transform's own position gives no direction: the rotation stays.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform& transform = ResolveTransform(self);
    // Points from the transform to the target: from (1,0,0) to (1,0,5) it is (0,0,5). It is not
    // normalized yet, so its length is still the distance.
    Vector3f direction = *worldPosition - transform.GetPosition();
    // Only a starting value. The transform receives it after LookRotationToQuaternion has
    // succeeded or MatrixToQuaternion has filled it, so identity itself is never applied as a
    // default.
    Quaternionf rotation = Quaternionf::identity();
    // An up vector parallel to the direction, such as (0,1,0) with (0,5,0), cannot settle the
    // roll. When no rotation results, the code below tries again with the direction alone.
    if (LookRotationToQuaternion(direction, *worldUp, rotation))
    {
        transform.SetRotationSafe(rotation);
        return;
    }
    // The length is tested before it is used as a divisor, so a zero or tiny direction leaves the
    // transform untouched instead of producing infinite or NaN components.
    const float length = Magnitude(direction);
    if (length <= Vector3f::epsilon)
        return;
    // Turns the +Z axis onto the unit direction: (0,4,0) has length 4 and becomes (0,1,0), so +Z
    // ends up on +Y. worldUp plays no part here, so the caller gets no say in the roll.
    MatrixToQuaternion(FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), direction / length), rotation);
    transform.SetRotationSafe(rotation);
}

// Returned by value, as are the three conversions after it, unlike the property getters that fill
// a pointer. The managed signature has to agree with this.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* direction)
{
    return ResolveTransform(self).TransformDirection(*direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* direction)
{
    return ResolveTransform(self).InverseTransformDirection(*direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* point)
{
    return ResolveTransform(self).TransformPoint(*point);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* point)
{
    return ResolveTransform(self).InverseTransformPoint(*point);
}

MonoObject* Transform_Get_root(MonoObject* self)
{
    // GetRoot returns a reference, so its address is taken; there is no null case as there can be
    // with GetParent.
    return ObjectToScriptingObject(&ResolveTransform(self).GetRoot());
}

int Transform_Get_childCount(MonoObject* self)
{
    return ResolveTransform(self).GetChildrenCount();
}

void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    Transform& transform = ResolveTransform(self);
    // Takes child 0 each time because detaching shortens the list: with children A, B and C it
    // detaches A, then B, then C. An index counting upwards would skip B once A was gone. The loop
    // ends only because each SetParent call lowers the count.
    while (transform.GetChildrenCount() > 0)
        transform.GetChild(0).SetParent(nullptr, Transform::kWorldPositionStays);
}

MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name)
{
    Transform& transform = ResolveTransform(self);
    // The converted string is a temporary that lives until the end of this full expression, so the
    // c_str() pointer stays valid during the search. Storing that pointer for a later statement
    // would leave it dangling.
    return ObjectToScriptingObject(FindTransformByPath(&transform, ScriptingStringToCpp(name).c_str()));
}

// The table holds no setter for this value; scripts change the scale through localScale.
void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetWorldScaleLossy();
}

ScriptingBool Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform& transform = ResolveTransform(self);
    // Resolved the same way as self, into a reference, so a null parent is not an accepted value
    // here as it is in Transform_Set_parent.
    Transform& ancestor = ResolveSelf<Transform>(parent);
    // A transform counts as a child of itself: passing the same object twice yields 1.
    return IsChildOrSameTransform(&transform, &ancestor) ? 1 : 0;
}

ScriptingBool Transform_Get_hasChanged(MonoObject* self)
{
    return ResolveTransform(self).GetChangedFlag() ? 1 : 0;
}

void Transform_Set_hasChanged(MonoObject* self, ScriptingBool value)
{
    ResolveTransform(self).SetChangedFlag(ScriptingBoolIsTrue(value));
}

// Takes an axis and an angle but no pivot point; both go on unchanged.
void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float angle)
{
    ResolveTransform(self).RotateAroundSafe(*axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle)
{
    ResolveTransform(self).RotateAroundLocalSafe(*axis, angle);
}

MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index)
{
    Transform& transform = ResolveTransform(self);
    // Checked here, before GetChild is reached. With 3 children the indexes 0 to 2 pass while -1
    // and 3 raise; with none, even 0 raises.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseZeltaException("Transform child out of bounds");
    return ObjectToScriptingObject(&transform.GetChild(index));
}

// Two names, get_childCount and GetChildCount, lead to the same count, so scripts can use either
// the property or the method.
const char* const kTransformBindingNames[] = {
    "ZeltaEngine.Transform::INTERNAL_get_position",
    "ZeltaEngine.Transform::INTERNAL_set_position",
    "ZeltaEngine.Transform::INTERNAL_get_localPosition",
    "ZeltaEngine.Transform::INTERNAL_set_localPosition",
    "ZeltaEngine.Transform::INTERNAL_get_localEulerAngles",
    "ZeltaEngine.Transform::INTERNAL_set_localEulerAngles",
    "ZeltaEngine.Transform::INTERNAL_get_rotation",
    "ZeltaEngine.Transform::INTERNAL_set_rotation",
    "ZeltaEngine.Transform::INTERNAL_get_localRotation",
    "ZeltaEngine.Transform::INTERNAL_set_localRotation",
    "ZeltaEngine.Transform::INTERNAL_get_localScale",
    "ZeltaEngine.Transform::INTERNAL_set_localScale",
    "ZeltaEngine.Transform::get_parent",
    "ZeltaEngine.Transform::set_parent",
    "ZeltaEngine.Transform::INTERNAL_get_worldToLocalMatrix",
    "ZeltaEngine.Transform::INTERNAL_get_localToWorldMatrix",
    "ZeltaEngine.Transform::INTERNAL_CALL_LookAt",
    "ZeltaEngine.Transform::INTERNAL_CALL_TransformDirection",
    "ZeltaEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
    "ZeltaEngine.Transform::INTERNAL_CALL_TransformPoint",
    "ZeltaEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
    "ZeltaEngine.Transform::get_root",
    "ZeltaEngine.Transform::get_childCount",
    "ZeltaEngine.Transform::GetChildCount",
    "ZeltaEngine.Transform::DetachChildren",
    "ZeltaEngine.Transform::Find",
    "ZeltaEngine.Transform::INTERNAL_get_lossyScale",
    "ZeltaEngine.Transform::IsChildOf",
    "ZeltaEngine.Transform::get_hasChanged",
    "ZeltaEngine.Transform::set_hasChanged",
    "ZeltaEngine.Transform::INTERNAL_CALL_RotateAround",
    "ZeltaEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
    "ZeltaEngine.Transform::GetChild",
    nullptr,
};

// Follows the order of kTransformBindingNames. Transform_Get_childCount appears twice on purpose,
// once for each of its two names; dropping one would shift the entries after it against their
// names.
const void* const kTransformBindingFunctions[] = {
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_position),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_set_position),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_localPosition),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_set_localPosition),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_localEulerAngles),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_set_localEulerAngles),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_rotation),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_set_rotation),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_localRotation),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_set_localRotation),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_localScale),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_set_localScale),
    BINDING_FUNCTION(Transform_Get_parent),
    BINDING_FUNCTION(Transform_Set_parent),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_localToWorldMatrix),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_CALL_LookAt),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    BINDING_FUNCTION(Transform_Get_root),
    BINDING_FUNCTION(Transform_Get_childCount),
    BINDING_FUNCTION(Transform_Get_childCount),
    BINDING_FUNCTION(Transform_CUSTOM_DetachChildren),
    BINDING_FUNCTION(Transform_CUSTOM_Find),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_get_lossyScale),
    BINDING_FUNCTION(Transform_CUSTOM_IsChildOf),
    BINDING_FUNCTION(Transform_Get_hasChanged),
    BINDING_FUNCTION(Transform_Set_hasChanged),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    BINDING_FUNCTION(Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    BINDING_FUNCTION(Transform_CUSTOM_GetChild),
    nullptr,
};
// Catches arrays of different length, such as a lost duplicate entry, but not two functions of the
// same shape that changed places.
static_assert(std::size(kTransformBindingNames) == std::size(kTransformBindingFunctions));
} // namespace

// The only function here with external linkage; everything above is reached through the arrays it
// registers.
void Export_ZeltaEngineTransform()
{
    RegisterInternalCallTable(kTransformBindingNames, kTransformBindingFunctions);
}
