#pragma once

// The portal walk with rays instead of a screen: 64 x 64 rays leave the camera through the centres of a
// grid over the screen, each traced depth first through the cells and portals it meets, and every object
// whose box a ray meets is listed. Each ray is a thin cone that widens to one grid step at the far plane,
// so that together they cover the screen. The stage writes no depth. A full cell stack ends it with
// status 1, so that the caller lists everything.

#include "Platform/OcclusionKit/OcclusionQuery.h"
#include "Platform/OcclusionKit/OcclusionView.h"
#include "Platform/OcclusionKit/OcclusionVisibilityRows.h"

// A ray from the camera to a far-plane point (parameter 1 there), and how far its cone spreads per axis at
// parameter 1.
struct OcclusionRay
{
    float origin[3], direction[3], reciprocal[3];
    float reciprocalSquaredLength;
    float spread[3];
};

// Whether the cone meets the box: entry (in: where the ray starts counting, a number) and exit become
// the ray parameters where it enters and leaves the box widened by the cone's spread at its farthest
// corner.
bool IntersectRayConeWithBox(const float minimum[3], const float maximum[3], float& entry, float& exit,
                             const OcclusionRay& ray);

// Runs the rays. visibleFromCell is the view-cell stage's bit set or null; decidedObjects (one bit per
// object) receives the listed objects, for the unassigned objects that follow. 0, 1, 3 (the camera's
// tile has no portal data) or 5.
int RunPortalRayStage(OcclusionQuery* query, const OcclusionView& view, OcclusionIndexList* objects,
                      const uint32_t* visibleFromCell, uint32_t* decidedObjects);
