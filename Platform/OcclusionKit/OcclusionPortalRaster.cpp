#include "Platform/OcclusionKit/OcclusionPortalRaster.h"

#include "Platform/OcclusionKit/OcclusionCellLookup.h"
#include "Platform/OcclusionKit/OcclusionDataLayout.h"

#include <cstring>

using occlusion::ReadWord;

namespace
{
const int kQueueCapacity = 1024;
const int kCellLimit = 200;
const uint32_t kStatePortal = 1u << 27, kOtherTile = 1u << 26, kSideBit = 1u << 29;

struct PortalQueueEntry
{
    uint32_t key;
    int32_t leaf;
    uint32_t cell, portalCell;
    ScreenRect window;
};

// Every table read is first checked against the data block, which the walk cannot trust to be whole.
struct BlockBounds
{
    const unsigned char* start;
    uint32_t size;
    bool Holds(const unsigned char* at, uint64_t bytes) const
    {
        return at >= start && uint64_t(at - start) <= size && bytes <= uint64_t(size) - uint64_t(at - start);
    }
};

struct WalkTile
{
    int32_t leaf = -1;
    const unsigned char* tile = nullptr;
    float minimum[3], maximum[3];
    int32_t camera[3]; // the camera position in the tile's 16-bit units
};

class PortalWalk
{
public:
    PortalWalk(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects, uint32_t* decided,
               uint16_t* depth, CoverageBuffer* coverage, PortalQueueEntry* queue)
        : m_Query(query), m_View(view), m_Objects(objects), m_Decided(decided), m_Depth(depth), m_Coverage(coverage),
          m_Queue(queue)
    {
        m_Block = {reinterpret_cast<const unsigned char*>(query->header),
                   ReadWord(query->header, 4)};
        m_ObjectCount = ReadWord(query->scene, occlusion::kSceneObjectCount);
        m_PortalCount = ReadWord(query->scene, occlusion::kScenePortalCount);
        const uint32_t bounds = ReadWord(query->scene, occlusion::kSceneObjectBounds);
        m_Bounds = bounds != 0 && m_Block.Holds(query->scene + bounds, uint64_t(m_ObjectCount) * 32)
                       ? query->scene + bounds
                       : nullptr;
        m_BoxesFromCells = ReadWord(query->scene, occlusion::kScenePortalFormat) >= 5;
        std::memcpy(m_SceneMinimum, query->scene, 12);
        std::memcpy(m_SceneMaximum, query->scene + 16, 12);
        CameraUnits(m_SceneMinimum, m_SceneMaximum, m_SceneCamera);
    }

    bool Push(const PortalQueueEntry& entry)
    {
        if (m_QueueCount == kQueueCapacity)
            return false;
        int at = m_QueueCount++;
        while (at > 0 && m_Queue[(at - 1) / 2].key > entry.key)
        {
            m_Queue[at] = m_Queue[(at - 1) / 2];
            at = (at - 1) / 2;
        }
        m_Queue[at] = entry;
        return true;
    }

    // 0 when the queue ran empty, 1 when the walk cannot finish, 2 when the fine pass stopped at its
    // cell limit. One visited bit per portal cell (per global cell in the coarse pass).
    int Walk(uint32_t* visited, uint32_t portalCellTotal)
    {
        m_Visited = visited;
        m_PortalCellTotal = portalCellTotal;
        bool windowInForce = false;
        ScreenRect window = {0, 0, -1, -1};
        while (m_QueueCount > 0)
        {
            if (m_DoorsPending == 0)
            {
                if (!m_Global && m_Entered > kCellLimit)
                    return 2;
                window = m_Queue[0].window;
                windowInForce = true;
            }
            const PortalQueueEntry entry = Pop();
            if (m_DoorsPending > 0)
                --m_DoorsPending;
            if (!IsVisited(entry.portalCell))
            {
                m_Visited[entry.portalCell / 32] |= 1u << (entry.portalCell % 32);
                ++m_Entered;
                if (!EnterCell(entry))
                    return 1;
            }
            if (m_DoorsPending == 0 && windowInForce)
                RemoveWindowFromCoverage(m_Coverage, window);
        }
        return 0;
    }

