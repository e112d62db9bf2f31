#pragma once
// Test support of the camera and render-manager tests: a render manager in the manager context for the
// scope of a test, and cameras on new game objects.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Renderer/Tests/RendererTestSupport.h"

// Declare it before the game objects of a test: cameras leave the manager when they are destroyed.
class ScopedRenderManager
{
public:
    ScopedRenderManager()
    {
        InitializeRendererTests(); // the class registry must stand before the manager is produced
        m_Manager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
        SetManagerPtrInContext(ManagerContext::kRenderManager, m_Manager);
    }
    ~ScopedRenderManager() { DeleteObjectInternal(m_Manager); }
    ScopedRenderManager(const ScopedRenderManager&) = delete;
    ScopedRenderManager& operator=(const ScopedRenderManager&) = delete;

    RenderManager& operator*() const { return *m_Manager; }
    RenderManager* operator->() const { return m_Manager; }

private:
    RenderManager* m_Manager;
};

// A camera, reset and awake, on a new active game object.
inline Camera& MakeCamera(ScopedGameObjects& objects, const char* name)
{
    Transform& transform = objects.Make(name);
    return *static_cast<Camera*>(AddComponent(transform.GetGameObject(), ClassID(Camera)));
}
