#pragma once
// Test support of the renderer and level-of-detail tests: a concrete renderer with settable local
// bounds that records the visibility messages it receives, mesh bounds answered for mesh filter
// components through the renderer services, and the object model started once per process under the
// whole class list (the mesh filter is still a placeholder there, so its stand-in state lives here,
// keyed by instance ID).

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Renderer/LODGroup.h"
#include "Runtime/Renderer/Pipeline.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <map>
#include <string>
#include <vector>

enum
{
    CLASS_TestRenderer = 10 // an ID the player leaves free
};

// Messages and events in the order they reached any test renderer: "OnBecameVisible",
// "OnBecameInvisible", "event 0", "event 1".
inline std::vector<std::string>& RendererNotifications()
{
    static std::vector<std::string> s_Notifications;
    return s_Notifications;
}

class TestRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(TestRenderer, Renderer)
public:
    TestRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(7, label, mode)
    {
        AddEvent(&RecordEvent, nullptr);
    }

    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(ClassID(TestRenderer), kOnBecameVisible, &Record,
                                           kMessageDataNone);
        GameObject::RegisterMessageHandler(ClassID(TestRenderer), kOnBecameInvisible, &Record,
                                           kMessageDataNone);
    }

    // Local bounds UpdateLocalAABB hands out.
    AABB m_Bounds = AABB(Vector3f::zero, Vector3f::one);
    int m_LocalAABBUpdates = 0;

    void UpdateLocalAABB() override
    {
        m_TransformInfo.localAABB = m_Bounds;
        ++m_LocalAABBUpdates;
    }

    // Updates by the pending-update pass; with m_Requeue the renderer asks for the next pass as well.
    int m_SceneHandleUpdates = 0;
    bool m_Requeue = false;

    void UpdateSceneHandle() override
    {
        ++m_SceneHandleUpdates;
        Renderer::UpdateSceneHandle();
        if (m_Requeue)
            SetInPendingUpdateList(true);
    }

protected:
    ~TestRenderer() override { RemoveEvent(&RecordEvent, nullptr); }

private:
    static void Record(void*, int messageID, MessageData&)
    {
        RendererNotifications().push_back(GameObject::GetMessageHandler().MessageIDToName(messageID));
    }
    static void RecordEvent(void*, void*, int code)
    {
        RendererNotifications().push_back("event " + std::to_string(code));
    }
};

// The mesh side of a mesh filter component: whether its mesh resolves and the mesh's bounds.
struct TestMeshFilter
{
    bool m_HasMesh = true;
    AABB m_MeshBounds = AABB(Vector3f(0, 5, 0), Vector3f(1, 2, 3));

    static std::map<int, TestMeshFilter>& All()
    {
        static std::map<int, TestMeshFilter> s_MeshFilters;
        return s_MeshFilters;
    }
    // The state of a mesh filter component (ClassID(MeshFilter)), made on first use.
    static TestMeshFilter& Of(Component& meshFilter) { return All()[meshFilter.GetInstanceID()]; }

    static bool GetLocalAABB(Component& meshFilter, AABB& out)
    {
        const TestMeshFilter& self = Of(meshFilter);
        if (!self.m_HasMesh)
            return false;
        out = self.m_MeshBounds;
        return true;
    }
};

// The engine's start-up steps of the object model under the whole class list, once per process.
inline void InitializeRendererTests()
{
    InitializeObjectModelForTests();
    RendererServices services = {nullptr, &TestMeshFilter::GetLocalAABB, nullptr};
    SetRendererServices(services);
    RendererNotifications().clear();
    TestMeshFilter::All().clear();
}

// Renderers copy their materials again, as in the engine (InitializeRendererTests leaves copying out).
inline void UseRendererMaterialCopies()
{
    RendererServices services = GetRendererServices();
    services.instantiateMaterialForOwner = &InstantiateMaterialForRenderer;
    SetRendererServices(services);
}

// A new active game object with a Transform and a TestRenderer.
inline TestRenderer& MakeRenderer(ScopedGameObjects& objects, const char* name, Transform* father = nullptr)
{
    Transform& transform = objects.Make(name, father);
    return *static_cast<TestRenderer*>(AddComponent(transform.GetGameObject(), ClassID(TestRenderer)));
}

// Expanded once in one test file of each test program: the test renderer's registration, recorded
// for the class registry.
#define IMPLEMENT_RENDERER_TEST_CLASSES()                                                                    \
    IMPLEMENT_CLASS_WITH_CALLBACKS(TestRenderer, &TestRenderer::InitializeClass, nullptr, nullptr)           \
    void RecordRendererTestClasses()                                                                         \
    {                                                                                                        \
        RegisterClass_TestRenderer();                                                                        \
    }                                                                                                        \
    RECORD_TEST_CLASSES(RecordRendererTestClasses);
