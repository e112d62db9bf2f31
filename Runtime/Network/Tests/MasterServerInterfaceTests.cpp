// The master server interface against our master server (Tools/masterserver) in this process on
// 127.0.0.1: registration, host lists, the timing rules on an injected calendar clock, redirects, and
// replies the interface must refuse.
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/Tests/NetworkPeersFixture.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"
#include "Tools/masterserver/MasterServer.h"

#include <gtest/gtest.h>

namespace
{
// Seconds that move just when a test moves them, so limits of 2 or 20 seconds can be crossed at
// once. Being static, the value outlives a test and is reset in SetUp.
SInt64 s_Now = 1000;
SInt64 TestClock()
{
    return s_Now;
}

// The interface is one object in the manager context, while the fixture holds several network
// managers; Use picks the manager on whose behalf it acts. A test therefore chooses a side before
// it registers, queries or updates.
class MasterServerInterfaceTest : public NetworkPeersTest
{
protected:
    void SetUp() override
    {
        NetworkPeersTest::SetUp();
        s_Now = 1000;
        ASSERT_TRUE(m_MasterServer.Start(0));
        m_Interface = Object::Produce<MasterServerInterface>();
        m_Interface->SetCalendarClock(TestClock);
        m_Interface->SetAddress("127.0.0.1");
        m_Interface->SetPort(m_MasterServer.GetPort());
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_Interface);
    }
    void TearDown() override
    {
        // The context is cleared before the object goes, so nothing can reach the deleted
        // interface through it while the peers shut down.
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        DeleteObjectInternal(m_Interface);
        NetworkPeersTest::TearDown();
    }

    // The frames of the peers, the interface (on the side of the given manager) and the master server.
    bool Run(const std::function<bool()>& condition, NetworkManager* side = nullptr)
    {
        // The condition is asked after the updates of a frame, so even one that is true at once
        // lets the interface and the master server run one round.
        return RunFramesUntil(
            [&]
            {
                Use(side != nullptr ? side : m_Server);
                m_Interface->NetworkUpdate();
                m_MasterServer.Service();
                return condition();
            });
    }
    bool Heard(const std::string& message)
    {
        return Run(
            [&]
            {
                // Searches all messages recorded so far: an earlier event of the same kind
                // satisfies it at once, so a test that waits for a repeated event clears the
                // recorder first.
                const std::vector<std::string>& heard = m_Recorder->m_Messages;
                return std::find(heard.begin(), heard.end(), message) != heard.end();
            });
    }
    void RegisterServer()
    {
        ASSERT_EQ(StartServer(), kNetworkNoError);
        Use(m_Server);
        m_Interface->RegisterHost("Zelta Test", "Arena", "first");
        ASSERT_TRUE(Heard("OnMasterServerEvent:3"));
    }
    // Hands the reply straight to the interface without a socket, under the address of its own
    // master server, so that it is taken as that server's answer.
    void HandleFromMasterServer(const BitStream& stream)
    {
        Packet packet;
        packet.systemAddress = m_Interface->GetMasterServerAddress();
        packet.data.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        m_Interface->HandlePacket(packet);
    }

    MasterServer m_MasterServer;
    MasterServerInterface* m_Interface = nullptr;
};

// A reply of one row with the given cells at positions 4 to 12 (positions 0 to 3 the master server's).
BitStream HostListReply(std::vector<DatabaseCell> hostCells)
{
    DatabaseTable table;
    DatabaseTable::Row row;
    // Host cell n lands in column 4 + n and takes that column's type. Nine host cells make the
    // full 13 columns; fewer give a table that is too narrow.
    for (UInt32 column = 0; column < 4 + hostCells.size(); ++column)
    {
        table.columns.push_back({"c" + std::to_string(column), kHostRowCellTypes[column]});
        row.cells.push_back({column, column < 4 ? DatabaseCell() : hostCells[column - 4]});
    }
    table.rows.push_back(row);
    BitStream stream;
    WriteDatabaseQueryReply(stream, table);
    return stream;
}

std::vector<DatabaseCell> GoodHostCells()
{
    std::vector<DatabaseCell> cells(9);
    cells[1].text = "Arena";
    // Addresses come in slots of 16 bytes padded with zeros: the 8 characters copied here leave 8
    // zero bytes. The cell becomes column 4 + 5 = 9.
    cells[5].bytes.assign(16, 0);
    std::memcpy(cells[5].bytes.data(), "10.0.0.7", 8);
    cells[6].number = 7777;
    cells[8].text = "comment";
    return cells;
}
} // namespace

