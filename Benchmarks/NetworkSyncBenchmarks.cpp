// State synchronisation of 200 network views a frame between a server and a client manager over
// 127.0.0.1: each server view packs its Transform's state (PackState), the kit sends it reliably, the
// client's kit receives it and the client's manager applies it to the mirror view's transform
// (ProcessPacket to ReceiveState), against packing the same 200 states into a bit stream alone.
// Items per second count views.

#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
const int kSyncedViewCount = 200;

struct SyncedPeers
{
    std::unique_ptr<ScopedGameObjects> objects;
    Object* time = nullptr;
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
    std::vector<NetworkView*> views; // the server's
    std::vector<Transform*> mirrors; // the client's views' transforms
    bool connected = false;

    SyncedPeers()
    {
        InitializeObjectModelForTests();
        time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        objects = std::make_unique<ScopedGameObjects>();
        server = Object::Produce<NetworkManager>();
        client = Object::Produce<NetworkManager>();
        connected = Connect();
        for (int i = 0; i < kSyncedViewCount; ++i)
        {
            views.push_back(&MakeView(server, i));
            mirrors.push_back(&MakeView(client, i).GetGameObject().GetComponent<Transform>());
        }
    }
    ~SyncedPeers()
    {
        objects.reset();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        server->NetworkOnApplicationQuit();
        client->NetworkOnApplicationQuit();
        DeleteObjectInternal(server);
        DeleteObjectInternal(client);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(time);
    }

    static void Use(NetworkManager* manager)
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    }

    bool Connect()
    {
        Use(server);
        if (server->InitializeServer(4, 0, false) != kNetworkNoError)
            return false;
        Use(client);
        if (client->Connect("127.0.0.1", server->GetLocalPort(), 0, "") != kNetworkNoError)
            return false;
        for (int frame = 0; frame < 5000; ++frame)
        {
            Use(server);
            server->NetworkUpdate();
            Use(client);
            client->NetworkUpdate();
            if (client->GetPeerRole() == kPeerClient && server->GetConnectionCount() == 1)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // A view sending its full state each time, observing its Transform.
    NetworkView& MakeView(NetworkManager* manager, int index)
    {
        Use(manager);
        Transform& transform = objects->Make("view");
        NetworkView& view =
            *static_cast<NetworkView*>(AddComponent(transform.GetGameObject(), ClassID(NetworkView)));
        view.SetStateSynchronization(kNetworkSyncUnreliable);
        view.SetViewID(NetworkViewID::Scene(0, UInt32(index + 1)));
        return view;
    }

    // Every view moves a little, as in a running game.
    void Move(int frame)
    {
        for (int i = 0; i < kSyncedViewCount; ++i)
            views[i]->GetGameObject().GetComponent<Transform>().SetLocalPosition(
                Vector3f(float(i), float(frame % 100) * 0.01f, 0));
    }

    // One frame: every state packed and sent, then received and applied on the client. False when the
    // client missed a state for a second.
    bool Frame()
    {
        Use(server);
        const SystemAddress clientAddress = server->GetPlayers().front().address;
        for (NetworkView* view : views)
        {
            BitStream stream;
            view->PackState(stream, nullptr, nullptr, MsgStateUpdate);
            server->GetPeer().Send(stream, kReliableOrdered, 0, clientAddress, false);
        }
        Use(client);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (int received = 0; received < kSyncedViewCount;)
        {
            if (std::unique_ptr<Packet> packet = client->GetPeer().Receive())
            {
                client->ProcessPacket(*packet);
                received +=
                    GetPacketMessageID(packet->data.data(), packet->data.size()) == MsgStateUpdate ? 1 : 0;
            }
            else if (std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::yield();
        }
        return true;
    }
};

// Made on first use and kept to the end of the process, whose exit ends the kit's threads.
SyncedPeers& Peers()
{
    static SyncedPeers* s_Peers = new SyncedPeers();
    return *s_Peers;
}

void BM_SyncViewStatesOverLoopback(benchmark::State& state)
{
    SyncedPeers& peers = Peers();
    if (!peers.connected)
    {
        state.SkipWithError("the client could not join over 127.0.0.1");
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        peers.Move(++frame);
        if (!peers.Frame())
        {
            state.SkipWithError("a state did not arrive within a second");
            return;
        }
    }
    benchmark::DoNotOptimize(peers.mirrors.back()->GetLocalPosition());
    state.SetItemsProcessed(state.iterations() * kSyncedViewCount);
}
BENCHMARK(BM_SyncViewStatesOverLoopback)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PackViewStatesAlone(benchmark::State& state)
{
    SyncedPeers& peers = Peers();
    SyncedPeers::Use(peers.server);
    int frame = 0;
    for (auto _ : state)
    {
        peers.Move(++frame);
        for (NetworkView* view : peers.views)
        {
            BitStream stream;
            view->PackState(stream, nullptr, nullptr, MsgStateUpdate);
            benchmark::DoNotOptimize(stream.GetData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSyncedViewCount);
}
BENCHMARK(BM_PackViewStatesAlone)->Unit(benchmark::kMicrosecond);
} // namespace
