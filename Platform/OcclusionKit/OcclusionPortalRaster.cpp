/*
 * Finds what can be seen through portals by walking cells from the camera's, nearest portal window
 * first, on a 128 by 128 grid of counters. A pixel's counter tracks the windows still waiting
 * there; once it falls to 0 it cannot rise again, so later portals and objects behind it are
 * dropped. Entering a cell lists its objects, queues its portals and raises the depth screen, and
 * its window is removed only afterwards. A walk that enters too many cells goes on over coarser
 * global cells with the same queue, counters and decided bits.
 */
#include "Platform/OcclusionKit/OcclusionPortalRaster.h"

#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/OcclusionPortalCells.h"

#include <cstring>

using occlusion::ReadWord;

namespace
{
// A push beyond this capacity fails and ends the walk with 1.
const int kQueueCapacity = 1024;
const int kCellLimit = 200;

struct PortalQueueEntry
{
    // Smallest first. Doors and the start entry use 0, other portals at least 1.
    uint32_t key;
    int32_t leaf;
    uint32_t cell, portalCell;
    ScreenRect window;
};

// Holds the state both passes share. The view is kept by reference and the buffers belong to the
// caller, so all of them must outlive the walk.
class PortalWalk
{
public:
    PortalWalk(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects, uint32_t* decided,
               uint16_t* depth, CoverageBuffer* coverage, PortalQueueEntry* queue)
        : m_Query(query), m_Graph(query, view.position), m_View(view), m_Objects(objects), m_Decided(decided),
          m_Depth(depth), m_Coverage(coverage), m_Queue(queue)
    {
        // From level 5 on, RaiseDepth uses a box per portal cell; below it, the bounds of the
        // whole tile.
        m_BoxesFromCells = ReadWord(query->scene, occlusion::kScenePortalFormat) >= 5;
        std::memcpy(m_SceneMinimum, query->scene, 12);
        std::memcpy(m_SceneMaximum, query->scene + 16, 12);
        // Global portal records are quantized to the scene's box, so the coarse pass needs the
        // camera in those units.
        m_Graph.CameraUnits(m_SceneMinimum, m_SceneMaximum, m_SceneCamera);
    }

    PortalCellGraph& Graph() { return m_Graph; }

    // Sifts the entry up a binary min-heap whose parent of slot i is (i - 1) / 2.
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
                // Tested only between windows, before the next entry is popped, so the queue and
                // counters are consistent when the coarse pass resumes. Cells behind doors can
                // therefore carry the count well past 200.
                if (!m_Global && m_Entered > kCellLimit)
                    return 2;
                // The window stays in force while doors are pending, so cells reached through them
                // share the window of the cell they were found from.
                window = m_Queue[0].window;
                windowInForce = true;
            }
            const PortalQueueEntry entry = Pop();
            if (m_DoorsPending > 0)
                --m_DoorsPending;
            // A cell can be queued through several portals, since it is marked only when popped. A
            // repeat is not entered, but its window must still be removed below or its pixels
            // would stay open.
            if (!IsVisited(entry.portalCell))
            {
                m_Visited[entry.portalCell / 32] |= 1u << (entry.portalCell % 32);
                ++m_Entered;
                if (!EnterCell(entry))
                    return 1;
            }
            // This has to follow EnterCell. At the start the counters are 1, and removing the
            // window first would zero them, so no portal could be added. Instead, a pixel under
            // two new windows goes from 1 to 3 and then to 2, while one under none drops to 0 and
            // closes.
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
            // Keys and windows stay as they are, so the heap order and the counters remain valid.
            PortalQueueEntry& entry = m_Queue[i];
            if (!m_Graph.LoadTile(entry.leaf))
                return false;
            const unsigned char* tile = m_Graph.Tile().tile;
            const uint32_t count = ReadWord(tile, occlusion::kTileBoundaryInfo) >> 16;
            const unsigned char* boundaries = m_Graph.Table(tile, occlusion::kTileCellBoundaries, uint64_t(count) * 4);
            const int64_t base = m_Graph.CellBase(entry.leaf, occlusion::kSceneCellBase);
            uint32_t cell = 0;
            // Keeps the last boundary not above the portal cell, which relies on ascending
            // boundaries: with 0, 4, 9 and portal cell 6 the result is cell 1.
            for (uint32_t v = 0; boundaries != nullptr && v < count; ++v)
                if (ReadWord(boundaries, size_t(v) * 4) <= entry.cell)
                    cell = v;
            if (boundaries == nullptr || base < 0 || uint64_t(base) + cell >= globalCellTotal)
                return false;
            entry.cell = cell;
            entry.portalCell = uint32_t(base + cell);
        }
        // From here on tables are read from the scene block, and visited bits are numbered by
        // global cell.
        m_Global = true;
        return true;
    }

