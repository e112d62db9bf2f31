/*
 * Builds a small controller by hand, gives it runtime memory and steps its state machines, so that
 * a test can run the evaluation on known numbers. Constants live in an arena, while runtime
 * records come from a counting heap that the destructor expects to find empty. A test creates a
 * Rig, may change its clips or make transitions, then calls Build and only after that Step,
 * SetParameter or Parameter. Build turns the layer setups into constants, creates the records and
 * fills the tables that link each layer's slots to clips and leaf memories. It is to be called
 * once per Rig, since a second call would overwrite the record pointers and append to the tables.
 */
#pragma once
// A controller running on the test avatar (Animation/Tests/AvatarTestSupport.h), with the clip and leaf
// memory tables the animator's binding will fill, built by hand:
//   parameters "Go" bool, "Blend" float, "Curve" float (curve-driven);
//   each layer L runs its own state machine L with the states
//     0 "Single": the leaf "ClipA" (slot 0);
//     1 "Blended": a 1D tree on "Blend" of "ClipA" (0, slot 1) and "ClipB" (1, slot 2);
//     2 "Empty": no motion;
//   clips of 1 s, dense at 1 frame a second, curves: 0 node 2 translation x; 1 "GravityWeight";
//   2 "Curve"; 3 and 4 the motion's translation x and rotation y.
//     "ClipA": 0 → 1, gravity 0, "Curve" 2, motion x 0 → 1, rotation y 0 → tan(π/8) (a quarter turn);
//     "ClipB": 10, gravity 1, "Curve" 4, motion x 0 → 2, no turn.

#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/LayerEvaluation.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"
#include "Runtime/Animation/Skeletal/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"

#include <vector>

namespace controllerfixture
{
using controllertest::ID;
using controllertest::New;
using controllertest::SetArray;
using controllertest::SetReferences;

// Build binds curve 0 of each clip to this node, so tests read its translation x to see which clip
// reached the pose.
inline constexpr UInt32 kAnimatedNode = 2;
// "Single" uses one slot, "Blended" two and "Empty" none. Build checks this number against the
// workspace and fills the tables by it.
inline constexpr UInt32 kSlotsPerLayer = 3;

struct LayerSetup
{
    // Index into the three states that Machine creates: 0 "Single", 1 "Blended", 2 "Empty".
    UInt32 defaultState = 0;
    SInt32 blending = kLayerBlendingOverride;
    HumanPoseMask bodyMask = HumanPoseMask::Full();
    // The pointers come from Transition() and live in that rig's arena, so a setup with
    // transitions belongs to the rig that made them.
    std::vector<TransitionConstant*> fromDefault; // transitions of the default state
};

class Rig
{
public:
    ArenaAllocator arena{kMemAnimation};
    skeletaltest::RefusingAllocator heap{-1};
    AvatarConstant* avatar;
    ControllerConstant* controller = nullptr;
    ClipMuscleConstant* clipA;
    ClipMuscleConstant* clipB;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
    ControllerMemory* controllerMemory = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;
    AvatarInput input;
    ControllerClipTables tables;

    // The arena is declared before the avatar because the initialiser already builds in it. The
    // clips are made here and not in Build, so a test can change them first, for example to make
    // "ClipA" loop.
    explicit Rig(bool human = false) : avatar(avatartest::BuildAvatarConstant(arena, human))
    {
        // The first list is the frame at 0 s and the second the frame at 1 s, in the curve order
        // given at the top.
        clipA = MakeClip({0, 0, 2, 0, 0}, {1, 0, 2, 1, 0.41421356f});
        clipB = MakeClip({10, 1, 4, 0, 0}, {10, 1, 4, 2, 0});
        input.m_DeltaTime = 0.1f;
    }
    // Works after a failed Build too: the leaf lists hold just what was created, and the clip
    // outputs are visited only if there is a workspace.
    ~Rig()
    {
        for (std::vector<LeafClipMemory*>& leaves : m_Leaves)
            for (LeafClipMemory* leaf : leaves)
                DestroyLeafClipMemory(leaf, heap);
        // The outputs must go before the workspace, because the table that points to them and the
        // slot counts are part of it.
        if (controllerWorkspace != nullptr)
            for (UInt32 l = 0; l < controllerWorkspace->m_LayerCount; ++l)
                for (UInt32 s = 0; s < controllerWorkspace->m_ClipSlotCounts[l]; ++s)
                    DestroyClipOutput(controllerWorkspace->m_ClipOutputs[l][s], heap);
        DestroyControllerWorkspace(controllerWorkspace, heap);
        DestroyControllerMemory(controllerMemory, heap);
        DestroyAvatarOutput(output, heap);
        DestroyAvatarWorkspace(workspace, heap);
        heap.Deallocate(memory);
        // Turns a runtime record that was not given back into a failure of the test that used the
        // rig.
        EXPECT_EQ(heap.Held(), 0u);
    }

