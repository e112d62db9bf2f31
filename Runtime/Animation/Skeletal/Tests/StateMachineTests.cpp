// State machines: conditions by mode, exit times across cycle ends, transitions starting, advancing,
// completing and interrupting one another (state, any-state, atomic), zero durations, the weighted
// clips each side gives its motion sets, and the records built through the runtime allocator.

#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/StateMachine.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"

#include <cmath>
#include <limits>

using namespace controllertest;
using skeletaltest::RefusingAllocator;

namespace
{
// Parameters: "Go", "Other", "Third", "Fourth" bools 0-3, "Count" int 0, "Blend" float 0, "Aim" vector 0.
// States "A" (default, one leaf "ClipA" of 2 s), "B" and "C" (leaves "ClipB", "ClipC" of 1 s); one
// motion set, state i's leaves from slot i of the clip table.
struct MachineFixture
{
    ArenaAllocator arena{kMemAnimation};
    // No call has index -1, so this allocator refuses nothing and serves to count the blocks still
    // held. Constants live in the arena instead and are not counted.
    RefusingAllocator heap{-1};
    ValueArrayConstant* parameters = New<ValueArrayConstant>(arena);
    ValueArray* values = nullptr;
    StateMachineConstant* machine = New<StateMachineConstant>(arena);
    // Linked into the machine only by Build, so a test can still change the list before that.
    std::vector<StateConstant*> states;
    StateMachineMemory* memory = nullptr;
    StateMachineOutput* output = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineInput input;

    MachineFixture()
    {
        // Slots are numbered separately for each type, which is why "Count", "Blend" and "Aim" all
        // have slot 0 while the bools take 0 to 3.
        SetArray(arena, parameters->m_Count, parameters->m_ValueArray,
                 {ValueConstant{ID("Go"), 0, kBoolType, 0}, ValueConstant{ID("Other"), 0, kBoolType, 1},
                  ValueConstant{ID("Third"), 0, kBoolType, 2}, ValueConstant{ID("Fourth"), 0, kBoolType, 3},
                  ValueConstant{ID("Count"), 0, kIntType, 0}, ValueConstant{ID("Blend"), 0, kFloatType, 0},
                  ValueConstant{ID("Aim"), 0, kVectorType, 0}});
        values = CreateValueArray(*parameters, arena);
        states = {SingleLeafState("ClipA", 2, 0), SingleLeafState("ClipB", 1, 1), SingleLeafState("ClipC", 1, 2)};
        machine->m_MotionSetCount = 1;
        // An eighth of a second is exact in binary, so many of the sums and quotients below can be
        // compared with EXPECT_EQ.
        input.m_DeltaTime = 0.125f;
        // The input points at the values, so a later Set is seen by the next Step without touching
        // the input again.
        input.m_Values = values;
    }
    // Tests that never call Build pass null pointers here, which the destroy functions must
    // accept. The final check also covers records that a test made on this heap itself.
    ~MachineFixture()
    {
        DestroyStateMachineWorkspace(workspace, heap);
        DestroyStateMachineOutput(output, heap);
        DestroyStateMachineMemory(memory, heap);
        EXPECT_EQ(heap.Held(), 0u);
    }

