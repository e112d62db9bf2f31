// Bindings of ZeltaEngine.Animator (root motion, settings, assets, target matching and the parameters by
// name or hash) and ZeltaEngine.Avatar.
//
// Index
//   - names and hashes: StringToHash and the parameter error reports
//   - pose, root motion and settings
//   - target matching
//   - recorder
//   - IK goals and look-at; layers, states and bones
//   - parameters
//   - the tables

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Digest.h"

#include <cstring>
#include <iterator>
#include <string>

namespace
{
// ==== names and hashes =====================================================================================

// The CRC-32 of a name: an ASCII name hashes the low byte of each character; any other is hashed as
// UTF-8 up to its first zero byte. Null and "" give 0.
SInt32 AnimatorStringToHash(MonoString* name)
{
    // Answered here because there is no string object to take characters or a length from.
    if (name == nullptr)
        return 0;
    const UInt16* chars = GetScriptingStringChars(name);
    const int length = GetScriptingStringLength(name);
    // The running value is fed one byte at a time, which spares plain ASCII names the conversion
    // to a std::string.
    UInt32 crc = CRCBegin();
    for (int i = 0; i < length; ++i)
    {
        // The first character outside ASCII drops the running value and hashes the whole name
        // again from its start. For "a" followed by U+00E9, the "a" has been fed, then 233 fails
        // the test, and the result is the hash of the bytes 61 C3 A9.
        if (chars[i] >= 128)
            return StringToHash(ScriptingStringToCpp(name).c_str());
        // Below 128 a UTF-16 unit and its UTF-8 byte are the same number, so both paths agree on
        // an ASCII name. This loop goes by length, so a zero character inside an ASCII name is
        // hashed like any other.
        const UInt8 byte = UInt8(chars[i]);
        crc = CRCFeed(crc, &byte, 1);
    }
    // The 32 bits are kept and only their reading changes: 0xFFFFFFFF reaches the script as -1.
    // The calls that take an id cast back to UInt32 and so recover the same hash.
    return SInt32(CRCDone(crc));
}

// Each Animator binding that has a receiver gets it here, so a missing Animator fails the same way
// in all of them.
Animator& TheAnimator(MonoObject* self)
{
    return ResolveSelf<Animator>(self);
}

// A refused parameter access named as the script named it; reported only with log warnings on.
void ReportByName(const Animator& animator, int code, MonoString* name)
{
    // The managed name is converted only after a refusal; an accepted access pays nothing for the
    // report.
    if (code != Animator::kParameterOK)
        animator.ReportParameterError(code, ScriptingStringToCpp(name));
}

// The counterpart for calls that were given a hash: there is no name to print, so the Animator
// gets the unsigned hash to report.
void ReportByHash(const Animator& animator, int code, int id)
{
    if (code != Animator::kParameterOK)
        animator.ReportParameterErrorForHash(code, UInt32(id));
}

// Takes no receiver, so a script can compute hashes before it has an Animator. The result is the
// id that the ID variants of the parameter calls expect, made by the same function as the String
// variants use.
int Animator_CUSTOM_StringToHash(MonoString* name)
{
    return AnimatorStringToHash(name);
}

// ==== pose, root motion and settings ===========================================================================

ScriptingBool Animator_Get_isHuman(MonoObject* self)
{
    return TheAnimator(self).IsHuman();
}

Vector3f Animator_Get_deltaPosition(MonoObject* self)
{
    // Returned by value, while the root and body poses further down are written through a pointer;
    // each style has to match the managed declaration of its method.
    return TheAnimator(self).GetDeltaPosition();
}

Quaternionf Animator_Get_deltaRotation(MonoObject* self)
{
    return TheAnimator(self).GetDeltaRotation();
}

ScriptingBool Animator_Get_applyRootMotion(MonoObject* self)
{
    return TheAnimator(self).GetApplyRootMotion();
}

void Animator_Set_applyRootMotion(MonoObject* self, ScriptingBool value)
{
    TheAnimator(self).SetApplyRootMotion(ScriptingBoolIsTrue(value));
}

ScriptingBool Animator_Get_animatePhysics(MonoObject* self)
{
    return TheAnimator(self).GetAnimatePhysics();
}

void Animator_Set_animatePhysics(MonoObject* self, ScriptingBool value)
{
    TheAnimator(self).SetAnimatePhysics(ScriptingBoolIsTrue(value));
}

float Animator_Get_speed(MonoObject* self)
{
    return TheAnimator(self).GetSpeed();
}

void Animator_Set_speed(MonoObject* self, float value)
{
    // The value goes on as given: zero and negative speeds are for the Animator to interpret.
    TheAnimator(self).SetSpeed(value);
}

int Animator_Get_cullingMode(MonoObject* self)
{
    return TheAnimator(self).GetCullingMode();
}

void Animator_Set_cullingMode(MonoObject* self, int value)
{
    // The mode crosses as a plain number, and no range is checked in this binding.
    TheAnimator(self).SetCullingMode(value);
}

ScriptingBool Animator_Get_logWarnings(MonoObject* self)
{
    return TheAnimator(self).GetLogWarnings();
}

void Animator_Set_logWarnings(MonoObject* self, ScriptingBool value)
{
    // This flag decides whether refused parameter accesses show up in the log, so with it off a
    // misspelt parameter name goes unnoticed by the script.
    TheAnimator(self).SetLogWarnings(ScriptingBoolIsTrue(value));
}

MonoObject* Animator_Get_runtimeAnimatorController(MonoObject* self)
{
    return ObjectToScriptingObject(TheAnimator(self).GetRuntimeAnimatorController());
}

// A null or destroyed controller is passed as none.
void Animator_Set_runtimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    // Resolved on a line of its own so that a missing Animator raises before the controller is
    // looked at. As two parts of one expression, that order would be harder to see and to keep.
    Animator& animator = TheAnimator(self);
    animator.SetRuntimeAnimatorController(ResolveScriptingWrapper<RuntimeAnimatorController>(controller));
}

