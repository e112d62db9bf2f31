#pragma once
// The engine's multiplayer messages: one writer and one checked reader per layout. A writer starts
// with the message identifier; a reader checks it and answers false when the identifier differs or
// the stream ends early (counts and lengths are checked against the bits left before anything is
// allocated).

#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkWireValues.h"

#include <string>
#include <vector>

// The version numbers every engine message of this protocol carries.
const SInt32 kNetworkProtocolVersion = 1;
const SInt32 kProxyProtocolVersion = 1;

// Bytes before the inner packet of a relayed message: identifier and address.
const size_t kRelayHeaderSize = 7;
// A timestamped packet: 27, the 64-bit time, then the real identifier.
const size_t kTimestampHeaderSize = 9;

// ---- Packet identifiers -------------------------------------------------------------------------
// The identifier of a packet: its first byte, or byte 9 behind a timestamp marker; -1 when empty.
int GetPacketMessageID(const UInt8* data, size_t size);
// The sender's time of a packet that starts with the timestamp marker.
bool ReadPacketTimestamp(const UInt8* data, size_t size, UInt64& time);
// The inner identifier of a MsgRelayedFromClient packet (byte 7, or byte 16 behind a marker).
int GetRelayedMessageID(const UInt8* data, size_t size);

// ---- Connection ---------------------------------------------------------------------------------
struct ClientHello
{
    SInt32 protocolVersion = kNetworkProtocolVersion;
};
void WriteClientHello(BitStream& stream, const ClientHello& message);
bool ReadClientHello(BitStream& stream, ClientHello& message);

struct ClientHelloViaProxy
{
    SInt32 proxyVersion = kProxyProtocolVersion;
    SystemAddress server;
    bool hasPassword = false;
    std::string password;
    bool usesNatPunchthrough = false;
    SInt32 protocolVersion = kNetworkProtocolVersion;
};
void WriteClientHelloViaProxy(BitStream& stream, const ClientHelloViaProxy& message);
bool ReadClientHelloViaProxy(BitStream& stream, ClientHelloViaProxy& message);

struct ServerWelcome
{
    SInt32 protocolVersion = kNetworkProtocolVersion;
    SInt32 serverPlayerID = 0;
    SInt32 clientPlayerID = -1;
    SInt32 batchSize = 0;
    std::vector<SInt32> batches;
};
void WriteServerWelcome(BitStream& stream, const ServerWelcome& message);
bool ReadServerWelcome(BitStream& stream, ServerWelcome& message);

struct RemoveRPCs
{
    SInt32 playerID = -1; // -1: every player
    NetworkViewID viewID; // unassigned: every view
    UInt32 groupMask = 0;
};
void WriteRemoveRPCs(BitStream& stream, const RemoveRPCs& message);
bool ReadRemoveRPCs(BitStream& stream, RemoveRPCs& message);

// ---- State packets ------------------------------------------------------------------------------
// [133] 27 time id viewID, then the body the observed component writes through the packer.
struct StatePacketHeader
{
    bool relayToServer = false; // the sender is a client whose connection runs through the proxy
    UInt64 time = 0;            // send time in milliseconds
    UInt8 messageID = MsgStateUpdate;
    NetworkViewID viewID;
};
// False when the view identifier cannot be sent.
bool WriteStatePacketHeader(BitStream& stream, const StatePacketHeader& header);
// Leaves the stream at the body. Fails on a truncated header or an identifier other than 127/128.
bool ReadStatePacketHeader(BitStream& stream, StatePacketHeader& header);

// ---- Proxy relaying -----------------------------------------------------------------------------
// 134 and the final client's address; the inner packet follows unchanged.
void WriteRelayToClientHeader(BitStream& stream, const SystemAddress& client);
bool ReadRelayToClientHeader(BitStream& stream, SystemAddress& client);
// 135 and the originating client's address; the inner packet follows.
void WriteRelayedFromClientHeader(BitStream& stream, const SystemAddress& client);
bool ReadRelayedFromClientHeader(BitStream& stream, SystemAddress& client);

// Relayed hello (inner identifier 131 behind 135).
struct RelayedClientHello
{
    SInt32 proxyVersion = kProxyProtocolVersion;
    SInt32 protocolVersion = kNetworkProtocolVersion;
};
void WriteRelayedClientHello(BitStream& stream, const RelayedClientHello& message);
bool ReadRelayedClientHello(BitStream& stream, RelayedClientHello& message);

// 136 from the server: the registration request.
void WriteProxyServerRegistrationRequest(BitStream& stream);
bool ReadProxyServerRegistrationRequest(BitStream& stream);
// 136 from the proxy: its version and the relay port (0: none available).
struct ProxyServerRegistrationAnswer
{
    SInt32 proxyVersion = kProxyProtocolVersion;
    UInt16 relayPort = 0;
};
void WriteProxyServerRegistrationAnswer(BitStream& stream, const ProxyServerRegistrationAnswer& message);
bool ReadProxyServerRegistrationAnswer(BitStream& stream, ProxyServerRegistrationAnswer& message);

// ---- Connection tester and NAT ------------------------------------------------------------------
// 253: the port to test (0 when the game peer is not running).
void WriteTesterPublicTest(BitStream& stream, SInt32 port);
bool ReadTesterPublicTest(BitStream& stream, SInt32& port);
void WriteTesterPortBlocked(BitStream& stream);
bool ReadTesterPortBlocked(BitStream& stream);

// 107: asks the connection tester which NAT type it sees this peer behind; 108: the NAT type 0..4.
void WriteNatTypeDetectionRequest(BitStream& stream);
void WriteNatTypeDetectionResult(BitStream& stream, UInt8 natType);
bool ReadNatTypeDetectionResult(BitStream& stream, UInt8& natType);
// 66: a peer asks the facilitator to open a punch-through to the peer of the 64-bit GUID.
void WriteNatPunchthroughRequest(BitStream& stream, UInt64 targetGUID);
bool ReadNatPunchthroughRequest(BitStream& stream, UInt64& targetGUID);
// 67: the facilitator tells each side where to punch: the other side's address and GUID, and whether
// this side started the attempt.
struct NatPunchthroughOpen
{
    SystemAddress address;
    UInt64 guid = 0;
    bool weStarted = false;
};
void WriteNatPunchthroughOpen(BitStream& stream, const NatPunchthroughOpen& message);
bool ReadNatPunchthroughOpen(BitStream& stream, NatPunchthroughOpen& message);
// 69 and 71: the target's 64-bit GUID.
void WriteNatTargetMessage(BitStream& stream, UInt8 messageID, UInt64 targetGUID);
bool ReadNatTargetMessage(BitStream& stream, UInt8 messageID, UInt64& targetGUID);
// 73: set when this peer started the attempt.
void WriteNatPunchthroughFailed(BitStream& stream, bool weStarted);
bool ReadNatPunchthroughFailed(BitStream& stream, bool& weStarted);
// 74: byte 1 nonzero when this peer started the attempt.
void WriteNatPunchthroughSucceeded(BitStream& stream, bool weStarted);
bool ReadNatPunchthroughSucceeded(const UInt8* data, size_t size, bool& weStarted);
