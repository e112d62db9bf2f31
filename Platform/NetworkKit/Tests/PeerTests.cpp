/*
 * Runs real peers against each other over loopback sockets within one process and checks what
 * comes out of Receive. Connect merely starts an attempt; its outcome arrives later as a packet
 * whose first byte is the event, so a test takes the events of a side in the order they come. The
 * servers start on port 0 and are asked for the port they got, which keeps tests from colliding.
 * Waiting polls one peer at a time, so the tests rely on the other peer answering without its own
 * Receive being called.
 */
#include "Platform/NetworkKit/Peer.h"
#include "Runtime/Testing/TestChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// Four tries 100 ms apart, so an unanswered attempt is given up well within the five seconds of
// NextPacket.
const int kAttempts = 4;
const int kIntervalMs = 100;

// The next packet of the peer, waiting up to five seconds for it; null when none came.
std::unique_ptr<Packet> NextPacket(Peer& peer)
{
    // Receive is tried before the first sleep, so a packet already waiting is returned at once.
    for (int waited = 0; waited < 5000; ++waited)
    {
        if (std::unique_ptr<Packet> packet = peer.Receive())
            return packet;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// The first byte of the next packet. 0 means that none came in time or that it was empty, so a
// timeout fails the caller's comparison instead of crashing it.
UInt8 NextEvent(Peer& peer)
{
    std::unique_ptr<Packet> packet = NextPacket(peer);
    return packet != nullptr && !packet->data.empty() ? packet->data[0] : 0;
}

// A started server and client with addresses for both. The client is declared last and therefore
// destroyed first, while the server still exists.
struct LoopbackPair
{
    Peer server, client;
    UInt16 serverPort = 0;

    explicit LoopbackPair(int maxIncoming = 4, const std::string& password = "")
    {
        // The pool holds one connection more than the incoming limit, so with a limit of 1 a
        // second client meets the limit and not a full pool. EXPECT is used because ASSERT returns
        // from the function, which a constructor does not allow.
        EXPECT_TRUE(server.Startup(maxIncoming + 1, 0));
        server.SetMaximumIncomingConnections(maxIncoming);
        server.SetIncomingPassword(password);
        serverPort = server.GetInternalPort();
        EXPECT_TRUE(client.Startup(2, 0));
    }
    bool Connect(const std::string& password = "")
    {
        return client.Connect("127.0.0.1", serverPort, password, kAttempts, kIntervalMs);
    }
    // Connects and takes the 14 and 17 that tell both sides.
    void ConnectBothSides()
    {
        // A failing ASSERT leaves this helper only; the calling test goes on with the failure
        // recorded. Both events are taken here so that the next one a test sees belongs to its own
        // actions.
        ASSERT_TRUE(Connect());
        ASSERT_EQ(NextEvent(client), 14);
        ASSERT_EQ(NextEvent(server), 17);
    }
    // 0x7F000001 is the loopback address that Connect uses above.
    SystemAddress ServerAddress() const { return {0x7F000001, serverPort}; }
    SystemAddress ClientAddress() const { return {0x7F000001, client.GetInternalPort()}; }
};
} // namespace

TEST(PeerTest, HandshakeTellsBothSidesWithTheOtherGuid)
{
    LoopbackPair pair;
    ASSERT_NE(pair.serverPort, 0);
    ASSERT_TRUE(pair.Connect());
    std::unique_ptr<Packet> accepted = NextPacket(pair.client);
    std::unique_ptr<Packet> incoming = NextPacket(pair.server);
    ASSERT_TRUE(accepted && incoming);
    EXPECT_EQ(accepted->data, std::vector<UInt8>{14});
    EXPECT_EQ(accepted->guid, pair.server.GetGuid());
    // Each side's packet names the other side: the client sees the server's guid and address, and
    // the server sees the client's.
    EXPECT_EQ(accepted->systemAddress, pair.ServerAddress());
    EXPECT_EQ(incoming->data, std::vector<UInt8>{17});
    EXPECT_EQ(incoming->guid, pair.client.GetGuid());
    EXPECT_EQ(incoming->systemAddress, pair.ClientAddress());
    // A loopback ping may well round to 0, so 0 counts as a measured value and -1 is left for an
    // address without a connection.
    EXPECT_GE(pair.client.GetLastPing(pair.ServerAddress()), 0);
    EXPECT_EQ(pair.client.GetLastPing({0x7F000001, 1}), -1);

    // A second attempt at a connected address.
    ASSERT_TRUE(pair.Connect());
    // The repeated attempt is reported as an event too: Connect itself still returns true.
    EXPECT_EQ(NextEvent(pair.client), 16);
}

TEST(PeerTest, RefusedAndUnansweredConnectionsSayWhy)
{
    {
        LoopbackPair pair(4, "secret");
        // Starting the attempt succeeds even with the wrong password, because the refusal has to
        // come from the server.
        ASSERT_TRUE(pair.Connect("guess"));
        EXPECT_EQ(NextEvent(pair.client), 23);
        EXPECT_TRUE(pair.server.GetConnections().empty());
    }
    {
        LoopbackPair pair(1);
        ASSERT_TRUE(pair.Connect());
        // The client's 14 shows that the single incoming place is taken before the late peer
        // tries.
        EXPECT_EQ(NextEvent(pair.client), 14);
        Peer late;
        ASSERT_TRUE(late.Startup(2, 0));
        ASSERT_TRUE(late.Connect("127.0.0.1", pair.serverPort, "", kAttempts, kIntervalMs));
        EXPECT_EQ(NextEvent(late), 18);
    }
    {
        // Starting a peer and shutting it down again yields a port number that was free a moment
        // ago, so nothing is expected to answer there.
        Peer closedPortOwner, client;
        ASSERT_TRUE(closedPortOwner.Startup(1, 0));
        const UInt16 closedPort = closedPortOwner.GetInternalPort();
        closedPortOwner.Shutdown(0);
        ASSERT_TRUE(client.Startup(2, 0));
        ASSERT_TRUE(client.Connect("127.0.0.1", closedPort, "", 2, 100));
        EXPECT_EQ(NextEvent(client), 15);
        // An unresolvable host name fails in the call itself, without a later event.
        EXPECT_FALSE(client.Connect("no.such.host", 1, "", 2, 100));
    }
}

TEST(PeerTest, TakenPortCannotBeStarted)
{
    Peer first, second;
    ASSERT_TRUE(first.Startup(1, 0));
    // Asks for the very port the first peer holds. The expected text is the operating system's
    // own.
    EXPECT_FALSE(second.Startup(1, first.GetInternalPort()));
    EXPECT_EQ(second.GetStartupError(), "Address already in use");
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(second.GetInternalPort(), 0);
    // 4080 is the first count above the range, and 4079 below is the last one inside it.
    EXPECT_FALSE(second.Startup(4080, 0));
    EXPECT_EQ(second.GetStartupError(), "it takes 1 to 4079 connections, not 4080");
    // The same object starts after two failures, and success clears the error text they left.
    EXPECT_TRUE(second.Startup(4079, 0));
    EXPECT_EQ(second.GetStartupError(), "");
}

// A peer bound to one address leaves the port free on the others, and is reached there.
TEST(PeerTest, ABoundPeerListensOnItsAddressAlone)
{
    Peer bound, beside, client;
    ASSERT_TRUE(bound.Startup(2, 0, "127.0.0.1"));
    const UInt16 port = bound.GetInternalPort();
    ASSERT_NE(port, 0);
    bound.SetMaximumIncomingConnections(1);
    // Same port, other loopback address: this succeeds only if the first peer did not bind to all
    // addresses.
    EXPECT_TRUE(beside.Startup(1, port, "127.0.0.2"));
    ASSERT_TRUE(client.Startup(1, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "", kAttempts, kIntervalMs));
    EXPECT_EQ(NextEvent(client), 14);

    // No IPv4 address, or none of this machine's.
    const std::pair<const char*, const char*> refusals[] = {{"localhost", "localhost is no IPv4 address"},
                                                            {"127.0.0.256", "127.0.0.256 is no IPv4 address"},
                                                            {"", " is no IPv4 address"},
                                                            {"192.0.2.1", "Cannot assign requested address"}};
    // The first three are refused with the kit's own text, even localhost, which a resolver would
    // accept. The last is from a range reserved for documentation, so the system refuses to bind
    // it.
    for (const auto& [address, why] : refusals)
    {
        Peer refused;
        EXPECT_FALSE(refused.Startup(1, 0, address)) << address;
        EXPECT_EQ(refused.GetStartupError(), why);
        EXPECT_FALSE(refused.IsActive()) << address;
    }
}

// Three ways to end a connection as the other side sees them: a notified close and a shutdown both
// give 19, while a silent close gives 20 once the timeout has passed.
TEST(PeerTest, ClosingWithAndWithoutNotification)
{
    {
        LoopbackPair pair;
        pair.ConnectBothSides();
        pair.server.CloseConnection(pair.ClientAddress(), true);
        EXPECT_EQ(NextEvent(pair.client), 19);
    }
    {
        LoopbackPair pair;
        // Shortened before connecting, so that the silence after the close is noticed within
        // NextEvent's five seconds.
        pair.server.SetTimeoutTime(300);
        pair.client.SetTimeoutTime(300);
        pair.ConnectBothSides();
        pair.client.CloseConnection(pair.ServerAddress(), false);
        EXPECT_EQ(NextEvent(pair.server), 20);
    }
    {
        LoopbackPair pair;
        ASSERT_TRUE(pair.Connect());
        ASSERT_EQ(NextEvent(pair.server), 17);
        // The client's own 14 is still unread here; the shutdown has to reach the server
        // regardless.
        pair.client.Shutdown(200);
        EXPECT_EQ(NextEvent(pair.server), 19);
    }
}

// Interleaves two kinds of message on separate channels while datagrams are dropped. The reliable
// ones must all arrive in order; the sequenced ones may be missing but must never go backwards.
TEST(PeerTest, MessagesSurviveDroppedDatagramsInTheirKindsOrder)
{
    LoopbackPair pair;
    pair.ConnectBothSides();
    // Set after the handshake, so only the traffic that follows suffers losses, in both
    // directions.
    pair.server.SetIncomingDropRate(3);
    pair.client.SetIncomingDropRate(3);

    const int kMessages = 60;
    for (int i = 0; i < kMessages; ++i)
    {
        // One identifier byte, four index bytes and i bytes of padding: sizes grow from 5 to 64
        // bytes, so a mixed-up or cut message shows in its length as well.
        BitStream reliable;
        reliable.WriteUInt8(200);
        reliable.WriteSInt32(i);
        for (int pad = 0; pad < i; ++pad)
            reliable.WriteUInt8(UInt8(pad));
        ASSERT_TRUE(pair.client.Send(reliable, kReliableOrdered, 1, pair.ServerAddress(), false));
        const UInt8 sequenced[] = {201, UInt8(i)};
        pair.client.Send(sequenced, sizeof(sequenced), kUnreliableSequenced, 2, pair.ServerAddress(), false);
    }
    int nextReliable = 0, lastSequenced = -1;
    // Ends with the last reliable message. Sequenced ones that come later stay unread, as their
    // number is not fixed.
    while (nextReliable < kMessages)
    {
        std::unique_ptr<Packet> packet = NextPacket(pair.server);
        ASSERT_NE(packet, nullptr) << "reliable message " << nextReliable << " never arrived";
        if (packet->data[0] == 201)
        {
            // Strictly greater also rules out duplicates. Starting from -1 lets index 0 pass.
            EXPECT_GT(int(packet->data[1]), lastSequenced);
            lastSequenced = packet->data[1];
            continue;
        }
        BitStream stream(packet->data.data(), packet->data.size());
        UInt8 id;
        SInt32 index;
        ASSERT_TRUE(stream.ReadUInt8(id) && stream.ReadSInt32(index));
        // Stops at the first gap, repeat or swap, since everything after it would fail as well.
        ASSERT_EQ(index, nextReliable);
        EXPECT_EQ(packet->data.size(), size_t(5 + index));
        ++nextReliable;
    }
    // Nobody to reach: nothing is sent.
    const UInt8 byte = 1;
    EXPECT_FALSE(pair.client.Send(&byte, 1, kReliable, 0, {0x7F000001, 1}, false));
}

TEST(PeerTest, PingIsAnsweredWithoutAConnectionEvenByAFullHost)
{
    LoopbackPair pair(1);
    // Takes the host's single incoming place, so the pinger could not connect any more.
    pair.ConnectBothSides();
    Peer pinger;
    ASSERT_TRUE(pinger.Startup(1, 0));
    // Taken before the ping goes out, so the time carried in the answer cannot be smaller.
    const UInt64 before = Peer::GetTimeMs();
    ASSERT_TRUE(pinger.Ping("127.0.0.1", pair.serverPort));
    std::unique_ptr<Packet> pong = NextPacket(pinger);
    ASSERT_NE(pong, nullptr);
    ASSERT_EQ(pong->data.size(), 9u);
    EXPECT_EQ(pong->data[0], 28);
    EXPECT_EQ(pong->systemAddress, pair.ServerAddress());
    // Skips the identifier; the remaining 8 of the 9 bytes are the time.
    BitStream time(pong->data.data() + 1, 8);
    UInt64 sentAt = 0;
    ASSERT_TRUE(time.ReadUInt64(sentAt));
    EXPECT_GE(sentAt, before);
    // The ping is answered without showing up as a packet on the server.
    EXPECT_EQ(pair.server.Receive(), nullptr);
    EXPECT_FALSE(pinger.Ping("localhost", pair.serverPort));
}

namespace
{
// Handlers are plain function pointers, so the calls are collected at file scope. The list
// outlives a test, and each test that uses it has to clear it first.
std::vector<RPCCall> s_Calls;
void RecordCall(RPCCall& call)
{
    // Copies the call with its payload, so the test can read the bits after the handler has
    // returned.
    s_Calls.push_back(call);
}
} // namespace

TEST(PeerTest, RemoteProcedureCallsArriveWithBitsSenderAndTimestamp)
{
    LoopbackPair pair;
    pair.ConnectBothSides();
    pair.server.RegisterRPC("Jump", RecordCall);
    s_Calls.clear();

    BitStream payload;
    payload.WriteBits(0x5, 3); // bit counts need not fill a byte
    payload.WriteUInt32(0xDEADBEEF);
    // Larger than 32 bits can hold, so a timestamp cut to 32 bits would not compare equal.
    const UInt64 time = 123456789012ull;
    ASSERT_TRUE(pair.client.RPC("Jump", payload, kReliableOrdered, 0, pair.ServerAddress(), false, &time));
    ASSERT_TRUE(
        pair.client.RPC("Jump", BitStream(), kReliableOrdered, 0, pair.ServerAddress(), false, nullptr));
    // A call nobody registered is dropped; the packets after it still arrive.
    ASSERT_TRUE(pair.client.RPC("Duck", payload, kReliableOrdered, 0, pair.ServerAddress(), false, nullptr));
    // Sent last on the same ordered channel, so once it comes out of Receive the calls before it
    // have been dealt with.
    const UInt8 marker = 200;
    ASSERT_TRUE(pair.client.Send(&marker, 1, kReliableOrdered, 0, pair.ServerAddress(), false));
    EXPECT_EQ(NextEvent(pair.server), marker) << "calls never come out of Receive";

    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].name, "Jump");
    EXPECT_EQ(s_Calls[0].sender, pair.ClientAddress());
    EXPECT_TRUE(s_Calls[0].hasTimestamp);
    EXPECT_EQ(s_Calls[0].timestamp, time);
    // 3 and 32 bits: the exact count travels, not the 40 bits of the bytes that hold them.
    ASSERT_EQ(s_Calls[0].payload.GetNumberOfBitsUsed(), 35u);
    UInt64 bits = 0;
    UInt32 word = 0;
    EXPECT_TRUE(s_Calls[0].payload.ReadBits(bits, 3) && s_Calls[0].payload.ReadUInt32(word));
    EXPECT_EQ(bits, 5u);
    EXPECT_EQ(word, 0xDEADBEEF);
    EXPECT_FALSE(s_Calls[1].hasTimestamp);
    EXPECT_EQ(s_Calls[1].payload.GetNumberOfBitsUsed(), 0u);
}

