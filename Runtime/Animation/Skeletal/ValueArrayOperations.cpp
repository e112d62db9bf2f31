/*
 * Finds named values by identifier, copies values between arrays, and blends float curve values
 * into a controller's parameters. Two numberings run through it: the position of an entry in its
 * ValueArrayConstant indexes flags and parameter weights, while the entry's m_Index is the slot in
 * the array of its type. The clip functions fill a layer's values and one weight per parameter;
 * the override and additive blends accept weights in that form and mix a source into a
 * destination.
 */
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"

#include <algorithm>

namespace
{
// Copies as many values as both arrays have: 5 into 3 copies 3, and 3 into 5 leaves the last 2 as
// they were. With nothing to copy, the pointers are not fetched at all.
template <class T> void CopyPrefix(UInt32 sourceCount, const OffsetPtr<T>& source, UInt32 destinationCount, OffsetPtr<T>& destination)
{
    const UInt32 count = std::min(sourceCount, destinationCount);
    if (count != 0)
        std::copy(source.Get(), source.Get() + count, destination.Get());
}

bool InFloats(const ValueArray& values, UInt32 index)
{
    return index < values.m_FloatCount;
}

// The float parameters the curve blending touches, with their slot: `visit(parameter, slot)`.
template <class F> void ForEachCurveParameter(const ValueArrayConstant& constant, const bool* flags, F visit)
{
    for (UInt32 i = 0; i < constant.m_Count; ++i)
    {
        const ValueConstant& value = constant.m_ValueArray[i];
        // Null flags select every float parameter.
        if (value.m_Type == kFloatType && (flags == nullptr || flags[i]))
            visit(i, value.m_Index);
    }
}

// Copies the value of `type` from one slot to another when both exist.
void CopyValue(UInt32 type, const ValueArray& source, UInt32 from, ValueArray& destination, UInt32 to)
{
    switch (type)
    {
    case kBoolType:
        if (from < source.m_BoolCount && to < destination.m_BoolCount)
            destination.m_BoolValues[to] = source.m_BoolValues[from];
        break;
    case kIntType:
        if (from < source.m_IntCount && to < destination.m_IntCount)
            destination.m_IntValues[to] = source.m_IntValues[from];
        break;
    case kFloatType:
        if (from < source.m_FloatCount && to < destination.m_FloatCount)
            destination.m_FloatValues[to] = source.m_FloatValues[from];
        break;
    case kVectorType:
        if (from < source.m_VectorCount && to < destination.m_VectorCount)
            destination.m_VectorValues[to] = source.m_VectorValues[from];
        break;
    // Types without a slot array, such as kUnstoredType, copy nothing.
    default: break;
    }
}
} // namespace

// Returns the entry's position, not its slot. The first match wins when an identifier occurs
// twice, and a null constant gives -1.
int FindValueIndex(const ValueArrayConstant* constant, UInt32 id)
{
    if (constant == nullptr)
        return -1;
    for (UInt32 i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return int(i);
    return -1;
}

// Remembers results by identifier alone, so a memo must be used with one constant only and not
// outlive a change to it. Misses are remembered too, as -1, which spares the full search for
// values a clip lacks.
int FindValueIndex(const ValueArrayConstant* constant, UInt32 id, ValueIndexMemo* memo)
{
    if (memo == nullptr || constant == nullptr)
        return FindValueIndex(constant, id);
    for (UInt32 i = 0; i < memo->m_Count; ++i)
        if (memo->m_IDs[i] == id)
            return memo->m_Indices[i];
    const int index = FindValueIndex(constant, id);
    // Once the memo is full, further identifiers are searched for on each call, with the same
    // result.
    if (memo->m_Count < ValueIndexMemo::kCapacity)
    {
        memo->m_IDs[memo->m_Count] = id;
        memo->m_Indices[memo->m_Count++] = index;
    }
    return index;
}

// Copies slot by slot without looking at names, so the two arrays should share a layout.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_BoolCount, source.m_BoolValues, destination.m_BoolCount, destination.m_BoolValues);
    CopyPrefix(source.m_IntCount, source.m_IntValues, destination.m_IntCount, destination.m_IntValues);
    CopyPrefix(source.m_FloatCount, source.m_FloatValues, destination.m_FloatCount, destination.m_FloatValues);
    CopyPrefix(source.m_VectorCount, source.m_VectorValues, destination.m_VectorCount, destination.m_VectorValues);
}

void ResetCurveParameters(ValueArray& values, const ValueArrayConstant& constant, const ValueArray& defaults, const bool* flags)
{
    for (UInt32 i = 0; i < constant.m_Count; ++i)
    {
        // The float slot whatever the type: a slot beyond the float arrays has nothing to reset.
        const UInt32 slot = constant.m_ValueArray[i].m_Index;
        // Unlike in the blends, flags must not be null here.
        if (flags[i] && InFloats(values, slot) && InFloats(defaults, slot))
            values.m_FloatValues[slot] = defaults.m_FloatValues[slot];
    }
}

