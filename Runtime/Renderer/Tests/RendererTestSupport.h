#pragma once
// Test support of the renderer and level-of-detail tests: a concrete renderer with settable local
// bounds that records the visibility messages it receives, a mesh filter stand-in answering bounds
// through the renderer services, and the object model started once per process with them. Only the
// built classes the tests use are registered (not the whole class list, whose placeholder rows would
// claim the renderer's and the mesh filter's class IDs).

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Renderer/Pipeline.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <string>
#include <vector>

enum
{
    CLASS_TestRenderer = 10,                   // an ID the player leaves free
    CLASS_TestMeshFilter = ClassID(MeshFilter) // stands in for the mesh side's class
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

class TestMeshFilter : public Component
{
    REGISTER_DERIVED_CLASS(TestMeshFilter, Component)
public:
    TestMeshFilter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    bool m_HasMesh = true;
    AABB m_MeshBounds = AABB(Vector3f(0, 5, 0), Vector3f(1, 2, 3));

    static bool GetLocalAABB(Component& meshFilter, AABB& out)
    {
        TestMeshFilter& self = static_cast<TestMeshFilter&>(meshFilter);
        if (!self.m_HasMesh)
            return false;
        out = self.m_MeshBounds;
        return true;
    }

protected:
    ~TestMeshFilter() override = default;
};

void RecordRendererTestClasses();
// Defined by the classes' IMPLEMENT_CLASS lines.
void RegisterClass_Object();
void RegisterClass_EditorExtension();
void RegisterClass_Component();
void RegisterClass_GameObject();
void RegisterClass_Transform();
void RegisterClass_Behaviour();
void RegisterClass_Renderer();
void RegisterClass_Pipeline();
void RegisterClass_LODGroup();

// The engine's start-up steps of the object model, once per process.
inline void InitializeRendererTests()
{
    static bool s_Initialized = false;
    if (!s_Initialized)
    {
        s_Initialized = true;
        Object::SetMaximumClassID(kMaximumPlayerClassID);
        RecordRendererTestClasses();
        Object::InitializeAllClasses();
        GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Object::CallPostInitializeClass();
        GameObject::InitializeMessageHandlers();
    }
    RendererServices services = {nullptr, &TestMeshFilter::GetLocalAABB};
    SetRendererServices(services);
    RendererNotifications().clear();
}

// A new active game object with a Transform and a TestRenderer.
inline TestRenderer& MakeRenderer(ScopedGameObjects& objects, const char* name, Transform* father = nullptr)
{
    Transform& transform = objects.Make(name, father);
    return *static_cast<TestRenderer*>(AddComponent(transform.GetGameObject(), ClassID(TestRenderer)));
}

// Expanded once in one test file of each test program: the test classes' registration and the
// callbacks of the real classes the tests need.
#define IMPLEMENT_RENDERER_TEST_CLASSES()                                                                    \
    IMPLEMENT_CLASS_WITH_CALLBACKS(TestRenderer, &TestRenderer::InitializeClass, nullptr, nullptr)           \
    IMPLEMENT_CLASS(TestMeshFilter)                                                                          \
    void RecordRendererTestClasses()                                                                         \
    {                                                                                                        \
        RegisterClass_Object();                                                                              \
        RegisterClass_EditorExtension();                                                                     \
        RegisterClass_Component();                                                                           \
        RegisterClass_GameObject();                                                                          \
        RegisterClass_Transform();                                                                           \
        RegisterClass_Behaviour();                                                                           \
        RegisterClass_Renderer();                                                                            \
        RegisterClass_Pipeline();                                                                            \
        RegisterClass_LODGroup();                                                                            \
        RegisterClass_TestRenderer();                                                                        \
        RegisterClass_TestMeshFilter();                                                                      \
    }
