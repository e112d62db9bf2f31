/*
 * Builds and frees the three records a state machine is evaluated with: its persistent memory, its
 * two-sided output and its scratch workspace. Each create function stores the counts first, then
 * allocates piece by piece, and on a failure passes the partly built record to its own destroy
 * function and returns null. The destroy functions therefore work from the stored counts and must
 * cope with pieces that were not reached. The output and the workspace must be created with the
 * same leaf capacity, because evaluation copies the leaves of a tree output into a motion set
 * without a bounds test.
 */
#include "Runtime/Animation/Skeletal/StateMachine.h"

namespace
{
// Allocates five parallel arrays, indexed together by leaf. On failure it frees nothing: the
// arrays already made stay in the set for DestroyMotionSetOutputs. A capacity of 0 succeeds
// whatever the allocator returned.
bool CreateMotionSetOutput(MotionSetOutput& set, UInt32 capacity, RuntimeAllocator& allocator)
{
    set.m_ClipSlots = ConstructRecords<UInt32>(allocator, capacity);
    set.m_Weights = ConstructRecords<float>(allocator, capacity);
    set.m_Reverse = ConstructRecords<bool>(allocator, capacity);
    set.m_Mirror = ConstructRecords<bool>(allocator, capacity);
    set.m_CycleOffsets = ConstructRecords<float>(allocator, capacity);
    return capacity == 0 || (set.m_ClipSlots != nullptr && set.m_Weights != nullptr && set.m_Reverse != nullptr &&
                             set.m_Mirror != nullptr && set.m_CycleOffsets != nullptr);
}

// Also receives sets whose creation stopped halfway, so it relies on the pointers of untouched
// sets being null and on Deallocate accepting them.
void DestroyMotionSetOutputs(MotionSetOutput* sets, UInt32 count, RuntimeAllocator& allocator)
{
    if (sets == nullptr)
        return;
    for (UInt32 i = 0; i < count; ++i)
    {
        allocator.Deallocate(sets[i].m_ClipSlots);
        allocator.Deallocate(sets[i].m_Weights);
        allocator.Deallocate(sets[i].m_Reverse);
        allocator.Deallocate(sets[i].m_Mirror);
        allocator.Deallocate(sets[i].m_CycleOffsets);
    }
    allocator.Deallocate(sets);
}

// Per transition a record of its condition count.
TransitionWorkspace* CreateTransitionWorkspaces(const OffsetPtr<OffsetPtr<TransitionConstant>>& transitions,
                                                UInt32 count, RuntimeAllocator& allocator)
{
    // Null here can mean a failure or a count of 0; the callers tell them apart by the count.
    TransitionWorkspace* workspaces = ConstructRecords<TransitionWorkspace>(allocator, count);
    if (workspaces != nullptr)
        for (UInt32 i = 0; i < count; ++i)
            workspaces[i].m_ConditionCount = transitions[i]->m_ConditionConstantCount;
    return workspaces;
}

// Null for a set without a tree. The tests match those in EvaluateStateMotionSets and must stay in
// step with them, since that function uses the buffers made for exactly these sets.
const BlendTreeConstant* MotionSetTree(const StateConstant& state, UInt32 set)
{
    const SInt32 index = state.m_BlendTreeConstantIndexArray[set];
    if (index < 0 || UInt32(index) >= state.m_BlendTreeConstantCount || state.m_BlendTreeConstantArray[index].IsNull())
        return nullptr;
    return state.m_BlendTreeConstantArray[index].Get();
}
} // namespace

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, RuntimeAllocator& allocator)
{
    StateMachineMemory* memory = ConstructRecords<StateMachineMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // The machine starts in its default state, with no transition running and, by the field
    // defaults, the state's time at 0.
    memory->m_CurrentStateIndex = machine.m_DefaultState;
    // Stored before the array is filled, because DestroyStateMachineMemory walks this many
    // entries.
    memory->m_StateMemoryCount = machine.m_StateConstantCount;
    memory->m_MotionSetCount = machine.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Reset(ConstructRecords<float>(allocator, machine.m_MotionSetCount));
    memory->m_StateMemoryArray.Reset(ConstructRecords<OffsetPtr<StateMemory>>(allocator, machine.m_StateConstantCount));
    // An empty array may come back null, so null is a failure only when the count is not 0.
    bool built = (machine.m_MotionSetCount == 0 || !memory->m_MotionSetAutoWeightArray.IsNull()) &&
                 (machine.m_StateConstantCount == 0 || !memory->m_StateMemoryArray.IsNull());
    for (UInt32 i = 0; built && i < machine.m_StateConstantCount; ++i)
    {
        // Every state has its own record, which lets the two sides of a transition advance
        // separate times.
        memory->m_StateMemoryArray[i].Reset(ConstructRecords<StateMemory>(allocator, 1));
        built = !memory->m_StateMemoryArray[i].IsNull();
    }
    if (!built)
    {
        DestroyStateMachineMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array itself may be missing after a failed creation. Its entries are freed before it,
    // and the record that holds the counts goes last.
    if (!memory->m_StateMemoryArray.IsNull())
    {
        for (UInt32 i = 0; i < memory->m_StateMemoryCount; ++i)
            if (!memory->m_StateMemoryArray[i].IsNull())
                allocator.Deallocate(memory->m_StateMemoryArray[i].Get());
        allocator.Deallocate(memory->m_StateMemoryArray.Get());
    }
    if (!memory->m_MotionSetAutoWeightArray.IsNull())
        allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, UInt32 leafCapacity,
                                             RuntimeAllocator& allocator)
{
    StateMachineOutput* output = ConstructRecords<StateMachineOutput>(allocator, 1);
    if (output == nullptr)
        return nullptr;
    const UInt32 sets = machine.m_MotionSetCount;
    // Set before either side is built, since DestroyStateMachineOutput takes the count for both
    // sides from here.
    output->m_MotionSetCount = sets;
    bool built = true;
    // Both sides get the same shape, which CompleteTransition needs to swap their motion sets.
    // After a failure on the left the right side's array is still requested, but its sets are not
    // filled.
    for (StateOutput* side : {&output->m_Left, &output->m_Right})
    {
        side->m_MotionSets = ConstructRecords<MotionSetOutput>(allocator, sets);
        built = built && (sets == 0 || side->m_MotionSets != nullptr);
        for (UInt32 k = 0; built && k < sets; ++k)
            built = CreateMotionSetOutput(side->m_MotionSets[k], leafCapacity, allocator);
    }
    if (!built)
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeAllocator& allocator)
{
    if (output == nullptr)
        return;
    // Correct also after any number of completed transitions: these swap the two pointers, so each
    // array still belongs to one side.
    DestroyMotionSetOutputs(output->m_Left.m_MotionSets, output->m_MotionSetCount, allocator);
    DestroyMotionSetOutputs(output->m_Right.m_MotionSets, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

// The leaf capacity bounds how many clips one blend tree can report, and applies to each motion
// set of the state.
StateWorkspace* CreateStateWorkspace(const StateConstant& state, UInt32 leafCapacity, RuntimeAllocator& allocator)
{
    StateWorkspace* workspace = ConstructRecords<StateWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_TransitionCount = state.m_TransitionConstantCount;
    workspace->m_Transitions = CreateTransitionWorkspaces(state.m_TransitionConstantArray, state.m_TransitionConstantCount, allocator);
    const UInt32 sets = state.m_MotionSetCount;
    // Needed by DestroyStateWorkspace to find the entries of the three arrays below.
    workspace->m_MotionSetCount = sets;
    workspace->m_BlendTreeInputs = ConstructRecords<ValueArrayHolder*>(allocator, sets);
    workspace->m_BlendTreeOutputs = ConstructRecords<BlendTreeOutput*>(allocator, sets);
    workspace->m_BlendTreeWorkspaces = ConstructRecords<BlendTreeWorkspace*>(allocator, sets);
    bool built = (state.m_TransitionConstantCount == 0 || workspace->m_Transitions != nullptr) &&
                 (sets == 0 || (workspace->m_BlendTreeInputs != nullptr && workspace->m_BlendTreeOutputs != nullptr &&
                                workspace->m_BlendTreeWorkspaces != nullptr));
    for (UInt32 k = 0; built && k < sets; ++k)
    {
        const BlendTreeConstant* tree = MotionSetTree(state, k);
        // The three entries stay null, and evaluation passes over the set because its output is
        // null.
        if (tree == nullptr)
            continue;
        const ValueArrayConstant* parameters =
            tree->m_BlendEventArrayConstant.IsNull() ? nullptr : tree->m_BlendEventArrayConstant.Get();
        // A tree without parameters still needs a holder, since evaluation dereferences it before
        // looking at its values.
        workspace->m_BlendTreeInputs[k] = CreateValueHolder(parameters, allocator);
        workspace->m_BlendTreeOutputs[k] = CreateBlendTreeOutput(leafCapacity, allocator);
        workspace->m_BlendTreeWorkspaces[k] = CreateBlendTreeWorkspace(*tree, allocator);
        // Checked after all three calls, so a failure of one leaves the others stored in the
        // arrays, where the destroy function finds them.
        built = workspace->m_BlendTreeInputs[k] != nullptr && workspace->m_BlendTreeOutputs[k] != nullptr &&
                workspace->m_BlendTreeWorkspaces[k] != nullptr;
    }
    if (!built)
    {
        DestroyStateWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, RuntimeAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The three arrays are tested separately because any of them may have failed. Entries of sets
    // without a tree are null and are passed on as they are, so the functions called must accept
    // null.
    for (UInt32 k = 0; k < workspace->m_MotionSetCount; ++k)
    {
        if (workspace->m_BlendTreeInputs != nullptr)
            DestroyValueHolder(workspace->m_BlendTreeInputs[k], allocator);
        if (workspace->m_BlendTreeOutputs != nullptr)
            DestroyBlendTreeOutput(workspace->m_BlendTreeOutputs[k], allocator);
        if (workspace->m_BlendTreeWorkspaces != nullptr)
            DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaces[k], allocator);
    }
    allocator.Deallocate(workspace->m_BlendTreeInputs);
    allocator.Deallocate(workspace->m_BlendTreeOutputs);
    allocator.Deallocate(workspace->m_BlendTreeWorkspaces);
    allocator.Deallocate(workspace->m_Transitions);
    allocator.Deallocate(workspace);
}

// The state workspaces lie in the order of the machine's states, so one state index serves the
// constants, the memory and the workspace. m_Values is left null.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, UInt32 leafCapacity,
                                                   RuntimeAllocator& allocator)
{
    StateMachineWorkspace* workspace = ConstructRecords<StateMachineWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_StateCount = machine.m_StateConstantCount;
    workspace->m_States = ConstructRecords<StateWorkspace*>(allocator, machine.m_StateConstantCount);
    workspace->m_AnyStateTransitionCount = machine.m_AnyStateTransitionConstantCount;
    workspace->m_AnyStateTransitions = CreateTransitionWorkspaces(
        machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount, allocator);
    bool built = (machine.m_StateConstantCount == 0 || workspace->m_States != nullptr) &&
                 (machine.m_AnyStateTransitionConstantCount == 0 || workspace->m_AnyStateTransitions != nullptr);
    // Stops at the first state that fails; the later entries keep their null pointers.
    for (UInt32 i = 0; built && i < machine.m_StateConstantCount; ++i)
    {
        workspace->m_States[i] = CreateStateWorkspace(*machine.m_StateConstantArray[i], leafCapacity, allocator);
        built = workspace->m_States[i] != nullptr;
    }
    if (!built)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The entries can be null after a failed creation, which DestroyStateWorkspace tests for.
    if (workspace->m_States != nullptr)
        for (UInt32 i = 0; i < workspace->m_StateCount; ++i)
            DestroyStateWorkspace(workspace->m_States[i], allocator);
    // m_Values is not freed: the workspace just borrows the controller's parameters.
    allocator.Deallocate(workspace->m_States);
    allocator.Deallocate(workspace->m_AnyStateTransitions);
    allocator.Deallocate(workspace);
}