MonoObject* Animator_Get_avatar(MonoObject* self)
{
    return ObjectToScriptingObject(TheAnimator(self).GetAvatar());
}

void Animator_Set_avatar(MonoObject* self, MonoObject* avatar)
{
    // Receiver first, as in the controller's setter.
    Animator& animator = TheAnimator(self);
    // SetAvatar takes a PPtr, so the resolved pointer is wrapped first. A null argument resolves
    // to no avatar and is passed on as a reference to none.
    animator.SetAvatar(PPtr<Avatar>(ResolveScriptingWrapper<Avatar>(avatar)));
}

ScriptingBool Animator_Get_isInManagerList(MonoObject* self)
{
    return TheAnimator(self).IsInManagerList();
}

int Animator_Get_layerCount(MonoObject* self)
{
    const Animator& animator = TheAnimator(self);
    // An Animator that is not initialized is not asked for its layers but answers 0, so a script
    // loop over the layers makes no pass.
    return animator.IsInitialized() ? int(animator.GetLayerCount()) : 0;
}

float Animator_Get_humanScale(MonoObject* self)
{
    return TheAnimator(self).GetHumanScale();
}

float Animator_Get_gravityWeight(MonoObject* self)
{
    return TheAnimator(self).GetGravityWeight();
}

float Animator_Get_pivotWeight(MonoObject* self)
{
    return TheAnimator(self).GetPivotWeight();
}

Vector3f Animator_Get_pivotPosition(MonoObject* self)
{
    return TheAnimator(self).GetPivotPosition();
}

float Animator_Get_leftFeetBottomHeight(MonoObject* self)
{
    return TheAnimator(self).GetLeftFeetBottomHeight();
}

float Animator_Get_rightFeetBottomHeight(MonoObject* self)
{
    return TheAnimator(self).GetRightFeetBottomHeight();
}

// The INTERNAL_get and INTERNAL_set pairs exchange their value through a pointer to the caller's
// variable. The receiver is resolved before the write, so if it is missing the caller's variable
// stays as it was.
void Animator_CUSTOM_INTERNAL_get_rootPosition(MonoObject* self, Vector3f* value)
{
    *value = TheAnimator(self).GetRootPosition();
}

void Animator_CUSTOM_INTERNAL_set_rootPosition(MonoObject* self, const Vector3f* value)
{
    // The value is a by-reference argument of the managed method, so it is read without a null
    // test.
    TheAnimator(self).SetRootPosition(*value);
}

void Animator_CUSTOM_INTERNAL_get_rootRotation(MonoObject* self, Quaternionf* value)
{
    *value = TheAnimator(self).GetRootRotation();
}

void Animator_CUSTOM_INTERNAL_set_rootRotation(MonoObject* self, const Quaternionf* value)
{
    // The four numbers go on as they are; nothing here brings the quaternion to unit length.
    TheAnimator(self).SetRootRotation(*value);
}

// The body pose is kept apart from the root pose: separate calls on the Animator, with the same
// pointer convention.
void Animator_CUSTOM_INTERNAL_get_bodyPosition(MonoObject* self, Vector3f* value)
{
    *value = TheAnimator(self).GetBodyPosition();
}

void Animator_CUSTOM_INTERNAL_set_bodyPosition(MonoObject* self, const Vector3f* value)
{
    TheAnimator(self).SetBodyPosition(*value);
}

void Animator_CUSTOM_INTERNAL_get_bodyRotation(MonoObject* self, Quaternionf* value)
{
    *value = TheAnimator(self).GetBodyRotation();
}

void Animator_CUSTOM_INTERNAL_set_bodyRotation(MonoObject* self, const Quaternionf* value)
{
    // As for the root, the rotation is not normalized before it is passed on.
    TheAnimator(self).SetBodyRotation(*value);
}

ScriptingBool Animator_Get_stabilizeFeet(MonoObject* self)
{
    return TheAnimator(self).GetStabilizeFeet();
}

void Animator_Set_stabilizeFeet(MonoObject* self, ScriptingBool value)
{
    TheAnimator(self).SetStabilizeFeet(ScriptingBoolIsTrue(value));
}

float Animator_Get_feetPivotActive(MonoObject* self)
{
    // A float in spite of its name: it goes to the script without being reduced to yes or no, and
    // the setter passes a float as well.
    return TheAnimator(self).GetFeetPivotActive();
}

void Animator_Set_feetPivotActive(MonoObject* self, float value)
{
    TheAnimator(self).SetFeetPivotActive(value);
}

ScriptingBool Animator_Get_layersAffectMassCenter(MonoObject* self)
{
    return TheAnimator(self).GetLayersAffectMassCenter();
}

void Animator_Set_layersAffectMassCenter(MonoObject* self, ScriptingBool value)
{
    // Flags from scripts go through ScriptingBoolIsTrue before they reach the engine, here as in
    // the other flag setters.
    TheAnimator(self).SetLayersAffectMassCenter(ScriptingBoolIsTrue(value));
}

// ==== target matching ==========================================================================================

// The managed weight mask: the position axes' weights, then the rotation's.
struct ScriptMatchTargetWeightMask
{
    // The managed struct is read in place through a pointer, so the order and sizes of the fields
    // are a contract with the script side. Three floats take bytes 0 to 11.
    Vector3f positionXYZWeight;
    // Follows directly at byte 12, for 16 bytes in all. A field added or moved here without the
    // same change on the managed side would shift the weights.
    float rotationWeight;
};

ScriptingBool Animator_Get_isMatchingTarget(MonoObject* self)
{
    return TheAnimator(self).IsMatchingTarget();
}

