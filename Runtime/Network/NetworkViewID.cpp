/*
 * Turns view identifiers into log text and packs them into a bit stream in the narrowest form that
 * holds them. One table of field widths drives both directions: the writer tries the 16-bit form
 * and then the 32-bit one, and the reader picks its row from the size and kind bits. Both sides
 * must keep the same widths and field order, or peers misread each other's identifiers.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Utilities/Word.h"

EngineString NetworkViewID::ToString() const
{
    if (IsSceneID())
        return Format("SceneID: %lu Level Prefix: %lu", (unsigned long)m_ID, (unsigned long)m_LevelPrefix);
    return Format("AllocatedID: %ld", (long)m_ID);
}

namespace
{
// Field widths of one wire form: level prefix (scene only) and identifier.
struct ViewIDWireForm
{
    int prefixBits;
    int idBits;
};

// With the control bits the widths fill whole forms: one size bit, one kind bit, 4 and 10 make 16;
// two size bits, one kind bit, 15 and 14 make 32. The bit counts in ReadNetworkViewID rest on
// these sums.
const ViewIDWireForm kViewIDScene16 = {4, 10};
const ViewIDWireForm kViewIDAllocated16 = {0, 14};
const ViewIDWireForm kViewIDScene32 = {15, 14};
const ViewIDWireForm kViewIDAllocated32 = {0, 29};
const size_t kViewIDMinimumBits = 16;

bool FitsViewIDForm(const NetworkViewID& viewID, const ViewIDWireForm& form)
{
    // A form without prefix bits ignores the prefix instead of refusing it. In 4 bits prefix 15
    // fits and 16 does not.
    const bool prefixFits = form.prefixBits == 0 || viewID.m_LevelPrefix < (UInt64(1) << form.prefixBits);
    return prefixFits && viewID.m_ID < (UInt64(1) << form.idBits);
}

void WriteViewIDFields(BitStream& stream, const NetworkViewID& viewID, const ViewIDWireForm& form)
{
    stream.WriteBool(!viewID.IsSceneID());
    if (form.prefixBits > 0)
        stream.WriteBitField(viewID.m_LevelPrefix, form.prefixBits);
    stream.WriteBitField(viewID.m_ID, form.idBits);
}
} // namespace

bool CanWriteNetworkViewID(const NetworkViewID& viewID)
{
    return FitsViewIDForm(viewID, viewID.IsSceneID() ? kViewIDScene32 : kViewIDAllocated32);
}

bool WriteNetworkViewID(BitStream& stream, const NetworkViewID& viewID)
{
    const bool scene = viewID.IsSceneID();
    const ViewIDWireForm& small = scene ? kViewIDScene16 : kViewIDAllocated16;
    const ViewIDWireForm& large = scene ? kViewIDScene32 : kViewIDAllocated32;
    // Allocated identifiers carry no level prefix on the wire.
    if (FitsViewIDForm(viewID, small))
    {
        stream.WriteBool(false);
        WriteViewIDFields(stream, viewID, small);
        return true;
    }
    if (FitsViewIDForm(viewID, large))
    {
        // The reader takes these two bits as large set and reserved clear.
        stream.WriteBits(0x2, 2);
        WriteViewIDFields(stream, viewID, large);
        return true;
    }
    return false;
}

bool ReadNetworkViewID(BitStream& stream, NetworkViewID& viewID)
{
    viewID = NetworkViewID::GetUnassignedViewID();
    if (stream.GetNumberOfUnreadBits() < kViewIDMinimumBits)
        return false;
    const size_t start = stream.GetReadOffset();
    bool large = false;
    stream.ReadBool(large);
    bool reserved = false;
    if (large)
        stream.ReadBool(reserved);
    // Bits still due after the size code: 16 - 1, 64 - 2 or 32 - 2. Checking them together lets
    // the reads below go unchecked.
    const size_t needed = !large ? 15 : reserved ? 62 : 30;
    if (stream.GetNumberOfUnreadBits() < needed)
    {
        stream.SetReadOffset(start);
        return false;
    }
    bool allocated = false;
    stream.ReadBool(allocated);
    const UInt32 type = allocated ? NetworkViewID::kAllocatedID : NetworkViewID::kSceneID;
    if (reserved)
    {
        // The kind bit is already taken, so 61 of the 62 bits remain to be skipped.
        stream.SkipBits(needed - 1);
        viewID.m_Type = type;
        return true;
    }
    const ViewIDWireForm& form = allocated ? (large ? kViewIDAllocated32 : kViewIDAllocated16)
                                           : (large ? kViewIDScene32 : kViewIDScene16);
    NetworkViewID result;
    result.m_Type = type;
    if (form.prefixBits > 0)
        stream.ReadBitField(result.m_LevelPrefix, form.prefixBits);
    stream.ReadBitField(result.m_ID, form.idBits);
    viewID = result;
    return true;
}
