// NetworkManager: what each packet from the kit does, and the messages scripts get about servers,
// players and failures.
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Turns each packet the kit delivers into a change of state, a reply or a message to scripts.
// ProcessPacket picks the handler by message id. A joining client passes through
// HandleConnectionAccepted, which sends a hello; the server's HandleClientInit answers with a
// welcome, and HandleServerWelcome makes the joining side a client. Direct and proxied traffic
// meet in the same handlers, which are told the origin address separately from the packet. The
// handlers share the role, the player list and the server, proxy and facilitator addresses, and
// compare the sender with those addresses to tell what a connection is for.
void NetworkManager::FailedToConnect(int error)
{
    SendMessageToEveryone(kOnFailedToConnect, error);
}

// Nothing of the payload is consumed here: handlers that need it build their own stream from the
// first byte. Cases that end an attempt to connect log the cause and pass the message id to
// FailedToConnect, so scripts receive that id as the error.
void NetworkManager::ProcessPacket(const Packet& packet)
{
    const int messageID = GetPacketMessageID(packet.data.data(), packet.data.size());
    const std::string sender = packet.systemAddress.ToString();
    switch (messageID)
    {
    case kMsgKitPing:
        break;
    case kMsgConnectionRequestAccepted:
        HandleConnectionAccepted(packet);
        break;
    case kMsgConnectionAttemptFailed:
        NetworkError(
            Format("The connection request to %s failed. Are you sure the server can be connected to?",
                   sender.c_str())
                .c_str());
        FailedToConnect(messageID);
        break;
    case kMsgAlreadyConnected:
        NetworkError(
            Format("Failed to connect to %s because this system is already connected. This can occur when "
                   "the network connection is disconnected too quickly for the remote system to receive "
                   "the disconnect notification, for example when using Network.Disconnect(0).",
                   sender.c_str())
                .c_str());
        FailedToConnect(messageID);
        break;
    case kMsgNewIncomingConnection:
        // The tester is checked before the role because its connection is expected whether or not
        // this peer is a server. Tested later, a peer that is not a server would close it and lose
        // the result.
        if (IsFromConnectionTester(packet))
        {
            // The tester connected back: the port is open.
            m_LastTestResult = kTestPublicConnectable;
            m_ConnectionTester->ReportConnectedBack();
        }
        else if (m_PeerRole == kPeerServer)
            NetworkInfo(Format("New connection established (%s)", sender.c_str()).c_str());
        else
        {
            // Without the server role there is no player list to add the newcomer to, so the
            // connection is closed rather than left idle.
            m_Peer.CloseConnection(packet.systemAddress, true);
            NetworkError("New incoming connection but not a server.");
        }
        break;
    case kMsgNoFreeIncomingConnections:
        NetworkError("The system we attempted to connect to is not accepting new connections.");
        FailedToConnect(messageID);
        break;
    // An orderly goodbye and a timeout are handled alike. The id goes along because a client
    // passes it to scripts as the reason for the disconnect.
    case kMsgDisconnectionNotification:
    case kMsgConnectionLost:
        HandleConnectionEnded(packet, messageID);
        break;
    case kMsgPublicKeyMismatch:
        NetworkError(
            "We preset an RSA public key which does not match what the system we connected to is using.");
        FailedToConnect(messageID);
        break;
    case kMsgConnectionBanned:
        NetworkError("We are banned from the system we attempted to connect to.");
        FailedToConnect(messageID);
        break;
    case kMsgInvalidPassword:
        // Both the proxy and the game server can ask for a password. Only the text differs; either
        // refusal ends the attempt.
        if (packet.systemAddress == m_ProxyAddress)
            NetworkError(
                "The proxy server is using a password and has refused our connection because we did not "
                "set it correctly.");
        else
            NetworkError(
                "The remote system is using a password and has refused our connection because we did not "
                "set the correct password.");
        FailedToConnect(messageID);
        break;
    // Logged only: the connection stays up and scripts are not told.
    case kMsgModifiedPacket:
        NetworkError("A packet has been tampered with in transit.");
        break;
    case kMsgPong:
        // Punch-through gets the first look. A pong from an address being punched is used up
        // there, and only the others reach HandlePong, which may start a connection of its own.
        if (!TakePunchthroughPong(packet))
            HandlePong(packet);
        break;
    case kMsgNatPunchthroughOpen:
        HandleNatPunchthroughOpen(packet);
        break;
    case kMsgNatTargetNotConnected:
    case kMsgNatConnectionToTargetLost:
    case kMsgNatPunchthroughFailed:
    case kMsgNatPunchthroughSucceeded:
        HandleNatMessage(packet, messageID);
        break;
    case MsgStateUpdate:
    case MsgInitialState:
    {
        // The stream starts at the message id, or at the timestamp marker before it, because
        // HandleStateUpdate reads both itself. That lets the relayed path call it with a stream
        // already moved past the relay header.
        BitStream stream(packet.data.data(), packet.data.size());
        HandleStateUpdate(stream, packet.systemAddress);
        break;
    }
    case MsgRemoveRPCs:
        HandleRemoveRPCs(packet);
        break;
    case MsgServerWelcome:
        HandleServerWelcome(packet);
        break;
    case MsgClientHello:
        HandleDirectClientHello(packet);
        break;
    case MsgRelayedFromClient:
        HandleRelayedMessage(packet);
        break;
    case MsgProxyServerRegistration:
        HandleProxyRegistrationAnswer(packet);
        break;
    default:
        NetworkError(Format("Unhandled message %d from %s", messageID, sender.c_str()).c_str());
        break;
    }
}

