#pragma once
// Test support of the legacy particle tests: the object model with a time manager whose every frame
// lasts 0.05 s, a delayed-call manager for autodestruction, the level generators at their seeds, and
// components on new game objects.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/LevelRandomGenerators.h"

#include <gtest/gtest.h>

#include <memory>

class LegacyParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        ResetRandomGenerators();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetCaptureFramerate(20);
        m_Time->Update();
        m_Delayed = Object::Produce<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Delayed);
    }
    void TearDown() override
    {
        m_Objects.reset();
        DeleteObjectInternal(m_Delayed);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
    }
    // A component of class T on the game object named name (made on first use).
    template <class T> T& Add(const char* name = "Particles")
    {
        if (m_GameObject == nullptr || m_GameObjectName != name)
        {
            m_GameObject = &m_Objects->Make(name).GetGameObject();
            m_GameObjectName = name;
        }
        return *static_cast<T*>(AddComponent(*m_GameObject, T::GetClassIDStatic()));
    }
    // One frame of the player's legacy particles.
    void Frame()
    {
        m_Time->Update();
        ParticleEmitter::UpdateAllParticleSystems();
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    GameObject* m_GameObject = nullptr;
    std::string m_GameObjectName;
};