    // The coarse pass goes on from the fine pass's frontier: each queued entry becomes the global cell of
    // the visibility cell holding its portal cell. False when the data cannot say which.
    bool ConvertQueueToGlobalCells(uint32_t globalCellTotal)
    {
        for (int i = 0; i < m_QueueCount; ++i)
        {
            PortalQueueEntry& entry = m_Queue[i];
            if (!LoadTile(entry.leaf))
                return false;
            const uint32_t count = ReadWord(m_Tile.tile, occlusion::kTileBoundaryInfo) >> 16;
            const unsigned char* boundaries = Table(m_Tile.tile, occlusion::kTileCellBoundaries, uint64_t(count) * 4);
            const int64_t base = CellBase(entry.leaf, occlusion::kSceneCellBase);
            uint32_t cell = 0;
            for (uint32_t v = 0; boundaries != nullptr && v < count; ++v)
                if (ReadWord(boundaries, size_t(v) * 4) <= entry.cell)
                    cell = v;
            if (boundaries == nullptr || base < 0 || uint64_t(base) + cell >= globalCellTotal)
                return false;
            entry.cell = cell;
            entry.portalCell = uint32_t(base + cell);
        }
        m_Global = true;
        return true;
    }

    // The entry of a scene leaf in the portal-cell or cell base table, or -1 past the table.
    int64_t CellBase(int32_t leaf, size_t field) const
    {
        const uint32_t table = ReadWord(m_Query->scene, field);
        const uint32_t tiles = ReadWord(m_Query->scene, occlusion::kSceneTileCount);
        if (table == 0 || leaf < 0 || uint32_t(leaf) >= tiles ||
            !m_Block.Holds(m_Query->scene + table, (uint64_t(tiles) + 1) * 4))
            return -1;
        return ReadWord(m_Query->scene, table + size_t(leaf) * 4);
    }

    const unsigned char* Table(const unsigned char* tile, size_t field, uint64_t bytes) const
    {
        const uint32_t offset = ReadWord(tile, field);
        return offset != 0 && m_Block.Holds(tile + offset, bytes) ? tile + offset : nullptr;
    }

private:
    PortalQueueEntry Pop()
    {
        const PortalQueueEntry top = m_Queue[0];
        const PortalQueueEntry last = m_Queue[--m_QueueCount];
        int at = 0;
        for (;;)
        {
            int child = 2 * at + 1;
            if (child >= m_QueueCount)
                break;
            if (child + 1 < m_QueueCount && m_Queue[child + 1].key < m_Queue[child].key)
                ++child;
            if (m_Queue[child].key >= last.key)
                break;
            m_Queue[at] = m_Queue[child];
            at = child;
        }
        if (m_QueueCount > 0)
            m_Queue[at] = last;
        return top;
    }

    bool IsVisited(uint32_t portalCell) const { return (m_Visited[portalCell / 32] >> (portalCell % 32)) & 1; }

    bool LoadTile(int32_t leaf)
    {
        if (leaf == m_Tile.leaf)
            return true;
        const unsigned char* tile = GetOcclusionTile(m_Query, leaf);
        if (tile == nullptr)
            return false;
        m_Tile.leaf = leaf;
        m_Tile.tile = tile;
        std::memcpy(m_Tile.minimum, tile, 12);
        std::memcpy(m_Tile.maximum, tile + 16, 12);
        CameraUnits(m_Tile.minimum, m_Tile.maximum, m_Tile.camera);
        return true;
    }

