/*
 * Allocates, sizes and frees the records a controller runs on, and advances its state machines.
 * Sizes come from the constants: per-node arrays from the skeleton, clip slots from the leaves of
 * the states, and blending arrays from the largest blend tree. A creator with several parts builds
 * them in a chain that stops at the first refusal, then hands the unfinished record to the
 * matching destroy function, which is why counts are set before the arrays they describe.
 * UpdateStateMachines works on the finished controller memory and workspace and leaves its results
 * in the workspace.
 */
#include "Runtime/Animation/Skeletal/ControllerMemory.h"

#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"

#include <algorithm>

// Every creator here answers null when refused memory, having released what it built; the destroy
// operations therefore accept records built part way.
namespace
{
// Frees the memory only and leaves the pointer as it was. What the elements own must be released
// before, and the record must not be used again.
template <class T> void Release(OffsetPtr<T>& pointer, RuntimeAllocator& allocator)
{
    if (!pointer.IsNull())
        allocator.Deallocate(pointer.Get());
}

// `count` records into `pointer`; false when refused (nothing asked for 0).
template <class T> bool Build(T*& pointer, size_t count, RuntimeAllocator& allocator, size_t alignment = alignof(T))
{
    pointer = ConstructRecords<T>(allocator, count, alignment);
    return count == 0 || pointer != nullptr;
}

// Sets the pointer on refusal too, so that it ends up null, which is what the destroy functions
// test for.
template <class T> bool Build(OffsetPtr<T>& pointer, size_t count, RuntimeAllocator& allocator, size_t alignment = alignof(T))
{
    T* records = nullptr;
    const bool built = Build(records, count, allocator, alignment);
    pointer.Reset(records);
    return built;
}

// An avatar without a skeleton counts 0 nodes, which makes the per-node arrays empty instead of
// failing the build.
UInt32 NodeCount(const AvatarConstant& avatar)
{
    return avatar.m_Skeleton.IsNull() ? 0 : avatar.m_Skeleton->m_Count;
}

// Without a skeleton there is nothing to build and the null pose counts as success; with one, a
// null pose means the allocation was refused.
bool BuildPose(SkeletonPose*& pose, const Skeleton* skeleton, RuntimeAllocator& allocator)
{
    pose = skeleton != nullptr ? CreateSkeletonPose(*skeleton, allocator) : nullptr;
    return skeleton == nullptr || pose != nullptr;
}

bool BuildPose(OffsetPtr<SkeletonPose>& pose, const Skeleton* skeleton, RuntimeAllocator& allocator)
{
    SkeletonPose* built = nullptr;
    const bool ok = BuildPose(built, skeleton, allocator);
    pose.Reset(built);
    return ok;
}

const Skeleton* AvatarSkeleton(const AvatarConstant& avatar)
{
    return avatar.m_Skeleton.IsNull() ? nullptr : avatar.m_Skeleton.Get();
}

// Adds up the leaves of all states and not just of those playing, so each leaf of the motion set
// gets a slot. States with 3, 0 and 2 leaves give 5.
UInt32 LayerClipSlots(const StateMachineConstant& machine, UInt32 motionSet)
{
    UInt32 slots = 0;
    for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
    {
        const StateConstant& state = *machine.m_StateConstantArray[s];
        // A state that does not have this motion set adds nothing, and its leaf infos are not read
        // beyond their end.
        if (motionSet < state.m_MotionSetCount)
            slots += state.m_LeafInfoArray[motionSet].m_Count;
    }
    return slots;
}

// On refusal it leaves what was built hanging on `blending` and frees nothing itself;
// CreateControllerWorkspace then releases it through DestroyControllerWorkspace.
bool BuildBlending(BlendingWorkspace*& blending, UInt32 capacity, const AvatarConstant& avatar, RuntimeAllocator& allocator)
{
    if (!Build(blending, 1, allocator))
        return false;
    BlendingWorkspace& b = *blending;
    // Set before the arrays are built, because DestroyBlending counts up to it when it frees the
    // poses and masks of a build that stopped halfway.
    b.m_Capacity = capacity;
    bool ok = Build(b.m_Poses, capacity, allocator) && Build(b.m_SkeletonPoses, capacity, allocator) &&
              Build(b.m_SlotSkeletonPoses, capacity, allocator) && Build(b.m_Masks, capacity, allocator) && Build(b.m_DX, capacity, allocator) &&
              Build(b.m_TargetX, capacity, allocator) && Build(b.m_PrevLeftFootX, capacity, allocator) &&
              Build(b.m_PrevRightFootX, capacity, allocator) && Build(b.m_GravityWeights, capacity, allocator) &&
              Build(b.m_BlendWeights, capacity, allocator) && Build(b.m_ValueCounts, capacity, allocator) &&
              Build(b.m_Values, capacity, allocator) && Build(b.m_ValueConstants, capacity, allocator) &&
              Build(b.m_ValueMemos, capacity, allocator) &&
              Build(b.m_ValueIndices, capacity, allocator);
    // Each entry owns a skeleton pose and a mask with one element per node. The loop stops at the
    // first refusal, yet DestroyBlending still visits the entries after it, so it relies on them
    // starting out null.
    for (UInt32 i = 0; ok && i < capacity; ++i)
        ok = BuildPose(b.m_SkeletonPoses[i], AvatarSkeleton(avatar), allocator) &&
             Build(b.m_Masks[i], NodeCount(avatar), allocator);
    return ok;
}

// Frees the poses and masks of the entries first, because the arrays released afterwards hold the
// only pointers to them.
void DestroyBlending(BlendingWorkspace* blending, RuntimeAllocator& allocator)
{
    if (blending == nullptr)
        return;
    BlendingWorkspace& b = *blending;
    for (UInt32 i = 0; i < b.m_Capacity; ++i)
    {
        // Tested inside the loop because the capacity is set even when the build stopped before
        // this array was made.
        if (b.m_SkeletonPoses != nullptr)
            DestroySkeletonPose(b.m_SkeletonPoses[i], allocator);
        if (b.m_Masks != nullptr)
            allocator.Deallocate(b.m_Masks[i]);
    }
    // For m_SlotSkeletonPoses only the array itself is freed; the poses its entries may point to
    // are not released through it.
    for (void* array : {static_cast<void*>(b.m_Poses), static_cast<void*>(b.m_SkeletonPoses),
                        static_cast<void*>(b.m_SlotSkeletonPoses), static_cast<void*>(b.m_Masks),
                        static_cast<void*>(b.m_DX), static_cast<void*>(b.m_TargetX), static_cast<void*>(b.m_PrevLeftFootX),
                        static_cast<void*>(b.m_PrevRightFootX), static_cast<void*>(b.m_GravityWeights),
                        static_cast<void*>(b.m_BlendWeights), static_cast<void*>(b.m_ValueCounts),
                        static_cast<void*>(b.m_Values), static_cast<void*>(b.m_ValueConstants), static_cast<void*>(b.m_ValueMemos),
                        static_cast<void*>(b.m_ValueIndices)})
        allocator.Deallocate(array);
    allocator.Deallocate(blending);
}
} // namespace

