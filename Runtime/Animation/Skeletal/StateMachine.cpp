/*
 * Advances one state machine by a frame: the current state's blend trees give weighted clips and a
 * new normalized time, transitions are tested against the span of time just covered, and a running
 * transition evaluates its destination as the right side. The memory carries state indices,
 * progress and per-state times from frame to frame, while the clips in the output are rebuilt. The
 * order matters: transition tests read the left side's fresh times, and a starting transition sets
 * the destination's time before that state is evaluated. A finished transition moves the right
 * side's result to the left.
 */
#include "Runtime/Animation/Skeletal/StateMachine.h"

#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Infinity serves both as a start time and as an increment: clamped it gives a blend factor of 1,
// and it passes the test for a progress of at least 1, after which CompleteTransition puts the
// progress back to 0.
constexpr float kCompleteAtOnce = std::numeric_limits<float>::infinity();

// The numbers are compared directly with m_ConditionMode in the machine's data, so changing one
// changes which test existing data selects.
enum ConditionMode : UInt32
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    // Not a parameter test: EvaluateTransition handles it before ParameterConditionHolds, whose
    // default case would fail it.
    kConditionExitTime = 5,
    kConditionEquals = 6,
    kConditionNotEqual = 7
};

// A float or integer parameter as a float; false for any other type.
bool NumericValue(const ValueConstant& parameter, const ValueArray& values, float& value)
{
    // The index is checked against the array of the parameter's own type. The value stays
    // unwritten when the result is false, so callers must test the result first.
    if (parameter.m_Type == kFloatType && parameter.m_Index < values.m_FloatCount)
        value = values.m_FloatValues[parameter.m_Index];
    else if (parameter.m_Type == kIntType && parameter.m_Index < values.m_IntCount)
        value = float(values.m_IntValues[parameter.m_Index]);
    else
        return false;
    return true;
}

// Modes 1, 2, 6 and 7 read the bool or integer slot of the parameter's index whatever its type; an
// index past that array fails the condition instead of reading beyond it.
bool ParameterConditionHolds(const ConditionConstant& condition, const ValueConstant& parameter, const ValueArray& values)
{
    const UInt32 index = parameter.m_Index;
    float value = 0;
    switch (condition.m_ConditionMode)
    {
    case kConditionIf: return index < values.m_BoolCount && values.m_BoolValues[index];
    case kConditionIfNot: return index < values.m_BoolCount && !values.m_BoolValues[index];
    // Both comparisons are strict: an integer 3 against a threshold of 3 is neither greater nor
    // less.
    case kConditionGreater: return NumericValue(parameter, values, value) && value > condition.m_EventThreshold;
    case kConditionLess: return NumericValue(parameter, values, value) && value < condition.m_EventThreshold;
    case kConditionEquals:
        // The integer is compared as a float, so a threshold of 2.5 equals no integer: mode 6 then
        // fails, and mode 7 holds for an index inside the array.
        return index < values.m_IntCount && float(values.m_IntValues[index]) == condition.m_EventThreshold;
    case kConditionNotEqual:
        return index < values.m_IntCount && float(values.m_IntValues[index]) != condition.m_EventThreshold;
    default: return false;
    }
}

// Resetting the counts is enough to empty a side, because new leaves are appended at the count and
// overwrite what the arrays still hold.
void ClearLeafCounts(StateOutput& side, UInt32 count)
{
    for (UInt32 k = 0; k < count; ++k)
        side.m_MotionSets[k].m_LeafCount = 0;
}

// The tree's parameters take the controller's float values of the same identifiers (0 when missing).
void FillTreeInput(const BlendTreeConstant& tree, ValueArray& treeValues, const ValueArrayConstant* parameters,
                   const ValueArray& values)
{
    if (tree.m_BlendEventArrayConstant.IsNull())
        return;
    const ValueArrayConstant& treeConstant = *tree.m_BlendEventArrayConstant;
    for (UInt32 j = 0; j < treeConstant.m_Count; ++j)
    {
        const ValueConstant& slot = treeConstant.m_ValueArray[j];
        if (slot.m_Type != kFloatType || slot.m_Index >= treeValues.m_FloatCount)
            continue;
        const int found = FindValueIndex(parameters, slot.m_ID);
        float value = 0;
        if (found >= 0)
        {
            const ValueConstant& parameter = parameters->m_ValueArray[found];
            if (parameter.m_Type == kFloatType && parameter.m_Index < values.m_FloatCount)
                value = values.m_FloatValues[parameter.m_Index];
        }
        // Written also when the parameter is missing or not a float, so the tree does not go on
        // with the value of an earlier frame.
        treeValues.m_FloatValues[slot.m_Index] = value;
    }
}

