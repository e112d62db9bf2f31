/*
 * Replicates the state of one observed component to other peers and sends script calls addressed
 * by view ID. SendState sorts the players into those due an update and those due a first full
 * state, PackState writes the header and the observed values, and SendStatePacket delivers the
 * bytes directly or through the proxy; ReceiveState runs the same SerializeObserved in the reading
 * direction. In reliable delta mode both ends keep the last state as a reference, and these must
 * advance in step. Per-player scope and initial-state bits are indexed by the player's scope
 * index. The manager supplies players, roles and the peer.
 */
#include "Runtime/Network/NetworkView.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <utility>

IMPLEMENT_CLASS(NetworkView)

namespace
{
// Both stay null until installed; SerializeObserved then treats any component other than a
// Rigidbody or Transform as unsupported.
ObservedStateSerializer s_AnimationStateSerializer = nullptr;
ObservedStateSerializer s_ScriptStateSerializer = nullptr;

// The view ID's field carries this meta flag in the stored type tree.
const TransferMetaFlags kViewIDMetaFlag = TransferMetaFlags(16);

// Serves both directions: a writing packer sends the values fetched here, a reading one overwrites
// them. The order of the Serialize calls is the wire order, so both ends must agree on it.
void SerializeRigidbody(Rigidbody& body, BitstreamPacker& packer)
{
    Vector3f position = body.GetPosition();
    Quaternionf rotation = body.GetRotation();
    Vector3f velocity = body.GetVelocity();
    Vector3f angularVelocity = body.GetAngularVelocity();
    packer.Serialize(position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(velocity, 0.00001f);
    packer.Serialize(angularVelocity, 0.00001f);
    // The body is touched only after all four values were read without error, so a cut packet
    // can't leave it with a new position and an old velocity.
    if (!packer.IsReading() || !packer.HasReadNoErrors())
        return;
    body.SetPosition(position);
    body.SetRotation(rotation);
    body.SetVelocity(velocity);
    body.SetAngularVelocity(angularVelocity);
}

// Works like SerializeRigidbody but in local space, so the result on the receiver depends on the
// parent there. The three values are applied in one call, and only after an error-free read.
void SerializeTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(scale, 0.00001f);
    if (packer.IsReading() && packer.HasReadNoErrors())
        transform.SetLocalTRS(position, rotation, scale);
}

// An index that is negative or past the end counts as false, so a player whose bit was never
// stored is taken as not yet sent an initial state.
bool ScopeBit(const std::vector<bool>& bits, SInt32 index)
{
    return index >= 0 && size_t(index) < bits.size() && bits[index];
}
} // namespace

void SetAnimationStateSerializer(ObservedStateSerializer serializer)
{
    RecordHookTableInstalled("AnimationStateSerializer", serializer != nullptr);
    s_AnimationStateSerializer = serializer;
}

void SetScriptStateSerializer(ObservedStateSerializer serializer)
{
    RecordHookTableInstalled("ScriptStateSerializer", serializer != nullptr);
    s_ScriptStateSerializer = serializer;
}

// Two separate links let the view stand in the manager's list of all views and in its synchronized
// or unsynchronized list at the same time.
NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_AllViewsLink(this), m_ManagerLink(this)
{
}

void NetworkView::Reset()
{
    Super::Reset();
    // A freshly reset view observes the Transform found by this query until another component is
    // assigned.
    m_Observed = QueryComponent<Transform>();
}

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_StateSynchronization, "m_StateSynchronization", "int");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", kViewIDMetaFlag);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NetworkView)

void NetworkView::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // Without a manager the method has already returned, so the view is neither listed nor given a
    // level prefix.
    manager->GetAllViews().push_back(m_AllViewsLink);
    // A scene view is qualified by the prefix current when its level loaded.
    if ((mode == kDidLoadFromDisk || mode == kDidLoadThreaded) && m_ViewID.IsSceneID())
        m_ViewID.m_LevelPrefix = UInt32(manager->GetLevelPrefix());
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // The list is chosen from the synchronization mode at the time of this call.
    if (m_StateSynchronization != kNetworkSyncOff)
        manager->GetSynchronizedViews().push_back(m_ManagerLink);
    else
        manager->GetUnsynchronizedViews().push_back(m_ManagerLink);
}

void NetworkView::RemoveFromManager()
{
    // One link serves both lists, so removal needn't know which of them holds the view.
    m_ManagerLink.RemoveFromList();
}

