#pragma once
// Box tests shared by the mesh's per-tile query and the query object's filtered one.

#include "Runtime/NavMesh/Library/TiledNavMesh.h"

// The box qmin..qmax clamped to the tile bounds and quantised to tree coordinates (the minimum
// rounded down to even, the maximum up to odd, so a box touching a node's face still overlaps it).
void QuantizeNavMeshQueryBox(const NavMeshTileHeader& header, const float* qmin, const float* qmax,
                             UInt16* bmin, UInt16* bmax);

// Whether the vertex bounds of a polygon overlap the box (inclusive on all three axes).
bool GroundPolyOverlapsBox(const NavMeshTile* tile, const NavMeshPoly* poly, const float* qmin,
                           const float* qmax);

// Walks the tile's tree in array order and calls visit(polygonIndex) for every overlapping leaf;
// visit returns false to stop the walk.
template <typename Visitor>
void WalkNavMeshTree(const NavMeshTile* tile, const UInt16* bmin, const UInt16* bmax, Visitor visit)
{
    const NavMeshBVNode* node = tile->bvTree;
    const NavMeshBVNode* end = tile->bvTree + tile->header->bvNodeCount;
    while (node < end)
    {
        const bool overlap = bmin[0] <= node->bmax[0] && bmax[0] >= node->bmin[0] &&
                             bmin[1] <= node->bmax[1] && bmax[1] >= node->bmin[1] &&
                             bmin[2] <= node->bmax[2] && bmax[2] >= node->bmin[2];
        const bool leaf = node->i >= 0;
        if (leaf && overlap && !visit(node->i))
            return;
        node += (overlap || leaf) ? 1 : -node->i;
    }
}
