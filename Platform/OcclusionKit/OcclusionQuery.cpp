/*
 * Turns a caller's block into a query context with an arena behind its fields, and holds the
 * setters for what the next query reads. Creation takes the tile table as the arena's first
 * allocation, so a query that puts arenaTop back to where it found it gives up its own memory and
 * leaves the table in place.
 */
#include "Platform/OcclusionKit/OcclusionQuery.h"

#include "Platform/OcclusionKit/OcclusionDataLayout.h"

#include <cstring>
#include <new>

namespace
{
// The context's fields sit before the arena, which starts this far into the block (rounded up to 16).
const size_t kContextFieldBytes = 88;
static_assert(sizeof(OcclusionQuery) <= kContextFieldBytes, "the query's fields overlap its arena");

unsigned char* AlignUp(unsigned char* pointer)
{
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(pointer) + 15) & ~uintptr_t(15));
}
} // namespace

OcclusionQuery* CreateOcclusionQuery(void* block, const OcclusionData* data)
{
    unsigned char* bytes = static_cast<unsigned char*>(block);
    OcclusionQuery* query = new (block) OcclusionQuery{};
    // In a 16-byte aligned block the arena starts at byte 96, the next multiple of 16 after 88.
    query->arenaStart = AlignUp(bytes + kContextFieldBytes);
    query->arenaEnd = bytes + kOcclusionQueryBytes;
    query->arenaTop = query->arenaStart;
    query->arenaLimit = query->arenaEnd;
    if (data == nullptr)
        return query;
    const unsigned char* header = reinterpret_cast<const unsigned char*>(data);
    const uint32_t sceneOffset = occlusion::ReadWord(header, occlusion::kHeaderScene);
    query->header = data;
    // Offset 0 means that there is no scene; the tile table then gets a count of 0.
    query->scene = sceneOffset != 0 ? header + sceneOffset : nullptr;
    query->tileTable = static_cast<OcclusionTableView*>(AllocateFromArena(query, sizeof(OcclusionTableView)));
    const uint32_t tiles = query->scene != nullptr ? occlusion::ReadWord(query->scene, occlusion::kSceneTileCount) : 0;
    *query->tileTable = {header, occlusion::ReadWord(header, occlusion::kHeaderTileTable), 4, tiles};
    return query;
}

void SetQueryPortalStates(OcclusionQuery* query, const PortalStateBits* states)
{
    query->portalStates = states;
}

void SetQueryOcclusionBuffer(OcclusionQuery* query, void* block)
{
    // Rounding up can skip as many as 15 bytes, which an unaligned block must have to spare.
    query->occlusionBuffer = block != nullptr ? AlignUp(static_cast<unsigned char*>(block)) : nullptr;
}

bool HasObjectBounds(const OcclusionQuery* query)
{
    return query->scene != nullptr && occlusion::ReadWord(query->scene, occlusion::kSceneObjectBounds) != 0;
}

void* AllocateFromArena(OcclusionQuery* query, size_t n)
{
    const size_t rounded = (n + 15) / 16 * 16;
    // Comparing sizes forms no pointer past the limit, and a refused request leaves the arena
    // unchanged.
    if (rounded > size_t(query->arenaLimit - query->arenaTop))
        return nullptr;
    void* allocation = query->arenaTop;
    query->arenaTop += rounded;
    return allocation;
}

void InitPortalStateBits(PortalStateBits* view, void* block, uint32_t byteCount, bool fillOpen)
{
    // Without fillOpen the words keep what the block already holds.
    if (fillOpen)
        std::memset(block, 0xFF, byteCount);
    view->words = static_cast<uint32_t*>(block);
}

void SetPortalState(PortalStateBits* view, uint32_t portal, bool open)
{
    // Portal 37 is bit 5 of word 1.
    const uint32_t bit = uint32_t(1) << (portal % 32);
    if (open)
        view->words[portal / 32] |= bit;
    else
        view->words[portal / 32] &= ~bit;
}
