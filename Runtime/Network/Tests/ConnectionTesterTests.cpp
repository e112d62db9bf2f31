// The connection tester against our connection-tester service (Tools/connectiontester) in this
// process on 127.0.0.1, with the public-address test and the calendar clock injected.
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/Tests/NetworkPeersFixture.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"
#include "Tools/connectiontester/ConnectionTesterService.h"

#include <gtest/gtest.h>

namespace
{
SInt64 s_TesterNow = 5000;
SInt64 TesterClock()
{
    return s_TesterNow;
}
bool s_Public = false;
bool PublicAddress()
{
    return s_Public;
}

class ConnectionTesterTest : public NetworkPeersTest
{
protected:
    void SetUp() override
    {
        NetworkPeersTest::SetUp();
        s_TesterNow = 5000;
        s_Public = false;
        ASSERT_TRUE(m_Service.Start(0));
        m_Server->SetConnectionTesterAddress({0x7F000001, m_Service.GetPort()});
        ConnectionTester& tester = *m_Server->GetConnectionTester();
        tester.SetCalendarClock(TesterClock);
        tester.SetPublicAddressTest(PublicAddress);
    }

    // Runs the frames (the service's too) until the server's tester has a final result; answers it.
    int Result(bool forceNat)
    {
        int result = m_Server->TestConnection(forceNat, true);
        RunFramesUntil(
            [&]
            {
                m_Service.Service();
                result = m_Server->TestConnection(forceNat, false);
                return result != kTestUndetermined;
            });
        return result;
    }

    ConnectionTesterService m_Service;
};
} // namespace

TEST_F(ConnectionTesterTest, PublicAddressTests)
{
    s_Public = true;
    // No server: 4 at once, without contacting the service.
    EXPECT_EQ(m_Server->TestConnection(false, true), kTestPublicNoServer);
    EXPECT_EQ(m_Service.Service(), 0);

    // Blocked: the game server hears nothing, the service says so.
    ASSERT_EQ(StartServer(), kNetworkNoError);
    m_Server->GetPeer().SetIncomingDropRate(1);
    EXPECT_EQ(Result(false), kTestPublicPortBlocked);

    m_Server->GetPeer().SetIncomingDropRate(0);
    EXPECT_EQ(Result(false), kTestPublicConnectable);
    // Cached until a new test is forced.
    EXPECT_EQ(m_Server->TestConnection(false, false), kTestPublicConnectable);
}

TEST_F(ConnectionTesterTest, NatTypesAreMappedToResults)
{
    struct Case
    {
        int natType;
        int result;
    };
    for (const Case& test : {Case{0, 2}, Case{1, 7}, Case{2, 8}, Case{3, 5}, Case{4, 6}})
    {
        m_Service.SetNatType(UInt8(test.natType));
        EXPECT_EQ(Result(true), test.result) << test.natType;
    }
}

TEST_F(ConnectionTesterTest, ErrorsAreKeptForAMinuteAndTestsTimeOut)
{
    LogListenerCapture log;
    m_Service.SetNatType(9);
    EXPECT_EQ(Result(false), kTestError);
    EXPECT_TRUE(log.Contains("Connection Tester returned invalid NAT type."));
    m_Service.SetNatType(0);
    s_TesterNow += 60;
    EXPECT_EQ(m_Server->TestConnection(false, true), kTestError) << "within 60 seconds of the error";
    s_TesterNow += 1;
    EXPECT_EQ(Result(false), kTestPublicConnectable);

    // A service that never answers: the test gives up after 60 seconds, once with -2.
    EXPECT_EQ(m_Server->TestConnection(true, true), kTestUndetermined);
    s_TesterNow += 61;
    Use(m_Server);
    m_Server->NetworkUpdate();
    EXPECT_TRUE(log.Contains("Timeout during connection test"));
    EXPECT_EQ(m_Server->TestConnection(false, false), kTestError);
}

// Every way a test fails says why in one line at the network log's default level.
TEST_F(ConnectionTesterTest, FailuresSayWhyAtTheDefaultLogLevel)
{
    m_Server->SetDebugLevel(0);
    LogListenerCapture log;
    // A service that takes the connection and closes it again.
    Peer closing;
    ASSERT_TRUE(closing.Startup(2, 0, "127.0.0.1"));
    closing.SetMaximumIncomingConnections(1);
    m_Server->SetConnectionTesterAddress({0x7F000001, closing.GetInternalPort()});
    int result = m_Server->TestConnection(true, true);
    RunFramesUntil(
        [&]
        {
            if (std::unique_ptr<Packet> packet = closing.Receive();
                packet != nullptr && packet->data[0] == 17)
                closing.CloseConnection(packet->systemAddress, true);
            result = m_Server->TestConnection(true, false);
            return result != kTestUndetermined;
        });
    EXPECT_EQ(result, kTestError);
    EXPECT_TRUE(log.Contains("Disconnected from connection tester."));

    // The other ends, as the tester's peer hands them on.
    struct Case
    {
        UInt8 id;
        const char* reason;
    };
    for (const Case& failure :
         {Case{kMsgConnectionAttemptFailed, "Failed to connect to connection tester at 127.0.0.1"},
          Case{kMsgConnectionBanned, "The connection tester has banned this connection."}})
    {
        Packet packet;
        packet.systemAddress = {0x7F000001, closing.GetInternalPort()};
        packet.data = {failure.id};
        m_Server->GetConnectionTester()->HandlePacket(packet);
        EXPECT_TRUE(log.Contains(failure.reason)) << int(failure.id);
    }
}
