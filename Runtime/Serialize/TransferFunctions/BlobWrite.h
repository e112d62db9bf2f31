#pragma once
// BlobWrite: the transfer that lays constant data (skeletons, avatars, state machines, blend trees) out
// as one contiguous block of plain structures referring to each other by self-relative offsets.
//
// Every structure that must start its own block (the root, and whatever a pointer field points at)
// opens it at the next multiple of its alignment past the output's end; its fields are then written in
// order at the block's write position. A pointer field writes the offset from its own position to the
// block its pointee is about to open, then the pointee is transferred (opening that block).
//
// Size of one pointer field in the output: 4 bytes, 8 with 64-bit offsets (target platforms 19, 22, 24,
// 25); the offset sits in the first 4 bytes, the rest is zero. For such a target a structure's block
// holds its fields one after the other, pointer fields at that size (its size measured by walking its
// fields once), rounded up to its alignment (16 for structures that need it, else 4); array elements
// follow each other at that rounded size. Without a target platform (-2, the running player) the image
// is laid out as the records are in this process's memory: every field goes where it sits in its
// structure (found from its address), a pointer field is a pointer-sized offset followed by a
// pointer-sized cache left zero, and blocks take their structure's alignment, so the image copied
// anywhere suitably aligned is a usable record tree.
//
// With duplicate reduction on, a pointee whose block (with everything it points to) repeats bytes
// already written earlier is pointed at that earlier copy instead, and the output is cut back.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <vector>

// Where a pointer and its data went; 0xfffff in all three fields for a null pointer.
struct ReduceCopyData
{
    UInt32 ptrPosition;
    UInt32 dataStart;
    UInt32 blobSize; // output size before the data
};

class BlobWrite : public TransferBase
{
public:
    typedef dynamic_array<UInt8, 16> container_type; // blob storage, 16-byte aligned

    BlobWrite(container_type& output, int options, int targetPlatform);

    bool IsBlobWrite() const { return true; }
    bool IsWriting() const { return true; }
    bool ConvertEndianess() const { return m_SwapEndian; }
    bool HasNoTargetPlatform() const { return m_TargetPlatform == -2; }
    BuildTargetSelection GetBuildingTarget() const
    {
        BuildTargetSelection target;
        target.platform = m_TargetPlatform;
        return target;
    }
    UInt32 GetOffsetPtrSize() const
    {
        if (HasNoTargetPlatform())
            return UInt32(2 * sizeof(void*));
        return m_Use64BitOffsetPtr ? 8u : 4u;
    }

    // Opens a block of `size` bytes at the next multiple of `alignment`, zero-filled, as the write context.
    void WriteAlignedData(UInt32 size, const void* source, UInt32 alignment);
    // Closes the innermost block.
    void PopContext() { m_Contexts.pop_back(); }
    // Writes the offset of a pointer field whose data will start at the next `alignment` multiple.
    // `slot` is the pointer field's address in the structure being written, when known.
    void Push(bool hasData, ReduceCopyData* out, UInt32 alignment, const void* slot = nullptr);
    // Off by default (the player never shares data); see ReduceCopy.
    void SetReduceCopy(bool reduce) { m_ReduceCopy = reduce; }
    // After a pointee was written (its block and all it points to, from `written.dataStart` to the
    // output's end): with reduction on, the earliest identical byte sequence that starts at a
    // multiple of `alignment` and ends before the pointee's alignment gap takes its place. Only a
    // pointee whose pointers all lead inside it is shared, since its offsets then mean the same at
    // the earlier copy.
    void ReduceCopy(const ReduceCopyData& written, UInt32 alignment);

    template <class T> void Transfer(T& data, const char*, int = 0);
    template <class T> void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T> void TransferBasicData(T& data)
    {
        if (m_Measuring)
        {
            m_MeasuredSize += UInt32(sizeof(T));
            return;
        }
        T value = data;
        if (m_SwapEndian)
            SwapEndianBytes(value);
        WriteAtContext(&value, UInt32(sizeof(T)), &data);
    }
    // A pointer field: its offset, then the pointee in a block of its own. `slot`: as for Push.
    template <class T> void TransferPointee(T* pointee, const char* name, const void* slot = nullptr);
    // A pointer to `count` elements: its offset, then one block holding the elements in order.
    template <class T>
    void TransferPointeeArray(T* elements, UInt32 count, const char* name, const void* slot = nullptr);

    const container_type& GetOutput() const { return m_Output; }
    bool IsBlockPending() const { return m_PendingBlock; }

private:
    struct Context
    {
        SInt32 writePosition; // next byte of the block to write
        const void* source;   // the structure the block holds
        UInt32 size;
        SInt32 blockStart;
    };