    // The camera position in 16-bit units of the box.
    void CameraUnits(const float minimum[3], const float maximum[3], int32_t units[3]) const
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const float value = 65535.0f / (maximum[axis] - minimum[axis]) * (m_View.position[axis] - minimum[axis]);
            units[axis] = value > -2147483648.0f && value < 2147483648.0f ? int32_t(value) : -1;
        }
    }

    bool EnterCell(const PortalQueueEntry& entry)
    {
        if (!LoadTile(entry.leaf))
            return false;
        // The fine pass reads the tile's portal cells, the coarse pass the scene's global cells.
        m_Source = m_Global ? m_Query->scene : m_Tile.tile;
        const uint32_t index = m_Global ? entry.portalCell : entry.cell;
        const unsigned char* cellRecord =
            Table(m_Source, m_Global ? occlusion::kSceneGlobalCells : occlusion::kTilePortalCells, (uint64_t(index) + 1) * 12);
        if (cellRecord == nullptr)
            return false;
        cellRecord += size_t(index) * 12;
        if (m_Objects != nullptr && !ListObjects(ReadWord(cellRecord, 4)))
            return false;
        if (!FollowPortals(ReadWord(cellRecord, 0)))
            return false;
        if (m_Depth != nullptr)
            RaiseDepth(entry.cell);
        return true;
    }

    // The entries a cell record's word names (the first shifted left by 12, the count in the low 12
    // bits) in the tile's table; false when they pass the block.
    bool CellEntries(uint32_t word, size_t field, uint32_t stride, const unsigned char*& entries, uint32_t& count) const
    {
        const uint32_t first = word >> 12;
        count = word & 0xFFF;
        entries = Table(m_Source, field, (uint64_t(first) + count) * stride);
        entries = entries != nullptr ? entries + size_t(first) * stride : nullptr;
        return entries != nullptr || count == 0;
    }

    bool ListObjects(uint32_t word)
    {
        const unsigned char* list;
        uint32_t count;
        if (!CellEntries(word, m_Global ? occlusion::kSceneGlobalObjects : occlusion::kTilePortalObjects, 4, list, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t object = ReadWord(list, size_t(i) * 4);
            if (object >= m_ObjectCount)
                return false;
            if ((m_Decided[object / 32] >> (object % 32)) & 1)
                continue;
            m_Decided[object / 32] |= 1u << (object % 32);
            if (m_Bounds == nullptr)
            {
                AppendToIndexList(m_Objects, int32_t(object));
                continue;
            }
            float minimum[3], maximum[3];
            std::memcpy(minimum, m_Bounds + size_t(object) * 32, 12);
            std::memcpy(maximum, m_Bounds + size_t(object) * 32 + 16, 12);
            ScreenRect rect;
            if (ProjectBoxToScreenRect(&m_View, &rect, minimum, maximum) && AnyCoverageInRect(m_Coverage, rect))
                AppendToIndexList(m_Objects, int32_t(object));
        }
        return true;
    }

    bool FollowPortals(uint32_t word)
    {
        const unsigned char* records;
        uint32_t count;
        if (!CellEntries(word, m_Global ? occlusion::kSceneGlobalPortals : occlusion::kTilePortalRecords, 16, records, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t record[4];
            std::memcpy(record, records + size_t(i) * 16, 16);
            const bool state = (record[0] & kStatePortal) != 0;
            const uint32_t axis = record[0] >> 30 > 2 ? 2 : record[0] >> 30;
            const int32_t plane = int32_t(record[1] & 0xFFFF), camera = (m_Global ? m_SceneCamera : m_Tile.camera)[axis];
            if (!state && camera != plane && (plane < camera) != ((record[0] & kSideBit) == 0))
                continue;
            const int32_t leaf = int32_t(record[0] & 0x3FFFFF);
            if (record[0] & kOtherTile)
            {
                const unsigned char* target = GetOcclusionTile(m_Query, leaf);
                if (target == nullptr || target[35] != ((record[0] >> 22) & 0xF))
                    continue;
            }
            if (state && !DoorOpen(record[2]))
                continue;
            const int64_t base = CellBase(leaf, m_Global ? occlusion::kSceneCellBase : occlusion::kScenePortalCellBase);
            const uint64_t target = uint64_t(base) + (record[1] >> 16);
            if (base < 0 || target >= m_PortalCellTotal)
                return false;
            if (IsVisited(uint32_t(target)))
                continue;
            PortalQueueEntry entry = {0, leaf, record[1] >> 16, uint32_t(target), {0, 0, -1, -1}};
            if (state)
            {
                // Taken next, under the window in force: a door has no screen test.
                if (!Push(entry))
                    return false;
                ++m_DoorsPending;
                continue;
            }
            float depth;
            const float* frameMinimum = m_Global ? m_SceneMinimum : m_Tile.minimum;
            const float* frameMaximum = m_Global ? m_SceneMaximum : m_Tile.maximum;
            if (!ProjectPortalToScreenRect(&m_View, &entry.window, &depth, record, frameMinimum, frameMaximum) ||
                !AddWindowToCoverage(m_Coverage, entry.window))
                continue;
            std::memcpy(&entry.key, &depth, 4);
            entry.key = entry.key == 0 ? 1 : entry.key;
            if (!Push(entry))
                return false;
        }
        return true;
    }

    bool DoorOpen(uint32_t bit) const
    {
        const PortalStateBits* states = m_Query->portalStates;
        if (states == nullptr || states->words == nullptr || bit >= m_PortalCount)
            return true;
        return (states->words[bit / 32] >> (bit % 32)) & 1;
    }

    void RaiseDepth(uint32_t cell)
    {
        float minimum[3], maximum[3];
        std::memcpy(minimum, m_Tile.minimum, 12);
        std::memcpy(maximum, m_Tile.maximum, 12);
        if (m_BoxesFromCells && !m_Global)
        {
            const unsigned char* boxes = Table(m_Tile.tile, occlusion::kTileQuantizedBoxes, (uint64_t(cell) + 1) * 12);
            if (boxes == nullptr)
                return;
            const unsigned char* box = boxes + size_t(cell) * 12;
            const uint32_t words[3] = {ReadWord(box, 0), ReadWord(box, 4), ReadWord(box, 8)};
            const uint32_t values[6] = {words[0] >> 16, words[0] & 0xFFFF, words[1] >> 16,
                                        words[1] & 0xFFFF, words[2] >> 16, words[2] & 0xFFFF};
            for (int k = 0; k < 6; ++k)
            {
                const int axis = k % 3;
                const float t = float(values[k]) / 65535.0f;
                (k < 3 ? minimum : maximum)[axis] = m_Tile.minimum[axis] * (1.0f - t) + m_Tile.maximum[axis] * t;
            }
        }
        ScreenRect rect;
        if (ProjectBoxToScreenRect(&m_View, &rect, minimum, maximum))
            WriteVisibleDepth(m_Coverage, rect, m_Depth, DepthKey(GetBoxFarthestDepth(&m_View, minimum, maximum)));
    }

    OcclusionQuery* m_Query;
    const OcclusionView& m_View;
    OcclusionIndexList* m_Objects;
    uint32_t* m_Decided;
    uint16_t* m_Depth;
    CoverageBuffer* m_Coverage;
    PortalQueueEntry* m_Queue;
    uint32_t* m_Visited = nullptr;
    BlockBounds m_Block;
    const unsigned char* m_Bounds;
    uint32_t m_ObjectCount, m_PortalCount, m_PortalCellTotal = 0;
    bool m_BoxesFromCells;
    int m_QueueCount = 0, m_DoorsPending = 0, m_Entered = 0;
    WalkTile m_Tile;
    bool m_Global = false;
    const unsigned char* m_Source = nullptr;
    float m_SceneMinimum[3], m_SceneMaximum[3];
    int32_t m_SceneCamera[3];
};

template <typename Visit>
void ForEachPixel(const ScreenRect& rect, Visit visit)
{
    const int x0 = rect.x0 < 0 ? 0 : rect.x0, y0 = rect.y0 < 0 ? 0 : rect.y0;
    const int x1 = rect.x1 > 127 ? 127 : rect.x1, y1 = rect.y1 > 127 ? 127 : rect.y1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            visit(DepthPixelIndex(x, y));
}
} // namespace

