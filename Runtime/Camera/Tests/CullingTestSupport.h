#pragma once
// Test support of the culling and renderer-scene tests: a script-like component whose handlers of
// "OnWillRenderObject" and "OnBecameVisible" run a test's action, and culling parameters of a camera at
// the origin looking down -z.

#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/Tests/RendererTestSupport.h"

#include <functional>

enum
{
    CLASS_CullTestScript = 14 // an ID the player leaves free
};

// Handles "OnWillRenderObject" and "OnBecameVisible" on its game object and runs the matching action.
class CullTestScript : public Component
{
    REGISTER_DERIVED_CLASS(CullTestScript, Component)
public:
    CullTestScript(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(ClassID(CullTestScript), kOnWillRenderObject, &OnWillRenderObject,
                                           kMessageDataNone);
        GameObject::RegisterMessageHandler(ClassID(CullTestScript), kOnBecameVisible, &OnBecameVisible,
                                           kMessageDataNone);
    }
    // The bit of the supported-messages mask that makes the renderer's node ask for the message.
    UInt32 CalculateSupportedMessages() override { return 0x10; }

    std::function<void()> m_WillRender;
    std::function<void()> m_BecameVisible;
    int m_WillRenderCount = 0;

private:
    static void OnWillRenderObject(void* receiver, int, MessageData&)
    {
        CullTestScript& self = *static_cast<CullTestScript*>(static_cast<Component*>(receiver));
        ++self.m_WillRenderCount;
        if (self.m_WillRender)
            self.m_WillRender();
    }
    static void OnBecameVisible(void* receiver, int, MessageData&)
    {
        CullTestScript& self = *static_cast<CullTestScript*>(static_cast<Component*>(receiver));
        if (self.m_BecameVisible)
            self.m_BecameVisible();
    }
};

// A camera at the origin looking down -z, every layer culled, planar layer distances at the far plane.
inline CullingParameters MakeCullingParameters(bool orthographic = false, float farPlane = 1000.0f)
{
    CullingParameters parameters;
    Matrix4x4f projection;
    if (orthographic)
        projection.SetOrtho(-100.0f, 100.0f, -100.0f, 100.0f, 0.3f, farPlane);
    else
        projection.SetPerspective(60.0f, 1.0f, 0.3f, farPlane);
    parameters.worldToClipMatrix = projection;
    ExtractProjectionPlanes(projection, parameters.cullingPlanes);
    parameters.cullingPlaneCount = kPlaneFrustumNum;
    parameters.cullingMask = ~0u;
    parameters.lodFieldOfView = 60.0f;
    parameters.orthoSize = 100.0f;
    parameters.isOrthographic = orthographic;
    const float zeros[kNumLayers] = {};
    SetLayerCullDistances(parameters, zeros, false, farPlane,
                          parameters.cullingPlanes[kPlaneFrustumFar].distance - farPlane);
    return parameters;
}

// A renderer in the scene with unit bounds around the position.
inline TestRenderer& MakeSceneRenderer(ScopedGameObjects& objects, const char* name, const Vector3f& position)
{
    TestRenderer& renderer = MakeRenderer(objects, name);
    renderer.GetGameObject().GetComponent<Transform>().SetPosition(position);
    UpdateAllRenderers();
    return renderer;
}

inline CullTestScript& AddCullTestScript(Renderer& renderer)
{
    return *static_cast<CullTestScript*>(AddComponent(renderer.GetGameObject(), ClassID(CullTestScript)));
}

#define IMPLEMENT_CULLING_TEST_CLASSES()                                                                     \
    IMPLEMENT_CLASS_WITH_CALLBACKS(CullTestScript, &CullTestScript::InitializeClass, nullptr, nullptr)       \
    void RecordCullingTestClasses()                                                                          \
    {                                                                                                        \
        RegisterClass_CullTestScript();                                                                      \
    }                                                                                                        \
    RECORD_TEST_CLASSES(RecordCullingTestClasses);
