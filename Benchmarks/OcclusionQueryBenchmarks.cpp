// An occlusion query on a 1,000-cell, 10,000-object database (a 10 x 10 x 10 grid of rooms, each row of
// ten joined by doorways, ten objects a room, object bounds stored) against frustum culling alone of the
// same 10,000 boxes with the same view, from a room at the end of a row. The portal walk (mode 2) and the
// rays (mode 4) run on a database with portal data of 16 x 8 x 8 rooms of 8 units (1,024 cells, 10,240
// objects; the walls on the cell tree's midpoints), against frustum culling of its boxes, and the rays
// against the same rays walked by a plain loop over the baked cells and portals copied once into arrays.
// The counters report the objects the query listed and the boxes the frustum kept.

#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/OcclusionPortalCells.h"
#include "Platform/OcclusionKit/OcclusionPortalRay.h"
#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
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

std::vector<AABB> FrustumBoxes(const OcclusionScene& scene)
{
    std::vector<AABB> boxes;
    for (const OcclusionWriterBox& box : scene.rooms.objects)
    {
        const Vector3f minimum(box.minimum[0], box.minimum[1], box.minimum[2]);
        const Vector3f maximum(box.maximum[0], box.maximum[1], box.maximum[2]);
        boxes.push_back(AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f));
    }
    return boxes;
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
    const std::vector<AABB> boxes = FrustumBoxes(scene);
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

// The portal scene's baked cells and portals, read once from the block into plain arrays: what a walk
// needs without the block's offsets, bounds checks and packed words.
struct PlainPortal
{
    int axis;
    int32_t plane;              // in the tile's 16-bit units
    bool passesWithCameraAbove; // which side of the plane the camera must be on
    bool door;                  // a state portal: passed without a cone test (every door is open here)
    uint32_t target;
    float minimum[3], maximum[3];
};

struct PlainCell
{
    uint32_t firstObject, objectCount, firstPortal, portalCount;
};

struct PlainPortalGraph
{
    std::vector<PlainCell> cells;
    std::vector<PlainPortal> portals;
    std::vector<uint32_t> objects;
    std::vector<OcclusionWriterBox> boxes; // for the cones
    std::vector<AABB> frustumBoxes;        // the same boxes, for the frustum
    float tileMinimum[3], tileMaximum[3];
    uint32_t startCell = 0;
};

PlainPortalGraph CopyPortalGraph(const OcclusionScene& scene)
{
    PlainPortalGraph plain;
    PortalCellGraph graph(scene.query, scene.position);
    PortalStartCell start;
    if (graph.FindStartCell(&start) != 0 || !graph.LoadTile(start.sceneLeaf))
        return plain;
    // The writer bakes one tile, so every portal cell of the scene is a cell of the camera's tile.
    const PortalCellTile& tile = graph.Tile();
    std::memcpy(plain.tileMinimum, tile.minimum, sizeof(plain.tileMinimum));
    std::memcpy(plain.tileMaximum, tile.maximum, sizeof(plain.tileMaximum));
    plain.startCell = start.portalCell;
    const unsigned char* records =
        graph.Table(tile.tile, occlusion::kTilePortalCells, uint64_t(start.portalCellTotal) * 12);
    for (uint32_t cell = 0; records != nullptr && cell < start.portalCellTotal; ++cell)
    {
        const unsigned char *portals, *objects;
        uint32_t portalCount, objectCount;
        graph.CellEntries(tile.tile, occlusion::ReadWord(records, cell * 12), occlusion::kTilePortalRecords,
                          16, portals, portalCount);
        graph.CellEntries(tile.tile, occlusion::ReadWord(records, cell * 12 + 4),
                          occlusion::kTilePortalObjects, 4, objects, objectCount);
        plain.cells.push_back(
            {uint32_t(plain.objects.size()), objectCount, uint32_t(plain.portals.size()), portalCount});
        for (uint32_t i = 0; i < objectCount; ++i)
            plain.objects.push_back(occlusion::ReadWord(objects, i * 4));
        for (uint32_t i = 0; i < portalCount; ++i)
        {
            uint32_t record[4];
            std::memcpy(record, portals + i * 16, 16);
            PlainPortal portal;
            portal.axis = int(std::min(record[0] >> 30, 2u));
            portal.plane = int32_t(record[1] & 0xFFFF);
            portal.passesWithCameraAbove = (record[0] & (1u << 29)) == 0;
            portal.door = (record[0] & kPortalRecordStateBit) != 0;
            portal.target =
                uint32_t(graph.PortalTarget(record, occlusion::kScenePortalCellBase, start.portalCellTotal));
            DecodePortalQuad(record, tile.minimum, tile.maximum, portal.minimum, portal.maximum);
            plain.portals.push_back(portal);
        }
    }
    plain.boxes = scene.rooms.objects;
    plain.frustumBoxes = FrustumBoxes(scene);
    return plain;
}

