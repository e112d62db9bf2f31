// The network manager's connection life cycle between two managers in this process over 127.0.0.1.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/Tests/NetworkPeersFixture.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"
#include "Tools/facilitator/FacilitatorService.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace
{
// The tests drive two managers, m_Server and m_Client, in one process and advance them with
// RunFramesUntil until a condition holds. Outcomes are read from three places: the managers' own
// state, the captured log, and the script messages that both managers leave in one shared list.
// TakeMessages empties that list, so a test calls it to drop earlier messages before a step whose
// exact messages and order it compares. Several tests put a bare Peer or a hand-built packet in
// place of one side.
class NetworkManagerTest : public NetworkPeersTest
{
};

using Messages = std::vector<std::string>;

Packet MakePacket(std::vector<UInt8> bytes)
{
    Packet packet;
    // The address is a number with the first octet on top: 0x7F is 127, so 0x7F000001 prints as
    // 127.0.0.1.
    packet.systemAddress = {0x7F000001, 4000};
    packet.data = std::move(bytes);
    return packet;
}
} // namespace

TEST_F(NetworkManagerTest, ClientJoinsTheServerAndLeaves)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    EXPECT_EQ(m_Server->GetPeerRole(), kPeerServer);
    EXPECT_EQ(m_Server->GetPlayerID(), 0);
    EXPECT_TRUE(log.Contains("Running as server. Player ID is 0."));

    ASSERT_EQ(ConnectClient(), kNetworkNoError);
    // A client has no role until the server's welcome.
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerDisconnected);
    // -1 is the ID of a manager that is not in a session, and Disconnect has to bring it back.
    EXPECT_EQ(m_Client->GetPlayerID(), -1);
    ASSERT_TRUE(ClientJoined());

    EXPECT_EQ(m_Client->GetPlayerID(), 1);
    // Each side lists the other by player ID: the client sees the server as 0, the server sees its
    // first client as 1.
    EXPECT_EQ(m_Client->GetConnections(), std::vector<int>{0});
    EXPECT_EQ(m_Server->GetConnections(), std::vector<int>{1});
    EXPECT_EQ(m_Server->GetPort(1), m_Client->GetLocalPort());
    EXPECT_EQ(m_Server->GetIPAddress(1), "127.0.0.1");
    EXPECT_EQ(m_Server->GetGUID(1), m_Client->GetLocalGUID());
    EXPECT_GE(m_Client->GetLastPing(0), 0);
    EXPECT_TRUE(log.Contains("Allocated 2 batches of size 50 for player 1"));
    EXPECT_TRUE(log.Contains("Set player ID to 1"));
    // The order is part of the check: the server announces the player while handling the hello,
    // and the client learns of its success only from the welcome that follows.
    EXPECT_EQ(TakeMessages(),
              (Messages{"OnServerInitialized:0", "OnPlayerConnected:1", "OnConnectedToServer"}));
    // The welcome's batches are the client's to allocate from.
    NetworkViewIDAllocator allocator = m_Client->GetViewIDAllocator();
    EXPECT_NE(allocator.AllocateViewID(), NetworkViewID::GetUnassignedViewID());

    m_Client->Disconnect(200, true);
    // Checked before another frame runs, because the side that disconnects drops its role at once.
    // The server needs frames to hear of it, hence the wait below.
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerDisconnected);
    EXPECT_EQ(m_Client->GetPlayerID(), -1);
    ASSERT_TRUE(RunFramesUntil([this] { return m_Server->GetConnectionCount() == 0; }));
    EXPECT_TRUE(log.Contains("A client has disconnected from this server. Player ID 1, IP 127.0.0.1"));
    // The client's own message comes first, since Disconnect reports before the server has
    // processed anything.
    EXPECT_EQ(TakeMessages(), (Messages{"OnDisconnectedFromServer:19", "OnPlayerDisconnected:1"}));
}