void BlendParametersOverride(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                             float weight, const float* parameterWeights, const bool* flags)
{
    ForEachCurveParameter(constant, flags, [&](UInt32 parameter, UInt32 slot) {
        // With a weight of 0.5 and a parameter weight of 0.5, f is 0.25, so a destination of 2 and
        // a source of 10 give 1.5 + 2.5 = 4. A parameter weight of 0 keeps the destination.
        const float f = parameterWeights != nullptr ? weight * parameterWeights[parameter] : weight;
        // The slot is not checked against the counts, so both arrays must be laid out for this
        // constant.
        destination.m_FloatValues[slot] = (1 - f) * destination.m_FloatValues[slot] + f * source.m_FloatValues[slot];
    });
}

void BlendParametersAdditive(const ValueArrayConstant& constant, ValueArray& destination, const ValueArray& source,
                             float weight, const float* parameterWeights, const bool* flags)
{
    ForEachCurveParameter(constant, flags, [&](UInt32 parameter, UInt32 slot) {
        const float w = parameterWeights != nullptr ? parameterWeights[parameter] : 1.0f;
        // Adds without fading the destination: 2 plus half of 10 gives 7.
        destination.m_FloatValues[slot] += w * (weight * source.m_FloatValues[slot]);
    });
}

void CopyClipValuesToParameters(const ValueArray& clipValues, const ValueArrayConstant& clipConstant, const SInt32* indices,
                                UInt32 count, const ValueArrayConstant& controllerConstant, ValueArray& layerValues,
                                float* parameterWeights)
{
    // Cleared first, so a parameter that no curve reaches keeps weight 0 and a later blend leaves
    // it alone.
    std::fill(parameterWeights, parameterWeights + controllerConstant.m_Count, 0.0f);
    for (UInt32 k = 0; k < count; ++k)
    {
        // A negative index turns into a huge unsigned number, so the range check below skips it as
        // well. Without indices the first count curves are taken in order.
        const UInt32 c = indices != nullptr ? UInt32(indices[k]) : k;
        if (c >= clipConstant.m_Count)
            continue;
        const ValueConstant& curve = clipConstant.m_ValueArray[c];
        const int parameter = FindValueIndex(&controllerConstant, curve.m_ID);
        // Slots are numbered per type, so the types must agree before the slots are used.
        if (parameter < 0 || controllerConstant.m_ValueArray[parameter].m_Type != curve.m_Type)
            continue;
        CopyValue(curve.m_Type, clipValues, curve.m_Index, layerValues, controllerConstant.m_ValueArray[parameter].m_Index);
        parameterWeights[parameter] = 1;
    }
}

void BlendClipValuesToParameters(const ValueArrayConstant* const* clipConstants, const ValueArray* const* clipValues,
                                 const float* blendWeights, UInt32 clipCount, const ValueArrayConstant& controllerConstant,
                                 const ValueArray& defaults, ValueArray& layerValues, float* parameterWeights,
                                 ValueIndexMemo* const* memos)
{
    // Goes from the parameters to the clips, so each float parameter gets a value even if no clip
    // has a curve for it. Weights of the other types are left untouched.
    ForEachCurveParameter(controllerConstant, nullptr, [&](UInt32 parameter, UInt32 slot) {
        const UInt32 id = controllerConstant.m_ValueArray[parameter].m_ID;
        float value = 0, weightSum = 0;
        for (UInt32 i = 0; i < clipCount; ++i)
        {
            const int curve = FindValueIndex(clipConstants[i], id, memos != nullptr ? memos[i] : nullptr);
            // Slot 0 only stands in when there is no curve, to avoid reading entry -1; hasCurve
            // then keeps it from being used.
            const UInt32 clipSlot = curve < 0 ? 0 : clipConstants[i]->m_ValueArray[curve].m_Index;
            const bool hasCurve = curve >= 0 && clipSlot < clipValues[i]->m_FloatCount;
            // A clip without the curve adds the default at its own weight: weights 0.75 and 0.25
            // with a curve value of 4 and a default of 2 give 3.5.
            value += blendWeights[i] * (hasCurve ? clipValues[i]->m_FloatValues[clipSlot] : defaults.m_FloatValues[slot]);
            weightSum += blendWeights[i];
        }
        // The sum is not divided by the weights; their total is passed on instead. With no clips
        // both are 0.
        layerValues.m_FloatValues[slot] = value;
        parameterWeights[parameter] = weightSum;
    });
}
