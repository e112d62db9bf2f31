/*
 * Hands out view identifiers from numbered batches and tells which player an identifier belongs
 * to. On the server AllocateBatch records an owner and FeedAvailableBatchOnServer opens the batch
 * for local use; a client opens the batches it receives. Both feed the same list of ranges, which
 * AllocateViewID consumes from the front. Clear must set the batch size before batches are fed,
 * because ranges and ownership are both computed from it.
 */
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdint>

void NetworkViewIDAllocator::Clear(SInt32 batchSize, SInt32 minimumViewIDs, SInt32 serverPlayerID,
                                   SInt32 ownPlayerID)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_AvailableRanges.clear();
    m_PendingRequests = 0;
    m_BatchSize = batchSize;
    m_MinimumViewIDs = minimumViewIDs;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
}

SInt32 NetworkViewIDAllocator::AllocateBatch(SInt32 playerID)
{
    // The index is the position in the owner table, so entries must stay in place for FindOwner to
    // work.
    m_BatchOwners.push_back(playerID);
    return SInt32(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::FeedAvailableBatchOnServer(SInt32 batch)
{
    // With a batch size of 50, batch 0 gives 1 to 49 and batch 2 gives 100 to 149.
    const UInt32 first = batch == 0 ? 1 : UInt32(batch) * UInt32(m_BatchSize);
    const UInt32 count = batch == 0 ? UInt32(m_BatchSize - 1) : UInt32(m_BatchSize);
    AddAvailableRange(first, count);
}

bool NetworkViewIDAllocator::FeedAvailableBatchOnClient(SInt32 batch)
{
    // Computed wide: the product of two 32-bit values from the wire would wrap into low identifiers.
    const SInt64 last = SInt64(batch) * m_BatchSize + m_BatchSize - 1;
    // The range test comes before the narrowing cast, which would otherwise hide an overflow.
    // Checking the last identifier covers the whole batch, since it is the largest.
    const bool usable = batch > 0 && m_BatchSize > 0 && last <= SInt64(UINT32_MAX) &&
                        CanWriteNetworkViewID(NetworkViewID::Allocated(UInt32(last)));
    if (!usable)
    {
        ErrorString(Format("Refused view ID batch %d of size %d: its identifiers cannot be used.", int(batch),
                           int(m_BatchSize)));
        return false;
    }
    m_OwnBatches.push_back(batch);
    AddAvailableRange(UInt32(batch) * UInt32(m_BatchSize), UInt32(m_BatchSize));
    return true;
}

void NetworkViewIDAllocator::AddAvailableRange(UInt32 first, UInt32 count)
{
    // An empty range would never be used up; a batch size that is not positive gives nothing.
    if (SInt32(count) > 0)
        m_AvailableRanges.push_back({first, count});
}

SInt32 NetworkViewIDAllocator::BatchesNeeded() const
{
    // Batches on their way count as full ones, so repeated calls do not ask for them twice.
    SInt64 available = SInt64(m_BatchSize) * m_PendingRequests;
    for (const AvailableRange& range : m_AvailableRanges)
        available += range.count;
    if (available >= m_MinimumViewIDs || m_BatchSize <= 0)
        return 0;
    // Division rounded up: with a minimum of 100, a size of 50 and 49 available, (100 - 49 - 1) /
    // 50 + 1 gives 2.
    return SInt32((m_MinimumViewIDs - available - 1) / m_BatchSize + 1);
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    if (m_AvailableRanges.empty())
        return NetworkViewID::GetUnassignedViewID();
    AvailableRange& range = m_AvailableRanges.front();
    const NetworkViewID result = NetworkViewID::Allocated(range.first);
    ++range.first;
    if (--range.count == 0)
        m_AvailableRanges.erase(m_AvailableRanges.begin());
    return result;
}

SInt32 NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    // The batch size comes from the server's welcome; one that is not positive gives no batches.
    if (viewID.IsSceneID() || m_BatchSize <= 0)
        return m_ServerPlayerID;
    const SInt32 batch = SInt32(viewID.m_ID / UInt32(m_BatchSize));
    // The cast turns a negative index into a huge one, which fails the bounds test.
    if (m_OwnBatches.empty())
        return size_t(batch) < m_BatchOwners.size() ? m_BatchOwners[size_t(batch)] : -1;
    // A client knows just its own batches, so an identifier from another client's batch is also
    // reported as the server's.
    const bool own = std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end();
    return own ? m_OwnPlayerID : m_ServerPlayerID;
}
