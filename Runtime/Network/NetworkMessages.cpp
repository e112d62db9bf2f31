/*
 * Turns message structs into bytes on a BitStream and back. Writer and reader of a layout are a
 * pair: the reader must take the fields in the order the writer emits them, or later values come
 * from the wrong bytes. Apart from the state header and the functions on raw packet bytes, the
 * readers go through ReadMessage, whose rewind lets a caller try another reader on the same
 * packet. The rewind does not cover the output: fields read before a failure may already be
 * overwritten.
 */
#include "Runtime/Network/NetworkMessages.h"

#include "Runtime/Network/NetworkMessageReading.h"

namespace
{
// Reads into a separate vector first, so password is replaced only after the whole array was read.
bool ReadPasswordBytes(BitStream& stream, std::string& password)
{
    std::vector<UInt8> bytes;
    if (!ReadByteArray(stream, bytes))
        return false;
    password.assign(bytes.begin(), bytes.end());
    return true;
}
} // namespace

// Looks behind a timestamp marker only if a byte follows the 9-byte header: a 10-byte packet
// starting with 27 gives data[9], a 9-byte one gives 27 itself.
int GetPacketMessageID(const UInt8* data, size_t size)
{
    if (size == 0)
        return -1;
    if (data[0] == kMsgTimestamp && size > kTimestampHeaderSize)
        return data[kTimestampHeaderSize];
    return data[0];
}

// Needs at least 10 bytes, the same bound as in GetPacketMessageID, so a marker with no message
// behind it yields no time.
bool ReadPacketTimestamp(const UInt8* data, size_t size, UInt64& time)
{
    if (size <= kTimestampHeaderSize || data[0] != kMsgTimestamp)
        return false;
    BitStream stream(data + 1, 8);
    return stream.ReadUInt64(time);
}

// Skips the relay header without looking at data[0], so the caller must already know that the
// packet is a relayed one. The inner packet is judged by its own size: of 17 bytes, 10 remain, and
// an inner marker leads to data[7 + 9].
int GetRelayedMessageID(const UInt8* data, size_t size)
{
    if (size <= kRelayHeaderSize)
        return -1;
    return GetPacketMessageID(data + kRelayHeaderSize, size - kRelayHeaderSize);
}

// ---- Connection ---------------------------------------------------------------------------------

void WriteClientHello(BitStream& stream, const ClientHello& message)
{
    stream.WriteUInt8(MsgClientHello);
    stream.WriteSInt32(message.protocolVersion);
}

bool ReadClientHello(BitStream& stream, ClientHello& message)
{
    return ReadMessage(stream, MsgClientHello, [&] { return stream.ReadSInt32(message.protocolVersion); });
}

void WriteClientHelloViaProxy(BitStream& stream, const ClientHelloViaProxy& message)
{
    stream.WriteUInt8(MsgClientHelloViaProxy);
    stream.WriteSInt32(message.proxyVersion);
    WriteSystemAddress(stream, message.server);
    stream.WriteBool(message.hasPassword);
    // The array is on the wire only when the flag is set; the flag, not the length of the text,
    // tells the reader whether to expect it.
    if (message.hasPassword)
        WriteByteArray(stream, message.password.data(), SInt32(message.password.size()));
    stream.WriteBool(message.usesNatPunchthrough);
    stream.WriteSInt32(message.protocolVersion);
}

bool ReadClientHelloViaProxy(BitStream& stream, ClientHelloViaProxy& message)
{
    return ReadMessage(stream, MsgClientHelloViaProxy,
                       [&]
                       {
                           // Without this, a struct used before would keep its old password when
                           // the new hello carries none.
                           message.password.clear();
                           return stream.ReadSInt32(message.proxyVersion) &&
                                  ReadSystemAddress(stream, message.server) &&
                                  stream.ReadBool(message.hasPassword) &&
                                  (!message.hasPassword || ReadPasswordBytes(stream, message.password)) &&
                                  stream.ReadBool(message.usesNatPunchthrough) &&
                                  stream.ReadSInt32(message.protocolVersion);
                       });
}

