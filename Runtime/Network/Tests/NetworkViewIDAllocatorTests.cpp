/*
 * Checks how view identifiers are handed out in batches, where batch b of size n covers the
 * identifiers b * n to b * n + n - 1. A server allocator assigns batches to players and feeds its
 * own to itself; a client allocator is fed the indices it was given and counts the requests still
 * open. The AllocateAsServer and AllocateAsClient helpers ask for batches before they take an
 * identifier, so the tests see refills as they fall due. Other tests cover ownership, running dry
 * and batches that must be refused.
 */
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/Tests/NetworkWireTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
const SInt32 kServerPlayer = 0;

// The manager's allocation steps: ask for the batches needed (a server allocates them at once, a
// client counts them as requested), then take the next identifier.
struct AllocationStep
{
    NetworkViewID viewID;
    SInt32 requested;
};

AllocationStep AllocateAsServer(NetworkViewIDAllocator& allocator)
{
    const SInt32 needed = allocator.BatchesNeeded();
    for (SInt32 i = 0; i < needed; ++i)
        allocator.FeedAvailableBatchOnServer(allocator.AllocateBatch(kServerPlayer));
    return {allocator.AllocateViewID(), 0};
}

// The requests are only counted, not answered, so the identifier comes from batches already fed,
// or is the unassigned one when they are used up.
AllocationStep AllocateAsClient(NetworkViewIDAllocator& allocator)
{
    const SInt32 needed = allocator.BatchesNeeded();
    allocator.AddPendingRequests(needed);
    return {allocator.AllocateViewID(), needed};
}

NetworkViewIDAllocator StartServer()
{
    NetworkViewIDAllocator allocator;
    // The last argument is the client's own player ID, which a server does not have, so it passes
    // -1. The batch allocated next is batch 0, which makes the server its owner.
    allocator.Clear(50, NetworkViewIDAllocator::kDefaultMinimumViewIDs, kServerPlayer, -1);
    allocator.FeedAvailableBatchOnServer(allocator.AllocateBatch(kServerPlayer));
    return allocator;
}
} // namespace

TEST(NetworkViewIDAllocatorTest, ServerAllocatesFromOneAndNeverZero)
{
    NetworkViewIDAllocator server = StartServer();
    // Batch 0 covers 0 to 49, but 0 is skipped. Going to 120 crosses into batches 1 and 2, so the
    // refill must leave no gap at 50 or 100.
    for (UInt32 expected = 1; expected <= 120; ++expected)
        ASSERT_EQ(AllocateAsServer(server).viewID, NetworkViewID::Allocated(expected));
}

TEST(NetworkViewIDAllocatorTest, ClientAllocatesFromItsBatchesAndRequestsMoreWhenLow)
{
    NetworkViewIDAllocator server = StartServer();
    const SInt32 clientPlayer = 1;
    // Rounds up to whole batches: a minimum of 100 gives 99 / 50 + 1 = 2.
    const SInt32 batchCount = (NetworkViewIDAllocator::kDefaultMinimumViewIDs - 1) / 50 + 1;
    NetworkViewIDAllocator client;
    client.Clear(50, NetworkViewIDAllocator::kDefaultMinimumViewIDs, kServerPlayer, clientPlayer);
    for (SInt32 i = 0; i < batchCount; ++i)
        client.FeedAvailableBatchOnClient(server.AllocateBatch(clientPlayer));

    // The server holds batch 0, so the client gets batches 1 and 2 and starts at 50. All 100
    // identifiers are still there, which meets the minimum.
    const AllocationStep first = AllocateAsClient(client);
    EXPECT_EQ(first.viewID, NetworkViewID::Allocated(50));
    EXPECT_EQ(first.requested, 0);
    // Only 99 are left now, one below the minimum, so one batch is requested. On the next call 98
    // and the 50 pending are enough.
    const AllocationStep second = AllocateAsClient(client);
    EXPECT_EQ(second.viewID, NetworkViewID::Allocated(51));
    EXPECT_EQ(second.requested, 1);
    EXPECT_EQ(client.GetPendingRequests(), 1);
    EXPECT_EQ(AllocateAsClient(client).requested, 0) << "the pending request counts as available";

    // The answer arrives; raising the minimum asks for the missing batches.
    client.FeedAvailableBatchOnClient(server.AllocateBatch(clientPlayer));
    // Feeding a batch does not settle its request. Without this call the same 50 identifiers would
    // count twice, as available and as pending.
    client.RemovePendingRequest();
    client.SetMinimumViewIDs(300);
    // Two batches and the answered one make 150, less three taken: 147. The missing 153 round up
    // to four batches.
    EXPECT_EQ(AllocateAsClient(client).requested, (300 - 147 - 1) / 50 + 1);
}

TEST(NetworkViewIDAllocatorTest, ClientThatRunsDryGetsTheUnassignedIdentifier)
{
    NetworkViewIDAllocator client;
    // With size 2, batch 3 holds just 6 and 7. The third call finds nothing, because a pending
    // request counts toward the minimum but supplies no identifier.
    client.Clear(2, 2, kServerPlayer, 1);
    client.FeedAvailableBatchOnClient(3);
    EXPECT_EQ(AllocateAsClient(client).viewID, NetworkViewID::Allocated(6));
    EXPECT_EQ(AllocateAsClient(client).viewID, NetworkViewID::Allocated(7));
    EXPECT_EQ(AllocateAsClient(client).viewID, NetworkViewID::GetUnassignedViewID());
}