// Position, rotation and mask arrive as pointers to managed values; the numbers arrive by value.
// The parameter order here must follow the managed declaration, since the table stores only an
// address.
void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(MonoObject* self, const Vector3f* position, const Quaternionf* rotation,
                                               int targetBodyPart, const ScriptMatchTargetWeightMask* mask,
                                               float startNormalizedTime, float targetNormalizedTime)
{
    // The mask struct is known to the bindings alone, so it is taken apart into its two weights
    // before the Animator sees it.
    TheAnimator(self).MatchTarget(*position, *rotation, targetBodyPart, mask->positionXYZWeight, mask->rotationWeight,
                           startNormalizedTime, targetNormalizedTime);
}

void Animator_CUSTOM_InterruptMatchTarget(MonoObject* self, ScriptingBool completeMatch)
{
    TheAnimator(self).InterruptMatchTarget(ScriptingBoolIsTrue(completeMatch));
}

void Animator_CUSTOM_SetTarget(MonoObject* self, int targetIndex, float targetNormalizedTime)
{
    // Neither the index nor the time is checked here; judging them is left to the Animator.
    TheAnimator(self).SetTarget(targetIndex, targetNormalizedTime);
}

Vector3f Animator_Get_targetPosition(MonoObject* self)
{
    return TheAnimator(self).GetTargetPosition();
}

Quaternionf Animator_Get_targetRotation(MonoObject* self)
{
    return TheAnimator(self).GetTargetRotation();
}

// ==== recorder =================================================================================================

void Animator_CUSTOM_StartRecording(MonoObject* self, int frameCount)
{
    // The frame count is passed unchanged, with no lower or upper limit set in this binding.
    TheAnimator(self).StartRecording(frameCount);
}

// StopRecording and StopPlayback are one operation: the mode goes back to none.
void Animator_CUSTOM_StopRecording(MonoObject* self)
{
    // The table lists this function twice, under StopRecording and under StopPlayback, so a change
    // here affects both script methods.
    TheAnimator(self).StopRecording();
}

void Animator_CUSTOM_StartPlayback(MonoObject* self)
{
    TheAnimator(self).StartPlayback();
}

float Animator_Get_playbackTime(MonoObject* self)
{
    return TheAnimator(self).GetPlaybackTime();
}

void Animator_Set_playbackTime(MonoObject* self, float time)
{
    // No comparison with the recorder's start and stop times is made here.
    TheAnimator(self).SetPlaybackTime(time);
}

float Animator_Get_recorderStartTime(MonoObject* self)
{
    return TheAnimator(self).GetRecorderStartTime();
}

float Animator_Get_recorderStopTime(MonoObject* self)
{
    return TheAnimator(self).GetRecorderStopTime();
}

// The recorded span is the recorder's to say: setting it changes nothing, though a missing receiver still
// raises as for any other call.
void Animator_Set_recorderTime(MonoObject* self, float)
{
    // The result is dropped on purpose; the call stays for its check of the receiver. The setters
    // of recorderStartTime and recorderStopTime both lead here.
    TheAnimator(self);
}

// ==== IK goals and look-at; layers, states and bones =============================================================