TEST_F(NetworkManagerTest, SecondServerStartDisconnectsItsClientsFirst)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    ASSERT_EQ(ConnectClient(), kNetworkNoError);
    ASSERT_TRUE(ClientJoined());

    // Drops the messages of the join, so that the comparison below sees only what the restart
    // caused.
    TakeMessages();
    ASSERT_EQ(StartServer(), kNetworkNoError);
    // The old client must be gone as soon as the second start returns, before the client itself
    // has had a frame to notice.
    EXPECT_EQ(m_Server->GetConnectionCount(), 0);
    ASSERT_TRUE(RunFramesUntil([this] { return m_Client->GetPeerRole() == kPeerDisconnected; }));
    // One disconnect message comes from each side: the server's before it initializes again, the
    // client's after frames have brought it the news.
    EXPECT_EQ(TakeMessages(), (Messages{"OnDisconnectedFromServer:19", "OnServerInitialized:0",
                                        "OnDisconnectedFromServer:19"}));
    EXPECT_TRUE(
        log.Contains("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(m_Client->GetConnectionCount(), 0);
}

TEST_F(NetworkManagerTest, RefusedConnectionsAreReported)
{
    LogListenerCapture log;
    m_Server->SetIncomingPassword("secret");
    ASSERT_EQ(StartServer(), kNetworkNoError);
    EXPECT_EQ(m_Server->GetIncomingPassword(), "secret");
    // The wrong password does not show in the return value. Connect only starts the attempt, and
    // the refusal arrives later as a packet.
    ASSERT_EQ(ConnectClient("guess"), kNetworkNoError);
    ASSERT_TRUE(RunFramesUntil([&log] { return log.Contains("did not set the correct password"); }));
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerDisconnected);
    EXPECT_EQ(TakeMessages(), (Messages{"OnServerInitialized:0", "OnFailedToConnect:23"}));

    ASSERT_EQ(ConnectClient("secret"), kNetworkNoError);
    ASSERT_TRUE(ClientJoined());
    m_Server->SetMaxConnections(-1); // as many as are connected: nobody else gets in
    // The -1 was turned into the current count, so with one client connected the limit reads 1.
    EXPECT_EQ(m_Server->GetMaxConnections(), 1);
    // A third manager is needed because the fixture's client already holds the one place. The
    // fixture's frames do not update it, so the wait condition below calls its NetworkUpdate.
    NetworkManager* late = Object::Produce<NetworkManager>();
    ASSERT_EQ(late->Connect("127.0.0.1", m_Server->GetLocalPort(), 0, "secret"), kNetworkNoError);
    EXPECT_TRUE(RunFramesUntil(
        [&]
        {
            late->NetworkUpdate();
            return log.Contains("The system we attempted to connect to is not accepting new connections.");
        }));
    DeleteObjectInternal(late);
    // Only the last message is compared, since the list still holds those of the successful join
    // before it.
    EXPECT_EQ(TakeMessages().back(), "OnFailedToConnect:18");
}

TEST_F(NetworkManagerTest, TakenPortFailsTheServerStart)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    // The client manager is used as a second server here, asking for the port that the first one
    // already holds.
    EXPECT_EQ(m_Client->InitializeServer(4, m_Server->GetLocalPort(), false),
              kNetworkCreateSocketOrThreadFailure);
    EXPECT_TRUE(log.Contains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerDisconnected);
    // An address that cannot be parsed fails in the call itself, unlike a refused password, which
    // is reported later.
    EXPECT_EQ(m_Client->Connect("not an address", 1, 0, ""), kNetworkIncorrectParameters);
    EXPECT_TRUE(log.Contains("Failed to connect. This is caused by an incorrect parameters"));
}

TEST_F(NetworkManagerTest, StoppedQueueTakesNoPacket)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    ASSERT_EQ(ConnectClient(), kNetworkNoError);
    // Connecting starts with the queue running; stopped now, the client never sees the acceptance and
    // so never says hello.
    m_Client->SetMessageQueueRunning(false);
    // This line is logged by the server when the connection itself is made, which needs nothing
    // from the client's stopped queue.
    ASSERT_TRUE(RunFramesUntil([&log] { return log.Contains("New connection established (127.0.0.1:"); }));
    // Leaves time for a hello that must not come. The connection count was zero before as well, so
    // checking it at once would prove little.
    for (int frame = 0; frame < 50; ++frame)
        RunFramesUntil([] { return true; });
    // An open connection is not yet a player: the server counts the client only after its hello.
    EXPECT_EQ(m_Server->GetConnectionCount(), 0);
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerDisconnected);
    m_Client->SetMessageQueueRunning(true);
    // No second Connect is needed. The acceptance was held back, not lost, so running the queue
    // again lets the join go on from where it stopped.
    EXPECT_TRUE(ClientJoined());
}

