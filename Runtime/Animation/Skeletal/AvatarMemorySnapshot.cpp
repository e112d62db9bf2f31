/*
 * Clones an AvatarMemory tree into one block and writes such a clone back into live records.
 * Cloning runs the same Copy functions twice over a SnapshotLayout, first without a base to learn
 * the size, then with the allocated block; the source must not change in between, or the second
 * pass could outgrow the block. Restoring allocates nothing: it compares the shapes of both trees
 * first and then copies values into the arrays the live side already has. Most plain fields go
 * through three helpers used in both directions.
 */
#include "Runtime/Animation/Skeletal/AvatarMemorySnapshot.h"

#include <cstring>
#include <new>

namespace
{
// Lays records out one after another. With no base it only counts (the size pass); with one it also
// default-constructs each record in place (the write pass) and Place returns null in the size pass.
class SnapshotLayout
{
public:
    explicit SnapshotLayout(UInt8* base) : m_Base(base) {}

    // Offsets are aligned relative to the base, so the base itself must be aligned at least as
    // strictly as any record; CloneAvatarMemory asks for 16. A count of 0 adds no record bytes but
    // may still add padding, equally in both passes.
    template <class T> T* Place(size_t count)
    {
        const size_t alignment = alignof(T) < 4 ? 4 : alignof(T);
        // Rounds up to a multiple of the alignment, which must be a power of two for the mask to
        // work: at size 13 with alignment 8, 13 + 7 = 20, and clearing the low three bits gives
        // 16.
        m_Size = (m_Size + alignment - 1) & ~(alignment - 1);
        T* records = m_Base != nullptr ? reinterpret_cast<T*>(m_Base + m_Size) : nullptr;
        m_Size += sizeof(T) * count;
        if (records != nullptr)
            for (size_t i = 0; i < count; ++i)
                new (records + i) T();
        return records;
    }
    // A plain array copied from source; its OffsetPtr is pointed at it in the write pass.
    template <class T> void CopyArray(OffsetPtr<T>* target, const OffsetPtr<T>& source, size_t count)
    {
        // An absent source array takes no bytes and leaves the target pointer as constructed, in
        // both passes alike.
        if (source.IsNull())
            return;
        T* copy = Place<T>(count);
        if (copy == nullptr)
            return;
        // A byte copy suits element types without references of their own; an OffsetPtr inside T
        // would carry over an offset that belongs to the source, so records with pointers get
        // their own Copy function.
        std::memcpy(static_cast<void*>(copy), source.Get(), sizeof(T) * count);
        target->Reset(copy);
    }
    size_t GetSize() const { return m_Size; }

private:
    UInt8* m_Base;
    size_t m_Size = 0;
};

// The plain fields each record shares between its copy and its restore.
void CopyTransitionState(StateMachineMemory& target, const StateMachineMemory& source)
{
    // Counts and pointers are absent here because the copy sets its own and the restore keeps the
    // live ones. A plain field added to StateMachineMemory has to be added here too, or both the
    // snapshot and the restore miss it.
    target.m_CurrentStateIndex = source.m_CurrentStateIndex;
    target.m_NextStateIndex = source.m_NextStateIndex;
    target.m_TransitionId = source.m_TransitionId;
    target.m_TransitionTime = source.m_TransitionTime;
    target.m_TransitionDuration = source.m_TransitionDuration;
    target.m_TransitionOffset = source.m_TransitionOffset;
    target.m_InInterruptedTransition = source.m_InInterruptedTransition;
    target.m_InTransition = source.m_InTransition;
}

void CopyBlendingPlacement(BlendingState& target, const BlendingState& source)
{
    target.m_DX = source.m_DX;
    target.m_TargetX = source.m_TargetX;
    target.m_PrevLeftFootX = source.m_PrevLeftFootX;
    target.m_PrevRightFootX = source.m_PrevRightFootX;
    target.m_GravityWeight = source.m_GravityWeight;
    target.m_BlendFactor = source.m_BlendFactor;
}

void CopyAvatarPlacement(AvatarMemory& target, const AvatarMemory& source)
{
    target.m_AvatarX = source.m_AvatarX;
    target.m_LeftFootX = source.m_LeftFootX;
    target.m_RightFootX = source.m_RightFootX;
    target.m_Pivot = source.m_Pivot;
    target.m_PivotWeight = source.m_PivotWeight;
    target.m_FirstEval = source.m_FirstEval;
}

// Each Copy places the record's copy (target is null in the size pass) and fills it.
ValueArray* CopyValueArray(SnapshotLayout& out, const ValueArray& source)
{
    ValueArray* copy = out.Place<ValueArray>(1);
    // In the size pass there is no record to fill, so the counts go to a scratch that is dropped.
    // This lets both passes run the same statements and so place the same things in the same
    // order.
    ValueArray scratch;
    ValueArray& target = copy != nullptr ? *copy : scratch;
    target.m_BoolCount = source.m_BoolCount;
    out.CopyArray(&target.m_BoolValues, source.m_BoolValues, source.m_BoolCount);
    target.m_IntCount = source.m_IntCount;
    out.CopyArray(&target.m_IntValues, source.m_IntValues, source.m_IntCount);
    target.m_FloatCount = source.m_FloatCount;
    out.CopyArray(&target.m_FloatValues, source.m_FloatValues, source.m_FloatCount);
    target.m_VectorCount = source.m_VectorCount;
    out.CopyArray(&target.m_VectorValues, source.m_VectorValues, source.m_VectorCount);
    return copy;
}

ValueArrayConstant* CopyValueArrayConstant(SnapshotLayout& out, const ValueArrayConstant& source)
{
    ValueArrayConstant* copy = out.Place<ValueArrayConstant>(1);
    ValueArrayConstant scratch;
    ValueArrayConstant& target = copy != nullptr ? *copy : scratch;
    target.m_Count = source.m_Count;
    out.CopyArray(&target.m_ValueArray, source.m_ValueArray, source.m_Count);
    return copy;
}

template <class T> void LinkCopy(OffsetPtr<T>& target, T* copy)
{
    if (copy != nullptr)
        target.Reset(copy);
}

// Fills a record that the caller has already placed as part of the layer array, so that the array
// stays contiguous and just what the record points to is placed here.
void CopyBlendingState(SnapshotLayout& out, BlendingState& target, const BlendingState& source)
{
    if (!source.m_Pose.IsNull())
        out.CopyArray(&target.m_Pose, source.m_Pose, 1);
    if (!source.m_SkeletonPose.IsNull())
    {
        // The pose is a record with a pointer, so it is placed and linked by hand: the record
        // first, then its transforms, whose pointer is set inside the copy.
        const SkeletonPose& pose = *source.m_SkeletonPose;
        SkeletonPose* copy = out.Place<SkeletonPose>(1);
        SkeletonPose scratch;
        SkeletonPose& poseTarget = copy != nullptr ? *copy : scratch;
        poseTarget.m_Count = pose.m_Count;
        out.CopyArray(&poseTarget.m_X, pose.m_X, pose.m_Count);
        LinkCopy(target.m_SkeletonPose, copy);
    }
    target.m_SkeletonPoseMaskCount = source.m_SkeletonPoseMaskCount;
    out.CopyArray(&target.m_SkeletonPoseMask, source.m_SkeletonPoseMask, source.m_SkeletonPoseMaskCount);
    CopyBlendingPlacement(target, source);
    target.m_AdditionalValueCount = source.m_AdditionalValueCount;
    if (!source.m_AdditionalValueConstant.IsNull())
        LinkCopy(target.m_AdditionalValueConstant, CopyValueArrayConstant(out, *source.m_AdditionalValueConstant));
    if (!source.m_AdditionalValue.IsNull())
        LinkCopy(target.m_AdditionalValue, CopyValueArray(out, *source.m_AdditionalValue));
    out.CopyArray(&target.m_AdditionalValueIndexArray, source.m_AdditionalValueIndexArray,
                  source.m_AdditionalValueCount);
}

StateMachineMemory* CopyStateMachineMemory(SnapshotLayout& out, const StateMachineMemory& source)
{
    StateMachineMemory* copy = out.Place<StateMachineMemory>(1);
    StateMachineMemory scratch;
    StateMachineMemory& target = copy != nullptr ? *copy : scratch;
    target.m_MotionSetCount = source.m_MotionSetCount;
    out.CopyArray(&target.m_MotionSetAutoWeightArray, source.m_MotionSetAutoWeightArray, source.m_MotionSetCount);
    target.m_StateMemoryCount = source.m_StateMemoryCount;
    // The pointer array is placed before the states it refers to. Its elements are set one by one,
    // as each must point at the copy of the state in this block rather than at the source's.
    OffsetPtr<StateMemory>* states = out.Place<OffsetPtr<StateMemory>>(source.m_StateMemoryCount);
    if (states != nullptr)
        target.m_StateMemoryArray.Reset(states);
    for (UInt32 s = 0; s < source.m_StateMemoryCount; ++s)
    {
        // Placed before the null test, so the size pass counts the state's bytes before it moves
        // on.
        StateMemory* state = out.Place<StateMemory>(1);
        if (state == nullptr)
            continue;
        *state = *source.m_StateMemoryArray[s];
        states[s].Reset(state);
    }
    CopyTransitionState(target, source);
    return copy;
}

ControllerMemory* CopyControllerMemory(SnapshotLayout& out, const ControllerMemory& source)
{
    ControllerMemory* copy = out.Place<ControllerMemory>(1);
    ControllerMemory scratch;
    ControllerMemory& target = copy != nullptr ? *copy : scratch;
    const UInt32 machines = source.m_StateMachineCount;
    const UInt32 layers = source.m_HumanLayerCount;
    target.m_StateMachineCount = machines;
    // For two machines the block holds two pointers, then the whole of machine 0 with its weights
    // and states, then machine 1.
    OffsetPtr<StateMachineMemory>* machineArray = out.Place<OffsetPtr<StateMachineMemory>>(machines);
    if (machineArray != nullptr)
        target.m_StateMachineMemory.Reset(machineArray);
    for (UInt32 m = 0; m < machines; ++m)
    {
        StateMachineMemory* machine = CopyStateMachineMemory(out, *source.m_StateMachineMemory[m]);
        if (machine != nullptr)
            machineArray[m].Reset(machine);
    }
    target.m_HumanLayerCount = layers;
    BlendingState* blending = out.Place<BlendingState>(layers);
    if (blending != nullptr)
        target.m_InteruptedTransitionsBlendingStateArray.Reset(blending);
    for (UInt32 l = 0; l < layers; ++l)
    {
        BlendingState scratchState;
        CopyBlendingState(out, blending != nullptr ? blending[l] : scratchState,
                          source.m_InteruptedTransitionsBlendingStateArray[l]);
    }
    out.CopyArray(&target.m_LayerWeights, source.m_LayerWeights, layers);
    OffsetPtr<SkeletonMask>* masks = out.Place<OffsetPtr<SkeletonMask>>(layers);
    if (masks != nullptr)
        target.m_LayerSkeletonMask.Reset(masks);
    for (UInt32 l = 0; l < layers; ++l)
    {
        // A layer without a mask keeps its default-constructed pointer and takes no further bytes.
        // Skipping depends on the source, so both passes skip the same layers.
        if (source.m_LayerSkeletonMask[l].IsNull())
            continue;
        const SkeletonMask& mask = *source.m_LayerSkeletonMask[l];
        SkeletonMask* maskCopy = out.Place<SkeletonMask>(1);
        SkeletonMask scratchMask;
        SkeletonMask& maskTarget = maskCopy != nullptr ? *maskCopy : scratchMask;
        maskTarget.m_Count = mask.m_Count;
        out.CopyArray(&maskTarget.m_Data, mask.m_Data, mask.m_Count);
        if (maskCopy != nullptr)
            masks[l].Reset(maskCopy);
    }
    target.m_AdditionalCount = source.m_AdditionalCount;
    out.CopyArray(&target.m_IsAdditionalArray, source.m_IsAdditionalArray, source.m_AdditionalCount);
    if (!source.m_Values.IsNull())
        LinkCopy(target.m_Values, CopyValueArray(out, *source.m_Values));
    return copy;
}

AvatarMemory* CopyAvatarMemory(SnapshotLayout& out, const AvatarMemory& source)
{
    // Placed first, at offset 0, so the root's address is also the block's address and the pointer
    // a caller gets back is the one the allocator handed out.
    AvatarMemory* copy = out.Place<AvatarMemory>(1);
    AvatarMemory scratch;
    AvatarMemory& target = copy != nullptr ? *copy : scratch;
    if (!source.m_ControllerMemory.IsNull())
        LinkCopy(target.m_ControllerMemory, CopyControllerMemory(out, *source.m_ControllerMemory));
    CopyAvatarPlacement(target, source);
    return copy;
}

// ---- restoring ----------------------------------------------------------------------------------------

template <class T> bool SameArray(const OffsetPtr<T>& a, const OffsetPtr<T>& b)
{
    // Compares presence only, which is the whole shape of m_Pose, a single record without a count.
    return a.IsNull() == b.IsNull();
}

bool SameShape(const ValueArray& a, const ValueArray& b)
{
    return a.m_BoolCount == b.m_BoolCount && a.m_IntCount == b.m_IntCount && a.m_FloatCount == b.m_FloatCount &&
           a.m_VectorCount == b.m_VectorCount;
}

bool SameShape(const ControllerMemory& a, const ControllerMemory& b)
{
    // The counts come first because the loops below index both sides with a's counts, and the null
    // test comes before the values are compared because that SameShape dereferences both.
    if (a.m_StateMachineCount != b.m_StateMachineCount || a.m_HumanLayerCount != b.m_HumanLayerCount ||
        a.m_AdditionalCount != b.m_AdditionalCount || a.m_Values.IsNull() != b.m_Values.IsNull() ||
        (!a.m_Values.IsNull() && !SameShape(*a.m_Values, *b.m_Values)))
        return false;
    for (UInt32 m = 0; m < a.m_StateMachineCount; ++m)
    {
        const StateMachineMemory& x = *a.m_StateMachineMemory[m];
        const StateMachineMemory& y = *b.m_StateMachineMemory[m];
        if (x.m_MotionSetCount != y.m_MotionSetCount || x.m_StateMemoryCount != y.m_StateMemoryCount)
            return false;
    }
    for (UInt32 l = 0; l < a.m_HumanLayerCount; ++l)
    {
        const BlendingState& x = a.m_InteruptedTransitionsBlendingStateArray[l];
        const BlendingState& y = b.m_InteruptedTransitionsBlendingStateArray[l];
        if (x.m_SkeletonPoseMaskCount != y.m_SkeletonPoseMaskCount || x.m_AdditionalValueCount != y.m_AdditionalValueCount ||
            !SameArray(x.m_Pose, y.m_Pose) || x.m_SkeletonPose.IsNull() != y.m_SkeletonPose.IsNull() ||
            (!x.m_SkeletonPose.IsNull() && x.m_SkeletonPose->m_Count != y.m_SkeletonPose->m_Count) ||
            x.m_AdditionalValue.IsNull() != y.m_AdditionalValue.IsNull() ||
            (!x.m_AdditionalValue.IsNull() && !SameShape(*x.m_AdditionalValue, *y.m_AdditionalValue)))
            return false;
    }
    return true;
}

// Writes through the live pointer instead of resetting it, so anything holding the address of a
// live array sees the restored values. The count comes from the snapshot, which SameShape has
// matched with the live count beforehand.
template <class T> void CopyValues(const OffsetPtr<T>& target, const OffsetPtr<T>& source, size_t count)
{
    if (!source.IsNull() && count > 0)
        std::memcpy(static_cast<void*>(target.Get()), source.Get(), sizeof(T) * count);
}

void RestoreValueArray(ValueArray& live, const ValueArray& snapshot)
{
    CopyValues(live.m_BoolValues, snapshot.m_BoolValues, snapshot.m_BoolCount);
    CopyValues(live.m_IntValues, snapshot.m_IntValues, snapshot.m_IntCount);
    CopyValues(live.m_FloatValues, snapshot.m_FloatValues, snapshot.m_FloatCount);
    CopyValues(live.m_VectorValues, snapshot.m_VectorValues, snapshot.m_VectorCount);
}

// Masks and value layouts never change while an Animator runs; the rest is copied.
void RestoreControllerMemory(ControllerMemory& live, const ControllerMemory& snapshot)
{
    for (UInt32 m = 0; m < snapshot.m_StateMachineCount; ++m)
    {
        StateMachineMemory& target = *live.m_StateMachineMemory[m];
        const StateMachineMemory& source = *snapshot.m_StateMachineMemory[m];
        CopyValues(target.m_MotionSetAutoWeightArray, source.m_MotionSetAutoWeightArray, source.m_MotionSetCount);
        for (UInt32 s = 0; s < source.m_StateMemoryCount; ++s)
            *target.m_StateMemoryArray[s] = *source.m_StateMemoryArray[s];
        CopyTransitionState(target, source);
    }
    for (UInt32 l = 0; l < snapshot.m_HumanLayerCount; ++l)
    {
        BlendingState& target = live.m_InteruptedTransitionsBlendingStateArray[l];
        const BlendingState& source = snapshot.m_InteruptedTransitionsBlendingStateArray[l];
        CopyValues(target.m_Pose, source.m_Pose, 1);
        // The transforms are copied into the live pose's own array; copying the SkeletonPose
        // record itself would replace a live pointer with one meant for the snapshot block.
        if (!source.m_SkeletonPose.IsNull())
            CopyValues(target.m_SkeletonPose->m_X, source.m_SkeletonPose->m_X, source.m_SkeletonPose->m_Count);
        CopyValues(target.m_SkeletonPoseMask, source.m_SkeletonPoseMask, source.m_SkeletonPoseMaskCount);
        CopyBlendingPlacement(target, source);
        if (!source.m_AdditionalValue.IsNull())
            RestoreValueArray(*target.m_AdditionalValue, *source.m_AdditionalValue);
        CopyValues(target.m_AdditionalValueIndexArray, source.m_AdditionalValueIndexArray,
                   source.m_AdditionalValueCount);
    }
    CopyValues(live.m_LayerWeights, snapshot.m_LayerWeights, snapshot.m_HumanLayerCount);
    CopyValues(live.m_IsAdditionalArray, snapshot.m_IsAdditionalArray, snapshot.m_AdditionalCount);
    if (!snapshot.m_Values.IsNull())
        RestoreValueArray(*live.m_Values, *snapshot.m_Values);
}
} // namespace

