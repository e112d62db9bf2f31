/*
 * Runs a network thread that services one ENet host and turns its events into connection records
 * and queued packets, which the caller collects through Receive. Both sides meet in State, whose
 * mutex guards what they share and whose own functions expect it to be held already. A datagram
 * passes the intercept hook first, which answers pings and limits half-open connections; then ENet
 * reports its events, and our handshake decides when a connection is established and may carry
 * data. Startup has to come before connecting or sending, and Shutdown joins the thread before it
 * destroys the host.
 */
#include "Platform/NetworkKit/Peer.h"

#include "Platform/NetworkKit/HalfOpenConnections.h"
#include "Platform/NetworkKit/KitConnection.h"
#include "Runtime/Utilities/LogAssert.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace
{
// The peer whose network thread is servicing its host: ENet's intercept hook has no user data.
thread_local Peer::State* tServicedPeer = nullptr;

// Our handshake travels on a channel past the callers' ordering channels.
const enet_uint8 kHandshakeChannel = kOrderingChannelCount;
const UInt8 kHandshakeHello = 1;  // GUID (8 bytes), then the password's bytes
const UInt8 kHandshakeAccept = 2; // GUID (8 bytes)
const UInt8 kHandshakeReject = 3; // the kit identifier of the reason
// ENet's disconnect data: a peer that leaves on purpose says so; a silent end means a time-out.
const enet_uint32 kDisconnectNotified = 1;
const UInt32 kDefaultTimeoutMs = 10000;
// ENet numbers a host's peers in 12 bits; the half-open pool comes on top of the caller's connections.
const int kMaximumConnections = ENET_PROTOCOL_MAXIMUM_PEER_ID - int(kHalfOpenSlots);

const UInt8 kIdAccepted = 14, kIdAttemptFailed = 15, kIdAlreadyConnected = 16, kIdNewIncoming = 17,
            kIdNoFreeIncoming = 18, kIdDisconnected = 19, kIdLost = 20, kIdInvalidPassword = 23;

void InitializeENetOnce()
{
    // Peers may be constructed on several threads; call_once lets one of them initialize the
    // library while the others wait.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

SystemAddress ToSystemAddress(const ENetAddress& address)
{
    // ENet keeps the host in network byte order but the port in the machine's own, so just the
    // host is converted.
    return {ntohl(address.host), address.port};
}

// Appends the most significant byte first whatever the machine's byte order: 0x0102 becomes six
// zero bytes, then 1, then 2. Ping times use the same layout.
void WriteGuid(std::vector<UInt8>& bytes, UInt64 guid)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(UInt8(guid >> shift));
}

// Reads eight bytes without a length check; callers compare the size of the message first.
UInt64 ReadGuid(const UInt8* bytes)
{
    UInt64 guid = 0;
    for (int i = 0; i < 8; ++i)
        guid = (guid << 8) | bytes[i];
    return guid;
}

UInt64 MakeGuid()
{
    std::random_device device;
    // One draw gives 32 bits, so two make up the 64.
    return (UInt64(device()) << 32) | device();
}
} // namespace

// What the network thread and the caller's threads share. The mutex is not recursive: a Peer
// method holding it may call the functions here, but not another method that locks.
struct Peer::State
{
    mutable std::mutex lock; // guards everything below but the thread handle
    ENetHost* host = nullptr;
    // Owns the records, while each ENet peer's data holds a bare pointer to its own. Because they
    // are allocated one by one, those pointers stay valid when the vector grows.
    std::vector<std::unique_ptr<KitConnection>> connections;
    std::deque<std::unique_ptr<Packet>> received;
    std::map<std::string, std::pair<RPCHandler, void*>> rpcHandlers;
    std::string incomingPassword;
    std::string startupError;   // only the caller's thread touches it
    int maximumConnections = 0; // ours and established ones (KitConnection::HoldsSlot)
    int maximumIncoming = 0;
    UInt32 timeoutMs = kDefaultTimeoutMs;
    int dropOneIn = 0;
    int datagramsSeen = 0;
    HalfOpenClock halfOpenClock;
    // Atomic, so that IsActive and the thread's loop can read it without the lock.
    std::atomic<bool> running{false};
    std::thread thread;