TEST_F(NetworkManagerTest, OddPacketsAreReportedAndChangeNothing)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    struct Case
    {
        // The whole packet, starting with its message ID.
        std::vector<UInt8> bytes;
        const char* expected;
    };
    // The first two cases differ by one byte. After 27 and eight more bytes, a tenth byte is taken
    // as the real message ID, so 200 is reported; without it, 27 itself is. The malformed cases
    // carry a known ID with a body that cannot be read.
    const Case cases[] = {
        {{27, 0, 0, 0, 0, 0, 0, 0, 1}, "Unhandled message 27 from 127.0.0.1:4000"},
        {{27, 0, 0, 0, 0, 0, 0, 0, 1, 200}, "Unhandled message 200 from 127.0.0.1:4000"},
        {{MsgClientHello, 0, 0}, "Malformed message 131 from 127.0.0.1:4000"},
        {{MsgServerWelcome, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0x7F, 0xFF, 0xFF, 0xFF},
         "Malformed message 129 from 127.0.0.1:4000"},
        {{kMsgNatTargetNotConnected, 1, 2, 3}, "Malformed message 69 from 127.0.0.1:4000"},
        {{kMsgNatPunchthroughSucceeded}, "Malformed message 74 from 127.0.0.1:4000"},
        {{kMsgNatPunchthroughOpen, 127, 0}, "Malformed message 67 from 127.0.0.1:4000"},
        // Where to punch is the facilitator's word alone.
        {{kMsgNatPunchthroughOpen, 127, 0, 0, 1, 0x10, 0x20, 0, 0, 0, 0, 0, 0, 0, 1, 0x80},
         "Ignored a NAT punch-through request from 127.0.0.1:4000"},
        {{kMsgDisconnectionNotification},
         "A client which was not in the connected player list disconnected. ???"},
        {{kMsgModifiedPacket}, "A packet has been tampered with in transit."},
        // Last: a relayed message makes its sender the proxy.
        {{MsgRelayedFromClient, 1, 2}, "Malformed message 135 from 127.0.0.1:4000"},
        {{MsgRelayedFromClient, 1, 2, 3, 4, 5, 6, 200}, "Unhandled relayed message 200 from 127.0.0.1:4000"},
    };
    for (const Case& oddity : cases)
    {
        m_Server->ProcessPacket(MakePacket(oddity.bytes));
        // The log keeps growing through the loop, so this proves something only while no case's
        // expected text is contained in the output of an earlier one. The text is streamed to name
        // the failing case.
        EXPECT_TRUE(log.Contains(oddity.expected)) << oddity.expected;
    }
    // The state must be the same as right after the start: still a server, no players, ID 0.
    EXPECT_EQ(m_Server->GetPeerRole(), kPeerServer);
    EXPECT_EQ(m_Server->GetConnectionCount(), 0);
    EXPECT_EQ(m_Server->GetPlayerID(), 0);
}

TEST_F(NetworkManagerTest, GroupsAndQueriesOfUnknownPlayers)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    ASSERT_EQ(ConnectClient(), kNetworkNoError);
    ASSERT_TRUE(ClientJoined());
    // Groups are switched by player ID but queried by address, so the test needs the client's
    // address as the server sees it.
    const SystemAddress client = {0x7F000001, UInt16(m_Client->GetLocalPort())};

    m_Server->SetSendingEnabled(1, 3, false);
    m_Server->SetReceivingEnabled(1, 4, false);
    EXPECT_TRUE(log.Contains("Disabling sending group 3 for player 1"));
    // Sending was turned off for group 3 and receiving for group 4. Checking both groups in both
    // directions shows that the two settings are kept apart and that other groups stay enabled.
    EXPECT_FALSE(m_Server->IsSendingEnabled(client, 3));
    EXPECT_TRUE(m_Server->IsSendingEnabled(client, 4));
    EXPECT_FALSE(m_Server->IsReceivingEnabled(client, 4));
    EXPECT_TRUE(m_Server->IsReceivingEnabled(client, 3));

    // No player 7 exists, so these three calls must do nothing but log their failure.
    m_Server->SetSendingEnabled(7, 0, true);
    m_Server->SetReceivingEnabled(7, 0, true);
    m_Server->CloseConnection(7, true);
    EXPECT_TRUE(log.Contains("SetSendingEnabled failed because the player is not connected."));
    EXPECT_TRUE(log.Contains("SetReceivingEnabled failed because the player is not connected."));
    EXPECT_TRUE(log.Contains("Couldn't close connection because the player is not connected."));
    // An unknown address reads as disabled, although a connected player's groups start out
    // enabled.
    EXPECT_FALSE(m_Server->IsSendingEnabled({0x7F000001, 1}, 0));
    EXPECT_TRUE(
        log.Contains("NetworkPlayer instance not found for address 127.0.0.1:1, probably not connected"));
    // The answers for an unknown player are 0, an empty string, the text "0" and -1. A ping of -1
    // cannot be mistaken for a measured one, which is at least 0.
    EXPECT_EQ(m_Server->GetPort(7), 0);
    EXPECT_EQ(m_Server->GetIPAddress(7), "");
    EXPECT_EQ(m_Server->GetGUID(7), "0");
    EXPECT_EQ(m_Server->GetLastPing(7), -1);

    // Closing the player's connection from the server tells the client.
    m_Server->CloseConnection(1, true);
    EXPECT_TRUE(RunFramesUntil([this] { return m_Client->GetPeerRole() == kPeerDisconnected; }));
}

