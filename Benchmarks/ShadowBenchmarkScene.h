#pragma once
// The scene of the shadow benchmarks: 2,000 unit cubes a metre above a ground quad in the built-in
// "Diffuse", seen from above and behind by a camera that has them all in view and within the shadow
// distance, on the OpenGL device (llvmpipe) into the 640 x 480 benchmark window. Two sets of lights take
// turns: a directional sun slanting across the grid, or four spot and four point lights spread over it.
// The deferred (light pre-pass) path's shaders and the built-in textures spot and point lights read are
// loaded too, so the camera can draw on either path.

#include "BenchmarkGLDevice.h"
#include "BenchmarkSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/DeferredPathBuiltinShaders.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <utility>
#include <vector>

const int kShadowCasterColumns = 50;
const int kShadowCasterRows = 40;
const int kShadowCasterCount = kShadowCasterColumns * kShadowCasterRows;
// The camera sees this layer only: renderers other benchmarks of the run leave behind stay out.
const int kShadowSceneLayer = 10;
const int kShadowSceneLocalLightCount = 8;

struct ShadowScene
{
    enum Lighting
    {
        kLitBySun,
        kLitBySpotAndPointLights
    };

    ShadowScene()
    {
        if (GetBenchmarkGLDevice() == nullptr)
            return;
        managers = new BenchmarkFrameManagers();
        settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        Use();
        // As the engine's graphics start-up: the attenuation lookup and default spot cookie lights read.
        CreateBuiltinTextures();
        settings->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        QualitySetting& level = managers->Level();
        level.shadows = 1;
        level.shadowDistance = 150.0f;
        level.shadowCascades = 1;
        level.shadowResolution = 2;
        level.pixelLightCount = 1;
        for (const auto& [file, name] : kDeferredPathBuiltinShaders)
            if (LoadBuiltinBenchmarkShader(*managers->environment, file, name) == nullptr)
                return;
        Shader* diffuse =
            LoadBuiltinBenchmarkShader(*managers->environment, "Normal-Diffuse.shader", "Diffuse");
        if (diffuse == nullptr)
            return;
        Material* material = Material::CreateMaterial(diffuse, 0);

        cube = Object::Produce<Mesh>();
        BuildPrimitiveMesh(kPrimitiveMeshCube, *cube);
        ground = Object::Produce<Mesh>();
        BuildPrimitiveMesh(kPrimitiveMeshPlane, *ground);
        MeshRenderer& groundRenderer = MakeMeshRenderer(objects, ground, material, Vector3f(0, 0, 0));
        groundRenderer.GetGameObject().GetComponent<Transform>().SetLocalScale(Vector3f(12, 1, 12));
        renderers.push_back(&groundRenderer);
        for (int i = 0; i < kShadowCasterCount; ++i)
        {
            const int column = i % kShadowCasterColumns;
            const int row = i / kShadowCasterColumns;
            renderers.push_back(&MakeMeshRenderer(objects, cube, material,
                                                  Vector3f(float(column - kShadowCasterColumns / 2) * 2.0f,
                                                           1.5f, float(row - kShadowCasterRows / 2) * 2.0f)));
        }
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().SetLayer(kShadowSceneLayer);

        Transform& sunTransform = objects.Make("Sun");
        sunTransform.SetLocalEulerAngles(Vector3f(50, 30, 0));
        sun = MakeLight(sunTransform, kLightDirectional);
        // Four of each kind in two rows across the grid, alternating, 5 m over the cubes' tops; the spot
        // lights look straight down.
        for (int i = 0; i < kShadowSceneLocalLightCount; ++i)
        {
            const bool spot = (i + i / 4) % 2 == 0;
            Transform& transform = objects.Make(spot ? "Spot" : "Point");
            transform.SetPosition(Vector3f(float(i % 4) * 24.0f - 36.0f, 7.0f, i < 4 ? -15.0f : 15.0f));
            transform.SetLocalEulerAngles(Vector3f(90, 0, 0));
            Light* light = MakeLight(transform, spot ? kLightSpot : kLightPoint);
            light->SetRange(spot ? 20.0f : 14.0f);
            light->SetSpotAngle(70.0f);
            light->Precalc();
            localLights.push_back(light);
        }

        Transform& eye = objects.Make("Camera");
        eye.SetPosition(Vector3f(0, 60, -70));
        eye.SetLocalEulerAngles(Vector3f(40, 0, 0));
        camera = static_cast<Camera*>(AddComponent(eye.GetGameObject(), ClassID(Camera)));
        camera->SetNear(1.0f);
        camera->SetFar(200.0f);
        camera->SetCullingMask(1u << kShadowSceneLayer);
        UpdateAllRenderers();
        SetLighting(kLitBySun, 0, Camera::kRenderPathForward);
    }

