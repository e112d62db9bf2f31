#pragma once

// Where the fields of the data block's header, scene block and tiles lie (byte offsets within their
// block), and the check that every reference the runtime follows stays inside the block.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace occlusion
{
// Header.
const size_t kHeaderMagic = 0, kHeaderTotalSize = 4, kHeaderScene = 8, kHeaderTileTable = 12, kHeaderObjectMap = 16,
             kHeaderPortalMap = 20;
// Scene block: the fields read, up to the portal data's format level.
const size_t kSceneLeafCount = 36, kSceneTileCount = 40,
             kSceneObjectCount = 44, kScenePortalCount = 48, kSceneUnassignedCount = 56, kSceneCellBase = 60,
             kScenePortalCellBase = 64, kSceneLeafToTile = 68, kSceneObjectBounds = 72, kSceneUnassigned = 76, kSceneGlobalCells = 80,
             kSceneGlobalPortals = 84, kSceneGlobalObjects = 88, kScenePortalFormat = 92,
             kSceneReadSize = 96;
// Scene block and tile alike: bounds minimum at 0, maximum at 16, the tree's node count and codes.
const size_t kTreeNodeCount = 12, kTreeCodes = 28;
// Tile block: the fields read, up to the quantized cell boxes.
const size_t kTileFlags = 36, kTileBoundaryInfo = 40, kTileCellBoundaries = 44, kTilePortalCells = 56,
             kTilePortalRecords = 60, kTilePortalObjects = 64, kTileQuantizedBoxes = 80, kTileSplits = 60, kTileCellCount = 68, kTileRowBits = 70,
             kTileLeafToCell = 72, kTileRows = 76, kTileReadSize = 84;
const uint32_t kTileFlagObjectBits = 0x01, kTileFlagCellBits = 0x02, kTileFlagPacked = 0x04,
               kTileFlagStoredSplits = 0x08, kTileFlagGrid = 0x10;

inline uint16_t ReadHalf(const void* block, size_t offset)
{
    uint16_t half;
    std::memcpy(&half, static_cast<const unsigned char*>(block) + offset, sizeof(half));
    return half;
}

// The words of one plain visibility row of a tile.
inline uint32_t RowWords(const unsigned char* tile)
{
    return (uint32_t(ReadHalf(tile, kTileRowBits)) + 31) / 32;
}

inline uint32_t ReadWord(const void* block, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const unsigned char*>(block) + offset, sizeof(word));
    return word;
}

// The leaves of the tree of a scene block or tile whose codes were checked; 0 without a tree.
uint32_t TreeLeafCount(const unsigned char* block);

// Whether the header, the scene block, the tile table and each tile's head, the index maps and the
// scene's tables, the trees' codes and directories, and each tile's split and leaf-to-cell tables lie
// inside the block's size; a block that fails is never read further.
bool OcclusionLayoutFits(const void* block, size_t byteCount);
} // namespace occlusion