// The rays of the query's ray stage (64 x 64 through the screen, each a cone one grid step wide at the far
// plane) traced depth first through the plain arrays with a fixed stack, each portal narrowing where the
// ray may go on as the query's portals do; every object a ray's cone meets inside the frustum is listed once.
// Answers how many objects were listed, or -1 on a full stack.
class PlainPortalRayWalk
{
public:
    explicit PlainPortalRayWalk(const PlainPortalGraph& graph)
        : m_Graph(graph), m_Visited((graph.cells.size() + 31) / 32), m_Decided((graph.boxes.size() + 31) / 32)
    {
    }

    int Run(const OcclusionScene& scene, int32_t* listed)
    {
        std::fill(m_Decided.begin(), m_Decided.end(), 0u);
        m_Listed = listed;
        m_Count = 0;
        for (int axis = 0; axis < 3; ++axis)
            m_Camera[axis] = int32_t(65535.0f / (m_Graph.tileMaximum[axis] - m_Graph.tileMinimum[axis]) *
                                     (scene.position[axis] - m_Graph.tileMinimum[axis]));
        Matrix4x4f clipToWorld;
        InvertMatrix4x4(scene.worldToClip, clipToWorld);
        const Vector3f centre = FarPlanePoint(clipToWorld, 0, 0),
                       corners[2] = {FarPlanePoint(clipToWorld, 1, 1), FarPlanePoint(clipToWorld, -1, 1)};
        OcclusionRay ray;
        std::memcpy(ray.origin, scene.position, sizeof(ray.origin));
        for (int axis = 0; axis < 3; ++axis)
            ray.spread[axis] = std::fmax(std::fabs((corners[0][axis] - centre[axis]) / kRays),
                                         std::fabs((corners[1][axis] - centre[axis]) / kRays));
        for (int row = 0; row < kRays; ++row)
            for (int column = 0; column < kRays; ++column)
            {
                const Vector3f target =
                    FarPlanePoint(clipToWorld, (column + 0.5f) / kRays * 2 - 1, (row + 0.5f) / kRays * 2 - 1);
                float squaredLength = 0;
                for (int axis = 0; axis < 3; ++axis)
                {
                    ray.direction[axis] = target[axis] - ray.origin[axis];
                    ray.reciprocal[axis] = 1.0f / ray.direction[axis];
                    squaredLength += ray.direction[axis] * ray.direction[axis];
                }
                ray.reciprocalSquaredLength = 1.0f / squaredLength;
                if (!Trace(ray, scene.planes))
                    return -1;
            }
        return m_Count;
    }

private:
    static const int kRays = 64, kStackCapacity = 256;

    struct Step
    {
        float distance;
        uint32_t cell;
    };

    static Vector3f FarPlanePoint(const Matrix4x4f& clipToWorld, float x, float y)
    {
        Vector3f point;
        clipToWorld.PerspectiveMultiplyPoint3(Vector3f(x, y, 1), point);
        return point;
    }