private:
    // Takes the root and sifts the last entry down from the top; the queue must not be empty. Keys
    // 1, 3, 2, 7 return 1: the 2 moves up and 7 takes its slot, leaving 2, 3, 7.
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

    // A cell record takes 12 bytes, with its portal entries named in word 0 and its object entries
    // in word 1. False means the data does not hold together, and the walk ends.
    bool EnterCell(const PortalQueueEntry& entry)
    {
        // The coarse pass needs the tile as well, because RaiseDepth takes its bounds.
        if (!m_Graph.LoadTile(entry.leaf))
            return false;
        // The fine pass reads the tile's portal cells, the coarse pass the scene's global cells.
        m_Source = m_Global ? m_Query->scene : m_Graph.Tile().tile;
        const uint32_t index = m_Global ? entry.portalCell : entry.cell;
        const unsigned char* cellRecord = m_Graph.Table(
            m_Source, m_Global ? occlusion::kSceneGlobalCells : occlusion::kTilePortalCells, (uint64_t(index) + 1) * 12);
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

    bool ListObjects(uint32_t word)
    {
        const unsigned char* list;
        uint32_t count;
        if (!m_Graph.CellEntries(m_Source, word, m_Global ? occlusion::kSceneGlobalObjects : occlusion::kTilePortalObjects,
                                 4, list, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t object = ReadWord(list, size_t(i) * 4);
            // Checked before the number is used to index the decided bits.
            if (object >= m_Graph.ObjectCount())
                return false;
            if ((m_Decided[object / 32] >> (object % 32)) & 1)
                continue;
            // Marked before the test, so an object that fails is not tried again from a later
            // cell, nor by AppendUnassignedObjects, and none is listed twice.
            m_Decided[object / 32] |= 1u << (object % 32);
            float minimum[3], maximum[3];
            ScreenRect rect;
            // An object without stored bounds is listed untested.
            if (!m_Graph.ObjectBox(object, minimum, maximum) ||
                (ProjectBoxToScreenRect(&m_View, &rect, minimum, maximum) && AnyCoverageInRect(m_Coverage, rect)))
                AppendToIndexList(m_Objects, int32_t(object));
        }
        return true;
    }

    // A portal that may not be passed is skipped, but a target outside the data fails the whole
    // walk. The current cell is already marked visited, so portals leading back to it are ignored.
    bool FollowPortals(uint32_t word)
    {
        const unsigned char* records;
        uint32_t count;
        if (!m_Graph.CellEntries(m_Source, word, m_Global ? occlusion::kSceneGlobalPortals : occlusion::kTilePortalRecords,
                                 16, records, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t record[4];
            std::memcpy(record, records + size_t(i) * 16, 16);
            if (!m_Graph.PortalPasses(record, m_Global ? m_SceneCamera : m_Graph.Tile().camera))
                continue;
            const int64_t target = m_Graph.PortalTarget(
                record, m_Global ? occlusion::kSceneCellBase : occlusion::kScenePortalCellBase, m_PortalCellTotal);
            if (target < 0)
                return false;
            if (IsVisited(uint32_t(target)))
                continue;
            PortalQueueEntry entry = {0, int32_t(record[0] & 0x3FFFFF), record[1] >> 16, uint32_t(target), {0, 0, -1, -1}};
            if (record[0] & kPortalRecordStateBit)
            {
                // Taken next, under the window in force: a door has no screen test.
                if (!Push(entry))
                    return false;
                // Counted so that Walk keeps the current window until these entries, which key 0
                // puts at the front, have been popped.
                ++m_DoorsPending;
                continue;
            }
            float depth;
            const float* frameMinimum = m_Global ? m_SceneMinimum : m_Graph.Tile().minimum;
            const float* frameMaximum = m_Global ? m_SceneMaximum : m_Graph.Tile().maximum;
            // The window is raised only after a successful projection. If no pixel was raised,
            // nothing is queued and there is nothing to remove later.
            if (!ProjectPortalToScreenRect(&m_View, &entry.window, &depth, record, frameMinimum, frameMaximum) ||
                !AddWindowToCoverage(m_Coverage, entry.window))
                continue;
            // Non-negative floats sort the same by their bits as by value: 1.0 is 0x3F800000 and
            // 2.0 is 0x40000000. Raising 0 to 1 keeps such a portal behind the doors.
            std::memcpy(&entry.key, &depth, 4);
            entry.key = entry.key == 0 ? 1 : entry.key;
            if (!Push(entry))
                return false;
        }
        return true;
    }

    void RaiseDepth(uint32_t cell)
    {
        const PortalCellTile& tile = m_Graph.Tile();
        float minimum[3], maximum[3];
        std::memcpy(minimum, tile.minimum, 12);
        std::memcpy(maximum, tile.maximum, 12);
        if (m_BoxesFromCells && !m_Global)
        {
            const unsigned char* boxes = m_Graph.Table(tile.tile, occlusion::kTileQuantizedBoxes, (uint64_t(cell) + 1) * 12);
            if (boxes == nullptr)
                return;
            const unsigned char* box = boxes + size_t(cell) * 12;
            const uint32_t words[3] = {ReadWord(box, 0), ReadWord(box, 4), ReadWord(box, 8)};
            // The six halves are minimum x, y, z and then maximum x, y, z, each a fraction of the
            // tile's bounds: with x from 0 to 100, the value 32768 gives about 50.
            const uint32_t values[6] = {words[0] >> 16, words[0] & 0xFFFF, words[1] >> 16,
                                        words[1] & 0xFFFF, words[2] >> 16, words[2] & 0xFFFF};
            for (int k = 0; k < 6; ++k)
            {
                const int axis = k % 3;
                const float t = float(values[k]) / 65535.0f;
                (k < 3 ? minimum : maximum)[axis] = tile.minimum[axis] * (1.0f - t) + tile.maximum[axis] * t;
            }
        }
        ScreenRect rect;
        // The key comes from the farthest depth of the box, so that it covers the whole depth of
        // the cell.
        if (ProjectBoxToScreenRect(&m_View, &rect, minimum, maximum))
            WriteVisibleDepth(m_Coverage, rect, m_Depth, DepthKey(GetBoxFarthestDepth(&m_View, minimum, maximum)));
    }

    OcclusionQuery* m_Query;
    PortalCellGraph m_Graph;
    const OcclusionView& m_View;
    OcclusionIndexList* m_Objects;
    // One bit per object, set once it has been listed or ruled out.
    uint32_t* m_Decided;
    uint16_t* m_Depth;
    CoverageBuffer* m_Coverage;
    PortalQueueEntry* m_Queue;
    // Each pass brings its own array, because the two number their cells differently.
    uint32_t* m_Visited = nullptr;
    uint32_t m_PortalCellTotal = 0;
    bool m_BoxesFromCells;
    int m_QueueCount = 0, m_DoorsPending = 0, m_Entered = 0;
    bool m_Global = false;
    // The block of the cell being entered, tile or scene; the offsets in its records count from
    // here.
    const unsigned char* m_Source = nullptr;
    float m_SceneMinimum[3], m_SceneMaximum[3];
    int32_t m_SceneCamera[3];
};

template <typename Visit>
void ForEachPixel(const ScreenRect& rect, Visit visit)
{
    // Rectangles include both corners, so {0, 0, -1, -1} visits nothing. Clamping keeps the pixel
    // index inside the 128 by 128 screens.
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

// Counters of 0, 1 and 128 become 0, 2 and 128: closed pixels stay closed, and the upper limit
// stops the count. True when at least one pixel was raised.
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
        // A closed pixel is left at 0 instead of wrapping round.
        if (coverage->counters[i] != 0)
            --coverage->counters[i];
    });
}

