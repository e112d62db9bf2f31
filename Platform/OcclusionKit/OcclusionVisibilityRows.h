#pragma once

// One row of bits per visibility cell of a tile: the objects visible from anywhere in the cell, then
// (tile flag 0x02) the scene's cells, then (flag 0x10) the cell's visible-space grid. Turning a row into
// output lists its objects, once each.

#include "Platform/OcclusionKit/OcclusionBuffer.h"
#include "Platform/OcclusionKit/OcclusionQuery.h"

// A caller's array of object indices; one with no array or no capacity counts as not given.
struct OcclusionIndexList
{
    int32_t* items;
    int32_t capacity, count;
};

void InitOcclusionIndexList(OcclusionIndexList* list, int32_t* items, int32_t capacity);
void AppendToIndexList(OcclusionIndexList* list, int32_t index);

// The row of the cell in the tile, or null when it cannot be had: the cell is past the tile's cells, the
// row is shorter than the bits it must hold, or a compressed row does not decode (or the arena cannot
// hold it). Null sets the query's status to 1. With useCache a compressed row comes from (or goes into)
// the cache of four decoded rows kept below the arena's end, which lives as long as the context runs
// view-cell-only queries; without, it is decoded above the arena's top and the caller gives the arena
// back after use.
const uint32_t* GetCellVisibilityRow(OcclusionQuery* query, const unsigned char* tile, int cell, bool useCache);

// The scene's cell count: the last entry of its cell base table, 0 without one.
uint32_t GetSceneCellCount(const unsigned char* scene);

// The row's objects (every object when tile flag 0x01 is clear) in increasing order: each is marked in
// the visible bit set when one is given (and skipped when it was marked already), then appended to the
// list when one is given.
void AppendVisibleObjects(const uint32_t* row, OcclusionIndexList* list, uint32_t* visibleBits,
                          uint32_t objectCount, uint32_t tileFlags);

// Sets the grid up from the tile's grid description and the voxels the cell's row holds (flag 0x10, a
// compressed tile: plain rows carry no grid); a tile without a usable grid leaves the grid with no voxels,
// so the buffer answers by the frustum alone.
void SetVisibleSpaceGrid(VisibleSpaceGrid* grid, const OcclusionQuery* query, const unsigned char* tile,
                         const uint32_t* row);
