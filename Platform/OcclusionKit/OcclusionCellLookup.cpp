/*
 * Resolves a world point in steps: FindSceneLeaf gives a scene leaf, GetOcclusionTile turns it
 * into a tile, FindCellTreeLeaf finds the leaf within that tile, and the two cell functions read
 * the leaf's table entry. FindLeaf walks both trees, whose blocks keep bounds and tree fields at
 * the same places. Nodes carry no child links; a child's position follows from counting inner
 * nodes in level order. Failure is -1 or null. A leaf of -1 may be passed on, but a null tile must
 * be caught by the caller.
 */
#include "Platform/OcclusionKit/OcclusionCellLookup.h"

#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/OcclusionRowDecoding.h"
#include "Platform/OcclusionKit/OcclusionTreeCodes.h"

#include <cstring>

using occlusion::ReadWord;

namespace
{
const int kMaxWalkDepth = 40;

struct TreeRef
{
    const unsigned char* block; // the scene block or the tile: bounds and tree fields at the same places
    uint32_t nodeCount;
    const uint32_t* codes;
};

TreeRef TreeOf(const unsigned char* block)
{
    const uint32_t nodes = ReadWord(block, occlusion::kTreeNodeCount);
    const uint32_t codes = ReadWord(block, occlusion::kTreeCodes);
    return {block, nodes, codes != 0 ? reinterpret_cast<const uint32_t*>(block + codes) : nullptr};
}

uint32_t CodeOf(const TreeRef& tree, uint32_t node)
{
    // Node 18 is in word 1 at bits 4 and 5.
    return (tree.codes[node / 16] >> (2 * (node % 16))) & 3;
}

float ReadFloat(const unsigned char* block, size_t offset)
{
    float value;
    std::memcpy(&value, block + offset, sizeof(value));
    return value;
}

// The leaf number of the leaf holding the point: the walk goes down one child a level, to the low child
// below the split and the high child from it on (at a stored split: low up to and on it); an inner node
// at the depth limit counts as a leaf. -1 outside the bounds, without a tree or at a child past the tree.
int FindLeaf(const TreeRef& tree, const float* splits, const float point[3])
{
    if (tree.nodeCount == 0 || tree.codes == nullptr)
        return -1;
    float minimum[3], maximum[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        minimum[axis] = ReadFloat(tree.block, 4 * axis);
        maximum[axis] = ReadFloat(tree.block, 16 + 4 * axis);
        // The negated form also turns away a NaN coordinate.
        if (!(point[axis] >= minimum[axis] && point[axis] <= maximum[axis]))
            return -1;
    }
    uint32_t node = 0;
    for (int depth = 0; depth < kMaxWalkDepth; ++depth)
    {
        const uint32_t code = CodeOf(tree, node);
        if (code == kOcclusionLeafCode)
            break;
        // The count includes this node, so the children of the n-th inner node are nodes 2n - 1
        // and 2n; the root, with n = 1, has nodes 1 and 2.
        const uint32_t inner = CountInnerNodes(tree.nodeCount, tree.codes, node);
        bool high;
        if (splits != nullptr)
        {
            // The table holds the split negated: -5 stands for a split at 5, where a point at 5
            // sums to 0 and goes low.
            const float stored = splits[node];
            high = point[code] + stored > 0.0f;
            (high ? minimum : maximum)[code] = -stored;
        }
        else
        {
            // The box is halved, so between 0 and 10 a point at 5 goes high. The bound moved below
            // makes the next split on this axis halve the remaining part.
            const float split = 0.5f * (minimum[code] + maximum[code]);
            high = !(point[code] < split);
            (high ? minimum : maximum)[code] = split;
        }
        node = high ? 2 * inner : 2 * inner - 1;
        if (node >= tree.nodeCount)
            return -1;
    }
    // Leaves are numbered in level order by leaving out the inner nodes before them: under a root
    // with two leaves, node 2 is leaf 2 - 1 = 1.
    return int(node - CountInnerNodes(tree.nodeCount, tree.codes, node));
}
} // namespace

int FindSceneLeaf(const OcclusionQuery* query, const float point[3])
{
    return query->scene != nullptr ? FindLeaf(TreeOf(query->scene), nullptr, point) : -1;
}

