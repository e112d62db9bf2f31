// Bindings of ZeltaEngine.Vector3, Quaternion, Matrix4x4, Bounds and Mathf: the maths the managed
// value types do not compute themselves. None touches an engine object or raises.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The axis-angle epsilon; the vector epsilon is Vector3f::epsilon.
const float kAxisAngleEpsilon = 0.000001f;
// Single-precision pi, widened.
const double kMathPi = double(3.14159265358979323846f);

// Values below 0 give 0 and values above 1 give 1, so 1.7 becomes 1. NaN fails both comparisons
// and passes through unchanged.
float Clamp01(float t)
{
    return std::min(std::max(t, 0.0f), 1.0f);
}

// ---- Vector3 -----------------------------------------------------------------------------------------------
Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t)
{
    // Clamping keeps the result between the two inputs: a t of 1.5 ends at b instead of going past
    // it.
    return Slerp(*a, *b, Clamp01(t));
}

Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadians,
                                                    float maxMagnitude)
{
    return RotateTowards(*current, *target, maxRadians, maxMagnitude);
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f* normal, Vector3f* tangent)
{
    // Works in place: the managed caller's own vectors are passed by reference and carry the
    // result back, as in the three-vector form below.
    OrthoNormalize(*normal, *tangent);
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f* normal, Vector3f* tangent, Vector3f* binormal)
{
    OrthoNormalize(*normal, *tangent, *binormal);
}

// ---- Quaternion --------------------------------------------------------------------------------------------
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float radians)
{
    const float length = Magnitude(axis);
    // Written as a negated "greater than" so that a NaN length also gives the identity. Without
    // this exit, a zero axis would cause a division by zero below.
    if (!(length > kAxisAngleEpsilon))
        return Quaternionf::identity();
    // Dividing the sine by the axis length normalises the axis in the same step. For axis (0, 2,
    // 0) and a half turn, the sine is 1 and s is 0.5, so y becomes 1 and w is about 0.
    const float s = std::sin(radians * 0.5f) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    return FromToRotation(*from, *to);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    return Slerp(*a, *b, Clamp01(t));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    // The one interpolation here that passes t on as given, so 1.5 reaches Slerp as 1.5.
    return Slerp(*a, *b, t);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    return Lerp(*a, *b, Clamp01(t));
}

// The conjugate: no division by the norm.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* q)
{
    // Equals the true inverse only for a unit quaternion. With length 2, multiplying q by this
    // result gives 4 rather than 1, so callers must pass normalised rotations.
    return Quaternionf(-q->x, -q->y, -q->z, q->w);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* q)
{
    // Normalised first, so a scaled quaternion gives the same angles as its unit form.
    return QuaternionToEuler(SafeNormalize(*q));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float degrees, const Vector3f* axis)
{
    // Computed in double and narrowed once at the end: 90 degrees gives 0.25 of a turn, then 0.5,
    // then about 1.5708 radians.
    return AxisAngleToQuaternion(*axis, float(degrees / 360.0 * 2.0 * kMathPi));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f* axis, float radians)
{
    return AxisAngleToQuaternion(*axis, radians);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf* q, Vector3f* axis, float* angle)
{
    // acos accepts only -1 to 1, and an input of length 2 could carry w = 2, so the quaternion is
    // normalised before its w is used.
    const Quaternionf unit = SafeNormalize(*q);
    *angle = 2.0f * std::acos(unit.w);
    // With almost no rotation w is close to 1 and the division below would be by nearly zero. No
    // axis is meaningful then, so +x is reported along with the tiny angle.
    if (std::fabs(*angle) < kAxisAngleEpsilon)
    {
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    // For a unit quaternion this root is the length of its x, y, z part, so k scales that part to
    // a unit axis. With w = 0.5 the angle is about 2.094 radians and k about 1.1547.
    const float k = 1.0f / std::sqrt(1.0f - unit.w * unit.w);
    *axis = Vector3f(unit.x * k, unit.y * k, unit.z * k);
}

// Parallel forward and up fall back to turning +z onto forward; a zero forward is logged.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up)
{
    Quaternionf result = Quaternionf::identity();
    // The usual path, where both forward and up shape the result. What follows runs only when no
    // rotation could be built from the pair.
    if (LookRotationToQuaternion(*forward, *up, result))
        return result;
    const float length = Magnitude(*forward);
    // Must come before the division by length below. The negated comparison also sends a NaN
    // length to the error path.
    if (!(length > Vector3f::epsilon))
    {
        ErrorString("Look rotation viewing vector is zero");
        return Quaternionf::identity();
    }
    // The up vector plays no part here. Forward (0, 3, 0) with up (0, 1, 0) has length 3, is
    // reduced to (0, 1, 0), and the result is the turn from +z to +y.
    MatrixToQuaternion(FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), *forward / length), result);
    return result;
}

