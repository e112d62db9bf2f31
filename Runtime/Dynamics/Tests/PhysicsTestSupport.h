#pragma once
// Test support of the physics tests: the class registry with the kit started, a physics manager and a
// time manager in the manager context, and the kit restarted on the recording back end.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/RecordingKit.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests(); // starts the kit too
        if (KitScene* scene = GetPhysicsScene())
            m_SceneGravity = scene->GetGravity();
        m_Time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        ProduceManager();
    }
    void TearDown() override
    {
        // The kit scene outlives the manager: a gravity a test set would reach the tests after it.
        if (KitScene* scene = GetPhysicsScene())
            scene->SetGravity(m_SceneGravity);
        DeleteObjectInternal(m_Manager);
        DeleteObjectInternal(m_Time);
        if (m_KitRestarted)
        {
            PhysicsManager::CleanupClass();
            RecordingKit::Uninstall();
            PhysicsManager::InitializeClass();
        }
    }

    // The kit started again on the recording back end (refusing the SDK when asked), with a fresh
    // manager.
    void RestartOnRecordingKit(bool refuseSDK = false)
    {
        DeleteObjectInternal(m_Manager);
        PhysicsManager::CleanupClass();
        RecordingKit::Install(refuseSDK);
        PhysicsManager::InitializeClass();
        m_KitRestarted = true;
        ProduceManager();
    }

    PhysicsManager& Manager() { return static_cast<PhysicsManager&>(*m_Manager); }

    Object* m_Time = nullptr;
    Object* m_Manager = nullptr;
    bool m_KitRestarted = false;
    KitVec3 m_SceneGravity{0.0f, -9.81f, 0.0f};

private:
    void ProduceManager()
    {
        m_Manager = Object::Produce(ClassID(PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
    }
};

// A physics test that makes game objects and meshes: they go before the manager does.
class PhysicsObjectsTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        m_Objects.reset();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh, true);
        PhysicsTest::TearDown();
    }

    // A built-in mesh, destroyed with the test.
    Mesh& MakeMesh(PrimitiveMeshType type = kPrimitiveMeshCube)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        BuildPrimitiveMesh(type, *mesh);
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // A box collider of the size on a new game object of the layer.
    BoxCollider& AddBox(Vector3f position, Vector3f size = Vector3f(1, 1, 1), int layer = 0)
    {
        Transform& transform = m_Objects->Make("Box");
        transform.SetPosition(position);
        transform.GetGameObject().SetLayer(layer);
        BoxCollider& box =
            *static_cast<BoxCollider*>(AddComponent(transform.GetGameObject(), ClassID(BoxCollider)));
        box.SetSize(size);
        return box;
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    std::vector<Mesh*> m_Meshes;
};
