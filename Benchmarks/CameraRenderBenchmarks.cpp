// Camera::Render of 2,000 mesh renderers lit by three lights (a directional light in each object's
// base pass, two point lights as additive passes) on the null device, against replaying the device
// calls of the same frame, captured once by the recording device, into the null device: what the
// render loop costs on top of the calls it makes. The camera culls once before the timing: only the
// render is timed. Both report nanoseconds per object; the replay also reports how many times the
// render costs the replay ("renderOverReplay") when the render ran before it in the same run.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/RecordedCallReplay.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
const int kLitObjectColumns = 50;
const int kLitObjectRows = 40;
const int kLitObjectCount = kLitObjectColumns * kLitObjectRows;
// The camera sees this layer only: renderers other benchmarks of the run leave behind stay out.
const int kLitSceneLayer = 9;

const char* const kLitBenchmarkShader = R"(Shader "Benchmark/Lit" {
    Properties { _Color ("Color", Color) = (1, 0.5, 0.25, 1) }
    SubShader {
        Pass { Tags { "LightMode" = "ForwardBase" } Material { Diffuse [_Color] } Lighting On }
        Pass {
            Tags { "LightMode" = "ForwardAdd" }
            Blend One One ZWrite Off
            Material { Diffuse [_Color] } Lighting On
        }
    }
})";

// The frame is the forward path's whatever devices other benchmarks of the run made before: without
// a shader level and fragment programs the camera falls back to the vertex-lit path, where these
// passes draw nothing. The capabilities are put back afterwards.
struct ForwardPathCaps
{
    GraphicsCaps saved = GetGraphicsCaps();
    ForwardPathCaps()
    {
        GetGraphicsCaps().shaderLevel = 30;
        GetGraphicsCaps().hasFragmentPrograms = true;
    }
    ~ForwardPathCaps() { GetGraphicsCaps() = saved; }
};

// A grid of unit cubes in front of a camera at the origin looking down +z, every one in view and in
// reach of every light. Each device gets a cube mesh of its own: a mesh keeps the buffer of the device
// it was first drawn on.
struct LitScene
{
    ScopedGameObjects objects;
    RenderManager* renderManager = nullptr;
    QualitySettings* quality = nullptr;
    Camera* camera = nullptr;
    std::vector<MeshFilter*> filters;
    Mesh* recordedCube = nullptr;
    Mesh* nullCube = nullptr;
    // Kept to the end of the process: the material's state objects were made on it.
    RecordingGfxDevice recordingDevice;
    NullGfxDevice nullDevice;
    std::vector<std::string> frameCalls;
    int drawsPerFrame = 0;
    double renderNanosecondsPerObject = 0.0;

