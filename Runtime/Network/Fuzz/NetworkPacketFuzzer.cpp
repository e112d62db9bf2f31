// libFuzzer target for the multiplayer packet handlers: arbitrary packets reach a server's and a
// client's ProcessPacket (state updates for views both have among them), the internal and script
// remote procedure calls on either side (view-ID batches, instantiation of a registered prefab,
// destruction), the master-server interface and the connection tester. Each must end in a refusal at
// worst, never in a crash, a hang or a huge allocation.
//
// The server and the client are connected over 127.0.0.1 once; when an input ends their connection or
// destroys the views, the next input finds them made again. Objects an input instantiated are
// destroyed after it.
//
// Every service address is 127.0.0.1, and a master-server redirect elsewhere is not handed on: no input
// makes the process reach for another host.
//
// Input: a mode byte (below), then the packet's bytes; for a call, one byte picks the call's name and
// the rest is its payload.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a valid input of
// every kind into that folder (a seed corpus).

#include "Platform/NetworkKit/RemoteProcedureCall.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/MasterServerMessages.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Serialize/Fuzz/ObjectTransferFuzzing.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Transform/Transform.h"

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
enum Mode : UInt8
{
    kToServer,
    kToClient,
    kCallOnServer,
    kCallOnClient,
    kToMasterServerInterface,
    kToConnectionTester,
    kModeCount
};

const char* const kScriptCallName = "Fire";
const char* const kCallNames[] = {kRPCRequestViewIDBatch, kRPCReceiveViewIDBatch, kRPCNetworkInstantiate,
                                  kRPCNetworkDestroy, kScriptCallName};
const NetworkPrefabGUID kPrefabGUID = {{1, 2, 3, 4}};
// Nobody listens there: every service the handlers may turn to stays on this machine.
const SystemAddress kNowhere = {0x7F000001u, 9};
// The views each side has: one sent as deltas, one in full.
const NetworkViewID kDeltaViewID = NetworkViewID::Scene(0, 1);
const NetworkViewID kFullViewID = NetworkViewID::Scene(0, 2);

struct Side
{
    NetworkManager* manager = nullptr;
    PPtr<NetworkView> views[2];
};

Side s_Server, s_Client;
MasterServerInterface* s_MasterServer = nullptr;
std::unique_ptr<ConnectionTester> s_Tester;
GameObject* s_Prefab = nullptr;

void Use(NetworkManager* manager)
{
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
}

NetworkManager* MakeManager()
{
    NetworkManager* manager = Object::Produce<NetworkManager>();
    manager->SetProxyAddress(kNowhere);
    manager->ChangeFacilitatorAddress(kNowhere);
    manager->SetConnectionTesterAddress(kNowhere);
    manager->SetAssetToPrefab({{kPrefabGUID, PPtr<GameObject>(s_Prefab)}});
    return manager;
}