void NetworkView::SetGroup(int group)
{
    // SendState uses the group as a shift count into a 32-bit mask, so it must stay within 0 to
    // 31; group 5 tests 1u << 5 = 32. A rejected value leaves the old group in place.
    if (group < 0 || group >= kNetworkGroupCount)
    {
        ErrorString("Groups must be between 0 and 31.");
        return;
    }
    m_Group = group;
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr)
        manager->NetworkFull(Format("Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                                    m_ViewID.ToString().c_str(), viewID.ToString().c_str())
                                 .c_str());
    // The ID must be stored first, because UpdateOwnerAddress looks up the owner of m_ViewID.
    m_ViewID = viewID;
    UpdateOwnerAddress();
    // The bits only grow here, and new ones start as true: a player is in scope until SetScope
    // says otherwise. Existing choices survive a change of ID.
    if (manager != nullptr && m_InScope.size() < manager->GetScopeIndexCount())
        m_InScope.resize(manager->GetScopeIndexCount(), true);
}

// Derives the address that SendStateToAll leaves out. A view owned by this player gets the
// internal address; on the server another player's view gets that player's address, or the
// unassigned one if the player is gone. On a client a view owned by someone else keeps the default
// address set first.
void NetworkView::UpdateOwnerAddress()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    m_OwnerAddress = SystemAddress();
    if (manager == nullptr)
        return;
    const SInt32 owner = manager->GetViewIDAllocator().FindOwner(m_ViewID);
    if (owner == manager->GetPlayerID())
        m_OwnerAddress = manager->GetInternalAddress();
    else if (manager->GetPeerRole() == kPeerServer)
    {
        const NetworkPlayerEntry* player = std::as_const(*manager).FindPlayer(owner);
        m_OwnerAddress = player != nullptr ? player->address : kUnassignedSystemAddress;
    }
}

// Sets whether this view's state goes to one player. An unknown player, or one without a scope
// index yet, is reported as an error and changes nothing.
bool NetworkView::SetScope(int playerID, bool inScope)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const NetworkPlayerEntry* player =
        manager != nullptr ? std::as_const(*manager).FindPlayer(playerID) : nullptr;
    if (player == nullptr || player->scopeIndex == -1)
    {
        ErrorString(Format("Player index %d not found when setting scope in network view %s", playerID,
                           m_ViewID.ToString().c_str())
                        .c_str());
        return false;
    }
    const size_t index = size_t(player->scopeIndex);
    // With 2 bits stored and index 4, the list grows to 5, entries 2 and 3 become true and entry 4
    // takes the requested value. The flag itself only selects the log text.
    const bool grew = index >= m_InScope.size();
    if (grew)
        m_InScope.resize(index + 1, true);
    m_InScope[index] = inScope;
    manager->NetworkInfo(
        Format(grew ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
               int(index), inScope ? "in" : "out of", m_ViewID.ToString().c_str())
            .c_str());
    return true;
}

// Prepares the view for a player who has just received this scope index. The bits may be left from
// an earlier holder of the same index, so both are reset: the initial state is due again and the
// player is in scope.
void NetworkView::OnScopeIndexAssigned(SInt32 scopeIndex)
{
    const size_t index = size_t(scopeIndex);
    if (index < m_InitialStateSent.size())
    {
        if (m_InitialStateSent[index])
            GetNetworkManagerPtr()->NetworkInfo(
                Format("Initial state being sent to index %d", int(scopeIndex)).c_str());
        m_InitialStateSent[index] = false;
    }
    if (index >= m_InScope.size())
        m_InScope.resize(index + 1, true);
    m_InScope[index] = true;
}

// With the sent bits gone, the next SendState treats each player it selects as new and sends an
// initial state, which in delta mode also replaces m_LastSentState. Scope bits are kept.
void NetworkView::ForgetPeers()
{
    m_InitialStateSent.clear();
    m_OwnerAddress = SystemAddress();
}

// ---- Sending ----------------------------------------------------------------------------------------

void NetworkView::SendStateToAll()
{
    // In a broadcast the address names the player to leave out, here the owner, who is the source
    // of the state.
    SendState(m_OwnerAddress, true);
}