    // What a pointer wrote: both positions in the output.
    struct Link
    {
        UInt32 slot;
        UInt32 target;
    };
    // Measures structures for a target: nothing is written, pointers are not followed.
    struct MeasuringTag
    {
    };
    BlobWrite(MeasuringTag, const BlobWrite& writer);

    template <class T> UInt32 BlockAlignment() const
    {
        if (HasNoTargetPlatform())
            return UInt32(alignof(T));
        return alignof(T) >= 16 ? 16u : 4u;
    }
    // The bytes a structure takes in the output, rounded up to its alignment.
    template <class T> UInt32 BlockSize(T& data) const
    {
        if (HasNoTargetPlatform())
            return UInt32(sizeof(T));
        BlobWrite measure(MeasuringTag{}, *this);
        if constexpr (SerializeTraits<T>::IsBasicType())
            measure.TransferBasicData(data);
        else
            SerializeTraits<T>::Transfer(data, measure);
        return AlignUp(measure.m_MeasuredSize, BlockAlignment<T>());
    }
    // Where a field of `size` bytes goes: in the memory layout, at its place in the block's structure
    // when its address lies inside it; otherwise at the block's write position.
    UInt32 FieldPosition(const void* field, UInt32 size) const;
    static UInt32 AlignUp(UInt32 value, UInt32 alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }
    void WriteAtContext(const void* data, UInt32 size, const void* field = nullptr);
    void WriteOffsetPtr(UInt32 position, SInt32 offset);
    // Whether every pointer written inside [start, end) leads inside it too.
    bool LinksStayWithin(UInt32 start, UInt32 end) const;

    container_type& m_Output;
    SInt32 m_TargetPlatform;    // -2: no target, the running player
    bool m_PendingBlock = true; // the next structure opens its own block
    bool m_Use64BitOffsetPtr;
    bool m_SwapEndian;
    bool m_ReduceCopy = false;
    bool m_Measuring = false;
    UInt32 m_MeasuredSize = 0;
    std::vector<Context> m_Contexts; // innermost last
    std::vector<Link> m_Links;       // the non-null pointers written, in output order of their targets
};

template <class T> void BlobWrite::Transfer(T& data, const char*, int)
{
    const bool opensBlock = m_PendingBlock;
    if (opensBlock)
        WriteAlignedData(BlockSize(data), &data, BlockAlignment<T>());
    if constexpr (SerializeTraits<T>::IsBasicType())
        TransferBasicData(data);
    else
        SerializeTraits<T>::Transfer(data, *this);
    if (opensBlock)
        PopContext();
}

template <class T> void BlobWrite::TransferPointee(T* pointee, const char* name, const void* slot)
{
    if (m_Measuring)
    {
        m_MeasuredSize += GetOffsetPtrSize();
        return;
    }
    // A pointer that must open a block of its own (a pointer at the root) does so first.
    const bool opensBlock = m_PendingBlock;
    if (opensBlock)
        WriteAlignedData(AlignUp(GetOffsetPtrSize(), 4), pointee, 4);
    ReduceCopyData record;
    Push(pointee != nullptr, &record, BlockAlignment<T>(), opensBlock ? nullptr : slot);
    if (pointee != nullptr)
    {
        Transfer(*pointee, name);
        ReduceCopy(record, BlockAlignment<T>());
    }
    if (opensBlock)
        PopContext();
}

template <class T>
void BlobWrite::TransferPointeeArray(T* elements, UInt32 count, const char* name, const void* slot)
{
    if (m_Measuring)
    {
        m_MeasuredSize += GetOffsetPtrSize();
        return;
    }
    const bool opensBlock = m_PendingBlock;
    if (opensBlock)
        WriteAlignedData(AlignUp(GetOffsetPtrSize(), 4), elements, 4);
    ReduceCopyData record;
    const bool hasData = elements != nullptr;
    Push(hasData, &record, BlockAlignment<T>(), opensBlock ? nullptr : slot);
    if (hasData)
    {
        // Elements follow each other at their block size; in the memory layout each field finds its
        // place by its address.
        const UInt32 stride = count != 0 ? BlockSize(elements[0]) : 0;
        WriteAlignedData(stride * count, elements, BlockAlignment<T>());
        for (UInt32 i = 0; i < count; ++i)
        {
            m_Contexts.back().writePosition = m_Contexts.back().blockStart + SInt32(stride * i);
            Transfer(elements[i], name);
        }
        PopContext();
        ReduceCopy(record, BlockAlignment<T>());
    }
    if (opensBlock)
        PopContext();
}
