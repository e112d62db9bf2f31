/*
 * Builds a blob, one growing run of bytes in which pointers become offsets counted from their own
 * slot. Push fills in a slot and settles where the pointee will start, WriteAlignedData reserves a
 * block and opens its context, and WriteAtContext places fields in the innermost context. Once a
 * pointee is fully written, ReduceCopy can drop it in favour of identical earlier bytes, with
 * m_Links showing whether its offsets allow that.
 */
#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"

#include <algorithm>
#include <cstddef>

namespace
{
bool TargetUses64BitOffsetPtr(int targetPlatform)
{
    return targetPlatform == 19 || targetPlatform == 22 || targetPlatform == 24 || targetPlatform == 25;
}
} // namespace

BlobWrite::BlobWrite(container_type& output, int options, int targetPlatform)
    : TransferBase(options), m_Output(output), m_TargetPlatform(targetPlatform),
      m_Use64BitOffsetPtr(TargetUses64BitOffsetPtr(targetPlatform)),
      m_SwapEndian((options & kTransferSwapEndian) != 0)
{
}

BlobWrite::BlobWrite(MeasuringTag, const BlobWrite& writer)
    : TransferBase(writer.GetFlags()), m_Output(writer.m_Output), m_TargetPlatform(writer.m_TargetPlatform),
      m_PendingBlock(false), m_Use64BitOffsetPtr(writer.m_Use64BitOffsetPtr), m_SwapEndian(writer.m_SwapEndian),
      m_Measuring(true)
{
}

void BlobWrite::WriteAlignedData(UInt32 size, const void* source, UInt32 alignment)
{
    const UInt32 position = AlignUp(UInt32(m_Output.size()), alignment);
    m_Contexts.push_back(Context{SInt32(position), source, size, SInt32(position)});
    // The gap and the block are zero-filled, so unwritten padding cannot keep ReduceCopy from
    // matching equal blocks. An output of 10 bytes with alignment 4 puts the block at 12.
    m_Output.resize(position + size, 0);
    m_PendingBlock = false;
}

UInt32 BlobWrite::FieldPosition(const void* field, UInt32 size) const
{
    const Context& context = m_Contexts.back();
    // Without a target platform a field keeps its offset from the source object: 8 bytes into a
    // source whose block starts at 32 gives 40. A field not wholly inside the source falls back to
    // the running write position.
    if (HasNoTargetPlatform() && field != nullptr && context.source != nullptr)
    {
        const char* start = static_cast<const char*>(context.source);
        const char* address = static_cast<const char*>(field);
        if (address >= start && address + size <= start + context.size)
            return UInt32(context.blockStart) + UInt32(address - start);
    }
    return UInt32(context.writePosition);
}

void BlobWrite::Push(bool hasData, ReduceCopyData* out, UInt32 alignment, const void* slot)
{
    const UInt32 outputSize = UInt32(m_Output.size());
    // Settled before the pointee exists, so its block must be written next and with this same
    // alignment. With the slot at 8 and 20 bytes of output, alignment 16 gives 32, stored as
    // offset 24.
    const UInt32 dataPosition = AlignUp(outputSize, alignment);
    const UInt32 pointerPosition = FieldPosition(slot, GetOffsetPtrSize());
    WriteOffsetPtr(pointerPosition, hasData ? SInt32(dataPosition - pointerPosition) : 0);
    if (hasData)
        m_Links.push_back(Link{pointerPosition, dataPosition});
    if (out != nullptr)
    {
        if (hasData)
            *out = ReduceCopyData{pointerPosition, dataPosition, outputSize};
        else
            *out = ReduceCopyData{0xfffff, 0xfffff, 0xfffff};
    }
    m_Contexts.back().writePosition = SInt32(pointerPosition + GetOffsetPtrSize());
    m_PendingBlock = hasData;
}

void BlobWrite::WriteOffsetPtr(UInt32 position, SInt32 offset)
{
    if (HasNoTargetPlatform())
    {
        // A pointer-sized offset as this process resolves it; the cache after it stays zero.
        const ptrdiff_t distance = offset;
        if (position + GetOffsetPtrSize() > m_Output.size())
            m_Output.resize(position + GetOffsetPtrSize(), 0);
        std::memcpy(m_Output.data() + position, &distance, sizeof(distance));
        return;
    }
    // With 64-bit offsets the value is two words (offset, 0), each swapped in place under swapping.
    SInt32 words[2] = {offset, 0};
    const UInt32 wordCount = m_Use64BitOffsetPtr ? 2 : 1;
    if (m_SwapEndian)
        for (UInt32 i = 0; i < wordCount; ++i)
            SwapEndianBytes(words[i]);
    // The bytes past the words (no target platform) stay as the block was filled: zero.
    if (position + wordCount * 4 > m_Output.size())
        m_Output.resize(position + wordCount * 4, 0);
    std::memcpy(m_Output.data() + position, words, wordCount * 4);
}

void BlobWrite::WriteAtContext(const void* data, UInt32 size, const void* field)
{
    Context& context = m_Contexts.back();
    const UInt32 position = FieldPosition(field, size);
    // A class whose fields outgrow its block would write past the output; grow it rather than
    // write out of bounds.
    if (position + size > m_Output.size())
        m_Output.resize(position + size, 0);
    std::memcpy(m_Output.data() + position, data, size);
    // Moves behind the field even when its address placed it, so a later field without an address
    // continues from there.
    context.writePosition = SInt32(position + size);
}

bool BlobWrite::LinksStayWithin(UInt32 start, UInt32 end) const
{
    // Equal bytes elsewhere mean the same only if each target moves along with its slot. Slot 40
    // with offset 60 reaches 100; the same bytes at 16 would reach 76.
    for (const Link& link : m_Links)
        if (link.slot >= start && link.slot < end && (link.target < start || link.target >= end))
            return false;
    return true;
}

void BlobWrite::ReduceCopy(const ReduceCopyData& written, UInt32 alignment)
{
    if (!m_ReduceCopy || written.dataStart == 0xfffff)
        return;
    const UInt32 end = UInt32(m_Output.size());
    const UInt32 length = end - written.dataStart;
    if (length == 0 || !LinksStayWithin(written.dataStart, end))
        return;
    // The earlier copy must survive the cut, which also drops the pointee's alignment gap.
    for (UInt32 position = 0; position + length <= written.blobSize; position += alignment)
    {
        if (std::memcmp(m_Output.data() + position, m_Output.data() + written.dataStart, length) != 0)
            continue;
        // Links from slots in the bytes about to be cut must go, or they would describe whatever
        // is written there next.
        m_Links.erase(std::remove_if(m_Links.begin(), m_Links.end(),
                                     [&](const Link& link) { return link.slot >= written.blobSize; }),
                      m_Links.end());
        m_Output.resize(written.blobSize);
        // The offset can be negative: slot 40 sharing bytes at 16 stores -24.
        WriteOffsetPtr(written.ptrPosition, SInt32(position) - SInt32(written.ptrPosition));
        // A later check of an enclosing block must see the new target, which may now lie outside
        // that block.
        for (Link& link : m_Links)
            if (link.slot == written.ptrPosition)
                link.target = position;
        return;
    }
}
