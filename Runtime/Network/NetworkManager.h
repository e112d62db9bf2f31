#pragma once
// NetworkManager: the multiplayer manager (manager-context slot 14). It owns the kit peer and this
// peer's multiplayer state: its role and player ID, the connected players, the communication groups
// and the view-ID allocator. Once per frame NetworkUpdate takes the packets from the kit and hands each
// to ProcessPacket; connection events reach scripts as messages to every active game object.
// Main thread only; the kit and the ping run threads of their own.

#include "Platform/NetworkKit/Peer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkPrefabGUID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Utilities/LinkedList.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class BitStream;
class ConnectionTester;
class NetworkView;
class Transform;
struct NetworkMessageInfo;
class Ping;

enum PeerRole
{
    kPeerDisconnected = 0,
    kPeerServer = 1,
    kPeerClient = 2
};

// Values of NetworkConnectionError returned by the start operations.
enum NetworkConnectionResult
{
    kNetworkNoError = 0,
    kNetworkCreateSocketOrThreadFailure = -2,
    kNetworkIncorrectParameters = -3,
    kNetworkEmptyConnectTarget = -4,
    kNetworkInternalDirectConnectFailed = -5
};

const UInt32 kAllGroups = 0xFFFFFFFFu;
// Every kit connection attempt of the manager: 12 tries, 500 ms apart.
const int kConnectAttempts = 12;
const int kConnectIntervalMs = 500;
const UInt16 kDefaultProxyPort = 10746;
const UInt16 kDefaultFacilitatorPort = 50005;
const UInt16 kDefaultConnectionTesterPort = 10737;
// The player ID that stands for a server as reached through the proxy.
const SInt32 kProxiedServerPlayerID = -2;
const int kNetworkGroupCount = 32;
// Buffered calls a server keeps at most; later ones are sent but not buffered.
const size_t kMaxBufferedRPCs = 4096;

struct NetworkPlayerEntry
{
    SInt32 playerID = -1;
    SInt32 scopeIndex = 0;
    SystemAddress address;
    UInt32 receivingGroupMask = kAllGroups;
    UInt32 sendingGroupMask = kAllGroups;
    bool disconnecting = false;
    bool relayed = false; // reached through the proxy
    std::string guid;     // the player's kit GUID as text
};

class NetworkManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NetworkManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    NetworkManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // ---- starting and ending (the result is a NetworkConnectionResult) ---------------------------
    int InitializeServer(int connections, int listenPort, bool useNat);
    int Connect(const std::string& host, int port, int localPort, const std::string& password);
    int ConnectToIPs(const std::vector<std::string>& hosts, int port, int localPort,
                     const std::string& password);
    // Reaches the server of that kit GUID through a punch-through the facilitator opens.
    int ConnectToGuid(UInt64 guid, const std::string& password, int localPort);
    void Disconnect(int timeoutMs, bool resetSecurity);
    void CloseConnection(int playerID, bool sendNotification);

    // ---- GameManager ---------------------------------------------------------------------------
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // One packet from the kit, by its message identifier.
    void ProcessPacket(const Packet& packet);

    // ---- settings --------------------------------------------------------------------------------
    void InitializeSecurity();
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    // -1: the number of connected players.
    void SetMaxConnections(int connections);
    int GetMaxConnections() const { return m_MaxConnections; }
    void SetUseNat(bool useNat) { m_UseNat = useNat; }
    bool GetUseNat() const { return m_UseNat; }
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    bool GetUseProxy() const { return m_UseProxy; }
    // Address 0 stands for the default proxy host, resolved when it is needed.
    void SetProxyAddress(const SystemAddress& address) { m_ProxyAddress = address; }
    const SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    float GetSendRate() const { return m_Sendrate; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    void SetMinimumAllocatableViewIDs(int count);
    // Where the master server sends us for NAT punch-through, and the master server it sent us away
    // from (whose closing connection is not ours to report).
    void ChangeFacilitatorAddress(const SystemAddress& address) { m_FacilitatorAddress = address; }
    const SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetOldMasterServerAddress(const SystemAddress& address) { m_OldMasterServerAddress = address; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }

    // ---- groups ----------------------------------------------------------------------------------
    void SetSendingGlobal(int group, bool enabled);
    bool IsSendingGlobal(int group) const { return (m_SendingGroupMask & (1u << group)) != 0; }
    void SetSendingEnabled(int playerID, int group, bool enabled);
    void SetReceivingEnabled(int playerID, int group, bool enabled);
    bool IsSendingEnabled(const SystemAddress& address, int group) const;
    bool IsReceivingEnabled(const SystemAddress& address, int group) const;

    // ---- queries ---------------------------------------------------------------------------------
    PeerRole GetPeerRole() const { return m_PeerRole; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetPort(int playerID) const;
    std::string GetIPAddress(int playerID) const;
    std::string GetGUID(int playerID) const;
    int GetLastPing(int playerID) const;
    int GetLocalPort() const { return m_Peer.GetInternalPort(); }
    std::string GetLocalGUID() const;
    std::vector<int> GetConnections() const;
    int GetConnectionCount() const { return int(m_Players.size()); }
    double GetTime() const;
    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_ViewIDAllocator; }
    const std::vector<NetworkPlayerEntry>& GetPlayers() const { return m_Players; }
    const NetworkPlayerEntry* FindPlayer(int playerID) const;
    const NetworkPlayerEntry* FindPlayer(const SystemAddress& address) const;
    // This peer as the owner address of its own views.
    SystemAddress GetInternalAddress() const;
    size_t GetScopeIndexCount() const { return m_UsedScopeIndices.size(); }

    // ---- network views ---------------------------------------------------------------------------
    // Every loaded view; the enabled ones whose mode is not Off; the enabled ones whose mode is Off.
    List<NetworkView>& GetAllViews() { return m_AllViews; }
    List<NetworkView>& GetSynchronizedViews() { return m_SynchronizedViews; }
    List<NetworkView>& GetUnsynchronizedViews() { return m_UnsynchronizedViews; }
    // Null, with an error, when no enabled view has the identifier.
    NetworkView* FindNetworkView(const NetworkViewID& viewID) const;

    // The prefabs that may be network-instantiated, by asset GUID, and the GUID of a prefab (false when
    // it is none of them).
    const std::map<NetworkPrefabGUID, PPtr<GameObject>>& GetAssetToPrefab() const { return m_AssetToPrefab; }
    void SetAssetToPrefab(const std::map<NetworkPrefabGUID, PPtr<GameObject>>& assetToPrefab);
    bool FindPrefabGUID(int prefabInstanceID, NetworkPrefabGUID& guid) const;

    // ---- the connection tester -------------------------------------------------------------------
    // The last result (a TestResult) unless a new test is forced; else starts one.
    int TestConnection(bool forceNatTest, bool forceNewTest);
    // Address 0 stands for the default endpoint, resolved when the tester is made.
    void SetConnectionTesterAddress(const SystemAddress& address);
    const SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
    // Null until the first test.
    ConnectionTester* GetConnectionTester() { return m_ConnectionTester.get(); }

    // ---- remote procedure calls -------------------------------------------------------------------
    // mode: RPCMode bits. Client: to the server. Server: to every client; buffered with the mode's bit.
    void SendRPC(const std::string& name, UInt32 mode, const BitStream& payload, const NetworkViewID& viewID,
                 int group);
    void BroadcastRPC(const std::string& name, const BitStream& payload, const SystemAddress& excluded,
                      UInt64 timestamp, int group);
    void SendRPCToPlayer(const std::string& name, const NetworkPlayerEntry& target, const BitStream& payload,
                         int group);
    // Server: an arrived call goes on to the other clients as its mode asks, into the buffer if buffered.
    void RelayRPC(const std::string& name, UInt32 mode, const NetworkViewID& viewID, int group,
                  UInt64 timestamp, const SystemAddress& sender, const BitStream& payload);
    void RelayRPCToPlayer(const std::string& name, const BitStream& payload, int playerID);
    void AddRPCToBuffer(const std::string& name, SInt32 sender, const NetworkViewID& viewID, int group,
                        const BitStream& payload);
    void SendBufferedRPCs(const NetworkPlayerEntry& player);
    // Player -1: every player; the unassigned view ID: every view. A client asks the server.
    void RemoveRPCs(int playerID, const NetworkViewID& viewID, UInt32 groupMask);
    size_t GetBufferedRPCCount() const { return m_RPCBuffer.size(); }
    // An arrived script call (the kit's handler), and running one on the view's game object.
    void HandleScriptRPC(RPCCall& call);
    void InvokeRPC(NetworkView& view, const std::string& name, BitStream& payload,
                   const NetworkMessageInfo& info);

    // ---- view identifiers, instantiation and destruction ----------------------------------------------
    // The next view ID of this peer's batches, asking for more batches when fewer than the minimum are
    // left; the unassigned ID, with an error, when none is left.
    NetworkViewID AllocateViewID();
    // Creates the prefab (a game object or a component of one) here and on every peer, with the same
    // view IDs everywhere; later players create it too. The local clone, or null.
    Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int group);
    Object* InstantiateFromStream(BitStream& stream, const SystemAddress& sender, UInt64 timestamp);
    void DestroyObjectByViewID(const NetworkViewID& viewID);
    void DestroyPlayerObjects(int playerID);

    // Starts the ping now, or queues it while another one runs; the manager keeps a reference.
    void StartPing(Ping* ping);

    // Log lines by level: errors at level 0 and up, informational at 1, full at 2.
    void NetworkError(const std::string& text) const;
    void NetworkErrorObject(const std::string& text, int contextInstanceID) const;
    void NetworkInfo(const std::string& text) const;
    void NetworkFull(const std::string& text) const;

    // The kit peer, and the calendar clock in whole seconds (the C run time's by default).
    Peer& GetPeer() { return m_Peer; }
    void SetCalendarClock(SInt64 (*clock)()) { m_CalendarClock = clock; }

