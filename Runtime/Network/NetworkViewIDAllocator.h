#pragma once
// NetworkViewIDAllocator: hands out allocated view identifiers without asking the server each time.
// The server cuts the identifier space into batches (batch b covers b * batchSize to
// b * batchSize + batchSize - 1) and gives each peer batches of its own; a peer allocates from its
// batches and asks for more when it runs low. The batch an identifier falls in tells who owns it.
// Batches are never returned.

#include "Runtime/Network/NetworkViewID.h"

#include <vector>

class NetworkViewIDAllocator
{
public:
    NetworkViewIDAllocator() { Clear(kDefaultBatchSize, kDefaultMinimumViewIDs, 0, -1); }

    static const SInt32 kDefaultBatchSize = 50;
    static const SInt32 kDefaultMinimumViewIDs = 100;

    void Clear(SInt32 batchSize, SInt32 minimumViewIDs, SInt32 serverPlayerID, SInt32 ownPlayerID);

    // Server: the new batch's index, owned by playerID.
    SInt32 AllocateBatch(SInt32 playerID);
    // Server: batch 0 starts at 1, so identifier 0 (unassigned) is never handed out.
    void FeedAvailableBatchOnServer(SInt32 batch);
    // Client: a batch the server gave this peer. The index comes from the wire: a batch whose
    // identifiers could not all be sent (a negative index, one beyond the largest allocated identifier
    // of the wire form) or batch 0, the server's own (identifier 0 is the unassigned one), is refused
    // with an error and false.
    bool FeedAvailableBatchOnClient(SInt32 batch);

    // How many batches to ask for so that at least the minimum identifiers are available, counting
    // the batches already asked for.
    SInt32 BatchesNeeded() const;
    // The next identifier; unassigned when none is available.
    NetworkViewID AllocateViewID();
    // The owning player of an identifier: the server's for scene identifiers; -1 on the server for a
    // batch never handed out.
    SInt32 FindOwner(const NetworkViewID& viewID) const;

    void AddPendingRequests(SInt32 count) { m_PendingRequests += count; }
    void RemovePendingRequest() { --m_PendingRequests; }
    SInt32 GetPendingRequests() const { return m_PendingRequests; }
    void SetMinimumViewIDs(SInt32 minimum) { m_MinimumViewIDs = minimum; }
    SInt32 GetBatchSize() const { return m_BatchSize; }

private:
    void AddAvailableRange(UInt32 first, UInt32 count);

    struct AvailableRange
    {
        UInt32 first;
        UInt32 count;
    };

    std::vector<SInt32> m_BatchOwners;             // server: owning player of each batch, by index
    std::vector<SInt32> m_OwnBatches;              // client: the batches it received
    std::vector<AvailableRange> m_AvailableRanges; // in the order they were added
    SInt32 m_BatchSize;
    SInt32 m_MinimumViewIDs;
    SInt32 m_PendingRequests; // client: batches asked for and not yet received
    SInt32 m_OwnPlayerID;
    SInt32 m_ServerPlayerID;
};
