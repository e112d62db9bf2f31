/*
 * Builds a complete controller blob from small record builders and installs it in a controller
 * together with its names and clips. BuildTestController is the entry point: it has
 * BuildController assemble trees, states, the state machine, layers and parameters in the
 * controller's own arena, then passes on the root. Records refer to one another by position in
 * their arrays or by hashed name, so the order in which lists are filled is part of the data.
 * SetArray and SetReferences set a count and its array together, which keeps the two in step.
 */
#pragma once
// Test support of the controller tests: a small controller built in its own arena.
//   parameters: "Speed" float, "Jump" bool, "Count" int, "Aim" vector, "Weight" float, "Event" (type 2)
//   one state machine with two motion sets and the states "Idle" (default) and "Run";
//   "Idle": set 0 a 1D tree of the leaves "Walk" (threshold 0) and "Sprint" (1), set 1 nothing;
//   "Run": set 0 the leaf "Sprint", set 1 a 2D Cartesian tree of "Walk" at (0, 0) and "Sprint" at (1, 0);
//   "Idle" → "Run" when "Speed" is above 0.5; layers "Base Layer" (set 0) and "Upper Body" (set 1, additive).

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/ControllerConstant.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"

#include <initializer_list>
#include <vector>

namespace controllertest
{
// Names are stored in the blob as this hash. The same function keys the name table in
// BuildTestController, so an ID can be turned back into its text.
inline UInt32 ID(const char* name)
{
    return UInt32(StringToHash(name));
}

// Records come from the arena, so nobody deletes them one by one, and they must not be used after
// the arena is gone.
template <class T> T* New(RuntimeAllocator& arena, size_t count = 1)
{
    return ConstructRecords<T>(arena, count);
}

// T is deduced from both the array and the list, so the values must have exactly the element type.
// That is why callers write 1u for a UInt32 and SInt32(3) for an SInt32.
template <class T> void SetArray(RuntimeAllocator& arena, UInt32& count, OffsetPtr<T>& elements, std::initializer_list<T> values)
{
    count = UInt32(values.size());
    elements.Reset(New<T>(arena, values.size()));
    size_t i = 0;
    for (const T& value : values)
        elements[i++] = value;
}

// The records are not copied: the array links to them, so a record may still be filled after it
// was put in a list. BuildController relies on this. A record's place in the list is the index by
// which others refer to it.
template <class T> void SetReferences(RuntimeAllocator& arena, UInt32& count, OffsetPtr<OffsetPtr<T>>& elements, std::vector<T*> records)
{
    count = UInt32(records.size());
    elements.Reset(New<OffsetPtr<T>>(arena, records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        elements[i].Reset(records[i]);
}

inline BlendTreeNodeConstant* Leaf(RuntimeAllocator& arena, const char* clip, float duration)
{
    BlendTreeNodeConstant* node = New<BlendTreeNodeConstant>(arena);
    node->m_ClipID = ID(clip);
    node->m_Duration = duration;
    return node;
}

// The root is node 0 and its child indices 1 and 2 are places in the node array below. Thresholds
// go by child position, so 0 belongs to "Walk" and 1 to "Sprint"; reordering one list means
// reordering the others.
inline BlendTreeConstant* Tree1D(RuntimeAllocator& arena)
{
    BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>(arena);
    root->m_BlendEventID = ID("Speed");
    SetArray(arena, root->m_ChildCount, root->m_ChildIndices, {1u, 2u});
    root->m_Blend1dData.Reset(New<Blend1dDataConstant>(arena));
    SetArray(arena, root->m_Blend1dData->m_ChildCount, root->m_Blend1dData->m_ChildThresholdArray, {0.0f, 1.0f});
    BlendTreeConstant* tree = New<BlendTreeConstant>(arena);
    SetReferences(arena, tree->m_NodeCount, tree->m_NodeArray, {root, Leaf(arena, "Walk", 1), Leaf(arena, "Sprint", 0.5f)});
    tree->m_BlendEventArrayConstant.Reset(New<ValueArrayConstant>(arena));
    SetArray(arena, tree->m_BlendEventArrayConstant->m_Count, tree->m_BlendEventArrayConstant->m_ValueArray,
             {ValueConstant{ID("Speed"), 0, kFloatType, 0}});
    return tree;
}

inline BlendTreeConstant* Tree2D(RuntimeAllocator& arena)
{
    BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>(arena);
    root->m_BlendType = kBlendTree2DFreeformCartesian;
    root->m_BlendEventID = ID("Speed");
    root->m_BlendEventYID = ID("Weight");
    SetArray(arena, root->m_ChildCount, root->m_ChildIndices, {1u, 2u});
    Blend2dDataConstant* data = New<Blend2dDataConstant>(arena);
    // The positions follow the order of the child indices. The tables below are derived from them
    // and have to be worked out again when a position changes.
    SetArray(arena, data->m_ChildCount, data->m_ChildPositionArray, {Vector2f(0, 0), Vector2f(1, 0)});
    // A 2 by 2 table, row by row: an entry is the position of its row minus that of its column.
    // Row 0, column 1 is (0, 0) - (1, 0) = (-1, 0), row 1, column 0 the opposite, and the diagonal
    // is zero. The next array has the same layout, with 1 for the two pairs at distance 1 and 0 on
    // the diagonal.
    SetArray(arena, data->m_ChildPairVectorCount, data->m_ChildPairVectorArray,
             {Vector2f(0, 0), Vector2f(-1, 0), Vector2f(1, 0), Vector2f(0, 0)});
    SetArray(arena, data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, {0.0f, 1.0f, 1.0f, 0.0f});
    data->m_ChildNeighborListCount = 2;
    data->m_ChildNeighborListArray.Reset(New<MotionNeighborList>(arena, 2));
    // With two children, each is the other's single neighbor.
    SetArray(arena, data->m_ChildNeighborListArray[0].m_Count, data->m_ChildNeighborListArray[0].m_NeighborArray, {1u});
    SetArray(arena, data->m_ChildNeighborListArray[1].m_Count, data->m_ChildNeighborListArray[1].m_NeighborArray, {0u});
    root->m_Blend2dData.Reset(data);
    BlendTreeConstant* tree = New<BlendTreeConstant>(arena);
    SetReferences(arena, tree->m_NodeCount, tree->m_NodeArray, {root, Leaf(arena, "Walk", 1), Leaf(arena, "Sprint", 0.5f)});
    return tree;
}

// treeIndices and leaves both have one entry per motion set, and nothing here compares their
// lengths, so callers keep them equal. An index is a place in trees, or -1 for a motion set
// without a tree.
inline StateConstant* State(RuntimeAllocator& arena, const char* name, std::vector<BlendTreeConstant*> trees,
                            std::initializer_list<SInt32> treeIndices, std::vector<std::vector<UInt32>> leaves)
{
    StateConstant* state = New<StateConstant>(arena);
    state->m_ID = ID(name);
    SetReferences(arena, state->m_BlendTreeConstantCount, state->m_BlendTreeConstantArray, trees);
    SetArray(arena, state->m_MotionSetCount, state->m_BlendTreeConstantIndexArray, treeIndices);
    state->m_LeafInfoArray.Reset(New<LeafInfoConstant>(arena, leaves.size()));
    UInt32 offset = 0;
    for (size_t m = 0; m < leaves.size(); ++m)
    {
        LeafInfoConstant& info = state->m_LeafInfoArray[m];
        info.m_Count = UInt32(leaves[m].size());
        info.m_IDArray.Reset(New<UInt32>(arena, leaves[m].size()));
        for (size_t k = 0; k < leaves[m].size(); ++k)
            info.m_IDArray[k] = leaves[m][k];
        // The offset is the number of leaves in the motion sets before this one. For "Run", with 1
        // and 2 leaves, the offsets are 0 and 1; for "Idle", with 2 and 0, they are 0 and 2.
        info.m_IndexOffset = offset;
        offset += info.m_Count;
    }
    return state;
}

inline ControllerConstant* BuildController(RuntimeAllocator& arena)
{
    StateConstant* idle = State(arena, "Idle", {Tree1D(arena)}, {0, -1}, {{ID("Walk"), ID("Sprint")}, {}});
    StateConstant* run = State(arena, "Run", {New<BlendTreeConstant>(arena), Tree2D(arena)}, {0, 1},
                               {{ID("Sprint")}, {ID("Walk"), ID("Sprint")}});
    // The first tree of "Run" was handed over empty and gets its one leaf here, through the link
    // that the state holds.
    SetReferences(arena, run->m_BlendTreeConstantArray[0]->m_NodeCount, run->m_BlendTreeConstantArray[0]->m_NodeArray,
                  {Leaf(arena, "Sprint", 0.5f)});
    ConditionConstant* faster = New<ConditionConstant>(arena);
    *faster = ConditionConstant{3, ID("Speed"), 0.5f, 0};
    TransitionConstant* toRun = New<TransitionConstant>(arena);
    // The index of "Run" in the state list of the machine below, where "Idle" is 0.
    toRun->m_DestinationState = 1;
    toRun->m_TransitionDuration = 0.25f;
    SetReferences(arena, toRun->m_ConditionConstantCount, toRun->m_ConditionConstantArray, {faster});
    // The transition hangs on the state it leaves, so "Idle" owns it and it names just the
    // destination.
    SetReferences(arena, idle->m_TransitionConstantCount, idle->m_TransitionConstantArray, {toRun});

    StateMachineConstant* machine = New<StateMachineConstant>(arena);
    // Matches the two tree indices given to both states; a further motion set needs an entry in
    // each state as well.
    machine->m_MotionSetCount = 2;
    SetReferences(arena, machine->m_StateConstantCount, machine->m_StateConstantArray, {idle, run});

    HumanLayerConstant* base = New<HumanLayerConstant>(arena);
    base->m_BodyMask = HumanPoseMask::Full();
    base->m_Binding = ID("Base Layer");
    HumanLayerConstant* upper = New<HumanLayerConstant>(arena);
    // Selects the second entry of a state's tree indices, so this layer has nothing to play in
    // "Idle" and the 2D tree in "Run".
    upper->m_StateMachineMotionSetIndex = 1;
    upper->m_Binding = ID("Upper Body");
    upper->m_LayerBlendingMode = kLayerBlendingAdditive;
    upper->m_IKPass = false;
    upper->m_SkeletonMask.Reset(New<SkeletonMask>(arena));
    SetArray(arena, upper->m_SkeletonMask->m_Count, upper->m_SkeletonMask->m_Data, {SkeletonMaskElement{ID("Hips/Spine"), 1}});

    ControllerConstant* root = New<ControllerConstant>(arena);
    // The base layer comes first, so it is layer 0 and the additive one layer 1.
    SetReferences(arena, root->m_LayerCount, root->m_HumanLayerArray, {base, upper});
    SetReferences(arena, root->m_StateMachineCount, root->m_StateMachineArray, {machine});
    root->m_Values.Reset(New<ValueArrayConstant>(arena));
    // The last number of a parameter is its slot among the values of its own type, counted from 0
    // for each type. "Weight" is the second float and has slot 1, while "Jump", "Count" and "Aim"
    // are the first of theirs.
    SetArray(arena, root->m_Values->m_Count, root->m_Values->m_ValueArray,
             {ValueConstant{ID("Speed"), 0, kFloatType, 0}, ValueConstant{ID("Jump"), 0, kBoolType, 0},
              ValueConstant{ID("Count"), 0, kIntType, 0}, ValueConstant{ID("Aim"), 0, kVectorType, 0},
              ValueConstant{ID("Weight"), 0, kFloatType, 1}, ValueConstant{ID("Event"), 0, kUnstoredType, 0}});
    // The defaults are split by type and read through the slots above: float slot 0 gives "Speed"
    // 0 and slot 1 "Weight" 1. "Event" has no value here. With "Speed" at 0, below the 0.5 of the
    // condition, the defaults alone do not lead from "Idle" to "Run".
    ValueArray* defaults = New<ValueArray>(arena);
    SetArray(arena, defaults->m_BoolCount, defaults->m_BoolValues, {true});
    SetArray(arena, defaults->m_IntCount, defaults->m_IntValues, {SInt32(3)});
    SetArray(arena, defaults->m_FloatCount, defaults->m_FloatValues, {0.0f, 1.0f});
    SetArray(arena, defaults->m_VectorCount, defaults->m_VectorValues, {float4{1, 2, 3, 4}});
    root->m_DefaultValues.Reset(defaults);
    return root;
}

// Fills the controller with the blob above, its names and the clips.
inline ControllerConstant* BuildTestController(RuntimeAnimatorController& controller,
                                               const RuntimeAnimatorController::AnimationClips& clips = {})
{
    // Built in the arena of the controller that receives it, so the blob and its owner stay
    // together.
    ControllerConstant* root = BuildController(controller.GetBlobArena());
    RuntimeAnimatorController::TOSMap tos;
    for (const char* name : {"Speed", "Jump", "Count", "Aim", "Weight", "Event", "Idle", "Run", "Walk", "Sprint",
                             "Base Layer", "Upper Body", "Hips/Spine"})
        tos[ID(name)] = name;
    // The table by now holds the names behind the IDs used in the blob. A name added to the
    // builders has to be added to that list too, or its ID has no text.
    controller.SetController(root, 0, tos, clips);
    return root;
}
} // namespace controllertest