    LitScene()
    {
        InitializeEngineForTests();
        // The passes make their state objects on the device current when the shader is parsed.
        SetGfxDevice(&recordingDevice);
        renderManager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
        quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        quality->Reset();
        quality->SetPixelLightCount(2);
        UseManagers();
        renderManager->SetWindowRect(Rectf(0, 0, 1280, 720));

        recordedCube = Object::Produce<Mesh>();
        BuildPrimitiveMesh(kPrimitiveMeshCube, *recordedCube);
        nullCube = Object::Produce<Mesh>();
        BuildPrimitiveMesh(kPrimitiveMeshCube, *nullCube);
        Material* material = Material::CreateMaterialFromSource(kLitBenchmarkShader, 0);

        Transform& cameraTransform = objects.Make("Camera");
        camera = static_cast<Camera*>(AddComponent(cameraTransform.GetGameObject(), ClassID(Camera)));
        camera->SetFar(500.0f);
        camera->SetCullingMask(1u << kLitSceneLayer);
        MakeLight(kLightDirectional, Vector3f(0, 0, 0), 1.0f);
        MakeLight(kLightPoint, Vector3f(-20, 10, 40), 0.8f);
        MakeLight(kLightPoint, Vector3f(20, -10, 40), 0.6f);

        for (int i = 0; i < kLitObjectCount; ++i)
        {
            Transform& t = objects.Make("Cube");
            const int column = i % kLitObjectColumns;
            const int row = i / kLitObjectColumns;
            t.SetPosition(Vector3f(float(column - kLitObjectColumns / 2) * 2.0f,
                                   float(row - kLitObjectRows / 2) * 2.0f, 80.0f));
            GameObject& gameObject = t.GetGameObject();
            gameObject.SetLayer(kLitSceneLayer);
            filters.push_back(static_cast<MeshFilter*>(AddComponent(gameObject, ClassID(MeshFilter))));
            Renderer* renderer = static_cast<Renderer*>(AddComponent(gameObject, ClassID(MeshRenderer)));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material, 0);
        }
        UpdateAllRenderers();
        CaptureFrame();
        UseCube(nullCube);
    }

    // Other benchmarks of the run put managers of their own in the context.
    void UseManagers()
    {
        SetManagerPtrInContext(ManagerContext::kRenderManager, renderManager);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    }

    void MakeLight(int type, const Vector3f& position, float intensity)
    {
        Transform& transform = objects.Make("Light");
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(0.6f, 0.3f, 0.0f)));
        Light* light = static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light->SetType(type);
        light->SetIntensity(intensity);
        light->SetRange(1000.0f);
        // Only the scene's own layer, as its camera: other benchmarks' scenes are not lit by it.
        light->SetCullingMask(1u << kLitSceneLayer);
    }

    void UseCube(Mesh* cube)
    {
        for (MeshFilter* filter : filters)
            filter->SetSharedMesh(cube);
        UpdateAllRenderers();
    }

    // One frame on the recording device to make every device object, then the frame whose calls are
    // replayed.
    void CaptureFrame()
    {
        ForwardPathCaps caps;
        UseCube(recordedCube);
        camera->Cull();
        RenderFrame();
        recordingDevice.ClearLog();
        RenderFrame();
        frameCalls = recordingDevice.GetLog();
        for (const std::string& call : frameCalls)
            drawsPerFrame += call.find(".DrawVBO(") != std::string::npos ? 1 : 0;
        SetGfxDevice(nullptr);
    }

    void RenderFrame() { camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString()); }
};

// Built once and kept to the end of the process: the object model is gone by the time static
// destructors would run.
LitScene& GetLitScene()
{
    static LitScene* s_Scene = new LitScene();
    return *s_Scene;
}

double NanosecondsPerObject(const benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
           (double(state.iterations()) * kLitObjectCount);
}

void BM_CameraRenderLitObjects(benchmark::State& state)
{
    LitScene& scene = GetLitScene();
    scene.UseManagers();
    SetGfxDevice(&scene.nullDevice);
    ForwardPathCaps caps;
    scene.camera->Cull();
    scene.RenderFrame(); // warm: the loop's arrays reach their size
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        scene.RenderFrame();
    scene.renderNanosecondsPerObject = NanosecondsPerObject(state, std::chrono::steady_clock::now() - start);
    SetGfxDevice(nullptr);
    state.counters["nsPerObject"] = scene.renderNanosecondsPerObject;
    state.SetItemsProcessed(state.iterations() * kLitObjectCount);
}
BENCHMARK(BM_CameraRenderLitObjects)->Unit(benchmark::kMicrosecond);

void BM_ReplayLitObjectsCalls(benchmark::State& state)
{
    LitScene& scene = GetLitScene();
    RecordedCallReplay replay(scene.nullDevice, scene.frameCalls);
    if (!replay.GetUnknownLines().empty())
    {
        state.SkipWithError(("a call the replay does not know: " + replay.GetUnknownLines()[0]).c_str());
        return;
    }
    SetGfxDevice(&scene.nullDevice);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        replay.Replay();
    const double replayNanoseconds = NanosecondsPerObject(state, std::chrono::steady_clock::now() - start);
    SetGfxDevice(nullptr);
    state.counters["nsPerObject"] = replayNanoseconds;
    state.counters["callsPerFrame"] = double(replay.GetCallCount());
    state.counters["drawsPerFrame"] = double(scene.drawsPerFrame);
    if (scene.renderNanosecondsPerObject > 0.0)
        state.counters["renderOverReplay"] = scene.renderNanosecondsPerObject / replayNanoseconds;
    state.SetItemsProcessed(state.iterations() * kLitObjectCount);
}
BENCHMARK(BM_ReplayLitObjectsCalls)->Unit(benchmark::kMicrosecond);
} // namespace
