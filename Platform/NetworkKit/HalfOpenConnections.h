#pragma once
// Half-open connections: incoming ones that have not finished ENet's handshake and ours, or that are
// refused or on their way out. A stranger opens one with a single datagram, so they get a pool of
// their own beside the connections a peer was started for, only a few from one address at a time,
// and a few seconds to finish; they never take a slot a completed connection needs. A new request
// finding the pool full takes the place of the oldest one: requests from many addresses that never
// finish can keep the pool full, but then each stays only briefly, and a player's handshake, which
// takes milliseconds, completes in between.

#include "Runtime/Utilities/BaseTypes.h"

#include <enet/enet.h>

#include <vector>

const size_t kHalfOpenSlots = 16; // the pool, beside the connections the peer was started for
const size_t kHalfOpenPerAddress = 4;
const UInt64 kHalfOpenTimeoutMs = 3000;

bool IsHalfOpen(const ENetPeer& peer);

class HalfOpenClock;

// What becomes of the datagram the host has just received.
struct Admission
{
    bool admit = true;         // false: dropped (a connection request's sender asks again)
    ENetPeer* evict = nullptr; // a half-open connection to drop first, making room for this request
};

// Every datagram but a connection request goes on to ENet. A request is kept out while its address
// has kHalfOpenPerAddress half-open connections; while the pool is full it evicts the oldest one (none
// seen yet by the clock: kept out).
Admission AdmitDatagram(const ENetHost& host, const HalfOpenClock& clock);

// When each half-open connection was first seen, to end those that outstay kHalfOpenTimeoutMs.
class HalfOpenClock
{
public:
    void Start(size_t peerCount);
    // The half-open peers first seen more than kHalfOpenTimeoutMs before now; valid until the next call.
    const std::vector<ENetPeer*>& Expired(ENetHost& host, UInt64 now);
    // The half-open peer first seen longest ago; null when the clock has seen none.
    ENetPeer* Oldest(const ENetHost& host) const;

private:
    struct Seen
    {
        bool halfOpen = false;
        enet_uint32 connectID = 0; // a reused ENet peer is a new connection
        UInt64 since = 0;
    };
    std::vector<Seen> m_Seen; // by the peer's index in its host
    std::vector<ENetPeer*> m_Expired;
};
