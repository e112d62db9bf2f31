#pragma once
// The connection-tester service of the multiplayer tests on the networking kit's peer. A public
// address test (253 with the game server's port) is answered by connecting back to that port from
// this service's own socket (the game server sees a new connection from the service), or, when nobody
// answers, with 254. A NAT type request (107) is answered with the NAT type this service sees (108):
// 0, none, on loopback, or the one a test option fixes.

#include "Platform/NetworkKit/Peer.h"

#include <map>

class ConnectionTesterService
{
public:
    // False when the port cannot be had (0: any); with a bind address it listens on that address alone.
    bool Start(UInt16 port, const char* bindAddress = nullptr);
    UInt16 GetPort() const { return m_Peer.GetInternalPort(); }
    // Why Start failed ("Address already in use", ...).
    std::string GetStartupError() const { return m_Peer.GetStartupError(); }
    // Handles what has arrived; answers the number of packets handled.
    int Service();
    void SetNatType(UInt8 natType) { m_NatType = natType; }

private:
    void Handle(const Packet& packet);

    Peer m_Peer;
    UInt8 m_NatType = 0;
    // The game server being connected back to (address and port as one key) and who asked.
    std::map<UInt64, SystemAddress> m_ConnectingBack;
};