namespace
{
// The time that TestCalendarClock reports. It is shared by the whole file, so a test that uses it
// sets it first.
SInt64 s_CalendarSeconds = 1000;
// Stands still until a test moves s_CalendarSeconds, which lets a timeout be tested to the second
// without waiting.
SInt64 TestCalendarClock()
{
    return s_CalendarSeconds;
}
} // namespace

TEST_F(NetworkManagerTest, ConnectToIPsConnectsToTheFirstHostThatAnswers)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    // An empty list is refused in the call, before anything is sent.
    EXPECT_EQ(m_Client->ConnectToIPs({}, m_Server->GetLocalPort(), 0, ""), kNetworkEmptyConnectTarget);
    EXPECT_TRUE(log.Contains("Empty host IP list given in Connect"));

    // Both loopback addresses reach the server's socket: the first pong starts the connection.
    ASSERT_EQ(m_Client->ConnectToIPs({"127.0.0.2", "", "127.0.0.1"}, m_Server->GetLocalPort(), 0, ""),
              kNetworkNoError);
    // The list also holds an empty string between the two addresses, and that entry must not keep
    // the others from being tried.
    ASSERT_TRUE(ClientJoined());
    // The last octet is left out because either address may answer first.
    EXPECT_TRUE(log.Contains("Received pong from 127.0.0."));
    // A later pong only logs.
    m_Client->GetPeer().Ping("127.0.0.1", UInt16(m_Server->GetLocalPort()));
    // The log already contains a pong from the connecting phase, so searching for the text would
    // succeed at once. A growing entry count shows that something new was logged.
    const size_t pongsBefore = log.GetEntries().size();
    ASSERT_TRUE(RunFramesUntil([&] { return log.GetEntries().size() > pongsBefore; }));
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerClient);
}

TEST_F(NetworkManagerTest, SilentHostsOfConnectToIPsFailAfterSixWholeSeconds)
{
    LogListenerCapture log;
    // Set before ConnectToIPs, so that the attempt is timed from second 1000. At 1005 five seconds
    // have passed and nothing is reported; at 1006 it is six, and the attempt fails.
    s_CalendarSeconds = 1000;
    m_Client->SetCalendarClock(TestCalendarClock);
    // Nobody listens on port 9 of these addresses.
    ASSERT_EQ(m_Client->ConnectToIPs({"127.0.0.2", "127.0.0.3"}, 9, 0, ""), kNetworkNoError);
    const char* kTimeout = "Unable to connect internally to NAT target(s), no response.";
    s_CalendarSeconds = 1005;
    m_Client->NetworkUpdate();
    EXPECT_FALSE(log.Contains(kTimeout));
    s_CalendarSeconds = 1006;
    m_Client->NetworkUpdate();
    EXPECT_TRUE(log.Contains(kTimeout));
    EXPECT_EQ(TakeMessages(), Messages{"OnFailedToConnect:-5"});
    // Reported once.
    const size_t entries = log.GetEntries().size();
    m_Client->NetworkUpdate();
    EXPECT_EQ(log.GetEntries().size(), entries);
}

TEST_F(NetworkManagerTest, LostClientIsReportedOnce)
{
    LogListenerCapture log;
    // Set on the server's peer because that is the side that has to find out by itself: with no
    // farewell from the client, only the timeout ends the connection.
    m_Server->GetPeer().SetTimeoutTime(300);
    ASSERT_EQ(StartServer(), kNetworkNoError);
    ASSERT_EQ(ConnectClient(), kNetworkNoError);
    ASSERT_TRUE(ClientJoined());
    TakeMessages();
    // The client vanishes without a word.
    m_Client->CloseConnection(0, false);
    ASSERT_TRUE(RunFramesUntil([this] { return m_Server->GetConnectionCount() == 0; }));
    // Further updates give a second report of the same loss the chance to appear.
    for (int frame = 0; frame < 20; ++frame)
        m_Server->NetworkUpdate();
    EXPECT_EQ(TakeMessages(), Messages{"OnPlayerDisconnected:1"});
    // The first report removes the player, so a second one would be logged as coming from an
    // unknown client.
    EXPECT_FALSE(log.Contains("A client which was not in the connected player list disconnected."));
}

