/*
 * Packs and unpacks the payload of a network instantiate call and the header that precedes a
 * script call's parameters. Each writer has a reader that takes the same fields in the same order,
 * so a change to one must be made in the other. Both readers note the read offset first and
 * restore it on failure; the output struct may by then be partly overwritten.
 */
#include "Runtime/Network/NetworkRPCPayloads.h"

const char* const kRPCRequestViewIDBatch = "__RPCRequestViewIDBatch";
const char* const kRPCReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* const kRPCNetworkInstantiate = "__RPCNetworkInstantiate";
const char* const kRPCNetworkDestroy = "__RPCNetworkDestroy";

namespace
{
// The smallest wire form of a view identifier: what a count of them must leave room for.
const size_t kRPCMinimumViewIDBits = 16;
} // namespace

void WriteNetworkInstantiatePayload(BitStream& stream, const NetworkInstantiatePayload& payload)
{
    stream.WriteSInt32(payload.group);
    for (UInt32 word : payload.prefabGUID)
        stream.WriteUInt32(word);
    stream.WriteUInt8(payload.componentIndex);
    WriteVector3(stream, payload.position);
    WriteQuaternion(stream, payload.rotation);
    stream.WriteSInt32(SInt32(payload.viewIDs.size()));
    for (const NetworkViewID& viewID : payload.viewIDs)
        WriteNetworkViewID(stream, viewID);
}

bool ReadNetworkInstantiatePayload(BitStream& stream, NetworkInstantiatePayload& payload)
{
    const size_t start = stream.GetReadOffset();
    bool ok = stream.ReadSInt32(payload.group);
    for (UInt32& word : payload.prefabGUID)
        ok = ok && stream.ReadUInt32(word);
    SInt32 count = 0;
    // The count comes from the wire, so it is tested before the resize: a negative one fails
    // before the cast to size_t, and with 40 unread bits at most 40 / 16 = 2 identifiers are
    // accepted.
    ok = ok && stream.ReadUInt8(payload.componentIndex) && ReadVector3(stream, payload.position) &&
         ReadQuaternion(stream, payload.rotation) && stream.ReadSInt32(count) && count >= 0 &&
         size_t(count) <= stream.GetNumberOfUnreadBits() / kRPCMinimumViewIDBits;
    if (ok)
    {
        payload.viewIDs.resize(size_t(count));
        for (NetworkViewID& viewID : payload.viewIDs)
            ok = ok && ReadNetworkViewID(stream, viewID);
    }
    if (!ok)
        stream.SetReadOffset(start);
    return ok;
}

bool WriteScriptRPCHeader(BitStream& stream, const ScriptRPCHeader& header)
{
    if (!WriteNetworkViewID(stream, header.viewID))
        return false;
    // Three bits hold modes 0 to 7. A buffered call to one player is 3 + 4 = 7, which still masks
    // to 3 and so carries the relay bit.
    stream.WriteBitField(header.mode, 3);
    if ((header.mode & kRPCModeTargetMask) != kRPCModeSpecificPlayer)
        return true;
    stream.WriteBool(header.relayed);
    if (header.relayed)
        stream.WriteSInt32(header.relayTarget);
    return true;
}

bool ReadScriptRPCHeader(BitStream& stream, ScriptRPCHeader& header)
{
    const size_t start = stream.GetReadOffset();
    // Other modes carry no relay bit, so a reused header would otherwise keep its old value.
    header.relayed = false;
    bool ok = ReadNetworkViewID(stream, header.viewID) && stream.ReadBitField(header.mode, 3);
    if (ok && (header.mode & kRPCModeTargetMask) == kRPCModeSpecificPlayer)
        ok = stream.ReadBool(header.relayed) && (!header.relayed || stream.ReadSInt32(header.relayTarget));
    if (!ok)
        stream.SetReadOffset(start);
    return ok;
}