// How many of the any-state and of the current state's transitions may start this frame.
void TransitionsToExamine(const StateMachineMemory& memory, const TransitionConstant* running, UInt32 anyCount,
                          UInt32 stateCount, UInt32& anyLimit, UInt32& stateLimit)
{
    anyLimit = anyCount;
    stateLimit = stateCount;
    if (running == nullptr)
        return;
    if (running->m_Atomic)
        anyLimit = stateLimit = 0;
    else if (memory.m_TransitionId >= kAnyStateTransitionBase)
    {
        // A lower index has priority, and a running transition yields just to those ahead of it.
        // Id 20003 leaves any-state transitions 0 to 2 and none of the state's own; id 2 in the
        // state's list leaves the whole any-state list and the state's transitions 0 and 1. The
        // running transition is itself left out, so it cannot restart itself.
        anyLimit = std::min(anyCount, memory.m_TransitionId - kAnyStateTransitionBase);
        stateLimit = 0;
    }
    else
        stateLimit = std::min(stateCount, memory.m_TransitionId);
}

// The current state stays as it is. An interruption replaces the destination, the progress and the
// timing, and the blend goes on from the same left state.
void StartTransition(StateMachineMemory& memory, const TransitionConstant& transition, UInt32 id,
                     const TransitionResult& result, bool wasInTransition)
{
    memory.m_InTransition = true;
    memory.m_NextStateIndex = transition.m_DestinationState;
    memory.m_TransitionId = id;
    memory.m_TransitionDuration = result.m_Duration;
    memory.m_TransitionOffset = result.m_Offset;
    memory.m_TransitionTime = result.m_StartTime;
    // EvaluateState adds its step to this time when it evaluates the destination later in the same
    // frame. The destination index is used unchecked and must lie within the machine's states.
    memory.m_StateMemoryArray[transition.m_DestinationState]->m_PreviousTime = result.m_DestinationStartTime;
    memory.m_InInterruptedTransition = wasInTransition;
}

// Both sides must have been evaluated for this frame, since the right side's clips and times
// become those of the current state.
void CompleteTransition(StateMachineOutput& output, StateMachineMemory& memory)
{
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_TransitionTime = 0;
    memory.m_TransitionDuration = 0;
    memory.m_TransitionOffset = 0;
    memory.m_InTransition = false;
    memory.m_InInterruptedTransition = false;
    // Swapping the pointers hands the clips over without copying and keeps every array owned by
    // one side, which DestroyStateMachineOutput relies on. Both sides are created with equal
    // counts and capacities, so either set of arrays fits either side.
    std::swap(output.m_Left.m_MotionSets, output.m_Right.m_MotionSets);
    output.m_Left.m_NormalizedTime = output.m_Right.m_NormalizedTime;
    output.m_Left.m_PreviousNormalizedTime = output.m_Right.m_PreviousNormalizedTime;
    output.m_Left.m_IKOnFeet = output.m_Right.m_IKOnFeet;
    if (output.m_MotionSetCount != 0)
        output.m_Right.m_MotionSets[0].m_LeafCount = 0;
    output.m_BlendFactor = 0;
}
} // namespace

// Ids below the base index the state's own list, the others the any-state list: 20003 is any-state
// transition 3. An index past the end of its list gives null, which EvaluateStateMachine treats as
// no running transition.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& machine, const StateConstant& state,
                                                UInt32 transitionId)
{
    if (transitionId >= kAnyStateTransitionBase)
    {
        const UInt32 index = transitionId - kAnyStateTransitionBase;
        return index < machine.m_AnyStateTransitionConstantCount ? machine.m_AnyStateTransitionConstantArray[index].Get() : nullptr;
    }
    return transitionId < state.m_TransitionConstantCount ? state.m_TransitionConstantArray[transitionId].Get() : nullptr;
}

