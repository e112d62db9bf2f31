/*
 * Limits how many peers may be taken up by connections still being set up. AdmitDatagram looks at
 * the datagram the host has just received and, for a new connect request, lets it in, refuses it
 * or names a peer to give up for it. HalfOpenClock keeps one record per peer index: Expired stamps
 * the records and collects overdue peers, and Oldest relies on those stamps, so Start must come
 * first and Expired must run regularly. Nothing here disconnects a peer; that is left to the
 * caller.
 */
#include "Platform/NetworkKit/HalfOpenConnections.h"

#include "Platform/NetworkKit/KitConnection.h"

#include <cstddef>
#include <cstring>

namespace
{
// The connect command of a datagram that asks for a new connection; false for any other datagram.
// Such a datagram has no peer yet, and its first command is the connect (ENet ignores the rest).
bool ReadConnectRequest(const ENetHost& host, ENetProtocolConnect& connect)
{
    enet_uint16 peerID;
    if (host.receivedDataLength < sizeof(peerID))
        return false;
    std::memcpy(&peerID, host.receivedData, sizeof(peerID));
    peerID = ENET_NET_TO_HOST_16(peerID);
    const enet_uint16 flags = peerID & ENET_PROTOCOL_HEADER_FLAG_MASK;
    if ((peerID & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID ||
        (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) // we set no compressor: ENet drops it
        return false;
    // The sent time is optional, so the header takes 2 or 4 bytes, and a checksum adds 4: with
    // both, the connect command starts at byte 8.
    size_t headerSize = flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader)
                                                                    : offsetof(ENetProtocolHeader, sentTime);
    if (host.checksum != nullptr)
        headerSize += sizeof(enet_uint32);
    if (host.receivedDataLength < headerSize + sizeof(connect))
        return false;
    std::memcpy(&connect, host.receivedData + headerSize, sizeof(connect));
    return (connect.header.command & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}
} // namespace

bool IsHalfOpen(const ENetPeer& peer)
{
    if (peer.state == ENET_PEER_STATE_DISCONNECTED)
        return false;
    // No connection of ours yet: ENet's own handshake is still under way.
    const auto* connection = static_cast<const KitConnection*>(peer.data);
    return connection == nullptr || !connection->HoldsSlot();
}

Admission AdmitDatagram(const ENetHost& host, const HalfOpenClock& clock)
{
    ENetProtocolConnect connect;
    if (!ReadConnectRequest(host, connect))
        return Admission();
    size_t halfOpen = 0, fromAddress = 0;
    for (size_t i = 0; i < host.peerCount; ++i)
    {
        const ENetPeer& peer = host.peers[i];
        // A repeated request returns before the limits are applied, so a client resending its
        // connect is not refused because of its own half-open peer.
        const bool sameHost = peer.address.host == host.receivedAddress.host;
        // A request asked again: ENet knows it and ignores it.
        if (sameHost && peer.state != ENET_PEER_STATE_DISCONNECTED &&
            peer.address.port == host.receivedAddress.port && peer.connectID == connect.connectID)
            return Admission();
        if (IsHalfOpen(peer))
        {
            ++halfOpen;
            fromAddress += sameHost;
        }
    }
    Admission admission;
    // The address limit comes first, so an address that has used up its share cannot push out
    // another peer.
    if (fromAddress >= kHalfOpenPerAddress)
        admission.admit = false;
    else if (halfOpen >= kHalfOpenSlots)
    {
        admission.evict = clock.Oldest(host);
        // Oldest finds nothing while no half-open peer has been stamped; the request is then
        // refused.
        admission.admit = admission.evict != nullptr;
    }
    return admission;
}

void HalfOpenClock::Start(size_t peerCount)
{
    m_Seen.assign(peerCount, Seen());
    m_Expired.clear();
}

const std::vector<ENetPeer*>& HalfOpenClock::Expired(ENetHost& host, UInt64 now)
{
    m_Expired.clear();
    for (size_t i = 0; i < host.peerCount && i < m_Seen.size(); ++i)
    {
        ENetPeer& peer = host.peers[i];
        Seen& seen = m_Seen[i];
        // Time counts from the first call that sees the peer half-open, and restarts when a
        // different connectID shows that the index was reused. An overdue peer is listed again on
        // each call while it stays half-open.
        if (!IsHalfOpen(peer))
            seen.halfOpen = false;
        else if (!seen.halfOpen || seen.connectID != peer.connectID)
            seen = {true, peer.connectID, now};
        else if (now - seen.since > kHalfOpenTimeoutMs)
            m_Expired.push_back(&peer);
    }
    return m_Expired;
}

ENetPeer* HalfOpenClock::Oldest(const ENetHost& host) const
{
    ENetPeer* oldest = nullptr;
    UInt64 since = 0;
    for (size_t i = 0; i < host.peerCount && i < m_Seen.size(); ++i)
    {
        ENetPeer& peer = host.peers[i];
        const Seen& seen = m_Seen[i];
        // The records date from the last Expired call, so the peer itself is checked again: it may
        // have changed since. On equal times the lower index wins.
        if (seen.halfOpen && seen.connectID == peer.connectID && IsHalfOpen(peer) &&
            (oldest == nullptr || seen.since < since))
        {
            oldest = &peer;
            since = seen.since;
        }
    }
    return oldest;
}