    // The result is placed in the arena and needs no freeing. The third field is left at 0, so a
    // condition that compares against a value compares against 0.
    ConditionConstant* Condition(UInt32 mode, const char* parameter, float exitTime = 0)
    {
        ConditionConstant* condition = New<ConditionConstant>(arena);
        *condition = ConditionConstant{mode, ID(parameter), 0, exitTime};
        return condition;
    }
    // Nothing refers to the new transition until a test puts it into LayerSetup::fromDefault and
    // passes that to Build.
    TransitionConstant* Transition(UInt32 destination, float duration, bool atomic, std::vector<ConditionConstant*> conditions)
    {
        TransitionConstant* transition = New<TransitionConstant>(arena);
        transition->m_DestinationState = destination;
        transition->m_TransitionDuration = duration;
        transition->m_Atomic = atomic;
        SetReferences(arena, transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, conditions);
        return transition;
    }

    // Builds the controller of these layers and every runtime record, bound to the clips.
    void Build(const std::vector<LayerSetup>& layers)
    {
        controller = New<ControllerConstant>(arena);
        std::vector<HumanLayerConstant*> layerConstants;
        std::vector<StateMachineConstant*> machines;
        for (UInt32 l = 0; l < layers.size(); ++l)
        {
            machines.push_back(Machine(layers[l]));
            HumanLayerConstant* layer = New<HumanLayerConstant>(arena);
            // Layer l runs machine l, which works because both lists are filled side by side in
            // this loop.
            layer->m_StateMachineIndex = l;
            layer->m_BodyMask = layers[l].bodyMask;
            layer->m_LayerBlendingMode = layers[l].blending;
            layerConstants.push_back(layer);
        }
        SetReferences(arena, controller->m_LayerCount, controller->m_HumanLayerArray, layerConstants);
        SetReferences(arena, controller->m_StateMachineCount, controller->m_StateMachineArray, machines);
        controller->m_Values.Reset(New<ValueArrayConstant>(arena));
        // The last number of each entry is the slot within its own type: "Go" is bool 0, "Blend"
        // float 0 and "Curve" float 1.
        SetArray(arena, controller->m_Values->m_Count, controller->m_Values->m_ValueArray,
                 {ValueConstant{ID("Go"), 0, kBoolType, 0}, ValueConstant{ID("Blend"), 0, kFloatType, 0},
                  ValueConstant{ID("Curve"), 0, kFloatType, 1}});
        ValueArray* defaults = New<ValueArray>(arena);
        SetArray(arena, defaults->m_BoolCount, defaults->m_BoolValues, {false});
        // "Curve" starts at 7, a value neither clip holds, so a test can tell when a clip has
        // driven it.
        SetArray(arena, defaults->m_FloatCount, defaults->m_FloatValues, {0.0f, 7.0f});
        controller->m_DefaultValues.Reset(defaults);

        memory = CreateAvatarMemory(*avatar, heap);
        workspace = CreateAvatarWorkspace(*avatar, heap);
        output = CreateAvatarOutput(*avatar, heap);
        controllerMemory = CreateControllerMemory(*controller, *avatar, heap);
        controllerWorkspace = CreateControllerWorkspace(*controller, *avatar, heap);
        // ASSERT macros return from the function on failure, so Build has to stay void.
        ASSERT_TRUE(memory && workspace && output && controllerMemory && controllerWorkspace);
        // The evaluation is handed only the avatar's memory and workspace, so it reaches the
        // controller's records through these two links.
        memory->m_ControllerMemory.Reset(controllerMemory);
        workspace->m_ControllerWorkspace = controllerWorkspace;
        // The index is the position in m_Values, where "Curve" comes third, and not its float
        // slot, which is 1.
        controllerMemory->m_IsAdditionalArray[2] = true; // "Curve"

        // The slot order has to match the offsets set in Machine: slot 0 is "Single", slots 1 and
        // 2 are the children of "Blended".
        m_Clips.assign(layers.size(), {clipA, clipA, clipB});
        m_Leaves.assign(layers.size(), {});
        for (UInt32 l = 0; l < layers.size(); ++l)
        {
            ASSERT_EQ(controllerWorkspace->m_ClipSlotCounts[l], kSlotsPerLayer);
            for (UInt32 s = 0; s < kSlotsPerLayer; ++s)
            {
                const ClipMuscleConstant& clip = *m_Clips[l][s];
                // "ClipA" appears in several slots, but each slot has its own leaf memory, so the
                // stream cache and state of one do not disturb another.
                LeafClipMemory* leaf = CreateLeafClipMemory(clip, avatar->m_Human.IsNull() == false,
                                                            avatar->m_Skeleton.Get(), heap);
                BindClipChannel(*leaf->m_ClipMemory, 0, ChannelBinding{SInt32(kAnimatedNode), 0});
                m_Leaves[l].push_back(leaf);
                controllerWorkspace->m_ClipOutputs[l][s] = CreateClipOutput(clip, heap);
            }
        }
        // The row pointers are taken in a second loop, once every leaf list is complete. A
        // push_back can move a vector's storage and would leave a pointer taken earlier dangling.
        for (UInt32 l = 0; l < layers.size(); ++l)
        {
            m_ClipRows.push_back(m_Clips[l].data());
            m_LeafRows.push_back(m_Leaves[l].data());
        }
        tables.m_Clips = m_ClipRows.data();
        tables.m_LeafMemories = m_LeafRows.data();
    }

