#pragma once
// NetworkView (class 148): ties a game object to the network. Its view ID finds the object on every
// peer; the owner sends the observed component's state several times per second (a Rigidbody, a
// Transform, an Animation or a script's OnSerializeNetworkView). Per connected player, by scope index,
// the view keeps whether the player is in scope and whether it has received the complete initial
// state; after that only changes are sent (ReliableDelta) or the full state each time (Unreliable).
//
// The view works with the network manager of the manager context (GetNetworkManagerPtr).

#include "Platform/NetworkKit/Peer.h"
#include "Platform/NetworkKit/SystemAddress.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>
#include <vector>

class BitStream;
class BitstreamPacker;
struct NetworkPlayerEntry;

enum NetworkStateSynchronization
{
    kNetworkSyncOff = 0,
    kNetworkSyncReliableDelta = 1,
    kNetworkSyncUnreliable = 2
};

// What a script's network callbacks are told about a packet.
struct NetworkMessageInfo
{
    double timestamp = -1.0; // the sender's clock in seconds; -1 when sending
    SInt32 sender = -1;      // the sender's player ID; -1 when sending or unknown
    NetworkViewID viewID;
};

// Observed kinds that live above the network area (animations, scripts) serialize their state through
// these, installed by their areas at start-up. Each answers false when the observed component is not
// its kind.
typedef bool (*ObservedStateSerializer)(Component& observed, BitstreamPacker& packer,
                                        const NetworkMessageInfo& info);
void SetAnimationStateSerializer(ObservedStateSerializer serializer);
void SetScriptStateSerializer(ObservedStateSerializer serializer);

class NetworkView : public Behaviour
{
    REGISTER_DERIVED_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    NetworkView(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID);
    Component* GetObserved() const { return m_Observed; }
    void SetObserved(Component* observed) { m_Observed = observed; }
    // Stored only: a changed mode moves the view between the manager's lists when it is next added.
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    int GetGroup() const { return m_Group; }
    void SetGroup(int group);
    // False, with an error, when the player has no scope index.
    bool SetScope(int playerID, bool inScope);

    const SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }

    // Calls a script method of this view's game object on other peers (mode: RPCMode bits), or on one
    // player. arguments: the script runtime's argument array, packed by its hooks (NetworkScriptHooks.h).
    void RPC(const std::string& name, UInt32 mode, const void* arguments);
    void RPCToPlayer(const std::string& name, int playerID, const void* arguments);

    // Sends the observed state to the selected players: with broadcast everybody but the target,
    // without it the target alone.
    void SendState(const SystemAddress& target, bool broadcast);
    // Server: everybody but the owner.
    void SendStateToAll();
    // Applies a received state; the stream stands at its body.
    void ReceiveState(BitStream& stream, const NetworkMessageInfo& info, int messageID);

    // Writes the state packet; answers whether the state differs from the reference.
    bool PackState(BitStream& stream, std::vector<char>* newReference, const std::vector<char>* reference,
                   int messageID);

    // ---- kept by the network manager -----------------------------------------------------------------
    // A new player took the scope index: it owes the initial state and is in scope.
    void OnScopeIndexAssigned(SInt32 scopeIndex);
    // The manager disconnected: every player owes the initial state again; no owner.
    void ForgetPeers();
    ListNode<NetworkView>& GetAllViewsLink() { return m_AllViewsLink; }
    ListNode<NetworkView>& GetManagerLink() { return m_ManagerLink; }

protected:
    ~NetworkView() override = default;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Writes or reads the observed component's state; false when nothing is observed or its kind is
    // not synchronized (errors are the caller's).
    enum ObservedResult
    {
        kObservedDone,
        kObservedMissing,
        kObservedUnsupported
    };
    ObservedResult SerializeObserved(BitstreamPacker& packer, const NetworkMessageInfo& info);
    void UpdateOwnerAddress();
    // The errors of a call that cannot leave: no connection, or the view's group switched off.
    bool CanSendRPC(const std::string& name) const;
    bool PackRPCParameters(const std::string& name, BitStream& payload, const void* arguments);
    void SendStatePacket(const BitStream& stream, const NetworkPlayerEntry& player, bool initial,
                         PacketReliability reliability);

    NetworkViewID m_ViewID;
    PPtr<Component> m_Observed;
    SystemAddress m_OwnerAddress;
    int m_Group = 0;
    int m_StateSynchronization = kNetworkSyncReliableDelta;
    std::vector<char> m_LastSentState;
    std::vector<char> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent; // by scope index
    std::vector<bool> m_InScope;          // by scope index
    bool m_InitialStateReceived = false;
    ListNode<NetworkView> m_AllViewsLink;
    ListNode<NetworkView> m_ManagerLink; // in the synchronized or the unsynchronized list
};
