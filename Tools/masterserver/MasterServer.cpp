/*
 * Keeps tables of hosts in memory and answers queries from them. Service drains the peer's queue
 * into Handle, which sends row updates to Register, withdrawals to Remove and queries to Query.
 * Rows belong to the address that registered them: that address finds the row to update, permits
 * its removal and clears its rows when the connection goes. Tables are made on first registration,
 * and identifiers come from one counter shared by all of them.
 */
#include "Tools/masterserver/MasterServer.h"

#include "Runtime/Network/NetworkUtility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The master server's own columns come first in every reply; the host's follow by name, with the GUID
// (which the master server knows from the connection) before the comment.
const char* const kOwnColumns[4] = {"Row", "Registered", "Updated", "Reserved"};
// The order matters: Query pairs entry i with kHostRowCellTypes[kFirstHostCell + i] and treats 5
// (the address) and 7 (the GUID) specially by position.
const char* const kHostColumns[9] = {
    "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port",
    "GUID", "Comment"};
} // namespace

bool MasterServer::Start(UInt16 port, const char* bindAddress)
{
    // The comma expression sets the connection limit only after a successful Startup and then
    // yields true.
    return m_Peer.Startup(1024, port, bindAddress) && (m_Peer.SetMaximumIncomingConnections(1024), true);
}

void MasterServer::SetRedirect(const SystemAddress& masterServer, const SystemAddress& facilitator)
{
    m_Redirect = true;
    m_RedirectMasterServer = masterServer;
    m_RedirectFacilitator = facilitator;
}

size_t MasterServer::GetHostCount() const
{
    size_t count = 0;
    for (const auto& [gameType, rows] : m_Tables)
        count += rows.size();
    return count;
}

int MasterServer::Service()
{
    int handled = 0;
    while (std::unique_ptr<Packet> packet = m_Peer.Receive())
    {
        Handle(*packet);
        ++handled;
    }
    return handled;
}

void MasterServer::Reply(const BitStream& stream, const SystemAddress& to)
{
    m_Peer.Send(stream, kReliableOrdered, 0, to, false);
}

void MasterServer::Handle(const Packet& packet)
{
    switch (packet.data.empty() ? -1 : packet.data[0])
    {
    case 17: // a new connection
        if (!m_Greeting.empty())
        {
            BitStream text;
            WriteMasterServerText(text, m_Greeting);
            Reply(text, packet.systemAddress);
        }
        break;
    case 19: // gone: its rows with it
    case 20:
        // A connection may have rows in several tables, so every table is searched. A table left
        // empty stays, and a query for it gets a reply without rows, not the unknown-table answer.
        for (auto& [gameType, rows] : m_Tables)
            std::erase_if(rows, [&](const auto& row) { return row.second.address == packet.systemAddress; });
        // Without this the map would keep an entry for each address that ever registered.
        m_RecentRegistrations.erase(packet.systemAddress.ToString());
        break;
    case kMsgDatabaseQuery:
        Query(packet);
        break;
    case kMsgDatabaseUpdateRow:
        Register(packet);
        break;
    case kMsgDatabaseRemoveRow:
        Remove(packet);
        break;
    default:
        std::fprintf(stderr, "masterserver: ignored message %d from %s\n",
                     packet.data.empty() ? -1 : packet.data[0], packet.systemAddress.ToString().c_str());
        break;
    }
}

void MasterServer::Register(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    DatabaseRowUpdate update;
    if (!ReadDatabaseRowUpdate(stream, update))
    {
        std::fprintf(stderr, "masterserver: malformed row update from %s\n",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    // Tested after parsing, so malformed updates do not count towards the rate.
    if (!WithinRegistrationRate(packet.systemAddress))
        return;
    // The lookup creates a missing table, which is why the refusal below has to remove an empty
    // one.
    std::map<UInt32, Host>& rows = m_Tables[update.gameType];
    // A host registering again (the interface sends no identifier then) keeps its row, and an identifier
    // never names another connection's row: the sender's own row of the table is the one updated.
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const auto& entry) { return entry.second.address == packet.systemAddress; });
    if (row == rows.end())
    {
        // Only a new row is held to the limit: a connection with eight rows can still update
        // those, but a ninth game type is refused.
        if (RowCount(packet.systemAddress) >= kMaxRowsPerConnection)
        {
            std::fprintf(stderr, "masterserver: row update from %s refused: it has %zu rows already\n",
                         packet.systemAddress.ToString().c_str(), kMaxRowsPerConnection);
            // This ends the life of what rows refers to, so nothing may use it afterwards.
            if (rows.empty())
                m_Tables.erase(update.gameType);
            return;
        }
        row = rows.emplace(m_NextIdentifier++, Host{packet.systemAddress, "", {}}).first;
    }
    row->second.guid = std::to_string(packet.guid);
    // The cells are replaced as a whole, not merged: a column missing from this update loses its
    // earlier value.
    row->second.cells = update.cells;
    BitStream answer;
    WriteMasterServerIdentifier(answer, row->first);
    Reply(answer, packet.systemAddress);
}

