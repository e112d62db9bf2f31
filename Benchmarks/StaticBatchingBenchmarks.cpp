// 1,000 rocks (a cube mesh each, one material) through Camera::Render on the OpenGL device (llvmpipe,
// headless 64x64), drawn one by one, then after StaticBatchingUtility.Combine from C# has combined them
// under their root: the device's draw calls per frame and the processor time per frame of each, in one
// run. Each frame waits for the device to finish, so the time covers the driver's work too.
#include "BenchmarkSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace
{
const int kRockColumns = 40;
const int kRockRows = 25;
const int kFramesTimed = 10;
// The camera sees this layer only: renderers other benchmarks of the run leave behind stay out.
const int kRockLayer = 11;

const char* const kRockShader = R"(Shader "Benchmark/Rock" { SubShader { Pass { Color (0.5, 0.4, 0.3, 1) } } })";

// Draw calls of the last frame and processor seconds per frame over kFramesTimed frames.
struct FrameCost
{
    int drawCalls = 0;
    double seconds = 0.0;
};

FrameCost TimeFrames(GfxDeviceGL& device, Camera& camera)
{
    // One untimed frame makes the buffers and states.
    camera.Cull();
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    FrameCost cost;
    const double start = ProcessSeconds();
    for (int frame = 0; frame < kFramesTimed; ++frame)
    {
        device.GetFrameStats().ResetFrame();
        device.GetFrameStats().active = true;
        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        device.FinishRendering();
        device.GetFrameStats().active = false;
        cost.drawCalls = device.GetFrameStats().drawCalls;
    }
    cost.seconds = (ProcessSeconds() - start) / kFramesTimed;
    return cost;
}

void BM_StaticBatchingAgainstRocksDrawnOneByOne(benchmark::State& state)
{
    if (!StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    InitializeEngineForTests();
    // The benchmarks' one OpenGL device: a device of its own would replace the window context the others
    // draw into (the player has one device).
    GfxDeviceGL* device = GetBenchmarkGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    SetGfxDevice(device);
    RenderManager* renderManager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
    SetManagerPtrInContext(ManagerContext::kRenderManager, renderManager);
    renderManager->SetWindowRect(Rectf(0, 0, 64, 64));

    ScopedGameObjects objects;
    Mesh* rock = Object::Produce<Mesh>();
    BuildPrimitiveMesh(kPrimitiveMeshCube, *rock);
    Material* material = Material::CreateMaterialFromSource(kRockShader, 0);
    Transform& eye = objects.Make("Camera");
    Camera& camera = *static_cast<Camera*>(AddComponent(eye.GetGameObject(), ClassID(Camera)));
    camera.SetFar(500.0f);
    camera.SetCullingMask(1u << kRockLayer);
    Transform& root = objects.Make("Rocks");
    root.GetGameObject().SetLayer(kRockLayer);
    for (int i = 0; i < kRockColumns * kRockRows; ++i)
    {
        Transform& transform = objects.Make("Rock", &root);
        transform.SetPosition(Vector3f(float(i % kRockColumns - kRockColumns / 2) * 2.0f,
                                       float(i / kRockColumns - kRockRows / 2) * 2.0f, 80.0f));
        GameObject& gameObject = transform.GetGameObject();
        gameObject.SetLayer(kRockLayer);
        static_cast<MeshFilter*>(AddComponent(gameObject, ClassID(MeshFilter)))->SetSharedMesh(rock);
        Renderer& renderer = *static_cast<Renderer*>(AddComponent(gameObject, ClassID(MeshRenderer)));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
    }

    FrameCost loose, batched;
    for (auto _ : state)
    {
        loose = TimeFrames(*device, camera);
        void* arguments[] = {ObjectToScriptingObject(&root.GetGameObject())};
        InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "StaticBatchingBenchmark", "Combine", arguments, 1,
                                  nullptr);
        batched = TimeFrames(*device, camera);
    }
    state.counters["loose_draw_calls"] = loose.drawCalls;
    state.counters["batched_draw_calls"] = batched.drawCalls;
    state.counters["loose_ms_per_frame"] = loose.seconds * 1e3;
    state.counters["batched_ms_per_frame"] = batched.seconds * 1e3;
}
BENCHMARK(BM_StaticBatchingAgainstRocksDrawnOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
