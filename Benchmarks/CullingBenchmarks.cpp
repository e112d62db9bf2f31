// A camera cull of 10,000 renderers with 1% of them moving each frame (their scene bounds refreshed by
// the cull), against a plain loop testing the same bounds against the same frustum planes. Each
// reports the visible count; the cull also reports how much its warm frames allocated, which must be
// nothing (live allocations of the renderer label and bytes of every label, across 200 warm frames).

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
const int kCullRendererCount = 10000;
const int kMovedPerFrame = kCullRendererCount / 100;

enum
{
    CLASS_BenchmarkRenderer = 16 // an ID the player leaves free
};
} // namespace

// A renderer with unit local bounds.
class BenchmarkRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(BenchmarkRenderer, Renderer)
public:
    BenchmarkRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(7, label, mode) {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f::one); }

protected:
    ~BenchmarkRenderer() override = default;
};

IMPLEMENT_CLASS(BenchmarkRenderer)

namespace
{
void RecordCullingBenchmarkClasses()
{
    RegisterClass_BenchmarkRenderer();
}
RECORD_TEST_CLASSES(RecordCullingBenchmarkClasses);

// Renderers spread over a 400-unit cube around a camera at the origin looking down -z (60 degrees,
// far plane 1000): about a sixth of them in view.
struct CullScene
{
    std::vector<Transform*> transforms;
    std::vector<AABB> bounds; // the same boxes, for the plain loop
    std::vector<Vector3f> positions;
    CullingParameters parameters;
    std::mt19937 random{2026};

    CullScene()
    {
        std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
        for (int i = 0; i < kCullRendererCount; ++i)
        {
            GameObject& gameObject = CreateGameObject("renderer", {"Transform"});
            AddComponent(gameObject, ClassID(BenchmarkRenderer));
            Transform& transform = gameObject.GetComponent<Transform>();
            const Vector3f position(coordinate(random), coordinate(random), coordinate(random));
            transform.SetPosition(position);
            transforms.push_back(&transform);
            positions.push_back(position);
            bounds.push_back(AABB(position, Vector3f::one));
        }
        UpdateAllRenderers();

        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
        parameters.worldToClipMatrix = projection;
        ExtractProjectionPlanes(projection, parameters.cullingPlanes);
        parameters.cullingPlaneCount = kPlaneFrustumNum;
        parameters.cullingMask = ~0u;
        parameters.lodFieldOfView = 60.0f;
        const float zeros[kNumLayers] = {};
        SetLayerCullDistances(parameters, zeros, false, 1000.0f, 0.0f);
    }

    // Moves 1% of the renderers by a small step, each renderer back and forth every 200 frames.
    void MoveSome(int frame)
    {
        const float step = ((frame / 100) & 1) ? 0.5f : -0.5f;
        const int first = (frame * kMovedPerFrame) % kCullRendererCount;
        for (int i = first; i < first + kMovedPerFrame; ++i)
        {
            positions[i].x += step;
            transforms[i]->SetPosition(positions[i]);
        }
    }
};

// Built once and kept to the end of the process: the object model outlives the benchmarks.
CullScene& GetCullScene()
{
    InitializeObjectModelForTests();
    static CullScene* s_Scene = new CullScene();
    return *s_Scene;
}

void BM_CameraCull(benchmark::State& state)
{
    CullScene& scene = GetCullScene();
    Culler culler;
    VisibleNodes nodes(kMemRenderer);
    int frame = 0;
    // Warm-up: one full cycle of moves, so every array has reached its working size.
    for (; frame < 200; ++frame)
    {
        scene.MoveSome(frame);
        nodes.clear();
        culler.Cull(scene.parameters, nodes);
        GetRendererScene().EndFrameVisibility();
    }

    for (auto _ : state)
    {
        scene.MoveSome(frame++);
        nodes.clear();
        culler.Cull(scene.parameters, nodes);
        GetRendererScene().EndFrameVisibility();
        benchmark::DoNotOptimize(nodes.data());
    }

    // Another 200 warm frames, outside the benchmark library's loop, must allocate nothing.
    MemoryAllocator* allocator = GetMemoryManager().GetAllocator(kMemRenderer);
    const int liveBefore = allocator != nullptr ? allocator->GetNumberOfAllocations() : 0;
    const size_t bytesBefore = GetMemoryManager().GetTotalAllocatedSize();
    for (int i = 0; i < 200; ++i)
    {
        scene.MoveSome(frame++);
        nodes.clear();
        culler.Cull(scene.parameters, nodes);
        GetRendererScene().EndFrameVisibility();
    }
    const int liveAfter = allocator != nullptr ? allocator->GetNumberOfAllocations() : 0;
    const size_t bytesAfter = GetMemoryManager().GetTotalAllocatedSize();
    state.counters["visible"] = double(nodes.size());
    state.counters["allocations"] = double(liveAfter - liveBefore);
    state.counters["bytes"] = double(bytesAfter) - double(bytesBefore);
}
BENCHMARK(BM_CameraCull)->Unit(benchmark::kMicrosecond);

// The same boxes against the same planes, nothing else.
void BM_PlainFrustumLoop(benchmark::State& state)
{
    CullScene& scene = GetCullScene();
    std::vector<int> visible;
    visible.reserve(kCullRendererCount);
    for (auto _ : state)
    {
        visible.clear();
        for (int i = 0; i < kCullRendererCount; ++i)
            if (IntersectAABBPlaneBounds(scene.bounds[i], scene.parameters.cullingPlanes, kPlaneFrustumNum))
                visible.push_back(i);
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_PlainFrustumLoop)->Unit(benchmark::kMicrosecond);
} // namespace