TEST(PeerTest, RelayedCallsTravelBehindTheirHeaderAndCutCallsAreRefused)
{
    LoopbackPair pair;
    pair.ConnectBothSides();
    pair.server.RegisterRPC("Wave", RecordCall);
    s_Calls.clear();
    // One byte and a 32-bit value: the 5 bytes that are skipped below to reach the call.
    BitStream header;
    header.WriteUInt8(133);
    header.WriteUInt32(0x0A000001);
    BitStream payload;
    payload.WriteUInt8(42);
    ASSERT_TRUE(
        pair.client.RPC("Wave", payload, kReliableOrdered, 0, pair.ServerAddress(), false, nullptr, &header));
    // The packet starts with the header's 133 instead of the call identifier, so it comes out of
    // Receive and the handler is not run yet.
    std::unique_ptr<Packet> relayed = NextPacket(pair.server);
    ASSERT_TRUE(relayed != nullptr);
    ASSERT_GT(relayed->data.size(), 5u);
    EXPECT_EQ(relayed->data[0], 133);
    const SystemAddress origin = {0x0A000001, 7};
    // The sender is whatever address the caller passes, here the origin named in the header and
    // not the connection the packet came through.
    EXPECT_EQ(pair.server.HandleRPCPacket(relayed->data.data() + 5, relayed->data.size() - 5, origin), "");
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].sender, origin);

    // Tries every shorter length from one byte up to one byte less than the whole call, so the cut
    // falls in each part of it once.
    for (size_t cut = 1; cut < relayed->data.size() - 5; ++cut)
        EXPECT_EQ(pair.server.HandleRPCPacket(relayed->data.data() + 5, cut, origin),
                  "malformed remote procedure call")
            << cut;
    // Still the one whole call: no cut one reached the handler.
    EXPECT_EQ(s_Calls.size(), 1u);
}

