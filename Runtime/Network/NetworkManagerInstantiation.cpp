// NetworkManager: network instantiation (the buffered internal call "__RPCNetworkInstantiate", so that
// later players create the object too) and destruction ("__RPCNetworkDestroy").
#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

#include <utility>

// Creates and destroys networked objects on this peer and tells the others to do the same.
// Instantiate packs the prefab's GUID, pose, group and one new view ID per view into a payload,
// sends it, then makes its own clone through InstantiateFromStream, the path HandleInstantiateCall
// also uses for arrived calls. View IDs are matched to views by position alone, so the depth-first
// walk here must give the same order on sender and receiver. Destruction runs locally first and
// then sends just the view ID; a server passes a client's call on to the other players.
void CollectNetworkViews(Transform& root, std::vector<NetworkView*>& views)
{
    GameObject& gameObject = root.GetGameObject();
    for (int index = 0; index < gameObject.GetComponentCount(); ++index)
        if (NetworkView* view = dynamic_pptr_cast<NetworkView>(gameObject.GetComponentPtrAtIndex(index)))
            views.push_back(view);
    for (int child = 0; child < root.GetChildrenCount(); ++child)
        CollectNetworkViews(root.GetChild(child), views);
}

void NetworkManager::SetAssetToPrefab(const std::map<NetworkPrefabGUID, PPtr<GameObject>>& assetToPrefab)
{
    m_AssetToPrefab = assetToPrefab;
    m_PrefabToAsset.clear();
    // The reverse map is rebuilt from scratch so that no entry of the former set survives. If two
    // GUIDs name the same prefab, the greater one wins, because the map is walked in ascending
    // order and later writes overwrite.
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset[prefab.GetInstanceID()] = guid;
}

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation,
                                    int group)
{
    if (m_PeerRole == kPeerDisconnected)
    {
        NetworkError("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    GameObject* gameObject = dynamic_pptr_cast<GameObject>(&prefab);
    Component* component = dynamic_pptr_cast<Component>(&prefab);
    // A component stands for its whole game object: the GUID lookup and the view walk need the
    // object, while the component itself is sent as an index.
    if (component != nullptr)
        gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        NetworkError(Format("The prefab '%s' reference must be a component or game object.", prefab.GetName())
                         .c_str());
        return nullptr;
    }
    NetworkInstantiatePayload payload;
    NetworkPrefabGUID guid;
    // Receivers look the prefab up by GUID in their own table, so a prefab missing from this table
    // cannot be sent and is refused before any view ID is used up.
    if (!FindPrefabGUID(gameObject->GetInstanceID(), guid))
    {
        NetworkError(Format("The object %s must be a prefab in the project view.", prefab.GetName()).c_str());
        return nullptr;
    }
    std::copy(std::begin(guid.data), std::end(guid.data), payload.prefabGUID);
    // The position in the component list identifies the component on the other side: the third one
    // is sent as 2. For a game object the field is left as constructed.
    if (component != nullptr)
        for (int index = 0; index < gameObject->GetComponentCount(); ++index)
            if (gameObject->GetComponentPtrAtIndex(index) == component)
                payload.componentIndex = UInt8(index);

    std::vector<NetworkView*> views;
    CollectNetworkViews(gameObject->GetComponent<Transform>(), views);
    // One ID per view, in walk order. With one view on the root and two on a child, the root's
    // view gets the first ID and the child's views the second and third.
    for (size_t i = 0; i < views.size(); ++i)
        payload.viewIDs.push_back(AllocateViewID());
    payload.group = group;
    payload.position = position;
    payload.rotation = rotation;
    BitStream stream;
    WriteNetworkInstantiatePayload(stream, payload);
    // Sent before the local clone exists, so anything the clone's awake code sends goes out after
    // the call that creates the object.
    SendRPC(kRPCNetworkInstantiate, kRPCModeAll | kRPCModeBuffered, stream,
            payload.viewIDs.empty() ? NetworkViewID::GetUnassignedViewID() : payload.viewIDs.front(), group);
    return InstantiateFromStream(stream, GetInternalAddress(), Peer::GetTimeMs());
}

void NetworkManager::HandleInstantiateCall(RPCCall& call)
{
    SInt32 group = 0;
    // The range check has to come before the shift below, which is undefined for a negative group
    // or one of 32 and more.
    if (!call.payload.ReadSInt32(group) || group < 0 || group >= kNetworkGroupCount)
    {
        ReportMalformedCall(call);
        return;
    }
    const NetworkPlayerEntry* player = FindPlayer(call.sender);
    // A sender that is not in the player list passes this test. For a listed one, group 3 tests
    // bit 8 of its mask; a cleared bit ends the call here, with neither a clone nor a relay.
    if (player != nullptr && (player->receivingGroupMask & (1u << group)) == 0)
    {
        NetworkInfo("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // Chosen once, so that the local scripts and the relayed call carry the same time.
    const UInt64 timestamp = call.hasTimestamp ? call.timestamp : Peer::GetTimeMs();
    call.payload.SetReadOffset(0);
    InstantiateFromStream(call.payload, call.sender, timestamp);
    RelayRPC(call.name, kRPCModeAll | kRPCModeBuffered, NetworkViewID::GetUnassignedViewID(), group,
             timestamp, call.sender, call.payload);
}

void NetworkManager::ReportMalformedCall(const RPCCall& call) const
{
    NetworkError(
        Format("Malformed RPC '%s' from %s", call.name.c_str(), call.sender.ToString().c_str()).c_str());
}

Object* NetworkManager::InstantiateFromStream(BitStream& stream, const SystemAddress& sender,
                                              UInt64 timestamp)
{
    // Callers may hand over a stream that is partly read or freshly written; the payload is always
    // parsed from its start.
    stream.SetReadOffset(0);
    NetworkInstantiatePayload payload;
    if (!ReadNetworkInstantiatePayload(stream, payload))
    {
        NetworkError(Format("Malformed Network.Instantiate from %s", sender.ToString().c_str()).c_str());
        return nullptr;
    }
    NetworkPrefabGUID guid;
    std::copy(std::begin(payload.prefabGUID), std::end(payload.prefabGUID), guid.data);
    const auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError(
            "Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
            "project");
        return nullptr;
    }
    // A GUID can be in the table while its reference resolves to no object, hence a second check
    // after the lookup.
    GameObject* prefab = found->second;
    if (prefab == nullptr)
    {
        NetworkError("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    if (payload.componentIndex != NetworkInstantiatePayload::kGameObjectItself)
    {
        // The index comes from the sender and is checked against this peer's prefab: with three
        // components, 0 to 2 pass.
        if (payload.componentIndex >= prefab->GetComponentCount())
        {
            NetworkError("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->GetComponentPtrAtIndex(payload.componentIndex);
    }

    TempRemapTable remapped;
    Object* clone = CloneObject(*source, payload.position, payload.rotation, remapped);
    if (clone == nullptr)
        return nullptr;
    GameObject* cloneObject = dynamic_pptr_cast<GameObject>(clone);
    // The source was a game object or one of its components, so a clone that is not the former
    // must be the latter, which makes the static cast valid.
    if (cloneObject == nullptr)
        cloneObject = static_cast<Component*>(clone)->GetGameObjectPtr();
    Transform& root = cloneObject->GetComponent<Transform>();
    std::vector<NetworkView*> views;
    CollectNetworkViews(root, views);
    // IDs are assigned between cloning and awakening, so that awake code already finds the views
    // under their network IDs. On a mismatch the shorter list sets the limit: with three views and
    // two IDs the third view is given none, the error below is logged and the clone is kept.
    for (size_t i = 0; i < views.size() && i < payload.viewIDs.size(); ++i)
        views[i]->SetViewID(payload.viewIDs[i]);
    if (views.size() != payload.viewIDs.size())
        NetworkError("Network.Instantiate received non-matching number of view id's as contained in prefab");
    AwakeClonedObjects(remapped);

    NetworkMessageInfo info;
    info.timestamp = MillisecondsToSeconds(SInt64(timestamp));
    const NetworkPlayerEntry* player = FindPlayer(sender);
    // Scripts see -1 as the sender when the address belongs to no listed player.
    info.sender = player != nullptr ? player->playerID : -1;
    if (GetNetworkScriptHooks().sendNetworkInstantiate != nullptr)
        GetNetworkScriptHooks().sendNetworkInstantiate(root.GetGameObject(), info);
    return clone;
}

// ---- Destruction ------------------------------------------------------------------------------------

namespace
{
// The hook replaces the engine's own destruction rather than adding to it. The view belongs to the
// destroyed object, so callers must take what they need from it beforehand.
void DestroyViewGameObject(NetworkView& view)
{
    GameObject& gameObject = view.GetGameObject();
    if (GetNetworkScriptHooks().destroyGameObject != nullptr)
        GetNetworkScriptHooks().destroyGameObject(gameObject);
    else
        DestroyObjectHighLevel(&gameObject);
}
} // namespace

void NetworkManager::DestroyObjectByViewID(const NetworkViewID& viewID)
{
    if (m_DebugLevel > 0)
        LogString(Format("Destroying object with view ID '%s'", viewID.ToString().c_str()).c_str());
    NetworkView* view = FindNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkError("Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Read now because the view is not to be touched after the destruction, yet the group is still
    // needed to filter the receivers.
    const int group = view->GetGroup();
    DestroyViewGameObject(*view);
    BitStream payload;
    WriteNetworkViewID(payload, viewID);
    // A client tells only the first entry of its player list, the server, which passes the call
    // on. A client without players falls through to the broadcast, whose loop then has nobody to
    // send to.
    if (m_PeerRole == kPeerClient && !m_Players.empty())
        SendRPCToPlayer(kRPCNetworkDestroy, m_Players.front(), payload, group);
    else
        BroadcastCallWithoutTimestamp(kRPCNetworkDestroy, payload, kUnassignedSystemAddress, group);
}

void NetworkManager::BroadcastCallWithoutTimestamp(const char* name, const BitStream& payload,
                                                   const SystemAddress& excluded, int group)
{
    for (const NetworkPlayerEntry& player : m_Players)
    {
        // The group is tested against each player's own sending mask: group 5 needs bit 0x20. A
        // failed send is logged and the loop goes on to the next player.
        if (player.address == excluded || player.disconnecting ||
            (player.sendingGroupMask & (1u << group)) == 0)
            continue;
        if (!m_Peer.RPC(name, payload, kReliableOrdered, 0, player.address, false, nullptr))
            NetworkError(Format("Couldn't send RPC function '%s'\n", name).c_str());
    }
}

void NetworkManager::HandleDestroyCall(RPCCall& call)
{
    NetworkViewID viewID;
    if (!ReadNetworkViewID(call.payload, viewID))
    {
        ReportMalformedCall(call);
        return;
    }
    NetworkFull(Format("Network destroying view ID '%s'", viewID.ToString().c_str()).c_str());
    // Stays 0 when the view is not found here; a server then still passes the call on, filtered by
    // group 0.
    int group = 0;
    if (NetworkView* view = FindNetworkView(viewID))
    {
        group = view->GetGroup();
        DestroyViewGameObject(*view);
    }
    else
        NetworkError(
            Format("Couldn't perform remote Network.Destroy because the network view '%s' could not be "
                   "located.",
                   viewID.ToString().c_str())
                .c_str());
    // The sender is left out because DestroyObjectByViewID has already destroyed its copy before
    // sending.
    if (m_PeerRole == kPeerServer)
        BroadcastCallWithoutTimestamp(kRPCNetworkDestroy, call.payload, call.sender, group);
}

void NetworkManager::DestroyPlayerObjects(int playerID)
{
    // The limit holds for clients alone; a server may pass the ID of any player.
    if (m_PeerRole == kPeerClient && playerID != m_PlayerID)
    {
        NetworkError(
            Format("A client can only destroy his own player objects, %d is a remote player", playerID)
                .c_str());
        return;
    }
    NetworkInfo(Format("Destroying objects belonging to player %d", playerID).c_str());
    // Identifiers first: destroying a game object takes its views (and its children's) out of the lists.
    std::vector<NetworkViewID> owned;
    // These two lists hold enabled views only, so an object whose views are all disabled is not
    // picked up.
    for (const List<NetworkView>* list : {&m_SynchronizedViews, &m_UnsynchronizedViews})
        for (ListNode<NetworkView>* node = list->begin(); node != list->end(); node = node->GetNext())
            if (m_ViewIDAllocator.FindOwner(node->GetData()->GetViewID()) == playerID)
                owned.push_back(node->GetData()->GetViewID());
    for (const NetworkViewID& viewID : owned)
        DestroyObjectByViewID(viewID);
    if (owned.empty())
        LogString(Format("No objects for the given player ID were deleted %d", playerID).c_str());
}
