// NetworkManager: allocating view IDs, and the internal calls by which a client asks the server for
// more batches and receives them.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Utilities/Word.h"

// Tops up the allocator, then draws one ID from it. A server feeds itself the new batches on the
// spot, so the draw below can use them; a client only sends requests, and the batches come in
// later through HandleViewIDBatch, so its draw depends on what it already holds. If the draw
// fails, the error is logged and the unassigned ID is still returned.
NetworkViewID NetworkManager::AllocateViewID()
{
    const SInt32 needed = m_ViewIDAllocator.BatchesNeeded();
    if (m_PeerRole == kPeerServer)
    {
        for (SInt32 i = 0; i < needed; ++i)
            m_ViewIDAllocator.FeedAvailableBatchOnServer(m_ViewIDAllocator.AllocateBatch(m_PlayerID));
    }
    else if (m_PeerRole == kPeerClient)
    {
        // Counted before sending; HandleViewIDBatch takes one off for each batch it accepts.
        m_ViewIDAllocator.AddPendingRequests(needed);
        for (SInt32 i = 0; i < needed; ++i)
            if (!m_Peer.RPC(kRPCRequestViewIDBatch, BitStream(), kReliableOrdered, 0, m_ServerAddress, false,
                            nullptr))
                NetworkError("Failed to request view id batch");
    }
    const NetworkViewID viewID = m_ViewIDAllocator.AllocateViewID();
    if (viewID == NetworkViewID::GetUnassignedViewID())
        NetworkError(
            "Failed to allocate view id because no NetworkView's were available to allocate from. You "
            "should increase the minimum client NetworkViewID count.");
    NetworkInfo(Format("Allocating view ID %s.\n", viewID.ToString().c_str()).c_str());
    return viewID;
}

void NetworkManager::HandleViewIDBatchRequest(const RPCCall& call)
{
    const NetworkPlayerEntry* player = FindPlayer(call.sender);
    // An entry with playerID -1 is refused like an unknown sender, before a batch is allocated for
    // it.
    if (m_PeerRole != kPeerServer || player == nullptr || player->playerID == -1)
    {
        NetworkError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const SInt32 batch = m_ViewIDAllocator.AllocateBatch(player->playerID);
    BitStream answer;
    answer.WriteSInt32(batch);
    const UInt64 now = Peer::GetTimeMs();
    if (m_Peer.RPC(kRPCReceiveViewIDBatch, answer, kReliableOrdered, 0, call.sender, false, &now))
        NetworkFull(Format("Sent batch %d of size %d to %d\n", batch, m_ViewIDAllocator.GetBatchSize(),
                           player->playerID)
                        .c_str());
    else
        NetworkError("Failed to send RPC batch to client!");
}

void NetworkManager::HandleViewIDBatch(RPCCall& call)
{
    SInt32 batch = 0;
    // The feed comes last in the chain: a number reaches the allocator only once it was read in
    // full, this peer is a client and the sender is the server.
    if (!call.payload.ReadSInt32(batch) || m_PeerRole != kPeerClient || !(call.sender == m_ServerAddress) ||
        !m_ViewIDAllocator.FeedAvailableBatchOnClient(batch))
    {
        NetworkError("Failed receiving RPC batch index");
        return;
    }
    m_ViewIDAllocator.RemovePendingRequest();
}