TEST(NetworkViewIDAllocatorTest, OwnersFollowTheBatches)
{
    NetworkViewIDAllocator server = StartServer();
    server.AllocateBatch(1);
    server.AllocateBatch(2);
    NetworkViewIDAllocator client;
    client.Clear(50, 100, kServerPlayer, 2);
    // The client learns only of its own batch 2, identifiers 100 to 149. It cannot tell who owns
    // the others and names the server for them.
    client.FeedAvailableBatchOnClient(2);

    struct Case
    {
        const NetworkViewIDAllocator* allocator;
        NetworkViewID viewID;
        SInt32 owner;
    };
    // The batch is the identifier divided by 50: 99 falls in batch 1, 100 in batch 2 and 150 in
    // batch 3, which has no owner. Scene identifiers belong to the server whatever their number.
    const Case cases[] = {{&server, NetworkViewID::Allocated(10), kServerPlayer},
                          {&server, NetworkViewID::Allocated(99), 1},
                          {&server, NetworkViewID::Allocated(100), 2},
                          {&server, NetworkViewID::Allocated(150), -1}, // batch never handed out
                          {&server, NetworkViewID::Scene(3, 700), kServerPlayer},
                          {&client, NetworkViewID::Allocated(120), 2},
                          {&client, NetworkViewID::Allocated(60), kServerPlayer}, // another client's batch
                          {&client, NetworkViewID::Scene(0, 120), kServerPlayer}};
    for (const Case& c : cases)
        EXPECT_EQ(c.allocator->FindOwner(c.viewID), c.owner) << c.viewID.ToString();
}

TEST(NetworkViewIDAllocatorTest, BatchSizeFromAWelcomeThatIsNotPositiveGivesNothing)
{
    NetworkViewIDAllocator client;
    // With size 0 a batch holds no identifiers, so no number of batches could reach the minimum of
    // 100. The allocator must ask for none, and FindOwner falls back to the server.
    client.Clear(0, 100, kServerPlayer, 1);
    client.FeedAvailableBatchOnClient(1);
    EXPECT_EQ(client.BatchesNeeded(), 0);
    EXPECT_EQ(client.AllocateViewID(), NetworkViewID::GetUnassignedViewID());
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(5)), kServerPlayer);
}

// The batch indices of a welcome come from the wire: only batches whose identifiers can all be sent,
// outside the server's batch 0, are fed. A negative index would give identifiers beyond the wire's range;
// 85899346 * 50 wraps to 4 in 32 bits, inside the server's own batch.
TEST(NetworkViewIDAllocatorTest, WelcomeBatchesOutsideTheSendableRangeAreRefused)
{
    ServerWelcome welcome;
    welcome.clientPlayerID = 1;
    welcome.batchSize = 50;
    // Batch 10737418 would start at 536870900, just past the last usable identifier, while
    // 10737417 ends at 536870899 and fits.
    welcome.batches = {-1, 0, 85899346, 10737418, 10737417, 3};
    BitStream written;
    WriteServerWelcome(written, welcome);
    BitStream wire = ReaderOf(written);
    ServerWelcome received;
    // Reading succeeds although four of the indices are unusable: the message carries them as they
    // are, and the range is judged only when each is fed.
    ASSERT_TRUE(ReadServerWelcome(wire, received));

    NetworkViewIDAllocator client;
    client.Clear(received.batchSize, 0, received.serverPlayerID, received.clientPlayerID);
    LogListenerCapture log;
    std::vector<bool> fed;
    for (SInt32 batch : received.batches)
        fed.push_back(client.FeedAvailableBatchOnClient(batch));
    EXPECT_EQ(fed, (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_TRUE(log.Contains("Refused view ID batch 85899346 of size 50: its identifiers cannot be used."));
    // The last identifier of batch 10737417 is the largest allocated one the wire form carries.
    std::vector<UInt32> allocated;
    // Takes identifiers without asking for more batches, so the loop ends once the two accepted
    // ones are used up.
    for (NetworkViewID id = client.AllocateViewID(); id != NetworkViewID::GetUnassignedViewID();
         id = client.AllocateViewID())
    {
        EXPECT_TRUE(CanWriteNetworkViewID(id)) << id.ToString();
        allocated.push_back(id.m_ID);
    }
    // Two batches of 50; the count is asserted first because the lines below index into the
    // vector.
    ASSERT_EQ(allocated.size(), 100u);
    EXPECT_EQ(allocated.front(), 536870850u);
    EXPECT_EQ(allocated[49], 536870899u);
    // Identifiers come in the order the batches were fed, not by number: index 49 ends batch
    // 10737417 and index 50 starts batch 3 at 150.
    EXPECT_EQ(allocated[50], 150u);
    // The refused batch that wraps to 4 must leave no trace in the ownership either, so identifier
    // 4 stays with the server.
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(4)), received.serverPlayerID);
}