bool AnyCoverageInRect(const CoverageBuffer* coverage, const ScreenRect& rect)
{
    bool any = false;
    ForEachPixel(rect, [&](int i) { any = any || coverage->counters[i] != 0; });
    return any;
}

bool AddWindowToCoverage(CoverageBuffer* coverage, const ScreenRect& rect)
{
    bool raised = false;
    ForEachPixel(rect, [&](int i) {
        if (coverage->counters[i] >= 1 && coverage->counters[i] <= 127)
        {
            ++coverage->counters[i];
            raised = true;
        }
    });
    return raised;
}

void RemoveWindowFromCoverage(CoverageBuffer* coverage, const ScreenRect& rect)
{
    ForEachPixel(rect, [&](int i) {
        if (coverage->counters[i] != 0)
            --coverage->counters[i];
    });
}

void WriteVisibleDepth(const CoverageBuffer* coverage, const ScreenRect& rect, uint16_t* depthPixels, uint16_t key)
{
    if (rect.x1 < rect.x0 || rect.y1 < rect.y0)
        return;
    const ScreenRect tiles = {rect.x0 / 4 * 4, rect.y0 / 4 * 4, rect.x1 / 4 * 4 + 3, rect.y1 / 4 * 4 + 3};
    ForEachPixel(tiles, [&](int i) {
        if (coverage->counters[i] != 0 && depthPixels[i] < key)
            depthPixels[i] = key;
    });
}

