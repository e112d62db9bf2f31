#pragma once

// What a query leaves for the objects the data does not name (dynamic renderers and the like): in
// view-cell-only mode the camera cell's visible-space grid, in the portal modes a 128 x 128 depth buffer
// of how far the camera can see. A buffer of neither kind hides nothing.

#include "Platform/OcclusionKit/OcclusionView.h"

#include <cstddef>

const size_t kOcclusionBufferBytes = 34816;
const int kMaxGridWords = 2000;

struct VisibleSpaceGrid
{
    uint32_t voxels[kMaxGridWords]; // voxel (i, j, k) at bit i + nx (j + ny k)
    float bounds[6];                // minimum x, y, z, maximum x, y, z
    float cameraPosition[3];
    int32_t counts[3]; // nx, ny, nz; 0 when the cell has no grid
    uint8_t frustumCheck;
};

struct OcclusionDepthBuffer
{
    uint16_t pixels[128 * 128]; // 4 x 4 tiles; the upper 16 bits of a non-negative float depth
    float sceneBounds[6];
    uint8_t filled;
};

struct OcclusionBuffer
{
    uint8_t gridKind, depthKind;
    OcclusionView view;
    union
    {
        OcclusionDepthBuffer depth;
        VisibleSpaceGrid grid;
    };
};

// The buffer inside a caller block of kOcclusionBufferBytes: at its first 16-byte boundary.
OcclusionBuffer* OcclusionBufferInBlock(void* block);
// Neither kind: every test answers true until a query prepares the buffer.
void InitOcclusionBuffer(void* block);
// Whether the box (minimum and maximum x, y, z) may be visible according to the last query.
bool TestBoxAgainstOcclusionBuffer(const void* block, const float minimum[3], const float maximum[3]);

// The element of pixel (x, y) in the depth buffer's tiled order.
inline int DepthPixelIndex(int x, int y)
{
    return 16 * (32 * (y / 4) + x / 4) + 4 * (y % 4) + (x % 4);
}
// The upper 16 bits of a non-negative depth's bit pattern: ordered like the depths.
uint16_t DepthKey(float depth);