TEST_F(MasterServerInterfaceTest, RegisteredHostsAreListedForTheirGameType)
{
    LogListenerCapture log;
    RegisterServer();
    EXPECT_EQ(m_MasterServer.GetHostCount(), 1u);
    // Twice within two seconds: one registration.
    m_Interface->RegisterHost("Zelta Test", "Arena", "second");
    const std::vector<CapturedLogEntry> entries = log.GetEntries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const CapturedLogEntry& entry) {
                                return entry.text.find("Sent host registration to master server") !=
                                       std::string::npos;
                            }),
              1);

    m_Interface->QueryHostList("Zelta Test");
    m_Interface->QueryHostList("Zelta Test"); // waits for the same connection: ignored
    ASSERT_TRUE(Heard("OnMasterServerEvent:4"));
    const std::vector<HostData> hosts = m_Interface->GetHostList();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].gameType, "Zelta Test");
    EXPECT_EQ(hosts[0].gameName, "Arena");
    // Still the first comment: the second registration was dropped, not sent later.
    EXPECT_EQ(hosts[0].comment, "first");
    EXPECT_EQ(hosts[0].port, m_Server->GetLocalPort());
    // No client has joined, so the one player is the server itself.
    EXPECT_EQ(hosts[0].connectedPlayers, 1);
    EXPECT_EQ(hosts[0].playerLimit, 5);
    EXPECT_EQ(hosts[0].guid, m_Server->GetLocalGUID());
    ASSERT_FALSE(hosts[0].ip.empty());

    // The query peer closes itself 20 seconds after the last query, unless a host is registered.
    m_Interface->UnregisterHost();
    ASSERT_TRUE(Run([this] { return m_MasterServer.GetHostCount() == 0; }));
    // 21 seconds pass the limit of 20, but the peer closes in the update, not when the clock
    // moves.
    s_Now += 21;
    m_Interface->NetworkUpdate();
    EXPECT_FALSE(m_Interface->GetOwnPeer().IsActive());
}

// A host that registers again keeps its one row, updated in place (each registration used to add a row).
TEST_F(MasterServerInterfaceTest, RegisteringAgainUpdatesTheHostsRow)
{
    RegisterServer();
    for (int again = 1; again <= 5; ++again)
    {
        // Three seconds clear the two-second limit between registrations; otherwise the call would
        // be dropped and no new event would come.
        s_Now += 3;
        m_Recorder->m_Messages.clear();
        m_Interface->RegisterHost("Zelta Test", "Arena", "again " + std::to_string(again));
        ASSERT_TRUE(Heard("OnMasterServerEvent:3")) << again;
    }
    EXPECT_EQ(m_MasterServer.GetHostCount(), 1u);
    m_Interface->QueryHostList("Zelta Test");
    ASSERT_TRUE(Heard("OnMasterServerEvent:4"));
    const std::vector<HostData> hosts = m_Interface->GetHostList();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].comment, "again 5");
}

TEST_F(MasterServerInterfaceTest, RefusedRegistrationsSendNothing)
{
    LogListenerCapture log;
    m_Interface->QueryHostList("");
    EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query."));
    // No server runs, yet the three calls give three different events: the empty game type and the
    // empty game name are found before the check for a running server. An empty comment is no
    // fault of its own, so the first call reaches that check.
    m_Interface->RegisterHost("Zelta Test", "Arena", "");
    m_Interface->RegisterHost("", "Arena", "");
    m_Interface->RegisterHost("Zelta Test", "", "");
    EXPECT_EQ(m_Recorder->m_Messages,
              (std::vector<std::string>{"OnMasterServerEvent:2", "OnMasterServerEvent:0",
                                        "OnMasterServerEvent:1"}));
    EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));
    m_MasterServer.Service();
    EXPECT_EQ(m_MasterServer.GetHostCount(), 0u);
}

TEST_F(MasterServerInterfaceTest, PeriodicUpdatesFollowTheRateAndOnlyCarryChanges)
{
    LogListenerCapture log;
    RegisterServer();
    const auto updates = [&log]
    {
        int count = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            count +=
                entry.text.find("Sent host update to master server with identifier") != std::string::npos;
        return count;
    };
    // Rate 0 switches the updates off, even with a changed player limit and 100 seconds gone by.
    // The change is not lost: it goes out with the first update at rate 1.
    m_Interface->SetUpdateRate(0);
    m_Server->SetMaxConnections(8);
    s_Now += 100;
    Run([] { return true; });
    EXPECT_EQ(updates(), 0);

    m_Interface->SetUpdateRate(1);
    s_Now += 2;
    Run([] { return true; });
    EXPECT_EQ(updates(), 1) << "the player limit changed";
    s_Now += 2;
    Run([] { return true; });
    EXPECT_EQ(updates(), 1) << "nothing changed";
}

