#include "Platform/OcclusionKit/OcclusionDataLayout.h"

#include "Platform/OcclusionKit/OcclusionRowDecoding.h"
#include "Platform/OcclusionKit/OcclusionTreeCodes.h"

namespace occlusion
{
namespace
{
// A table of count elements at a reference counted from base: absent (0) only when it has no elements
// to hold, otherwise wholly inside the block. Sizes are computed in 64 bits so that no count wraps.
bool TableFits(uint64_t base, uint32_t reference, uint64_t count, uint64_t elementSize, uint64_t total)
{
    if (reference == 0)
        return count == 0;
    return base + reference + count * elementSize <= total;
}

// A sub-block head at a reference counted from base: present, 16-byte aligned and inside the block.
bool HeadFits(uint64_t base, uint32_t reference, uint64_t headSize, uint64_t total)
{
    const uint64_t start = base + reference;
    return reference != 0 && start % 16 == 0 && start + headSize <= total;
}
// A tree's code words and rank directory, 4-byte aligned, inside the block (or no tree at all).
bool TreeFits(const unsigned char* block, uint64_t base, uint64_t total)
{
    const uint32_t nodes = ReadWord(block + base, kTreeNodeCount);
    const uint32_t codes = ReadWord(block + base, kTreeCodes);
    if (codes % 4 != 0)
        return false;
    const uint64_t bytes = OcclusionCodeWordCount(nodes) * 4 + OcclusionRankDirectoryBytes(nodes);
    return TableFits(base, codes, nodes != 0 ? bytes : 0, 1, total);
}

// A compressed tile: its rows block (head, group table, coded data, grid description) and its packed
// leaf-to-cell table, one field a leaf.
bool PackedTileTablesFit(const unsigned char* head, uint64_t tile, uint64_t total)
{
    const uint32_t rows = ReadWord(head, kTileRows);
    const uint32_t cells = ReadHalf(head, kTileCellCount);
    if (rows != 0 && (rows % 4 != 0 || tile + rows > total ||
                      CompressedRowsBytes(head + rows, size_t(total - tile - rows), cells) == 0))
        return false;
    const uint32_t leafToCell = ReadWord(head, kTileLeafToCell);
    const uint64_t words = (uint64_t(TreeLeafCount(head)) * uint64_t(PackedFieldWidth(cells)) + 31) / 32;
    return leafToCell == 0 || (leafToCell % 4 == 0 && TableFits(tile, leafToCell, words, 4, total));
}

// A tile's tree, its stored splits (one float a node, when flagged) and its plain leaf-to-cell table.
bool TileTablesFit(const unsigned char* block, uint64_t tile, uint64_t total)
{
    if (!TreeFits(block, tile, total))
        return false;
    const unsigned char* head = block + tile;
    const uint32_t flags = ReadWord(head, kTileFlags);
    const uint32_t splits = ReadWord(head, kTileSplits);
    if ((flags & kTileFlagStoredSplits) != 0 &&
        (splits % 4 != 0 || !TableFits(tile, splits, ReadWord(head, kTreeNodeCount), 4, total)))
        return false;
    const uint32_t rows = ReadWord(head, kTileRows);
    if ((flags & kTileFlagPacked) != 0)
        return PackedTileTablesFit(head, tile, total);
    if (rows % 4 != 0 || !TableFits(tile, rows, rows != 0 ? uint64_t(ReadHalf(head, kTileCellCount)) * RowWords(head) : 0,
                                    4, total))
        return false;
    const uint32_t leafToCell = ReadWord(head, kTileLeafToCell);
    return leafToCell == 0 || (leafToCell % 4 == 0 && TableFits(tile, leafToCell, TreeLeafCount(head), 4, total));
}
} // namespace

uint32_t TreeLeafCount(const unsigned char* block)
{
    const uint32_t nodes = ReadWord(block, kTreeNodeCount);
    const uint32_t codes = ReadWord(block, kTreeCodes);
    if (nodes == 0 || codes == 0)
        return 0;
    return nodes - CountInnerNodes(nodes, reinterpret_cast<const uint32_t*>(block + codes), nodes - 1);
}

bool OcclusionLayoutFits(const void* block, size_t byteCount)
{
    const uint64_t size = ReadWord(block, kHeaderTotalSize);
    if (size < 64 || size > byteCount)
        return false;
    const uint32_t sceneReference = ReadWord(block, kHeaderScene);
    if (!HeadFits(0, sceneReference, kSceneReadSize, size))
        return false;
    const unsigned char* scene = static_cast<const unsigned char*>(block) + sceneReference;
    const uint64_t tiles = ReadWord(scene, kSceneTileCount);
    const uint64_t objects = ReadWord(scene, kSceneObjectCount);
    const uint64_t leaves = ReadWord(scene, kSceneLeafCount);
    const bool tablesFit =
        TableFits(0, ReadWord(block, kHeaderTileTable), tiles, 4, size) &&
        TableFits(0, ReadWord(block, kHeaderObjectMap), objects, 4, size) &&
        TableFits(0, ReadWord(block, kHeaderPortalMap), ReadWord(scene, kScenePortalCount), 4, size) &&
        TableFits(sceneReference, ReadWord(scene, kSceneCellBase), ReadWord(scene, kSceneCellBase) ? tiles + 1 : 0, 4,
                  size) &&
        TableFits(sceneReference, ReadWord(scene, kScenePortalCellBase),
                  ReadWord(scene, kScenePortalCellBase) ? tiles + 1 : 0, 4, size) &&
        TableFits(sceneReference, ReadWord(scene, kSceneLeafToTile), leaves != tiles ? leaves : 0, 4, size) &&
        TableFits(sceneReference, ReadWord(scene, kSceneObjectBounds),
                  ReadWord(scene, kSceneObjectBounds) ? objects : 0, 32, size) &&
        TableFits(sceneReference, ReadWord(scene, kSceneUnassigned), ReadWord(scene, kSceneUnassignedCount), 4, size);
    if (!tablesFit || !TreeFits(static_cast<const unsigned char*>(block), sceneReference, size))
        return false;
    const uint32_t tileTable = ReadWord(block, kHeaderTileTable);
    for (uint64_t tile = 0; tile < tiles; ++tile)
    {
        const uint32_t tileReference = ReadWord(block, tileTable + tile * 4);
        if (tileReference != 0 && (!HeadFits(0, tileReference, kTileReadSize, size) ||
                                   !TileTablesFit(static_cast<const unsigned char*>(block), tileReference, size)))
            return false;
    }
    return true;
}
} // namespace occlusion