// One event covers three kinds of connection, told apart by address and role: the facilitator, the
// proxy as seen by a server, and otherwise the connection a client plays over. The peer does not
// become a client here; that waits for the server's welcome.
void NetworkManager::HandleConnectionAccepted(const Packet& packet)
{
    if (packet.systemAddress == m_FacilitatorAddress)
        return HandleFacilitatorAccepted(packet);
    // The role matters as well as the address: a client also connects to the proxy, but must send
    // a hello through it instead of registering.
    if (packet.systemAddress == m_ProxyAddress && m_PeerRole == kPeerServer)
    {
        if (!m_UseProxy)
        {
            NetworkError("Connected to proxy server but proxy support not enabled.");
            return;
        }
        BitStream request;
        WriteProxyServerRegistrationRequest(request);
        if (m_Peer.Send(request, kReliableOrdered, 0, packet.systemAddress, false))
            NetworkInfo(
                Format("Sending init req. to proxy server at %s", packet.systemAddress.ToString().c_str())
                    .c_str());
        else
            NetworkError("Failed to send server init to proxy server.");
        return;
    }
    BitStream hello;
    // Through a proxy the accepted connection leads to the proxy, so the hello has to name the
    // real server and carry that server's password. The direct hello needs neither.
    if (m_UseProxy)
    {
        ClientHelloViaProxy viaProxy;
        viaProxy.server = m_ServerAddress;
        viaProxy.hasPassword = !m_ServerPassword.empty();
        viaProxy.password = m_ServerPassword;
        viaProxy.usesNatPunchthrough = m_UseNat;
        WriteClientHelloViaProxy(hello, viaProxy);
        NetworkInfo(
            Format("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str())
                .c_str());
    }
    else
    {
        WriteClientHello(hello, ClientHello());
        // On a direct connection the address that accepted is the server's. The proxy branch
        // leaves m_ServerAddress alone, since it holds the server the hello has just named.
        m_ServerAddress = packet.systemAddress;
    }
    if (!m_Peer.Send(hello, kReliableOrdered, 0, packet.systemAddress, false))
        NetworkError("Failed to send client init to server.");
    NetworkInfo(Format("Connected to %s\n", packet.systemAddress.ToString().c_str()).c_str());
}

void NetworkManager::ReportMalformed(const Packet& packet, int messageID) const
{
    NetworkError(
        Format("Malformed message %d from %s", messageID, packet.systemAddress.ToString().c_str()).c_str());
}

// Reached from ProcessPacket and also from the punch-through code, which builds the failed and
// succeeded messages locally with the other side's address as the sender. In those two cases the
// sender is therefore the punched peer, not the facilitator.
void NetworkManager::HandleNatMessage(const Packet& packet, int messageID)
{
    BitStream stream(packet.data.data(), packet.data.size());
    const std::string sender = packet.systemAddress.ToString();
    UInt64 target = 0;
    bool weStarted = false;
    switch (messageID)
    {
    case kMsgNatTargetNotConnected:
    case kMsgNatConnectionToTargetLost:
        // The expected id is passed in because two messages share this layout, a target GUID.
        if (!ReadNatTargetMessage(stream, UInt8(messageID), target))
            return ReportMalformed(packet, messageID);
        if (messageID == kMsgNatTargetNotConnected)
            NetworkError(Format("NAT target %s not connected to NAT facilitator %s\n",
                                std::to_string(target).c_str(), sender.c_str())
                             .c_str());
        else
            NetworkError(Format("Connection to target %s lost\n", std::to_string(target).c_str()).c_str());
        FailedToConnect(messageID);
        break;
    case kMsgNatPunchthroughFailed:
        if (!ReadNatPunchthroughFailed(stream, weStarted))
            return ReportMalformed(packet, messageID);
        // Both sides punch, but only the side that started has a connection attempt to report as
        // failed. A server hearing this logs it and carries on.
        if (!weStarted)
        {
            // The other side started it: nothing of ours to give up.
            NetworkError(
                Format("Receiving NAT punchthrough attempt from target %s failed\n", sender.c_str()).c_str());
            return;
        }
        NetworkError(
            Format("Initiating NAT punchthrough attempt to target %s failed\n", sender.c_str()).c_str());
        FailedToConnect(messageID);
        break;
    default: // kMsgNatPunchthroughSucceeded
        if (!ReadNatPunchthroughSucceeded(packet.data.data(), packet.data.size(), weStarted))
            return ReportMalformed(packet, messageID);
        // The accepting side has nothing more to do: its translator is open, and the other side
        // now connects to it.
        if (!weStarted)
        {
            NetworkInfo(Format("Successfully accepted NAT punchthrough connection from %s\n", sender.c_str())
                            .c_str());
            return;
        }
        NetworkInfo(Format("Successfully performed NAT punchthrough to %s\n", sender.c_str()).c_str());
        // The address the pong came from becomes the server address, replacing whatever was there,
        // and the password kept by ConnectToGuid is used for the real connection. Its acceptance
        // then comes back through HandleConnectionAccepted.
        m_ServerAddress = packet.systemAddress;
        if (!m_Peer.Connect(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port,
                            m_ServerPassword, kConnectAttempts, kConnectIntervalMs))
            NetworkError(
                "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                "existing connections.");
        break;
    }
}

// Scripts get kOnServerInitialized on either outcome and tell them apart by the argument: -1 when
// no relay port was given, kProxiedServerPlayerID when one was. A malformed answer sends no
// message at all.
void NetworkManager::HandleProxyRegistrationAnswer(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    ProxyServerRegistrationAnswer answer;
    if (!ReadProxyServerRegistrationAnswer(stream, answer))
        return ReportMalformed(packet, MsgProxyServerRegistration);
    NetworkFull(Format("Proxy version %d", answer.proxyVersion).c_str());
    // Port 0 stands for no port available. m_RelayPort keeps its earlier value in that case.
    if (answer.relayPort == 0)
    {
        NetworkFull("Failed to initialize relay service from proxy server. No available ports reported.");
        SendMessageToEveryone(kOnServerInitialized, -1);
        return;
    }
    m_RelayPort = answer.relayPort;
    NetworkFull(Format("Successfully initialized relay service from proxy server. Using port %u.",
                       unsigned(m_RelayPort))
                    .c_str());
    SendMessageToEveryone(kOnServerInitialized, kProxiedServerPlayerID);
}

void NetworkManager::HandlePong(const Packet& packet)
{
    LogString(Format("Received pong from %s", packet.systemAddress.ToString().c_str()).c_str());
    // A pong matters only while a connect is waiting for one; at other times it is just logged.
    if (!m_InternalConnectPending)
        return;
    // Cleared before connecting so that the first pong decides. If two addresses were pinged and
    // both answer, the second pong stops at the check above instead of starting another
    // connection.
    m_InternalConnectPending = false;
    StartConnection(packet.systemAddress.ToString(false), packet.systemAddress.port, m_ServerPassword);
}

// The order of the checks decides whose loss this is. Helper connections are sorted out first,
// because whatever is left is taken on a client for the server going away and otherwise for a
// player leaving.
void NetworkManager::HandleConnectionEnded(const Packet& packet, int messageID)
{
    // The master server we were sent away from closes our old connection, the tester its test
    // connection: nothing of the game's.
    if ((m_PeerRole == kPeerServer && packet.systemAddress == m_OldMasterServerAddress) ||
        IsFromConnectionTester(packet))
        return;
    // A NAT server needs the facilitator so that later clients can find it by GUID. Losing that
    // link leaves the players connected, so it is only opened again.
    if (m_PeerRole == kPeerServer && m_UseNat && packet.systemAddress == m_FacilitatorAddress)
    {
        LogString("Connection lost to NAT facilitator, reconnecting.\n");
        if (!ConnectToFacilitator())
            NetworkError(Format("Failed to reconnect to NAT facilitator at %s\n",
                                m_FacilitatorAddress.ToString().c_str())
                             .c_str());
        return;
    }
    if (packet.systemAddress == m_ProxyAddress)
    {
        NetworkFull(
            Format("Lost connection to proxy server at %s", packet.systemAddress.ToString().c_str()).c_str());
        if (m_PeerRole == kPeerClient)
            SendMessageToEveryone(kOnDisconnectedFromServer, messageID);
        return;
    }
    // No address is compared here, so any connection not recognised above ends the game for a
    // client. That is why TakePunchthroughPong closes the facilitator's connection as soon as the
    // punch is done.
    if (m_PeerRole == kPeerClient)
    {
        LogString("The server has disconnected from the client. Most likely the server has shut down.");
        HandleDisconnectedFromServer(messageID);
        return;
    }
    // This lookup serves the log line only, with -1 for an unknown address. HandlePlayerDisconnect
    // searches again and reports the missing entry itself.
    const NetworkPlayerEntry* player = FindPlayer(packet.systemAddress);
    NetworkInfo(Format("A client has disconnected from this server. Player ID %d, IP %s",
                       player != nullptr ? player->playerID : -1, packet.systemAddress.ToString().c_str())
                    .c_str());
    HandlePlayerDisconnect(packet.systemAddress);
}

// The null origin marks a direct client, whose own address is the packet's.
void NetworkManager::HandleDirectClientHello(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    ClientHello hello;
    if (!ReadClientHello(stream, hello))
        return ReportMalformed(packet, MsgClientHello);
    HandleClientInit(packet, nullptr, hello.protocolVersion);
}

// Unwraps a packet the proxy passed on for a client. After the header is read, the stream stands
// at the inner message and origin names the client, so the usual handlers run as if it had come
// directly, with origin in place of the proxy's address.
void NetworkManager::HandleRelayedMessage(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    SystemAddress origin;
    if (!ReadRelayedFromClientHeader(stream, origin))
        return ReportMalformed(packet, MsgRelayedFromClient);
    m_ProxyAddress = packet.systemAddress;
    const int innerID = GetRelayedMessageID(packet.data.data(), packet.data.size());
    if (innerID == kMsgDisconnectionNotification)
    {
        const NetworkPlayerEntry* player = FindPlayer(origin);
        NetworkInfo(Format("A proxied client has disconnected from this server. Player ID %d, IP %s",
                           player != nullptr ? player->playerID : -1, origin.ToString().c_str())
                        .c_str());
        HandlePlayerDisconnect(origin);
    }
    else if (innerID == kMsgKitRPC)
    {
        // The kit parses calls from raw bytes, not from our stream, so the header is skipped by
        // its fixed size. Passing origin makes the call's sender the client, which the later
        // FindPlayer lookups depend on.
        const std::string error = m_Peer.HandleRPCPacket(packet.data.data() + kRelayHeaderSize,
                                                         packet.data.size() - kRelayHeaderSize, origin);
        if (!error.empty())
            NetworkError(Format("Error receiving proxy RPC: %s", error.c_str()).c_str());
    }
    else if (innerID == MsgStateUpdate || innerID == MsgInitialState)
    {
        NetworkFull(Format("State update from client %s, through proxy", origin.ToString().c_str()).c_str());
        HandleStateUpdate(stream, origin);
    }
    else if (innerID == MsgClientHello)
    {
        RelayedClientHello hello;
        if (!ReadRelayedClientHello(stream, hello))
            return ReportMalformed(packet, MsgRelayedFromClient);
        NetworkFull(Format("Proxy version %d", hello.proxyVersion).c_str());
        HandleClientInit(packet, &origin, hello.protocolVersion);
    }
    else
        NetworkError(
            Format("Unhandled relayed message %d from %s", innerID, packet.systemAddress.ToString().c_str())
                .c_str());
}

// Admits a client: gives it an id, a player entry and view id batches, then sends the welcome,
// then the buffered calls. A null origin means a direct client; otherwise origin is the client and
// the packet's address is the proxy that carries the reply.
void NetworkManager::HandleClientInit(const Packet& packet, const SystemAddress* origin,
                                      SInt32 protocolVersion)
{
    if (m_PeerRole != kPeerServer)
    {
        NetworkError(Format("Unhandled message %d from %s", int(MsgClientHello),
                            packet.systemAddress.ToString().c_str())
                         .c_str());
        return;
    }
    // Ids only count up, and a leaving player gives back its scope index but not its id. Buffered
    // calls are stored by player id, so a reused id would make a newcomer the owner of someone
    // else's calls.
    const SInt32 playerID = ++m_HighestPlayerID;
    NetworkFull(Format("Network protocol version %d connected", protocolVersion).c_str());

    NetworkPlayerEntry player;
    player.playerID = playerID;
    player.scopeIndex = AllocateScopeIndex();
    // The entry holds the client's own address even when relayed. Senders look at the relayed flag
    // to decide whether to wrap a message and give it to the proxy.
    player.address = origin != nullptr ? *origin : packet.systemAddress;
    player.relayed = origin != nullptr;
    player.guid = std::to_string(packet.guid);
    m_Players.push_back(player);
    BitStream reply;
    // The relay header must be the first thing in the reply, with the welcome appended behind it.
    if (origin != nullptr)
    {
        NetworkInfo(Format("Registering new proxied client %s", origin->ToString().c_str()).c_str());
        WriteRelayToClientHeader(reply, *origin);
    }

    ServerWelcome welcome;
    welcome.serverPlayerID = m_PlayerID;
    welcome.clientPlayerID = playerID;
    welcome.batchSize = m_ViewIDAllocator.GetBatchSize();
    // Rounds up to whole batches that cover the minimum. With a minimum of 100 and batches of 50,
    // 99 / 50 + 1 gives 2; with 101, 100 / 50 + 1 gives 3. The batch size must not be zero.
    const SInt32 batchCount = (m_MinimumAllocatableViewIDs - 1) / welcome.batchSize + 1;
    for (SInt32 i = 0; i < batchCount; ++i)
        welcome.batches.push_back(m_ViewIDAllocator.AllocateBatch(playerID));
    NetworkInfo(
        Format("Allocated %d batches of size %d for player %d", batchCount, welcome.batchSize, playerID)
            .c_str());

    WriteServerWelcome(reply, welcome);
    // For a relayed client this address is the proxy's, which reads the header to find the client.
    if (!m_Peer.Send(reply, kReliableOrdered, 0, packet.systemAddress, false))
        NetworkError("Failed to send initialization message to new client");
    else
        NetworkInfo(Format("Sent initalization to player %d", playerID).c_str());
    // Must follow the welcome. Both travel reliable and ordered on channel 0, so the client knows
    // its id and the server before the first buffered call arrives. The entry pushed above is
    // still the last one.
    SendBufferedRPCs(m_Players.back());
    SendMessageToEveryone(kOnPlayerConnected, playerID);
}

// Completes the join on the client's side. The id, allocator, player list and role are all in
// place before kOnConnectedToServer goes out, so a script that sends a call from that message
// already takes SendRPC's client path.
void NetworkManager::HandleServerWelcome(const Packet& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    ServerWelcome welcome;
    if (!ReadServerWelcome(stream, welcome))
    {
        ReportMalformed(packet, MsgServerWelcome);
        return;
    }
    m_PlayerID = welcome.clientPlayerID;
    // Clearing comes first, as it drops what an earlier session left; the server's batches are
    // then fed into the empty allocator.
    m_ViewIDAllocator.Clear(welcome.batchSize, m_MinimumAllocatableViewIDs, welcome.serverPlayerID,
                            m_PlayerID);
    for (SInt32 batch : welcome.batches)
        m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);

    NetworkPlayerEntry server;
    server.playerID = welcome.serverPlayerID;
    server.address = packet.systemAddress;
    // A client's list holds just the server, and SendRPC relies on finding it at the front.
    // Through a proxy the entry carries the proxy's address, because that is where the server's
    // packets come from.
    m_Players.clear();
    m_Players.push_back(server);
    m_PeerRole = kPeerClient;
    m_SendingGroupMask = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendMessageToEveryone(kOnConnectedToServer);
    NetworkInfo(Format("Set player ID to %d\n", m_PlayerID).c_str());
}

// Takes a player out in two steps: marked first, erased after scripts have been told. During
// kOnPlayerDisconnected the entry can still be found by address, but gets no more broadcasts.
void NetworkManager::HandlePlayerDisconnect(const SystemAddress& address)
{
    NetworkPlayerEntry* player = nullptr;
    for (NetworkPlayerEntry& entry : m_Players)
        if (entry.address == address)
            player = &entry;
    if (player == nullptr || player->playerID == -1)
    {
        NetworkError("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // BroadcastRPC skips marked players, so calls made by scripts in answer to the message below
    // are not sent to the one who left.
    player->disconnecting = true;
    // Both values are copied before scripts run. The message may lead to changes in m_Players that
    // would leave the pointer dangling, so the erase below goes by id.
    const SInt32 playerID = player->playerID;
    const SInt32 scopeIndex = player->scopeIndex;
    SendMessageToEveryone(kOnPlayerDisconnected, playerID);
    // The cast also covers a negative index: -1 becomes the largest size_t and fails the test.
    if (size_t(scopeIndex) < m_UsedScopeIndices.size())
        m_UsedScopeIndices[scopeIndex] = false;
    std::erase_if(m_Players,
                  [playerID](const NetworkPlayerEntry& entry) { return entry.playerID == playerID; });
}

void NetworkManager::HandleDisconnectedFromServer(int reason)
{
    // Sent while the role and the player list are still those of the lost session; both are reset
    // afterwards.
    SendMessageToEveryone(kOnDisconnectedFromServer, reason);
    m_PeerRole = kPeerDisconnected;
    m_Players.clear();
}

// Reads the header, finds the view, and passes the rest of the stream to it once the checks hold.
// The sender is a parameter because a relayed update comes from the client, not from the address
// of the packet.
void NetworkManager::HandleStateUpdate(BitStream& stream, const SystemAddress& sender)
{
    StatePacketHeader header;
    UInt8 messageID = 0;
    NetworkMessageInfo info;
    // Without the timestamp marker the identifier comes first and the time is unknown.
    if (ReadStatePacketHeader(stream, header))
    {
        messageID = header.messageID;
        info.timestamp = MillisecondsToSeconds(SInt64(header.time));
        info.viewID = header.viewID;
    }
    else if (!stream.ReadUInt8(messageID) || (messageID != MsgStateUpdate && messageID != MsgInitialState) ||
             !ReadNetworkViewID(stream, info.viewID))
    {
        NetworkError(
            Format("Malformed message %d from %s", int(messageID), sender.ToString().c_str()).c_str());
        return;
    }
    const NetworkPlayerEntry* player = FindPlayer(sender);
    // An unknown sender does not stop the update at this point; the view is told -1.
    info.sender = player != nullptr ? player->playerID : -1;

    NetworkView* view = FindNetworkView(info.viewID);
    if (view == nullptr)
    {
        NetworkError(Format("Received state update for view id' %s' but the NetworkView doesn't exist",
                            info.viewID.ToString().c_str())
                         .c_str());
        return;
    }
    // An unknown sender has no mask to consult; a client refuses it as not being the server below.
    if (player != nullptr && (player->receivingGroupMask & (1u << view->GetGroup())) == 0)
    {
        NetworkInfo(Format("Received state update for view '%s' and ignored it because the channel %d is "
                           "disabled.\n",
                           info.viewID.ToString().c_str(), view->GetGroup())
                        .c_str());
        return;
    }
    if (m_PeerRole == kPeerClient)
    {
        // On a client, a view whose owner address is anything but the default counts as its own.
        // Its state is produced here, and an incoming copy would overwrite it.
        if (!(view->GetOwnerAddress() == SystemAddress()))
        {
            NetworkError(
                "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // Updates relayed by the proxy arrive from the proxy's address, so that is the one to
        // expect when a proxy is in use.
        const SystemAddress& server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (!(sender == server))
        {
            NetworkError(Format("State update was received from someone else than the server. Packet was "
                                "ignored. Sender was %s",
                                sender.ToString().c_str())
                             .c_str());
            return;
        }
    }
    // The stream now stands just behind the header, where the view's own data begins.
    view->ReceiveState(stream, info, messageID);
}