// Does not look at m_InTransition, and CompleteTransition leaves m_TransitionId as it was, so the
// answer describes a running transition only while m_InTransition is set.
bool IsCurrentTransitionAtomic(const StateMachineConstant& machine, const StateMachineMemory& memory)
{
    if (memory.m_CurrentStateIndex >= machine.m_StateConstantCount)
        return false;
    const TransitionConstant* transition =
        GetTransitionConstant(machine, *machine.m_StateConstantArray[memory.m_CurrentStateIndex], memory.m_TransitionId);
    return transition != nullptr && transition->m_Atomic;
}

// The conditions must all hold; the first that fails ends the test. The times in the result are to
// be used only when m_Fires is true.
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionResult& result,
                        const ValueArrayConstant* parameters)
{
    // A transition without conditions does not fire.
    result.m_Fires = transition.m_ConditionConstantCount != 0;
    result.m_StartTime = 0;
    result.m_DestinationStartTime = transition.m_TransitionOffset;
    result.m_Duration = transition.m_TransitionDuration;
    result.m_Offset = transition.m_TransitionOffset;

    // The fractions of the cycle; a time that wrapped past the cycle end is examined on both sides.
    const float a = std::fmod(input.m_PreviousTime, 1.0f);
    const float b = std::fmod(input.m_CurrentTime, 1.0f);
    // From 0.9 to 1.1 the fractions are a = 0.9 and b = 0.1, so lo = -0.1 and hi = 1.1. An exit
    // time of 0.05 lies in (lo, b] with an overshoot of 0.05, one of 0.95 in (a, hi] with 0.15.
    // Without a wrap both ranges are (a, b].
    const float lo = b < a ? a - 1 : a;
    const float hi = b < a ? b + 1 : b;
    for (UInt32 c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        const ConditionConstant& condition = *transition.m_ConditionConstantArray[c];
        // Cleared before each test, so that an early return reports failure even after earlier
        // conditions held.
        result.m_Fires = false;
        if (condition.m_ConditionMode == kConditionExitTime)
        {
            // The range excludes its start and includes its end, so an exit time reached exactly
            // in one frame does not match again in the next.
            const float e = condition.m_ExitTime;
            float overshoot;
            if (lo < e && e <= b)
                overshoot = b - e;
            else if (a < e && e <= hi)
                overshoot = hi - e;
            else
                return;
            // A zero duration completes the transition in the frame it starts (the overshoot of an
            // exit exactly reached included, which would otherwise be 0 / 0).
            result.m_StartTime = transition.m_TransitionDuration != 0 ? overshoot / transition.m_TransitionDuration : kCompleteAtOnce;
            // The overshoot is a fraction of the current state's cycle. With 0.1 and an offset of
            // 0.2 the destination starts at 0.3; with a transition duration of 0.25 the progress
            // starts at 0.4.
            result.m_DestinationStartTime = overshoot + transition.m_TransitionOffset;
        }
        else
        {
            const int found = FindValueIndex(parameters, condition.m_EventID);
            if (found < 0 || input.m_Values == nullptr ||
                !ParameterConditionHolds(condition, parameters->m_ValueArray[found], *input.m_Values))
                return;
        }
        result.m_Fires = true;
    }
}

