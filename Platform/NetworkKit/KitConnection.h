#pragma once
// One connection of a peer, to or from another peer; the ENet peer that carries it points back to it
// through its data.

#include "Platform/NetworkKit/SystemAddress.h"

#include <enet/enet.h>

#include <string>

struct KitConnection
{
    ENetPeer* peer = nullptr;
    SystemAddress address;
    UInt64 guid = 0;
    bool outgoing = false;
    bool established = false;
    bool refused = false;        // the remote turned our handshake down; its reason is reported already
    std::string pendingPassword; // outgoing: sent with the hello

    // Ours and established ones count against the peer's connections; incoming ones still in their
    // handshake, refused or on their way out are half-open (HalfOpenConnections.h).
    bool HoldsSlot() const { return outgoing || established; }
};
