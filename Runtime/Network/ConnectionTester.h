#pragma once
// ConnectionTester: how well this machine can be reached, asked of the connection-tester service over
// a kit peer of its own. With a public address the service is asked to connect back to the game
// server's port; behind NAT (or when forced) the service tells which NAT type it sees. The test runs
// asynchronously; the network manager polls Update every frame.

#include "Platform/NetworkKit/Peer.h"

enum TestResult
{
    kTestError = -2,
    kTestUndetermined = -1,
    kTestPublicConnectable = 2,
    kTestPublicPortBlocked = 3,
    kTestPublicNoServer = 4,
    kTestNatPortRestricted = 5,
    kTestNatSymmetric = 6,
    kTestNatFullCone = 7,
    kTestNatAddressRestricted = 8
};

class NetworkManager;

class ConnectionTester
{
public:
    ConnectionTester(NetworkManager& manager, const SystemAddress& service);
    ~ConnectionTester();

    // Starts a test unless one runs or an error is less than 60 seconds old; the status now.
    int Start(bool forceNatTest);
    // Handles what the service sent; the status now (-2 once when a test timed out).
    int Update();
    // The service connected back to the game server: the port is open.
    void ReportConnectedBack();
    // A new service address: no result, no test, the peer closed.
    void SetAddress(const SystemAddress& service);
    const SystemAddress& GetAddress() const { return m_Service; }

    // Test support: the public-address test and the calendar clock in whole seconds.
    void SetPublicAddressTest(bool (*havePublicAddress)()) { m_HavePublicAddress = havePublicAddress; }
    void SetCalendarClock(SInt64 (*clock)()) { m_CalendarClock = clock; }

    // One packet from the service (Update hands each on; the packet fuzzer feeds its own).
    void HandlePacket(const Packet& packet);

private:
    enum TestKind
    {
        kNoTest = 0,
        kNatTypeTest = 1,
        kPublicAddressTest = 2
    };
    // Connects the tester's peer to the service; false when the connection cannot begin.
    bool ConnectToService();
    void RequestTest();
    void EndTest(int status);

    NetworkManager& m_Manager;
    int m_Status = kTestUndetermined;
    TestKind m_Kind = kNoTest;
    Peer m_Peer;
    SystemAddress m_Service;
    SInt64 m_StartTime = 0;
    bool (*m_HavePublicAddress)();
    SInt64 (*m_CalendarClock)();
};
