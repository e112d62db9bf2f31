/*
 * Drains the peer's queue and acts on each packet by its message number. A port test spans several
 * packets: the request starts a connection to the asker's own address at the port it names, and
 * m_ConnectingBack remembers who asked. A later packet from the tested address, reached or failed,
 * finds that record and ends the test.
 */
#include "Tools/connectiontester/ConnectionTesterService.h"

#include "Runtime/Network/NetworkMessages.h"

#include <cstdio>

namespace
{
// A closed port is reported after these attempts.
const int kConnectBackAttempts = 4;
const int kConnectBackIntervalMs = 250;
} // namespace

namespace
{
UInt64 Key(const SystemAddress& address)
{
    // The cast comes before the shift so that a 32-bit address keeps its upper half; address 1
    // with port 2 gives 0x10002.
    return UInt64(address.binaryAddress) << 16 | address.port;
}
} // namespace

bool ConnectionTesterService::Start(UInt16 port, const char* bindAddress)
{
    if (!m_Peer.Startup(256, port, bindAddress))
        return false;
    m_Peer.SetMaximumIncomingConnections(256);
    return true;
}

int ConnectionTesterService::Service()
{
    int handled = 0;
    while (std::unique_ptr<Packet> packet = m_Peer.Receive())
    {
        Handle(*packet);
        ++handled;
    }
    return handled;
}

void ConnectionTesterService::Handle(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    BitStream answer;
    // Looked up by sender, so it matches only when the packet comes from a server under test.
    const auto waiting = m_ConnectingBack.find(Key(packet.systemAddress));
    switch (packet.data.empty() ? -1 : packet.data[0])
    {
    case kMsgNatTypeDetectionRequest:
        WriteNatTypeDetectionResult(answer, m_NatType);
        m_Peer.Send(answer, kReliable, 0, packet.systemAddress, false);
        break;
    case MsgTesterPublicTest:
    {
        SInt32 port = 0;
        // Checked while still 32 bits wide: 65536 is refused here, where the cast to UInt16 would
        // make it 0.
        if (!ReadTesterPublicTest(stream, port) || port <= 0 || port > 0xFFFF)
        {
            WriteTesterPortBlocked(answer);
            m_Peer.Send(answer, kReliable, 0, packet.systemAddress, false);
            break;
        }
        const SystemAddress server = {packet.systemAddress.binaryAddress, UInt16(port)};
        if (m_Peer.Connect(server.ToString(false).c_str(), server.port, "", kConnectBackAttempts,
                           kConnectBackIntervalMs))
            m_ConnectingBack[Key(server)] = packet.systemAddress;
        else
        {
            WriteTesterPortBlocked(answer);
            m_Peer.Send(answer, kReliable, 0, packet.systemAddress, false);
        }
        break;
    }
    case kMsgConnectionRequestAccepted: // reached the game server: the test is done
    case kMsgAlreadyConnected:
        if (waiting != m_ConnectingBack.end())
        {
            m_Peer.CloseConnection(packet.systemAddress, true);
            m_ConnectingBack.erase(waiting);
        }
        break;
    case kMsgConnectionAttemptFailed:
        if (waiting != m_ConnectingBack.end())
        {
            WriteTesterPortBlocked(answer);
            // The sender here is the tested server, so the answer goes to the recorded asker, read
            // before the record is erased.
            m_Peer.Send(answer, kReliable, 0, waiting->second, false);
            m_ConnectingBack.erase(waiting);
        }
        break;
    default:
        break;
    }
}
