/*
 * Runs one reachability test at a time as a small state machine driven by polling. Start picks the
 * kind of test and begins connecting; the packets that Update receives then drive it through
 * HandlePacket, which sends the request once the service accepts and turns the answer into a
 * status. A public-address test can also end from outside through ReportConnectedBack. EndTest is
 * the common way out: it stores the result, clears the running kind and shuts the tester's peer,
 * so a later Start begins from a closed peer.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
// A running test gives up, and an error keeps being reported to forced tests, for this long.
const SInt64 kTestTimeoutSeconds = 60;

bool MachineHasPublicAddress()
{
    return HavePublicAddress();
}
} // namespace

ConnectionTester::ConnectionTester(NetworkManager& manager, const SystemAddress& service)
    : m_Manager(manager), m_Service(service), m_HavePublicAddress(MachineHasPublicAddress),
      m_CalendarClock(CalendarSeconds)
{
}

ConnectionTester::~ConnectionTester()
{
    m_Peer.Shutdown(0);
}

void ConnectionTester::SetAddress(const SystemAddress& service)
{
    // Clearing the status also lifts the wait that Start imposes after an error, so the new
    // service can be tried at once.
    m_Service = service;
    m_Status = kTestUndetermined;
    m_Kind = kNoTest;
    m_Peer.Shutdown(200);
}

bool ConnectionTester::ConnectToService()
{
    // An existing connection to the service is reused. Otherwise true means no more than that the
    // attempt has begun; whether it succeeded arrives later as a packet.
    const std::vector<SystemAddress> connections = m_Peer.GetConnections();
    if (std::find(connections.begin(), connections.end(), m_Service) != connections.end())
        return true;
    m_Manager.NetworkInfo(
        Format("Connecting to connection tester at %s", m_Service.ToString().c_str()).c_str());
    return m_Peer.Connect(m_Service.ToString(false).c_str(), m_Service.port, "", kConnectAttempts,
                          kConnectIntervalMs);
}

int ConnectionTester::Start(bool forceNatTest)
{
    // The wait after an error counts from the start of the failed test, not from its failure: a
    // test begun at 100 that fails at 130 still yields kTestError at 160, and a new one may begin
    // at 161.
    const SInt64 now = m_CalendarClock();
    if (m_Status == kTestError)
    {
        if (now - m_StartTime <= kTestTimeoutSeconds)
            return kTestError;
        m_StartTime = now;
        m_Status = kTestUndetermined;
    }
    // Polling Start during a test is harmless: the running test keeps its kind and start time,
    // even if forceNatTest differs.
    if (m_Kind != kNoTest)
        return kTestUndetermined;
    // Failures to start are returned without being stored in m_Status, so they do not trigger the
    // wait above and the next call tries again.
    if (!m_Peer.IsActive() && !m_Peer.Startup(2, 0))
    {
        m_Manager.NetworkError("Failed to initialize network connection before NAT test.");
        return kTestError;
    }
    m_StartTime = now;
    if (!m_HavePublicAddress() || forceNatTest)
    {
        if (!ConnectToService())
        {
            m_Manager.NetworkError("Failed to connect to connection tester during NAT test.");
            return kTestError;
        }
        m_Kind = kNatTypeTest;
        m_Status = kTestUndetermined;
        return m_Status;
    }
    m_Manager.NetworkInfo("Starting public address connection test.");
    // Without a running game server there is no port to connect back to, so the test ends here
    // without asking the service. EndTest also closes the peer started above.
    if (m_Manager.GetPeerRole() != kPeerServer)
    {
        EndTest(kTestPublicNoServer);
        return m_Status;
    }
    if (!ConnectToService())
    {
        m_Manager.NetworkError("Failed to connect the connection tester.");
        return kTestError;
    }
    m_Kind = kPublicAddressTest;
    m_Status = kTestUndetermined;
    return m_Status;
}

// Sends the request that fits m_Kind, which Start has set before Update can deliver the service's
// acceptance.
void ConnectionTester::RequestTest()
{
    BitStream request;
    if (m_Kind == kNatTypeTest)
    {
        m_Manager.NetworkInfo("Starting NAT connection test.");
        WriteNatTypeDetectionRequest(request);
        m_Peer.Send(request, kReliable, 0, m_Service, false);
        return;
    }
    // The port is that of the game's own peer, not of m_Peer; 0 is sent when the game's peer is
    // not active.
    const SInt32 port = m_Manager.GetPeer().IsActive() ? m_Manager.GetLocalPort() : 0;
    WriteTesterPublicTest(request, port);
    m_Peer.Send(request, kReliable, 0, m_Service, false);
    m_Manager.NetworkInfo(
        Format("Connection Tester requesting test on external IP and port %d", port).c_str());
}

void ConnectionTester::EndTest(int status)
{
    m_Status = status;
    m_Kind = kNoTest;
    m_Peer.Shutdown(200);
}

void ConnectionTester::ReportConnectedBack()
{
    EndTest(kTestPublicConnectable);
}

int ConnectionTester::Update()
{
    // Exactly 60 seconds still counts as running. The error is returned from this call alone:
    // m_Status is left as it was, so the next Update no longer reports it.
    if (m_Kind != kNoTest && m_CalendarClock() - m_StartTime > kTestTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        m_Kind = kNoTest;
        return kTestError;
    }
    // Both conditions are checked again after each packet, because a handler may end the test and
    // shut the peer; packets still queued then are not handled.
    while (m_Kind != kNoTest && m_Peer.IsActive())
    {
        std::unique_ptr<Packet> packet = m_Peer.Receive();
        if (packet == nullptr)
            break;
        HandlePacket(*packet);
    }
    return m_Status;
}

void ConnectionTester::HandlePacket(const Packet& packet)
{
    // An empty packet gets -1, which no byte value can equal, and so falls to the default case.
    // The stream still begins at the message ID, not after it.
    const int id = packet.data.empty() ? -1 : packet.data[0];
    BitStream stream(packet.data.data(), packet.data.size());
    switch (id)
    {
    case kMsgConnectionRequestAccepted:
        RequestTest();
        break;
    // Each way a test fails says why at the network log's default level, as the other failures do.
    case kMsgConnectionAttemptFailed:
        m_Manager.NetworkError(
            Format("Failed to connect to connection tester at %s", packet.systemAddress.ToString().c_str())
                .c_str());
        EndTest(kTestError);
        break;
    case kMsgAlreadyConnected:
        m_Manager.NetworkInfo("Already connected to connection tester, attempting to trigger new test.");
        RequestTest();
        break;
    case kMsgNoFreeIncomingConnections:
        m_Manager.NetworkError("The connection tester is not accepting new connections, test finished.");
        EndTest(kTestError);
        break;
    case kMsgDisconnectionNotification:
        m_Manager.NetworkError("Disconnected from connection tester.");
        EndTest(kTestError);
        break;
    case kMsgConnectionLost:
        m_Manager.NetworkError("Lost connection to connection tester.");
        EndTest(kTestError);
        break;
    case kMsgConnectionBanned:
        m_Manager.NetworkError("The connection tester has banned this connection.");
        EndTest(kTestError);
        break;
    case kMsgNatTypeDetectionResult:
    {
        // Indexed by the NAT type on the wire, whose order differs from TestResult: type 2 gives
        // kTestNatAddressRestricted (8), type 4 gives kTestNatSymmetric (6). The bound check below
        // must match the table's size.
        static const int kStatusOfNatType[5] = {kTestPublicConnectable, kTestNatFullCone,
                                                kTestNatAddressRestricted, kTestNatPortRestricted,
                                                kTestNatSymmetric};
        UInt8 natType = 0;
        if (ReadNatTypeDetectionResult(stream, natType) && natType < 5)
            EndTest(kStatusOfNatType[natType]);
        else
        {
            m_Manager.NetworkError("Connection Tester returned invalid NAT type.");
            EndTest(kTestError);
        }
        break;
    }
    case MsgTesterPortBlocked:
        EndTest(kTestPublicPortBlocked);
        break;
    // An unknown message is logged and leaves the test running, so a stray packet cannot decide
    // the result.
    default:
        m_Manager.NetworkInfo(Format("Received invalid message type %d from connection tester at %s", id,
                                     packet.systemAddress.ToString().c_str())
                                  .c_str());
        break;
    }
}
