#pragma once
// Finding values by identifier, copying and blending value arrays, and the curve-driven parameters:
// float parameters whose value comes from clip curves of the same name instead of from scripts.

#include "Runtime/Animation/Skeletal/ValueArray.h"

// The first value with the identifier; -1 when none (or no constant).
int FindValueIndex(const ValueArrayConstant* constant, UInt32 id);

// Where a few identifiers stand in one value constant, kept after their first search: a clip's binding
// is searched once for each parameter its layer blends instead of every frame.
struct ValueIndexMemo
{
    static constexpr UInt32 kCapacity = 8;
    UInt32 m_Count = 0;
    UInt32 m_IDs[kCapacity] = {};
    SInt32 m_Indices[kCapacity] = {};
};
// FindValueIndex, remembered in `memo` (null: searched every time); a memo serves one constant only.
int FindValueIndex(const ValueArrayConstant* constant, UInt32 id, ValueIndexMemo* memo);
// The common prefix of each of the four arrays.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// Each flagged parameter's float slot back to its default.
void ResetCurveParameters(ValueArray& values, const ValueArrayConstant& constant, const ValueArray& defaults,
                          const bool* flags);
// For flagged float parameters (all without flags): destination moves towards source by weight ×
// the parameter's weight (the weight alone without per-parameter weights).
void BlendParametersOverride(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                             float weight, const float* parameterWeights, const bool* flags);
// For the same parameters: destination += parameter weight × weight × source.
void BlendParametersAdditive(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                             float weight, const float* parameterWeights, const bool* flags);
// One clip's curve values to the parameters of the same identifier and type (weight 1 each; the
// others get weight 0). `indices` picks the clip values (the first `count` without it).
void CopyClipValuesToParameters(const ValueArray& clipValues, const ValueArrayConstant& clipConstant, const SInt32* indices,
                                UInt32 count, const ValueArrayConstant& controllerConstant, ValueArray& layerValues,
                                float* parameterWeights);
// Several clips' curve values blended into the float parameters: a clip without the curve gives the
// parameter's default; the parameter's weight is the sum of the blend weights.
// `memos` (or null) holds a memo of each clip's constant, or null.
void BlendClipValuesToParameters(const ValueArrayConstant* const* clipConstants, const ValueArray* const* clipValues,
                                 const float* blendWeights, UInt32 clipCount, const ValueArrayConstant& controllerConstant,
                                 const ValueArray& defaults, ValueArray& layerValues, float* parameterWeights,
                                 ValueIndexMemo* const* memos = nullptr);
