// Camera::Cull over 10,000 mesh renderers, 1 % of them moving each frame, against a plain loop that tests
// the same bounds against the same six planes: what the renderer scene, the culler and the visible
// node refresh cost on top of the bare frustum test. The counters report the renderer heap's live
// allocations and bytes after the warm frames less before them (0: nothing kept per frame).

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
const int kCullRendererCount = 10000;
const int kCullMovedPerFrame = kCullRendererCount / 100;

// Unit cubes spread through a box around a camera at the origin looking down +z; about a third of them
// lie inside its view.
struct CullScene
{
    ScopedGameObjects objects;
    std::vector<Transform*> transforms;
    std::vector<Renderer*> renderers;
    Camera* camera = nullptr;
    std::mt19937 random{2026};

    CullScene()
    {
        InitializeObjectModelForTests();
        Object* manager = Object::Produce(ClassID(RenderManager));
        SetManagerPtrInContext(ManagerContext::kRenderManager, manager);
        Mesh* cube = Object::Produce<Mesh>();
        BuildPrimitiveMesh(kPrimitiveMeshCube, *cube);

        Transform& cameraTransform = objects.Make("Camera");
        camera = static_cast<Camera*>(AddComponent(cameraTransform.GetGameObject(), ClassID(Camera)));
        camera->SetFar(300.0f);

        for (int i = 0; i < kCullRendererCount; ++i)
        {
            Transform& t = objects.Make("Cube");
            t.SetPosition(RandomPosition());
            GameObject& gameObject = t.GetGameObject();
            static_cast<MeshFilter*>(AddComponent(gameObject, ClassID(MeshFilter)))->SetSharedMesh(cube);
            renderers.push_back(static_cast<Renderer*>(AddComponent(gameObject, ClassID(MeshRenderer))));
            transforms.push_back(&t);
        }
        UpdateAllRenderers();
    }

    Vector3f RandomPosition()
    {
        std::uniform_real_distribution<float> across(-150.0f, 150.0f);
        std::uniform_real_distribution<float> depth(-100.0f, 350.0f);
        return Vector3f(across(random), across(random), depth(random));
    }

    void MoveSome()
    {
        for (int i = 0; i < kCullMovedPerFrame; ++i)
            transforms[random() % kCullRendererCount]->SetPosition(RandomPosition());
    }
};

// Built once and kept to the end of the process: the object model is gone by the time static
// destructors would run.
CullScene& GetCullScene()
{
    static CullScene* s_Scene = new CullScene();
    return *s_Scene;
}

struct HeapSnapshot
{
    int allocations;
    size_t bytes;
    static HeapSnapshot Take()
    {
        MemoryAllocator* heap = GetMemoryManager().GetAllocator(kMemRenderer);
        return HeapSnapshot{heap->GetNumberOfAllocations(), heap->GetAllocatedSize()};
    }
};

void BM_CameraCull(benchmark::State& state)
{
    CullScene& scene = GetCullScene();
    RendererScene& rendererScene = GetRendererScene();
    // Warm: the node arrays and the culler's lists reach their size.
    for (int i = 0; i < 3; ++i)
    {
        scene.MoveSome();
        scene.camera->Cull();
        rendererScene.EndFrameVisibility();
    }
    const HeapSnapshot before = HeapSnapshot::Take();
    for (auto _ : state)
    {
        scene.MoveSome();
        scene.camera->Cull();
        rendererScene.EndFrameVisibility();
        benchmark::DoNotOptimize(scene.camera->GetVisibleNodes().data());
    }
    const HeapSnapshot after = HeapSnapshot::Take();
    state.counters["visible"] = double(scene.camera->GetVisibleNodes().size());
    state.counters["heapAllocationsKept"] = double(after.allocations - before.allocations);
    state.counters["heapBytesKept"] = double(after.bytes) - double(before.bytes);
    state.SetItemsProcessed(state.iterations() * kCullRendererCount);
}
BENCHMARK(BM_CameraCull)->Unit(benchmark::kMicrosecond);

// The bare test: the same moves, each renderer's world bounds against the camera's six planes.
void BM_PlainFrustumLoop(benchmark::State& state)
{
    CullScene& scene = GetCullScene();
    CullingParameters parameters;
    scene.camera->CalculateCullingParameters(parameters, false);
    std::vector<AABB> bounds(kCullRendererCount);
    std::vector<int> visible;
    visible.reserve(kCullRendererCount);
    for (auto _ : state)
    {
        scene.MoveSome();
        visible.clear();
        for (int i = 0; i < kCullRendererCount; ++i)
        {
            bounds[i] = scene.renderers[i]->GetWorldAABB();
            if (IntersectAABBPlaneBounds(bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
                visible.push_back(i);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = double(visible.size());
    state.SetItemsProcessed(state.iterations() * kCullRendererCount);
}
BENCHMARK(BM_PlainFrustumLoop)->Unit(benchmark::kMicrosecond);
} // namespace