    // Advances the state machines by m_DeltaTime only; no clip is sampled and no pose is written.
    void Step() { UpdateStateMachines(*avatar, input, *output, *memory, *workspace, controller); }
    // Writes to the running values, not the defaults. A bool becomes true for anything but 0. The
    // name must be one the controller declares, as the index found is used unchecked.
    void SetParameter(const char* name, float value)
    {
        const ValueConstant& parameter = controller->m_Values->m_ValueArray[FindValueIndex(controller->m_Values.Get(), ID(name))];
        if (parameter.m_Type == kBoolType)
            controllerMemory->m_Values->m_BoolValues[parameter.m_Index] = value != 0;
        else
            controllerMemory->m_Values->m_FloatValues[parameter.m_Index] = value;
    }
    // Reads float slots whatever the type, so it suits "Blend" and "Curve". For "Go", whose slot
    // is also 0, it would return the value of "Blend".
    float Parameter(const char* name) const
    {
        return controllerMemory->m_Values->m_FloatValues[controller->m_Values->m_ValueArray[FindValueIndex(controller->m_Values.Get(), ID(name))].m_Index];
    }
    LeafClipMemory& Leaf(UInt32 layer, UInt32 slot) { return *m_Leaves[layer][slot]; }

private:
    // These four own the storage behind `tables`, which holds bare pointers into them, so they
    // must not change size after Build.
    std::vector<std::vector<const ClipMuscleConstant*>> m_Clips;
    std::vector<std::vector<LeafClipMemory*>> m_Leaves;
    std::vector<const ClipMuscleConstant* const*> m_ClipRows;
    std::vector<LeafClipMemory* const*> m_LeafRows;

