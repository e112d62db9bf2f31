/*
 * Builds and releases the records that hold an animator's clip state, each in the same two steps:
 * the outer record first, then the blocks it points to. Larger records are made from the smaller
 * constructors here, so a clip output owns a value holder, which owns a value array, and a layer's
 * clip memory owns a clip memory. Because pointers start null and the destroy functions accept
 * null parts, a half-built record can go through its ordinary destroy function. A null answer
 * means refused memory, so cases with legitimately nothing to store must be told apart from it
 * before the pointer is tested.
 */
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"

#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"

#include <cstring>
#include <limits>

namespace
{
// `count` zeroed elements of T at `alignment` into `elements` (null for 0); false when refused.
template <class T> bool CreateZeroed(OffsetPtr<T>& elements, UInt32 count, size_t alignment, RuntimeAllocator& allocator)
{
    // ConstructRecords answers null both for zero elements and for a refusal, so the empty case
    // has to succeed here first.
    if (count == 0)
        return true;
    T* block = ConstructRecords<T>(allocator, count, alignment);
    if (block == nullptr)
        return false;
    // Constructing T need not leave its bytes zero, so the whole block is cleared before it is
    // attached.
    std::memset(static_cast<void*>(block), 0, count * sizeof(T));
    elements.Reset(block);
    return true;
}

// Frees the block but leaves the pointer as it was, so this is only for a record that is itself
// about to be released.
template <class T> void DestroyElements(OffsetPtr<T>& elements, RuntimeAllocator& allocator)
{
    if (!elements.IsNull())
        allocator.Deallocate(elements.Get());
}
} // namespace

