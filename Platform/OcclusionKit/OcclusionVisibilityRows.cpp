/*
 * Finds the row of visibility bits for one cell of a tile and turns it into object lists, visible
 * bit sets and the visible-space grid. A plain tile's row is a pointer straight into its data; a
 * packed tile's row is decoded first, into a ring of cached rows below the arena's end or into
 * memory at the arena's top. GetCellVisibilityRow checks the row's width against the bits the
 * tile's flags call for, and AppendVisibleObjects relies on that check. The query carries the
 * shared state: the arena's top and limit, and the status set on failure.
 */
#include "Platform/OcclusionKit/OcclusionVisibilityRows.h"

#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/OcclusionRowDecoding.h"

#include <cstring>

using occlusion::ReadHalf;
using occlusion::ReadWord;

namespace
{
uint32_t WordsFor(uint32_t bits)
{
    return (bits + 31) / 32;
}

bool BitSet(const uint32_t* words, uint32_t bit)
{
    return (words[bit / 32] >> (bit % 32)) & 1;
}

// The bits a row must hold for its flags: objects, cells, then the grid (whose size only a compressed
// tile's grid description gives, so a plain row carries none).
uint32_t RequiredRowWords(uint32_t objectCount, uint32_t sceneCellCount, uint32_t tileFlags)
{
    // Each part starts on a fresh word and is rounded up by itself: 40 objects and 70 cells need 2
    // + 3 = 5 words, not the 4 that 110 bits would fill.
    uint32_t words = (tileFlags & occlusion::kTileFlagObjectBits) ? WordsFor(objectCount) : 0;
    if (tileFlags & occlusion::kTileFlagCellBits)
        words += WordsFor(sceneCellCount);
    return words;
}
} // namespace

void InitOcclusionIndexList(OcclusionIndexList* list, int32_t* items, int32_t capacity)
{
    *list = {items, capacity, 0};
}

void AppendToIndexList(OcclusionIndexList* list, int32_t index)
{
    // A full list drops the index without a sign, so a count equal to the capacity can mean that
    // more were found.
    if (list->count < list->capacity)
        list->items[list->count++] = index;
}

uint32_t GetSceneCellCount(const unsigned char* scene)
{
    const uint32_t bases = ReadWord(scene, occlusion::kSceneCellBase);
    return bases != 0 ? ReadWord(scene, bases + size_t(ReadWord(scene, occlusion::kSceneTileCount)) * 4) : 0;
}