void WriteServerWelcome(BitStream& stream, const ServerWelcome& message)
{
    stream.WriteUInt8(MsgServerWelcome);
    stream.WriteSInt32(message.protocolVersion);
    stream.WriteSInt32(message.serverPlayerID);
    stream.WriteSInt32(message.clientPlayerID);
    stream.WriteSInt32(message.batchSize);
    stream.WriteSInt32(SInt32(message.batches.size()));
    for (SInt32 batch : message.batches)
        stream.WriteSInt32(batch);
}

bool ReadServerWelcome(BitStream& stream, ServerWelcome& message)
{
    return ReadMessage(stream, MsgServerWelcome,
                       [&]
                       {
                           SInt32 count;
                           if (!(stream.ReadSInt32(message.protocolVersion) &&
                                 stream.ReadSInt32(message.serverPlayerID) &&
                                 stream.ReadSInt32(message.clientPlayerID) &&
                                 stream.ReadSInt32(message.batchSize) && stream.ReadSInt32(count)))
                               return false;
                           // Each batch takes 32 bits: with 64 bits left, a count of 2 passes and
                           // 3 fails. The test has to stay ahead of resize, so that a false count
                           // cannot cause a huge allocation, and it is why the reads in the loop
                           // below go unchecked.
                           if (count < 0 || size_t(count) > stream.GetNumberOfUnreadBits() / 32)
                               return false;
                           message.batches.resize(size_t(count));
                           for (SInt32& batch : message.batches)
                               stream.ReadSInt32(batch);
                           return true;
                       });
}

void WriteRemoveRPCs(BitStream& stream, const RemoveRPCs& message)
{
    stream.WriteUInt8(MsgRemoveRPCs);
    stream.WriteSInt32(message.playerID);
    WriteNetworkViewID(stream, message.viewID);
    stream.WriteUInt32(message.groupMask);
}

bool ReadRemoveRPCs(BitStream& stream, RemoveRPCs& message)
{
    return ReadMessage(stream, MsgRemoveRPCs,
                       [&]
                       {
                           return stream.ReadSInt32(message.playerID) &&
                                  ReadNetworkViewID(stream, message.viewID) &&
                                  stream.ReadUInt32(message.groupMask);
                       });
}

// ---- State packets ------------------------------------------------------------------------------

bool WriteStatePacketHeader(BitStream& stream, const StatePacketHeader& header)
{
    // Tested before the first write, so a refusal here leaves the stream as it was.
    if (!CanWriteNetworkViewID(header.viewID))
        return false;
    if (header.relayToServer)
        stream.WriteUInt8(MsgRelayToServer);
    // In an empty stream without the relay byte, the marker is byte 0, the time bytes 1 to 8 and
    // the identifier byte 9, where GetPacketMessageID looks. With the relay byte in front, that
    // function returns 133 instead.
    stream.WriteUInt8(kMsgTimestamp);
    stream.WriteUInt64(header.time);
    stream.WriteUInt8(header.messageID);
    return WriteNetworkViewID(stream, header.viewID);
}

// Does its own rewinding because ReadMessage expects one fixed identifier, while here 133 is
// optional and two inner identifiers are valid. A stream of 133, 27, time, 127 and view ID sets
// relayToServer and messageID 127; one that starts with 27 takes the same path without the extra
// byte.
bool ReadStatePacketHeader(BitStream& stream, StatePacketHeader& header)
{
    const size_t start = stream.GetReadOffset();
    UInt8 id = 0;
    header.relayToServer = stream.ReadUInt8(id) && id == MsgRelayToServer;
    if (header.relayToServer)
        stream.ReadUInt8(id);
    const bool ok = id == kMsgTimestamp && stream.ReadUInt64(header.time) &&
                    stream.ReadUInt8(header.messageID) &&
                    (header.messageID == MsgStateUpdate || header.messageID == MsgInitialState) &&
                    ReadNetworkViewID(stream, header.viewID);
    if (!ok)
        stream.SetReadOffset(start);
    return ok;
}