    // The cone test of the query's rays (the box widened by the cone's spread at its corner farthest along
    // the ray, then the slabs). A copy rather than a call: the floor is this test inlined, with plain
    // comparisons where the query's calls the library's NaN-aware minimum and maximum.
    static bool ConeMeetsBox(const float minimum[3], const float maximum[3], float& entry,
                             const OcclusionRay& ray)
    {
        float along = 0;
        for (int axis = 0; axis < 3; ++axis)
            along += ray.direction[axis] *
                     ((ray.direction[axis] < 0 ? minimum[axis] : maximum[axis]) - ray.origin[axis]);
        const float k = std::max(0.0f, along * ray.reciprocalSquaredLength);
        float exit = FLT_MAX;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float low = minimum[axis] - k * ray.spread[axis],
                        high = maximum[axis] + k * ray.spread[axis];
            if (ray.direction[axis] == 0)
            {
                if (ray.origin[axis] < low || ray.origin[axis] > high)
                    return false;
                continue;
            }
            const float t0 = (low - ray.origin[axis]) * ray.reciprocal[axis];
            const float t1 = (high - ray.origin[axis]) * ray.reciprocal[axis];
            entry = std::max(entry, std::min(t0, t1));
            exit = std::min(exit, std::max(t0, t1));
        }
        return entry <= exit;
    }

    static bool Marked(const std::vector<uint32_t>& bits, uint32_t i)
    {
        return (bits[i / 32] >> (i % 32)) & 1;
    }
    static void Mark(std::vector<uint32_t>& bits, uint32_t i) { bits[i / 32] |= 1u << (i % 32); }

    bool Trace(const OcclusionRay& ray, const Plane* planes)
    {
        std::fill(m_Visited.begin(), m_Visited.end(), 0u);
        Step stack[kStackCapacity];
        stack[0] = {0.0f, m_Graph.startCell};
        int depth = 1;
        while (depth > 0)
        {
            const Step step = stack[--depth];
            if (Marked(m_Visited, step.cell))
                continue;
            Mark(m_Visited, step.cell);
            const PlainCell& cell = m_Graph.cells[step.cell];
            for (uint32_t i = cell.firstObject; i < cell.firstObject + cell.objectCount; ++i)
            {
                const uint32_t object = m_Graph.objects[i];
                if (Marked(m_Decided, object))
                    continue;
                const OcclusionWriterBox& box = m_Graph.boxes[object];
                float entry = 0;
                if (!ConeMeetsBox(box.minimum, box.maximum, entry, ray) ||
                    !IntersectAABBPlaneBounds(m_Graph.frustumBoxes[object], planes, 6))
                    continue;
                Mark(m_Decided, object);
                m_Listed[m_Count++] = int32_t(object);
            }
            for (uint32_t i = cell.firstPortal; i < cell.firstPortal + cell.portalCount; ++i)
            {
                const PlainPortal& portal = m_Graph.portals[i];
                const int32_t camera = m_Camera[portal.axis];
                if (camera != portal.plane && (portal.plane < camera) != portal.passesWithCameraAbove)
                    continue;
                if (Marked(m_Visited, portal.target))
                    continue;
                float distance = step.distance;
                if (!portal.door && !ConeMeetsBox(portal.minimum, portal.maximum, distance, ray))
                    continue;
                if (depth == kStackCapacity)
                    return false;
                stack[depth++] = {distance, portal.target};
            }
        }
        return true;
    }

    const PlainPortalGraph& m_Graph;
    std::vector<uint32_t> m_Visited, m_Decided;
    int32_t m_Camera[3] = {0, 0, 0};
    int32_t* m_Listed = nullptr;
    int m_Count = 0;
};

void BM_PlainPortalRayWalk(benchmark::State& state)
{
    OcclusionScene& scene = PortalScene();
    const PlainPortalGraph graph = CopyPortalGraph(scene);
    PlainPortalRayWalk walk(graph);
    std::vector<int32_t> listed(scene.rooms.objects.size());
    int count = 0;
    for (auto _ : state)
    {
        count = walk.Run(scene, listed.data());
        benchmark::DoNotOptimize(listed.data());
    }
    state.counters["listed"] = count;
    state.counters["cells"] = double(graph.cells.size());
}
BENCHMARK(BM_PlainPortalRayWalk);
} // namespace