// The size is set before the allocation, so it holds the needed byte count even when null is
// returned. The copied records have no allocations of their own, so freeing the returned pointer
// releases the whole copy.
AvatarMemory* CloneAvatarMemory(const AvatarMemory& source, RuntimeAllocator& allocator, size_t& size)
{
    SnapshotLayout sizing(nullptr);
    CopyAvatarMemory(sizing, source);
    size = sizing.GetSize();
    void* block = allocator.Allocate(size, 16);
    if (block == nullptr)
        return nullptr;
    SnapshotLayout writing(static_cast<UInt8*>(block));
    return CopyAvatarMemory(writing, source);
}

// Takes the snapshot first, while RestoreControllerMemory and RestoreValueArray take the live
// record first.
bool RestoreAvatarMemory(const AvatarMemory& snapshot, AvatarMemory& live)
{
    // All comparison happens before the first write, which is what keeps live unchanged on false.
    // Two memories without a controller memory match, and then just the avatar placement is copied
    // back.
    if (snapshot.m_ControllerMemory.IsNull() != live.m_ControllerMemory.IsNull() ||
        (!snapshot.m_ControllerMemory.IsNull() && !SameShape(*snapshot.m_ControllerMemory, *live.m_ControllerMemory)))
        return false;
    if (!snapshot.m_ControllerMemory.IsNull())
        RestoreControllerMemory(*live.m_ControllerMemory, *snapshot.m_ControllerMemory);
    CopyAvatarPlacement(live, snapshot);
    return true;
}
