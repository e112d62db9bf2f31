// Remote procedure calls between a server and two clients in this process over 127.0.0.1. The script
// runtime's hooks are stood in for by ones that send one int32 and record each arrival with the peer
// (the context's manager) it ran on.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Network/Tests/NetworkPeersFixture.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace
{
struct Arrival
{
    NetworkManager* peer;
    std::string name;
    SInt32 value;
    SInt32 sender;
    NetworkViewID viewID;
    double timestamp;
};
std::vector<Arrival> s_Arrivals;

bool PackOneInt(GameObject&, const std::string&, BitStream& payload, const void* arguments)
{
    payload.WriteSInt32(*static_cast<const SInt32*>(arguments));
    return true;
}

void RecordArrival(GameObject&, const std::string& name, BitStream& payload, const NetworkMessageInfo& info)
{
    SInt32 value = 0;
    EXPECT_TRUE(payload.ReadSInt32(value));
    s_Arrivals.push_back({GetNetworkManagerPtr(), name, value, info.sender, info.viewID, info.timestamp});
}

class NetworkRPCTest : public NetworkPeersTest
{
protected:
    void SetUp() override
    {
        // Before the managers exist: they register the names they find.
        RegisterScriptRPCName("Hit");
        NetworkPeersTest::SetUp();
        m_InstalledHooks = GetNetworkScriptHooks();
        NetworkScriptHooks hooks;
        hooks.packParameters = PackOneInt;
        hooks.invoke = RecordArrival;
        SetNetworkScriptHooks(hooks);
        s_Arrivals.clear();
    }
    void TearDown() override
    {
        NetworkPeersTest::TearDown();
        SetNetworkScriptHooks(m_InstalledHooks);
    }

    void JoinBoth()
    {
        ASSERT_EQ(StartServer(), kNetworkNoError);
        ASSERT_EQ(ConnectClient(), kNetworkNoError);
        ASSERT_TRUE(ClientJoined());
        ASSERT_TRUE(JoinSecondClient());
    }

    NetworkScriptHooks m_InstalledHooks;

    // The same scene view on every peer that exists.
    std::vector<NetworkView*> MakeViews(UInt32 id)
    {
        std::vector<NetworkView*> views;
        for (NetworkManager* peer : {m_Server, m_Client, m_SecondClient})
        {
            if (peer == nullptr)
                continue;
            Use(peer);
            GameObject& gameObject = m_Objects->Make("caller").GetGameObject();
            views.push_back(static_cast<NetworkView*>(AddComponent(gameObject, ClassID(NetworkView))));
            views.back()->SetStateSynchronization(kNetworkSyncOff);
            views.back()->SetViewID(NetworkViewID::Scene(0, id));
        }
        return views;
    }

    // Sends from the peer and waits until the call ran on every expected peer; answers where it ran.
    std::vector<NetworkManager*> CallAndWait(NetworkManager* from, NetworkView& view, UInt32 mode,
                                             SInt32 value, size_t expected)
    {
        s_Arrivals.clear();
        Use(from);
        view.RPC("Hit", mode, &value);
        RunFramesUntil([&] { return s_Arrivals.size() >= expected; });
        // A little longer, so that a call to a peer that should not get it would show.
        for (int frame = 0; frame < 20; ++frame)
        {
            RunFramesUntil([] { return true; });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<NetworkManager*> peers;
        for (const Arrival& arrival : s_Arrivals)
        {
            EXPECT_EQ(arrival.value, value);
            peers.push_back(arrival.peer);
        }
        return peers;
    }
};

using Peers = std::vector<NetworkManager*>;
} // namespace

TEST_F(NetworkRPCTest, ModesReachTheirPeers)
{
    JoinBoth();
    const std::vector<NetworkView*> views = MakeViews(4);
    NetworkView& onServer = *views[0];
    NetworkView& onClient = *views[1];

    // From a client: All runs at once here, then on the server and the other client.
    Peers all = CallAndWait(m_Client, onClient, kRPCModeAll, 1, 3);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], m_Client);
    EXPECT_EQ(Peers(all.begin() + 1, all.end()).size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), m_Server), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), m_SecondClient), all.end());

    Peers others = CallAndWait(m_Client, onClient, kRPCModeOthers, 2, 2);
    EXPECT_EQ(others.size(), 2u);
    EXPECT_EQ(std::find(others.begin(), others.end(), m_Client), others.end());

    EXPECT_EQ(CallAndWait(m_Client, onClient, kRPCModeServer, 3, 1), Peers{m_Server});
    // The server's arrival names the client as sender, with the client's view and a time.
    EXPECT_EQ(s_Arrivals[0].sender, 1);
    EXPECT_EQ(s_Arrivals[0].viewID, NetworkViewID::Scene(0, 4));
    EXPECT_GT(s_Arrivals[0].timestamp, 0.0);

    // From the server every mode reaches every client, and Server is not run by the server.
    Peers fromServer = CallAndWait(m_Server, onServer, kRPCModeServer, 4, 2);
    EXPECT_EQ(fromServer.size(), 2u);
    EXPECT_EQ(std::find(fromServer.begin(), fromServer.end(), m_Server), fromServer.end());
    EXPECT_EQ(s_Arrivals[0].sender, 0);
}