    BlendTreeConstant* SingleLeafTree(const char* clip, float duration)
    {
        BlendTreeConstant* tree = New<BlendTreeConstant>(arena);
        SetReferences(arena, tree->m_NodeCount, tree->m_NodeArray, {Leaf(arena, clip, duration)});
        return tree;
    }
    StateConstant* SingleLeafState(const char* clip, float duration, UInt32 slot)
    {
        StateConstant* state = State(arena, clip, {SingleLeafTree(clip, duration)}, {0}, {{ID(clip)}});
        // A clip's slot is this offset plus its position in the state's clip table. With one clip
        // per state the slot equals the offset.
        state->m_LeafInfoArray[0].m_IndexOffset = slot;
        return state;
    }
    // As the cases below show, mode 1 holds on true, 2 on false, 3 above the threshold, 4 below
    // it, 5 when the exit time is crossed, 6 on equal and 7 on not equal.
    ConditionConstant* Condition(UInt32 mode, const char* parameter, float threshold = 0, float exitTime = 0)
    {
        ConditionConstant* condition = New<ConditionConstant>(arena);
        *condition = ConditionConstant{mode, ID(parameter), threshold, exitTime};
        return condition;
    }
    TransitionConstant* Transition(UInt32 destination, float duration, bool atomic, std::vector<ConditionConstant*> conditions,
                                   float offset = 0)
    {
        TransitionConstant* transition = New<TransitionConstant>(arena);
        transition->m_DestinationState = destination;
        transition->m_TransitionDuration = duration;
        transition->m_TransitionOffset = offset;
        transition->m_Atomic = atomic;
        SetReferences(arena, transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, conditions);
        return transition;
    }
    // Links the constants first, since the three records are created from the machine's finished
    // lists. The position of a transition in its list is both its identifier and its priority.
    // Call it once per fixture: a second call would drop the first records without destroying
    // them, and the destructor's check would fail. It returns void because ASSERT_TRUE needs that.
    void Build(std::vector<TransitionConstant*> fromA = {}, std::vector<TransitionConstant*> anyState = {})
    {
        SetReferences(arena, states[0]->m_TransitionConstantCount, states[0]->m_TransitionConstantArray, fromA);
        SetReferences(arena, machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray, anyState);
        SetReferences(arena, machine->m_StateConstantCount, machine->m_StateConstantArray, states);
        memory = CreateStateMachineMemory(*machine, heap);
        output = CreateStateMachineOutput(*machine, 2, heap);
        workspace = CreateStateMachineWorkspace(*machine, 2, heap);
        ASSERT_TRUE(memory != nullptr && output != nullptr && workspace != nullptr);
        // The records are created without the parameter descriptions, so they are attached here,
        // before the first Step.
        workspace->m_Values = parameters;
    }
    void Step() { EvaluateStateMachine(*machine, input, *output, *memory, *workspace); }
    // The name must be one of the four bools: a -1 for an unknown name is not checked, and the
    // slot of another type would be used as a bool slot.
    void Set(const char* name, bool value) { values->m_BoolValues[parameters->m_ValueArray[FindValueIndex(parameters, ID(name))].m_Index] = value; }
    // Reads the first entry whatever the leaf count is, so it says something only while the left
    // side has a leaf.
    UInt32 LeftSlot() const { return output->m_Left.m_MotionSets[0].m_ClipSlots[0]; }
    UInt32 RightLeaves() const { return output->m_Right.m_MotionSets[0].m_LeafCount; }
};

struct ConditionCase
{
    UInt32 mode;
    const char* parameter;
    // A float even for integer parameters, which lets an integer be tested against 2.5.
    float threshold;
    bool fires;
};
} // namespace

TEST(StateMachineTest, ConditionsTestTheirParameterByMode)
{
    MachineFixture f;
    f.values->m_BoolValues[0] = true; // "Go"
    f.values->m_IntValues[0] = 3;     // "Count"
    f.values->m_FloatValues[0] = 0.5f; // "Blend"
    // The comparisons are strict: a "Count" of 3 is neither above nor below 3. Bools and vectors
    // have no order, so they fail mode 3 even against -1. A float under mode 6 fires although 0.5
    // is not 3. An unknown parameter or mode does not fire.
    const ConditionCase cases[] = {
        {1, "Go", 0, true},        {1, "Other", 0, false},    {2, "Go", 0, false},       {2, "Other", 0, true},
        {3, "Count", 3, false},    {3, "Count", 2.5f, true},  {4, "Count", 3.5f, true},  {4, "Count", 3, false},
        {3, "Blend", 0.25f, true}, {4, "Blend", 0.5f, false}, {4, "Blend", 0.75f, true}, {3, "Go", -1, false},
        {6, "Count", 3, true},     {7, "Count", 3, false},    {6, "Count", 2, false},    {7, "Count", 2, true},
        {1, "Blend", 0, true},     {6, "Blend", 3, true},     {1, "Missing", 0, false},  {8, "Go", 0, false},
        {3, "Aim", -1, false},
    };
    for (const ConditionCase& c : cases)
    {
        TransitionConstant* transition = f.Transition(1, 0.5f, true, {f.Condition(c.mode, c.parameter, c.threshold)}, 0.25f);
        TransitionResult result;
        EvaluateTransition(*transition, TransitionInput{f.values, 0.5f, 0.25f}, result, f.parameters);
        EXPECT_EQ(result.m_Fires, c.fires) << "mode " << c.mode << " on " << c.parameter << " threshold " << c.threshold;
        // These times are filled in whether or not the transition fires. A parameter condition has
        // no overshoot, so the transition starts at 0 and the destination at the plain offset.
        EXPECT_EQ(result.m_StartTime, 0.0f);
        EXPECT_EQ(result.m_DestinationStartTime, 0.25f);
        EXPECT_EQ(result.m_Duration, 0.5f);
    }

    TransitionResult result;
    EvaluateTransition(*f.Transition(1, 0.5f, true, {}), TransitionInput{f.values, 0.5f, 0.25f}, result, f.parameters);
    EXPECT_FALSE(result.m_Fires) << "no conditions never fires";
    EvaluateTransition(*f.Transition(1, 0.5f, true, {f.Condition(1, "Go"), f.Condition(1, "Other")}),
                       TransitionInput{f.values, 0.5f, 0.25f}, result, f.parameters);
    EXPECT_FALSE(result.m_Fires) << "every condition must hold";
}