// Each selected player lands in one of two lists, and each list is served by a single packed
// stream. The meaning of target depends on broadcast: everyone but that address when true, only
// that address when false.
void NetworkView::SendState(const SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    const bool onClient = manager->GetPeerRole() == kPeerClient;
    std::vector<const NetworkPlayerEntry*> updates;
    std::vector<const NetworkPlayerEntry*> initials;
    for (const NetworkPlayerEntry& player : manager->GetPlayers())
    {
        const bool selected = broadcast ? !(player.address == target) : player.address == target;
        // A client counts each entry of its player list without testing target or group; the
        // address and group tests decide only on other roles.
        const bool counted = onClient || (selected && (player.sendingGroupMask & (1u << m_Group)) != 0);
        if (!counted)
            continue;
        const size_t index = size_t(player.scopeIndex);
        if (index >= m_InScope.size())
            m_InScope.resize(index + 1, true);
        // An out-of-scope player is skipped before the initial-state bit is touched, so one who
        // has had no state yet still gets the full state first on coming into scope.
        if (!m_InScope[index])
            continue;
        if (ScopeBit(m_InitialStateSent, player.scopeIndex))
        {
            updates.push_back(&player);
            continue;
        }
        if (index < m_InitialStateSent.size())
            manager->NetworkInfo(Format("Initial state being sent to index %d", int(index)).c_str());
        else
            m_InitialStateSent.resize(index + 1, false);
        // Set while sorting, so the next call puts this player among the updates.
        m_InitialStateSent[index] = true;
        initials.push_back(&player);
    }

    const bool delta = m_StateSynchronization == kNetworkSyncReliableDelta;
    BitStream stream;
    // Updates must be packed before the initial states. The initial pack replaces m_LastSentState,
    // and an update packed after that would be a difference from a state these players never
    // received.
    if (!updates.empty())
    {
        std::vector<char> newReference(m_LastSentState.size());
        // PackState answers false when nothing differs from the reference; then no packet goes out
        // and the reference stays as it was.
        if (PackState(stream, delta ? &newReference : nullptr, delta ? &m_LastSentState : nullptr,
                      MsgStateUpdate))
        {
            // A delta can only be decoded on top of the one before it, so none may be lost or
            // reordered. In the other mode each packet carries the full values, so a lost one is
            // made good by the next.
            for (const NetworkPlayerEntry* player : updates)
                SendStatePacket(stream, *player, false, delta ? kReliableOrdered : kUnreliableSequenced);
            manager->NetworkFull(Format("Sending generic state update, broadcast %s, view ID '%s'\n",
                                        broadcast ? "on" : "off", m_ViewID.ToString().c_str())
                                     .c_str());
            if (delta)
                m_LastSentState.swap(newReference);
        }
    }
    if (!initials.empty())
    {
        // The receiver clears its reference on an initial state, so the sender must pack against
        // an empty one too.
        const std::vector<char> empty;
        std::vector<char> newReference;
        PackState(stream, delta ? &newReference : nullptr, delta ? &empty : nullptr, MsgInitialState);
        // Sent reliably in either mode, because the bit set above means it won't be repeated.
        for (const NetworkPlayerEntry* player : initials)
            SendStatePacket(stream, *player, true, kReliableOrdered);
        manager->NetworkFull(Format("Sending generic initial state update, broadcast %s, view ID '%s'\n",
                                    broadcast ? "on" : "off", m_ViewID.ToString().c_str())
                                 .c_str());
        if (delta)
            m_LastSentState.swap(newReference);
    }
}

// Delivers one already packed state to one player. Failure is only logged; the caller isn't told.
void NetworkView::SendStatePacket(const BitStream& stream, const NetworkPlayerEntry& player, bool initial,
                                  PacketReliability reliability)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    Peer& peer = manager.GetPeer();
    if (player.relayed)
    {
        // A relayed player is reached through the proxy: a header naming the player's address goes
        // in front of the unchanged packet, and the whole is sent to the proxy's address.
        BitStream relayed;
        WriteRelayToClientHeader(relayed, player.address);
        relayed.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
        manager.NetworkFull(
            Format(initial ? "Sending initial state relay message through proxy, destination is %s"
                           : "Sending state update relay message through proxy, destination is %s",
                   player.address.ToString().c_str())
                .c_str());
        if (!peer.Send(relayed, reliability, 0, manager.GetProxyAddress(), false))
            manager.NetworkError(initial ? "Failed to send relayed initial update"
                                         : "Failed to send relayed state update");
        return;
    }
    if (!peer.Send(stream, reliability, 0, player.address, false))
        manager.NetworkError(initial ? "Failed to send initial update" : "Failed to send state update");
}