// Appends to the output's motion sets, so their leaf counts must be cleared first, as
// EvaluateState does.
float EvaluateStateMotionSets(const StateConstant& state, StateOutput& output, StateWorkspace& workspace,
                              const ValueArrayConstant* parameters, const StateMachineInput& input, float weightScale)
{
    float duration = 0;
    for (UInt32 k = 0; k < state.m_MotionSetCount; ++k)
    {
        const SInt32 treeIndex = state.m_BlendTreeConstantIndexArray[k];
        // A negative index means no tree. A set skipped here keeps its leaf count, which is 0
        // after the clearing.
        if (treeIndex < 0 || UInt32(treeIndex) >= state.m_BlendTreeConstantCount ||
            state.m_BlendTreeConstantArray[treeIndex].IsNull() || workspace.m_BlendTreeOutputs[k] == nullptr)
            continue;
        const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[treeIndex];
        ValueArrayHolder& treeInput = *workspace.m_BlendTreeInputs[k];
        BlendTreeOutput& treeOutput = *workspace.m_BlendTreeOutputs[k];
        // Stands in for trees whose input holder has no values.
        static const ValueArray kNoValues;
        const ValueArray& treeValues = treeInput.m_Values != nullptr ? *treeInput.m_Values : kNoValues;
        if (treeInput.m_Values != nullptr && input.m_Values != nullptr)
            FillTreeInput(tree, *treeInput.m_Values, parameters, *input.m_Values);
        EvaluateBlendTree(tree, treeValues, treeOutput, *workspace.m_BlendTreeWorkspaces[k]);
        // The first motion set alone gives the state's length; it stays 0 when that set has no
        // tree.
        if (k == 0)
            duration = treeOutput.m_Duration;

        MotionSetOutput& set = output.m_MotionSets[k];
        const LeafInfoConstant& info = state.m_LeafInfoArray[k];
        UInt32 position = 0;
        for (UInt32 l = 0; l < treeOutput.m_Capacity; ++l)
        {
            const BlendTreeLeaf& leaf = treeOutput.m_Leaves[l];
            if (leaf.m_ClipID == kNoClip)
                break;
            // The entry is filled before the clip is looked up and counts only once the slot is
            // found, so a leaf without a slot leaves nothing behind.
            const UInt32 at = set.m_LeafCount;
            set.m_Weights[at] = leaf.m_Weight * weightScale;
            // The two reversals cancel out: a reversed leaf in a state of negative speed plays
            // forwards. Mirroring combines in the same way.
            set.m_Reverse[at] = leaf.m_Reverse != (state.m_Speed < 0);
            set.m_Mirror[at] = leaf.m_Mirror != state.m_Mirror;
            set.m_CycleOffsets[at] = leaf.m_CycleOffset + state.m_CycleOffset;
            // Leaves come in the order of the layer's clip table, so the search goes on from the last
            // found; a clip missing from the table ends it for this motion set.
            while (position < info.m_Count && info.m_IDArray[position] != leaf.m_ClipID)
                ++position;
            if (position < info.m_Count)
            {
                // With the table 7, 9, 12 and an offset of 5, clip 9 gets slot 6 and a following
                // clip 12 gets slot 7.
                set.m_ClipSlots[at] = info.m_IndexOffset + position;
                ++set.m_LeafCount;
                ++position;
            }
        }
    }
    return duration;
}

float EvaluateState(const ValueArrayConstant* parameters, const StateConstant& state, const StateMachineInput& input,
                    StateOutput& output, StateMemory& memory, StateWorkspace& workspace)
{
    ClearLeafCounts(output, state.m_MotionSetCount);
    output.m_IKOnFeet = state.m_IKOnFeet;
    const float duration = EvaluateStateMotionSets(state, output, workspace, parameters, input, 1);
    // Without a duration the state counts as one second long. A step of 0.1 s in a 2 s state is
    // 0.05 of a cycle.
    const float step = duration != 0 ? input.m_DeltaTime / duration : input.m_DeltaTime;
    if (input.m_ForceTime)
    {
        // The previous time is set one step back, so that exit times are tested over a frame's
        // span and not over the jump to the forced time.
        output.m_NormalizedTime = input.m_ForcedNormalizedTime;
        output.m_PreviousNormalizedTime = input.m_ForcedNormalizedTime - step;
    }
    else
    {
        // A negative speed reverses the clips, not the normalized time.
        output.m_NormalizedTime = std::fabs(state.m_Speed) * step + memory.m_PreviousTime;
        output.m_PreviousNormalizedTime = memory.m_PreviousTime;
    }
    // Kept unwrapped, so the time grows past 1 as the state loops.
    memory.m_PreviousTime = output.m_NormalizedTime;
    memory.m_Duration = duration;
    return duration;
}