TEST(StateMachineTest, ExitTimesFireOnTheFractionCrossedThisFrame)
{
    struct ExitCase
    {
        float previous, current, exitTime;
        bool fires;
        float overshoot;
    };
    // A frame covers the times after its start up to and including its end. Going from 1.5 to 1.75
    // fires an exit time of 0.75 and going on from 1.75 does not, so a time that falls on a frame
    // boundary fires once. The exit time recurs in each cycle: from 1.9 to 2.1, 0.95 is crossed at
    // 1.95 and 0.05 at 2.05.
    const ExitCase cases[] = {
        {1.7f, 1.8f, 0.75f, true, 0.05f}, {1.9f, 2.1f, 0.95f, true, 0.15f}, {1.9f, 2.1f, 0.05f, true, 0.05f},
        {1.5f, 1.75f, 0.75f, true, 0},    {1.75f, 1.9f, 0.75f, false, 0},   {0.2f, 0.4f, 0.75f, false, 0},
    };
    MachineFixture f;
    for (const ExitCase& c : cases)
    {
        TransitionConstant* transition = f.Transition(1, 0.5f, true, {f.Condition(5, "Go", 0, c.exitTime)}, 0.1f);
        TransitionResult result;
        // TransitionInput takes the current time before the previous one, the reverse of ExitCase.
        EvaluateTransition(*transition, TransitionInput{f.values, c.current, c.previous}, result, f.parameters);
        EXPECT_EQ(result.m_Fires, c.fires) << c.previous << " -> " << c.current << " exit " << c.exitTime;
        if (!c.fires)
            continue;
        // The overshoot is carried into the transition as a share of its duration: 0.05 past the
        // exit time with a duration of 0.5 starts it at 0.1. The destination gets the same head
        // start on top of its offset, 0.05 + 0.1 = 0.15.
        EXPECT_NEAR(result.m_StartTime, c.overshoot / 0.5f, 1e-5f);
        EXPECT_NEAR(result.m_DestinationStartTime, c.overshoot + 0.1f, 1e-5f);
    }
}