TEST_F(NetworkManagerTest, ClientTurnsAwayIncomingConnections)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    ASSERT_EQ(ConnectClient(), kNetworkNoError);
    ASSERT_TRUE(ClientJoined());
    // A bare peer rather than a manager, so nothing but the connection itself reaches the client.
    Peer stranger;
    ASSERT_TRUE(stranger.Startup(1, 0));
    // Without room for an incoming connection, the client's peer would refuse the stranger itself
    // and the manager would never get to turn it away.
    m_Client->GetPeer().SetMaximumIncomingConnections(1);
    ASSERT_TRUE(stranger.Connect("127.0.0.1", UInt16(m_Client->GetLocalPort()), "", 4, 100));
    ASSERT_TRUE(RunFramesUntil([&log] { return log.Contains("New incoming connection but not a server."); }));
    // The one connection left is the server's.
    EXPECT_EQ(m_Client->GetConnectionCount(), 1);
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerClient);
}

namespace
{
// The manager's serialized fields, written by hand.
struct StoredNetworkManagerFields
{
    // The defaults here are compared as literals after reading, so change them together with the
    // checks in ExpectManagerFieldsRoundTrip.
    SInt32 debugLevel = 1;
    float sendRate = 20.0f;
    std::map<NetworkPrefabGUID, PPtr<GameObject>> assetToPrefab;

    // The order and types of these calls make up the stored layout that the manager is expected to
    // read. Building it apart from the manager's own code means a change there shows up as a
    // failed test, not as a matching change on both sides.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(debugLevel, "m_DebugLevel");
        transfer.Transfer(sendRate, "m_Sendrate");
        transfer.Transfer(assetToPrefab, "m_AssetToPrefab", kHideInEditorMask);
    }
};

// Writes the hand-made fields and reads them into a real manager, with kSwap choosing the byte
// order for both directions.
template <bool kSwap> void ExpectManagerFieldsRoundTrip()
{
    // Declared first so that the prefab outlives the manager that refers to it.
    ScopedGameObjects objects;
    GameObject& prefab = objects.Make("prefab").GetGameObject();
    StoredNetworkManagerFields stored;
    // The four words differ, and some differ when their bytes are reversed: 0x01020304 would come
    // back as 0x04030201. A missed swap or a mixed-up word therefore changes the key.
    const NetworkPrefabGUID guid = {{0x01020304u, 5, 6, 0xA0B0C0D0u}};
    stored.assetToPrefab[guid] = PPtr<GameObject>(&prefab);
    const dynamic_array<UInt8> bytes = WriteValue<kSwap>(stored);

    NetworkManager* manager = Object::Produce<NetworkManager>();
    ReadValue<kSwap>(bytes, *manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager->GetDebugLevel(), 1);
    EXPECT_EQ(manager->GetSendRate(), 20.0f);
    ASSERT_EQ(manager->GetAssetToPrefab().size(), 1u);
    EXPECT_EQ(manager->GetAssetToPrefab().begin()->first, guid);
    NetworkPrefabGUID found;
    // The lookup goes the other way from the stored map, from the prefab's instance ID to its
    // GUID. The next ID up belongs to no stored prefab and must not be found.
    ASSERT_TRUE(manager->FindPrefabGUID(prefab.GetInstanceID(), found));
    EXPECT_EQ(found, guid);
    EXPECT_FALSE(manager->FindPrefabGUID(prefab.GetInstanceID() + 1, found));
    DeleteObjectInternal(manager);
}
} // namespace

TEST_F(NetworkManagerTest, SerializedFieldsRoundTripInBothByteOrders)
{
    ExpectManagerFieldsRoundTrip<false>();
    ExpectManagerFieldsRoundTrip<true>();
}

TEST_F(NetworkManagerTest, NatMessagesReportFailuresAndConnectAfterAPunchThrough)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    TakeMessages();
    // The messages are written by hand: an ID byte, then the 64-bit GUID of the target or a flag
    // that tells whether this side started the attempt.
    BitStream notConnected;
    notConnected.WriteUInt8(kMsgNatTargetNotConnected);
    notConnected.WriteUInt64(77);
    BitStream lost;
    lost.WriteUInt8(kMsgNatConnectionToTargetLost);
    lost.WriteUInt64(78);
    BitStream theyStarted, weStarted;
    theyStarted.WriteUInt8(kMsgNatPunchthroughFailed);
    theyStarted.WriteBool(false);
    weStarted.WriteUInt8(kMsgNatPunchthroughFailed);
    weStarted.WriteBool(true);
    // Four packets go in and three script messages come out. The number in each message is the ID
    // of the packet that caused it, such as 69 for a target that is not connected.
    for (const BitStream* stream : {&notConnected, &lost, &theyStarted, &weStarted})
        m_Client->ProcessPacket(MakePacket(
            std::vector<UInt8>(stream->GetData(), stream->GetData() + stream->GetNumberOfBytesUsed())));
    EXPECT_TRUE(log.Contains("NAT target 77 not connected to NAT facilitator 127.0.0.1:4000"));
    EXPECT_TRUE(log.Contains("Connection to target 78 lost"));
    EXPECT_TRUE(log.Contains("Receiving NAT punchthrough attempt from target 127.0.0.1:4000 failed"));
    EXPECT_TRUE(log.Contains("Initiating NAT punchthrough attempt to target 127.0.0.1:4000 failed"));
    // The attempt the other side started sends nothing to scripts.
    EXPECT_EQ(TakeMessages(),
              (Messages{"OnFailedToConnect:69", "OnFailedToConnect:71", "OnFailedToConnect:73"}));

    // A punch-through that this side started ends in a connection to the punched address.
    ASSERT_TRUE(m_Client->GetPeer().Startup(2, 0));
    Packet punched = MakePacket({kMsgNatPunchthroughSucceeded, 1});
    // The client connects to the address the packet came from, so the made-up port 4000 has to
    // give way to the server's real one.
    punched.systemAddress.port = UInt16(m_Server->GetLocalPort());
    m_Client->ProcessPacket(punched);
    EXPECT_TRUE(ClientJoined());
    // A 0 in the second byte means the other side started the punch-through. The server then only
    // logs it and waits for that side to connect.
    m_Server->ProcessPacket(MakePacket({kMsgNatPunchthroughSucceeded, 0}));
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from 127.0.0.1:4000"));
}