// Fills the stream with a state packet and answers whether it holds something to send. The
// references are given only in delta mode; newReference then receives the state that the caller
// keeps for the next call.
bool NetworkView::PackState(BitStream& stream, std::vector<char>* newReference,
                            const std::vector<char>* reference, int messageID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // SendState passes the same stream for updates and initial states, so the earlier packet must
    // be cleared first.
    stream.Reset();
    StatePacketHeader header;
    // Only a client that uses the proxy marks its packet for relaying to the server.
    header.relayToServer =
        manager != nullptr && manager->GetPeerRole() == kPeerClient && manager->GetUseProxy();
    header.time = Peer::GetTimeMs();
    header.messageID = UInt8(messageID);
    header.viewID = m_ViewID;
    WriteStatePacketHeader(stream, header);

    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    // The last argument gives the direction: false writes here, true reads in ReceiveState.
    BitstreamPacker packer = reference != nullptr ? BitstreamPacker(stream, newReference, reference->data(),
                                                                    reference->size(), false)
                                                  : BitstreamPacker(stream, false);
    switch (SerializeObserved(packer, info))
    {
    case kObservedDone:
        return packer.IsDifferent();
    // m_Observed can be used here without a test, since a missing component gives kObservedMissing
    // and ends in the default case.
    case kObservedUnsupported:
        if (manager != nullptr)
            manager->NetworkErrorObject(
                Format("Network View synchronization of  %s is not supported. Pack the state manually from a "
                       "script.",
                       Object::ClassIDToString(m_Observed->GetClassID()).c_str())
                    .c_str(),
                GetInstanceID());
        return false;
    default:
        return false;
    }
}

// The single place where both directions choose the serializer, so sender and receiver use the
// same layout as long as they observe the same kind of component.
NetworkView::ObservedResult NetworkView::SerializeObserved(BitstreamPacker& packer,
                                                           const NetworkMessageInfo& info)
{
    Component* observed = m_Observed;
    if (observed == nullptr)
        return kObservedMissing;
    // The built-in types are tried first, then the animation serializer, then the script one. A
    // serializer answers false to decline, which passes the component on; if both decline or are
    // absent, the type is unsupported.
    if (Rigidbody* body = dynamic_pptr_cast<Rigidbody>(observed))
        SerializeRigidbody(*body, packer);
    else if (Transform* transform = dynamic_pptr_cast<Transform>(observed))
        SerializeTransform(*transform, packer);
    else if (!(s_AnimationStateSerializer != nullptr &&
               s_AnimationStateSerializer(*observed, packer, info)) &&
             !(s_ScriptStateSerializer != nullptr && s_ScriptStateSerializer(*observed, packer, info)))
        return kObservedUnsupported;
    return kObservedDone;
}

// ---- Remote procedure calls -------------------------------------------------------------------------

bool NetworkView::CanSendRPC(const std::string& name) const
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || manager->GetPeerRole() == kPeerDisconnected)
    {
        ErrorString("Can't send RPC function since no connection was started.");
        return false;
    }
    // A disabled group is a legitimate setting, so the call is dropped with an information
    // message, while a missing connection above is an error.
    if (!manager->IsSendingGlobal(m_Group))
    {
        manager->NetworkInfo(
            Format("RPC %s is ignored since the group of its network view is disabled.", name.c_str())
                .c_str());
        return false;
    }
    return true;
}

bool NetworkView::PackRPCParameters(const std::string& name, BitStream& payload, const void* arguments)
{
    const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    // With no script runtime installed no method can match, so the call is reported like one to an
    // unknown function.
    if (hooks.packParameters == nullptr)
    {
        ErrorString(
            Format("RPC call failed because the function '%s' does not exist in the any script attached "
                   "to'%s'",
                   name.c_str(), GetGameObject().GetName())
                .c_str());
        return false;
    }
    return hooks.packParameters(GetGameObject(), name, payload, arguments);
}