// ---- Matrix4x4 ---------------------------------------------------------------------------------------------
// A singular matrix leaves whatever the inversion left in the copy.
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result = *m;
    // The success value is dropped. A script that must know whether the matrix could be inverted
    // has the Invert binding below, which returns it.
    InvertMatrix4x4(*m, result);
    return result;
}

ScriptingBool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f* m, Matrix4x4f* result)
{
    return InvertMatrix4x4(*m, *result) ? 1 : 0;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f result = *m;
    // Transposes in place, which is why it runs on a copy and leaves the caller's matrix
    // untouched.
    result.Transpose();
    return result;
}

ScriptingBool Matrix4x4_Get_isIdentity(const Matrix4x4f* m)
{
    // Elements 0, 5, 10 and 15 are the diagonal, the multiples of 5, and are compared with 1; the
    // rest are compared with 0. The negated "less than" makes a NaN element, or a difference of
    // exactly epsilon, count as not identity.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m->m_Data[i] - (i % 5 == 0 ? 1.0f : 0.0f)) < Vector3f::epsilon))
            return 0;
    return 1;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* translation, const Quaternionf* rotation,
                                              const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*translation, *rotation, *scale);
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}

// ---- Bounds ------------------------------------------------------------------------------------------------
ScriptingBool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB* bounds, const Vector3f* point)
{
    return bounds->IsInside(*point) ? 1 : 0;
}

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB* bounds, const Vector3f* point)
{
    // The native function takes the point first, the reverse of the binding's order. The result
    // stays squared, so compare it with a squared radius.
    return SqrDistancePointAABB(*point, *bounds);
}

ScriptingBool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray* ray, const AABB* bounds, float* distance)
{
    // The hit distance goes straight into the caller's variable, while the return value says
    // whether the ray met the box.
    return IntersectRayAABB(*ray, *bounds, *distance) ? 1 : 0;
}

// ---- Mathf -------------------------------------------------------------------------------------------------
UInt32 NextPowerOfTwoUnsigned(UInt32 v)
{
    // Subtracting first lets an exact power map to itself: 8 becomes 7 and ends as 8 again.
    // Without it, 8 would give 16.
    v -= 1;
    // These five steps copy the highest set bit into every lower bit. For 17, v is 16 (binary
    // 10000); the shift by 4 gives 10001, by 2 gives 10101 and by 1 gives 11111, so adding 1
    // returns 32.
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    // Unsigned arithmetic wraps, so an input of 0, which became all ones above, returns to 0.
    return v + 1;
}

// The largest power of two an int holds: above it a positive value's next power, 2^31, would read as a
// negative int.
const int kLargestIntPowerOfTwo = 1 << 30;

// A positive value above the largest int power has no next power in range: 0, as for every value whose
// next power does not fit.
int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    if (value > kLargestIntPowerOfTwo)
        return 0;
    // Zero gives 0. Negative values become large unsigned ones and wrap to 0 as well, except the
    // lowest int, which is already a single bit and comes back as itself.
    return int(NextPowerOfTwoUnsigned(UInt32(value)));
}

// Ties go to the larger power; a positive value above the largest int power is closest to that power.
int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    // Needed before the general path, because the next power would be 2^31, which does not fit an
    // int.
    if (value > kLargestIntPowerOfTwo)
        return kLargestIntPowerOfTwo;
    const UInt32 v = UInt32(value);
    const UInt32 next = NextPowerOfTwoUnsigned(v);
    const UInt32 previous = next >> 1;
    // For 5 the distances are 1 to 4 and 3 to 8, so 4 wins; for 6 both are 2, and the strict
    // comparison picks 8. An exact power equals next, whose distance is 0, so it returns itself.
    return int(v - previous < next - v ? previous : next);
}

ScriptingBool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    // Clearing the lowest set bit leaves nothing when there was only one: 8 & 7 is 0, while 6 & 5
    // is 4. Zero also gives 1. The unsigned type keeps the subtraction defined for the lowest int.
    return (UInt32(value) & (UInt32(value) - 1)) == 0 ? 1 : 0;
}

float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    // Shifts and scales the raw noise: -0.69 maps to 0, 0.793 to 1, and 0 to about 0.465. Nothing
    // is clamped, so raw values beyond those two land outside 0 to 1.
    return float((double(PerlinNoise(x, y)) + 0.69) / 1.483);
}

