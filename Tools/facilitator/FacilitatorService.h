#pragma once
// The NAT facilitator of the multiplayer tests on the networking kit's peer. It knows every connected
// peer by its kit GUID. A punch-through request (66) for a connected GUID tells both sides where to
// punch (67: the other side's address and GUID, and which side started); for an unknown GUID the asker
// hears 69 with that GUID.

#include "Platform/NetworkKit/Peer.h"

class FacilitatorService
{
public:
    // False when the port cannot be had (0: any); with a bind address it listens on that address alone.
    bool Start(UInt16 port, const char* bindAddress = nullptr);
    UInt16 GetPort() const { return m_Peer.GetInternalPort(); }
    // Why Start failed ("Address already in use", ...).
    std::string GetStartupError() const { return m_Peer.GetStartupError(); }
    // Handles what has arrived; answers the number of packets handled.
    int Service();

private:
    void Handle(const Packet& packet);
    void Broker(const SystemAddress& asker, UInt64 targetGUID);

    Peer m_Peer;
};