TEST_F(NetworkManagerTest, ServerRegistersWithTheProxy)
{
    LogListenerCapture log;
    struct Case
    {
        // The port in the proxy's answer. 0 is a refusal and gives -1; a real port such as 5123
        // gives -2.
        UInt16 relayPort;
        const char* expected;
    };
    for (const Case& answer : {Case{5123, "OnServerInitialized:-2"}, Case{0, "OnServerInitialized:-1"}})
    {
        // Each round gets its own proxy, which goes away at the end of the loop body, so the proxy
        // address has to be set again every time.
        Peer proxy;
        ASSERT_TRUE(proxy.Startup(4, 0));
        proxy.SetMaximumIncomingConnections(4);
        proxy.SetIncomingPassword("relay");
        m_Server->SetUseProxy(true);
        m_Server->SetProxyAddress({0x7F000001, proxy.GetInternalPort()});
        m_Server->SetProxyPassword("relay");
        // Ends the previous round's server first, and the next line throws away the messages this
        // causes. Otherwise they would spoil the check for an empty list after the start.
        m_Server->Disconnect(0, true);
        TakeMessages();
        ASSERT_EQ(StartServer(), kNetworkNoError);
        EXPECT_EQ(TakeMessages(), Messages{}); // not before the proxy answered

        std::unique_ptr<Packet> request = NextPacketWithID(proxy, MsgProxyServerRegistration);
        ASSERT_NE(request, nullptr);
        // The reply is sent only after the server's request has been received and read, because
        // the request also supplies the address to answer.
        BitStream requestStream(request->data.data(), request->data.size());
        EXPECT_TRUE(ReadProxyServerRegistrationRequest(requestStream));
        BitStream reply;
        WriteProxyServerRegistrationAnswer(reply, {kProxyProtocolVersion, answer.relayPort});
        ASSERT_TRUE(proxy.Send(reply, kReliableOrdered, 0, request->systemAddress, false));
        // Looks at the recorder's list directly, since TakeMessages would empty it while waiting.
        ASSERT_TRUE(RunFramesUntil([this] { return !m_Recorder->m_Messages.empty(); }));
        EXPECT_EQ(TakeMessages(), Messages{answer.expected});
        if (answer.relayPort != 0)
        {
            // Under this special player ID the server gives the address others should use: the
            // relay port from the answer, with the proxy's own IP and GUID.
            EXPECT_EQ(m_Server->GetPort(kProxiedServerPlayerID), 5123);
            EXPECT_EQ(m_Server->GetIPAddress(kProxiedServerPlayerID), "127.0.0.1");
            EXPECT_EQ(m_Server->GetGUID(kProxiedServerPlayerID), std::to_string(proxy.GetGuid()));
        }
    }
    EXPECT_TRUE(log.Contains("Sending init req. to proxy server at 127.0.0.1:"));

    // A wrong proxy password is told apart from a server's.
    Peer proxy;
    ASSERT_TRUE(proxy.Startup(4, 0));
    proxy.SetMaximumIncomingConnections(4);
    proxy.SetIncomingPassword("relay");
    // The proxies of the loop are gone, so the server is pointed at this one. Its use of a proxy
    // is still switched on from the loop.
    m_Server->SetProxyAddress({0x7F000001, proxy.GetInternalPort()});
    m_Server->SetProxyPassword("wrong");
    ASSERT_EQ(StartServer(), kNetworkNoError);
    EXPECT_TRUE(RunFramesUntil(
        [&log]
        { return log.Contains("The proxy server is using a password and has refused our connection"); }));
}