// Paired by position with the function table. ClosestPowerOfTwo precedes NextPowerOfTwo here, the
// reverse of their definitions; both take and return an int, so a mix-up would still run and just
// give wrong numbers.
const char* const kMathBindingNames[] = {
    "ZeltaEngine.Vector3::INTERNAL_CALL_Slerp",
    "ZeltaEngine.Vector3::INTERNAL_CALL_RotateTowards",
    "ZeltaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
    "ZeltaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_FromToRotation",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_Slerp",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_Lerp",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_Inverse",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_AngleAxis",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_AxisAngle",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
    "ZeltaEngine.Quaternion::INTERNAL_CALL_LookRotation",
    "ZeltaEngine.Matrix4x4::INTERNAL_CALL_Inverse",
    "ZeltaEngine.Matrix4x4::INTERNAL_CALL_Invert",
    "ZeltaEngine.Matrix4x4::INTERNAL_CALL_Transpose",
    "ZeltaEngine.Matrix4x4::get_isIdentity",
    "ZeltaEngine.Matrix4x4::INTERNAL_CALL_TRS",
    "ZeltaEngine.Matrix4x4::Ortho",
    "ZeltaEngine.Matrix4x4::Perspective",
    "ZeltaEngine.Bounds::INTERNAL_CALL_Internal_Contains",
    "ZeltaEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
    "ZeltaEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
    "ZeltaEngine.Mathf::ClosestPowerOfTwo",
    "ZeltaEngine.Mathf::NextPowerOfTwo",
    "ZeltaEngine.Mathf::IsPowerOfTwo",
    "ZeltaEngine.Mathf::GammaToLinearSpace",
    "ZeltaEngine.Mathf::LinearToGammaSpace",
    "ZeltaEngine.Mathf::PerlinNoise",
    nullptr,
};

// Every entry uses the any-thread form, unlike the material tables. The functions above keep no
// static state and work on their arguments and locals, and a new entry that shares mutable data or
// touches an engine object would not fit this table.
const void* const kMathBindingFunctions[] = {
    BINDING_FUNCTION_ANY_THREAD(Vector3_CUSTOM_INTERNAL_CALL_Slerp),
    BINDING_FUNCTION_ANY_THREAD(Vector3_CUSTOM_INTERNAL_CALL_RotateTowards),
    BINDING_FUNCTION_ANY_THREAD(Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2),
    BINDING_FUNCTION_ANY_THREAD(Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_Slerp),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_Lerp),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_Inverse),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad),
    BINDING_FUNCTION_ANY_THREAD(Quaternion_CUSTOM_INTERNAL_CALL_LookRotation),
    BINDING_FUNCTION_ANY_THREAD(Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse),
    BINDING_FUNCTION_ANY_THREAD(Matrix4x4_CUSTOM_INTERNAL_CALL_Invert),
    BINDING_FUNCTION_ANY_THREAD(Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose),
    BINDING_FUNCTION_ANY_THREAD(Matrix4x4_Get_isIdentity),
    BINDING_FUNCTION_ANY_THREAD(Matrix4x4_CUSTOM_INTERNAL_CALL_TRS),
    BINDING_FUNCTION_ANY_THREAD(Matrix4x4_CUSTOM_Ortho),
    BINDING_FUNCTION_ANY_THREAD(Matrix4x4_CUSTOM_Perspective),
    BINDING_FUNCTION_ANY_THREAD(Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains),
    BINDING_FUNCTION_ANY_THREAD(Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance),
    BINDING_FUNCTION_ANY_THREAD(Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay),
    BINDING_FUNCTION_ANY_THREAD(Mathf_CUSTOM_ClosestPowerOfTwo),
    BINDING_FUNCTION_ANY_THREAD(Mathf_CUSTOM_NextPowerOfTwo),
    BINDING_FUNCTION_ANY_THREAD(Mathf_CUSTOM_IsPowerOfTwo),
    BINDING_FUNCTION_ANY_THREAD(Mathf_CUSTOM_GammaToLinearSpace),
    BINDING_FUNCTION_ANY_THREAD(Mathf_CUSTOM_LinearToGammaSpace),
    BINDING_FUNCTION_ANY_THREAD(Mathf_CUSTOM_PerlinNoise),
    nullptr,
};
// Stops the build when only one table gains or loses an entry; it cannot detect a different order.
static_assert(std::size(kMathBindingNames) == std::size(kMathBindingFunctions));
} // namespace

void Export_ZeltaEngineMath()
{
    RegisterInternalCallTable(kMathBindingNames, kMathBindingFunctions);
}
