#pragma once

// From a point in world space to its tile of the scene tree and its leaf and visibility cell in the
// tile's cell tree: both trees are walked from the root down to the one leaf holding the point.

#include "Platform/OcclusionKit/OcclusionQuery.h"

// The scene-tree leaf holding the point, or -1 (outside the scene bounds, or no tree).
int FindSceneLeaf(const OcclusionQuery* query, const float point[3]);
// The tile of a scene leaf, or null (-1, a leaf mapped past the tiles, or an absent tile).
const unsigned char* GetOcclusionTile(const OcclusionQuery* query, int leaf);
// The tile's cell-tree leaf holding the point, or -1.
int FindCellTreeLeaf(const unsigned char* tile, const float point[3]);
// The visibility cell of a cell-tree leaf, from the plain or the packed table, or -1 (no table, a leaf
// past it, or the packed form's no-cell value).
int GetVisibilityCell(const unsigned char* tile, int leaf);
// The portal cell of a cell-tree leaf in the plain form, or -1 (no table, a leaf past it, no cell, or a
// leaf split by triangles, which this runtime does not resolve: the portal stages then fall back).
int GetPortalCell(const unsigned char* tile, int leaf);