protected:
    ~NetworkManager() override;

private:
    // Opens the kit peer for a client on the local port; false, with the error, when it cannot.
    bool StartClientPeer(int localPort);
    int StartConnection(const std::string& host, int port, const std::string& password);
    void ResetToDisconnected();
    bool ConnectToProxy(const char* failureFormat);
    void HandleConnectionAccepted(const Packet& packet);
    void HandleProxyRegistrationAnswer(const Packet& packet);
    void HandlePong(const Packet& packet);
    void HandleNatMessage(const Packet& packet, int messageID);
    // NAT punch-through: the facilitator connection, its answer, the punches to the other side (pinged
    // until its pong arrives, then 74; unanswered, 73).
    bool ConnectToFacilitator();
    void HandleFacilitatorAccepted(const Packet& packet);
    void HandleNatPunchthroughOpen(const Packet& packet);
    bool TakePunchthroughPong(const Packet& packet);
    void UpdatePunchthroughs();
    // A packet whose fields ran out before their end.
    void ReportMalformed(const Packet& packet, int messageID) const;
    void HandleConnectionEnded(const Packet& packet, int messageID);
    void HandleDirectClientHello(const Packet& packet);
    void HandleRelayedMessage(const Packet& packet);
    // A new client on the server; origin is the client's address when the proxy relays for it.
    void HandleClientInit(const Packet& packet, const SystemAddress* origin, SInt32 protocolVersion);
    void HandleServerWelcome(const Packet& packet);
    void HandlePlayerDisconnect(const SystemAddress& address);
    void HandleDisconnectedFromServer(int reason);
    void FailedToConnect(int error);
    SInt32 AllocateScopeIndex();
    void AssignScopeIndexToViews(SInt32 scopeIndex);
    NetworkPlayerEntry* FindPlayer(int playerID);
    // A state packet from sender; the stream stands at its identifier (or timestamp marker).
    void HandleStateUpdate(BitStream& stream, const SystemAddress& sender);
    void SendViewStates();
    void HandleRemoveRPCs(const Packet& packet);
    void RegisterInternalRPCs();
    ConnectionTester& MakeConnectionTester();
    bool IsFromConnectionTester(const Packet& packet) const;
    void HandleViewIDBatchRequest(const RPCCall& call);
    void HandleViewIDBatch(RPCCall& call);
    void HandleInstantiateCall(RPCCall& call);
    void HandleDestroyCall(RPCCall& call);
    void ReportMalformedCall(const RPCCall& call) const;
    // The internal calls that carry no time (destruction).
    void BroadcastCallWithoutTimestamp(const char* name, const BitStream& payload,
                                       const SystemAddress& excluded, int group);
    void RegisterKnownScriptRPCNames();
    bool CallRPC(const std::string& name, const BitStream& payload, const SystemAddress& address,
                 UInt64 timestamp, const BitStream* relayHeader);

    struct BufferedRPC
    {
        std::string name;
        NetworkViewID viewID;
        SInt32 sender;
        SInt32 group;
        BitStream payload;
    };
    void JoinPingThread();

    Peer m_Peer;
    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    float m_LastSendTime = -1.0f;
    PeerRole m_PeerRole = kPeerDisconnected;
    SInt32 m_PlayerID = -1;
    SInt32 m_HighestPlayerID = 0;
    SInt32 m_MinimumAllocatableViewIDs = NetworkViewIDAllocator::kDefaultMinimumViewIDs;
    SInt32 m_LevelPrefix = 0;
    SystemAddress m_ServerAddress = kUnassignedSystemAddress;
    std::string m_ServerPassword;
    bool m_InternalConnectPending = false;
    SInt64 m_InternalConnectStart = 0;
    SInt64 (*m_CalendarClock)();
    std::vector<NetworkPlayerEntry> m_Players;
    SInt32 m_DebugLevel = 0;
    NetworkViewIDAllocator m_ViewIDAllocator;
    UInt32 m_SendingGroupMask = 0;
    bool m_UseNat = false;
    std::vector<bool> m_UsedScopeIndices;
    SystemAddress m_ProxyAddress = {0, kDefaultProxyPort};
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    UInt16 m_RelayPort = 0; // the port the proxy relays for this server
    int m_MaxConnections = 0;
    std::thread m_PingThread;
    std::shared_ptr<std::atomic<bool>> m_PingRunning;
    std::deque<Ping*> m_PingQueue;
    std::map<NetworkPrefabGUID, PPtr<GameObject>> m_AssetToPrefab;
    std::map<int, NetworkPrefabGUID> m_PrefabToAsset; // instance ID of the prefab to its GUID
    std::vector<BufferedRPC> m_RPCBuffer;
    struct Punchthrough
    {
        SystemAddress address;
        bool weStarted = false;
        int pingsLeft = 0;
        UInt64 nextPingMs = 0;
    };
    std::vector<Punchthrough> m_Punchthroughs;
    UInt64 m_TargetGUID = 0;
    SystemAddress m_FacilitatorAddress = {0, kDefaultFacilitatorPort};
    SystemAddress m_OldMasterServerAddress;
    SystemAddress m_ConnectionTesterAddress = {0, kDefaultConnectionTesterPort};
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int m_LastTestResult = -1;
    List<NetworkView> m_AllViews;
    List<NetworkView> m_SynchronizedViews;
    List<NetworkView> m_UnsynchronizedViews;
};

NetworkManager* GetNetworkManagerPtr();

// The network views of a hierarchy, depth first: a game object's views in component order, then each
// child's hierarchy in order. Every peer numbers instantiated views in this order.
void CollectNetworkViews(Transform& root, std::vector<NetworkView*>& views);