    // `first` is taken by value because the second frame is appended to it. At 1 frame a second
    // from 0 the two frames span 1 s, so a value at time t is first + t · (last - first).
    ClipMuscleConstant* MakeClip(std::vector<float> first, const std::vector<float>& last)
    {
        const UInt32 curves = UInt32(first.size());
        first.insert(first.end(), last.begin(), last.end());
        ClipMuscleConstant* constant = ConstructRecords<ClipMuscleConstant>(arena, 1);
        Clip* clip = cliptest::DenseTestClip(arena, first, curves, 1.0f, 0.0f);
        clip->m_Binding->m_ValueArray[1].m_ID = UInt32(GetNamedConstantID(43));
        // The binding gives curves placeholder identifiers from 1000 on. Curves 1 and 2 need real
        // ones to be matched by name, while curve 0 is bound to its node by position in Build.
        clip->m_Binding->m_ValueArray[2].m_ID = ID("Curve");
        constant->m_Clip.Reset(clip);
        // The index array maps a motion channel to the curve that feeds it: channel 0 reads curve
        // 3 and channel 4 reads curve 4.
        constant->m_IndexArray[0] = 3; // motion translation x
        constant->m_IndexArray[4] = 4; // motion rotation y
        constant->m_AdditionalCurveIndexCount = 1;
        constant->m_AdditionalCurveIndexArray.Reset(ConstructRecords<SInt32>(arena, 1));
        // The list holds curve indices, so 2 names the "Curve" curve that drives the parameter.
        constant->m_AdditionalCurveIndexArray[0] = 2;
        return constant;
    }

    StateMachineConstant* Machine(const LayerSetup& setup)
    {
        using controllertest::State;
        BlendTreeConstant* single = New<BlendTreeConstant>(arena);
        SetReferences(arena, single->m_NodeCount, single->m_NodeArray, {controllertest::Leaf(arena, "ClipA", 1)});
        BlendTreeConstant* blended = controllertest::Tree1D(arena);
        // Node 0 is the root that reads "Blend", and nodes 1 and 2 are its children. At 0 the tree
        // plays "ClipA" alone, at 1 "ClipB" alone.
        blended->m_NodeArray[0]->m_BlendEventID = ID("Blend");
        blended->m_NodeArray[1]->m_ClipID = ID("ClipA");
        blended->m_NodeArray[2]->m_ClipID = ID("ClipB");
        blended->m_NodeArray[2]->m_Duration = 1;
        blended->m_BlendEventArrayConstant->m_ValueArray[0].m_ID = ID("Blend");
        // The tree index in the fourth argument is 0 where the state has a tree and -1 for
        // "Empty", which has none.
        StateConstant* states[3] = {State(arena, "Single", {single}, {0}, {{ID("ClipA")}}),
                                    State(arena, "Blended", {blended}, {0}, {{ID("ClipA"), ID("ClipB")}}),
                                    State(arena, "Empty", {}, {-1}, {{}})};
        // Offsets count the slots of the states before: "Single" takes slot 0, so "Blended" starts
        // at 1, and after its two clips "Empty" starts at 3 with nothing of its own.
        states[1]->m_LeafInfoArray[0].m_IndexOffset = 1;
        states[2]->m_LeafInfoArray[0].m_IndexOffset = 3;
        states[0]->m_Loop = states[1]->m_Loop = true;
        StateConstant* from = states[setup.defaultState];
        // Only the default state gets transitions, so a machine that has left it stays where it
        // arrived.
        SetReferences(arena, from->m_TransitionConstantCount, from->m_TransitionConstantArray, setup.fromDefault);
        StateMachineConstant* machine = New<StateMachineConstant>(arena);
        machine->m_MotionSetCount = 1;
        machine->m_DefaultState = setup.defaultState;
        SetReferences(arena, machine->m_StateConstantCount, machine->m_StateConstantArray,
                      {states[0], states[1], states[2]});
        return machine;
    }
};
} // namespace controllerfixture
