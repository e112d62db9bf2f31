#pragma once
// Peer: the networking kit's peer on ENet. One UDP socket; connections to and from other peers, each
// confirmed by a handshake of ours (the connecting peer's GUID and password) once ENet has connected.
// A network thread services the socket every millisecond; what arrives waits in a queue until the
// caller's Receive. Incoming connections still in their handshake are few per address, short-lived and
// kept apart from the connections the peer is started for (HalfOpenConnections.h).
//
// Connection events reach the caller as one-byte packets with the kit's identifiers:
//   14 our connection was accepted             17 a peer connected to us
//   15 nobody answered the connection attempt  16 we are connected to that address already
//   18 the remote has no free slot             23 the remote refused our password
//   19 the remote closed the connection        20 the connection was lost (time-out)
//   11 never: remote procedure calls run their handler inside Receive (RemoteProcedureCall.h)
//   28 a pong: the answer to Ping, with the ping's 64-bit time (GetTimeMs, most significant byte first)
// Passwords travel in clear.

#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/RemoteProcedureCall.h"
#include "Platform/NetworkKit/SystemAddress.h"

#include <memory>
#include <string>
#include <vector>

// How a message travels. Reliable kinds arrive whole and in order within their ordering channel;
// unreliable sequenced ones may be lost but never arrive after a newer one of their channel.
enum PacketReliability
{
    kUnreliable,
    kUnreliableSequenced,
    kReliable,
    kReliableOrdered,
    kReliableSequenced
};

const int kOrderingChannelCount = 32;

struct Packet
{
    SystemAddress systemAddress;
    UInt64 guid = 0; // the sender's GUID; 0 when unknown
    std::vector<UInt8> data;
};

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Opens the socket on the port (0: any) for up to maxConnections connections and starts the network
    // thread; with a bind address (IPv4 text) the socket listens on that address alone, else on every
    // interface. False when the socket cannot be had (the port is taken, the address is no IPv4 address
    // or none of this machine's), maxConnections is not 1 to 4079 or the peer is active already.
    bool Startup(int maxConnections, UInt16 port, const char* bindAddress = nullptr);
    // Why the last Startup failed ("Address already in use", ...); empty after one that succeeded.
    std::string GetStartupError() const;
    // Tells every connected peer that we leave, waits up to timeoutMs for that to go out, and closes
    // the socket. Queued packets are dropped.
    void Shutdown(UInt32 timeoutMs);
    bool IsActive() const;

    // Starts a connection; the outcome arrives as 14, 15, 16, 18 or 23. Unanswered after attempts ×
    // intervalMs, it fails with 15. False when the host is no IPv4 address, the peer is not active
    // or no slot is free.
    bool Connect(const char* host, UInt16 port, const std::string& password, int attempts, int intervalMs);
    // Pings a peer without connecting; every active peer answers, also one without a free slot.
    // False when the host is no IPv4 address or this peer is not active.
    bool Ping(const char* host, UInt16 port);
    // Ends a connection; with notification the remote gets 19, without it times out with 20.
    void CloseConnection(const SystemAddress& address, bool sendNotification);

    void SetMaximumIncomingConnections(int count);
    int GetMaximumIncomingConnections() const;
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;

    // Sends to one connected peer, or with broadcast to every one but that address. False when the
    // peer is not active, the data is empty or nobody is reached.
    bool Send(const void* data, size_t byteCount, PacketReliability reliability, int orderingChannel,
              const SystemAddress& address, bool broadcast);
    bool Send(const BitStream& stream, PacketReliability reliability, int orderingChannel,
              const SystemAddress& address, bool broadcast);
    // The oldest packet waiting; null when none. A remote procedure call met on the way runs its
    // handler here, on the caller's thread.
    std::unique_ptr<Packet> Receive();

    // ---- remote procedure calls by name ----
    // The handler gets userData with every call of that name.
    void RegisterRPC(const std::string& name, RPCHandler handler, void* userData = nullptr);
    // Sends the call to one peer, or with broadcast to every one but that address; with a relay header
    // the header's bytes go first, for the relay to forward the call. False as for Send.
    bool RPC(const std::string& name, const BitStream& payload, PacketReliability reliability,
             int orderingChannel, const SystemAddress& address, bool broadcast, const UInt64* timestamp,
             const BitStream* relayHeader = nullptr);
    // Runs the handler of a call packet from sender; empty, or why it could not.
    std::string HandleRPCPacket(const UInt8* data, size_t byteCount, const SystemAddress& sender);

    UInt64 GetGuid() const { return m_Guid; }
    // The GUID of a connected peer; 0 when not connected.
    UInt64 GetGuid(const SystemAddress& address) const;
    // The port of our socket; 0 while not active.
    UInt16 GetInternalPort() const;
    // The last round trip to a connected peer in milliseconds; -1 when not connected.
    int GetLastPing(const SystemAddress& address) const;
    // Connected peers in the order they connected.
    std::vector<SystemAddress> GetConnections() const;

    // How long a connected peer may stay silent before its connection is lost (20); 10 s unless set.
    void SetTimeoutTime(UInt32 timeoutMs);

    // Test support: drops every dropOneIn-th datagram that arrives (0: none).
    void SetIncomingDropRate(int dropOneIn);

    // The kit's clock: milliseconds since an arbitrary start.
    static UInt64 GetTimeMs();

    struct State;

private:
    std::unique_ptr<State> m_State;
    UInt64 m_Guid;
};
