#pragma once

// Boxes on the runtime's 128 x 128 software screen: their clip-space depth range and the cells a box
// covers for the depth-buffer test. Grid coordinates are (cx / cw) x 63.5 + 63.5 on each axis, the
// reciprocal of w exact (1 when w is 0), converted to cells by truncation toward zero.

#include "Platform/OcclusionKit/OcclusionView.h"

const int kOcclusionScreenSize = 128;

// Columns x and rows y; the depth-test rectangle is half-open (x1 and y1 one past the last cell).
struct ScreenRect
{
    int32_t x0, y0, x1, y1;
};

// The smallest (largest) clip-space z over the box's eight corners, 0 when that is negative.
float GetBoxNearestDepth(const OcclusionView* view, const float minimum[3], const float maximum[3]);
float GetBoxFarthestDepth(const OcclusionView* view, const float minimum[3], const float maximum[3]);

// The cells the box covers, widened by half a cell on each side, unclamped; 1 when every corner lies in
// front of the eye plane, 2 otherwise (the rectangle then reaches the grid edges its corners behind the
// eye point to). Coordinates past the 32-bit range saturate, which only widens the rectangle.
int ProjectBoxToDepthTestRect(const OcclusionView* view, ScreenRect* rect, const float minimum[3],
                              const float maximum[3]);

// The inclusive rectangle (every value 0 to 127) of a box for the portal walk: 1 when the box is at least
// partly inside the clip volume (near plane included) and the view's extra planes, 0 otherwise (the
// rectangle untouched). A corner beyond a side plane or behind the eye contributes that grid edge.
int ProjectBoxToScreenRect(const OcclusionView* view, ScreenRect* rect, const float minimum[3], const float maximum[3]);
// The same for a portal's axis-aligned quad (portal record words 0 to 3, in 16-bit units of the frame's
// box), clipped by the eye plane instead of the near plane so that a camera standing in a doorway still
// looks through it; the depth is the sum of the corners' clip w (0 when not positive). 0 when rejected.
int ProjectPortalToScreenRect(const OcclusionView* view, ScreenRect* rect, float* depth, const uint32_t record[4],
                              const float frameMinimum[3], const float frameMaximum[3]);