    // Also finds connections still in their handshake or on their way out; callers that need a
    // working one test established themselves.
    KitConnection* Find(const SystemAddress& address)
    {
        for (auto& connection : connections)
            if (connection->address == address)
                return connection.get();
        return nullptr;
    }
    void Remove(KitConnection* gone)
    {
        std::erase_if(connections, [gone](const auto& connection) { return connection.get() == gone; });
    }
    // Ends a connection at once, without a word to the remote or an event to the caller.
    void Drop(ENetPeer& peer)
    {
        if (peer.data != nullptr)
            Remove(static_cast<KitConnection*>(peer.data));
        // ENet reuses its peers and a reset leaves data as it is. HandleEvent takes null data for
        // a new incoming connection, so a leftover pointer would be mistaken for a live record.
        peer.data = nullptr;
        enet_peer_reset(&peer);
    }
    // Copies the bytes, because the ENet packet or local buffer they come from is gone soon after.
    void Queue(const SystemAddress& from, UInt64 guid, const UInt8* data, size_t byteCount)
    {
        auto packet = std::make_unique<Packet>();
        packet->systemAddress = from;
        packet->guid = guid;
        packet->data.assign(data, data + byteCount);
        received.push_back(std::move(packet));
    }
    void QueueEvent(const KitConnection& connection, UInt8 id)
    {
        Queue(connection.address, connection.guid, &id, 1);
    }
    int EstablishedIncomingCount() const
    {
        int count = 0;
        for (const auto& connection : connections)
            count += connection->established && !connection->outgoing;
        return count;
    }
    int SlotsHeld() const
    {
        return int(std::count_if(connections.begin(), connections.end(),
                                 [](const auto& connection) { return connection->HoldsSlot(); }));
    }
    void SendHandshake(ENetPeer* peer, const std::vector<UInt8>& bytes)
    {
        enet_peer_send(peer, kHandshakeChannel,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    // Opens the connection for data and replaces the handshake's time limit with the one for
    // silent peers. Equal minimum and maximum make ENet give up after timeoutMs however many
    // resends it has tried; a 0 would select ENet's own defaults.
    void Establish(KitConnection& connection)
    {
        connection.established = true;
        enet_peer_timeout(connection.peer, 0, timeoutMs, timeoutMs);
    }

    void HandleHandshake(KitConnection& connection, const UInt8* data, size_t byteCount, UInt64 ownGuid);
    void HandleEvent(const ENetEvent& event, UInt64 ownGuid);
};

// Each message is taken from one side only: a hello on an incoming connection, an accept or reject
// on an outgoing one. What does not fit the role or is too short is ignored.
void Peer::State::HandleHandshake(KitConnection& connection, const UInt8* data, size_t byteCount,
                                  UInt64 ownGuid)
{
    if (byteCount < 1)
        return;
    // Nine bytes are the kind and the GUID, so a hello of exactly 9 carries an empty password and
    // one of 14 a password of 5 bytes.
    if (data[0] == kHandshakeHello && byteCount >= 9 && !connection.outgoing && !connection.established)
    {
        connection.guid = ReadGuid(data + 1);
        const std::string password(reinterpret_cast<const char*>(data + 9), byteCount - 9);
        UInt8 refusal = 0;
        // The password is checked before the room, so a wrong one is reported as such even when
        // the peer is full. This connection is not established yet and does not count itself: with
        // a maximum of 4 and 4 slots held it is refused. maximumIncoming starts at 0, which
        // refuses everyone until it is set.
        if (password != incomingPassword)
            refusal = kIdInvalidPassword;
        else if (EstablishedIncomingCount() >= maximumIncoming || SlotsHeld() >= maximumConnections)
            refusal = kIdNoFreeIncoming;
        if (refusal != 0)
        {
            SendHandshake(connection.peer, {kHandshakeReject, refusal});
            // Disconnecting later lets the queued reject go out first; a plain disconnect would
            // discard it and the remote would not learn the reason.
            enet_peer_disconnect_later(connection.peer, 0);
            connection.refused = true;
            return;
        }
        // The lock has been held since the slots were counted, so two hellos cannot both take the
        // last one.
        Establish(connection);
        std::vector<UInt8> accept = {kHandshakeAccept};
        WriteGuid(accept, ownGuid);
        SendHandshake(connection.peer, accept);
        QueueEvent(connection, kIdNewIncoming);
    }
    else if (data[0] == kHandshakeAccept && byteCount >= 9 && connection.outgoing && !connection.established)
    {
        connection.guid = ReadGuid(data + 1);
        Establish(connection);
        QueueEvent(connection, kIdAccepted);
    }
    else if (data[0] == kHandshakeReject && byteCount >= 2 && connection.outgoing && !connection.established)
    {
        // The reason comes from the remote and becomes an event identifier, so it is narrowed to
        // two values: a 19 sent here arrives as 18, not as a false disconnection.
        const UInt8 reason = data[1] == kIdInvalidPassword ? kIdInvalidPassword : kIdNoFreeIncoming;
        // Keeps the disconnect that follows from adding a 15 to the reason just queued.
        connection.refused = true;
        QueueEvent(connection, reason);
    }
}

// Called by the network thread with the lock held. A connection is announced to the caller when
// the handshake ends, not when ENet connects.
void Peer::State::HandleEvent(const ENetEvent& event, UInt64 ownGuid)
{
    KitConnection* connection = static_cast<KitConnection*>(event.peer->data);
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
        // Connect fills in data for our own attempts, so a peer without it was opened by the
        // remote. Its record is not established and gives the caller no event yet.
        if (connection == nullptr)
        {
            auto incoming = std::make_unique<KitConnection>();
            incoming->peer = event.peer;
            incoming->address = ToSystemAddress(event.peer->address);
            // The pointer stays right after the move below, which hands over ownership but leaves
            // the object where it is.
            event.peer->data = incoming.get();
            connections.push_back(std::move(incoming));
        }
        else if (connection->outgoing)
        {
            std::vector<UInt8> hello = {kHandshakeHello};
            WriteGuid(hello, ownGuid);
            hello.insert(hello.end(), connection->pendingPassword.begin(), connection->pendingPassword.end());
            SendHandshake(event.peer, hello);
        }
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (connection != nullptr)
        {
            // The handshake has channel 32, after the callers' 0 to 31. Messages on those are
            // discarded until the connection is established, so a remote that has not given the
            // password delivers nothing to the caller.
            if (event.channelID == kHandshakeChannel)
                HandleHandshake(*connection, event.packet->data, event.packet->dataLength, ownGuid);
            else if (connection->established)
                Queue(connection->address, connection->guid, event.packet->data, event.packet->dataLength);
        }
        // A receive event hands us the packet, so it is freed even when its content was ignored.
        enet_packet_destroy(event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (connection != nullptr)
        {
            // An established connection ends with 19 or 20 and an unanswered attempt of ours with
            // 15. An incoming one that never finished its handshake ends silently, since the
            // caller was not told of it.
            if (connection->established)
                QueueEvent(*connection, event.data == kDisconnectNotified ? kIdDisconnected : kIdLost);
            else if (connection->outgoing && !connection->refused)
                QueueEvent(*connection, kIdAttemptFailed);
            // The events above read the record, so it is destroyed last, after the ENet peer has
            // let go of it.
            event.peer->data = nullptr;
            Remove(connection);
        }
        break;
    case ENET_EVENT_TYPE_NONE:
        break;
    }
}

namespace
{
// Our unconnected ping and pong: raw datagrams beside ENet's, the marker, the kind, then the
// 64-bit time of the ping (most significant byte first).
const UInt8 kRawMarker[4] = {0xFF, 'Z', 'K', 'P'};
const UInt8 kRawPing = 1, kRawPong = 2;
const size_t kRawDatagramSize = sizeof(kRawMarker) + 1 + 8;
const UInt8 kIdPong = 28;

// Uses the host's own socket, so a pong comes from the very port that was pinged. Nothing is
// resent: a lost ping simply stays unanswered.
void SendRawDatagram(ENetHost* host, const ENetAddress& to, UInt8 kind, UInt64 time)
{
    std::vector<UInt8> bytes(kRawMarker, kRawMarker + sizeof(kRawMarker));
    bytes.push_back(kind);
    WriteGuid(bytes, time);
    ENetBuffer buffer;
    buffer.data = bytes.data();
    buffer.dataLength = bytes.size();
    enet_socket_send(host->socket, &to, &buffer, 1);
}

// Answers our pings (also when every slot is taken), hands pongs to the caller as 28 with the ping's
// time, keeps connection requests out while too many are half-open, and drops datagrams for tests.
int InterceptDatagram(ENetHost* host, ENetEvent*)
{
    // ENet calls this from within enet_host_service, whose caller has set tServicedPeer and holds
    // the lock, so the state is used directly. Returning 1 consumes the datagram, 0 passes it on
    // to ENet.
    Peer::State& state = *tServicedPeer;
    const UInt8* data = host->receivedData;
    // The length, 4 + 1 + 8 = 13, is compared first; it makes the reads of the kind at offset 4
    // and the time at 5 to 12 valid.
    if (host->receivedDataLength == kRawDatagramSize && std::equal(kRawMarker, kRawMarker + 4, data))
    {
        const UInt64 time = ReadGuid(data + 5);
        if (data[4] == kRawPing)
            SendRawDatagram(host, host->receivedAddress, kRawPong, time);
        else if (data[4] == kRawPong)
        {
            std::vector<UInt8> pong = {kIdPong};
            WriteGuid(pong, time);
            state.Queue(ToSystemAddress(host->receivedAddress), 0, pong.data(), pong.size());
        }
        return 1;
    }
    const Admission admission = AdmitDatagram(*host, state.halfOpenClock);
    // Evicting before the hook returns frees the ENet peer in time for the request that ENet
    // handles next.
    if (admission.evict != nullptr)
        state.Drop(*admission.evict);
    if (!admission.admit)
        return 1;
    // With dropOneIn at 3, datagrams 3, 6 and 9 are dropped. Pings, pongs and requests kept out
    // have returned above and are not counted.
    return state.dropOneIn > 0 && ++state.datagramsSeen % state.dropOneIn == 0 ? 1 : 0;
}
} // namespace

// The GUID is drawn once per object, so it stays the same through later shutdowns and startups.
Peer::Peer() : m_State(std::make_unique<State>()), m_Guid(MakeGuid())
{
    InitializeENetOnce();
}

Peer::~Peer()
{
    // Joins the thread, which uses the state, before the state is destroyed. With 0 the goodbyes
    // are sent but not waited for.
    Shutdown(0);
}

bool Peer::Startup(int maxConnections, UInt16 port, const char* bindAddress)
{
    std::string& error = m_State->startupError;
    error.clear();
    if (IsActive())
        error = "the peer is active already";
    else if (maxConnections < 1 || maxConnections > kMaximumConnections)
        error = "it takes 1 to " + std::to_string(kMaximumConnections) + " connections, not " +
                std::to_string(maxConnections);
    if (!error.empty())
        return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (bindAddress != nullptr)
    {
        in_addr parsed;
        if (inet_pton(AF_INET, bindAddress, &parsed) != 1)
        {
            error = std::string(bindAddress) + " is no IPv4 address";
            return false;
        }
        address.host = parsed.s_addr;
    }
    // Cleared so that an error left by some earlier call is not reported as the reason.
    errno = 0;
    // For 8 connections ENet gets 8 + 16 = 24 peers, and 33 channels: 32 for callers and one for
    // the handshake. The two zeros leave the bandwidth unlimited.
    ENetHost* host =
        enet_host_create(&address, size_t(maxConnections) + kHalfOpenSlots, kOrderingChannelCount + 1, 0, 0);
    if (host == nullptr)
    {
        // ENet fails on the socket's own calls, which say why in errno.
        error = errno != 0 ? std::strerror(errno) : "no socket could be opened";
        return false;
    }
    // Set before the thread starts, so no datagram reaches ENet without passing the hook.
    host->intercept = InterceptDatagram;
    State& state = *m_State;
    {
        std::lock_guard guard(state.lock);
        state.host = host;
        state.maximumConnections = maxConnections;
        state.datagramsSeen = 0;
        state.halfOpenClock.Start(host->peerCount);
    }
    // Has to be true before the thread starts, or its loop could end at once.
    state.running = true;
    state.thread = std::thread(
        [&state, guid = m_Guid]
        {
            tServicedPeer = &state;
            while (state.running)
            {
                {
                    std::lock_guard guard(state.lock);
                    ENetEvent event;
                    // A timeout of 0 takes what has arrived without waiting, as callers are locked
                    // out meanwhile.
                    while (enet_host_service(state.host, &event, 0) > 0)
                        state.HandleEvent(event, guid);
                    // Expiry comes after the events, so a handshake that completes in this pass is
                    // counted before its time is judged.
                    for (ENetPeer* stale : state.halfOpenClock.Expired(*state.host, GetTimeMs()))
                        state.Drop(*stale);
                }
                // Sleeps outside the lock's scope, which is when callers get their turn.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    return true;
}

void Peer::Shutdown(UInt32 timeoutMs)
{
    State& state = *m_State;
    if (!IsActive())
        return;
    // The join comes before the lock is taken: the thread may need the lock to finish its pass,
    // and joining while holding it would deadlock.
    state.running = false;
    state.thread.join();

    std::lock_guard guard(state.lock);
    for (auto& connection : state.connections)
        enet_peer_disconnect(connection->peer, kDisconnectNotified);
    enet_host_flush(state.host);
    // Give the goodbyes time to be acknowledged; what arrives meanwhile is dropped.
    const UInt64 end = GetTimeMs() + timeoutMs;
    // From here this thread services the host, and the hook looks up the peer through a variable
    // of its own thread.
    tServicedPeer = &state;
    ENetEvent event;
    // With a timeoutMs of 0 the loop is skipped; the flush has sent the goodbyes already.
    while (!state.connections.empty() && GetTimeMs() < end)
    {
        if (enet_host_service(state.host, &event, 1) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer->data != nullptr)
            state.Remove(static_cast<KitConnection*>(event.peer->data));
    }
    // Frees the ENet peers, so the records pointing at them are cleared too before the lock is
    // released. The null host tells later calls that the peer is inactive; password, limits and
    // registered handlers stay for the next Startup.
    enet_host_destroy(state.host);
    state.host = nullptr;
    state.connections.clear();
    state.received.clear();
}

std::string Peer::GetStartupError() const
{
    return m_State->startupError;
}

bool Peer::IsActive() const
{
    return m_State->running;
}

bool Peer::Connect(const char* host, UInt16 port, const std::string& password, int attempts, int intervalMs)
{
    in_addr parsed;
    if (!IsActive() || host == nullptr || inet_pton(AF_INET, host, &parsed) != 1)
        return false;
    State& state = *m_State;
    std::lock_guard guard(state.lock);
    const SystemAddress target = {ntohl(parsed.s_addr), port};
    // A repeated call opens no second connection; the answer comes through the queue like other
    // outcomes.
    if (KitConnection* existing = state.Find(target))
    {
        state.QueueEvent(*existing, kIdAlreadyConnected);
        return true;
    }
    ENetAddress address;
    address.host = parsed.s_addr;
    address.port = port;
    // The slots are counted here because ENet would also give out the 16 extra peers meant for
    // half-open connections.
    ENetPeer* peer = state.SlotsHeld() < state.maximumConnections
                         ? enet_host_connect(state.host, &address, kOrderingChannelCount + 1, 0)
                         : nullptr;
    if (peer == nullptr)
        return false;
    // 6 attempts at 500 ms give up after 3000 ms. The lower bounds of 1 keep the product of small
    // or negative arguments from being 0, which ENet would replace with its default.
    const UInt32 giveUpAfter = UInt32(std::max(1, attempts) * std::max(1, intervalMs));
    enet_peer_timeout(peer, 0, giveUpAfter, giveUpAfter);
    auto connection = std::make_unique<KitConnection>();
    connection->peer = peer;
    connection->address = target;
    connection->outgoing = true;
    connection->pendingPassword = password;
    // Set before the lock is released, so the network thread cannot see our connection without its
    // record and take it for an incoming one.
    peer->data = connection.get();
    state.connections.push_back(std::move(connection));
    return true;
}

bool Peer::Ping(const char* host, UInt16 port)
{
    in_addr parsed;
    if (!IsActive() || host == nullptr || inet_pton(AF_INET, host, &parsed) != 1)
        return false;
    std::lock_guard guard(m_State->lock);
    ENetAddress address;
    address.host = parsed.s_addr;
    address.port = port;
    // The time returns unchanged in the pong, so GetTimeMs minus that time is the round trip.
    SendRawDatagram(m_State->host, address, kRawPing, GetTimeMs());
    return true;
}

void Peer::CloseConnection(const SystemAddress& address, bool sendNotification)
{
    State& state = *m_State;
    std::lock_guard guard(state.lock);
    KitConnection* connection = state.host != nullptr ? state.Find(address) : nullptr;
    if (connection == nullptr)
        return;
    if (sendNotification)
    {
        // Messages already queued for the remote still go out before the goodbye.
        enet_peer_disconnect_later(connection->peer, kDisconnectNotified);
        connection->established = false; // no event of ours when the goodbye is acknowledged
        // Suppresses the 15 that an outgoing connection would otherwise report. The record stays
        // until ENet finishes, and until then Connect to this address answers 16.
        connection->refused = true;
        return;
    }
    state.Drop(*connection->peer);
}

void Peer::SetMaximumIncomingConnections(int count)
{
    std::lock_guard guard(m_State->lock);
    // Read when a hello arrives, so lowering it closes no existing connection.
    m_State->maximumIncoming = count;
}

int Peer::GetMaximumIncomingConnections() const
{
    std::lock_guard guard(m_State->lock);
    return m_State->maximumIncoming;
}

void Peer::SetIncomingPassword(const std::string& password)
{
    std::lock_guard guard(m_State->lock);
    m_State->incomingPassword = password;
}

std::string Peer::GetIncomingPassword() const
{
    std::lock_guard guard(m_State->lock);
    return m_State->incomingPassword;
}

bool Peer::Send(const void* data, size_t byteCount, PacketReliability reliability, int orderingChannel,
                const SystemAddress& address, bool broadcast)
{
    State& state = *m_State;
    std::lock_guard guard(state.lock);
    if (state.host == nullptr || byteCount == 0)
        return false;
    enet_uint32 flags = 0;
    // Without a flag ENet sequences unreliable messages and discards late ones, which is what
    // kUnreliableSequenced needs. The three reliable kinds are sent alike.
    if (reliability == kUnreliable)
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
    else if (reliability != kUnreliableSequenced)
        flags = ENET_PACKET_FLAG_RELIABLE;
    // A number outside 0 to 31 falls back to 0; 32 would put the caller's bytes on the handshake
    // channel.
    const enet_uint8 channel =
        enet_uint8(orderingChannel >= 0 && orderingChannel < kOrderingChannelCount ? orderingChannel : 0);
    // One packet is shared by all recipients; ENet counts the references and frees it after the
    // last.
    ENetPacket* packet = enet_packet_create(data, byteCount, flags);
    bool sent = false;
    for (auto& connection : state.connections)
    {
        const bool addressed = broadcast ? !(connection->address == address) : connection->address == address;
        if (connection->established && addressed)
            sent |= enet_peer_send(connection->peer, channel, packet) == 0;
    }
    // No connection took the packet, so ENet will not free it.
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
    return sent;
}

bool Peer::Send(const BitStream& stream, PacketReliability reliability, int orderingChannel,
                const SystemAddress& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), reliability, orderingChannel, address,
                broadcast);
}

std::unique_ptr<Packet> Peer::Receive()
{
    for (;;)
    {
        std::unique_ptr<Packet> packet;
        {
            std::lock_guard guard(m_State->lock);
            if (m_State->received.empty())
                return nullptr;
            packet = std::move(m_State->received.front());
            m_State->received.pop_front();
        }
        // The first byte alone decides, so a call behind a relay header is judged by the header's
        // first byte.
        if (packet->data.empty() || packet->data[0] != kRPCPacketID)
            return packet;
        // Unlocked: the handler may send.
        const std::string error =
            HandleRPCPacket(packet->data.data(), packet->data.size(), packet->systemAddress);
        // A call that cannot be run is logged and skipped, and the loop goes on to the next
        // packet.
        if (!error.empty())
            ErrorString(("Dropped a call from " + packet->systemAddress.ToString() + ": " + error).c_str());
    }
}

void Peer::RegisterRPC(const std::string& name, RPCHandler handler, void* userData)
{
    std::lock_guard guard(m_State->lock);
    m_State->rpcHandlers[name] = {handler, userData};
}

bool Peer::RPC(const std::string& name, const BitStream& payload, PacketReliability reliability,
               int orderingChannel, const SystemAddress& address, bool broadcast, const UInt64* timestamp,
               const BitStream* relayHeader)
{
    BitStream packet;
    if (relayHeader != nullptr)
        packet.WriteBytes(relayHeader->GetData(), relayHeader->GetNumberOfBytesUsed());
    WriteRPCPacket(packet, name, payload, timestamp);
    return Send(packet, reliability, orderingChannel, address, broadcast);
}

std::string Peer::HandleRPCPacket(const UInt8* data, size_t byteCount, const SystemAddress& sender)
{
    RPCCall call;
    if (!ReadRPCPacket(data, byteCount, call))
        return "malformed remote procedure call";
    RPCHandler handler = nullptr;
    {
        // Handler and userData are copied under the lock and used after it is released, because a
        // handler that sends would lock the mutex again and deadlock.
        std::lock_guard guard(m_State->lock);
        const auto found = m_State->rpcHandlers.find(call.name);
        if (found != m_State->rpcHandlers.end())
        {
            handler = found->second.first;
            call.userData = found->second.second;
        }
    }
    if (handler == nullptr)
        return "no handler registered for remote procedure call " + call.name;
    call.sender = sender;
    handler(call);
    return std::string();
}

UInt16 Peer::GetInternalPort() const
{
    std::lock_guard guard(m_State->lock);
    if (m_State->host == nullptr)
        return 0;
    ENetAddress bound;
    // Asks the socket, since after a Startup with port 0 the system has chosen the number.
    return enet_socket_get_address(m_State->host->socket, &bound) == 0 ? bound.port : 0;
}

UInt64 Peer::GetGuid(const SystemAddress& address) const
{
    std::lock_guard guard(m_State->lock);
    KitConnection* connection = m_State->host != nullptr ? m_State->Find(address) : nullptr;
    return connection != nullptr && connection->established ? connection->guid : 0;
}

int Peer::GetLastPing(const SystemAddress& address) const
{
    std::lock_guard guard(m_State->lock);
    KitConnection* connection = m_State->host != nullptr ? m_State->Find(address) : nullptr;
    // This is ENet's smoothed mean, not a single measurement.
    return connection != nullptr && connection->established ? int(connection->peer->roundTripTime) : -1;
}

std::vector<SystemAddress> Peer::GetConnections() const
{
    std::lock_guard guard(m_State->lock);
    std::vector<SystemAddress> addresses;
    for (const auto& connection : m_State->connections)
        if (connection->established)
            addresses.push_back(connection->address);
    return addresses;
}

void Peer::SetTimeoutTime(UInt32 timeoutMs)
{
    std::lock_guard guard(m_State->lock);
    // Establish reads it, so connections already established keep their earlier limit.
    m_State->timeoutMs = timeoutMs;
}

void Peer::SetIncomingDropRate(int dropOneIn)
{
    std::lock_guard guard(m_State->lock);
    m_State->dropOneIn = dropOneIn;
}

UInt64 Peer::GetTimeMs()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, which the time limits rely on.
    return UInt64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