TEST_F(NetworkRPCTest, CallsToOnePlayerAreRelayedByTheServer)
{
    JoinBoth();
    const std::vector<NetworkView*> views = MakeViews(5);
    LogListenerCapture log;
    s_Arrivals.clear();
    SInt32 value = 7;
    Use(m_Client);
    views[1]->RPCToPlayer("Hit", 2, &value); // not in the client's table: through the server
    ASSERT_TRUE(RunFramesUntil([] { return !s_Arrivals.empty(); }));
    EXPECT_EQ(s_Arrivals[0].peer, m_SecondClient);
    EXPECT_EQ(s_Arrivals[0].value, 7);
    EXPECT_TRUE(log.Contains("Relay RPC to specifc target - player ID 2"));

    Use(m_Server);
    views[0]->RPCToPlayer("Hit", 9, &value);
    EXPECT_TRUE(log.Contains("Can't send RPC function because the target is not connected to the server."));
    m_Server->SetSendingGlobal(views[0]->GetGroup(), false);
    views[0]->RPC("Hit", kRPCModeAll, &value);
    EXPECT_TRUE(log.Contains("RPC Hit is ignored since the group of its network view is disabled."));
    m_Client->Disconnect(0, true);
    Use(m_Client);
    views[1]->RPC("Hit", kRPCModeAll, &value);
    EXPECT_TRUE(log.Contains("Can't send RPC function since no connection was started."));
}

TEST_F(NetworkRPCTest, BufferedCallsReachLateJoinersAndAreRemovedByTheirOwners)
{
    ASSERT_EQ(StartServer(), kNetworkNoError);
    ASSERT_EQ(ConnectClient(), kNetworkNoError);
    ASSERT_TRUE(ClientJoined());
    const std::vector<NetworkView*> views = MakeViews(6);
    SInt32 value = 11;
    Use(m_Client);
    views[1]->RPC("Hit", kRPCModeOthers | kRPCModeBuffered, &value);
    ASSERT_TRUE(RunFramesUntil([this] { return m_Server->GetBufferedRPCCount() == 1; }));
    Use(m_Server);
    value = 12;
    views[0]->RPC("Hit", kRPCModeAll | kRPCModeBuffered, &value);
    EXPECT_EQ(m_Server->GetBufferedRPCCount(), 2u);

    // The late joiner gets both, in order, as soon as it is welcomed.
    s_Arrivals.clear();
    m_SecondClient = Object::Produce<NetworkManager>();
    Use(m_SecondClient);
    GameObject& lateObject = m_Objects->Make("late").GetGameObject();
    NetworkView& late = *static_cast<NetworkView*>(AddComponent(lateObject, ClassID(NetworkView)));
    late.SetViewID(NetworkViewID::Scene(0, 6));
    ASSERT_EQ(m_SecondClient->Connect("127.0.0.1", m_Server->GetLocalPort(), 0, ""), kNetworkNoError);
    const auto lateArrivals = [this]
    {
        return std::count_if(s_Arrivals.begin(), s_Arrivals.end(),
                             [this](const Arrival& arrival) { return arrival.peer == m_SecondClient; });
    };
    ASSERT_TRUE(RunFramesUntil([&] { return lateArrivals() >= 2; }));
    std::vector<SInt32> lateValues;
    for (const Arrival& arrival : s_Arrivals)
        if (arrival.peer == m_SecondClient)
            lateValues.push_back(arrival.value);
    EXPECT_EQ(lateValues, (std::vector<SInt32>{11, 12}));

    // A client asking for player 0's calls to go takes back only its own.
    LogListenerCapture log;
    Use(m_Client);
    m_Client->RemoveRPCs(0, NetworkViewID::GetUnassignedViewID(), kAllGroups);
    ASSERT_TRUE(RunFramesUntil([this] { return m_Server->GetBufferedRPCCount() == 1; }));
    EXPECT_TRUE(log.Contains(
        "RPC Hit with SceneID: 6 Level Prefix: 0, player ID 1 and group 0, removed from RPC buffer."));
    Use(m_Server);
    m_Server->RemoveRPCs(-1, NetworkViewID::GetUnassignedViewID(), kAllGroups);
    EXPECT_EQ(m_Server->GetBufferedRPCCount(), 0u);
    EXPECT_TRUE(log.Contains("1 RPC function were removed with RemoveRPC"));
}
