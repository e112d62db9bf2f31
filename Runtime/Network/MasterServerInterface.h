#pragma once
// MasterServerInterface (class 155, manager-context slot 15): registers the host this game runs with a
// master server and asks it for the hosts of a game type. Host-list queries go over the interface's
// own kit peer; registrations over the game's peer (the network manager's), so that the master server
// sees the game's own address and port. Results reach scripts as OnMasterServerEvent,
// OnFailedToConnectToMasterServer and OnDisconnectedFromMasterServer. Main thread only.

#include "Platform/NetworkKit/Peer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Network/MasterServerMessages.h"

#include <string>
#include <vector>

class NetworkManager;

struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> ip;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

enum MasterServerEvent
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4
};

const UInt16 kDefaultMasterServerPort = 23466;

class MasterServerInterface : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)
public:
    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);

    void QueryHostList(const std::string& gameType);
    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void ClearHostList() { m_HostList.clear(); }
    std::vector<HostData> GetHostList() const { return m_HostList; }
    void Disconnect();

    // From text through the kit's parser; read back without port.
    void SetAddress(const std::string& address);
    std::string GetAddress() const;
    void SetPort(UInt16 port) { m_MasterServerPort = port; }
    UInt16 GetPort() const { return m_MasterServerPort; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    const SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }

    // Every packet from the master server, on either peer.
    void HandlePacket(const Packet& packet);

    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // Test support: the calendar clock in whole seconds (the C run time's by default).
    void SetCalendarClock(SInt64 (*clock)()) { m_CalendarClock = clock; }
    Peer& GetOwnPeer() { return m_OwnPeer; }

protected:
    ~MasterServerInterface() override;

private:
    void ResolveMasterServerAddress();
    void ConnectToMasterServer();
    void ConnectUsingGamePeer(NetworkManager& manager);
    bool IsConnectedThroughGamePeer(NetworkManager& manager);
    // Refreshes the eight host columns; true when any changed.
    bool RefreshHostCells(NetworkManager& manager);
    void SendRowUpdate(NetworkManager& manager, bool withIdentifier);
    void SendHostUpdate();
    void HandleHostList(const Packet& packet);
    void HandleRedirect(const Packet& packet);
    void NetworkError(const std::string& text) const;
    void NetworkInfo(const std::string& text) const;
    void NetworkFull(const std::string& text) const;

    Peer m_OwnPeer;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    SInt32 m_Identifier = -1;
    bool m_RegistrationSent = false;
    SInt64 m_LastUpdateTime = 0;
    SystemAddress m_MasterServerAddress;
    UInt16 m_MasterServerPort = kDefaultMasterServerPort;
    int m_UpdateRate = 10;
    std::vector<DatabaseCellUpdate> m_HostCells;
    bool m_DedicatedServer = false;
    SInt64 m_LastQueryTime = 0;
    SInt64 (*m_CalendarClock)();
};

MasterServerInterface* GetMasterServerInterfacePtr();
