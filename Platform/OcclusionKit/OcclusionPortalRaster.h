#pragma once

// The portal walk on a 128 x 128 software screen: from the camera's portal cell, best first through the
// portals seen through the windows opened so far (nearest first) and the open doors, listing each
// reached cell's objects that are on screen inside an open window and raising the depth buffer to how
// far the camera sees through the cells. Past 200 cells the walk goes on over the scene's coarser
// global cells. A walk that cannot finish (a full queue, the arena, data past its block) ends with
// status 1, so that the caller lists everything.

#include "Platform/OcclusionKit/OcclusionBuffer.h"
#include "Platform/OcclusionKit/OcclusionQuery.h"
#include "Platform/OcclusionKit/OcclusionScreenProjection.h"
#include "Platform/OcclusionKit/OcclusionVisibilityRows.h"

// Counters in the depth buffer's tiled order: how many open windows cover each pixel.
struct CoverageBuffer
{
    uint8_t counters[kOcclusionScreenSize * kOcclusionScreenSize];
};

// Rectangles here are inclusive; an empty one (x1 < x0 or y1 < y0) touches nothing.
bool AnyCoverageInRect(const CoverageBuffer* coverage, const ScreenRect& rect);
// Raises each counter of the rectangle that is 1 to 127; whether it raised any.
bool AddWindowToCoverage(CoverageBuffer* coverage, const ScreenRect& rect);
void RemoveWindowFromCoverage(CoverageBuffer* coverage, const ScreenRect& rect);
// On every whole 4 x 4 tile the rectangle touches: each covered pixel's depth becomes at least the key.
void WriteVisibleDepth(const CoverageBuffer* coverage, const ScreenRect& rect, uint16_t* depthPixels, uint16_t key);

// Runs the walk. visibleFromCell is the view-cell stage's bit set or null; decidedObjects (one bit per
// object) receives the objects the walk decided, for the unassigned objects that follow. depthPixels is
// the occlusion buffer's depth or null. 0, 1, 3 (the camera's tile has no portal data) or 5.
int RunPortalRasterStage(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects,
                         const uint32_t* visibleFromCell, uint32_t* decidedObjects, uint16_t* depthPixels);
// Lists each unassigned object whose bit is clear and whose bounds meet the view.
void AppendUnassignedObjects(const OcclusionQuery* query, OcclusionIndexList* objects, const OcclusionView& view,
                             const uint32_t* decidedObjects);
