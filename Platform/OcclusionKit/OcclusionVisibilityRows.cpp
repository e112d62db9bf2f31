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
    if (list->count < list->capacity)
        list->items[list->count++] = index;
}

uint32_t GetSceneCellCount(const unsigned char* scene)
{
    const uint32_t bases = ReadWord(scene, occlusion::kSceneCellBase);
    return bases != 0 ? ReadWord(scene, bases + size_t(ReadWord(scene, occlusion::kSceneTileCount)) * 4) : 0;
}

const uint32_t* GetCellVisibilityRow(OcclusionQuery* query, const unsigned char* tile, int cell)
{
    const uint32_t flags = ReadWord(tile, occlusion::kTileFlags) & 0xFF;
    const uint32_t rows = ReadWord(tile, occlusion::kTileRows);
    const uint32_t cells = ReadHalf(tile, occlusion::kTileCellCount), rowWords = occlusion::RowWords(tile);
    const uint32_t required = RequiredRowWords(ReadWord(query->scene, occlusion::kSceneObjectCount),
                                               GetSceneCellCount(query->scene), flags);
    const bool usable = cell >= 0 && uint32_t(cell) < cells && (rows != 0 || required == 0) && rowWords >= required;
    if (usable && (flags & occlusion::kTileFlagPacked) == 0)
        return reinterpret_cast<const uint32_t*>(tile + rows) + size_t(cell) * rowWords;
    if (usable && rows != 0)
    {
        // Decoded into the arena; the caller gives the arena back after use.
        uint32_t* row = static_cast<uint32_t*>(AllocateFromArena(query, size_t(rowWords) * 8));
        if (row != nullptr)
        {
            std::memset(row, 0, size_t(rowWords) * 4);
            const unsigned char* header = reinterpret_cast<const unsigned char*>(query->header);
            const size_t blockBytes = ReadWord(header, occlusion::kHeaderTotalSize) - size_t(tile + rows - header);
            if (DecodeCompressedRow(tile + rows, blockBytes, uint32_t(cell), cells, rowWords, row, row + rowWords))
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
            visibleBits[object / 32] |= uint32_t(1) << (object % 32);
        }
        if (list != nullptr)
            AppendToIndexList(list, int32_t(object));
    }
}