TEST_F(NetworkManagerTest, ServerWelcomesAndLosesAClientRelayedByTheProxy)
{
    LogListenerCapture log;
    ASSERT_EQ(StartServer(), kNetworkNoError);
    Peer proxy;
    ASSERT_TRUE(proxy.Startup(2, 0));
    ASSERT_TRUE(proxy.Connect("127.0.0.1", UInt16(m_Server->GetLocalPort()), "", 4, 100));
    std::unique_ptr<Packet> accepted;
    // The packet is kept by the condition itself, because Receive hands it over only once. Its
    // sender address is the server's and is used for all later sends.
    ASSERT_TRUE(RunFramesUntil([&] { return (accepted = proxy.Receive()) != nullptr; }));
    ASSERT_EQ(accepted->data[0], kMsgConnectionRequestAccepted);
    TakeMessages();

    // 0x7F000009 is 127.0.0.9. No socket has this address; it exists only in the relay header,
    // which is how the server is to know the client.
    const SystemAddress origin = {0x7F000009, 6001};
    BitStream hello;
    // The header must come before the hello, since the server needs the origin before it can
    // handle the message inside.
    WriteRelayedFromClientHeader(hello, origin);
    WriteRelayedClientHello(hello, RelayedClientHello());
    ASSERT_TRUE(proxy.Send(hello, kReliableOrdered, 0, accepted->systemAddress, false));
    std::unique_ptr<Packet> welcomePacket;
    ASSERT_TRUE(RunFramesUntil([&] { return (welcomePacket = proxy.Receive()) != nullptr; }));

    BitStream welcomeStream(welcomePacket->data.data(), welcomePacket->data.size());
    SystemAddress relayTo;
    ServerWelcome welcome;
    // The answer is wrapped the same way, and its header tells the proxy which client the welcome
    // is for.
    ASSERT_TRUE(ReadRelayToClientHeader(welcomeStream, relayTo));
    EXPECT_EQ(relayTo, origin);
    ASSERT_TRUE(ReadServerWelcome(welcomeStream, welcome));
    EXPECT_EQ(welcome.clientPlayerID, 1);
    EXPECT_EQ(TakeMessages(), Messages{"OnPlayerConnected:1"});
    // The player is listed under its origin, not under the address of the proxy that delivered its
    // packets.
    EXPECT_EQ(m_Server->GetIPAddress(1), "127.0.0.9");
    EXPECT_EQ(m_Server->GetPort(1), 6001);
    EXPECT_TRUE(log.Contains("Registering new proxied client 127.0.0.9:6001"));

    // Only the relayed client leaves. The proxy's own connection stays open, so the player has to
    // be found by the origin in the header.
    BitStream gone;
    WriteRelayedFromClientHeader(gone, origin);
    gone.WriteUInt8(kMsgDisconnectionNotification);
    ASSERT_TRUE(proxy.Send(gone, kReliableOrdered, 0, accepted->systemAddress, false));
    ASSERT_TRUE(RunFramesUntil([this] { return m_Server->GetConnectionCount() == 0; }));
    EXPECT_EQ(TakeMessages(), Messages{"OnPlayerDisconnected:1"});
    EXPECT_TRUE(
        log.Contains("A proxied client has disconnected from this server. Player ID 1, IP 127.0.0.9:6001"));
}