// A human record alone is not enough: its skeleton must have at least one node. After a true
// answer both the human and its skeleton can be dereferenced, which the callers depend on.
bool AvatarHasHuman(const AvatarConstant& avatar)
{
    return !avatar.m_Human.IsNull() && !avatar.m_Human->m_Skeleton.IsNull() && avatar.m_Human->m_Skeleton->m_Count != 0;
}

// Takes the largest leaf count of any blend tree and doubles it, which leaves room for such a tree
// on both the left and the right side of a state machine's output. Trees with at most 3 and 5
// leaves give 10; a controller without trees gives 2.
UInt32 ControllerLeafCapacity(const ControllerConstant& controller)
{
    UInt32 most = 0;
    for (UInt32 m = 0; m < controller.m_StateMachineCount; ++m)
    {
        // Machine and state references are followed without a null test, so the constant must
        // already have passed CheckControllerConstant.
        const StateMachineConstant& machine = *controller.m_StateMachineArray[m];
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (UInt32 t = 0; t < state.m_BlendTreeConstantCount; ++t)
                if (!state.m_BlendTreeConstantArray[t].IsNull())
                    most = std::max(most, MaxPlayingLeaves(*state.m_BlendTreeConstantArray[t]));
        }
    }
    return std::max(2 * most, 2u);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, RuntimeAllocator& allocator)
{
    return ConstructRecords<AvatarMemory>(allocator, 1, 16);
}

