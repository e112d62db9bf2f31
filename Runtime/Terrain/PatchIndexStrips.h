#pragma once
// The index data shared by every terrain patch mesh. A patch is a 17 x 17 vertex grid, vertex (x, z) at
// 17 * x + z; its four border edges either run at full resolution or are stitched to a coarser
// neighbour by leaving out every second border vertex. Edge mask bits (set = full resolution):
// bit 0 the x = 0 edge, bit 1 x = 16, bit 2 z = 16, bit 3 z = 0.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

struct PatchIndices
{
    std::vector<UInt16> indices;
    // A strip, or a triangle list where the mask's triangles would not join into one strip.
    GfxPrimitiveType topology = kPrimitiveTriangleStrip;
};

// The mask's triangles, three indices each, all wound as (v(0, 0), v(0, 1), v(1, 1)); the quads are split
// along their (x, z)-(x + 1, z + 1) diagonal. s stitched edges give 512 - 8 s triangles.
std::vector<UInt32> BuildPatchTriangleList(int edgeMask);

// Built on first request and kept for the process (main thread only); only the mask's low four bits count.
const PatchIndices& GetPatchIndexStrip(int edgeMask);