// Works in two passes: count the values of each type, then allocate one block per type that
// occurs. A constant with the types float, bool, float gives two float slots, one bool slot and no
// int or vector block.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, RuntimeAllocator& allocator)
{
    ValueArray* values = ConstructRecords<ValueArray>(allocator, 1);
    if (values == nullptr)
        return nullptr;
    for (UInt32 i = 0; i < constant.m_Count; ++i)
        switch (constant.m_ValueArray[i].m_Type)
        {
        case kBoolType: ++values->m_BoolCount; break;
        case kIntType: ++values->m_IntCount; break;
        case kFloatType: ++values->m_FloatCount; break;
        case kVectorType: ++values->m_VectorCount; break;
        default: break; // no storage
        }
    // The chain stops at the first refusal. The counts are already set by then, but the blocks not
    // reached are still null, and DestroyValueArray tests the pointers, not the counts.
    if (!CreateZeroed(values->m_BoolValues, values->m_BoolCount, 1, allocator) ||
        !CreateZeroed(values->m_IntValues, values->m_IntCount, 4, allocator) ||
        !CreateZeroed(values->m_FloatValues, values->m_FloatCount, 4, allocator) ||
        !CreateZeroed(values->m_VectorValues, values->m_VectorCount, 16, allocator))
    {
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    return values;
}

void DestroyValueArray(ValueArray* values, RuntimeAllocator& allocator)
{
    if (values == nullptr)
        return;
    DestroyElements(values->m_BoolValues, allocator);
    DestroyElements(values->m_IntValues, allocator);
    DestroyElements(values->m_FloatValues, allocator);
    DestroyElements(values->m_VectorValues, allocator);
    allocator.Deallocate(values);
}

ValueArrayHolder* CreateValueHolder(const ValueArrayConstant* constant, RuntimeAllocator& allocator)
{
    ValueArrayHolder* holder = ConstructRecords<ValueArrayHolder>(allocator, 1);
    if (holder == nullptr || constant == nullptr)
        return holder;
    holder->m_Values = CreateValueArray(*constant, allocator);
    // An empty constant still yields a ValueArray record, so null here can only be a refusal. The
    // holder owns nothing yet and is released directly.
    if (holder->m_Values == nullptr)
    {
        allocator.Deallocate(holder);
        return nullptr;
    }
    return holder;
}

void DestroyValueHolder(ValueArrayHolder* holder, RuntimeAllocator& allocator)
{
    if (holder == nullptr)
        return;
    DestroyValueArray(holder->m_Values, allocator);
    allocator.Deallocate(holder);
}

// The channel map covers streamed and dense curves, while the key cache covers the streamed ones
// only. With 3 streamed and 2 dense curves the map has 5 bindings and the cache 3 * 20 = 60 bytes,
// or 15 floats.
ClipMemory* CreateClipMemory(const Clip& clip, RuntimeAllocator& allocator)
{
    ClipMemory* memory = ConstructRecords<ClipMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    const size_t curves = size_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount;
    memory->m_ChannelMap = ConstructRecords<ChannelBinding>(allocator, curves, 4);
    memory->m_CurveCount = clip.m_StreamedClip.curveCount;
    if (memory->m_CurveCount != 0)
    {
        // Five floats a curve, filled by the first sample.
        allocator.ReportAllocation(memory->m_CurveCount * 20u, memory->m_CurveCount, 4, "unknow", nullptr, 0);
        memory->m_Keys = static_cast<float*>(allocator.Allocate(size_t(memory->m_CurveCount) * 20u, 4));
    }
    // Minus infinity lies before every finite time, so the uninitialised keys cannot pass for a
    // cache filled at some real sample time.
    memory->m_CacheTime = -std::numeric_limits<float>::infinity();
    const ValueArrayConstant* binding = clip.m_Binding.IsNull() ? nullptr : clip.m_Binding.Get();
    const int gravity = FindValueIndex(binding, UInt32(GetNamedConstantID(kNamedConstantGravityWeight)));
    // The slot is the value's m_Index, not its position in the binding, which also lists values of
    // other types.
    if (gravity >= 0)
        memory->m_GravityWeightSlot = SInt32(binding->m_ValueArray[gravity].m_Index);
    // A null block is a failure only when its curve count is not zero; a clip without curves
    // legitimately has neither.
    if ((curves != 0 && memory->m_ChannelMap == nullptr) || (memory->m_CurveCount != 0 && memory->m_Keys == nullptr))
    {
        DestroyClipMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// The curve must be below the streamed and dense total the map was built with; nothing here checks
// it. The flag is also set when a default binding unbinds a curve, and it is not cleared again, so
// true only means that the map has to be read.
void BindClipChannel(ClipMemory& memory, UInt32 curve, const ChannelBinding& binding)
{
    memory.m_ChannelMap[curve] = binding;
    memory.m_HasBoundChannels = true;
}

void DestroyClipMemory(ClipMemory* memory, RuntimeAllocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_ChannelMap);
    allocator.Deallocate(memory->m_Keys);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(const ClipMuscleConstant& constant, RuntimeAllocator& allocator)
{
    ClipOutput* output = ConstructRecords<ClipOutput>(allocator, 1, 16);
    if (output == nullptr)
        return nullptr;
    const ValueArrayConstant* binding =
        constant.m_Clip.IsNull() || constant.m_Clip->m_Binding.IsNull() ? nullptr : constant.m_Clip->m_Binding.Get();
    // A clip that is absent or has no binding gets a holder without values, so a null holder
    // always means refused memory.
    output->m_Values = CreateValueHolder(binding, allocator);
    if (output->m_Values == nullptr)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    return output;
}

void DestroyClipOutput(ClipOutput* output, RuntimeAllocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueHolder(output->m_Values, allocator);
    allocator.Deallocate(output);
}

LeafClipMemory* CreateLeafClipMemory(const ClipMuscleConstant& constant, bool humanPose, const Skeleton* skeleton,
                                     RuntimeAllocator& allocator)
{
    LeafClipMemory* memory = ConstructRecords<LeafClipMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // Stands in for an absent clip, so that the layer's memory has a ClipMemory in either case.
    // One shared instance is enough because CreateClipMemory only reads it and keeps no pointer to
    // it.
    static const Clip kNoCurves;
    memory->m_ClipMemory = CreateClipMemory(constant.m_Clip.IsNull() ? kNoCurves : *constant.m_Clip, allocator);
    if (skeleton != nullptr)
        memory->m_ReferenceSkeletonPose = CreateSkeletonPose(*skeleton, allocator);
    if (humanPose)
        memory->m_ReferencePose = ConstructRecords<HumanPose>(allocator, 1, 16);
    // The three parts are attempted before any is tested. A missing reference pose counts as a
    // failure only if it was asked for.
    if (memory->m_ClipMemory == nullptr || (skeleton != nullptr && memory->m_ReferenceSkeletonPose == nullptr) ||
        (humanPose && memory->m_ReferencePose == nullptr))
    {
        DestroyLeafClipMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyLeafClipMemory(LeafClipMemory* memory, RuntimeAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The parts go before the record, since their pointers are stored in it.
    DestroySkeletonPose(memory->m_ReferenceSkeletonPose, allocator);
    allocator.Deallocate(memory->m_ReferencePose);
    DestroyClipMemory(memory->m_ClipMemory, allocator);
    allocator.Deallocate(memory);
}

// The mask keeps its own copy of the elements, so the caller's array need not outlive the call.
// With a count of zero the elements are not read and may be null.
SkeletonMask* CreateSkeletonMask(UInt32 count, const SkeletonMaskElement* elements, RuntimeAllocator& allocator)
{
    SkeletonMask* mask = ConstructRecords<SkeletonMask>(allocator, 1);
    if (mask == nullptr)
        return nullptr;
    if (!CreateZeroed(mask->m_Data, count, 4, allocator))
    {
        allocator.Deallocate(mask);
        return nullptr;
    }
    mask->m_Count = count;
    if (count != 0)
        std::memcpy(static_cast<void*>(mask->m_Data.Get()), elements, count * sizeof(SkeletonMaskElement));
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, RuntimeAllocator& allocator)
{
    if (mask == nullptr)
        return;
    DestroyElements(mask->m_Data, allocator);
    allocator.Deallocate(mask);
}