    // Other benchmarks of the run put managers of their own in the context.
    void Use()
    {
        managers->Use();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        SetTextureRefResolver(ResolveTextureInstanceID);
    }

    // Lights the scene with one set of lights (the other set switched off), each casting shadows of the
    // type given (0: none), and draws it on the rendering path given. The local lights all draw
    // per pixel.
    void SetLighting(Lighting lighting, int shadowType, int renderingPath)
    {
        const bool bySun = lighting == kLitBySun;
        managers->Level().pixelLightCount = bySun ? 1 : kShadowSceneLocalLightCount;
        sun->SetEnabled(bySun);
        sun->SetShadows(shadowType);
        sun->Precalc();
        for (Light* light : localLights)
        {
            light->SetEnabled(!bySun);
            light->SetShadows(shadowType);
            light->Precalc();
        }
        camera->SetRenderingPath(renderingPath);
    }

    void RenderFrame()
    {
        camera->Cull();
        camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        GetGfxDevice().FinishRendering();
    }

    // One frame; the draw calls it made.
    int RenderFrameCountingDraws()
    {
        GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        const bool wasActive = stats.active;
        stats.active = true;
        const int before = stats.drawCalls;
        RenderFrame();
        const int draws = stats.drawCalls - before;
        stats.active = wasActive;
        return draws;
    }

    // Every renderer's world bounds together.
    MinMaxAABB SceneBounds()
    {
        MinMaxAABB bounds;
        for (MeshRenderer* renderer : renderers)
            bounds.Encapsulate(renderer->GetWorldAABB());
        return bounds;
    }

    ScopedGameObjects objects;
    BenchmarkFrameManagers* managers = nullptr;
    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    std::vector<Light*> localLights;
    Mesh* cube = nullptr;
    Mesh* ground = nullptr;
    std::vector<MeshRenderer*> renderers; // the ground first, then the cubes

private:
    // Lights only its own layer, as the camera sees only it: scenes of later benchmarks stay unlit by it.
    static Light* MakeLight(Transform& transform, int type)
    {
        Light* light = static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light->SetType(type);
        light->SetCullingMask(1u << kShadowSceneLayer);
        light->Precalc();
        return light;
    }
};

// Takes the scene's render settings out of the context again as a benchmark ends: the other benchmarks of
// the run draw without any.
struct ShadowSceneRenderSettingsScope
{
    ShadowSceneRenderSettingsScope() = default;
    ShadowSceneRenderSettingsScope(const ShadowSceneRenderSettingsScope&) = delete;
    ShadowSceneRenderSettingsScope& operator=(const ShadowSceneRenderSettingsScope&) = delete;
    ~ShadowSceneRenderSettingsScope() { SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr); }
};

// Built once and kept to the end of the process: the object model is gone by the time static
// destructors would run. Its camera is null when the device or a shader is missing.
inline ShadowScene& GetShadowScene()
{
    static ShadowScene* s_Scene = new ShadowScene();
    return *s_Scene;
}
