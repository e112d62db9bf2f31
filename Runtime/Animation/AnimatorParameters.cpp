// The Animator's parameters: named controller values read and written by ID, each access answering an
// error code that the script bindings report as a warning naming the parameter.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>

namespace
{
// Not initialised (no controller) or not found, else OK with the parameter and its index.
int LookUpParameter(const ControllerConstant* controller, UInt32 id, const ValueConstant*& parameter, int& index)
{
    // Callers pass null for an Animator that is not initialised, so this one test covers both
    // cases.
    if (controller == nullptr)
        return Animator::kAnimatorNotInitialized;
    // The index is the place in the controller's value table. It is not the slot in the typed
    // value arrays, which is the parameter's own m_Index.
    index = FindValueIndex(controller->m_Values.Get(), id);
    if (index < 0)
        return Animator::kParameterDoesNotExist;
    parameter = &controller->m_Values->m_ValueArray[index];
    return Animator::kParameterOK;
}
} // namespace

// The values pointer is null for an uninitialised Animator. The lookup fails first in that case,
// so the pointer is never read.
template <class T> int Animator::GetParameter(UInt32 id, int type, T* values, T& value) const
{
    // Cleared before any check, so each failing path hands back T() and not the caller's old
    // content.
    value = T();
    const ValueConstant* parameter = nullptr;
    int index = -1;
    // The test relies on kParameterOK being zero: any other code leaves here, and past this line
    // parameter and index are both set.
    if (const int code = LookUpParameter(IsInitialized() ? m_ControllerConstant : nullptr, id, parameter, index))
        return code;
    // m_Index counts within the array of the parameter's own type, so with another type it would
    // address an unrelated value.
    if (int(parameter->m_Type) != type)
        return kParameterTypeMismatch;
    value = values[parameter->m_Index];
    return kParameterOK;
}

// The order of the checks decides which code is reported when several apply: playback,
// initialisation, existence, curve control, then type. Nothing is written unless all of them pass.
template <class T> int Animator::SetParameter(UInt32 id, int type, T* values, const T& value)
{
    if (IsPlayingBack())
        return kAnimatorInPlayback;
    const ValueConstant* parameter = nullptr;
    int index = -1;
    if (const int code = LookUpParameter(IsInitialized() ? m_ControllerConstant : nullptr, id, parameter, index))
        return code;
    // The flags run parallel to the value table, so they take the table index and not m_Index.
    if (m_ControllerMemory->m_IsAdditionalArray[index])
        return kParameterControlledByCurve;
    if (int(parameter->m_Type) != type)
        return kParameterTypeMismatch;
    values[parameter->m_Index] = value;
    return kParameterOK;
}

int Animator::GetFloat(UInt32 id, float& value) const
{
    return GetParameter(id, kFloatType, IsInitialized() ? CurrentValues().m_FloatValues.Get() : nullptr, value);
}

int Animator::SetFloat(UInt32 id, float value)
{
    return SetParameter(id, kFloatType, IsInitialized() ? CurrentValues().m_FloatValues.Get() : nullptr, value);
}

// Moves the stored value a fraction deltaTime / (dampTime + deltaTime) of the way to the target,
// which never overshoots. From 0 towards 10 with both times 0.1, the first call stores 5 and the
// second 7.5.
int Animator::SetFloatDamp(UInt32 id, float value, float dampTime, float deltaTime)
{
    // Written as a negated comparison so that NaN also takes the direct path along with zero and
    // negative times.
    if (!(dampTime > 0))
        return SetFloat(id, value);
    // The code of this read can be ignored, because SetFloat repeats the lookup and type check and
    // returns the failure.
    float current = 0;
    GetFloat(id, current);
    // The absolute value keeps the divisor positive and moves towards the target even when time
    // runs backwards.
    const float step = std::fabs(deltaTime);
    return SetFloat(id, current + (value - current) * step / (dampTime + step));
}

int Animator::GetBool(UInt32 id, bool& value) const
{
    return GetParameter(id, kBoolType, IsInitialized() ? CurrentValues().m_BoolValues.Get() : nullptr, value);
}

int Animator::SetBool(UInt32 id, bool value)
{
    return SetParameter(id, kBoolType, IsInitialized() ? CurrentValues().m_BoolValues.Get() : nullptr, value);
}

int Animator::GetInteger(UInt32 id, SInt32& value) const
{
    return GetParameter(id, kIntType, IsInitialized() ? CurrentValues().m_IntValues.Get() : nullptr, value);
}

int Animator::SetInteger(UInt32 id, SInt32 value)
{
    return SetParameter(id, kIntType, IsInitialized() ? CurrentValues().m_IntValues.Get() : nullptr, value);
}

int Animator::GetVector(UInt32 id, Vector3f& value) const
{
    float4 vector;
    const int code = GetParameter(id, kVectorType, IsInitialized() ? CurrentValues().m_VectorValues.Get() : nullptr, vector);
    value = Vector3f(vector.x, vector.y, vector.z);
    return code;
}

int Animator::SetVector(UInt32 id, const Vector3f& value)
{
    // Vectors and quaternions share one type and array, so w is written as 0 here and a quaternion
    // read of the same parameter sees that 0.
    return SetParameter(id, kVectorType, IsInitialized() ? CurrentValues().m_VectorValues.Get() : nullptr,
                        float4{value.x, value.y, value.z, 0});
}

int Animator::GetQuaternion(UInt32 id, Quaternionf& value) const
{
    float4 vector;
    const int code = GetParameter(id, kVectorType, IsInitialized() ? CurrentValues().m_VectorValues.Get() : nullptr, vector);
    // The set stores the four components as given; normalising happens on reading.
    value = SafeNormalize(Quaternionf(vector.x, vector.y, vector.z, vector.w));
    return code;
}

int Animator::SetQuaternion(UInt32 id, const Quaternionf& value)
{
    return SetParameter(id, kVectorType, IsInitialized() ? CurrentValues().m_VectorValues.Get() : nullptr,
                        float4{value.x, value.y, value.z, value.w});
}

int Animator::IsParameterControlledByCurve(UInt32 id) const
{
    const ValueConstant* parameter = nullptr;
    int index = -1;
    // Here the curve code is an answer and not a failure, so callers must tell it apart from the
    // lookup errors returned on this path.
    if (const int code = LookUpParameter(IsInitialized() ? m_ControllerConstant : nullptr, id, parameter, index))
        return code;
    return m_ControllerMemory->m_IsAdditionalArray[index] ? kParameterControlledByCurve : kParameterOK;
}

void Animator::ReportParameterError(int code, const std::string& name) const
{
    switch (code)
    {
    case kParameterTypeMismatch:
        LogWarning("Parameter type '" + name + "' does not match.");
        break;
    case kParameterDoesNotExist:
        LogWarning("Parameter '" + name + "' does not exist.");
        break;
    case kAnimatorNotInitialized:
        LogWarning("Animator has not been initialized.");
        break;
    case kParameterControlledByCurve:
        LogWarning("Parameter '" + name + "' is controlled by a curve.");
        break;
    // Success and kAnimatorInPlayback both end here and log nothing.
    default:
        break;
    }
}

void Animator::ReportParameterErrorForHash(int code, UInt32 id) const
{
    // The ID is printed as a signed number, so 4294967295 appears as "Hash -1".
    ReportParameterError(code, Format("Hash %d", int(id)).c_str());
}
