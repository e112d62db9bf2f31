/*
 * Runs a process's network session, as server or client, on top of one Peer. InitializeServer and
 * Connect first end the old session through Disconnect, whose last step, ResetToDisconnected,
 * brings the session state back to its starting values. NetworkUpdate then drives everything else
 * once per call: it checks the timeout of internal connects, advances the connection tester,
 * punch-throughs and queued pings, hands packets to the master server interface or to
 * ProcessPacket, and finally sends view states. The player list and the group masks decide who
 * gets what. Pings run one at a time on a thread of their own and report their end through a
 * shared atomic flag.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <arpa/inet.h>

#include <ctime>

IMPLEMENT_CLASS(NetworkManager)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NetworkManager)

namespace
{
// The proxy and the connection tester asked for when no address is set (configuration).
const char* const kDefaultProxyHost = "proxy.zelta-engine.net";
const char* const kDefaultConnectionTesterHost = "connectiontester.zelta-engine.net";
// Silent hosts of ConnectToIPs are given up once the whole-second clock moved on by more than this.
const SInt64 kInternalConnectTimeoutSeconds = 5;

} // namespace

NetworkManager* GetNetworkManagerPtr()
{
    // The cast is unchecked, so the context slot must hold a NetworkManager; a null slot comes
    // back as null.
    return static_cast<NetworkManager*>(GetManagerPtrFromContext(ManagerContext::kNetworkManager));
}

NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_CalendarClock(CalendarSeconds)
{
    RegisterInternalRPCs();
    RegisterKnownScriptRPCNames();
    // Uses the normal teardown, so that a new manager starts from the same state a finished
    // session leaves.
    Disconnect(0, true);
}

NetworkManager::~NetworkManager()
{
    m_Peer.Shutdown(0);
    // A std::thread destroyed while still joinable ends the program, so a running ping has to be
    // waited for.
    JoinPingThread();
    // Pings still waiting were retained by StartPing for the queue; that reference is given back
    // without running them.
    for (Ping* ping : m_PingQueue)
        ping->Release();
}

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kHideInEditorMask);
}

void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only the GUID-to-prefab map is serialized; the reverse map is rebuilt from it after each
    // load. If two GUIDs name the same prefab, the later one in map order wins.
    m_PrefabToAsset.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset[prefab.GetInstanceID()] = guid;
}

bool NetworkManager::FindPrefabGUID(int prefabInstanceID, NetworkPrefabGUID& guid) const
{
    const auto found = m_PrefabToAsset.find(prefabInstanceID);
    // On a miss guid keeps the caller's value, so the result has to be tested first.
    if (found == m_PrefabToAsset.end())
        return false;
    guid = found->second;
    return true;
}

// ---- Log levels -------------------------------------------------------------------------------------

void NetworkManager::NetworkError(const std::string& text) const
{
    // The debug level is a threshold: 0 lets errors through, 1 adds NetworkInfo and 2 adds
    // NetworkFull. A negative level silences errors too.
    if (m_DebugLevel >= 0)
        ErrorString(text.c_str());
}

void NetworkManager::NetworkErrorObject(const std::string& text, int contextInstanceID) const
{
    if (m_DebugLevel >= 0)
        ErrorStringObject(text.c_str(), contextInstanceID);
}

void NetworkManager::NetworkInfo(const std::string& text) const
{
    if (m_DebugLevel >= 1)
        LogString(text.c_str());
}

void NetworkManager::NetworkFull(const std::string& text) const
{
    if (m_DebugLevel >= 2)
        LogString(text.c_str());
}

// ---- Starting and ending ----------------------------------------------------------------------------

int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    // Security is not reset here, so an incoming password set before the call still applies to the
    // new server.
    Disconnect(200, false);
    m_MaxConnections = connections;
    m_UseNat = useNat;
    // The port range is tested before the cast, which would turn 65536 into 0. By now the old
    // session is gone and both settings are stored, so a failure leaves the manager disconnected
    // but with the new values.
    if (connections < 0 || listenPort < 0 || listenPort > 0xFFFF ||
        !m_Peer.Startup(connections + 2, UInt16(listenPort)))
    {
        NetworkError("Failed to initialize network interface. Is the listen port already in use?");
        return kNetworkCreateSocketOrThreadFailure;
    }
    // The peer was started with two slots more than this: for 8 connections it has 10, of which
    // incoming ones may take 8.
    m_Peer.SetMaximumIncomingConnections(connections);
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_SendingGroupMask = kAllGroups;
    m_ViewIDAllocator.Clear(NetworkViewIDAllocator::kDefaultBatchSize, m_MinimumAllocatableViewIDs, 0, 0);
    // The server supplies its own view IDs: it allocates a batch for player 0 and feeds it
    // straight back. This has to follow Clear, which sets the allocator up for the new session.
    m_ViewIDAllocator.FeedAvailableBatchOnServer(m_ViewIDAllocator.AllocateBatch(0));
    // Set only once the peer has started, and before scripts are notified below. Disconnect later
    // reads the role to decide whether scripts hear of a disconnect.
    m_PeerRole = kPeerServer;
    NetworkInfo("Running as server. Player ID is 0.");
    // The server keeps this connection for the facilitator's punch-through requests.
    if (m_UseNat && !ConnectToFacilitator())
        NetworkError("Failed to connect to NAT facilitator\n");
    // Through the proxy, scripts hear of the server once the proxy has answered.
    if (m_UseProxy)
        ConnectToProxy("Failed to connect to proxy server at %s.");
    else
        SendMessageToEveryone(kOnServerInitialized, 0);
    // Trouble with the facilitator or the proxy is logged but does not change the result, which
    // speaks for the listening peer alone.
    return kNetworkNoError;
}

bool NetworkManager::ConnectToProxy(const char* failureFormat)
{
    // The failure format must contain exactly one %s, which receives the proxy's address. True
    // means that the connection attempt was started, not that the proxy has accepted it.
    ResolveAddress(m_ProxyAddress, kDefaultProxyHost, "Failed to resolve the proxy server address");
    if (m_Peer.Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword,
                       kConnectAttempts, kConnectIntervalMs))
        return true;
    NetworkError(Format(failureFormat, m_ProxyAddress.ToString().c_str()).c_str());
    return false;
}

int NetworkManager::Connect(const std::string& host, int port, int localPort, const std::string& password)
{
    // Has to come before the other steps: it shuts the peer down and clears m_ServerPassword,
    // which StartConnection may set again.
    Disconnect(200, true);
    if (!StartClientPeer(localPort))
        return kNetworkCreateSocketOrThreadFailure;
    return StartConnection(host, port, password);
}

bool NetworkManager::StartClientPeer(int localPort)
{
    // The range test stands first so that a port outside 0 to 65535 is neither cast nor passed to
    // Startup.
    if (localPort >= 0 && localPort <= 0xFFFF && m_Peer.Startup(2, UInt16(localPort)))
        return true;
    NetworkError("Failed to initialize network connection before connecting.");
    return false;
}

int NetworkManager::StartConnection(const std::string& host, int port, const std::string& password)
{
    m_UseNat = false;
    if (m_UseProxy)
    {
        if (!ConnectToProxy("Failed to connect to proxy server at %s\n"))
            return kNetworkCreateSocketOrThreadFailure;
        NetworkInfo(
            Format("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str()).c_str());
        // The proxy learns the server from the hello once it has accepted us.
        in_addr parsed;
        m_ServerAddress = {inet_pton(AF_INET, host.c_str(), &parsed) == 1 ? ntohl(parsed.s_addr) : 0,
                           UInt16(port)};
        // The Connect call inside ConnectToProxy carried the proxy's password, so the server's own
        // has to be kept for later.
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (port < 0 || port > 0xFFFF ||
             !m_Peer.Connect(host.c_str(), UInt16(port), password, kConnectAttempts, kConnectIntervalMs))
    {
        NetworkError(
            "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
            "existing connections.");
        return kNetworkIncorrectParameters;
    }
    // Success means only that a request is under way. Neither m_PeerRole nor m_PlayerID is set in
    // this function.
    NetworkInfo("Running as client. No player ID set yet.");
    return kNetworkNoError;
}

int NetworkManager::ConnectToIPs(const std::vector<std::string>& hosts, int port, int localPort,
                                 const std::string& password)
{
    if (hosts.empty())
    {
        NetworkError("Empty host IP list given in Connect\n");
        return kNetworkEmptyConnectTarget;
    }
    // A single address takes the ordinary route, including its Disconnect. The route for several
    // addresses does not end a running session.
    if (hosts.size() == 1)
        return Connect(hosts.front(), port, localPort, password);
    // Several (internal) addresses of one server: the first to answer a ping gets the connection.
    if (!password.empty())
        m_ServerPassword = password;
    // No connection is requested in this loop, which is why the password was stored above rather
    // than passed on. Empty entries are skipped, and the peer is started at most once, by the
    // first usable host that finds it inactive.
    for (const std::string& host : hosts)
    {
        if (host.empty())
            continue;
        if (!m_Peer.IsActive() && !StartClientPeer(localPort))
            return kNetworkCreateSocketOrThreadFailure;
        // A port out of range sends no ping but still starts the timeout below, so that failure is
        // reported by NetworkUpdate.
        if (port >= 0 && port <= 0xFFFF)
            m_Peer.Ping(host.c_str(), UInt16(port));
        // Both values are set again for each host, so the timeout counts from the last one.
        // ResetToDisconnected clears the flag, which also cancels the wait.
        m_InternalConnectPending = true;
        m_InternalConnectStart = m_CalendarClock();
    }
    return kNetworkNoError;
}

void NetworkManager::Disconnect(int timeoutMs, bool resetSecurity)
{
    // Unregistering comes before Shutdown, while the peer still has its connections. There may be
    // no master server interface, hence the test.
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->Disconnect();
    }
    // Negative timeouts are raised to 0, because -1 cast to UInt32 would mean a wait of about 49
    // days.
    m_Peer.Shutdown(UInt32(std::max(0, timeoutMs)));
    // The role still describes the session being ended, which is why ResetToDisconnected comes
    // last. Without a session, as in a second Disconnect in a row, scripts are not notified.
    if (m_PeerRole == kPeerServer || m_PeerRole == kPeerClient)
        SendMessageToEveryone(kOnDisconnectedFromServer, kMsgDisconnectionNotification);
    if (resetSecurity)
        m_Peer.SetIncomingPassword("");
    ResetToDisconnected();
}

void NetworkManager::ResetToDisconnected()
{
    // Clears what belongs to one session. Settings such as m_UseProxy, m_UseNat and
    // m_MaxConnections are left alone here; NetworkOnApplicationQuit resets those.
    m_Players.clear();
    m_PeerRole = kPeerDisconnected;
    // If a session ended with the queue paused, the next one would otherwise receive no packets.
    m_MessageQueueRunning = true;
    // With no bit set SendViewStates skips every view; InitializeServer opens all groups again.
    m_SendingGroupMask = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = kUnassignedSystemAddress;
    m_ServerPassword.clear();
    m_InternalConnectPending = false;
    m_Punchthroughs.clear();
    m_TargetGUID = 0;
    // Lies far enough back for the first send to be due at once: at 15 sends per second, -1 +
    // 0.067 is below 0, the earliest time.
    m_LastSendTime = -1.0f;
    m_HighestPlayerID = 0;
    // Here -1 stands for no ID yet, since 0 is the server's own.
    m_PlayerID = -1;
    m_UsedScopeIndices.clear();
    m_RPCBuffer.clear();
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        node->GetData()->ForgetPeers();
}

void NetworkManager::CloseConnection(int playerID, bool sendNotification)
{
    const NetworkPlayerEntry* player = FindPlayer(playerID);
    if (player == nullptr)
    {
        NetworkError("Couldn't close connection because the player is not connected.");
        return;
    }
    // The entry in m_Players is not removed by this function, so the player can still be found
    // right after it.
    m_Peer.CloseConnection(player->address, sendNotification);
}

void NetworkManager::NetworkOnApplicationQuit()
{
    // The session ends first, while the addresses and proxy settings it used are still in place;
    // the rest puts those settings back to their defaults.
    Disconnect(100, true);
    SetMinimumAllocatableViewIDs(NetworkViewIDAllocator::kDefaultMinimumViewIDs);
    m_UseNat = false;
    m_MaxConnections = 0;
    JoinPingThread();
    m_ProxyAddress = {0, kDefaultProxyPort};
    m_FacilitatorAddress = {0, kDefaultFacilitatorPort};
    m_ConnectionTesterAddress = {0, kDefaultConnectionTesterPort};
    // MakeConnectionTester builds a new tester on demand, which then picks up the address reset
    // above.
    m_ConnectionTester.reset();
    m_LastTestResult = -1;
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// ---- The frame --------------------------------------------------------------------------------------

void NetworkManager::NetworkUpdate()
{
    // While the queue is paused no packet is taken from the peer, but the timeout, tester,
    // punch-throughs and pings below carry on.
    std::unique_ptr<Packet> packet = m_MessageQueueRunning ? m_Peer.Receive() : nullptr;

    // The clock counts whole seconds: a start at 100 is still waited for at 105 and given up at
    // 106.
    if (m_InternalConnectPending &&
        m_CalendarClock() - m_InternalConnectStart > kInternalConnectTimeoutSeconds)
    {
        // Cleared before the failure is reported, so that it is reported once and not again on the
        // next update.
        m_InternalConnectPending = false;
        NetworkError("Unable to connect internally to NAT target(s), no response.");
        FailedToConnect(kNetworkInternalDirectConnectFailed);
    }

    if (m_ConnectionTester != nullptr)
        m_LastTestResult = m_ConnectionTester->Update();

    UpdatePunchthroughs();

    // At most one waiting ping is started per update, and only when none is running. StartPing
    // therefore cannot put it back into the queue.
    if (!m_PingQueue.empty() && !(m_PingRunning && *m_PingRunning))
    {
        Ping* next = m_PingQueue.front();
        m_PingQueue.pop_front();
        StartPing(next);
        next->Release(); // the queue's reference; the thread holds its own
    }

    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    while (packet != nullptr)
    {
        // An address of 0 means that no master server is set. The sender alone decides the route,
        // so every packet from the master server goes to its interface whatever the message id.
        if (masterServer != nullptr && masterServer->GetMasterServerAddress().binaryAddress != 0 &&
            packet->systemAddress == masterServer->GetMasterServerAddress())
            masterServer->HandlePacket(*packet);
        else
            ProcessPacket(*packet);
        // The flag is read again for each packet because handling one may pause the queue; later
        // packets then stay with the peer.
        packet = m_MessageQueueRunning ? m_Peer.Receive() : nullptr;
    }
    // Asked after the loop, since handling a packet may have shut the peer down.
    if (m_Peer.IsActive())
        SendViewStates();
    std::this_thread::yield();
}

ConnectionTester& NetworkManager::MakeConnectionTester()
{
    // The address is resolved only when the tester is first created; later calls return the same
    // object.
    if (m_ConnectionTester == nullptr)
    {
        ResolveAddress(
            m_ConnectionTesterAddress, kDefaultConnectionTesterHost,
            "Cannot resolve connection tester address, you must be connected to the internet before "
            "performing this or set the address to something accessible to you.");
        m_ConnectionTester = std::make_unique<ConnectionTester>(*this, m_ConnectionTesterAddress);
    }
    return *m_ConnectionTester;
}

int NetworkManager::TestConnection(bool forceNatTest, bool forceNewTest)
{
    // A result other than -1 is reused until a new test is forced. In that case forceNatTest has
    // no effect.
    if (m_LastTestResult != -1 && !forceNewTest)
        return m_LastTestResult;
    m_LastTestResult = MakeConnectionTester().Start(forceNatTest);
    return m_LastTestResult;
}

void NetworkManager::SetConnectionTesterAddress(const SystemAddress& address)
{
    m_ConnectionTesterAddress = address;
    // The address is stored first so that a tester created here starts with it; SetAddress updates
    // one that already existed. Dropping the old result makes the next TestConnection start
    // afresh.
    MakeConnectionTester().SetAddress(address);
    m_LastTestResult = -1;
}

bool NetworkManager::IsFromConnectionTester(const Packet& packet) const
{
    return m_ConnectionTester != nullptr && packet.systemAddress == m_ConnectionTester->GetAddress();
}

void NetworkManager::SendViewStates()
{
    const float now = float(GetTimeManager().GetRealtime());
    // At 15 sends per second the gap is about 0.067 s: after a send at 10.0 the next is due once
    // the clock passes 10.067. A rate of 0 makes the gap infinite, so nothing is sent.
    if (!(m_LastSendTime + 1.0f / m_Sendrate < now) || m_Players.empty())
        return;
    const SystemAddress internalAddress = GetInternalAddress();
    for (ListNode<NetworkView>* node = m_SynchronizedViews.begin(); node != m_SynchronizedViews.end();
         node = node->GetNext())
    {
        NetworkView& view = *node->GetData();
        // This is the mask for all players together. The shift is defined only for groups 0 to 31.
        if ((m_SendingGroupMask & (1u << view.GetGroup())) == 0)
            continue;
        // The server sends every view that passed the mask, whoever owns it; a client sends only
        // its own, and only to the server.
        if (m_PeerRole == kPeerServer)
            view.SendStateToAll();
        else if (view.GetOwnerAddress() == internalAddress)
            view.SendState(m_ServerAddress, false);
    }
    // Stamped only after a real round, so the early returns above do not postpone the next one.
    m_LastSendTime = now;
}

void NetworkManager::StartPing(Ping* ping)
{
    // Taken once on either path: it belongs to the queue if the ping has to wait, otherwise to the
    // thread.
    ping->Retain();
    if (m_PingRunning && *m_PingRunning)
    {
        m_PingQueue.push_back(ping);
        return;
    }
    // The last thread has finished its ping but is still joinable, and assigning to a joinable
    // std::thread would end the program.
    JoinPingThread();
    // Set to true before the thread exists, so that a StartPing right after this one queues its
    // ping. The thread holds its own share of the flag and can clear it even if this member has
    // changed.
    m_PingRunning = std::make_shared<std::atomic<bool>>(true);
    m_PingThread = std::thread(
        [ping, running = m_PingRunning]
        {
            PingThread(ping);
            *running = false;
        });
}

void NetworkManager::JoinPingThread()
{
    if (m_PingThread.joinable())
        m_PingThread.join();
}

// ---- Settings ---------------------------------------------------------------------------------------

void NetworkManager::InitializeSecurity()
{
    if (m_Peer.IsActive())
        NetworkError("You may not be connected when initializing security layer.");
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer.SetIncomingPassword(password);
}

std::string NetworkManager::GetIncomingPassword() const
{
    return m_Peer.GetIncomingPassword();
}

void NetworkManager::SetMaxConnections(int connections)
{
    // Here -1 means the present number of players: with 5 connected the limit becomes 5. That
    // number, not -1, is what m_MaxConnections stores.
    if (connections == -1)
        connections = int(m_Players.size());
    m_Peer.SetMaximumIncomingConnections(connections);
    m_MaxConnections = connections;
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    // Kept here as well as in the allocator, because InitializeServer passes it to the allocator's
    // Clear.
    m_MinimumAllocatableViewIDs = count;
    m_ViewIDAllocator.SetMinimumViewIDs(count);
}

// ---- Groups -----------------------------------------------------------------------------------------

namespace
{
bool IsValidGroup(int group)
{
    // Has to be asked before any shift by a group number, since shifting by a negative number or
    // by 32 and more is undefined.
    return group >= 0 && group < kNetworkGroupCount;
}

void SetGroupBit(UInt32& mask, int group, bool enabled)
{
    // For group 2, enabling turns mask 0001 into 0101 and disabling turns it back; the other
    // groups keep their bits.
    if (enabled)
        mask |= 1u << group;
    else
        mask &= ~(1u << group);
}
} // namespace

void NetworkManager::SetSendingGlobal(int group, bool enabled)
{
    // An invalid group is ignored without a message. The mask is session state, so changes made
    // before InitializeServer or Connect are lost.
    if (IsValidGroup(group))
        SetGroupBit(m_SendingGroupMask, group, enabled);
}

void NetworkManager::SetSendingEnabled(int playerID, int group, bool enabled)
{
    NetworkPlayerEntry* player = FindPlayer(playerID);
    if (player == nullptr)
    {
        NetworkError("SetSendingEnabled failed because the player is not connected.");
        return;
    }
    // Logged before the group is checked, so the line appears for an invalid group too, although
    // no bit changes.
    NetworkInfo(Format(enabled ? "Enabling sending group %d for player %d"
                               : "Disabling sending group %d for player %d",
                       group, playerID)
                    .c_str());
    if (IsValidGroup(group))
        SetGroupBit(player->sendingGroupMask, group, enabled);
}

void NetworkManager::SetReceivingEnabled(int playerID, int group, bool enabled)
{
    NetworkPlayerEntry* player = FindPlayer(playerID);
    if (player == nullptr)
    {
        NetworkError("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    if (IsValidGroup(group))
        SetGroupBit(player->receivingGroupMask, group, enabled);
}

bool NetworkManager::IsSendingEnabled(const SystemAddress& address, int group) const
{
    const NetworkPlayerEntry* player = FindPlayer(address);
    if (player == nullptr)
    {
        NetworkInfo(Format("NetworkPlayer instance not found for address %s, probably not connected",
                           address.ToString().c_str())
                        .c_str());
        return false;
    }
    return IsValidGroup(group) && (player->sendingGroupMask & (1u << group)) != 0;
}

bool NetworkManager::IsReceivingEnabled(const SystemAddress& address, int group) const
{
    const NetworkPlayerEntry* player = FindPlayer(address);
    // An unknown sender counts as disabled, as in IsSendingEnabled, but without a log line.
    return player != nullptr && IsValidGroup(group) && (player->receivingGroupMask & (1u << group)) != 0;
}

// ---- Queries ----------------------------------------------------------------------------------------

NetworkPlayerEntry* NetworkManager::FindPlayer(int playerID)
{
    // The pointer leads into m_Players itself, so callers must not keep it once the list changes.
    for (NetworkPlayerEntry& player : m_Players)
        if (player.playerID == playerID)
            return &player;
    return nullptr;
}

const NetworkPlayerEntry* NetworkManager::FindPlayer(int playerID) const
{
    // Casting const away is allowed because the other overload only searches and changes nothing.
    return const_cast<NetworkManager*>(this)->FindPlayer(playerID);
}

const NetworkPlayerEntry* NetworkManager::FindPlayer(const SystemAddress& address) const
{
    for (const NetworkPlayerEntry& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

int NetworkManager::GetPort(int playerID) const
{
    // A server behind a proxy is reached at the relay's port, so this special ID is answered
    // before the player list is searched. GetIPAddress and GetGUID do the same with the proxy's
    // address and GUID.
    if (playerID == kProxiedServerPlayerID && m_PeerRole == kPeerServer && m_UseProxy)
        return m_RelayPort;
    const NetworkPlayerEntry* player = FindPlayer(playerID);
    return player != nullptr ? player->address.port : 0;
}

std::string NetworkManager::GetIPAddress(int playerID) const
{
    if (playerID == kProxiedServerPlayerID && m_PeerRole == kPeerServer && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const NetworkPlayerEntry* player = FindPlayer(playerID);
    return player != nullptr ? player->address.ToString(false) : std::string();
}

std::string NetworkManager::GetGUID(int playerID) const
{
    if (playerID == kProxiedServerPlayerID && m_PeerRole == kPeerServer && m_UseProxy)
        return std::to_string(m_Peer.GetGuid(m_ProxyAddress));
    const NetworkPlayerEntry* player = FindPlayer(playerID);
    return player != nullptr ? player->guid : std::string("0");
}

int NetworkManager::GetLastPing(int playerID) const
{
    const NetworkPlayerEntry* player = FindPlayer(playerID);
    // Unknown players give -1 here, as against port 0, an empty address and GUID "0" in the
    // functions above.
    return player != nullptr ? m_Peer.GetLastPing(player->address) : -1;
}

SystemAddress NetworkManager::GetInternalAddress() const
{
    // The loopback constant is in host byte order, like the address StartConnection stores.
    // SendViewStates compares view owners with this value to find a client's own views.
    return {INADDR_LOOPBACK, m_Peer.GetInternalPort()};
}

NetworkView* NetworkManager::FindNetworkView(const NetworkViewID& viewID) const
{
    // Views without synchronization have to be found too, so both lists are walked. A miss is
    // logged as an error and gives null, which callers must handle.
    for (const List<NetworkView>* list : {&m_SynchronizedViews, &m_UnsynchronizedViews})
        for (ListNode<NetworkView>* node = list->begin(); node != list->end(); node = node->GetNext())
            if (node->GetData()->GetViewID() == viewID)
                return node->GetData();
    NetworkError(
        Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str())
            .c_str());
    return nullptr;
}

std::string NetworkManager::GetLocalGUID() const
{
    return std::to_string(m_Peer.GetGuid());
}

std::vector<int> NetworkManager::GetConnections() const
{
    std::vector<int> playerIDs;
    for (const NetworkPlayerEntry& player : m_Players)
        playerIDs.push_back(player.playerID);
    return playerIDs;
}

double NetworkManager::GetTime() const
{
    return MillisecondsToSeconds(SInt64(Peer::GetTimeMs()));
}

SInt32 NetworkManager::AllocateScopeIndex()
{
    // Takes the lowest free index: with slots used, free, used it returns 1 and the list does not
    // grow.
    for (size_t index = 0; index < m_UsedScopeIndices.size(); ++index)
        if (!m_UsedScopeIndices[index])
        {
            m_UsedScopeIndices[index] = true;
            AssignScopeIndexToViews(SInt32(index));
            return SInt32(index);
        }
    // No slot was free, so the list grows by one: with two used slots the new index is 2, read as
    // size() - 1 after the push.
    m_UsedScopeIndices.push_back(true);
    AssignScopeIndexToViews(SInt32(m_UsedScopeIndices.size() - 1));
    return SInt32(m_UsedScopeIndices.size() - 1);
}

void NetworkManager::AssignScopeIndexToViews(SInt32 scopeIndex)
{
    // Goes through all views, not just the synchronized ones, and for reused and new indices
    // alike, before the caller gets the index.
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        node->GetData()->OnScopeIndexAssigned(scopeIndex);
}
