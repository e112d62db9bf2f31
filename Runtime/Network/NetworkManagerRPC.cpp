// NetworkManager: remote procedure calls. A client's calls go to the server, which runs them where the
// mode asks for it, relays them to the other clients and keeps the buffered ones for later players.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/Word.h"

#include <set>

namespace
{
// Sends, relays, buffers and runs remote calls. Outgoing calls all end in CallRPC, wrapped in a
// relay header when a proxy carries them. An incoming script call goes from ReceiveScriptRPC to
// HandleScriptRPC, which either forwards it to one player or relays it by mode and then runs it
// through the invoke hook. Calls with the buffered flag are kept on the server, replayed to each
// new player after the welcome, and dropped by RemoveRPCs. The hooks and the set of script call
// names are shared by the whole process; the buffer and the player list belong to the manager.
NetworkScriptHooks s_NetworkScriptHooks;

// Every script call name met so far; a manager made later registers them with its kit.
std::set<std::string>& ScriptRPCNames()
{
    // Created on first use, so a name can be registered during static initialisation whatever the
    // order in which source files are initialised.
    static std::set<std::string> s_Names;
    return s_Names;
}

// The manager whose kit took the call.
NetworkManager& Receiver(const RPCCall& call)
{
    // Valid only for the calls set up in RegisterInternalRPCs, which pass the manager as user
    // data. Script calls are registered without any, so ReceiveScriptRPC looks the manager up
    // instead.
    return *static_cast<NetworkManager*>(call.userData);
}

// Tells the proxy what to do with the message behind it: the id gives the direction, to the server
// or to a client, and the address gives the final receiver. CallRPC places it in front of the
// call.
BitStream RelayHeader(UInt8 messageID, const SystemAddress& address)
{
    BitStream header;
    header.WriteUInt8(messageID);
    WriteSystemAddress(header, address);
    return header;
}
} // namespace

void SetNetworkScriptHooks(const NetworkScriptHooks& hooks)
{
    RecordHookTableMembers("NetworkScriptHooks", &hooks,
                           {HOOK_TABLE_MEMBER(packParameters), HOOK_TABLE_MEMBER(invoke),
                            HOOK_TABLE_MEMBER(sendNetworkInstantiate), HOOK_TABLE_MEMBER(destroyGameObject)});
    // The whole table is replaced, so a hook left null in the new one is gone. InvokeRPC checks
    // for that before it calls.
    s_NetworkScriptHooks = hooks;
}

const NetworkScriptHooks& GetNetworkScriptHooks()
{
    return s_NetworkScriptHooks;
}

// Works before or after a manager exists. The name is always remembered, and is also given to the
// current manager's kit if there is one; RegisterKnownScriptRPCNames hands the stored names to a
// manager made later. A name registered twice is stored once.
void RegisterScriptRPCName(const char* name)
{
    ScriptRPCNames().insert(name);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->GetPeer().RegisterRPC(name, ReceiveScriptRPC);
}

void NetworkManager::RegisterKnownScriptRPCNames()
{
    for (const std::string& name : ScriptRPCNames())
        m_Peer.RegisterRPC(name, ReceiveScriptRPC);
}

// The lambdas capture nothing; the manager travels as user data and Receiver turns it back into a
// reference to call the member handler.
void NetworkManager::RegisterInternalRPCs()
{
    m_Peer.RegisterRPC(
        kRPCRequestViewIDBatch, [](RPCCall& call) { Receiver(call).HandleViewIDBatchRequest(call); }, this);
    m_Peer.RegisterRPC(
        kRPCReceiveViewIDBatch, [](RPCCall& call) { Receiver(call).HandleViewIDBatch(call); }, this);
    m_Peer.RegisterRPC(
        kRPCNetworkInstantiate, [](RPCCall& call) { Receiver(call).HandleInstantiateCall(call); }, this);
    m_Peer.RegisterRPC(
        kRPCNetworkDestroy, [](RPCCall& call) { Receiver(call).HandleDestroyCall(call); }, this);
}