int RunPortalRasterStage(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects,
                         const uint32_t* visibleFromCell, uint32_t* decidedObjects, uint16_t* depthPixels)
{
    const int sceneLeaf = FindSceneLeaf(query, view.position);
    const unsigned char* tile = GetOcclusionTile(query, sceneLeaf);
    if (tile == nullptr)
        return 5;
    const int leaf = FindCellTreeLeaf(tile, view.position);
    if (leaf < 0)
        return 5;
    if (ReadWord(tile, occlusion::kTilePortalCells) == 0)
        return 3;

    const uint32_t objectWords = (ReadWord(query->scene, occlusion::kSceneObjectCount) + 31) / 32;
    CoverageBuffer* coverage = static_cast<CoverageBuffer*>(AllocateFromArena(query, sizeof(CoverageBuffer)));
    PortalQueueEntry* queue =
        static_cast<PortalQueueEntry*>(AllocateFromArena(query, sizeof(PortalQueueEntry) * kQueueCapacity));
    if (coverage == nullptr || queue == nullptr)
        return 1;
    PortalWalk walk(query, view, objects, decidedObjects, depthPixels, coverage, queue);
    const int64_t base = walk.CellBase(sceneLeaf, occlusion::kScenePortalCellBase);
    const uint32_t tiles = ReadWord(query->scene, occlusion::kSceneTileCount);
    if (base < 0)
        return 1;
    const uint32_t total = ReadWord(query->scene, ReadWord(query->scene, occlusion::kScenePortalCellBase) + size_t(tiles) * 4);
    // The leaf-to-portal-cell table follows the cell boundaries; both must lie inside the block.
    const uint32_t boundaryCount = ReadWord(tile, occlusion::kTileBoundaryInfo) >> 16;
    if (walk.Table(tile, occlusion::kTileCellBoundaries, (uint64_t(boundaryCount) + occlusion::TreeLeafCount(tile)) * 4) == nullptr)
        return 1;
    const int cell = GetPortalCell(tile, leaf);
    if (cell < 0)
        return 5;
    uint32_t* visited = static_cast<uint32_t*>(AllocateFromArena(query, (size_t(total) + 31) / 32 * 4));
    if (visited == nullptr || uint64_t(base) + uint64_t(cell) >= total)
        return 1;
    std::memset(visited, 0, (size_t(total) + 31) / 32 * 4);
    for (uint32_t word = 0; word < objectWords; ++word)
        decidedObjects[word] = visibleFromCell != nullptr ? ~visibleFromCell[word] : 0;
    std::memset(coverage->counters, 1, sizeof(coverage->counters));
    if (depthPixels != nullptr)
        std::memset(depthPixels, 0, sizeof(uint16_t) * kOcclusionScreenSize * kOcclusionScreenSize);

    walk.Push({0, sceneLeaf, uint32_t(cell), uint32_t(base + cell), {0, 0, 127, 127}});
    const int fine = walk.Walk(visited, total);
    if (fine != 2)
        return fine;
    // Past the cell limit: the coarse pass over the scene's global cells, on the same queue and screens.
    if (walk.CellBase(sceneLeaf, occlusion::kSceneCellBase) < 0)
        return 1;
    const uint32_t cells = ReadWord(query->scene, ReadWord(query->scene, occlusion::kSceneCellBase) + size_t(tiles) * 4);
    uint32_t* globalVisited = static_cast<uint32_t*>(AllocateFromArena(query, (size_t(cells) + 31) / 32 * 4));
    if (globalVisited == nullptr || !walk.ConvertQueueToGlobalCells(cells))
        return 1;
    std::memset(globalVisited, 0, (size_t(cells) + 31) / 32 * 4);
    return walk.Walk(globalVisited, cells) == 0 ? 0 : 1;
}

void AppendUnassignedObjects(const OcclusionQuery* query, OcclusionIndexList* objects, const OcclusionView& view,
                             const uint32_t* decidedObjects)
{
    const BlockBounds block = {reinterpret_cast<const unsigned char*>(query->header), ReadWord(query->header, 4)};
    const uint32_t count = ReadWord(query->scene, occlusion::kSceneUnassignedCount);
    const uint32_t list = ReadWord(query->scene, occlusion::kSceneUnassigned);
    const uint32_t objectCount = ReadWord(query->scene, occlusion::kSceneObjectCount);
    const uint32_t bounds = ReadWord(query->scene, occlusion::kSceneObjectBounds);
    const bool hasBounds = bounds != 0 && block.Holds(query->scene + bounds, uint64_t(objectCount) * 32);
    if (list == 0 || !block.Holds(query->scene + list, uint64_t(count) * 4))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t object = ReadWord(query->scene, list + size_t(i) * 4);
        if (object >= objectCount || ((decidedObjects[object / 32] >> (object % 32)) & 1))
            continue;
        float minimum[3], maximum[3];
        std::memcpy(minimum, query->scene + bounds + size_t(object) * 32, hasBounds ? 12 : 0);
        std::memcpy(maximum, query->scene + bounds + size_t(object) * 32 + 16, hasBounds ? 12 : 0);
        if (!hasBounds || TestBoxAgainstPlanes(&view, minimum, maximum))
            AppendToIndexList(objects, int32_t(object));
    }
}