TEST(StateMachineTest, ATransitionStartsAdvancesAndCompletes)
{
    MachineFixture f;
    // The duration is a fraction of the source state's length, so 0.25 of the 2 s state lasts 0.5
    // s.
    f.Build({f.Transition(1, 0.25f, false, {f.Condition(1, "Go")}, 0.5f)});
    EXPECT_EQ(f.memory->m_CurrentStateIndex, 0u);

    f.Step();
    EXPECT_FALSE(f.memory->m_InTransition);
    ASSERT_EQ(f.output->m_Left.m_MotionSets[0].m_LeafCount, 1u);
    EXPECT_EQ(f.LeftSlot(), 0u);
    EXPECT_FLOAT_EQ(f.output->m_Left.m_NormalizedTime, 0.0625f) << "0.125 s of a 2 s state";
    EXPECT_EQ(f.RightLeaves(), 0u);
    EXPECT_EQ(f.memory->m_MotionSetAutoWeightArray[0], 1.0f);

    f.Set("Go", true);
    f.Step();
    ASSERT_TRUE(f.memory->m_InTransition);
    EXPECT_FALSE(f.memory->m_InInterruptedTransition);
    EXPECT_EQ(f.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(f.memory->m_TransitionId, 0u);
    EXPECT_EQ(f.memory->m_TransitionTime, 0.0f) << "a transition from idle keeps its start time in its first frame";
    EXPECT_EQ(f.output->m_BlendFactor, 0.0f);
    ASSERT_EQ(f.RightLeaves(), 1u);
    EXPECT_EQ(f.output->m_Right.m_MotionSets[0].m_ClipSlots[0], 1u);
    EXPECT_FLOAT_EQ(f.output->m_Right.m_NormalizedTime, 0.625f) << "the offset, then a frame of the 1 s state";

    // 0.125 s over a quarter of the 2 s source state: a quarter of the transition a frame.
    for (float expected : {0.25f, 0.5f, 0.75f})
    {
        f.Step();
        EXPECT_EQ(f.memory->m_TransitionTime, expected);
        EXPECT_EQ(f.output->m_BlendFactor, expected);
        EXPECT_EQ(f.memory->m_MotionSetAutoWeightArray[0], 1.0f) << "both sides play";
    }
    // The fourth advance brings the transition time to 1, and the states are swapped within that
    // same frame.
    f.Step();
    EXPECT_FALSE(f.memory->m_InTransition);
    EXPECT_EQ(f.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(f.memory->m_TransitionTime, 0.0f);
    // The identifier is not cleared on completion, so it means something only while m_InTransition
    // is set.
    EXPECT_EQ(f.memory->m_TransitionId, 0u) << "kept";
    EXPECT_EQ(f.output->m_BlendFactor, 0.0f);
    EXPECT_EQ(f.LeftSlot(), 1u) << "the destination became the left side";
    // The destination's clock runs on through the swap: three steps in the loop and the completing
    // one take it to 1.125. Whole cycles are kept in the time, not wrapped away.
    EXPECT_FLOAT_EQ(f.output->m_Left.m_NormalizedTime, 0.625f + 4 * 0.125f);
    EXPECT_EQ(f.RightLeaves(), 0u);

    f.Step();
    EXPECT_EQ(f.LeftSlot(), 1u);
    EXPECT_FLOAT_EQ(f.output->m_Left.m_PreviousNormalizedTime, 1.125f);
}

TEST(StateMachineTest, OnlyHigherPrioritiesInterruptANonAtomicTransition)
{
    // State A: 0 → C on "Other", 1 → B on "Go".
    for (bool atomic : {false, true})
    {
        MachineFixture f;
        // A lower index has the higher priority, so "Other" at 0 may interrupt "Go" at 1.
        f.Build({f.Transition(2, 0.5f, false, {f.Condition(1, "Other")}), f.Transition(1, 0.5f, atomic, {f.Condition(1, "Go")})});
        f.Set("Go", true);
        f.Step();
        // The first step starts the transition at 0 and this one advances it, so the interruption
        // below meets a transition already under way.
        f.Step();
        ASSERT_EQ(f.memory->m_TransitionId, 1u);
        f.Set("Other", true);
        f.Step();
        if (atomic)
        {
            EXPECT_EQ(f.memory->m_NextStateIndex, 1u) << "an atomic transition is never interrupted";
            EXPECT_FALSE(f.memory->m_InInterruptedTransition);
            continue;
        }
        EXPECT_EQ(f.memory->m_NextStateIndex, 2u);
        EXPECT_EQ(f.memory->m_TransitionId, 0u);
        EXPECT_TRUE(f.memory->m_InInterruptedTransition);
        // The duration of 0.5 is 1 s of the 2 s state, so a frame adds 0.125. Had the old
        // transition gone on, it would stand at 0.25.
        EXPECT_EQ(f.memory->m_TransitionTime, 0.125f) << "an interrupting transition advances in its first frame";
        EXPECT_EQ(f.output->m_Right.m_MotionSets[0].m_ClipSlots[0], 2u);
    }

    // Any-state: 0 → C on "Other", 1 → C on "Third", 2 → B on "Go"; A's own 0 → C on "Fourth".
    MachineFixture f;
    // Any-state transitions are identified by kAnyStateTransitionBase plus their index, which
    // keeps them apart from the state's own transition 0.
    f.Build({f.Transition(2, 0.5f, false, {f.Condition(1, "Fourth")})},
            {f.Transition(2, 0.5f, false, {f.Condition(1, "Other")}), f.Transition(2, 0.5f, false, {f.Condition(1, "Third")}),
             f.Transition(1, 0.5f, false, {f.Condition(1, "Go")})});
    f.Set("Go", true);
    f.Step();
    ASSERT_EQ(f.memory->m_TransitionId, kAnyStateTransitionBase + 2);
    f.Set("Fourth", true);
    f.Step();
    EXPECT_EQ(f.memory->m_TransitionId, kAnyStateTransitionBase + 2) << "the state's own transitions wait";
    // One ordinary step from 0: the waiting transition has neither restarted nor delayed the
    // running one.
    EXPECT_EQ(f.memory->m_TransitionTime, 0.125f);
    f.Set("Third", true);
    f.Step();
    // This transition and the next both lead to C, so the destination could not tell them apart
    // and the identifier is checked instead.
    EXPECT_EQ(f.memory->m_TransitionId, kAnyStateTransitionBase + 1);
    EXPECT_TRUE(f.memory->m_InInterruptedTransition);
    f.Set("Other", true);
    // An interrupting transition can be interrupted in its turn, as index 0 still ranks above
    // index 1.
    f.Step();
    EXPECT_EQ(f.memory->m_TransitionId, kAnyStateTransitionBase + 0);
    EXPECT_TRUE(IsCurrentTransitionAtomic(*f.machine, *f.memory) == false);
}

TEST(StateMachineTest, ZeroDurationTransitionsComplete)
{
    struct ZeroCase
    {
        const char* name;
        bool exitTime;
        float exit;
        int framesToComplete; // counted from the frame the transition fires
    };
    // The first frame of A reaches 0.0625: an exit time of 0.03 is overshot, one of 0.0625 reached exactly.
    const ZeroCase cases[] = {{"parameter from idle", false, 0, 1}, {"exit time overshot", true, 0.03f, 0},
                              {"exit time reached exactly", true, 0.0625f, 0}};
    for (const ZeroCase& c : cases)
    {
        MachineFixture f;
        f.Build({f.Transition(1, 0, true, {c.exitTime ? f.Condition(5, "Go", 0, c.exit) : f.Condition(1, "Go")})});
        // Left false for the exit-time cases, which shows that mode 5 fires without its parameter
        // being true.
        f.Set("Go", !c.exitTime);
        f.Step();
        // A parameter transition from idle holds its start time of 0 in its first frame, so even a
        // zero duration needs one more step. A crossed exit time finishes in the frame it fires.
        if (c.framesToComplete == 1)
        {
            EXPECT_TRUE(f.memory->m_InTransition) << c.name;
            f.Step();
        }
        EXPECT_FALSE(f.memory->m_InTransition) << c.name;
        EXPECT_EQ(f.memory->m_CurrentStateIndex, 1u) << c.name;
        // An exit time reached exactly has an overshoot of 0, and sharing that out over a duration
        // of 0 would be 0 / 0, a NaN that must not reach the blend factor.
        EXPECT_FALSE(std::isnan(f.output->m_BlendFactor)) << c.name;
    }

    // Interrupting with a zero duration completes in the frame it starts.
    MachineFixture f;
    f.Build({f.Transition(2, 0, false, {f.Condition(1, "Other")}), f.Transition(1, 0.5f, false, {f.Condition(1, "Go")})});
    f.Set("Go", true);
    f.Step();
    f.Set("Other", true);
    f.Step();
    EXPECT_FALSE(f.memory->m_InTransition);
    // C replaces A directly. B was only ever the destination of the interrupted transition and
    // never became current.
    EXPECT_EQ(f.memory->m_CurrentStateIndex, 2u);
}

TEST(StateMachineTest, StateLeavesBecomeClipSlotsWithTheStateFlags)
{
    MachineFixture f;
    // A 1D tree of "X" (0), "Y" (1, mirrored) and "Z" (2) on "Blend"; the state runs backwards, mirrored.
    BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>(f.arena);
    root->m_BlendEventID = ID("Blend");
    // Children are positions in the tree's node array below, where the root is 0.
    SetArray(f.arena, root->m_ChildCount, root->m_ChildIndices, {1u, 2u, 3u});
    root->m_Blend1dData.Reset(New<Blend1dDataConstant>(f.arena));
    SetArray(f.arena, root->m_Blend1dData->m_ChildCount, root->m_Blend1dData->m_ChildThresholdArray, {0.0f, 1.0f, 2.0f});
    BlendTreeNodeConstant* y = Leaf(f.arena, "Y", 3);
    y->m_Mirror = true;
    y->m_CycleOffset = 0.5f;
    BlendTreeConstant* tree = New<BlendTreeConstant>(f.arena);
    SetReferences(f.arena, tree->m_NodeCount, tree->m_NodeArray, {root, Leaf(f.arena, "X", 1), y, Leaf(f.arena, "Z", 1)});
    tree->m_BlendEventArrayConstant.Reset(New<ValueArrayConstant>(f.arena));
    // Uses the same identifier as the machine's "Blend" parameter, whose value drives this tree.
    SetArray(f.arena, tree->m_BlendEventArrayConstant->m_Count, tree->m_BlendEventArrayConstant->m_ValueArray,
             {ValueConstant{ID("Blend"), 0, kFloatType, 0}});

    for (bool missingX : {false, true})
    {
        StateConstant* state = State(f.arena, "Blended", {tree}, {0},
                                     {missingX ? std::vector<UInt32>{ID("Y"), ID("Z")} : std::vector<UInt32>{ID("X"), ID("Y"), ID("Z")}});
        // With the full table X lands in slot 4, Y in 5 and Z in 6.
        state->m_LeafInfoArray[0].m_IndexOffset = 4;
        state->m_Speed = -2;
        state->m_Mirror = true;
        state->m_CycleOffset = 0.25f;
        // This test never calls Build, so it makes its records itself and must destroy them before
        // the fixture checks the heap.
        StateWorkspace* workspace = CreateStateWorkspace(*state, 4, f.heap);
        StateMachineOutput* output = CreateStateMachineOutput(*f.machine, 4, f.heap);
        StateMemory memory{0.5f, 0};
        // Halfway between the thresholds 0 and 1, so X and Y weigh 0.5 each and Z nothing.
        f.values->m_FloatValues[0] = 0.5f;
        const float duration = EvaluateState(f.parameters, *state, f.input, output->m_Left, memory, *workspace);
        // Half of X's 1 s and half of Y's 3 s make 2 s. The result is the same when X is missing
        // from the clip table, because the durations come from the tree.
        EXPECT_FLOAT_EQ(duration, 2) << "the weighted leaf durations";
        EXPECT_FLOAT_EQ(output->m_Left.m_NormalizedTime, 0.5f + 2 * 0.125f / 2) << "a negative speed still advances";
        EXPECT_FLOAT_EQ(memory.m_PreviousTime, output->m_Left.m_NormalizedTime);
        EXPECT_FLOAT_EQ(memory.m_Duration, 2);
        const MotionSetOutput& set = output->m_Left.m_MotionSets[0];
        // X is the first leaf, so stopping there also drops Y, although Y is in the table and has
        // weight.
        if (missingX)
            EXPECT_EQ(set.m_LeafCount, 0u) << "a clip missing from the table ends the search";
        else
        {
            // Z has no weight and takes no entry.
            ASSERT_EQ(set.m_LeafCount, 2u);
            const UInt32 slots[] = {4, 5};
            // The state's mirror flag flips the leaf's own: X becomes mirrored, and Y, mirrored
            // already, turns back. The cycle offsets add up instead, 0.25 + 0 and 0.25 + 0.5.
            const bool mirrors[] = {true, false};
            const float offsets[] = {0.25f, 0.75f};
            for (UInt32 i = 0; i < 2; ++i)
            {
                EXPECT_EQ(set.m_ClipSlots[i], slots[i]);
                EXPECT_FLOAT_EQ(set.m_Weights[i], 0.5f);
                EXPECT_TRUE(set.m_Reverse[i]);
                EXPECT_EQ(set.m_Mirror[i], mirrors[i]);
                EXPECT_FLOAT_EQ(set.m_CycleOffsets[i], offsets[i]);
            }
        }

        // A forced time replaces the advance; the previous time is a step before it.
        StateMachineInput forced = f.input;
        forced.m_ForceTime = true;
        forced.m_ForcedNormalizedTime = 0.75f;
        EvaluateState(f.parameters, *state, forced, output->m_Left, memory, *workspace);
        EXPECT_FLOAT_EQ(output->m_Left.m_NormalizedTime, 0.75f);
        // The previous time is rebuilt from the forced one and not taken from the memory, which
        // held 0.625. The step is the frame's 0.125 s over the 2 s duration, without the speed of
        // -2, giving 0.6875.
        EXPECT_FLOAT_EQ(output->m_Left.m_PreviousNormalizedTime, 0.75f - 0.125f / 2);
        DestroyStateMachineOutput(output, f.heap);
        DestroyStateWorkspace(workspace, f.heap);
    }
}

TEST(StateMachineTest, AMachineWithoutStatesOnlyClearsItsAutoWeights)
{
    MachineFixture f;
    f.states.clear();
    f.Build();
    EXPECT_EQ(f.memory->m_StateMemoryCount, 0u);
    // A value other than 0 makes it visible that the step writes the weight.
    f.memory->m_MotionSetAutoWeightArray[0] = 0.5f;
    f.Step();
    EXPECT_EQ(f.memory->m_MotionSetAutoWeightArray[0], 0.0f);
}

TEST(StateMachineTest, RecordsAreReleasedWhenARefusalStopsTheirBuild)
{
    MachineFixture f;
    f.machine->m_DefaultState = 2;
    f.Build({f.Transition(1, 0.5f, false, {f.Condition(1, "Go")})}, {f.Transition(2, 0.5f, false, {f.Condition(1, "Other")})});
    // The memory starts in the machine's default state, not in state 0.
    EXPECT_EQ(f.memory->m_CurrentStateIndex, 2u);
    EXPECT_EQ(f.memory->m_StateMemoryCount, 3u);
    EXPECT_EQ(f.workspace->m_States[0]->m_Transitions[0].m_ConditionCount, 1u);
    EXPECT_EQ(f.workspace->m_AnyStateTransitionCount, 1u);
    // Refuses the first allocation, then the second and so on, until a round gets through without
    // a refusal. Each round must end with nothing held, wherever the build stopped.
    for (int refuse = 0;; ++refuse)
    {
        RefusingAllocator allocator(refuse);
        StateMachineMemory* memory = CreateStateMachineMemory(*f.machine, allocator);
        // Each record is tried only if the one before succeeded, so a refusal leaves the later
        // pointers null, which the destroy calls accept.
        StateMachineOutput* output = memory != nullptr ? CreateStateMachineOutput(*f.machine, 2, allocator) : nullptr;
        StateMachineWorkspace* workspace = output != nullptr ? CreateStateMachineWorkspace(*f.machine, 2, allocator) : nullptr;
        const bool built = workspace != nullptr;
        DestroyStateMachineWorkspace(workspace, allocator);
        DestroyStateMachineOutput(output, allocator);
        DestroyStateMachineMemory(memory, allocator);
        EXPECT_EQ(allocator.Held(), 0u) << "refused at " << refuse;
        if (built)
        {
            // The round that succeeds makes exactly as many calls as there were refusing rounds
            // before it, so no allocation was skipped.
            EXPECT_EQ(allocator.Calls(), refuse) << "every allocation was refused once";
            break;
        }
    }
}