void WriteVisibleDepth(const CoverageBuffer* coverage, const ScreenRect& rect, uint16_t* depthPixels, uint16_t key)
{
    // Needed before the rounding below, which would turn an empty {0, 0, -1, -1} into a 4 by 4
    // block.
    if (rect.x1 < rect.x0 || rect.y1 < rect.y0)
        return;
    // Widens the rectangle to whole 4 by 4 blocks: x from 5 to 10 becomes 4 to 11. Closed pixels
    // inside them are still skipped.
    const ScreenRect tiles = {rect.x0 / 4 * 4, rect.y0 / 4 * 4, rect.x1 / 4 * 4 + 3, rect.y1 / 4 * 4 + 3};
    ForEachPixel(tiles, [&](int i) {
        if (coverage->counters[i] != 0 && depthPixels[i] < key)
            depthPixels[i] = key;
    });
}

// Returns 0 when the walk finished, 1 when memory, the queue or the data fails it, or the 3 or 5
// of FindStartCell. Returns before the setup loop leave decidedObjects and depthPixels unwritten.
int RunPortalRasterStage(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects,
                         const uint32_t* visibleFromCell, uint32_t* decidedObjects, uint16_t* depthPixels)
{
    PortalStartCell start;
    const int found = PortalCellGraph(query, view.position).FindStartCell(&start);
    if (found != 0)
        return found;
    CoverageBuffer* coverage = static_cast<CoverageBuffer*>(AllocateFromArena(query, sizeof(CoverageBuffer)));
    PortalQueueEntry* queue =
        static_cast<PortalQueueEntry*>(AllocateFromArena(query, sizeof(PortalQueueEntry) * kQueueCapacity));
    if (coverage == nullptr || queue == nullptr)
        return 1;
    PortalWalk walk(query, view, objects, decidedObjects, depthPixels, coverage, queue);
    // One bit per portal cell, rounded up to whole words: 70 cells take 3 words, or 12 bytes.
    uint32_t* visited = static_cast<uint32_t*>(AllocateFromArena(query, (size_t(start.portalCellTotal) + 31) / 32 * 4));
    if (visited == nullptr)
        return 1;
    std::memset(visited, 0, (size_t(start.portalCellTotal) + 31) / 32 * 4);
    const uint32_t objectWords = (walk.Graph().ObjectCount() + 31) / 32;
    // Objects not visible from the cell start as decided, so they are never tested or listed.
    // Without that set every object starts open.
    for (uint32_t word = 0; word < objectWords; ++word)
        decidedObjects[word] = visibleFromCell != nullptr ? ~visibleFromCell[word] : 0;
    // The 1 stands for the full-screen window of the start entry pushed below; the two must match
    // for its removal to balance.
    std::memset(coverage->counters, 1, sizeof(coverage->counters));
    // Zero is the lowest key, and WriteVisibleDepth only raises pixels.
    if (depthPixels != nullptr)
        std::memset(depthPixels, 0, sizeof(uint16_t) * kOcclusionScreenSize * kOcclusionScreenSize);

    walk.Push({0, start.sceneLeaf, start.cell, start.portalCell, {0, 0, 127, 127}});
    const int fine = walk.Walk(visited, start.portalCellTotal);
    if (fine != 2)
        return fine;
    // Past the cell limit: the coarse pass over the scene's global cells, on the same queue and screens.
    if (walk.Graph().CellBase(start.sceneLeaf, occlusion::kSceneCellBase) < 0)
        return 1;
    const uint32_t cells = walk.Graph().CellTotal(occlusion::kSceneCellBase);
    uint32_t* globalVisited = static_cast<uint32_t*>(AllocateFromArena(query, (size_t(cells) + 31) / 32 * 4));
    if (globalVisited == nullptr || !walk.ConvertQueueToGlobalCells(cells))
        return 1;
    // Global cells start unvisited even where the fine pass has been; the decided bits keep their
    // objects from being listed again.
    std::memset(globalVisited, 0, (size_t(cells) + 31) / 32 * 4);
    return walk.Walk(globalVisited, cells) == 0 ? 0 : 1;
}

// Handles the objects in the scene's separate list, which are tested against the view's planes
// alone and not against the counters. The decided bits must already be filled in, as they also
// hold back objects ruled out from the cell.
void AppendUnassignedObjects(const OcclusionQuery* query, OcclusionIndexList* objects, const OcclusionView& view,
                             const uint32_t* decidedObjects)
{
    const PortalCellGraph graph(query, view.position);
    const uint32_t count = ReadWord(query->scene, occlusion::kSceneUnassignedCount);
    const uint32_t list = ReadWord(query->scene, occlusion::kSceneUnassigned);
    if (list == 0 || !graph.Block().Holds(query->scene + list, uint64_t(count) * 4))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t object = ReadWord(query->scene, list + size_t(i) * 4);
        // The range test comes first because it guards the read of the decided bits.
        if (object >= graph.ObjectCount() || ((decidedObjects[object / 32] >> (object % 32)) & 1))
            continue;
        float minimum[3], maximum[3];
        if (!graph.ObjectBox(object, minimum, maximum) || TestBoxAgainstPlanes(&view, minimum, maximum))
            AppendToIndexList(objects, int32_t(object));
    }
}