TEST_F(MasterServerInterfaceTest, ARedirectSendsQueriesToTheNewMasterServer)
{
    RegisterServer();
    // The host is registered with the first master server before the port changes, so the list can
    // be filled only if the query follows the redirect; this second server knows no hosts.
    MasterServer redirecting;
    ASSERT_TRUE(redirecting.Start(0));
    redirecting.SetRedirect({0x7F000001, m_MasterServer.GetPort()}, {0x7F000001, 50005});
    m_Interface->SetPort(redirecting.GetPort());
    m_Server->SetDebugLevel(1);
    LogListenerCapture log;
    Use(m_Client); // a player's query
    m_Interface->QueryHostList("Zelta Test");
    // Run serves m_MasterServer alone, so the redirecting server gets its rounds in the condition.
    ASSERT_TRUE(Run(
        [&]
        {
            redirecting.Service();
            return !m_Interface->GetHostList().empty();
        },
        m_Client));
    EXPECT_TRUE(log.Contains("Redirecting master server host list queries to 127.0.0.1"));
    EXPECT_EQ(m_Interface->GetPort(), m_MasterServer.GetPort());
    EXPECT_EQ(m_Server->GetFacilitatorAddress().port, 50005);
}

TEST_F(MasterServerInterfaceTest, MalformedRepliesAreRefusedRowByRow)
{
    LogListenerCapture log;
    m_Interface->SetAddress("127.0.0.1");
    HandleFromMasterServer(HostListReply(GoodHostCells()));
    ASSERT_EQ(m_Interface->GetHostList().size(), 1u);
    EXPECT_EQ(m_Interface->GetHostList()[0].ip, std::vector<std::string>{"10.0.0.7"});

    std::vector<DatabaseCell> twentyBytes = GoodHostCells();
    // 20 is no multiple of the 16-byte slot, so the addresses are dropped while the row stays.
    twentyBytes[5].bytes.resize(20);
    HandleFromMasterServer(HostListReply(twentyBytes));
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 20"));
    ASSERT_EQ(m_Interface->GetHostList().size(), 1u);
    EXPECT_TRUE(m_Interface->GetHostList()[0].ip.empty());

    // Eight host cells make 12 columns instead of 13; the other table has all 13 but marks the
    // comment cell as empty. Either way the row is refused, and the host listed by the earlier
    // reply does not remain.
    std::vector<DatabaseCell> short12 = GoodHostCells();
    short12.pop_back();
    std::vector<DatabaseCell> noComment = GoodHostCells();
    noComment[8].empty = true;
    for (const std::vector<DatabaseCell>& cells : {short12, noComment})
    {
        HandleFromMasterServer(HostListReply(cells));
        EXPECT_TRUE(m_Interface->GetHostList().empty());
    }
    EXPECT_TRUE(log.Contains("Received malformed data in the host list from the master server"));
    // A blank comment (a host registered without one) is a comment all the same.
    std::vector<DatabaseCell> blankComment = GoodHostCells();
    // The text is blank while the cell's empty flag stays false; that flag decides, not the length
    // of the text.
    blankComment[8].text.clear();
    HandleFromMasterServer(HostListReply(blankComment));
    ASSERT_EQ(m_Interface->GetHostList().size(), 1u);
    EXPECT_EQ(m_Interface->GetHostList()[0].comment, "");

    // Cut replies: no host and no crash, whatever the length.
    const BitStream good = HostListReply(GoodHostCells());
    // The list still holds the host of the blank-comment reply when the loop starts, so the first
    // cut also shows that an unreadable reply clears the old list. Cutting starts at 1 to keep the
    // message byte.
    for (size_t cut = 1; cut < good.GetNumberOfBytesUsed(); ++cut)
    {
        Packet packet;
        packet.systemAddress = m_Interface->GetMasterServerAddress();
        packet.data.assign(good.GetData(), good.GetData() + cut);
        m_Interface->HandlePacket(packet);
        EXPECT_TRUE(m_Interface->GetHostList().empty()) << cut;
    }

    // A reply whose second row names a column past the table's cannot be read: no host at all.
    const BitStream oneRow = HostListReply(GoodHostCells());
    DatabaseTable table;
    BitStream reading(oneRow.GetData(), oneRow.GetNumberOfBytesUsed());
    ASSERT_TRUE(ReadDatabaseQueryReply(reading, table));
    table.rows.push_back(table.rows.front());
    // The columns run from 0 to 12. The first row stays intact, so an empty list shows that rows
    // read before the error are not kept.
    table.rows.back().cells.front().first = 20;
    BitStream pastTheColumns;
    WriteDatabaseQueryReply(pastTheColumns, table);
    HandleFromMasterServer(pastTheColumns);
    EXPECT_TRUE(m_Interface->GetHostList().empty());

    // A text whose length runs past the packet is refused; a whole one is logged.
    BitStream text;
    WriteMasterServerText(text, "maintenance at noon");
    HandleFromMasterServer(text);
    EXPECT_TRUE(log.Contains("Message from master server: maintenance at noon"));
    BitStream pastTheEnd;
    pastTheEnd.WriteUInt8(kMsgMasterServerText);
    // The length claims 1000 bytes where one follows. The message's number is the 202 in the log
    // line.
    pastTheEnd.WriteSInt32(1000);
    pastTheEnd.WriteUInt8('x');
    HandleFromMasterServer(pastTheEnd);
    EXPECT_TRUE(log.Contains("Malformed message 202 from master server"));
}