// Builds three poses for the avatar's skeleton and three for the human one; the latter stay null
// when there is no human. The controller's workspace is a separate record that is not created
// here.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, RuntimeAllocator& allocator)
{
    AvatarWorkspace* workspace = ConstructRecords<AvatarWorkspace>(allocator, 1, 16);
    if (workspace == nullptr)
        return nullptr;
    const Skeleton* humanSkeleton = AvatarHasHuman(avatar) ? avatar.m_Human->m_Skeleton.Get() : nullptr;
    workspace->m_NodeCount = NodeCount(avatar);
    bool ok = Build(workspace->m_NodeFlags, workspace->m_NodeCount, allocator);
    for (int i = 0; ok && i < 3; ++i)
        ok = BuildPose(workspace->m_SkeletonPoses[i], AvatarSkeleton(avatar), allocator) &&
             BuildPose(workspace->m_HumanSkeletonPoses[i], humanSkeleton, allocator);
    // A default pose shorter than the skeleton is left out and creation still succeeds, so users
    // of the normalized pose must expect null.
    if (ok && !avatar.m_SkeletonPose.IsNull() && avatar.m_SkeletonPose->m_Count >= workspace->m_NodeCount)
    {
        ok = BuildPose(workspace->m_NormalizedDefaultPose, AvatarSkeleton(avatar), allocator);
        // Null means either a refused allocation or an avatar without a skeleton, and only the
        // first has cleared `ok`.
        if (workspace->m_NormalizedDefaultPose != nullptr)
            SkeletonPoseNormalizedCopy(*avatar.m_SkeletonPose, *workspace->m_NormalizedDefaultPose);
    }
    if (!ok)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Leaves m_ControllerWorkspace alone; whoever made that has to pass it to
// DestroyControllerWorkspace.
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, RuntimeAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (int i = 0; i < 3; ++i)
    {
        DestroySkeletonPose(workspace->m_SkeletonPoses[i], allocator);
        DestroySkeletonPose(workspace->m_HumanSkeletonPoses[i], allocator);
    }
    DestroySkeletonPose(workspace->m_NormalizedDefaultPose, allocator);
    allocator.Deallocate(workspace->m_NodeFlags);
    allocator.Deallocate(workspace);
}

// Both human poses are built for any avatar, even one without a human, while the skeleton pose
// depends on there being a skeleton.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, RuntimeAllocator& allocator)
{
    AvatarOutput* output = ConstructRecords<AvatarOutput>(allocator, 1, 16);
    if (output == nullptr)
        return nullptr;
    if (!Build(output->m_HumanPose, 1, allocator, 16) || !Build(output->m_HumanPoseIK, 1, allocator, 16) ||
        !BuildPose(output->m_SkeletonPose, AvatarSkeleton(avatar), allocator))
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, RuntimeAllocator& allocator)
{
    if (output == nullptr)
        return;
    DestroySkeletonPose(output->m_SkeletonPose, allocator);
    allocator.Deallocate(output->m_HumanPose);
    allocator.Deallocate(output->m_HumanPoseIK);
    allocator.Deallocate(output);
}

AvatarInput* CreateAvatarInput(RuntimeAllocator& allocator)
{
    return ConstructRecords<AvatarInput>(allocator, 1, 4);
}

