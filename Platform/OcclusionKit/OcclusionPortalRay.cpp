#include "Platform/OcclusionKit/OcclusionPortalRay.h"

#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/OcclusionPortalCells.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using occlusion::ReadWord;

namespace
{
const int kRayGrid = 64;
const int kStackCapacity = 256;

// The library's NaN-aware minimum and maximum (a NaN operand gives the other one) without its calls. A
// ray component too small for its reciprocal (infinity) times a zero distance to a slab is such a NaN.
inline float MinimumIgnoringNaN(float a, float b)
{
    return (b < a || a != a) ? b : a;
}

inline float MaximumIgnoringNaN(float a, float b)
{
    return (a < b || a != a) ? b : a;
}

// By value, so that each is one instruction (the standard ones answer references, which kept the cone
// test's bounds in memory).
inline float Minimum(float a, float b)
{
    return a < b ? a : b;
}

inline float Maximum(float a, float b)
{
    return a > b ? a : b;
}

struct RayStackEntry
{
    float distance;
    int32_t leaf;
    uint32_t cell, portalCell;
};

// The far-plane point under a clip-space point x, y (clip z = w = 1), through the inverse matrix.
void FarPlanePoint(const float inverse[16], float x, float y, float point[3])
{
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = inverse[row * 4] * x + inverse[row * 4 + 1] * y + inverse[row * 4 + 2] + inverse[row * 4 + 3];
    for (int axis = 0; axis < 3; ++axis)
        point[axis] = out[axis] / out[3];
}

class RayTracer
{
public:
    RayTracer(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects, uint32_t* decided,
              uint32_t* visited, uint32_t visitedWords, RayStackEntry* stack)
        : m_Graph(query, view.position), m_View(view), m_Objects(objects), m_Decided(decided), m_Visited(visited),
          m_VisitedWords(visitedWords), m_Stack(stack)
    {
    }

    PortalCellGraph& Graph() { return m_Graph; }