void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    output.m_BlendFactor = 0;
    ClearLeafCounts(output.m_Left, output.m_MotionSetCount);
    ClearLeafCounts(output.m_Right, output.m_MotionSetCount);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.IsNull() ? nullptr : memory.m_MotionSetAutoWeightArray.Get();
    if (machine.m_StateConstantCount == 0)
    {
        std::fill(autoWeights, autoWeights + (autoWeights != nullptr ? memory.m_MotionSetCount : 0), 0.0f);
        return;
    }

    const ValueArrayConstant* parameters = workspace.m_Values;
    const UInt32 current = memory.m_CurrentStateIndex;
    // The current index is not checked against the state count and must be valid here.
    const StateConstant& state = *machine.m_StateConstantArray[current];
    const float duration = EvaluateState(parameters, state, input, output.m_Left, *memory.m_StateMemoryArray[current],
                                         *workspace.m_States[current]);

    // Read before the transition loops, because StartTransition sets the flag and the advance
    // below must know how the frame began.
    const bool wasInTransition = memory.m_InTransition;
    const TransitionConstant* running =
        wasInTransition ? GetTransitionConstant(machine, state, memory.m_TransitionId) : nullptr;
    for (UInt32 k = 0; k < memory.m_MotionSetCount; ++k)
        autoWeights[k] = output.m_Left.m_MotionSets[k].m_LeafCount != 0 ? 1.0f : 0.0f;

    // Any-state transitions first, then the state's own, each list in priority order.
    UInt32 anyLimit, stateLimit;
    TransitionsToExamine(memory, running, machine.m_AnyStateTransitionConstantCount, state.m_TransitionConstantCount,
                         anyLimit, stateLimit);
    const TransitionInput test{input.m_Values, output.m_Left.m_NormalizedTime, output.m_Left.m_PreviousNormalizedTime};
    TransitionResult result;
    bool fired = false;
    for (UInt32 i = 0; !fired && i < anyLimit; ++i)
    {
        const TransitionConstant& transition = *machine.m_AnyStateTransitionConstantArray[i];
        EvaluateTransition(transition, test, result, parameters);
        if ((fired = result.m_Fires))
            StartTransition(memory, transition, kAnyStateTransitionBase + i, result, wasInTransition);
    }
    for (UInt32 i = 0; !fired && i < stateLimit; ++i)
    {
        const TransitionConstant& transition = *state.m_TransitionConstantArray[i];
        EvaluateTransition(transition, test, result, parameters);
        if ((fired = result.m_Fires))
            StartTransition(memory, transition, i, result, wasInTransition);
    }

    if (!memory.m_InTransition)
        return;
    // A transition running at entry advances, also one that interrupted it this frame; one started
    // from idle keeps its start time for its first frame.
    if (wasInTransition)
    {
        // The transition's duration is a fraction of the current state's, so 0.25 of a 2 s state
        // spans 0.5 s, and a frame of 0.1 s adds 0.2 to the progress.
        const float span = memory.m_TransitionDuration * (duration != 0 ? duration : 1.0f);
        memory.m_TransitionTime += span != 0 ? input.m_DeltaTime / span : kCompleteAtOnce;
    }
    output.m_BlendFactor = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    const UInt32 next = memory.m_NextStateIndex;
    // The destination gets the same input, a forced time included.
    EvaluateState(parameters, *machine.m_StateConstantArray[next], input, output.m_Right,
                  *memory.m_StateMemoryArray[next], *workspace.m_States[next]);
    for (UInt32 k = 0; k < memory.m_MotionSetCount; ++k)
    {
        // A set produced by both sides keeps the weight 1 given above and one produced by neither
        // keeps 0. With a blend factor of 0.3, a set only on the right gets 0.3 and one only on
        // the left 0.7.
        const bool left = output.m_Left.m_MotionSets[k].m_LeafCount != 0;
        const bool right = output.m_Right.m_MotionSets[k].m_LeafCount != 0;
        if (right && !left)
            autoWeights[k] = output.m_BlendFactor;
        else if (left && !right)
            autoWeights[k] = 1 - output.m_BlendFactor;
    }
    // Done last, because the weights above need the sides as they were. At a factor of 1 they
    // already suit the completed state: 1 for the sets the destination produces, 0 for the rest.
    if (memory.m_TransitionTime >= 1)
        CompleteTransition(output, memory);
}