TEST_F(NetworkManagerTest, ClientReachesItsServerThroughTheProxy)
{
    LogListenerCapture log;
    Peer proxy;
    ASSERT_TRUE(proxy.Startup(2, 0));
    proxy.SetMaximumIncomingConnections(2);
    m_Client->SetUseProxy(true);
    m_Client->SetProxyAddress({0x7F000001, proxy.GetInternalPort()});
    ASSERT_EQ(m_Client->Connect("127.0.0.7", 7007, 0, "door"), kNetworkNoError);
    EXPECT_TRUE(log.Contains("Sent connect request to proxy at 127.0.0.1:"));

    // The proxy gets the hello that names the server and carries its password.
    std::unique_ptr<Packet> hello = NextPacketWithID(proxy, MsgClientHelloViaProxy);
    ASSERT_NE(hello, nullptr);
    BitStream helloStream(hello->data.data(), hello->data.size());
    ClientHelloViaProxy viaProxy;
    ASSERT_TRUE(ReadClientHelloViaProxy(helloStream, viaProxy));
    EXPECT_EQ(viaProxy.server, (SystemAddress{0x7F000007, 7007}));
    EXPECT_TRUE(viaProxy.hasPassword);
    EXPECT_EQ(viaProxy.password, "door");

    // The server's welcome, passed on by the proxy, makes the client one.
    ServerWelcome welcome;
    // Not 1, the ID a first client would get, so the check below shows that the ID really comes
    // from the welcome.
    welcome.clientPlayerID = 3;
    welcome.batchSize = 50;
    welcome.batches = {2, 3};
    BitStream welcomeStream;
    WriteServerWelcome(welcomeStream, welcome);
    // Sent without a relay header: to the client, the proxy's connection is the server's.
    ASSERT_TRUE(proxy.Send(welcomeStream, kReliableOrdered, 0, hello->systemAddress, false));
    ASSERT_TRUE(RunFramesUntil([this] { return m_Client->GetPeerRole() == kPeerClient; }));
    EXPECT_EQ(m_Client->GetPlayerID(), 3);
    EXPECT_EQ(TakeMessages(), Messages{"OnConnectedToServer"});

    // Losing the proxy is losing the server.
    proxy.CloseConnection(hello->systemAddress, true);
    ASSERT_TRUE(RunFramesUntil([this] { return !m_Recorder->m_Messages.empty(); }));
    EXPECT_EQ(TakeMessages(), Messages{"OnDisconnectedFromServer:19"});
}

TEST_F(NetworkManagerTest, AServerIsReachedByItsGuidThroughTheFacilitator)
{
    // Held by a pointer so that the test can destroy the facilitator halfway through. The
    // reference below is valid only until then.
    auto service = std::make_unique<FacilitatorService>();
    FacilitatorService& facilitator = *service;
    ASSERT_TRUE(facilitator.Start(0));
    const SystemAddress facilitatorAddress = {0x7F000001u, facilitator.GetPort()};
    m_Server->ChangeFacilitatorAddress(facilitatorAddress);
    m_Client->ChangeFacilitatorAddress(facilitatorAddress);
    LogListenerCapture log;
    // Searches without emptying the list, so messages from earlier steps still count as heard.
    const auto heard = [&](const char* message)
    {
        const std::vector<std::string>& messages = m_Recorder->m_Messages;
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    };
    // The facilitator makes progress only when serviced, so this does it on each check, before
    // testing the condition.
    const auto runUntil = [&](const std::function<bool()>& condition)
    {
        return RunFramesUntil(
            [&]
            {
                facilitator.Service();
                return condition();
            });
    };
    ASSERT_EQ(m_Server->InitializeServer(4, 0, true), kNetworkNoError);
    // The server has to be known to the facilitator before the client asks for it by GUID, or the
    // request would fail like the one for 12345.
    ASSERT_TRUE(runUntil([&] { return log.Contains("Connected to facilitator at 127.0.0.1"); }));

    // Nobody of that GUID is with the facilitator.
    ASSERT_EQ(m_Client->ConnectToGuid(12345, "", 0), kNetworkNoError);
    ASSERT_TRUE(runUntil([&] { return heard("OnFailedToConnect:69"); }));
    EXPECT_TRUE(log.Contains("NAT target 12345 not connected to NAT facilitator 127.0.0.1"));

    // The server's GUID: both sides punch, and the client connects to the address its pong came from.
    ASSERT_EQ(m_Client->ConnectToGuid(m_Server->GetPeer().GetGuid(), "", 0), kNetworkNoError);
    ASSERT_TRUE(runUntil([&] { return heard("OnConnectedToServer") && heard("OnPlayerConnected:1"); }));
    // The client's connection leads to the server's own port, so the facilitator only introduced
    // the two and carries no traffic between them.
    EXPECT_EQ(m_Client->GetPlayers().front().address.port, m_Server->GetLocalPort());
    EXPECT_TRUE(log.Contains("Doing NAT punch through to " + std::to_string(m_Server->GetPeer().GetGuid())));
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to 127.0.0.1"));
    // The server may log its side later than the client connects, so this is waited for while the
    // facilitator still runs.
    ASSERT_TRUE(runUntil([&] { return log.Contains("Successfully accepted NAT punchthrough connection from"); }));

    // The facilitator's part is over for the client: its going is no loss of the server.
    service.reset();
    // From here on RunFramesUntil has to be used directly, because runUntil would service the
    // destroyed facilitator.
    ASSERT_TRUE(RunFramesUntil([&] { return log.Contains("Connection lost to NAT facilitator, reconnecting."); }));
    // The condition never holds, so this runs to its limit and gives a wrong disconnect message
    // time to appear.
    RunFramesUntil([] { return false; }, 100);
    EXPECT_FALSE(heard("OnDisconnectedFromServer:19"));
    EXPECT_EQ(m_Client->GetPeerRole(), kPeerClient);
}