namespace
{
const uint32_t kCacheMarker = 1, kCacheBudget = 16384, kCacheHeadBytes = 32;

// The cache of decoded rows at the top of the arena: marker, size in bytes, entry count, next entry to
// fill, entry size (in a 32-byte head); then the entries: tile key, cell (-1 empty), grid description, the row.
struct DecodedRowCacheHead
{
    uint32_t marker, size, entryCount, next, entrySize;
};
struct DecodedRowEntryHead
{
    uint32_t tileKey;
    int32_t cell;
    uint32_t grid[kOcclusionGridDescriptionWords];
};

// Sizes an entry for a row with all the scene's objects and cells and a full grid, so one cache
// can serve different tiles. The sums are 64-bit so that large counts cannot wrap before the
// budget test; 0 means that a single entry would pass the budget.
uint32_t CacheEntrySize(const unsigned char* scene)
{
    const uint64_t words = (uint64_t(GetSceneCellCount(scene)) + 31) / 32 +
                           (uint64_t(ReadWord(scene, occlusion::kSceneObjectCount)) + 31) / 32 + uint64_t(kMaxGridWords);
    return words * 4 + sizeof(DecodedRowEntryHead) <= kCacheBudget ? uint32_t(words * 4 + sizeof(DecodedRowEntryHead)) : 0;
}

// The cache, made below the arena's end at its first use (lowering the limit); null when the arena
// already holds that space or not even one entry fits.
DecodedRowCacheHead* DecodedRowCache(OcclusionQuery* query)
{
    // A limit below the end is the sign that the cache exists, so other code must not move
    // arenaLimit while the cache is in use.
    if (query->arenaLimit != query->arenaEnd)
        return reinterpret_cast<DecodedRowCacheHead*>(query->arenaLimit);
    const uint32_t entrySize = (CacheEntrySize(query->scene) + 15) / 16 * 16;
    if (entrySize == 0)
        return nullptr;
    // Four entries are wanted, fewer when they pass the budget: entries of 5008 bytes would need
    // 20064 with the head, so 16352 / 5008 gives 3.
    uint32_t entries = 4;
    if (4 * entrySize + kCacheHeadBytes > kCacheBudget)
        entries = (kCacheBudget - kCacheHeadBytes) / entrySize;
    const size_t size = kCacheHeadBytes + size_t(entries) * entrySize;
    if (entries == 0 || size > size_t(query->arenaEnd - query->arenaTop))
        return nullptr;
    query->arenaLimit = query->arenaEnd - size;
    DecodedRowCacheHead* cache = reinterpret_cast<DecodedRowCacheHead*>(query->arenaLimit);
    *cache = {kCacheMarker, uint32_t(size), entries, 0, entrySize};
    // Resetting the cell is enough, because CachedRow is asked for cells of 0 or more and so never
    // matches -1.
    for (uint32_t entry = 0; entry < entries; ++entry)
        reinterpret_cast<DecodedRowEntryHead*>(query->arenaLimit + kCacheHeadBytes + size_t(entry) * entrySize)->cell = -1;
    return cache;
}

DecodedRowEntryHead* CacheEntry(DecodedRowCacheHead* cache, uint32_t entry)
{
    return reinterpret_cast<DecodedRowEntryHead*>(reinterpret_cast<unsigned char*>(cache) + kCacheHeadBytes +
                                                  size_t(entry) * cache->entrySize);
}

uint32_t* EntryRow(DecodedRowEntryHead* entry)
{
    return reinterpret_cast<uint32_t*>(entry + 1);
}

// Decodes the compressed row of the cell into row (zeroed first), with scratch for a mask from the arena.
bool DecodeRowOfTile(OcclusionQuery* query, const unsigned char* tile, int cell, uint32_t* row)
{
    const uint32_t rows = ReadWord(tile, occlusion::kTileRows), rowWords = occlusion::RowWords(tile);
    // The mark is taken after any row the caller has allocated, so putting it back releases the
    // mask and keeps the row.
    unsigned char* const top = query->arenaTop;
    uint32_t* mask = static_cast<uint32_t*>(AllocateFromArena(query, size_t(rowWords) * 4 + 4));
    std::memset(row, 0, size_t(rowWords) * 4);
    const unsigned char* header = reinterpret_cast<const unsigned char*>(query->header);
    const size_t blockBytes = ReadWord(header, occlusion::kHeaderTotalSize) - size_t(tile + rows - header);
    const bool decoded = mask != nullptr && DecodeCompressedRow(tile + rows, blockBytes, uint32_t(cell),
                                                                ReadHalf(tile, occlusion::kTileCellCount),
                                                                rowWords, row, mask);
    query->arenaTop = top;
    return decoded;
}

const uint32_t* CachedRow(OcclusionQuery* query, DecodedRowCacheHead* cache, const unsigned char* tile, int cell)
{
    const uint32_t key = ReadWord(tile, 32);
    for (uint32_t back = 1; back <= cache->entryCount; ++back)
    {
        // Searches from the newest entry back: with 4 entries and next at 1 the order is 0, 3, 2,
        // 1.
        DecodedRowEntryHead* entry = CacheEntry(cache, (cache->next + cache->entryCount - back) % cache->entryCount);
        if (entry->cell == cell && entry->tileKey == key)
            return EntryRow(entry);
    }
    // A miss overwrites the oldest entry once the ring is full, so a row pointer handed out
    // earlier stays good only until the ring comes round to its slot.
    DecodedRowEntryHead* entry = CacheEntry(cache, cache->next);
    entry->tileKey = key;
    entry->cell = cell;
    if (!DecodeRowOfTile(query, tile, cell, EntryRow(entry)))
    {
        // The slot may hold a half-decoded row under a matching key, so it is marked empty; next
        // stays put and the following miss uses the same slot.
        entry->cell = -1;
        return nullptr;
    }
    cache->next = (cache->next + 1) % cache->entryCount;
    return EntryRow(entry);
}
} // namespace

