#pragma once
// Test support of the camera and render-manager tests: a render manager in the manager context for the
// scope of a test, cameras on new game objects, render textures and quality settings.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Misc/QualitySettings.h"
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

// Render textures for a test: the device reports them and the temporary pool stands. Returns the
// capabilities to put back with StopRenderTexturesForTests (called while the test's device is set).
inline GraphicsCaps StartRenderTexturesForTests()
{
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasRenderToTexture = true;
    InitializeRenderTexturePool();
    return saved;
}

// A 16x16 cube-map render texture for the caller to delete, with the device capabilities that
// rendering into cube maps asks for switched on.
inline RenderTexture* MakeCubeRenderTargetForTests()
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture->SetWidth(16);
    texture->SetHeight(16);
    texture->SetDimension(kTexDimCube);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasCubeMaps = caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.supportsRenderTextureFormat[texture->GetColorFormat()] = true;
    return texture;
}

inline void StopRenderTexturesForTests(const GraphicsCaps& saved)
{
    GetRenderTexturePool().DestroyAll();
    CleanupRenderTexturePool();
    GetGraphicsCaps() = saved;
}

// Quality settings at their defaults in the manager context for the scope of a test.
class ScopedQualitySettings
{
public:
    ScopedQualitySettings()
        : m_Settings(static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings))))
    {
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Settings);
    }
    ~ScopedQualitySettings()
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DeleteObjectInternal(m_Settings);
    }
    ScopedQualitySettings(const ScopedQualitySettings&) = delete;
    ScopedQualitySettings& operator=(const ScopedQualitySettings&) = delete;

    QualitySettings* operator->() const { return m_Settings; }

private:
    QualitySettings* m_Settings;
};
