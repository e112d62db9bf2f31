/*
 * Introduces two connected peers to each other on request. Service drains the queue into Handle,
 * which passes readable punch-through requests to Broker and drops other packets. Broker keeps no
 * record: it searches the current connections each time and answers at once.
 */
#include "Tools/facilitator/FacilitatorService.h"

#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkMessages.h"

bool FacilitatorService::Start(UInt16 port, const char* bindAddress)
{
    if (!m_Peer.Startup(256, port, bindAddress))
        return false;
    m_Peer.SetMaximumIncomingConnections(256);
    return true;
}

int FacilitatorService::Service()
{
    int handled = 0;
    while (std::unique_ptr<Packet> packet = m_Peer.Receive())
    {
        Handle(*packet);
        ++handled;
    }
    return handled;
}

void FacilitatorService::Handle(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    UInt64 targetGUID = 0;
    if (!packet.data.empty() && packet.data[0] == kMsgNatPunchthroughRequest &&
        ReadNatPunchthroughRequest(stream, targetGUID))
        Broker(packet.systemAddress, targetGUID);
}

void FacilitatorService::Broker(const SystemAddress& asker, UInt64 targetGUID)
{
    for (const SystemAddress& target : m_Peer.GetConnections())
    {
        // The asker's own connection is skipped, so a peer that asks for its own GUID hears that
        // the target is not connected.
        if (target == asker || m_Peer.GetGuid(target) != targetGUID)
            continue;
        BitStream toTarget, toAsker;
        // Each side is sent the other's address and GUID; only the asker's copy carries true.
        WriteNatPunchthroughOpen(toTarget, {asker, m_Peer.GetGuid(asker), false});
        WriteNatPunchthroughOpen(toAsker, {target, targetGUID, true});
        m_Peer.Send(toTarget, kReliableOrdered, 0, target, false);
        m_Peer.Send(toAsker, kReliableOrdered, 0, asker, false);
        return;
    }
    BitStream notConnected;
    WriteNatTargetMessage(notConnected, kMsgNatTargetNotConnected, targetGUID);
    m_Peer.Send(notConnected, kReliableOrdered, 0, asker, false);
}