// ---- Proxy relaying -----------------------------------------------------------------------------

void WriteRelayToClientHeader(BitStream& stream, const SystemAddress& client)
{
    stream.WriteUInt8(MsgRelayToClient);
    WriteSystemAddress(stream, client);
}

bool ReadRelayToClientHeader(BitStream& stream, SystemAddress& client)
{
    return ReadMessage(stream, MsgRelayToClient, [&] { return ReadSystemAddress(stream, client); });
}

// Identifier and address together must fill exactly kRelayHeaderSize, 1 + 6 = 7 bytes, because
// GetRelayedMessageID skips that fixed number to reach the inner packet.
void WriteRelayedFromClientHeader(BitStream& stream, const SystemAddress& client)
{
    stream.WriteUInt8(MsgRelayedFromClient);
    WriteSystemAddress(stream, client);
}

bool ReadRelayedFromClientHeader(BitStream& stream, SystemAddress& client)
{
    return ReadMessage(stream, MsgRelayedFromClient, [&] { return ReadSystemAddress(stream, client); });
}

// Shares identifier 131 with WriteClientHello but puts proxyVersion first. ReadClientHello would
// accept this layout and take the proxy version for the protocol version, so the caller has to
// pick the reader by whether the hello came behind a relay header.
void WriteRelayedClientHello(BitStream& stream, const RelayedClientHello& message)
{
    stream.WriteUInt8(MsgClientHello);
    stream.WriteSInt32(message.proxyVersion);
    stream.WriteSInt32(message.protocolVersion);
}

bool ReadRelayedClientHello(BitStream& stream, RelayedClientHello& message)
{
    return ReadMessage(stream, MsgClientHello,
                       [&] {
                           return stream.ReadSInt32(message.proxyVersion) &&
                                  stream.ReadSInt32(message.protocolVersion);
                       });
}

void WriteProxyServerRegistrationRequest(BitStream& stream)
{
    stream.WriteUInt8(MsgProxyServerRegistration);
    stream.WriteSInt32(kProxyProtocolVersion);
}

bool ReadProxyServerRegistrationRequest(BitStream& stream)
{
    SInt32 version;
    // The version must be present for the read to succeed, but its value is dropped and not
    // compared.
    return ReadMessage(stream, MsgProxyServerRegistration, [&] { return stream.ReadSInt32(version); });
}

void WriteProxyServerRegistrationAnswer(BitStream& stream, const ProxyServerRegistrationAnswer& message)
{
    stream.WriteUInt8(MsgProxyServerRegistration);
    stream.WriteSInt32(message.proxyVersion);
    stream.WriteUInt16(message.relayPort);
}

bool ReadProxyServerRegistrationAnswer(BitStream& stream, ProxyServerRegistrationAnswer& message)
{
    // Request and answer share 136, so the reading side must know which one it expects. Given a
    // bare request, this fails at relayPort and rewinds.
    return ReadMessage(
        stream, MsgProxyServerRegistration,
        [&] { return stream.ReadSInt32(message.proxyVersion) && stream.ReadUInt16(message.relayPort); });
}

// ---- Connection tester and NAT ------------------------------------------------------------------

void WriteTesterPublicTest(BitStream& stream, SInt32 port)
{
    stream.WriteUInt8(MsgTesterPublicTest);
    stream.WriteSInt32(port);
}

bool ReadTesterPublicTest(BitStream& stream, SInt32& port)
{
    return ReadMessage(stream, MsgTesterPublicTest, [&] { return stream.ReadSInt32(port); });
}

