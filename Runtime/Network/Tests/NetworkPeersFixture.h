#pragma once
// A server and a client manager in this process over 127.0.0.1, with a recorder of the script messages.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Tests/NetworkMessageRecorder.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

class NetworkPeersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        // Views send their state by the real-time clock.
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Server = Object::Produce<NetworkManager>();
        m_Client = Object::Produce<NetworkManager>();
        m_Server->SetDebugLevel(2);
        m_Client->SetDebugLevel(2);
        m_Objects = std::make_unique<ScopedGameObjects>();
        m_Recorder = static_cast<NetworkMessageRecorder*>(
            AddComponent(m_Objects->Make("listener").GetGameObject(), ClassID(NetworkMessageRecorder)));
    }
    void TearDown() override
    {
        m_Objects.reset();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        if (m_SecondClient != nullptr)
            DeleteObjectInternal(m_SecondClient);
        DeleteObjectInternal(m_Server);
        DeleteObjectInternal(m_Client);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
    }

    // Views work with the manager of the context: each side's frame runs with its own.
    static void Use(NetworkManager* manager)
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    }

    // Runs the frames of both managers until the condition holds (by default up to five seconds).
    bool RunFramesUntil(const std::function<bool()>& condition, int frames = 5000)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            Use(m_Server);
            m_Server->NetworkUpdate();
            Use(m_Client);
            m_Client->NetworkUpdate();
            if (m_SecondClient != nullptr)
            {
                Use(m_SecondClient);
                m_SecondClient->NetworkUpdate();
            }
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int StartServer(int connections = 4) { return m_Server->InitializeServer(connections, 0, false); }
    int ConnectClient(const std::string& password = "")
    {
        return m_Client->Connect("127.0.0.1", m_Server->GetLocalPort(), 0, password);
    }
    bool ClientJoined()
    {
        return RunFramesUntil(
            [this] { return m_Client->GetPeerRole() == kPeerClient && m_Server->GetConnectionCount() == 1; });
    }

    // A second client joins the running server; its frames run with the others from then on.
    bool JoinSecondClient(const std::function<void(NetworkManager&)>& prepare = nullptr)
    {
        m_SecondClient = Object::Produce<NetworkManager>();
        m_SecondClient->SetDebugLevel(2);
        m_SecondClient->SetSendRate(m_Client->GetSendRate());
        if (prepare)
            prepare(*m_SecondClient);
        return m_SecondClient->Connect("127.0.0.1", m_Server->GetLocalPort(), 0, "") == kNetworkNoError &&
               RunFramesUntil([this] { return m_SecondClient->GetPeerRole() == kPeerClient; });
    }

    // Runs the frames until the peer receives a packet with the identifier, skipping others; null when
    // none came.
    std::unique_ptr<Packet> NextPacketWithID(Peer& peer, UInt8 messageID)
    {
        std::unique_ptr<Packet> found;
        RunFramesUntil(
            [&]
            {
                std::unique_ptr<Packet> packet = peer.Receive();
                if (packet != nullptr && packet->data[0] == messageID)
                    found = std::move(packet);
                return found != nullptr;
            });
        return found;
    }
    // The script messages since the last call.
    std::vector<std::string> TakeMessages() { return std::exchange(m_Recorder->m_Messages, {}); }

    TimeManager* m_Time = nullptr;
    NetworkManager* m_Server = nullptr;
    NetworkManager* m_Client = nullptr;
    NetworkManager* m_SecondClient = nullptr;
    std::unique_ptr<ScopedGameObjects> m_Objects;
    NetworkMessageRecorder* m_Recorder = nullptr;
};