// Builds the plain arrays first, then the parameter values, one snapshot per layer and one memory
// per state machine. The layer weights and masks are only allocated here, not filled from the
// constant.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         RuntimeAllocator& allocator)
{
    ControllerMemory* memory = ConstructRecords<ControllerMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    const UInt32 layers = controller.m_LayerCount;
    const UInt32 parameters = controller.m_Values.IsNull() ? 0 : controller.m_Values->m_Count;
    // Lets CreateValueArray run for a controller without parameters too, with a constant that has
    // no values.
    static const ValueArrayConstant kNoParameters;
    const ValueArrayConstant& parameterConstant = controller.m_Values.IsNull() ? kNoParameters : *controller.m_Values;
    // The counts go in before anything is allocated, as DestroyControllerMemory loops by them when
    // a later step is refused.
    memory->m_HumanLayerCount = layers;
    memory->m_StateMachineCount = controller.m_StateMachineCount;
    memory->m_AdditionalCount = parameters;
    bool ok = Build(memory->m_StateMachineMemory, controller.m_StateMachineCount, allocator) &&
              Build(memory->m_InteruptedTransitionsBlendingStateArray, layers, allocator) &&
              Build(memory->m_LayerWeights, layers, allocator) && Build(memory->m_LayerSkeletonMask, layers, allocator) &&
              Build(memory->m_IsAdditionalArray, parameters, allocator);
    if (ok)
    {
        memory->m_Values.Reset(CreateValueArray(parameterConstant, allocator));
        // The values must exist even without parameters, because EvaluateController dereferences
        // them untested.
        ok = !memory->m_Values.IsNull();
        if (ok && !controller.m_DefaultValues.IsNull())
            ValueArrayCopy(*controller.m_DefaultValues, *memory->m_Values);
    }
    // Each layer owns a complete state with its own buffers, unlike the layerOutput in
    // EvaluateController, which borrows those of the workspace.
    for (UInt32 l = 0; ok && l < layers; ++l)
    {
        BlendingState& snapshot = memory->m_InteruptedTransitionsBlendingStateArray[l];
        snapshot.m_SkeletonPoseMaskCount = NodeCount(avatar);
        snapshot.m_AdditionalValueCount = parameters;
        ok = Build(snapshot.m_Pose, 1, allocator, 16) && BuildPose(snapshot.m_SkeletonPose, AvatarSkeleton(avatar), allocator) &&
             Build(snapshot.m_SkeletonPoseMask, NodeCount(avatar), allocator) &&
             Build(snapshot.m_AdditionalValueIndexArray, parameters, allocator);
        if (ok)
        {
            snapshot.m_AdditionalValue.Reset(CreateValueArray(parameterConstant, allocator));
            ok = !snapshot.m_AdditionalValue.IsNull();
        }
    }
    for (UInt32 m = 0; ok && m < controller.m_StateMachineCount; ++m)
    {
        memory->m_StateMachineMemory[m].Reset(CreateStateMachineMemory(*controller.m_StateMachineArray[m], allocator));
        ok = !memory->m_StateMachineMemory[m].IsNull();
    }
    if (!ok)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Works from the inside out: what snapshots and machine memories own goes first, as it can only be
// reached through the arrays freed after them.
void DestroyControllerMemory(ControllerMemory* memory, RuntimeAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The layer count is already set when this array is refused, so the array has to be tested
    // before the loop.
    if (!memory->m_InteruptedTransitionsBlendingStateArray.IsNull())
        for (UInt32 l = 0; l < memory->m_HumanLayerCount; ++l)
        {
            BlendingState& snapshot = memory->m_InteruptedTransitionsBlendingStateArray[l];
            Release(snapshot.m_Pose, allocator);
            if (!snapshot.m_SkeletonPose.IsNull())
                DestroySkeletonPose(snapshot.m_SkeletonPose.Get(), allocator);
            Release(snapshot.m_SkeletonPoseMask, allocator);
            Release(snapshot.m_AdditionalValueIndexArray, allocator);
            if (!snapshot.m_AdditionalValue.IsNull())
                DestroyValueArray(snapshot.m_AdditionalValue.Get(), allocator);
        }
    if (!memory->m_StateMachineMemory.IsNull())
        for (UInt32 m = 0; m < memory->m_StateMachineCount; ++m)
            if (!memory->m_StateMachineMemory[m].IsNull())
                DestroyStateMachineMemory(memory->m_StateMachineMemory[m].Get(), allocator);
    Release(memory->m_StateMachineMemory, allocator);
    Release(memory->m_InteruptedTransitionsBlendingStateArray, allocator);
    Release(memory->m_LayerWeights, allocator);
    Release(memory->m_LayerSkeletonMask, allocator);
    Release(memory->m_IsAdditionalArray, allocator);
    if (!memory->m_Values.IsNull())
        DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory);
}