void WriteTesterPortBlocked(BitStream& stream)
{
    stream.WriteUInt8(MsgTesterPortBlocked);
}

bool ReadTesterPortBlocked(BitStream& stream)
{
    // The identifier is the whole message, so no field read can fail.
    return ReadMessage(stream, MsgTesterPortBlocked, [] { return true; });
}

void WriteNatTypeDetectionRequest(BitStream& stream)
{
    stream.WriteUInt8(kMsgNatTypeDetectionRequest);
}

void WriteNatTypeDetectionResult(BitStream& stream, UInt8 natType)
{
    stream.WriteUInt8(kMsgNatTypeDetectionResult);
    stream.WriteUInt8(natType);
}

bool ReadNatTypeDetectionResult(BitStream& stream, UInt8& natType)
{
    return ReadMessage(stream, kMsgNatTypeDetectionResult, [&] { return stream.ReadUInt8(natType); });
}

void WriteNatPunchthroughRequest(BitStream& stream, UInt64 targetGUID)
{
    stream.WriteUInt8(kMsgNatPunchthroughRequest);
    stream.WriteUInt64(targetGUID);
}

bool ReadNatPunchthroughRequest(BitStream& stream, UInt64& targetGUID)
{
    return ReadMessage(stream, kMsgNatPunchthroughRequest, [&] { return stream.ReadUInt64(targetGUID); });
}

void WriteNatPunchthroughOpen(BitStream& stream, const NatPunchthroughOpen& message)
{
    stream.WriteUInt8(kMsgNatPunchthroughOpen);
    WriteSystemAddress(stream, message.address);
    stream.WriteUInt64(message.guid);
    stream.WriteBool(message.weStarted);
}

bool ReadNatPunchthroughOpen(BitStream& stream, NatPunchthroughOpen& message)
{
    return ReadMessage(stream, kMsgNatPunchthroughOpen,
                       [&]
                       {
                           return ReadSystemAddress(stream, message.address) &&
                                  stream.ReadUInt64(message.guid) && stream.ReadBool(message.weStarted);
                       });
}

void WriteNatTargetMessage(BitStream& stream, UInt8 messageID, UInt64 targetGUID)
{
    stream.WriteUInt8(messageID);
    stream.WriteUInt64(targetGUID);
}

// The caller names the identifier it expects. Reading a stream that holds 71 with 69 fails and
// rewinds, so the same stream can then be tried with 71.
bool ReadNatTargetMessage(BitStream& stream, UInt8 messageID, UInt64& targetGUID)
{
    return ReadMessage(stream, messageID, [&] { return stream.ReadUInt64(targetGUID); });
}

bool ReadNatPunchthroughFailed(BitStream& stream, bool& weStarted)
{
    return ReadMessage(stream, kMsgNatPunchthroughFailed, [&] { return stream.ReadBool(weStarted); });
}

void WriteNatPunchthroughFailed(BitStream& stream, bool weStarted)
{
    stream.WriteUInt8(kMsgNatPunchthroughFailed);
    stream.WriteBool(weStarted);
}

// The flag goes out as a whole byte, not through WriteBool as in the failure message, because
// ReadNatPunchthroughSucceeded takes it straight from data[1] of the raw packet.
void WriteNatPunchthroughSucceeded(BitStream& stream, bool weStarted)
{
    stream.WriteUInt8(kMsgNatPunchthroughSucceeded);
    stream.WriteUInt8(weStarted ? 1 : 0);
}

// Works on raw bytes, so there is no stream to rewind; weStarted stays untouched when the packet
// is too short or has another identifier. Any nonzero byte counts as true, not just the 1 the
// writer sends.
bool ReadNatPunchthroughSucceeded(const UInt8* data, size_t size, bool& weStarted)
{
    if (size < 2 || data[0] != kMsgNatPunchthroughSucceeded)
        return false;
    weStarted = data[1] != 0;
    return true;
}
