/*
 * Runs one camera's query from start to end. The view-cell stage finds the camera's cell and turns
 * its precomputed row into a list, or into a bit set when a portal stage follows; the portal stage
 * then walks from the camera with that bit set as its filter. Both report through query->status,
 * and a failure in the first skips the second. Whatever leaves the list incomplete ends in
 * ListEveryObject. Arena memory is handed back in stack order, so nothing allocated here outlives
 * the call.
 */
#include "Platform/OcclusionKit/OcclusionQueryFlow.h"

#include "Platform/OcclusionKit/OcclusionCellLookup.h"
#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/OcclusionPortalRaster.h"
#include "Platform/OcclusionKit/OcclusionPortalRay.h"

#include <cmath>
#include <cstring>
#include <xmmintrin.h>

using occlusion::ReadWord;

namespace
{
// The six exception mask bits of the SSE control register; a set bit keeps that exception from
// trapping.
const uint32_t kExceptionMaskBits = 0x1F80;

// Decides three things that must agree: the buffer holds a grid instead of depth, the row may come
// from the cache, and the arena limit is left as it is. Mode 1 qualifies, mode 3 does not.
bool IsViewCellOnly(uint32_t mode)
{
    return (mode & kOcclusionViewCellStage) != 0 &&
           (mode & (kOcclusionPortalRasterStage | kOcclusionPortalRayStage)) == 0;
}

// A list without storage or capacity counts as no list.
bool Given(const OcclusionIndexList* list)
{
    return list != nullptr && list->items != nullptr && list->capacity > 0;
}

// Each record takes 32 bytes, the minimum at 0 and the maximum at 16, so object 3 starts 96 bytes
// in. Call it only when HasObjectBounds holds: with offset 0 it would read the scene's own fields
// as bounds.
void ObjectBounds(const OcclusionQuery* query, uint32_t object, float minimum[3], float maximum[3])
{
    const unsigned char* bounds = query->scene + ReadWord(query->scene, occlusion::kSceneObjectBounds) + size_t(object) * 32;
    std::memcpy(minimum, bounds, 12);
    std::memcpy(maximum, bounds + 16, 12);
}

bool ObjectInView(const OcclusionQuery* query, const OcclusionView* view, uint32_t object)
{
    float minimum[3], maximum[3];
    ObjectBounds(query, object, minimum, maximum);
    return TestBoxAgainstPlanes(view, minimum, maximum);
}

// Runs before the stages, so that a query whose stages fail still leaves a buffer of the right
// kind: a grid with zero counts, or depth at 0xFFFF, the far value.
void PrepareBuffer(OcclusionQuery* query, uint32_t mode, const OcclusionView& view)
{
    OcclusionBuffer* buffer = reinterpret_cast<OcclusionBuffer*>(query->occlusionBuffer);
    buffer->view = view;
    if (IsViewCellOnly(mode))
    {
        buffer->gridKind = 1;
        buffer->depthKind = 0;
        std::memcpy(buffer->grid.cameraPosition, view.position, sizeof(view.position));
        std::memset(buffer->grid.counts, 0, sizeof(buffer->grid.counts));
        buffer->grid.frustumCheck = 1;
        return;
    }
    buffer->gridKind = 0;
    buffer->depthKind = 1;
    std::memcpy(buffer->depth.sceneBounds, query->scene, 12);
    std::memcpy(buffer->depth.sceneBounds + 3, query->scene + 16, 12);
    buffer->depth.filled = 1;
    std::memset(buffer->depth.pixels, 0xFF, sizeof(buffer->depth.pixels));
}

// The precomputed row of the cell holding the camera, its objects listed or marked.
int RunViewCellStage(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects,
                     uint32_t* visibleBits, VisibleSpaceGrid* grid, bool useCache)
{
    const int sceneLeaf = FindSceneLeaf(query, view.position);
    if (sceneLeaf < 0)
        return kOcclusionQueryNoCell;
    const unsigned char* tile = GetOcclusionTile(query, sceneLeaf);
    if (tile == nullptr)
        return kOcclusionQueryNoTile;
    const int leaf = FindCellTreeLeaf(tile, view.position);
    if (leaf < 0)
        return kOcclusionQueryNoCell;
    // Tested before the lookup, so that a tile without the table is told apart from a leaf that
    // maps to no cell.
    if (ReadWord(tile, occlusion::kTileLeafToCell) == 0)
        return kOcclusionQueryNoCellTable;
    const int cell = GetVisibilityCell(tile, leaf);
    if (cell < 0)
        return kOcclusionQueryUnmappedLeaf;
    unsigned char* const arenaTop = query->arenaTop;
    const uint32_t* row = GetCellVisibilityRow(query, tile, cell, useCache);
    if (row != nullptr)
        AppendVisibleObjects(row, objects, visibleBits, ReadWord(query->scene, occlusion::kSceneObjectCount),
                             ReadWord(tile, occlusion::kTileFlags) & 0xFF);
    if (row != nullptr && grid != nullptr)
        SetVisibleSpaceGrid(grid, query, tile, row);
    // Only after the last use of the row, whose memory may lie above this mark.
    query->arenaTop = arenaTop;
    return row != nullptr ? kOcclusionQuerySucceeded : kOcclusionQueryOutOfMemoryOrUndecodable;
}

// Keeps, in order, the listed objects whose bounds meet the view.
void KeepObjectsInView(const OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects)
{
    // Compacts in place: kept never passes i, so no entry is overwritten before it is read. With 9
    // out of view, 5, 9, 12 becomes 5, 12.
    int32_t kept = 0;
    for (int32_t i = 0; i < objects->count; ++i)
        if (ObjectInView(query, &view, uint32_t(objects->items[i])))
            objects->items[kept++] = objects->items[i];
    objects->count = kept;
}

// Appends to the list, so the caller must hand it over empty or objects would appear twice.
void ListEveryObject(const OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects)
{
    const uint32_t count = ReadWord(query->scene, occlusion::kSceneObjectCount);
    const bool bounds = HasObjectBounds(query);
    for (uint32_t object = 0; object < count; ++object)
        if (!bounds || ObjectInView(query, &view, object))
            AppendToIndexList(objects, int32_t(object));
}

// Masks every floating-point exception for the duration of a query and gives the caller's masks back.
class ScopedExceptionMasks
{
public:
    explicit ScopedExceptionMasks(OcclusionQuery* query) : m_Query(query)
    {
        // The stages may divide by zero on purpose, as the rays do for a direction component of 0,
        // which would trap in a caller that has unmasked that exception.
        query->savedExceptionMasks = _mm_getcsr() & kExceptionMaskBits;
        _mm_setcsr(_mm_getcsr() | kExceptionMaskBits);
    }
    // Puts back the mask bits alone; exception flags raised during the query stay set. As a
    // destructor it also covers the early return.
    ~ScopedExceptionMasks() { _mm_setcsr((_mm_getcsr() & ~kExceptionMaskBits) | m_Query->savedExceptionMasks); }

private:
    OcclusionQuery* m_Query;
};
} // namespace