// Takes the constant as checked: layers index the machine array with m_StateMachineIndex directly.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               RuntimeAllocator& allocator)
{
    ControllerWorkspace* workspace = ConstructRecords<ControllerWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    const UInt32 machines = controller.m_StateMachineCount;
    const UInt32 layers = controller.m_LayerCount;
    static const ValueArrayConstant kNoParameters;
    const ValueArrayConstant& parameters = controller.m_Values.IsNull() ? kNoParameters : *controller.m_Values;
    workspace->m_StateMachineCount = machines;
    workspace->m_LayerCount = layers;
    bool ok = Build(workspace->m_StateMachineWorkspace, machines, allocator) &&
              Build(workspace->m_StateMachineOutput, machines, allocator) &&
              Build(workspace->m_ParameterWeights, parameters.m_Count, allocator) &&
              Build(workspace->m_ClipSlotCounts, layers, allocator) && Build(workspace->m_ClipOutputs, layers, allocator) &&
              Build(workspace->m_LayerPose, 1, allocator, 16);
    if (ok)
    {
        workspace->m_LayerValues = CreateValueArray(parameters, allocator);
        ok = workspace->m_LayerValues != nullptr;
    }
    for (UInt32 l = 0; ok && l < layers; ++l)
    {
        const HumanLayerConstant& layer = *controller.m_HumanLayerArray[l];
        // The number depends on the layer's motion set, so two layers that run the same machine
        // with different motion sets can need different numbers of slots.
        const UInt32 slots = LayerClipSlots(*controller.m_StateMachineArray[layer.m_StateMachineIndex],
                                            layer.m_StateMachineMotionSetIndex);
        workspace->m_ClipSlotCounts[l] = slots;
        ok = Build(workspace->m_ClipOutputs[l], slots, allocator);
    }
    // One capacity serves the blending arrays and every machine's output and workspace, because
    // all layers share the single blending workspace and it has to fit the largest of them.
    const UInt32 capacity = ControllerLeafCapacity(controller);
    ok = ok && BuildBlending(workspace->m_Blending, capacity, avatar, allocator);
    for (UInt32 m = 0; ok && m < machines; ++m)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[m];
        workspace->m_StateMachineOutput[m] = CreateStateMachineOutput(machine, capacity, allocator);
        workspace->m_StateMachineWorkspace[m] = CreateStateMachineWorkspace(machine, capacity, allocator);
        // Both creators run before either result is tested. If only one was refused, the other is
        // already stored where DestroyControllerWorkspace finds it.
        ok = workspace->m_StateMachineOutput[m] != nullptr && workspace->m_StateMachineWorkspace[m] != nullptr;
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Frees the clip outputs and machine records before the arrays that point to them, and accepts a
// workspace whose creation stopped at any step.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    if (workspace->m_ClipOutputs != nullptr)
        for (UInt32 l = 0; l < workspace->m_LayerCount; ++l)
            allocator.Deallocate(workspace->m_ClipOutputs[l]);
    for (UInt32 m = 0; m < workspace->m_StateMachineCount; ++m)
    {
        // Either array can be missing after a refusal although the machine count is already set,
        // hence a test for each one.
        if (workspace->m_StateMachineOutput != nullptr)
            DestroyStateMachineOutput(workspace->m_StateMachineOutput[m], allocator);
        if (workspace->m_StateMachineWorkspace != nullptr)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[m], allocator);
    }
    DestroyBlending(workspace->m_Blending, allocator);
    DestroyValueArray(workspace->m_LayerValues, allocator);
    allocator.Deallocate(workspace->m_ClipOutputs);
    allocator.Deallocate(workspace->m_ClipSlotCounts);
    allocator.Deallocate(workspace->m_StateMachineOutput);
    allocator.Deallocate(workspace->m_StateMachineWorkspace);
    allocator.Deallocate(workspace->m_ParameterWeights);
    allocator.Deallocate(workspace->m_LayerPose);
    allocator.Deallocate(workspace);
}

// Advances each state machine by one step, with parameters from the controller's memory and
// results in its workspace. It goes by machine and not by layer, so a machine shared by several
// layers moves on only once per call.
void UpdateStateMachines(const AvatarConstant&, const AvatarInput& input, AvatarOutput&, AvatarMemory& memory,
                         AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    // Returns before m_IKOnFeet is cleared, so without a controller, its memory or its workspace
    // the flag keeps its earlier value.
    if (controller == nullptr || memory.m_ControllerMemory.IsNull() || workspace.m_ControllerWorkspace == nullptr)
        return;
    workspace.m_IKOnFeet = false;
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace.m_ControllerWorkspace;
    for (UInt32 m = 0; m < controller->m_StateMachineCount; ++m)
    {
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        // All machines read the one parameter array through this pointer; none gets a copy of its
        // own.
        machineInput.m_Values = controllerMemory.m_Values.Get();
        // A forced state time applies to the first state machine only.
        if (m == 0)
        {
            machineInput.m_ForceTime = input.m_ForceStateTime;
            machineInput.m_ForcedNormalizedTime = input.m_ForcedNormalizedTime;
        }
        StateMachineWorkspace& machineWorkspace = *controllerWorkspace.m_StateMachineWorkspace[m];
        // Set again before each evaluation, and null for a controller without parameters.
        machineWorkspace.m_Values = controller->m_Values.IsNull() ? nullptr : controller->m_Values.Get();
        StateMachineOutput& output = *controllerWorkspace.m_StateMachineOutput[m];
        EvaluateStateMachine(*controller->m_StateMachineArray[m], machineInput, output,
                             *controllerMemory.m_StateMachineMemory[m], machineWorkspace);
        // One side of one machine asking for it is enough. The flag gathers over the loop, which
        // is why it is cleared beforehand.
        workspace.m_IKOnFeet = workspace.m_IKOnFeet || output.m_Left.m_IKOnFeet || output.m_Right.m_IKOnFeet;
    }
}
