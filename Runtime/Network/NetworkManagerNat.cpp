// NetworkManager: NAT punch-through. A server started with NAT keeps a connection to the facilitator;
// a client connecting by GUID asks the facilitator for that server, which tells both sides each other's
// address (67). Each side then pings the other (the outgoing datagram opens its translator to the
// other's answer); the first pong from there is the punch-through done (74), and the side that started
// it connects to the address the pong came from. No pong after every ping is a failed punch (73).
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <string>

namespace
{
const char* const kDefaultFacilitatorHost = "facilitator.zelta-engine.net";

// A NAT message as the kit hands it over, from the address it concerns.
Packet NatPacket(const BitStream& stream, const SystemAddress& from)
{
    Packet packet;
    packet.systemAddress = from;
    packet.data.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    return packet;
}
} // namespace

int NetworkManager::ConnectToGuid(UInt64 guid, const std::string& password, int localPort)
{
    m_UseNat = true;
    Disconnect(200, true);
    if (!StartClientPeer(localPort))
        return kNetworkCreateSocketOrThreadFailure;
    if (!ConnectToFacilitator())
    {
        NetworkError(
            Format("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str())
                .c_str());
        return kNetworkCreateSocketOrThreadFailure;
    }
    NetworkInfo(Format("Sent connect request to facilitator at %s\n", m_FacilitatorAddress.ToString().c_str())
                    .c_str());
    if (!password.empty())
        m_ServerPassword = password;
    m_TargetGUID = guid;
    return kNetworkNoError;
}

bool NetworkManager::ConnectToFacilitator()
{
    ResolveAddress(m_FacilitatorAddress, kDefaultFacilitatorHost,
                   "Failed to resolve the NAT facilitator address");
    return m_Peer.Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "",
                          kConnectAttempts, kConnectIntervalMs);
}

void NetworkManager::HandleFacilitatorAccepted(const Packet& packet)
{
    const std::string facilitator = packet.systemAddress.ToString();
    NetworkInfo(Format("Connected to facilitator at %s\n", facilitator.c_str()).c_str());
    if (m_PeerRole == kPeerServer || !m_UseNat)
        return;
    NetworkInfo(Format("Doing NAT punch through to %s using %s\n", std::to_string(m_TargetGUID).c_str(),
                       facilitator.c_str())
                    .c_str());
    BitStream request;
    WriteNatPunchthroughRequest(request, m_TargetGUID);
    m_Peer.Send(request, kReliableOrdered, 0, packet.systemAddress, false);
}

void NetworkManager::HandleNatPunchthroughOpen(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    NatPunchthroughOpen open;
    if (!ReadNatPunchthroughOpen(stream, open))
        return ReportMalformed(packet, kMsgNatPunchthroughOpen);
    // Only the facilitator says where to punch, and only to a peer taking part in NAT.
    if (packet.systemAddress != m_FacilitatorAddress || !m_UseNat)
    {
        NetworkError(
            Format("Ignored a NAT punch-through request from %s", packet.systemAddress.ToString().c_str())
                .c_str());
        return;
    }
    const auto same = [&](const Punchthrough& punch) { return punch.address == open.address; };
    m_Punchthroughs.erase(std::remove_if(m_Punchthroughs.begin(), m_Punchthroughs.end(), same),
                          m_Punchthroughs.end());
    m_Punchthroughs.push_back({open.address, open.weStarted, kConnectAttempts, 0});
    UpdatePunchthroughs();
}

bool NetworkManager::TakePunchthroughPong(const Packet& packet)
{
    const auto punch =
        std::find_if(m_Punchthroughs.begin(), m_Punchthroughs.end(),
                     [&](const Punchthrough& open) { return open.address == packet.systemAddress; });
    if (punch == m_Punchthroughs.end())
        return false;
    const bool weStarted = punch->weStarted;
    m_Punchthroughs.erase(punch);
    // The client is done with the facilitator: left open, its going would read as the server's.
    if (weStarted)
        m_Peer.CloseConnection(m_FacilitatorAddress, true);
    BitStream succeeded;
    WriteNatPunchthroughSucceeded(succeeded, weStarted);
    HandleNatMessage(NatPacket(succeeded, packet.systemAddress), kMsgNatPunchthroughSucceeded);
    return true;
}

void NetworkManager::UpdatePunchthroughs()
{
    const UInt64 now = Peer::GetTimeMs();
    for (size_t i = 0; i < m_Punchthroughs.size();)
    {
        Punchthrough& punch = m_Punchthroughs[i];
        if (now < punch.nextPingMs)
        {
            ++i;
            continue;
        }
        if (punch.pingsLeft == 0)
        {
            const Punchthrough failed = punch;
            m_Punchthroughs.erase(m_Punchthroughs.begin() + std::ptrdiff_t(i));
            BitStream stream;
            WriteNatPunchthroughFailed(stream, failed.weStarted);
            HandleNatMessage(NatPacket(stream, failed.address), kMsgNatPunchthroughFailed);
            continue;
        }
        --punch.pingsLeft;
        punch.nextPingMs = now + kConnectIntervalMs;
        m_Peer.Ping(punch.address.ToString(false).c_str(), punch.address.port);
        ++i;
    }
}
