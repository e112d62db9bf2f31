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
