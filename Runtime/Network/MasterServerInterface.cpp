/*
 * Talks to a master server as a small state machine driven by packets and by the frame update. A
 * host-list query or a registration made without a connection stores its names, starts connecting
 * and leaves a pending flag; the packet that reports an accepted connection lowers the flag and
 * repeats the request. Both kinds of request share one address, one port and one stored game type.
 * A registered host is described by a row of eight columns, which is rebuilt from the network
 * manager's state and sent again when it differs. Failures are logged, and many are also broadcast
 * as messages.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <ctime>

IMPLEMENT_CLASS(MasterServerInterface)

namespace
{
// The master server asked for when no address is set (configuration).
const char* const kDefaultMasterServerHost = "masterserver.zelta-engine.net";
// Registrations closer together than this are ignored.
const SInt64 kMinimumRegistrationInterval = 2;
// The query peer closes itself this long after the last query when no host is registered.
const SInt64 kQueryPeerIdleSeconds = 20;

// Needs the peer running and the exact address among its connections, so an attempt still under
// way does not count unless the peer lists it. Callers resolve the address first where it may
// still lack its host or port.
bool IsConnectedTo(const Peer& peer, const SystemAddress& address)
{
    const std::vector<SystemAddress> connections = peer.GetConnections();
    return peer.IsActive() && std::find(connections.begin(), connections.end(), address) != connections.end();
}

// Makes a column with its name and type but no value; RefreshHostCells fills the value in later.
DatabaseCellUpdate Column(const char* name, UInt8 type)
{
    DatabaseCellUpdate cell;
    cell.columnName = name;
    cell.type = type;
    return cell;
}

// The text of a string cell, null when the cell holds none. A blank text is a text: a host registered
// without a comment sends one.
const std::string* CellText(const DatabaseCell& cell)
{
    return cell.empty ? nullptr : &cell.text;
}
} // namespace

// The cast is unchecked, so the context slot must hold a MasterServerInterface or nothing.
MasterServerInterface* GetMasterServerInterfacePtr()
{
    return static_cast<MasterServerInterface*>(
        GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_CalendarClock(CalendarSeconds)
{
    // The order is a contract: RefreshHostCells fills these columns by index, and the log text in
    // RegisterHost reads 2, 3 and 4. A column added or moved here must be changed there too.
    m_HostCells = {Column("NAT", kCellNumeric),
                   Column("Game name", kCellString),
                   Column("Connected players", kCellNumeric),
                   Column("Player limit", kCellNumeric),
                   Column("Password protected", kCellNumeric),
                   Column("IP address", kCellBinary),
                   Column("Port", kCellNumeric),
                   Column("Comment", kCellString)};
    // Starts the idle count at creation, so a peer is not measured against time zero before the
    // first query.
    m_LastQueryTime = m_CalendarClock();
}

MasterServerInterface::~MasterServerInterface()
{
    // Ends the query peer, which this object owns. The game's peer belongs to the network manager
    // and is left alone.
    m_OwnPeer.Shutdown(0);
}

// ---- Log levels: those of the network manager ------------------------------------------------------

namespace
{
int NetworkLogLevel()
{
    // Without a network manager the level is 0, so errors are still logged while info and full
    // texts are dropped.
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}
} // namespace

void MasterServerInterface::NetworkError(const std::string& text) const
{
    // A negative level silences these errors. Calls that go straight to ErrorString are not
    // filtered by the level.
    if (NetworkLogLevel() >= 0)
        ErrorString(text.c_str());
}

void MasterServerInterface::NetworkInfo(const std::string& text) const
{
    if (NetworkLogLevel() >= 1)
        LogString(text.c_str());
}

void MasterServerInterface::NetworkFull(const std::string& text) const
{
    if (NetworkLogLevel() >= 2)
        LogString(text.c_str());
}

// ---- Address ----------------------------------------------------------------------------------------

void MasterServerInterface::SetAddress(const std::string& address)
{
    in_addr parsed;
    m_MasterServerAddress.binaryAddress =
        inet_pton(AF_INET, address.c_str(), &parsed) == 1 ? ntohl(parsed.s_addr) : 0;
}

std::string MasterServerInterface::GetAddress() const
{
    return m_MasterServerAddress.ToString(false);
}

void MasterServerInterface::ResolveMasterServerAddress()
{
    ResolveAddress(
        m_MasterServerAddress, kDefaultMasterServerHost,
        "Cannot resolve master server address, you must be connected to the internet before using it "
        "or set the address to something accessible to you.");
    // SetPort changes just the separate port member, so the new port reaches the address here, at
    // the next resolve. Anything that replaces the address must set the port member as well, or
    // this line puts the old port back.
    m_MasterServerAddress.port = m_MasterServerPort;
}

// ---- Connections ------------------------------------------------------------------------------------

void MasterServerInterface::ConnectToMasterServer()
{
    // The address must be resolved before the connect call below, which takes its text form.
    ResolveMasterServerAddress();
    if (!m_OwnPeer.IsActive() && !m_OwnPeer.Startup(1, 0))
        SendMessageToEveryone(kOnFailedToConnectToMasterServer, kNetworkCreateSocketOrThreadFailure);
    if (m_OwnPeer.Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerPort, "",
                          kConnectAttempts, kConnectIntervalMs))
        return;
    // Tells two refusals apart. When the peer already has a connection, the refusal is just
    // logged; otherwise listeners also get a failure message.
    if (m_OwnPeer.IsActive() && int(m_OwnPeer.GetConnections().size()) >= 1)
        ErrorString("Internal error while connecting to master server. Too many connected peers.");
    else
    {
        ErrorString("Internal error while attempting to connect to master server.");
        SendMessageToEveryone(kOnFailedToConnectToMasterServer, kNetworkIncorrectParameters);
    }
}

void MasterServerInterface::ConnectUsingGamePeer(NetworkManager& manager)
{
    if (!manager.GetPeer().Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerPort, "",
                                   kConnectAttempts, kConnectIntervalMs))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendMessageToEveryone(kOnFailedToConnectToMasterServer, kNetworkInternalDirectConnectFailed);
    }
    NetworkInfo(Format("Attempting to connect to master server at %s:%d",
                       m_MasterServerAddress.ToString(false).c_str(), int(m_MasterServerPort))
                    .c_str());
    // Makes the accepted-connection packet repeat the registration from the stored names. Until
    // the flag falls, RegisterHost ignores new calls and the periodic update is held back.
    m_PendingRegistration = true;
}

// A false result has a side effect: a connection attempt has been started and the registration
// marked as pending. The caller should then return without sending, since HandlePacket carries on
// once the connection is accepted.
bool MasterServerInterface::IsConnectedThroughGamePeer(NetworkManager& manager)
{
    ResolveMasterServerAddress();
    if (IsConnectedTo(manager.GetPeer(), m_MasterServerAddress))
        return true;
    ConnectUsingGamePeer(manager);
    return false;
}

void MasterServerInterface::Disconnect()
{
    m_OwnPeer.Shutdown(200);
}

// ---- Queries ----------------------------------------------------------------------------------------

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Stamped before any check, so even a call that is dropped because a query is pending puts off
    // the idle shutdown in NetworkUpdate.
    m_LastQueryTime = m_CalendarClock();
    // One query waits at a time. A call made meanwhile is dropped even if it names another game
    // type, and the first type is the one asked for.
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Stored before connecting because the query is repeated from this member, and because
    // HandleHostList stamps it on each host it reads: the reply's own cells are not used for the
    // type.
    m_GameType = gameType;
    ResolveMasterServerAddress();
    if (IsConnectedTo(m_OwnPeer, m_MasterServerAddress))
    {
        BitStream query;
        WriteDatabaseQuery(query, m_GameType);
        m_OwnPeer.Send(query, kReliableOrdered, 0, m_MasterServerAddress, false);
        return;
    }
    ConnectToMasterServer();
    // The query itself has not gone out yet; the accepted-connection packet clears this flag and
    // calls QueryHostList again.
    m_PendingQuery = true;
}

// ---- Registration -----------------------------------------------------------------------------------

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // Drops the call without an event. The clock counts whole seconds: after a row sent at 100, a
    // call at 101 is ignored and one at 102 goes on. The time is stamped when a row is sent, so
    // waiting for a connection does not count against the repeated call.
    if (m_PendingRegistration || m_CalendarClock() - m_LastUpdateTime < kMinimumRegistrationInterval)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendMessageToEveryone(kOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendMessageToEveryone(kOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    // Registration needs a running server, and this check also guards the manager pointer that is
    // dereferenced from here on.
    if (manager == nullptr || manager->GetPeerRole() != kPeerServer)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendMessageToEveryone(kOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // Saved before the connection test, because when there is no connection yet the registration
    // is repeated from these members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (!IsConnectedThroughGamePeer(*manager))
        return;
    // The result is ignored on purpose of the call: an explicit registration sends the row even
    // when no column changed, unlike SendHostUpdate.
    RefreshHostCells(*manager);
    m_LastUpdateTime = m_CalendarClock();
    SendRowUpdate(*manager, false);
    NetworkFull(
        Format("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, "
               "%d, %s, \"%s\"",
               manager->GetUseNat() ? "" : "non-", m_GameName.c_str(), int(m_HostCells[2].value.number),
               int(m_HostCells[3].value.number),
               m_HostCells[4].value.number != 0 ? "password protected" : "not password protected",
               m_Comment.c_str())
            .c_str());
    // Turns on the periodic updates in NetworkUpdate and keeps the query peer from closing as
    // idle.
    m_RegistrationSent = true;
}

// Sends all eight columns even if one changed. Callers refresh the columns first, since this
// method sends them as they stand.
void MasterServerInterface::SendRowUpdate(NetworkManager& manager, bool withIdentifier)
{
    DatabaseRowUpdate update;
    update.gameType = m_GameType;
    update.hasIdentifier = withIdentifier;
    // With no identifier the member is -1 and converts to 4294967295, so hasIdentifier is what
    // tells whether this number means anything.
    update.identifier = UInt32(m_Identifier);
    update.cells = m_HostCells;
    BitStream stream;
    WriteDatabaseRowUpdate(stream, update);
    manager.GetPeer().Send(stream, kReliableOrdered, 0, m_MasterServerAddress, false);
}

// Builds the new values aside, compares them with the stored ones and replaces all eight together
// if any differs. The stored columns therefore double as the record of what was last prepared for
// sending.
bool MasterServerInterface::RefreshHostCells(NetworkManager& manager)
{
    char addressList[kAddressListSize] = {};
    const int addressCount = GetIPs(addressList);
    if (addressCount == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    // A server that is not dedicated counts itself as a player. With 3 connections and a maximum
    // of 7 it reports 4 of 8; a dedicated one reports 3 of 7.
    const int self = m_DedicatedServer ? 0 : 1;
    DatabaseCell values[8];
    values[0].number = manager.GetUseNat() ? 1 : 0;
    values[1].text = m_GameName;
    values[2].number = manager.GetConnectionCount() + self;
    values[3].number = manager.GetMaxConnections() + self;
    values[4].number = manager.GetIncomingPassword().empty() ? 0 : 1;
    // The addresses go out as one block of fixed-size entries, so two addresses fill exactly two
    // entries. HandleHostList relies on this when it checks the length and steps through the
    // block.
    values[5].bytes.assign(addressList, addressList + addressCount * kAddressListEntrySize);
    values[6].number = manager.GetLocalPort();
    values[7].text = m_Comment;
    bool changed = false;
    for (int i = 0; i < 8; ++i)
    {
        const DatabaseCell& current = m_HostCells[i].value;
        // Numbers are compared as whole numbers, text and bytes by content, whatever the column's
        // type.
        changed |= SInt64(current.number) != SInt64(values[i].number) || current.text != values[i].text ||
                   current.bytes != values[i].bytes;
    }
    if (changed)
        for (int i = 0; i < 8; ++i)
            m_HostCells[i].value = values[i];
    return changed;
}

void MasterServerInterface::SendHostUpdate()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // The order matters: the connection is tested before the refresh. If the columns were
    // refreshed while disconnected, the change would be stored without being sent, and the next
    // comparison would find nothing new.
    if (manager == nullptr || !IsConnectedThroughGamePeer(*manager) || !RefreshHostCells(*manager))
        return;
    m_LastUpdateTime = m_CalendarClock();
    // Once the master server has given an identifier, the update names its row; before that, the
    // row goes out without one, as in a first registration.
    SendRowUpdate(*manager, m_Identifier != -1);
    if (m_Identifier == -1)
        NetworkInfo("Sent new host update to master server");
    else
        NetworkInfo(Format("Sent host update to master server with identifier %d", m_Identifier).c_str());
    m_RegistrationSent = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        // The removal needs both a live connection and an identifier. Otherwise nothing is sent,
        // and just the local state below is dropped.
        if (IsConnectedTo(manager->GetPeer(), m_MasterServerAddress) && m_Identifier != -1)
        {
            BitStream stream;
            WriteDatabaseRemoveRow(stream, m_GameType, UInt32(m_Identifier));
            manager->GetPeer().Send(stream, kReliableOrdered, 0, m_MasterServerAddress, false);
        }
    }
    // Cleared after the message is written, because the message takes the game type and the
    // identifier from these members.
    m_Identifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationSent = false;
}

// ---- The frame --------------------------------------------------------------------------------------

void MasterServerInterface::NetworkUpdate()
{
    const SInt64 now = m_CalendarClock();
    // A rate of 0 or less turns periodic updates off. With a rate of 10 and the last row sent at
    // 100, nothing happens at 110 and the check passes at 111. If no column changed,
    // SendHostUpdate leaves the time as it was, so the comparison runs again each frame until
    // something differs.
    if (m_UpdateRate > 0 && m_RegistrationSent && now - m_LastUpdateTime > m_UpdateRate &&
        m_GameName.size() >= 2 && !m_PendingRegistration)
        SendHostUpdate();
    // Comes after the host update because that one travels over the game's peer and must run even
    // while the query peer is down.
    if (!m_OwnPeer.IsActive())
        return;
    // A query at 100 keeps the peer open through 120; the first frame at 121 or later closes it. A
    // sent or pending registration holds it open regardless.
    if (!m_RegistrationSent && !m_PendingRegistration && now - m_LastQueryTime > kQueryPeerIdleSeconds)
    {
        m_OwnPeer.Shutdown(50);
        return;
    }
    // Drains everything that has arrived this frame. The pointer keeps each packet alive while it
    // is handled, even if handling it shuts the peer down, as a redirect can.
    while (std::unique_ptr<Packet> packet = m_OwnPeer.Receive())
        HandlePacket(*packet);
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_OwnPeer.Shutdown(100);
    // From here on, members go back to the initial values given in the class, so a changed default
    // there must be changed here too. The time stamps, the clock and the host columns keep their
    // values.
    m_HostList.clear();
    m_MasterServerPort = kDefaultMasterServerPort;
    m_MasterServerAddress = SystemAddress();
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegistration = false;
    m_PendingQuery = false;
    m_RegistrationSent = false;
    m_DedicatedServer = false;
    m_Identifier = -1;
    m_UpdateRate = 10;
}

// ---- Packets ----------------------------------------------------------------------------------------

void MasterServerInterface::HandlePacket(const Packet& packet)
{
    // The first byte is the message number. An empty packet becomes -1 and ends in the default
    // case, so it is never indexed.
    const int id = packet.data.empty() ? -1 : packet.data[0];
    const std::string sender = packet.systemAddress.ToString();
    NetworkManager* manager = GetNetworkManagerPtr();
    const bool onServer = manager != nullptr && manager->GetPeerRole() == kPeerServer;
    BitStream stream(packet.data.data(), packet.data.size());
    switch (id)
    {
    case kMsgConnectionRequestAccepted:
        NetworkInfo(Format("Connected to master server at %s", sender.c_str()).c_str());
        if (m_PendingRegistration)
        {
            // The flag must fall before the call, since RegisterHost returns at once while it is
            // set. The arguments are copies, so they do not alias the members that the call
            // assigns.
            m_PendingRegistration = false;
            RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_PendingQuery)
        {
            // Cleared first for the same reason: QueryHostList would otherwise take the repeat for
            // a second query and drop it.
            m_PendingQuery = false;
            QueryHostList(std::string(m_GameType));
        }
        break;
    case kMsgConnectionAttemptFailed:
        ErrorString(Format("Failed to connect to master server at %s", sender.c_str()).c_str());
        SendMessageToEveryone(kOnFailedToConnectToMasterServer, kMsgConnectionAttemptFailed);
        // Lets a later RegisterHost through again and stops periodic updates for a host that was
        // not registered.
        m_PendingRegistration = false;
        m_RegistrationSent = false;
        break;
    case kMsgAlreadyConnected:
        NetworkError(
            "Already connected to the master server, the server probably hasn't cleaned up because of an "
            "abrupt disconnection.");
        SendMessageToEveryone(kOnFailedToConnectToMasterServer, kMsgAlreadyConnected);
        m_PendingQuery = false;
        break;
    case kMsgDisconnectionNotification:
        NetworkInfo("Disconnected from master server");
        SendMessageToEveryone(kOnDisconnectedFromMasterServer, kMsgDisconnectionNotification);
        m_PendingQuery = false;
        break;
    case kMsgConnectionLost:
        if (onServer)
        {
            NetworkInfo("Lost connection to master server, reconnecting and resending host info");
            m_PendingRegistration = false;
            m_RegistrationSent = false;
            // With the connection gone, this starts a new one over the game's peer and marks the
            // registration as pending; the accepted packet then registers again from the stored
            // names.
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            SendMessageToEveryone(kOnDisconnectedFromMasterServer, kMsgConnectionLost);
            m_PendingQuery = false;
        }
        break;
    case kMsgConnectionBanned:
        ErrorString("Temporarily banned from the master server");
        SendMessageToEveryone(kOnFailedToConnectToMasterServer, kMsgConnectionBanned);
        break;
    case kMsgDatabaseQueryReply:
        HandleHostList(packet);
        break;
    case kMsgDatabaseUnknownTable:
        ErrorString("Unkown game type");
        break;
    case kMsgDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        break;
    case kMsgMasterServerIdentifier:
    {
        UInt32 identifier = 0;
        if (!ReadMasterServerIdentifier(stream, identifier))
        {
            ErrorString(Format("Malformed message %d from master server %s", id, sender.c_str()).c_str());
            break;
        }
        // Later updates and the removal name the host's row by this number. Success is reported
        // here, on the master server's answer, and not when the row is sent.
        m_Identifier = SInt32(identifier);
        NetworkInfo(Format("Received identifier %u from master server", identifier).c_str());
        SendMessageToEveryone(kOnMasterServerEvent, kRegistrationSucceeded);
        break;
    }
    case kMsgMasterServerRedirect:
        HandleRedirect(packet);
        break;
    case kMsgMasterServerText:
    {
        std::string text;
        if (!ReadMasterServerText(stream, text))
            ErrorString(Format("Malformed message %d from master server %s", id, sender.c_str()).c_str());
        else if (!text.empty())
            LogString(Format("Message from master server: %s", text.c_str()).c_str());
        break;
    }
    default:
        NetworkError(Format("Unknown message from master server (%s) %d", sender.c_str(), id).c_str());
        break;
    }
}

void MasterServerInterface::HandleHostList(const Packet& packet)
{
    NetworkInfo("Incoming host list query response from master server.");
    // The old list goes before the reply is read, so a failed read leaves an empty list and not
    // stale hosts.
    m_HostList.clear();
    BitStream stream(packet.data.data(), packet.data.size());
    DatabaseTable table;
    // A reply that cannot be read lists no host: its rows may be partly read, with cells that name
    // columns the reply does not have.
    if (!ReadDatabaseQueryReply(stream, table))
    {
        ErrorString("Received malformed data in the host list from the master server\n");
        table.rows.clear();
    }
    for (const DatabaseTable::Row& row : table.rows)
    {
        // The cells by position; 0 to 3 are the master server's own. A row short of them, or with a cell
        // of another type than its position asks for, is malformed.
        bool wellFormed = row.cells.size() >= size_t(kHostRowCellCount);
        // The test of wellFormed in the loop condition stops a short row from being indexed past
        // its end.
        for (int i = kFirstHostCell; wellFormed && i < kHostRowCellCount; ++i)
            wellFormed = table.columns[row.cells[i].first].type == kHostRowCellTypes[i];
        // Stays null for a malformed row. The condition below tests wellFormed first, so those
        // pointers are not followed.
        const DatabaseCell* cells[kHostRowCellCount] = {};
        for (int i = kFirstHostCell; wellFormed && i < kHostRowCellCount; ++i)
            cells[i] = &row.cells[i].second;
        // A host needs a name, an address block, a port other than 0 and a comment, where name and
        // comment may be blank. A row that fails is skipped and the rest are still read.
        if (!wellFormed || CellText(*cells[5]) == nullptr || cells[9]->empty || cells[9]->bytes.empty() ||
            cells[10]->number == 0 || CellText(*cells[12]) == nullptr)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.gameType = m_GameType;
        host.gameName = cells[5]->text;
        // Reply positions 4 to 10 match the host columns 0 to 6 shifted by four. The guid sits at
        // 11, so the comment, column 7 when sent, arrives at 12.
        host.useNat = TruncateToIntSaturated(cells[4]->number);
        host.connectedPlayers = TruncateToIntSaturated(cells[6]->number);
        host.playerLimit = TruncateToIntSaturated(cells[7]->number);
        host.passwordProtected = cells[8]->number != 0;
        host.comment = cells[12]->text;
        host.port = TruncateToIntSaturated(cells[10]->number);
        host.guid = cells[11]->empty ? std::string() : cells[11]->text;
        const std::vector<UInt8>& addresses = cells[9]->bytes;
        // A block that is not a whole number of entries is logged and not read, but the host is
        // still listed, without addresses.
        if (addresses.size() % kAddressListEntrySize != 0)
            ErrorString(
                Format("Malformed data inside IP information packet. Size was %d", int(addresses.size()))
                    .c_str());
        else
            for (size_t at = 0; at < addresses.size() && addresses[at] != 0; at += kAddressListEntrySize)
                host.ip.push_back(std::string(
                    reinterpret_cast<const char*>(&addresses[at]),
                    strnlen(reinterpret_cast<const char*>(&addresses[at]), kAddressListEntrySize - 1)));
        m_HostList.push_back(host);
    }
    // Sent for an empty or unreadable reply too, so listeners waiting for the list hear back
    // either way.
    SendMessageToEveryone(kOnMasterServerEvent, kHostListReceived);
}

void MasterServerInterface::HandleRedirect(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    SystemAddress masterServer, facilitator;
    if (!ReadMasterServerRedirect(stream, masterServer, facilitator))
    {
        ErrorString(Format("Malformed message %d from master server %s", int(kMsgMasterServerRedirect),
                           packet.systemAddress.ToString().c_str())
                        .c_str());
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // Copied before the member is overwritten: the manager is told the old address, and closing
    // the old connection needs it.
    const SystemAddress old = m_MasterServerAddress;
    if (manager != nullptr)
    {
        manager->ChangeFacilitatorAddress(facilitator);
        manager->SetOldMasterServerAddress(old);
    }
    m_MasterServerAddress = masterServer;
    // Needed besides the address, because the next resolve writes this port back into it.
    m_MasterServerPort = masterServer.port;
    m_PendingRegistration = false;
    m_RegistrationSent = false;
    if (manager != nullptr && manager->GetPeerRole() == kPeerServer)
    {
        manager->GetPeer().CloseConnection(old, true);
        NetworkInfo(
            Format("Redirecting master server host updates to %s", masterServer.ToString().c_str()).c_str());
        NetworkInfo(Format("Changing facilitator location to %s", facilitator.ToString().c_str()).c_str());
        // The game's peer is not yet connected to the new address, so this call starts connecting
        // and the registration follows on acceptance.
        SendHostUpdate();
        return;
    }
    NetworkInfo(
        Format("Redirecting master server host list queries to %s", masterServer.ToString().c_str()).c_str());
    NetworkInfo(Format("Changing facilitator location to %s", facilitator.ToString().c_str()).c_str());
    // The query peer is shut down first, so the query below finds no connection to reuse and
    // connects to the new master server with the stored game type.
    Disconnect();
    QueryHostList(std::string(m_GameType));
}
