#pragma once
// Test support of the particle system component's tests: the object model with a time manager whose
// every frame lasts a fixed time, game objects with particle systems, and the player's three particle
// calls of one frame.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        SetFrameRate(50);
    }
    void TearDown() override
    {
        m_Objects.reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
        EXPECT_EQ(ParticleSystem::GetActiveCount(), 0u);
    }

    // Every following frame lasts 1 / rate seconds (0: no time passes).
    void SetFrameRate(int rate)
    {
        m_Time->SetCaptureFramerate(rate);
        m_Time->Update();
    }

    // A particle system on a new game object, stopped, emitting rate particles a second from a point.
    ParticleSystem& MakeSystem(float rate = 100.0f, UInt32 seed = 7)
    {
        Transform& transform = m_Objects->Make("Particles");
        ParticleSystem& system =
            *static_cast<ParticleSystem*>(AddComponent(transform.GetGameObject(), ClassID(ParticleSystem)));
        ParticleSimulationData& data = system.GetData();
        data.settings.randomSeed = seed;
        data.modules.shape.enabled = false;
        data.modules.emission.rate.scalar = rate;
        data.modules.initial.AwakeFromLoad(data.settings);
        return system;
    }

    // One frame of the player: time, then the particles' three calls.
    void Frame()
    {
        m_Time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::SyncJobs();
        ParticleSystem::EndUpdateAll();
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    TimeManager* m_Time = nullptr;
};