// Sends a script call by target mode. The payload is the header followed by the parameters, and it
// is built completely before anything runs or leaves.
void NetworkView::RPC(const std::string& name, UInt32 mode, const void* arguments)
{
    if (!CanSendRPC(name))
        return;
    NetworkManager& manager = *GetNetworkManagerPtr();
    BitStream payload;
    ScriptRPCHeader header;
    header.viewID = m_ViewID;
    header.mode = mode;
    // If the view ID can't be written or the arguments are rejected, the call is neither sent nor
    // run locally.
    if (!WriteScriptRPCHeader(payload, header) || !PackRPCParameters(name, payload, arguments))
        return;
    // Masking drops the buffered flag, so mode 6 (2 + 4) also runs locally. The call runs here
    // before it is sent.
    if ((mode & kRPCModeTargetMask) == kRPCModeAll)
    {
        const NetworkPlayerEntry* self = manager.FindPlayer(manager.GetInternalAddress());
        NetworkMessageInfo info;
        info.timestamp = MillisecondsToSeconds(SInt64(Peer::GetTimeMs()));
        // The sender is -1 when this machine's own address isn't in the player list.
        info.sender = self != nullptr ? self->playerID : -1;
        info.viewID = m_ViewID;
        // Reading the header from a copy leaves the read position at the parameters, where the
        // invoking code expects it, without moving that of the payload sent below.
        BitStream local = payload;
        ReadScriptRPCHeader(local, header);
        manager.InvokeRPC(*this, name, local, info);
    }
    manager.SendRPC(name, mode, payload, m_ViewID, m_Group);
}

// Sends a script call to one player. The server must know the target itself; any other peer that
// lacks it sends the call with the relay fields filled in.
void NetworkView::RPCToPlayer(const std::string& name, int playerID, const void* arguments)
{
    if (!CanSendRPC(name))
        return;
    NetworkManager& manager = *GetNetworkManagerPtr();
    ScriptRPCHeader header;
    header.viewID = m_ViewID;
    header.mode = kRPCModeSpecificPlayer;
    const NetworkPlayerEntry* target = std::as_const(manager).FindPlayer(playerID);
    if (target == nullptr)
    {
        if (manager.GetPeerRole() == kPeerServer)
        {
            ErrorString("Can't send RPC function because the target is not connected to the server.");
            return;
        }
        // The server passes it on.
        header.relayed = true;
        header.relayTarget = playerID;
        // The packet goes to the first entry of the player list, while relayTarget in the header
        // names the final receiver.
        target = &manager.GetPlayers().front();
    }
    BitStream payload;
    // The header is written only now because the relay fields had to be settled first.
    if (!WriteScriptRPCHeader(payload, header) || !PackRPCParameters(name, payload, arguments))
        return;
    manager.SendRPCToPlayer(name, *target, payload, m_Group);
}

// ---- Receiving --------------------------------------------------------------------------------------

void NetworkView::ReceiveState(BitStream& stream, const NetworkMessageInfo& info, int messageID)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    // An initial state starts the delta chain anew: the old reference is dropped, matching the
    // empty one the sender packed against.
    if (messageID == MsgInitialState)
    {
        m_InitialStateReceived = true;
        m_LastReceivedState.clear();
    }
    else if (m_StateSynchronization == kNetworkSyncReliableDelta && !m_InitialStateReceived)
    {
        // Without an initial state there is no reference to apply the differences to. Views in
        // other modes skip this test, as their updates carry full values.
        manager.NetworkError(Format("Received state update for view ID %s but no initial state has ever been "
                                    "sent. Ignoring message.\n",
                                    m_ViewID.ToString().c_str())
                                 .c_str());
        return;
    }

    const bool delta = m_StateSynchronization == kNetworkSyncReliableDelta;
    std::vector<char> newReference(m_LastReceivedState.size());
    // A delta view reads against the last received state and collects the new one in newReference;
    // otherwise the values are read as they stand.
    BitstreamPacker packer = delta ? BitstreamPacker(stream, &newReference, m_LastReceivedState.data(),
                                                     m_LastReceivedState.size(), true)
                                   : BitstreamPacker(stream, true);
    switch (SerializeObserved(packer, info))
    {
    case kObservedUnsupported:
        ErrorStringObject("Network View synchronization error. Received packet but the observed class is not "
                          "supported as a synchronization type",
                          GetInstanceID());
        break;
    case kObservedMissing:
        DebugStringToFile(
            "Receiving state for an object whose network view exists but the observed object no "
            "longer exists",
            0, __FILE__, __LINE__, kLog, GetInstanceID());
        break;
    default:
        break;
    }
    // A cut packet is not applied (above) and must not become the reference either.
    if (!packer.HasReadNoErrors())
    {
        manager.NetworkError(
            Format("State update for view ID %s ended early and was ignored", m_ViewID.ToString().c_str())
                .c_str());
        return;
    }
    manager.NetworkFull(
        Format("Received state update for view ID %s\n", m_ViewID.ToString().c_str()).c_str());
    // After a good read the new state becomes the reference, as it did on the sender. With A as
    // the initial state, both ends hold A; an update to B is packed and read against A, and then
    // both hold B.
    if (delta)
        m_LastReceivedState.swap(newReference);
}
