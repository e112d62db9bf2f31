#pragma once
// The master server of the multiplayer tests and the sample: one table of hosts per game type, kept
// while the hosts stay connected, on the networking kit's peer. Hosts register and update their row
// (76, answered with its identifier 200) and withdraw it (77); players query a game type's table (75,
// answered with 78, or 79 for a game type nobody registered). A connection has one row a game type,
// updated in place however often it registers, and a few rows and registrations a second at the most,
// so that no one connection can grow the tables. Test options make it answer every query with a
// redirect (201) or greet every connection with a text (202).

#include "Platform/NetworkKit/Peer.h"
#include "Runtime/Network/MasterServerMessages.h"

#include <deque>
#include <map>
#include <string>

class MasterServer
{
public:
    // A connection's rows in all tables, and its row updates in any one second, at the most.
    static constexpr size_t kMaxRowsPerConnection = 8;
    static constexpr size_t kMaxRegistrationsPerSecond = 10;

    // False when the port cannot be had (0: any); with a bind address it listens on that address alone.
    bool Start(UInt16 port, const char* bindAddress = nullptr);
    UInt16 GetPort() const { return m_Peer.GetInternalPort(); }
    // Why Start failed ("Address already in use", ...).
    std::string GetStartupError() const { return m_Peer.GetStartupError(); }
    // Handles what has arrived; answers the number of packets handled.
    int Service();

    void SetRedirect(const SystemAddress& masterServer, const SystemAddress& facilitator);
    void SetGreeting(const std::string& text) { m_Greeting = text; }
    size_t GetHostCount() const;

private:
    struct Host
    {
        SystemAddress address;
        std::string guid;
        std::vector<DatabaseCellUpdate> cells;
    };
    void Handle(const Packet& packet);
    void Reply(const BitStream& stream, const SystemAddress& to);
    void Register(const Packet& packet);
    // False, with a line on standard error, when the connection has sent its most row updates this second.
    bool WithinRegistrationRate(const SystemAddress& from);
    size_t RowCount(const SystemAddress& from) const;
    void Query(const Packet& packet);
    void Remove(const Packet& packet);

    Peer m_Peer;
    std::map<std::string, std::map<UInt32, Host>> m_Tables; // game type -> row identifier -> host
    UInt32 m_NextIdentifier = 1;
    // The times (the kit's clock) of each connection's row updates within the last second.
    std::map<std::string, std::deque<UInt64>> m_RecentRegistrations;
    bool m_Redirect = false;
    SystemAddress m_RedirectMasterServer;
    SystemAddress m_RedirectFacilitator;
    std::string m_Greeting;
};
