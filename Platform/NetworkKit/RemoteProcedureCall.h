#pragma once
// The kit's remote procedure calls by name. A call is one packet: the identifier 11, a bit telling
// whether a timestamp follows, the sender's 64-bit kit time when it does, the name through the string
// compressor (at most 255 bytes), the payload's bit count (32 bits) and the payload's bits. A call to
// be forwarded by a relay travels behind the relay's header (the caller's bytes, then the call).

#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/SystemAddress.h"

#include <string>

const UInt8 kRPCPacketID = 11;
const size_t kMaxRPCNameLength = 256; // terminator included

// A call as its handler gets it: the payload stands at its first bit.
struct RPCCall
{
    std::string name;
    BitStream payload;
    SystemAddress sender;
    bool hasTimestamp = false;
    UInt64 timestamp = 0;     // the sender's kit time in milliseconds
    void* userData = nullptr; // given when the handler was registered
};
typedef void (*RPCHandler)(RPCCall& call);

void WriteRPCPacket(BitStream& output, const std::string& name, const BitStream& payload,
                    const UInt64* timestamp);
// False when the packet is not a whole call.
bool ReadRPCPacket(const UInt8* data, size_t byteCount, RPCCall& call);
// Appends the next bitCount bits of the input (at most the unread ones), moving its read position.
void AppendBits(BitStream& output, BitStream& input, size_t bitCount);
