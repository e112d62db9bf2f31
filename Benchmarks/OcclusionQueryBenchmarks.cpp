// An occlusion query on a 1,000-cell, 10,000-object database (a 10 x 10 x 10 grid of rooms, each row of
// ten joined by doorways, ten objects a room, object bounds stored) against frustum culling alone of the
// same 10,000 boxes with the same view, from a room at the end of a row. The portal walk (mode 2) and the
// rays (mode 4) run on a database with portal data of 16 x 8 x 8 rooms of 8 units (1,024 cells, 10,240
// objects; the walls on the cell tree's midpoints), against frustum culling of its boxes. The counters
// report the objects the query listed and the boxes the frustum kept.

#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
const int kRoomGridSide = 10, kOcclusionObjectsPerRoom = 10;
const float kOcclusionRoomSize = 10.0f;

struct alignas(16) BenchmarkQueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};

struct OcclusionScene
{
    OcclusionWriterScene rooms;
    OcclusionData* data = nullptr;
    std::unique_ptr<BenchmarkQueryBlock> block{new BenchmarkQueryBlock};
    OcclusionQuery* query = nullptr;
    Matrix4x4f worldToClip;
    Plane planes[6];
    float position[3]; // in the first room of a middle row, looking along the row (+x)

    // Rooms of the size in a grid of the counts, each row along x joined by doorways.
    OcclusionScene(const int counts[3], float roomSize, bool portals)
    {
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> offset(0.5f, roomSize - 1.5f);
        for (int z = 0; z < counts[2]; ++z)
            for (int y = 0; y < counts[1]; ++y)
                for (int x = 0; x < counts[0]; ++x)
                {
                    const float low[3] = {x * roomSize, y * roomSize, z * roomSize};
                    rooms.rooms.push_back({{low[0], low[1], low[2]}, {low[0] + roomSize, low[1] + roomSize, low[2] + roomSize}});
                    const int room = int(rooms.rooms.size()) - 1;
                    if (x > 0)
                        rooms.doorways.push_back({room - 1, room, -1});
                    for (int i = 0; i < kOcclusionObjectsPerRoom; ++i)
                    {
                        const float corner[3] = {low[0] + offset(random), low[1] + offset(random), low[2] + offset(random)};
                        rooms.objects.push_back({{corner[0], corner[1], corner[2]}, {corner[0] + 1, corner[1] + 1, corner[2] + 1}});
                        rooms.objectUserIndices.push_back(uint32_t(rooms.objects.size() - 1));
                    }
                }
        rooms.objectBounds = true;
        rooms.portals = portals;
        std::string error;
        const std::vector<unsigned char> bytes = WriteOcclusionData(rooms, error);
        data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
        query = CreateOcclusionQuery(block.get(), data);

        position[0] = roomSize * 0.5f;
        position[1] = position[2] = (counts[1] / 2 + 0.5f) * roomSize;
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 500.0f);
        // The engine's cameras look down their -z: this one's -z is the world's +x, its x the world's +z.
        view.SetIdentity();
        view.Get(0, 0) = 0;
        view.Get(0, 2) = 1;
        view.Get(0, 3) = -position[2];
        view.Get(1, 3) = -position[1];
        view.Get(2, 2) = 0;
        view.Get(2, 0) = -1;
        view.Get(2, 3) = position[0];
        MultiplyMatrices4x4(&projection, &view, &worldToClip);
        ExtractProjectionPlanes(worldToClip, planes);
    }
    ~OcclusionScene() { FreeOcclusionData(data, nullptr); }
};

OcclusionScene& Scene()
{
    static const int s_Counts[3] = {kRoomGridSide, kRoomGridSide, kRoomGridSide};
    static OcclusionScene s_Scene(s_Counts, kOcclusionRoomSize, false);
    return s_Scene;
}

OcclusionScene& PortalScene()
{
    static const int s_Counts[3] = {16, 8, 8};
    static OcclusionScene s_Scene(s_Counts, 8.0f, true);
    return s_Scene;
}

// The query's mode is the benchmark's first argument, and mode 1 runs on the plain database.
OcclusionScene& SceneOfMode(int64_t mode)
{
    return mode == 1 ? Scene() : PortalScene();
}

void BM_OcclusionQuery(benchmark::State& state)
{
    OcclusionScene& scene = SceneOfMode(state.range(0));
    std::vector<int32_t> items(scene.rooms.objects.size());
    alignas(16) static unsigned char buffer[kOcclusionBufferBytes];
    OcclusionIndexList list;
    for (auto _ : state)
    {
        InitOcclusionIndexList(&list, items.data(), int32_t(items.size()));
        OcclusionCamera camera;
        InitOcclusionCamera(&camera);
        SetOcclusionCamera(&camera, scene.worldToClip.GetPtr(), scene.position, 0, 0);
        InitOcclusionBuffer(buffer);
        SetQueryOcclusionBuffer(scene.query, buffer);
        RunOcclusionQuery(scene.query, uint32_t(state.range(0)), &list, nullptr, &camera);
        SetQueryOcclusionBuffer(scene.query, nullptr);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["listed"] = list.count;
    state.counters["status"] = scene.query->status;
}
BENCHMARK(BM_OcclusionQuery)->Arg(1)->Arg(2)->Arg(4);

void BM_FrustumCullSameBoxes(benchmark::State& state)
{
    OcclusionScene& scene = SceneOfMode(state.range(0));
    std::vector<AABB> boxes;
    for (const OcclusionWriterBox& box : scene.rooms.objects)
    {
        const Vector3f minimum(box.minimum[0], box.minimum[1], box.minimum[2]);
        const Vector3f maximum(box.maximum[0], box.maximum[1], box.maximum[2]);
        boxes.push_back(AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f));
    }
    std::vector<int> kept(boxes.size());
    int count = 0;
    for (auto _ : state)
    {
        count = 0;
        for (int i = 0; i < int(boxes.size()); ++i)
            if (IntersectAABBPlaneBounds(boxes[size_t(i)], scene.planes, 6))
                kept[size_t(count++)] = i;
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["kept"] = count;
}
BENCHMARK(BM_FrustumCullSameBoxes)->Arg(1)->Arg(2);
} // namespace