Vector3f Animator_CUSTOM_GetIKPosition(MonoObject* self, int goal)
{
    // The IK calls pass the goal as a plain number, with no check of its range before the Animator
    // gets it.
    return TheAnimator(self).GetIKPosition(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKPosition(MonoObject* self, int goal, const Vector3f* position)
{
    // Setters of vectors and rotations in this group take a pointer, which gives them the
    // INTERNAL_CALL prefix in the table; their getters return by value.
    TheAnimator(self).SetIKPosition(goal, *position);
}

Quaternionf Animator_CUSTOM_GetIKRotation(MonoObject* self, int goal)
{
    return TheAnimator(self).GetIKRotation(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKRotation(MonoObject* self, int goal, const Quaternionf* rotation)
{
    TheAnimator(self).SetIKRotation(goal, *rotation);
}

float Animator_CUSTOM_GetIKPositionWeight(MonoObject* self, int goal)
{
    return TheAnimator(self).GetIKPositionWeight(goal);
}

void Animator_CUSTOM_SetIKPositionWeight(MonoObject* self, int goal, float weight)
{
    // Position and rotation have weights of their own, so setting one leaves the other to its own
    // call.
    TheAnimator(self).SetIKPositionWeight(goal, weight);
}

float Animator_CUSTOM_GetIKRotationWeight(MonoObject* self, int goal)
{
    return TheAnimator(self).GetIKRotationWeight(goal);
}

void Animator_CUSTOM_SetIKRotationWeight(MonoObject* self, int goal, float weight)
{
    TheAnimator(self).SetIKRotationWeight(goal, weight);
}

void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition(MonoObject* self, const Vector3f* position)
{
    TheAnimator(self).SetLookAtPosition(*position);
}

// All five numbers are floats, so swapping two of them would compile without complaint; their
// order must follow the managed declaration.
void Animator_CUSTOM_SetLookAtWeight(MonoObject* self, float weight, float bodyWeight, float headWeight, float eyesWeight,
                                     float clampWeight)
{
    TheAnimator(self).SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

MonoString* Animator_CUSTOM_GetLayerName(MonoObject* self, int layer)
{
    // The local string keeps the characters alive until the managed string has been made from
    // them.
    const std::string name = TheAnimator(self).GetLayerName(layer);
    return ScriptingStringNew(name.c_str());
}

float Animator_CUSTOM_GetLayerWeight(MonoObject* self, int layer)
{
    return TheAnimator(self).GetLayerWeight(layer);
}

void Animator_CUSTOM_SetLayerWeight(MonoObject* self, int layer, float weight)
{
    // The weight is not limited to 0 to 1 here.
    TheAnimator(self).SetLayerWeight(layer, weight);
}

// An invalid layer, or an Animator without that state, answers all zeros.
AnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(MonoObject* self, int layer)
{
    return TheAnimator(self).GetCurrentAnimatorStateInfo(layer);
}

AnimatorStateInfo Animator_CUSTOM_GetNextAnimatorStateInfo(MonoObject* self, int layer)
{
    // Like the current state's info, this struct is returned by value, so the native
    // AnimatorStateInfo and the managed struct must agree field by field.
    return TheAnimator(self).GetNextAnimatorStateInfo(layer);
}

AnimatorTransitionInfo Animator_CUSTOM_GetAnimatorTransitionInfo(MonoObject* self, int layer)
{
    // A separate struct from the state infos, with the same need to match its managed layout.
    return TheAnimator(self).GetAnimatorTransitionInfo(layer);
}

// The managed AnimationInfo: the clip's wrapper (stored through the collector's barrier), then the weight.
MonoArray* ClipStatesToScriptingArray(const std::vector<AnimationInfo>& clips)
{
    // The elements are structs stored inside the array, not references to objects, which is why
    // the code below computes addresses itself.
    MonoClass* infoClass = GetMonoManager().GetCommonClasses().animationInfo;
    // Mono hands the array out zeroed. With no clips it has length 0, so the script gets an empty
    // array, not null.
    MonoArray* array = mono_array_new(mono_domain_get(), infoClass, clips.size());
    // The step comes from Mono because the managed element is not laid out like the native
    // AnimationInfo. With 8-byte pointers a reference and a float take 12 bytes, padded to 16, so
    // the third element begins at byte 32.
    const int elementSize = mono_class_array_element_size(infoClass);
    char* element = static_cast<char*>(GetScriptingArrayStart(array));
    for (const AnimationInfo& info : clips)
    {
        // The reference is the element's first field, so the element's address is also the
        // reference's. A plain store would skip the barrier, and a generational collector could
        // then miss that the array refers to the wrapper.
        mono_gc_wbarrier_set_arrayref(array, element,
                                      StoredReferenceToScriptingObject(info.clip, "m_AnimationClips"));
        // The weight lies right behind the reference, at byte 8 with 8-byte pointers. It is not a
        // reference, so plain copying is enough and no barrier is needed.
        std::memcpy(element + sizeof(MonoObject*), &info.weight, sizeof(float));
        // Advances by Mono's element size, not by the 12 bytes written, so that any padding is
        // stepped over.
        element += elementSize;
    }
    return array;
}

// Shared by the current and the next variant, which differ only in the flag.
MonoArray* ClipStateArray(MonoObject* self, int layer, bool next)
{
    std::vector<AnimationInfo> clips;
    // The Animator fills the vector and the conversion runs afterwards, so no managed memory is
    // allocated while the engine collects its clips. If the vector stays empty, the result is an
    // empty array.
    TheAnimator(self).GetAnimationClipState(layer, next, clips);
    return ClipStatesToScriptingArray(clips);
}

MonoArray* Animator_CUSTOM_GetCurrentAnimationClipState(MonoObject* self, int layer)
{
    return ClipStateArray(self, layer, false);
}

MonoArray* Animator_CUSTOM_GetNextAnimationClipState(MonoObject* self, int layer)
{
    return ClipStateArray(self, layer, true);
}

ScriptingBool Animator_CUSTOM_IsInTransition(MonoObject* self, int layer)
{
    return TheAnimator(self).IsInTransition(layer);
}

void Animator_CUSTOM_ForceStateNormalizedTime(MonoObject* self, float normalizedTime)
{
    // Takes no layer, unlike its neighbours; which state is moved is the Animator's decision.
    TheAnimator(self).ForceStateNormalizedTime(normalizedTime);
}

MonoObject* Animator_CUSTOM_GetBoneTransform(MonoObject* self, int humanBone)
{
    // The bone is passed as a number without a range check here.
    return ObjectToScriptingObject(TheAnimator(self).GetBoneTransform(humanBone));
}

// The transform is resolved first: a missing one raises.
ScriptingBool Animator_CUSTOM_IsControlled(MonoObject* self, MonoObject* transform)
{
    // ResolveSelf is normally for receivers; used on an argument it makes a missing transform
    // raise in the same way. If both are missing, the transform is the one reported.
    const Transform& resolved = ResolveSelf<Transform>(transform);
    return TheAnimator(self).IsControlled(resolved);
}

// ==== parameters ===============================================================================================
// Each resolves the Animator first (a missing one raises before any engine call), then hashes the name and
// reports the engine's code. Getters answer what the engine wrote into a zero value (the quaternion's is
// left all zero, as the engine writes it only on success).

template <class Value> Value ZeroParameter()
{
    // Gives 0.0f, false or 0 for the scalar types. The getters start from it because the engine's
    // getter may refuse and leave the value untouched.
    return Value(0);
}

// Vectors take their zero from the named constant instead of the generic Value(0).
template <> Vector3f ZeroParameter<Vector3f>()
{
    return Vector3f::zero;
}

// All zeros is not the identity rotation, which would be (0, 0, 0, 1). A script that asked for a
// missing parameter therefore gets a value no real rotation has, and must not use it as one.
template <> Quaternionf ZeroParameter<Quaternionf>()
{
    return Quaternionf(0, 0, 0, 0);
}

// Value is the engine's type, Result what the script receives, and Get the Animator method, fixed
// at compile time. Each combination becomes an ordinary function whose address fits the table: for
// bools, Value is bool and Result is ScriptingBool.
template <class Value, class Result, int (Animator::*Get)(UInt32, Value&) const>
Result GetParameterByName(MonoObject* self, MonoString* name)
{
    Animator& animator = TheAnimator(self);
    // Must be set before the call below, because it is also the answer when the access is refused.
    Value value = ZeroParameter<Value>();
    // The getter runs while the arguments are evaluated, so the value is filled in before the
    // report. A refusal is only reported; execution goes on and the script still gets a value.
    ReportByName(animator, (animator.*Get)(UInt32(AnimatorStringToHash(name)), value), name);
    // Converts to the managed type; an engine bool becomes 1 or 0.
    return Result(value);
}

// Same steps without hashing, for scripts that keep the id from StringToHash and want to avoid
// hashing the name on each access.
template <class Value, class Result, int (Animator::*Get)(UInt32, Value&) const>
Result GetParameterByHash(MonoObject* self, int id)
{
    Animator& animator = TheAnimator(self);
    Value value = ZeroParameter<Value>();
    // The cast restores the unsigned hash: an id of -2 looks up 0xFFFFFFFE. An id that matches no
    // parameter is reported by its number.
    ReportByHash(animator, (animator.*Get)(UInt32(id), value), id);
    return Result(value);
}

// A managed bool arrives as a byte; its conversion to the engine's bool is "not zero".
template <class Scripted, class Value, int (Animator::*Set)(UInt32, Value)>
void SetParameterByName(MonoObject* self, MonoString* name, Scripted value)
{
    Animator& animator = TheAnimator(self);
    // The script's value is converted to Value as it is passed, so for bools a byte of 2 arrives
    // as true and 0 as false. The name is used twice: hashed for the lookup, and as text if the
    // access is refused.
    ReportByName(animator, (animator.*Set)(UInt32(AnimatorStringToHash(name)), value), name);
}

// The template arguments match those of the name variant, so each parameter type needs one line
// for each in the table.
template <class Scripted, class Value, int (Animator::*Set)(UInt32, Value)>
void SetParameterByHash(MonoObject* self, int id, Scripted value)
{
    Animator& animator = TheAnimator(self);
    ReportByHash(animator, (animator.*Set)(UInt32(id), value), id);
}

// Vectors and quaternions come by reference.
template <class Value, int (Animator::*Set)(UInt32, const Value&)>
void SetReferenceParameterByName(MonoObject* self, MonoString* name, const Value* value)
{
    Animator& animator = TheAnimator(self);
    // Set takes a const reference, so these types need a template of their own; the value is read
    // straight from the caller's variable.
    ReportByName(animator, (animator.*Set)(UInt32(AnimatorStringToHash(name)), *value), name);
}

template <class Value, int (Animator::*Set)(UInt32, const Value&)>
void SetReferenceParameterByHash(MonoObject* self, int id, const Value* value)
{
    Animator& animator = TheAnimator(self);
    // The hash variant differs only in the lookup key and in how a refusal is named.
    ReportByHash(animator, (animator.*Set)(UInt32(id), *value), id);
}

// Written out because the damping time and the elapsed time do not fit the setter templates. The
// sequence is the same: resolve, hash, set, report.
void Animator_CUSTOM_SetFloatStringDamp(MonoObject* self, MonoString* name, float value, float dampTime, float deltaTime)
{
    Animator& animator = TheAnimator(self);
    ReportByName(animator, animator.SetFloatDamp(UInt32(AnimatorStringToHash(name)), value, dampTime, deltaTime), name);
}

void Animator_CUSTOM_SetFloatIDDamp(MonoObject* self, int id, float value, float dampTime, float deltaTime)
{
    Animator& animator = TheAnimator(self);
    // Damping is left to the Animator; this binding only passes the target value and both times.
    ReportByHash(animator, animator.SetFloatDamp(UInt32(id), value, dampTime, deltaTime), id);
}

// Code 4 is the answer "yes"; 0 "no"; any other is a refusal, reported.
ScriptingBool Animator_CUSTOM_IsParameterControlledByCurveString(MonoObject* self, MonoString* name)
{
    Animator& animator = TheAnimator(self);
    // The code is kept in a variable because here one non-zero code is an answer, not an error.
    const int code = animator.IsParameterControlledByCurve(UInt32(AnimatorStringToHash(name)));
    // ReportByName treats every code except kParameterOK as a refusal, so without this test a
    // plain "yes" would be reported as an error.
    if (code != Animator::kParameterControlledByCurve)
        ReportByName(animator, code, name);
    // A refused access answers false, the same as "no"; only the report tells the two apart.
    return code == Animator::kParameterControlledByCurve;
}

ScriptingBool Animator_CUSTOM_IsParameterControlledByCurveID(MonoObject* self, int id)
{
    Animator& animator = TheAnimator(self);
    const int code = animator.IsParameterControlledByCurve(UInt32(id));
    // The same exception for the "yes" code as in the name variant; the two must change together.
    if (code != Animator::kParameterControlledByCurve)
        ReportByHash(animator, code, id);
    return code == Animator::kParameterControlledByCurve;
}

// ==== avatar ===================================================================================================

ScriptingBool Avatar_Get_isValid(MonoObject* self)
{
    // Avatar receivers are resolved directly with ResolveSelf; TheAnimator serves the Animator
    // alone.
    return ResolveSelf<Avatar>(self).IsValid();
}

ScriptingBool Avatar_Get_isHuman(MonoObject* self)
{
    const Avatar& avatar = ResolveSelf<Avatar>(self);
    // IsHuman is asked only once IsValid has said yes, so an invalid avatar answers false. The
    // order of the two tests matters.
    return avatar.IsValid() && avatar.IsHuman();
}

void Avatar_CUSTOM_SetMuscleMinMax(MonoObject* self, int muscle, float minimum, float maximum)
{
    // The limits are passed as given; this binding does not check that minimum is below maximum.
    ResolveSelf<Avatar>(self).SetMuscleMinMax(muscle, minimum, maximum);
}

void Avatar_CUSTOM_SetParameter(MonoObject* self, int parameter, float value)
{
    // The parameter is a plain number here and has nothing to do with the Animator's hashed
    // parameters.
    ResolveSelf<Avatar>(self).SetParameter(parameter, value);
}

// ==== the tables ===============================================================================================

const char* const kAnimatorBindingNames[] = {
    "ZeltaEngine.Animator::get_isHuman",
    "ZeltaEngine.Animator::get_deltaPosition",
    "ZeltaEngine.Animator::get_deltaRotation",
    "ZeltaEngine.Animator::get_humanScale",
    "ZeltaEngine.Animator::INTERNAL_get_rootPosition",
    "ZeltaEngine.Animator::INTERNAL_set_rootPosition",
    "ZeltaEngine.Animator::INTERNAL_get_rootRotation",
    "ZeltaEngine.Animator::INTERNAL_set_rootRotation",
    "ZeltaEngine.Animator::get_gravityWeight",
    "ZeltaEngine.Animator::INTERNAL_get_bodyPosition",
    "ZeltaEngine.Animator::INTERNAL_set_bodyPosition",
    "ZeltaEngine.Animator::INTERNAL_get_bodyRotation",
    "ZeltaEngine.Animator::INTERNAL_set_bodyRotation",
    "ZeltaEngine.Animator::get_stabilizeFeet",
    "ZeltaEngine.Animator::set_stabilizeFeet",
    "ZeltaEngine.Animator::get_feetPivotActive",
    "ZeltaEngine.Animator::set_feetPivotActive",
    "ZeltaEngine.Animator::get_pivotWeight",
    "ZeltaEngine.Animator::get_pivotPosition",
    "ZeltaEngine.Animator::get_layersAffectMassCenter",
    "ZeltaEngine.Animator::set_layersAffectMassCenter",
    "ZeltaEngine.Animator::get_leftFeetBottomHeight",
    "ZeltaEngine.Animator::get_rightFeetBottomHeight",
    "ZeltaEngine.Animator::get_applyRootMotion",
    "ZeltaEngine.Animator::set_applyRootMotion",
    "ZeltaEngine.Animator::get_animatePhysics",
    "ZeltaEngine.Animator::set_animatePhysics",
    "ZeltaEngine.Animator::get_speed",
    "ZeltaEngine.Animator::set_speed",
    "ZeltaEngine.Animator::get_layerCount",
    "ZeltaEngine.Animator::get_cullingMode",
    "ZeltaEngine.Animator::set_cullingMode",
    "ZeltaEngine.Animator::GetIKPosition",
    "ZeltaEngine.Animator::INTERNAL_CALL_SetIKPosition",
    "ZeltaEngine.Animator::GetIKRotation",
    "ZeltaEngine.Animator::INTERNAL_CALL_SetIKRotation",
    "ZeltaEngine.Animator::GetIKPositionWeight",
    "ZeltaEngine.Animator::SetIKPositionWeight",
    "ZeltaEngine.Animator::GetIKRotationWeight",
    "ZeltaEngine.Animator::SetIKRotationWeight",
    "ZeltaEngine.Animator::INTERNAL_CALL_SetLookAtPosition",
    "ZeltaEngine.Animator::SetLookAtWeight",
    "ZeltaEngine.Animator::GetLayerName",
    "ZeltaEngine.Animator::GetLayerWeight",
    "ZeltaEngine.Animator::SetLayerWeight",
    "ZeltaEngine.Animator::GetCurrentAnimatorStateInfo",
    "ZeltaEngine.Animator::GetNextAnimatorStateInfo",
    "ZeltaEngine.Animator::GetAnimatorTransitionInfo",
    "ZeltaEngine.Animator::GetCurrentAnimationClipState",
    "ZeltaEngine.Animator::GetNextAnimationClipState",
    "ZeltaEngine.Animator::IsInTransition",
    "ZeltaEngine.Animator::ForceStateNormalizedTime",
    "ZeltaEngine.Animator::GetBoneTransform",
    "ZeltaEngine.Animator::IsControlled",
    "ZeltaEngine.Animator::INTERNAL_CALL_MatchTarget",
    "ZeltaEngine.Animator::InterruptMatchTarget",
    "ZeltaEngine.Animator::get_isMatchingTarget",
    "ZeltaEngine.Animator::SetTarget",
    "ZeltaEngine.Animator::get_targetPosition",
    "ZeltaEngine.Animator::get_targetRotation",
    "ZeltaEngine.Animator::StartRecording",
    "ZeltaEngine.Animator::StopRecording",
    "ZeltaEngine.Animator::StopPlayback",
    "ZeltaEngine.Animator::StartPlayback",
    "ZeltaEngine.Animator::get_playbackTime",
    "ZeltaEngine.Animator::set_playbackTime",
    "ZeltaEngine.Animator::get_recorderStartTime",
    "ZeltaEngine.Animator::set_recorderStartTime",
    "ZeltaEngine.Animator::get_recorderStopTime",
    "ZeltaEngine.Animator::set_recorderStopTime",
    "ZeltaEngine.Animator::get_runtimeAnimatorController",
    "ZeltaEngine.Animator::set_runtimeAnimatorController",
    "ZeltaEngine.Animator::get_avatar",
    "ZeltaEngine.Animator::set_avatar",
    "ZeltaEngine.Animator::get_isInManagerList",
    "ZeltaEngine.Animator::get_logWarnings",
    "ZeltaEngine.Animator::set_logWarnings",
    "ZeltaEngine.Animator::StringToHash",
    "ZeltaEngine.Animator::SetFloatString",
    "ZeltaEngine.Animator::SetFloatID",
    "ZeltaEngine.Animator::SetFloatStringDamp",
    "ZeltaEngine.Animator::SetFloatIDDamp",
    "ZeltaEngine.Animator::GetFloatString",
    "ZeltaEngine.Animator::GetFloatID",
    "ZeltaEngine.Animator::SetBoolString",
    "ZeltaEngine.Animator::SetBoolID",
    "ZeltaEngine.Animator::GetBoolString",
    "ZeltaEngine.Animator::GetBoolID",
    "ZeltaEngine.Animator::SetIntegerString",
    "ZeltaEngine.Animator::SetIntegerID",
    "ZeltaEngine.Animator::GetIntegerString",
    "ZeltaEngine.Animator::GetIntegerID",
    "ZeltaEngine.Animator::INTERNAL_CALL_SetVectorString",
    "ZeltaEngine.Animator::INTERNAL_CALL_SetVectorID",
    "ZeltaEngine.Animator::GetVectorString",
    "ZeltaEngine.Animator::GetVectorID",
    "ZeltaEngine.Animator::INTERNAL_CALL_SetQuaternionString",
    "ZeltaEngine.Animator::INTERNAL_CALL_SetQuaternionID",
    "ZeltaEngine.Animator::GetQuaternionString",
    "ZeltaEngine.Animator::GetQuaternionID",
    "ZeltaEngine.Animator::IsParameterControlledByCurveString",
    "ZeltaEngine.Animator::IsParameterControlledByCurveID",
    nullptr,
};

// Paired by position with the names above. The template entries carry a second pair of parentheses
// because the preprocessor would otherwise split the macro's argument at the commas between
// template arguments. StopRecording stands twice in a row, for StopRecording and StopPlayback, and
// both recorder time setters share one function; removing an apparent duplicate would shift each
// entry after it.
const void* const kAnimatorBindingFunctions[] = {
    BINDING_FUNCTION(Animator_Get_isHuman),
    BINDING_FUNCTION(Animator_Get_deltaPosition),
    BINDING_FUNCTION(Animator_Get_deltaRotation),
    BINDING_FUNCTION(Animator_Get_humanScale),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_get_rootPosition),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_set_rootPosition),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_get_rootRotation),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_set_rootRotation),
    BINDING_FUNCTION(Animator_Get_gravityWeight),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_get_bodyPosition),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_set_bodyPosition),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_get_bodyRotation),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_set_bodyRotation),
    BINDING_FUNCTION(Animator_Get_stabilizeFeet),
    BINDING_FUNCTION(Animator_Set_stabilizeFeet),
    BINDING_FUNCTION(Animator_Get_feetPivotActive),
    BINDING_FUNCTION(Animator_Set_feetPivotActive),
    BINDING_FUNCTION(Animator_Get_pivotWeight),
    BINDING_FUNCTION(Animator_Get_pivotPosition),
    BINDING_FUNCTION(Animator_Get_layersAffectMassCenter),
    BINDING_FUNCTION(Animator_Set_layersAffectMassCenter),
    BINDING_FUNCTION(Animator_Get_leftFeetBottomHeight),
    BINDING_FUNCTION(Animator_Get_rightFeetBottomHeight),
    BINDING_FUNCTION(Animator_Get_applyRootMotion),
    BINDING_FUNCTION(Animator_Set_applyRootMotion),
    BINDING_FUNCTION(Animator_Get_animatePhysics),
    BINDING_FUNCTION(Animator_Set_animatePhysics),
    BINDING_FUNCTION(Animator_Get_speed),
    BINDING_FUNCTION(Animator_Set_speed),
    BINDING_FUNCTION(Animator_Get_layerCount),
    BINDING_FUNCTION(Animator_Get_cullingMode),
    BINDING_FUNCTION(Animator_Set_cullingMode),
    BINDING_FUNCTION(Animator_CUSTOM_GetIKPosition),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_CALL_SetIKPosition),
    BINDING_FUNCTION(Animator_CUSTOM_GetIKRotation),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_CALL_SetIKRotation),
    BINDING_FUNCTION(Animator_CUSTOM_GetIKPositionWeight),
    BINDING_FUNCTION(Animator_CUSTOM_SetIKPositionWeight),
    BINDING_FUNCTION(Animator_CUSTOM_GetIKRotationWeight),
    BINDING_FUNCTION(Animator_CUSTOM_SetIKRotationWeight),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition),
    BINDING_FUNCTION(Animator_CUSTOM_SetLookAtWeight),
    BINDING_FUNCTION(Animator_CUSTOM_GetLayerName),
    BINDING_FUNCTION(Animator_CUSTOM_GetLayerWeight),
    BINDING_FUNCTION(Animator_CUSTOM_SetLayerWeight),
    BINDING_FUNCTION(Animator_CUSTOM_GetCurrentAnimatorStateInfo),
    BINDING_FUNCTION(Animator_CUSTOM_GetNextAnimatorStateInfo),
    BINDING_FUNCTION(Animator_CUSTOM_GetAnimatorTransitionInfo),
    BINDING_FUNCTION(Animator_CUSTOM_GetCurrentAnimationClipState),
    BINDING_FUNCTION(Animator_CUSTOM_GetNextAnimationClipState),
    BINDING_FUNCTION(Animator_CUSTOM_IsInTransition),
    BINDING_FUNCTION(Animator_CUSTOM_ForceStateNormalizedTime),
    BINDING_FUNCTION(Animator_CUSTOM_GetBoneTransform),
    BINDING_FUNCTION(Animator_CUSTOM_IsControlled),
    BINDING_FUNCTION(Animator_CUSTOM_INTERNAL_CALL_MatchTarget),
    BINDING_FUNCTION(Animator_CUSTOM_InterruptMatchTarget),
    BINDING_FUNCTION(Animator_Get_isMatchingTarget),
    BINDING_FUNCTION(Animator_CUSTOM_SetTarget),
    BINDING_FUNCTION(Animator_Get_targetPosition),
    BINDING_FUNCTION(Animator_Get_targetRotation),
    BINDING_FUNCTION(Animator_CUSTOM_StartRecording),
    BINDING_FUNCTION(Animator_CUSTOM_StopRecording),
    BINDING_FUNCTION(Animator_CUSTOM_StopRecording),
    BINDING_FUNCTION(Animator_CUSTOM_StartPlayback),
    BINDING_FUNCTION(Animator_Get_playbackTime),
    BINDING_FUNCTION(Animator_Set_playbackTime),
    BINDING_FUNCTION(Animator_Get_recorderStartTime),
    BINDING_FUNCTION(Animator_Set_recorderTime),
    BINDING_FUNCTION(Animator_Get_recorderStopTime),
    BINDING_FUNCTION(Animator_Set_recorderTime),
    BINDING_FUNCTION(Animator_Get_runtimeAnimatorController),
    BINDING_FUNCTION(Animator_Set_runtimeAnimatorController),
    BINDING_FUNCTION(Animator_Get_avatar),
    BINDING_FUNCTION(Animator_Set_avatar),
    BINDING_FUNCTION(Animator_Get_isInManagerList),
    BINDING_FUNCTION(Animator_Get_logWarnings),
    BINDING_FUNCTION(Animator_Set_logWarnings),
    BINDING_FUNCTION(Animator_CUSTOM_StringToHash),
    BINDING_FUNCTION((SetParameterByName<float, float, &Animator::SetFloat>)),
    BINDING_FUNCTION((SetParameterByHash<float, float, &Animator::SetFloat>)),
    BINDING_FUNCTION(Animator_CUSTOM_SetFloatStringDamp),
    BINDING_FUNCTION(Animator_CUSTOM_SetFloatIDDamp),
    BINDING_FUNCTION((GetParameterByName<float, float, &Animator::GetFloat>)),
    BINDING_FUNCTION((GetParameterByHash<float, float, &Animator::GetFloat>)),
    BINDING_FUNCTION((SetParameterByName<ScriptingBool, bool, &Animator::SetBool>)),
    BINDING_FUNCTION((SetParameterByHash<ScriptingBool, bool, &Animator::SetBool>)),
    BINDING_FUNCTION((GetParameterByName<bool, ScriptingBool, &Animator::GetBool>)),
    BINDING_FUNCTION((GetParameterByHash<bool, ScriptingBool, &Animator::GetBool>)),
    BINDING_FUNCTION((SetParameterByName<int, SInt32, &Animator::SetInteger>)),
    BINDING_FUNCTION((SetParameterByHash<int, SInt32, &Animator::SetInteger>)),
    BINDING_FUNCTION((GetParameterByName<SInt32, int, &Animator::GetInteger>)),
    BINDING_FUNCTION((GetParameterByHash<SInt32, int, &Animator::GetInteger>)),
    BINDING_FUNCTION((SetReferenceParameterByName<Vector3f, &Animator::SetVector>)),
    BINDING_FUNCTION((SetReferenceParameterByHash<Vector3f, &Animator::SetVector>)),
    BINDING_FUNCTION((GetParameterByName<Vector3f, Vector3f, &Animator::GetVector>)),
    BINDING_FUNCTION((GetParameterByHash<Vector3f, Vector3f, &Animator::GetVector>)),
    BINDING_FUNCTION((SetReferenceParameterByName<Quaternionf, &Animator::SetQuaternion>)),
    BINDING_FUNCTION((SetReferenceParameterByHash<Quaternionf, &Animator::SetQuaternion>)),
    BINDING_FUNCTION((GetParameterByName<Quaternionf, Quaternionf, &Animator::GetQuaternion>)),
    BINDING_FUNCTION((GetParameterByHash<Quaternionf, Quaternionf, &Animator::GetQuaternion>)),
    BINDING_FUNCTION(Animator_CUSTOM_IsParameterControlledByCurveString),
    BINDING_FUNCTION(Animator_CUSTOM_IsParameterControlledByCurveID),
    nullptr,
};
// With tables this long a forgotten line is the likely mistake, and this stops it at compile time.
// Swapped lines pass unnoticed, so a new binding should go at the same place in both.
static_assert(std::size(kAnimatorBindingNames) == std::size(kAnimatorBindingFunctions));