// The frames of both sides until the client is in (up to five seconds).
bool Connect()
{
    Use(s_Server.manager);
    if (s_Server.manager->InitializeServer(4, 0, false) != kNetworkNoError)
        return false;
    Use(s_Client.manager);
    if (s_Client.manager->Connect("127.0.0.1", s_Server.manager->GetLocalPort(), 0, "") != kNetworkNoError)
        return false;
    for (int frame = 0; frame < 5000; ++frame)
    {
        Use(s_Server.manager);
        s_Server.manager->NetworkUpdate();
        Use(s_Client.manager);
        s_Client.manager->NetworkUpdate();
        if (s_Client.manager->GetPeerRole() == kPeerClient && s_Server.manager->GetConnectionCount() == 1)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool Connected()
{
    return s_Client.manager->GetPeerRole() == kPeerClient && s_Client.manager->GetConnectionCount() == 1 &&
           s_Server.manager->GetPeerRole() == kPeerServer && s_Server.manager->GetConnectionCount() == 1;
}

void Reconnect()
{
    s_Tester.reset();
    for (Side* side : {&s_Server, &s_Client})
    {
        Use(side->manager);
        for (PPtr<NetworkView>& view : side->views)
            if (NetworkView* live = view)
                DestroyObjectHighLevel(live->GetGameObjectPtr(), true);
        side->manager->NetworkOnApplicationQuit();
        DeleteObjectInternal(side->manager);
        side->manager = MakeManager();
    }
    if (!Connect())
        std::abort(); // loopback refused us: nothing this target tests
    s_Tester = std::make_unique<ConnectionTester>(*s_Server.manager, kNowhere);
}

// Each side takes what the other sent, so that nothing piles up in the kit's queues.
void RunFrame()
{
    for (Side* side : {&s_Server, &s_Client})
    {
        Use(side->manager);
        side->manager->NetworkUpdate();
    }
}

// Each side's two views, made again where an input destroyed them.
void MakeViews(Side& side)
{
    Use(side.manager);
    const NetworkViewID viewIDs[2] = {kDeltaViewID, kFullViewID};
    const int modes[2] = {kNetworkSyncReliableDelta, kNetworkSyncUnreliable};
    for (int i = 0; i < 2; ++i)
    {
        if (side.views[i].Get() != nullptr)
            continue;
        GameObject& gameObject = CreateGameObject("view", {"Transform", "NetworkView"});
        NetworkView& view = *gameObject.QueryComponent<NetworkView>();
        view.SetStateSynchronization(modes[i]);
        view.SetViewID(viewIDs[i]);
        side.views[i] = &view;
    }
}

// What an input instantiated goes again.
void DestroyClones(Side& side)
{
    Use(side.manager);
    // By handle: a clone with several views is met more than once.
    std::vector<PPtr<GameObject>> clones;
    List<NetworkView>& views = side.manager->GetAllViews();
    for (ListNode<NetworkView>* node = views.begin(); node != views.end(); node = node->GetNext())
    {
        NetworkView& view = *node->GetData();
        if (PPtr<NetworkView>(&view) != side.views[0] && PPtr<NetworkView>(&view) != side.views[1])
            clones.push_back(&view.GetGameObject().GetComponent<Transform>().GetRoot().GetGameObject());
    }
    for (const PPtr<GameObject>& clone : clones)
        if (GameObject* live = clone)
            DestroyObjectHighLevel(live, true);
}

Packet MakePacket(const UInt8* data, size_t size, const SystemAddress& from)
{
    Packet packet;
    packet.systemAddress = from;
    packet.data.assign(data, data + size);
    return packet;
}

void Call(Side& side, const SystemAddress& from, const UInt8* data, size_t size)
{
    if (size < 1)
        return;
    const char* name = kCallNames[data[0] % std::size(kCallNames)];
    BitStream payload(data + 1, size - 1);
    BitStream packet;
    const UInt64 timestamp = 1000;
    WriteRPCPacket(packet, name, payload, &timestamp);
    side.manager->GetPeer().HandleRPCPacket(packet.GetData(), packet.GetNumberOfBytesUsed(), from);
}

// A redirect is handed on only when it keeps to this machine.
bool StaysOnThisMachine(const UInt8* data, size_t size)
{
    if (size == 0 || data[0] != kMsgMasterServerRedirect)
        return true;
    BitStream stream(data, size);
    SystemAddress masterServer, facilitator;
    if (!ReadMasterServerRedirect(stream, masterServer, facilitator))
        return true; // refused by the handler as well
    return masterServer.binaryAddress == kNowhere.binaryAddress &&
           facilitator.binaryAddress == kNowhere.binaryAddress;
}

void Feed(Mode mode, const UInt8* data, size_t size)
{
    const SystemAddress clientAddress = s_Server.manager->GetPlayers().front().address;
    const SystemAddress serverAddress = s_Client.manager->GetPlayers().front().address;
    switch (mode)
    {
    case kToServer:
        Use(s_Server.manager);
        s_Server.manager->ProcessPacket(MakePacket(data, size, clientAddress));
        break;
    case kToClient:
        Use(s_Client.manager);
        s_Client.manager->ProcessPacket(MakePacket(data, size, serverAddress));
        break;
    case kCallOnServer:
        Use(s_Server.manager);
        Call(s_Server, clientAddress, data, size);
        break;
    case kCallOnClient:
        Use(s_Client.manager);
        Call(s_Client, serverAddress, data, size);
        break;
    case kToMasterServerInterface:
        Use(s_Server.manager);
        if (StaysOnThisMachine(data, size))
            s_MasterServer->HandlePacket(MakePacket(data, size, kNowhere));
        break;
    default: // kToConnectionTester
        Use(s_Server.manager);
        s_Tester->HandlePacket(MakePacket(data, size, kNowhere));
        break;
    }
}

// ---- seeds ---------------------------------------------------------------------------------------------

void WriteSeed(const std::string& folder, const char* name, Mode mode, const BitStream& stream)
{
    WriteFuzzerSeed(folder, name, mode, stream.GetData(), stream.GetNumberOfBytesUsed());
}

void WriteCallSeed(const std::string& folder, const char* name, Mode mode, UInt8 callIndex,
                   const BitStream& payload)
{
    BitStream stream;
    stream.WriteUInt8(callIndex);
    stream.WriteBytes(payload.GetData(), payload.GetNumberOfBytesUsed());
    WriteSeed(folder, name, mode, stream);
}

void WriteStateSeeds(const std::string& folder)
{
    Use(s_Server.manager);
    NetworkView& view = *s_Server.views[0];
    view.GetGameObject().GetComponent<Transform>().SetLocalPosition(Vector3f(1, 2, 3));
    for (int messageID : {MsgInitialState, MsgStateUpdate})
    {
        BitStream state;
        view.PackState(state, nullptr, nullptr, messageID);
        WriteSeed(folder, messageID == MsgInitialState ? "initial-state" : "state", kToClient, state);
    }
}

void WriteManagerSeeds(const std::string& folder)
{
    BitStream hello;
    WriteClientHello(hello, ClientHello());
    WriteSeed(folder, "client-hello", kToServer, hello);

    BitStream welcome;
    ServerWelcome message;
    message.batchSize = 50;
    message.batches = {1, 2};
    WriteServerWelcome(welcome, message);
    WriteSeed(folder, "welcome", kToClient, welcome);

    BitStream remove;
    RemoveRPCs removal;
    WriteRemoveRPCs(remove, removal);
    WriteSeed(folder, "remove-rpcs", kToServer, remove);

    for (UInt8 id : {UInt8(kMsgNatTargetNotConnected), UInt8(kMsgNatPunchthroughFailed),
                     UInt8(kMsgDisconnectionNotification), UInt8(kMsgPong)})
    {
        BitStream bare;
        bare.WriteUInt8(id);
        WriteSeed(folder, ("message-" + std::to_string(id)).c_str(), kToClient, bare);
    }
}

void WriteCallSeeds(const std::string& folder)
{
    BitStream none;
    WriteCallSeed(folder, "call-request-batch", kCallOnServer, 0, none);

    BitStream batch;
    batch.WriteUInt32(3);
    WriteCallSeed(folder, "call-batch", kCallOnClient, 1, batch);

    BitStream instantiate;
    NetworkInstantiatePayload payload;
    std::copy(std::begin(kPrefabGUID.data), std::end(kPrefabGUID.data), payload.prefabGUID);
    payload.viewIDs = {NetworkViewID::Allocated(50)};
    WriteNetworkInstantiatePayload(instantiate, payload);
    WriteCallSeed(folder, "call-instantiate", kCallOnClient, 2, instantiate);

    BitStream destroy;
    WriteNetworkViewID(destroy, kFullViewID);
    WriteCallSeed(folder, "call-destroy", kCallOnClient, 3, destroy);

    BitStream script;
    ScriptRPCHeader header;
    header.viewID = kDeltaViewID;
    WriteScriptRPCHeader(script, header);
    WriteCallSeed(folder, "call-script", kCallOnServer, 4, script);
}

void WriteServiceSeeds(const std::string& folder)
{
    DatabaseTable table;
    DatabaseTable::Row row;
    for (UInt32 column = 0; column < kHostRowCellCount; ++column)
    {
        table.columns.push_back({"c", kHostRowCellTypes[column]});
        row.cells.push_back({column, DatabaseCell()});
    }
    row.cells[9].second.bytes.assign(16, 0);
    table.rows.push_back(row);
    BitStream reply;
    WriteDatabaseQueryReply(reply, table);
    WriteSeed(folder, "host-list", kToMasterServerInterface, reply);

    BitStream redirect;
    WriteMasterServerRedirect(redirect, kNowhere, kNowhere);
    WriteSeed(folder, "redirect", kToMasterServerInterface, redirect);

    BitStream text;
    WriteMasterServerText(text, "maintenance");
    WriteSeed(folder, "text", kToMasterServerInterface, text);

    BitStream natType;
    WriteNatTypeDetectionResult(natType, 2);
    WriteSeed(folder, "nat-type", kToConnectionTester, natType);

    BitStream publicTest;
    WriteTesterPublicTest(publicTest, 25000);
    WriteSeed(folder, "public-test", kToConnectionTester, publicTest);
}

void WriteSeeds(const std::string& folder)
{
    WriteStateSeeds(folder);
    WriteManagerSeeds(folder);
    WriteCallSeeds(folder);
    WriteServiceSeeds(folder);
}

int InitializeTarget(int*, char***)
{
    StartObjectModelForFuzzing();
    // Views send their state by the real-time clock.
    SetManagerPtrInContext(ManagerContext::kTimeManager, Object::Produce(ClassID(TimeManager)));
    // No script runtime: destruction is immediate and script calls find no script.
    SetNetworkScriptHooks(NetworkScriptHooks());
    RegisterScriptRPCName(kScriptCallName);
    // The prefab is an asset: never active, in no manager's lists.
    s_Prefab = &CreateGameObject("prefab", {"Transform", "NetworkView"});
    s_Prefab->Deactivate();
    s_Prefab->SetIsPersistent(true);
    s_Prefab->SetActiveBitInternal(true);

    s_Server.manager = MakeManager();
    s_Client.manager = MakeManager();
    if (!Connect())
        std::abort();
    MakeViews(s_Server);
    MakeViews(s_Client);
    s_MasterServer = Object::Produce<MasterServerInterface>();
    s_MasterServer->SetAddress("127.0.0.1");
    s_MasterServer->SetPort(kNowhere.port);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, s_MasterServer);
    s_Tester = std::make_unique<ConnectionTester>(*s_Server.manager, kNowhere);
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    if (!Connected())
        Reconnect();
    MakeViews(s_Server);
    MakeViews(s_Client);
    Feed(Mode(data[0] % kModeCount), data + 1, size - 1);
    RunFrame();
    DestroyClones(s_Server);
    DestroyClones(s_Client);
    return 0;
}

const FuzzTargetRegistration s_Registration("NetworkPacketFuzzer", InitializeTarget, TestOneInput);
} // namespace
