/*
 * Packs a remote procedure call into a bit stream and unpacks it again: identifier, timestamp
 * flag, the time if there is one, encoded name, payload length in bits, payload.
 */
#include "Platform/NetworkKit/RemoteProcedureCall.h"

#include "Platform/NetworkKit/StringCompressor.h"

#include <algorithm>

void WriteRPCPacket(BitStream& output, const std::string& name, const BitStream& payload,
                    const UInt64* timestamp)
{
    output.WriteUInt8(kRPCPacketID);
    output.WriteBool(timestamp != nullptr);
    if (timestamp != nullptr)
        output.WriteUInt64(*timestamp);
    EncodeString(name, kMaxRPCNameLength, output);
    output.WriteUInt32(UInt32(payload.GetNumberOfBitsUsed()));
    BitStream copy = payload;
    // Rewinding a copy sends the whole payload and leaves the caller's read position alone.
    copy.SetReadOffset(0);
    AppendBits(output, copy, copy.GetNumberOfUnreadBits());
}

bool ReadRPCPacket(const UInt8* data, size_t byteCount, RPCCall& call)
{
    BitStream input(data, byteCount);
    UInt8 id = 0;
    char name[kMaxRPCNameLength];
    UInt32 bitCount = 0;
    // The length is the sender's claim, so it is checked against what is left: 100 bits with 40
    // unread are refused.
    if (!input.ReadUInt8(id) || id != kRPCPacketID || !input.ReadBool(call.hasTimestamp) ||
        (call.hasTimestamp && !input.ReadUInt64(call.timestamp)) ||
        !DecodeString(name, sizeof(name), input) || !input.ReadUInt32(bitCount) ||
        bitCount > input.GetNumberOfUnreadBits())
        return false;
    call.name = name;
    call.payload.Reset();
    AppendBits(call.payload, input, bitCount);
    return true;
}

void AppendBits(BitStream& output, BitStream& input, size_t bitCount)
{
    // Copies up to 64 bits at a time: 150 go as 64, 64 and 22.
    for (size_t left = std::min(bitCount, input.GetNumberOfUnreadBits()); left > 0;)
    {
        const int chunk = left < 64 ? int(left) : 64;
        UInt64 bits = 0;
        input.ReadBits(bits, chunk);
        output.WriteBits(bits, chunk);
        left -= size_t(chunk);
    }
}