bool MasterServer::WithinRegistrationRate(const SystemAddress& from)
{
    std::deque<UInt64>& recent = m_RecentRegistrations[from.ToString()];
    const UInt64 now = Peer::GetTimeMs();
    // A sliding window, oldest time first. After updates at 0, 100, ... 900 ms, one at 950 is
    // refused, while at 1000 the first has expired, nine remain and the update passes.
    while (!recent.empty() && now - recent.front() >= 1000)
        recent.pop_front();
    if (recent.size() >= kMaxRegistrationsPerSecond)
    {
        std::fprintf(stderr, "masterserver: row update from %s refused: more than %zu a second\n",
                     from.ToString().c_str(), kMaxRegistrationsPerSecond);
        return false;
    }
    // Only accepted updates are recorded, so repeated refused attempts do not prolong the refusal.
    recent.push_back(now);
    return true;
}

size_t MasterServer::RowCount(const SystemAddress& from) const
{
    size_t count = 0;
    // Counted afresh from the tables, so no separate total has to be kept in step with removals.
    for (const auto& [gameType, rows] : m_Tables)
        count += size_t(std::count_if(rows.begin(), rows.end(),
                                      [&](const auto& entry) { return entry.second.address == from; }));
    return count;
}

void MasterServer::Remove(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    std::string gameType;
    UInt32 identifier = 0;
    if (!ReadDatabaseRemoveRow(stream, gameType, identifier))
        return;
    auto table = m_Tables.find(gameType);
    // The count comes first because operator[] would insert an empty host for an unknown
    // identifier. A row of another connection is left alone, and no answer is sent in either case.
    if (table != m_Tables.end() && table->second.count(identifier) != 0 &&
        table->second[identifier].address == packet.systemAddress)
        table->second.erase(identifier);
}

void MasterServer::Query(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    std::string gameType;
    if (!ReadDatabaseQuery(stream, gameType))
        return;
    BitStream answer;
    // Decided before the table lookup, so a game type that nobody registered is redirected as
    // well.
    if (m_Redirect)
    {
        WriteMasterServerRedirect(answer, m_RedirectMasterServer, m_RedirectFacilitator);
        return Reply(answer, packet.systemAddress);
    }
    const auto table = m_Tables.find(gameType);
    if (table == m_Tables.end())
    {
        answer.WriteUInt8(kMsgDatabaseUnknownTable);
        return Reply(answer, packet.systemAddress);
    }
    DatabaseTable reply;
    for (const char* name : kOwnColumns)
        reply.columns.push_back({name, kCellNumeric});
    for (int i = 0; i < 9; ++i)
        reply.columns.push_back({kHostColumns[i], kHostRowCellTypes[kFirstHostCell + i]});
    // The map is ordered by identifier, so rows go out in the order they were first registered.
    for (const auto& [identifier, host] : table->second)
    {
        DatabaseTable::Row row;
        row.identifier = identifier;
        for (UInt32 column = 0; column < 4; ++column)
        {
            DatabaseCell own;
            // All four own columns carry the row identifier: row 3 shows 3 in each.
            own.number = double(identifier);
            row.cells.push_back({column, own});
        }
        for (UInt32 i = 0; i < 9; ++i)
        {
            DatabaseCell cell;
            cell.empty = true;
            if (i == 7)
            {
                cell.empty = false;
                cell.text = host.guid;
            }
            // A cell counts only when both its name and its type fit the column; if several fit,
            // the last one wins.
            for (const DatabaseCellUpdate& update : host.cells)
                if (update.columnName == kHostColumns[i] &&
                    update.type == kHostRowCellTypes[kFirstHostCell + i])
                    cell = update.value;
            // A host that knows no address of its own is known by the one it came from.
            if (i == 5 && cell.bytes.empty())
            {
                cell.empty = false;
                // The entry has a fixed size and starts zeroed; copying at most one byte less than
                // that size keeps a terminating zero after the text.
                cell.bytes.assign(size_t(kAddressListEntrySize), 0);
                const std::string seen = host.address.ToString(false);
                std::memcpy(cell.bytes.data(), seen.c_str(),
                            std::min(seen.size(), size_t(kAddressListEntrySize - 1)));
            }
            row.cells.push_back({UInt32(kFirstHostCell) + i, cell});
        }
        reply.rows.push_back(row);
    }
    WriteDatabaseQueryReply(answer, reply);
    Reply(answer, packet.systemAddress);
}