const unsigned char* GetOcclusionTile(const OcclusionQuery* query, int leaf)
{
    if (leaf < 0 || query->scene == nullptr)
        return nullptr;
    const unsigned char* header = reinterpret_cast<const unsigned char*>(query->header);
    uint32_t tile = uint32_t(leaf);
    const uint32_t leafToTile = ReadWord(query->scene, occlusion::kSceneLeafToTile);
    const uint32_t leaves = ReadWord(query->scene, occlusion::kSceneLeafCount);
    // With as many leaves as tiles, the leaf number is used as the tile number and the map is not
    // read.
    if (leaves != query->tileTable->count && leafToTile != 0)
    {
        if (tile >= leaves)
            return nullptr;
        tile = ReadWord(query->scene, leafToTile + size_t(tile) * 4);
    }
    if (tile >= query->tileTable->count || query->tileTable->offset == 0)
        return nullptr;
    const uint32_t offset = ReadWord(header, query->tileTable->offset + size_t(tile) * 4);
    // Offset 0 marks an absent tile, since the header itself is at the start of the block.
    return offset != 0 ? header + offset : nullptr;
}

int FindCellTreeLeaf(const unsigned char* tile, const float point[3])
{
    const bool stored = (ReadWord(tile, occlusion::kTileFlags) & occlusion::kTileFlagStoredSplits) != 0;
    const uint32_t splitTable = ReadWord(tile, occlusion::kTileSplits);
    const float* splits = stored && splitTable != 0 ? reinterpret_cast<const float*>(tile + splitTable) : nullptr;
    // A tile flagged for stored splits but lacking the table must not fall back to halving, which
    // could lead to a different leaf.
    if (stored && splits == nullptr)
        return -1;
    return FindLeaf(TreeOf(tile), splits, point);
}

int GetVisibilityCell(const unsigned char* tile, int leaf)
{
    const uint32_t table = ReadWord(tile, occlusion::kTileLeafToCell);
    const uint32_t leaves = occlusion::TreeLeafCount(tile);
    if (leaf < 0 || table == 0 || uint32_t(leaf) >= leaves)
        return -1;
    if ((ReadWord(tile, occlusion::kTileFlags) & occlusion::kTileFlagPacked) == 0)
        return int32_t(ReadWord(tile, table + size_t(leaf) * 4));
    // Packed: one field a leaf, wide enough for the cell count; the all-ones value is no cell.
    const int width = PackedFieldWidth(occlusion::ReadHalf(tile, occlusion::kTileCellCount));
    // The bit total is rounded up to whole words: 10 leaves of 5 bits are 50 bits, so 2 words.
    const PackedFieldTable fields = {reinterpret_cast<const uint32_t*>(tile + table),
                                     uint32_t((uint64_t(leaves) * uint64_t(width) + 31) / 32)};
    return int(ReadPackedField(fields, uint64_t(leaf), width));
}

int GetPortalCell(const unsigned char* tile, int leaf)
{
    const uint32_t boundaries = ReadWord(tile, occlusion::kTileCellBoundaries);
    const uint32_t leaves = occlusion::TreeLeafCount(tile);
    if (leaf < 0 || boundaries == 0 || uint32_t(leaf) >= leaves ||
        (ReadWord(tile, occlusion::kTileFlags) & occlusion::kTileFlagPacked) != 0)
        return -1;
    // The leaf entries come after one word for each boundary, so the boundary count is added to
    // the leaf index.
    const uint32_t boundaryCount = ReadWord(tile, occlusion::kTileBoundaryInfo) >> 16;
    const int32_t stored = int32_t(ReadWord(tile, boundaries + (size_t(boundaryCount) + size_t(leaf)) * 4));
    // Bits 1 and 2 are dropped and bit 0 is kept as the odd mark. A stored 48 becomes 6 and gives
    // cell 3; 49 becomes 7, which is odd and gives -1.
    const int32_t entry = (stored >> 3) | (stored & 1);
    if (entry < 0 || (entry & 1) != 0)
        return -1;
    return entry >> 1;
}