// A table of its own, because the Avatar bindings are registered by a separate call from the
// Animator's.
const char* const kAvatarBindingNames[] = {
    "ZeltaEngine.Avatar::get_isValid",
    "ZeltaEngine.Avatar::get_isHuman",
    "ZeltaEngine.Avatar::SetMuscleMinMax",
    "ZeltaEngine.Avatar::SetParameter",
    nullptr,
};

// The same order as the four names above, with a null at the end of each table.
const void* const kAvatarBindingFunctions[] = {
    BINDING_FUNCTION(Avatar_Get_isValid),
    BINDING_FUNCTION(Avatar_Get_isHuman),
    BINDING_FUNCTION(Avatar_CUSTOM_SetMuscleMinMax),
    BINDING_FUNCTION(Avatar_CUSTOM_SetParameter),
    nullptr,
};
// Checks that both Avatar tables have the same length, here four bindings and the null.
static_assert(std::size(kAvatarBindingNames) == std::size(kAvatarBindingFunctions));
} // namespace

// Called by Export_ZeltaEngineAnimator. It registers the Animator table only; the Avatar methods
// are not available until the other function has run.
void RegisterAnimatorBindings()
{
    RegisterInternalCallTable(kAnimatorBindingNames, kAnimatorBindingFunctions);
}

// Called by Export_ZeltaEngineAvatar, so the Avatar bindings can be registered at a different
// point from the Animator's.
void RegisterAvatarBindings()
{
    RegisterInternalCallTable(kAvatarBindingNames, kAvatarBindingFunctions);
}