int RunOcclusionQuery(OcclusionQuery* query, uint32_t mode, OcclusionIndexList* objects,
                      OcclusionIndexList* second, const OcclusionCamera* camera)
{
    // Must start as success: a portal stage without a view-cell stage before it runs only on this
    // value.
    query->status = kOcclusionQuerySucceeded;
    ScopedExceptionMasks masks(query);
    // A query with a portal stage gets the whole arena; a view-cell-only query keeps the limit it
    // finds.
    if (!IsViewCellOnly(mode))
        query->arenaLimit = query->arenaEnd;
    unsigned char* const arenaTop = query->arenaTop;
    // On the stack rather than in the arena, so that no arena state can leave a query without its view.
    OcclusionView view;
    BuildOcclusionView(&view, camera);
    if (!Given(objects))
        objects = nullptr;
    else
        objects->count = 0;
    if (Given(second))
        second->count = 0;
    // Nothing has been taken from the arena yet, so this return has nothing to give back.
    if (query->occlusionBuffer == nullptr && objects == nullptr && !Given(second))
        return query->status = kOcclusionQueryNothingToDo;
    if (query->occlusionBuffer != nullptr)
        PrepareBuffer(query, mode, view);

    // The query must be bound to data with a scene, since the scene is read here without a test.
    const uint32_t objectCount = ReadWord(query->scene, occlusion::kSceneObjectCount);
    const bool portalStage = (mode & (kOcclusionPortalRasterStage | kOcclusionPortalRayStage)) != 0;
    uint32_t* visibleBits = nullptr;
    // With both stages the row goes into bits for the walk to filter by instead of into the list.
    // For 100 objects and a cell count of 40 that is 4 + 2 = 6 words. If the arena has no room,
    // visibleBits stays null and the view-cell stage fills the list itself.
    if ((mode & kOcclusionViewCellStage) && portalStage && objects != nullptr)
    {
        const size_t words = (objectCount + 31) / 32 + (GetSceneCellCount(query->scene) + 31) / 32;
        visibleBits = static_cast<uint32_t*>(AllocateFromArena(query, words * 4));
        if (visibleBits != nullptr)
            std::memset(visibleBits, 0, words * 4);
    }
    bool listComplete = false;
    if ((mode & kOcclusionViewCellStage) && (objects != nullptr || query->occlusionBuffer != nullptr || visibleBits != nullptr))
    {
        OcclusionBuffer* buffer = reinterpret_cast<OcclusionBuffer*>(query->occlusionBuffer);
        VisibleSpaceGrid* grid = buffer != nullptr && buffer->gridKind && visibleBits == nullptr ? &buffer->grid : nullptr;
        const int status = RunViewCellStage(query, view, visibleBits == nullptr ? objects : nullptr, visibleBits,
                                            grid, IsViewCellOnly(mode));
        query->status = status;
        if (status == kOcclusionQuerySucceeded && visibleBits == nullptr && objects != nullptr)
        {
            // The row depends on the camera's position alone, so objects outside the frustum are
            // still in the list.
            if (HasObjectBounds(query))
                KeepObjectsInView(query, view, objects);
            listComplete = true;
        }
    }
    OcclusionBuffer* buffer = reinterpret_cast<OcclusionBuffer*>(query->occlusionBuffer);
    // The rays stand in for the screen only when the screen's stage is not asked for; they write no depth.
    const bool rayStage = (mode & kOcclusionPortalRayStage) && !(mode & kOcclusionPortalRasterStage);
    if (((mode & kOcclusionPortalRasterStage) || rayStage) && query->status == kOcclusionQuerySucceeded &&
        (objects != nullptr || Given(second) || buffer != nullptr))
    {
        // A list the view-cell stage already completed (no room for its bit set) takes nothing more.
        OcclusionIndexList* walkObjects = listComplete ? nullptr : objects;
        // One bit per object plus a spare word, so that even zero objects ask for some memory: 100
        // objects take 4 + 1 words, 20 bytes.
        uint32_t* decided = static_cast<uint32_t*>(AllocateFromArena(query, (objectCount + 31) / 32 * 4 + 4));
        uint16_t* depth = buffer != nullptr && buffer->depthKind && !rayStage ? buffer->depth.pixels : nullptr;
        if (decided == nullptr)
            query->status = kOcclusionQueryOutOfMemoryOrUndecodable;
        else
            query->status = rayStage ? RunPortalRayStage(query, view, walkObjects, visibleBits, decided)
                                     : RunPortalRasterStage(query, view, walkObjects, visibleBits, decided, depth);
        if (query->status == kOcclusionQuerySucceeded && walkObjects != nullptr)
        {
            // Needs the bits the walk has just written, so it must follow a walk that succeeded.
            AppendUnassignedObjects(query, walkObjects, view, decided);
            listComplete = true;
        }
        // A walk that did not finish may have left depth it cannot vouch for: far hides nothing.
        if (query->status != kOcclusionQuerySucceeded && depth != nullptr)
            std::memset(depth, 0xFF, sizeof(buffer->depth.pixels));
        // A walk that stopped midway may have listed some objects already; they go, so that the
        // fallback does not list them twice.
        if (objects != nullptr && !listComplete)
            objects->count = 0;
    }
    if (objects != nullptr && !listComplete)
        ListEveryObject(query, view, objects);
    // Everything the query took from the arena goes back.
    query->arenaTop = arenaTop;
    // May be a failure although the list is usable, because the fallback does not change the
    // status.
    return query->status;
}
