// A camera frame (cull and render, finished on the device) of 2,000 unit cubes over a ground quad in the
// built-in "Diffuse", under a directional light with hard shadows, against the same frame with the
// light's shadows off, on the OpenGL device (llvmpipe). Both report milliseconds per frame; the frame
// without shadows also reports the shadowed frame's time over its own ("shadowsOverNone") when that ran
// before it in the same run.

#include "BenchmarkGLDevice.h"
#include "BenchmarkSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{
const int kShadowCasterColumns = 50;
const int kShadowCasterRows = 40;
const int kShadowCasterCount = kShadowCasterColumns * kShadowCasterRows;
// The camera sees this layer only: renderers other benchmarks of the run leave behind stay out.
const int kShadowSceneLayer = 10;

// A grid of cubes a metre above a ground quad, seen from above and behind by a camera that has them all
// in view and within the shadow distance, under a light slanting down across them.
struct ShadowScene
{
    ShadowScene()
    {
        if (GetBenchmarkGLDevice() == nullptr)
            return;
        managers = new BenchmarkFrameManagers();
        QualitySetting& level = managers->Level();
        level.shadows = 1;
        level.shadowDistance = 150.0f;
        level.shadowCascades = 1;
        level.shadowResolution = 2;
        level.pixelLightCount = 1;
        Shader* vertexLit = LoadBuiltinBenchmarkShader(*managers->environment, "Normal-VertexLit.shader", "VertexLit");
        Shader* diffuse = LoadBuiltinBenchmarkShader(*managers->environment, "Normal-Diffuse.shader", "Diffuse");
        if (vertexLit == nullptr || diffuse == nullptr)
            return;
        Material* material = Material::CreateMaterial(diffuse, 0);

        cube = Object::Produce<Mesh>();
        BuildPrimitiveMesh(kPrimitiveMeshCube, *cube);
        Mesh* ground = Object::Produce<Mesh>();
        BuildPrimitiveMesh(kPrimitiveMeshPlane, *ground);
        MeshRenderer& groundRenderer = MakeMeshRenderer(objects, ground, material, Vector3f(0, 0, 0));
        groundRenderer.GetGameObject().GetComponent<Transform>().SetLocalScale(Vector3f(12, 1, 12));
        groundRenderer.GetGameObject().SetLayer(kShadowSceneLayer);
        for (int i = 0; i < kShadowCasterCount; ++i)
        {
            const int column = i % kShadowCasterColumns;
            const int row = i / kShadowCasterColumns;
            MeshRenderer& renderer = MakeMeshRenderer(
                objects, cube, material,
                Vector3f(float(column - kShadowCasterColumns / 2) * 2.0f, 1.5f, float(row - kShadowCasterRows / 2) * 2.0f));
            renderer.GetGameObject().SetLayer(kShadowSceneLayer);
        }

        Transform& lightTransform = objects.Make("Sun");
        lightTransform.SetLocalEulerAngles(Vector3f(50, 30, 0));
        light = static_cast<Light*>(AddComponent(lightTransform.GetGameObject(), ClassID(Light)));
        light->SetType(kLightDirectional);
        // Lights only its own layer, as the camera sees only it: scenes of later benchmarks stay unlit by it.
        light->SetCullingMask(1u << kShadowSceneLayer);
        light->Precalc();

        Transform& eye = objects.Make("Camera");
        eye.SetPosition(Vector3f(0, 60, -70));
        eye.SetLocalEulerAngles(Vector3f(40, 0, 0));
        camera = static_cast<Camera*>(AddComponent(eye.GetGameObject(), ClassID(Camera)));
        camera->SetNear(1.0f);
        camera->SetFar(200.0f);
        camera->SetCullingMask(1u << kShadowSceneLayer);
        UpdateAllRenderers();
    }

    void RenderFrame()
    {
        camera->Cull();
        camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        GetGfxDevice().FinishRendering();
    }

    ScopedGameObjects objects;
    BenchmarkFrameManagers* managers = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    Mesh* cube = nullptr;
    double shadowedMilliseconds = 0.0;
};

// Built once and kept to the end of the process: the object model is gone by the time static
// destructors would run.
ShadowScene& GetShadowScene()
{
    static ShadowScene* s_Scene = new ShadowScene();
    return *s_Scene;
}

// Times frames with the light's shadows set as given; milliseconds per frame, or a negative value
// (reported) when the scene could not be made.
double TimeShadowFrames(benchmark::State& state, int shadowType)
{
    ShadowScene& scene = GetShadowScene();
    if (scene.camera == nullptr)
    {
        state.SkipWithError("the OpenGL device or the built-in shaders are missing");
        return -1.0;
    }
    scene.managers->Use();
    scene.light->SetShadows(shadowType);
    scene.light->Precalc();
    scene.RenderFrame(); // warm: shadow maps, programs and the loop's arrays are made
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        scene.RenderFrame();
    const double milliseconds =
        double(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count()) /
        (1000.0 * double(state.iterations()));
    state.counters["msPerFrame"] = milliseconds;
    state.SetItemsProcessed(state.iterations() * kShadowCasterCount);
    return milliseconds;
}

void BM_ShadowFrameHardShadows(benchmark::State& state)
{
    const double milliseconds = TimeShadowFrames(state, 1);
    if (milliseconds > 0.0)
        GetShadowScene().shadowedMilliseconds = milliseconds;
}
BENCHMARK(BM_ShadowFrameHardShadows)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShadowFrameShadowsOff(benchmark::State& state)
{
    const double milliseconds = TimeShadowFrames(state, 0);
    if (milliseconds > 0.0 && GetShadowScene().shadowedMilliseconds > 0.0)
        state.counters["shadowsOverNone"] = GetShadowScene().shadowedMilliseconds / milliseconds;
}
BENCHMARK(BM_ShadowFrameShadowsOff)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
