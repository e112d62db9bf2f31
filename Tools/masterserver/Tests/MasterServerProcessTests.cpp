// The master server as a process on 127.0.0.1, as hosts and players reach it: one row a host and game
// type however often it registers, and a few rows and registrations a second for each connection.
#include "Platform/NetworkKit/Peer.h"
#include "Runtime/Network/MasterServerMessages.h"
#include "Tools/Tests/ServiceToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
const size_t kMaxRowsPerConnection = 8;
const size_t kMaxRegistrationsPerSecond = 10;

class MasterServerProcess : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(m_Process.GetPort(), 0) << m_Process.ErrorOutput(); }
    void TearDown() override { EXPECT_EQ(m_Process.Stop(), 0); }

    // A peer connected to the master server.
    std::unique_ptr<Peer> Connected()
    {
        auto peer = std::make_unique<Peer>();
        EXPECT_TRUE(peer->Startup(1, 0, "127.0.0.1"));
        EXPECT_TRUE(peer->Connect("127.0.0.1", m_Process.GetPort(), "", 10, 200));
        const std::vector<std::vector<UInt8>> accepted = Receive(*peer, 1);
        EXPECT_TRUE(accepted.size() == 1 && accepted[0][0] == 14);
        return peer;
    }
    void Send(Peer& peer, const BitStream& stream)
    {
        ASSERT_TRUE(peer.Send(stream, kReliableOrdered, 0, {0x7F000001, m_Process.GetPort()}, false));
    }
    void Register(Peer& peer, const std::string& gameType, const std::string& gameName, UInt32 identifier = 0)
    {
        DatabaseRowUpdate update;
        update.gameType = gameType;
        update.hasIdentifier = identifier != 0;
        update.identifier = identifier;
        update.cells.push_back({"Game name", kCellString, {}});
        update.cells.back().value.text = gameName;
        BitStream stream;
        WriteDatabaseRowUpdate(stream, update);
        Send(peer, stream);
    }
    // The messages that arrive until the count is reached or a second passes without one.
    static std::vector<std::vector<UInt8>> Receive(Peer& peer, size_t count)
    {
        std::vector<std::vector<UInt8>> messages;
        for (int quiet = 0; quiet < 1000 && messages.size() < count; ++quiet)
            if (std::unique_ptr<Packet> packet = peer.Receive())
            {
                messages.push_back(packet->data);
                quiet = 0;
            }
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return messages;
    }
    // The row identifiers among the messages.
    static std::vector<UInt32> Identifiers(const std::vector<std::vector<UInt8>>& messages)
    {
        std::vector<UInt32> identifiers;
        for (const std::vector<UInt8>& message : messages)
        {
            BitStream stream(message.data(), message.size());
            UInt32 identifier = 0;
            if (ReadMasterServerIdentifier(stream, identifier))
                identifiers.push_back(identifier);
        }
        return identifiers;
    }
    // The game names of the game type's rows, as a player's query finds them.
    std::vector<std::string> Listed(const std::string& gameType)
    {
        std::unique_ptr<Peer> player = Connected();
        BitStream query;
        WriteDatabaseQuery(query, gameType);
        Send(*player, query);
        const std::vector<std::vector<UInt8>> reply = Receive(*player, 1);
        std::vector<std::string> names;
        DatabaseTable table;
        if (reply.size() != 1 || reply[0][0] == kMsgDatabaseUnknownTable)
            return names;
        BitStream stream(reply[0].data(), reply[0].size());
        EXPECT_TRUE(ReadDatabaseQueryReply(stream, table));
        for (const DatabaseTable::Row& row : table.rows)
            for (const auto& [column, cell] : row.cells)
                if (column == UInt32(kFirstHostCell + 1))
                    names.push_back(cell.text);
        return names;
    }

    ServiceToolProcess m_Process{std::string(SERVICE_TOOLS_FOLDER) + "/masterserver",
                                 {"--bind", "127.0.0.1"}};
};
} // namespace

// Each registration of a host used to add a row: one host was listed as often as it registered.
TEST_F(MasterServerProcess, AHostThatRegistersAgainKeepsItsOneRow)
{
    std::unique_ptr<Peer> host = Connected();
    std::vector<UInt32> identifiers;
    for (int again = 1; again <= 6; ++again)
    {
        Register(*host, "Zelta Test", "Arena " + std::to_string(again));
        const std::vector<UInt32> answer = Identifiers(Receive(*host, 1));
        ASSERT_EQ(answer.size(), 1u) << again;
        identifiers.push_back(answer[0]);
    }
    EXPECT_EQ(identifiers, std::vector<UInt32>(6, identifiers[0]));
    EXPECT_EQ(Listed("Zelta Test"), std::vector<std::string>{"Arena 6"});

    // Another host naming the first one's row gets a row of its own.
    std::unique_ptr<Peer> other = Connected();
    Register(*other, "Zelta Test", "Other", identifiers[0]);
    const std::vector<UInt32> answer = Identifiers(Receive(*other, 1));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0], identifiers[0]);
    EXPECT_EQ(Listed("Zelta Test"), (std::vector<std::string>{"Arena 6", "Other"}));
}

TEST_F(MasterServerProcess, AConnectionHasAFewRowsAndRegistrationsASecondAtTheMost)
{
    std::unique_ptr<Peer> host = Connected();
    for (size_t gameType = 0; gameType < kMaxRegistrationsPerSecond; ++gameType)
        Register(*host, "Game " + std::to_string(gameType), "Arena");
    EXPECT_EQ(Identifiers(Receive(*host, kMaxRegistrationsPerSecond)).size(), kMaxRowsPerConnection);
    EXPECT_NE(m_Process.ErrorOutput().find("refused: it has 8 rows already"), std::string::npos)
        << m_Process.ErrorOutput();
    EXPECT_EQ(Listed("Game 9"), std::vector<std::string>{});

    // A flood of updates of one row, a second later: the first ten a second are answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (int update = 0; update < 40; ++update)
        Register(*host, "Game 0", "Arena " + std::to_string(update));
    const size_t answered = Identifiers(Receive(*host, 40)).size();
    EXPECT_GE(answered, 1u);
    EXPECT_LE(answered, kMaxRegistrationsPerSecond);
    EXPECT_NE(m_Process.ErrorOutput().find("refused: more than 10 a second"), std::string::npos)
        << m_Process.ErrorOutput();
}