    // False when the ray cannot be followed to its end (a full stack or data past the block).
    bool Trace(const OcclusionRay& ray, const PortalStartCell& start)
    {
        std::memset(m_Visited, 0, size_t(m_VisitedWords) * 4);
        m_Stack[0] = {0.0f, start.sceneLeaf, start.cell, start.portalCell};
        int count = 1;
        while (count > 0)
        {
            const RayStackEntry entry = m_Stack[--count];
            if ((m_Visited[entry.portalCell / 32] >> (entry.portalCell % 32)) & 1)
                continue;
            m_Visited[entry.portalCell / 32] |= 1u << (entry.portalCell % 32);
            if (!m_Graph.LoadTile(entry.leaf))
                return false;
            const PortalCellTile& tile = m_Graph.Tile();
            const unsigned char* cellRecord =
                m_Graph.Table(tile.tile, occlusion::kTilePortalCells, (uint64_t(entry.cell) + 1) * 12);
            if (cellRecord == nullptr)
                return false;
            cellRecord += size_t(entry.cell) * 12;
            if (m_Objects != nullptr && !ListObjects(ReadWord(cellRecord, 4), ray))
                return false;
            if (!FollowPortals(ReadWord(cellRecord, 0), ray, entry, start.portalCellTotal, count))
                return false;
        }
        return true;
    }

private:
    bool ListObjects(uint32_t word, const OcclusionRay& ray)
    {
        const unsigned char* list;
        uint32_t count;
        if (!m_Graph.CellEntries(m_Graph.Tile().tile, word, occlusion::kTilePortalObjects, 4, list, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t object = ReadWord(list, size_t(i) * 4);
            if (object >= m_Graph.ObjectCount())
                return false;
            if ((m_Decided[object / 32] >> (object % 32)) & 1)
                continue;
            // Without bounds nothing can be tested: the object is listed.
            float minimum[3], maximum[3], entry = 0.0f, exit;
            if (m_Graph.ObjectBox(object, minimum, maximum) &&
                !(IntersectRayConeWithBox(minimum, maximum, entry, exit, ray) &&
                  TestBoxAgainstPlanes(&m_View, minimum, maximum)))
                continue;
            m_Decided[object / 32] |= 1u << (object % 32);
            AppendToIndexList(m_Objects, int32_t(object));
        }
        return true;
    }

    bool FollowPortals(uint32_t word, const OcclusionRay& ray, const RayStackEntry& from, uint32_t cellTotal, int& count)
    {
        const unsigned char* records;
        uint32_t portals;
        const PortalCellTile& tile = m_Graph.Tile();
        if (!m_Graph.CellEntries(tile.tile, word, occlusion::kTilePortalRecords, 16, records, portals))
            return false;
        for (uint32_t i = 0; i < portals; ++i)
        {
            uint32_t record[4];
            std::memcpy(record, records + size_t(i) * 16, 16);
            if (!m_Graph.PortalPasses(record, tile.camera))
                continue;
            const int64_t target = m_Graph.PortalTarget(record, occlusion::kScenePortalCellBase, cellTotal);
            if (target < 0)
                return false;
            if ((m_Visited[target / 32] >> (target % 32)) & 1)
                continue;
            float distance = from.distance;
            if (!(record[0] & kPortalRecordStateBit))
            {
                float minimum[3], maximum[3], exit;
                DecodePortalQuad(record, tile.minimum, tile.maximum, minimum, maximum);
                if (!IntersectRayConeWithBox(minimum, maximum, distance, exit, ray))
                    continue;
            }
            if (count == kStackCapacity)
                return false;
            m_Stack[count++] = {distance, int32_t(record[0] & 0x3FFFFF), record[1] >> 16, uint32_t(target)};
        }
        return true;
    }

    PortalCellGraph m_Graph;
    const OcclusionView& m_View;
    OcclusionIndexList* m_Objects;
    uint32_t* m_Decided;
    uint32_t* m_Visited;
    uint32_t m_VisitedWords;
    RayStackEntry* m_Stack;
};
} // namespace

bool IntersectRayConeWithBox(const float minimum[3], const float maximum[3], float& entry, float& exit,
                             const OcclusionRay& ray)
{
    // The ray parameter at the box's corner farthest along the ray sets how wide the cone is there.
    float along = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        along += ray.direction[axis] * ((ray.direction[axis] < 0.0f ? minimum[axis] : maximum[axis]) - ray.origin[axis]);
    const float k = MaximumIgnoringNaN(0.0f, along * ray.reciprocalSquaredLength);
    // Kept in registers rather than in the caller's floats, which could share memory with the box.
    float near = entry, far = FLT_MAX;
    bool met = true;
    for (int axis = 0; axis < 3 && met; ++axis)
    {
        const float low = minimum[axis] - k * ray.spread[axis], high = maximum[axis] + k * ray.spread[axis];
        if (ray.direction[axis] == 0.0f)
        {
            // A ray parallel to the slab stays in it or never enters it (0 times infinity is no answer).
            met = !(ray.origin[axis] < low || ray.origin[axis] > high);
            continue;
        }
        const float t0 = (low - ray.origin[axis]) * ray.reciprocal[axis];
        const float t1 = (high - ray.origin[axis]) * ray.reciprocal[axis];
        // Without a NaN bound the plain minimum and maximum answer the same, in one instruction each.
        if (__builtin_expect(t0 != t0 || t1 != t1, 0))
        {
            near = MaximumIgnoringNaN(near, MinimumIgnoringNaN(t0, t1));
            far = MinimumIgnoringNaN(far, MaximumIgnoringNaN(t0, t1));
            continue;
        }
        near = Maximum(near, Minimum(t0, t1));
        far = Minimum(far, Maximum(t0, t1));
    }
    entry = near;
    exit = far;
    return met && near <= far;
}

int RunPortalRayStage(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects,
                      const uint32_t* visibleFromCell, uint32_t* decidedObjects)
{
    PortalStartCell start;
    const int found = PortalCellGraph(query, view.position).FindStartCell(&start);
    if (found != 0)
        return found;
    const uint32_t visitedWords = (start.portalCellTotal + 31) / 32;
    uint32_t* visited = static_cast<uint32_t*>(AllocateFromArena(query, size_t(visitedWords) * 4));
    RayStackEntry* stack = static_cast<RayStackEntry*>(AllocateFromArena(query, sizeof(RayStackEntry) * kStackCapacity));
    if (visited == nullptr || stack == nullptr)
        return 1;
    RayTracer tracer(query, view, objects, decidedObjects, visited, visitedWords, stack);
    const uint32_t objectWords = (tracer.Graph().ObjectCount() + 31) / 32;
    for (uint32_t word = 0; word < objectWords; ++word)
        decidedObjects[word] = visibleFromCell != nullptr ? ~visibleFromCell[word] : 0;

    float inverse[16];
    InvertMatrix4(inverse, view.matrix);
    // One grid step at the far plane: the far plane's centre to its corners, over the grid.
    float centre[3], corners[2][3];
    FarPlanePoint(inverse, 0.0f, 0.0f, centre);
    FarPlanePoint(inverse, 1.0f, 1.0f, corners[0]);
    FarPlanePoint(inverse, -1.0f, 1.0f, corners[1]);
    OcclusionRay ray;
    std::memcpy(ray.origin, view.position, sizeof(ray.origin));
    for (int axis = 0; axis < 3; ++axis)
        ray.spread[axis] = std::fmax(std::fabs((corners[0][axis] - centre[axis]) / kRayGrid),
                                     std::fabs((corners[1][axis] - centre[axis]) / kRayGrid));
    for (int row = 0; row < kRayGrid; ++row)
        for (int column = 0; column < kRayGrid; ++column)
        {
            float target[3];
            FarPlanePoint(inverse, (column + 0.5f) / kRayGrid * 2.0f - 1.0f, (row + 0.5f) / kRayGrid * 2.0f - 1.0f, target);
            float squaredLength = 0.0f;
            for (int axis = 0; axis < 3; ++axis)
            {
                ray.direction[axis] = target[axis] - ray.origin[axis];
                ray.reciprocal[axis] = 1.0f / ray.direction[axis];
                squaredLength += ray.direction[axis] * ray.direction[axis];
            }
            ray.reciprocalSquaredLength = 1.0f / squaredLength;
            if (!tracer.Trace(ray, start))
                return 1;
        }
    return 0;
}