// A burst of connects that never finish their handshake takes none of the players' slots: a player
// from another address joins at once, and one from the burst's own address once the burst's few
// admitted half-open connections have timed out.
TEST(PeerTest, HalfOpenConnectsLeaveTheSlotsToPlayers)
{
    Peer server;
    const int kPlayers = 4;
    ASSERT_TRUE(server.Startup(kPlayers + 2, 0)); // as a game server starts it
    server.SetMaximumIncomingConnections(kPlayers);
    const std::string burst = std::string(TEST_PYTHON) + " " + HALF_OPEN_CONNECTS + " " +
                              std::to_string(server.GetInternalPort()) + " 40";
    // std::system waits for the script to end, so the whole burst has been sent before the players
    // start.
    ASSERT_EQ(std::system(burst.c_str()), 0);

    Peer elsewhere, sameAddress;
    ASSERT_TRUE(elsewhere.Startup(1, 0, "127.0.0.2"));
    ASSERT_TRUE(sameAddress.Startup(1, 0, "127.0.0.1"));
    // One try of half a second: it gets in at its first request or not at all.
    ASSERT_TRUE(elsewhere.Connect("127.0.0.1", server.GetInternalPort(), "", 1, 500));
    EXPECT_EQ(NextEvent(elsewhere), 14);
    // Ten tries half a second apart leave the half-open connections from this address time to
    // expire.
    ASSERT_TRUE(sameAddress.Connect("127.0.0.1", server.GetInternalPort(), "", 10, 500));
    EXPECT_EQ(NextEvent(sameAddress), 14) << "not in within 5 s";
    // Just the two players are counted, none of the burst's connections.
    EXPECT_EQ(server.GetConnections().size(), 2u);
}

// One half-open connect a second from each of 40 addresses keeps more connections half-open than the
// pool holds, without ever reaching the limit of one address: a player who completes the handshake
// still joins at once, in the place of the oldest half-open connection.
TEST(PeerTest, ATrickleOfHalfOpenConnectsFromManyAddressesLocksNoPlayerOut)
{
    Peer server;
    ASSERT_TRUE(server.Startup(4 + 2, 0));
    server.SetMaximumIncomingConnections(4);
    // The fixture stops by itself after 12 s; the test ends it sooner.
    TestChildProcess trickle(
        {TEST_PYTHON, HALF_OPEN_CONNECTS, std::to_string(server.GetInternalPort()), "--trickle", "40", "12"});
    // The pool is full once the first second's connects have come.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    Peer player;
    ASSERT_TRUE(player.Startup(1, 0, "127.0.0.1"));
    const auto start = std::chrono::steady_clock::now();
    // As the network manager connects: 12 attempts half a second apart.
    ASSERT_TRUE(player.Connect("127.0.0.1", server.GetInternalPort(), "", 12, 500));
    EXPECT_EQ(NextEvent(player), 14);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The trickle is still running, so this also shows that half-open connections are not listed.
    EXPECT_EQ(server.GetConnections().size(), 1u);
}