void ReceiveScriptRPC(RPCCall& call)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // A call that arrives while there is no manager is dropped silently.
    if (manager != nullptr)
        manager->HandleScriptRPC(call);
}

// Every call uses the same reliable, ordered channel 0 that carries the welcome, so a player
// receives them in the order they were sent. A null relayHeader means the call goes straight to
// the address; otherwise the address is the proxy's.
bool NetworkManager::CallRPC(const std::string& name, const BitStream& payload, const SystemAddress& address,
                             UInt64 timestamp, const BitStream* relayHeader)
{
    return m_Peer.RPC(name, payload, kReliableOrdered, 0, address, false, &timestamp, relayHeader);
}

// Sends a call but never runs it on this side. A client hands it to the server whatever the mode,
// since relaying and buffering are decided there by RelayRPC. A server broadcasts it and buffers
// it under its own id. A disconnected peer sends nothing.
void NetworkManager::SendRPC(const std::string& name, UInt32 mode, const BitStream& payload,
                             const NetworkViewID& viewID, int group)
{
    const UInt64 now = Peer::GetTimeMs();
    if (m_PeerRole == kPeerClient)
    {
        // The front entry is the server, because HandleServerWelcome leaves a client with that
        // single entry.
        const NetworkPlayerEntry* server = m_Players.empty() ? nullptr : &m_Players.front();
        if (m_UseProxy && server != nullptr && (server->sendingGroupMask & (1u << group)) != 0)
        {
            NetworkFull(Format("Performing proxied RPC '%s' to server %s", name.c_str(),
                               m_ServerAddress.ToString().c_str())
                            .c_str());
            const BitStream header = RelayHeader(MsgRelayToServer, m_ServerAddress);
            if (!CallRPC(name, payload, m_ProxyAddress, now, &header))
                NetworkError(Format("Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str())
                                 .c_str());
        }
        else if (!CallRPC(name, payload, m_ServerAddress, now, nullptr))
            NetworkError(Format("Couldn't send RPC function '%s' to server\n", name.c_str()).c_str());
        return;
    }
    if (m_PeerRole != kPeerServer)
        return;
    // The unassigned address excludes nobody: the call starts here, so there is no sender to leave
    // out.
    BroadcastRPC(name, payload, kUnassignedSystemAddress, now, group);
    NetworkInfo(Format("Sent RPC call '%s' to all connected clients\n", name.c_str()).c_str());
    if ((mode & kRPCModeBuffered) != 0)
        AddRPCToBuffer(name, m_PlayerID, viewID, group, payload);
}

// Sends to the players one by one, so a failure is logged for that player and the rest still get
// the call. The timestamp is the caller's, so a relayed call keeps the time it first carried.
void NetworkManager::BroadcastRPC(const std::string& name, const BitStream& payload,
                                  const SystemAddress& excluded, UInt64 timestamp, int group)
{
    for (const NetworkPlayerEntry& player : m_Players)
    {
        // The excluded address is the original sender, which must not get its own call back. A
        // player marked as disconnecting stays in the list until scripts have been told and is
        // passed over meanwhile.
        if (player.address == excluded || player.disconnecting || !IsSendingEnabled(player.address, group))
            continue;
        if (player.relayed)
        {
            const BitStream header = RelayHeader(MsgRelayToClient, player.address);
            if (!CallRPC(name, payload, m_ProxyAddress, timestamp, &header))
                NetworkError(Format("Couldn't send RPC function '%s' through proxy\n", name.c_str()).c_str());
        }
        else if (!CallRPC(name, payload, player.address, timestamp, nullptr))
            NetworkError(Format("Couldn't send RPC function '%s'\n", name.c_str()).c_str());
    }
}

// Three routes: a client behind a proxy wraps the call towards the server, a server wraps it for a
// relayed player, and in other cases it goes straight to the target's address.
void NetworkManager::SendRPCToPlayer(const std::string& name, const NetworkPlayerEntry& target,
                                     const BitStream& payload, int group)
{
    // A group switched off for this target is no error, so nothing is logged. For group 2 the bit
    // tested is 4.
    if ((target.sendingGroupMask & (1u << group)) == 0)
        return;
    const UInt64 now = Peer::GetTimeMs();
    bool sent;
    if (m_PeerRole == kPeerClient && m_UseProxy)
    {
        NetworkFull(Format("Client sending specific target RPC '%s' to %s", name.c_str(),
                           target.address.ToString().c_str())
                        .c_str());
        const BitStream header = RelayHeader(MsgRelayToServer, target.address);
        sent = CallRPC(name, payload, m_ProxyAddress, now, &header);
    }
    else if (m_PeerRole == kPeerServer && target.relayed)
    {
        NetworkFull(Format("Server sending specific target RPC '%s' to %s", name.c_str(),
                           target.address.ToString().c_str())
                        .c_str());
        const BitStream header = RelayHeader(MsgRelayToClient, target.address);
        sent = CallRPC(name, payload, m_ProxyAddress, now, &header);
    }
    else
        sent = CallRPC(name, payload, target.address, now, nullptr);
    if (!sent)
        NetworkError(Format("Couldn't send RPC function '%s'\n", name.c_str()).c_str());
}

// Runs for each script call that HandleScriptRPC accepts, but does more than log only on the
// server. Sending on and buffering are decided separately: the target part of the mode chooses the
// first, the buffered flag the second, so a call can be buffered without being sent to others now.
void NetworkManager::RelayRPC(const std::string& name, UInt32 mode, const NetworkViewID& viewID, int group,
                              UInt64 timestamp, const SystemAddress& sender, const BitStream& payload)
{
    NetworkFull(Format("Relay RPC - name: %s - mode %d - sender %s", name.c_str(), int(mode),
                       sender.ToString().c_str())
                    .c_str());
    if (m_PeerRole != kPeerServer)
        return;
    const UInt32 receivers = mode & kRPCModeTargetMask;
    if (receivers == kRPCModeOthers || receivers == kRPCModeAll)
        BroadcastRPC(name, payload, sender, timestamp, group);
    if ((mode & kRPCModeBuffered) != 0)
    {
        const NetworkPlayerEntry* player = FindPlayer(sender);
        // A sender missing from the list is stored as -1. RemoveRPCs cannot pick out such calls by
        // player, only when it is asked for all players.
        AddRPCToBuffer(name, player != nullptr ? player->playerID : -1, viewID, group, payload);
    }
}

void NetworkManager::RelayRPCToPlayer(const std::string& name, const BitStream& payload, int playerID)
{
    // as_const selects the const overload of FindPlayer, as the entry is only read.
    const NetworkPlayerEntry* target = std::as_const(*this).FindPlayer(playerID);
    if (target == nullptr)
    {
        NetworkError(Format("Couldn't relay RPC call '%s' because the player %d is not connected",
                            name.c_str(), playerID)
                         .c_str());
        return;
    }
    bool sent;
    if (target->relayed)
    {
        NetworkFull(Format("Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                           target->address.ToString().c_str())
                        .c_str());
        const BitStream header = RelayHeader(MsgRelayToClient, target->address);
        sent = CallRPC(name, payload, m_ProxyAddress, Peer::GetTimeMs(), &header);
    }
    else
        sent = CallRPC(name, payload, target->address, Peer::GetTimeMs(), nullptr);
    if (!sent)
        NetworkError(Format("Couldn't relay RPC call '%s'", name.c_str()).c_str());
}

void NetworkManager::HandleScriptRPC(RPCCall& call)
{
    ScriptRPCHeader header;
    // Reading the header leaves the payload at the call's arguments, which both the forwarding
    // below and the invoke hook depend on.
    if (!ReadScriptRPCHeader(call.payload, header))
    {
        NetworkError(
            Format("Malformed RPC '%s' from %s", call.name.c_str(), call.sender.ToString().c_str()).c_str());
        return;
    }
    NetworkFull(Format("Received RPC '%s'- mode %d - sender %s", call.name.c_str(),
                       int(header.mode & kRPCModeTargetMask), call.sender.ToString().c_str())
                    .c_str());
    // The call is meant for one player and this peer only passes it on, so the view is not looked
    // up and nothing is run or buffered here.
    if (header.relayed)
    {
        NetworkFull(
            ("Relay RPC to specifc target - player ID " + std::to_string(header.relayTarget)).c_str());
        BitStream relayed;
        ScriptRPCHeader forward = header;
        // Without this the target would try to forward the call again. A call marked for player 3
        // arrives there with the flag off, and so goes on to the view lookup and runs.
        forward.relayed = false;
        WriteScriptRPCHeader(relayed, forward);
        // Only the unread part is copied, that is the arguments, behind the rewritten header. The
        // length is counted in bits, so it need not fill whole bytes.
        AppendBits(relayed, call.payload, call.payload.GetNumberOfUnreadBits());
        RelayRPCToPlayer(call.name, relayed, header.relayTarget);
        return;
    }
    NetworkView* view = FindNetworkView(header.viewID);
    // An unknown view also stops relaying and buffering, since the group that both need comes from
    // the view.
    if (view == nullptr)
    {
        NetworkError(Format("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                            call.name.c_str(), header.viewID.ToString().c_str())
                         .c_str());
        return;
    }
    const NetworkPlayerEntry* player = FindPlayer(call.sender);
    // Comes before RelayRPC, so a group the server has switched off for this sender keeps the call
    // from the other players and the buffer too, not just from running here.
    if (player != nullptr && (player->receivingGroupMask & (1u << view->GetGroup())) == 0)
    {
        NetworkInfo(
            Format("RPC %s is ignored since the group of the network view is disabled.", call.name.c_str())
                .c_str());
        return;
    }
    // A call without a time of its own is given the time of arrival, and the other players then
    // receive that same value.
    const UInt64 timestamp = call.hasTimestamp ? call.timestamp : Peer::GetTimeMs();
    // Relayed before it runs, because the invoke hook is given the payload to read from and
    // scripts may change the player list. Whatever the mode, the call is also invoked on this peer
    // below.
    RelayRPC(call.name, header.mode, header.viewID, view->GetGroup(), timestamp, call.sender, call.payload);
    NetworkMessageInfo info;
    info.timestamp = MillisecondsToSeconds(SInt64(timestamp));
    info.sender = player != nullptr ? player->playerID : -1;
    info.viewID = header.viewID;
    InvokeRPC(*view, call.name, call.payload, info);
}

void NetworkManager::InvokeRPC(NetworkView& view, const std::string& name, BitStream& payload,
                               const NetworkMessageInfo& info)
{
    // With no hook installed no script can be reached, so the call is reported as having no
    // matching function.
    if (s_NetworkScriptHooks.invoke == nullptr)
    {
        NetworkError(
            Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                   name.c_str(), view.GetGameObject().GetName())
                .c_str());
        return;
    }
    s_NetworkScriptHooks.invoke(view.GetGameObject(), name, payload, info);
}

// ---- The buffer ---------------------------------------------------------------------------------------

void NetworkManager::AddRPCToBuffer(const std::string& name, SInt32 sender, const NetworkViewID& viewID,
                                    int group, const BitStream& payload)
{
    // Both callers broadcast before they buffer, so at the limit connected players still get the
    // call and only later ones miss it. Older entries are never pushed out to make room.
    if (m_RPCBuffer.size() >= kMaxBufferedRPCs)
    {
        NetworkError(Format("RPC '%s' was not buffered: the RPC buffer holds its maximum of %d calls",
                            name.c_str(), int(kMaxBufferedRPCs))
                         .c_str());
        return;
    }
    // Added at the end, because SendBufferedRPCs replays from the front and later calls may build
    // on earlier ones.
    m_RPCBuffer.push_back({name, viewID, sender, group, payload});
    NetworkInfo(Format("Added RPC '%s' to buffer.", name.c_str()).c_str());
}

// The buffer holds no times, so each call is stamped with the time of the replay. A failed send is
// logged and the loop goes on with the next call.
void NetworkManager::SendBufferedRPCs(const NetworkPlayerEntry& player)
{
    for (const BufferedRPC& call : m_RPCBuffer)
    {
        if (player.relayed)
        {
            const BitStream header = RelayHeader(MsgRelayToClient, player.address);
            if (!CallRPC(call.name, call.payload, m_ProxyAddress, Peer::GetTimeMs(), &header))
                NetworkError("Couldn't send buffered RPCs to proxied client");
        }
        else if (!CallRPC(call.name, call.payload, player.address, Peer::GetTimeMs(), nullptr))
            NetworkError("Couldn't send buffered RPCs to client");
    }
}

// Three filters that must all match, two with a value that matches everything: player -1 and the
// unassigned view id. The mask has one bit for each group, so player 3, the unassigned view and
// mask 2 remove what player 3 buffered in group 1. A mask of 0 removes nothing.
void NetworkManager::RemoveRPCs(int playerID, const NetworkViewID& viewID, UInt32 groupMask)
{
    // A client holds no buffer to clean, so the request goes to the server, which applies it in
    // HandleRemoveRPCs.
    if (m_PeerRole == kPeerClient)
    {
        BitStream request;
        WriteRemoveRPCs(request, {playerID, viewID, groupMask});
        if (m_Peer.Send(request, kReliableOrdered, 0, m_ServerAddress, false))
            NetworkInfo("Sent remove RPCs player command to server");
        else
            NetworkError("Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID unassigned = NetworkViewID::GetUnassignedViewID();
    int removed = 0;
    // The calls that stay keep their order, which the replay to new players relies on. The
    // predicate runs once for each entry, so counting and logging inside it are exact.
    std::erase_if(m_RPCBuffer,
                  [&](const BufferedRPC& call)
                  {
                      const bool matches = (groupMask & (1u << call.group)) != 0 &&
                                           (viewID == unassigned || call.viewID == viewID) &&
                                           (playerID == -1 || call.sender == playerID);
                      if (!matches)
                          return false;
                      NetworkInfo(
                          Format("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                                 call.name.c_str(), call.viewID.ToString().c_str(), call.sender, call.group)
                              .c_str());
                      ++removed;
                      return true;
                  });
    NetworkInfo(Format("%d RPC function were removed with RemoveRPC", removed).c_str());
}

// Accepted only on the server and from a listed player, because the sender's entry supplies the id
// that limits what is removed.
void NetworkManager::HandleRemoveRPCs(const Packet& packet)
{
    const NetworkPlayerEntry* sender = FindPlayer(packet.systemAddress);
    if (m_PeerRole != kPeerServer || sender == nullptr)
    {
        NetworkError(Format("Unhandled message %d from %s", int(MsgRemoveRPCs),
                            packet.systemAddress.ToString().c_str())
                         .c_str());
        return;
    }
    // The request type below needs its leading colons: inside the class the plain name means the
    // member function.
    BitStream stream(packet.data.data(), packet.data.size());
    ::RemoveRPCs request;
    if (!ReadRemoveRPCs(stream, request))
        return ReportMalformed(packet, MsgRemoveRPCs);
    // A client may only take back its own calls.
    RemoveRPCs(sender->playerID, request.viewID, request.groupMask);
}