const uint32_t* GetCellVisibilityRow(OcclusionQuery* query, const unsigned char* tile, int cell, bool useCache)
{
    const uint32_t flags = ReadWord(tile, occlusion::kTileFlags) & 0xFF;
    const uint32_t rows = ReadWord(tile, occlusion::kTileRows);
    const uint32_t cells = ReadHalf(tile, occlusion::kTileCellCount), rowWords = occlusion::RowWords(tile);
    const uint32_t required = RequiredRowWords(ReadWord(query->scene, occlusion::kSceneObjectCount),
                                               GetSceneCellCount(query->scene), flags);
    // A tile without rows still passes when its flags call for no bits; a plain one then yields a
    // non-null pointer that AppendVisibleObjects does not read.
    const bool usable = cell >= 0 && uint32_t(cell) < cells && (rows != 0 || required == 0) && rowWords >= required;
    if (usable && (flags & occlusion::kTileFlagPacked) == 0)
        return reinterpret_cast<const uint32_t*>(tile + rows) + size_t(cell) * rowWords;
    if (usable && rows != 0)
    {
        DecodedRowCacheHead* cache = useCache ? DecodedRowCache(query) : nullptr;
        // A row wider than an entry goes to the arena instead, as decoding it here would run into
        // the next entry.
        const uint32_t capacity = cache != nullptr ? (cache->entrySize - uint32_t(sizeof(DecodedRowEntryHead))) / 4 : 0;
        if (cache != nullptr && rowWords <= capacity)
        {
            if (const uint32_t* row = CachedRow(query, cache, tile, cell))
                return row;
        }
        else if (uint32_t* row = static_cast<uint32_t*>(AllocateFromArena(query, size_t(rowWords) * 4 + 4)))
        {
            // Decoded above the arena's top: the caller gives the arena back after use.
            if (DecodeRowOfTile(query, tile, cell, row))
                return row;
        }
    }
    query->status = 1;
    return nullptr;
}

void AppendVisibleObjects(const uint32_t* row, OcclusionIndexList* list, uint32_t* visibleBits,
                          uint32_t objectCount, uint32_t tileFlags)
{
    const bool objectBits = (tileFlags & occlusion::kTileFlagObjectBits) != 0;
    for (uint32_t object = 0; object < objectCount; ++object)
    {
        if (objectBits && !BitSet(row, object))
            continue;
        if (visibleBits != nullptr)
        {
            if (BitSet(visibleBits, object))
                continue;
            // Marked before the append, so an object that a full list drops still counts as
            // visible and is not offered again.
            visibleBits[object / 32] |= uint32_t(1) << (object % 32);
        }
        if (list != nullptr)
            AppendToIndexList(list, int32_t(object));
    }
}

void SetVisibleSpaceGrid(VisibleSpaceGrid* grid, const OcclusionQuery* query, const unsigned char* tile,
                         const uint32_t* row)
{
    // Zero counts stand for no grid, so they are cleared first and filled in last, after the
    // checks have passed; the early returns leave bounds and voxels as they were.
    std::memset(grid->counts, 0, sizeof(grid->counts));
    const uint32_t flags = ReadWord(tile, occlusion::kTileFlags) & 0xFF;
    const uint32_t rows = ReadWord(tile, occlusion::kTileRows);
    if ((flags & occlusion::kTileFlagGrid) == 0 || (flags & occlusion::kTileFlagPacked) == 0 || rows == 0)
        return;
    const uint32_t* description = CompressedRowsGridDescription(tile + rows, ReadHalf(tile, occlusion::kTileCellCount));
    // Word 6 of the description packs the counts a byte each: 0x040810 gives 16, 8 and 4, so 512
    // voxels.
    int32_t counts[3];
    for (int axis = 0; axis < 3; ++axis)
        counts[axis] = int32_t((description[6] >> (8 * axis)) & 0xFF);
    const uint32_t voxels = uint32_t(counts[0] * counts[1] * counts[2]);
    const uint32_t objectWords =
        (flags & occlusion::kTileFlagObjectBits) ? WordsFor(ReadWord(query->scene, occlusion::kSceneObjectCount)) : 0;
    // The grid's bits follow the object and cell words: with both flags set, 40 objects and 70
    // cells put the first voxel at bit 160.
    const uint32_t first =
        32 * (objectWords + ((flags & occlusion::kTileFlagCellBits) ? WordsFor(GetSceneCellCount(query->scene)) : 0));
    float bounds[6];
    std::memcpy(bounds, description, sizeof(bounds));
    bool usable = voxels != 0 && voxels <= uint32_t(kMaxGridWords) * 32 &&
                  uint64_t(first) + voxels <= uint64_t(occlusion::RowWords(tile)) * 32;
    // Each minimum must be below its maximum, which also turns down NaN, and the limits of 3.0e38
    // turn down infinities.
    for (int axis = 0; axis < 3; ++axis)
        usable = usable && bounds[axis] < bounds[3 + axis] && bounds[axis] > -3.0e38f && bounds[3 + axis] < 3.0e38f;
    if (!usable)
        return;
    std::memcpy(grid->bounds, bounds, sizeof(bounds));
    std::memset(grid->voxels, 0, sizeof(grid->voxels));
    for (uint32_t voxel = 0; voxel < voxels; ++voxel)
        if (BitSet(row, first + voxel))
            grid->voxels[voxel / 32] |= uint32_t(1) << (voxel % 32);
    std::memcpy(grid->counts, counts, sizeof(counts));
}
