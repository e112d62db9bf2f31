/*
 * Answers whether a box may be visible from what the last query left in a caller's block: a screen
 * depth buffer or a grid of visible voxels. TestBoxAgainstOcclusionBuffer finds the aligned buffer
 * and picks the test by the two kind bytes. The depth test projects the box to a pixel rectangle
 * and compares depth keys; the grid test looks up voxels, projecting corners outside the grid onto
 * its faces. The kind bytes must be set, as InitOcclusionBuffer does, before the first test.
 */
#include "Platform/OcclusionKit/OcclusionBuffer.h"

#include "Platform/OcclusionKit/OcclusionScreenProjection.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// The caller's block may start at any address, so aligning can use up 15 bytes ahead of the
// buffer.
static_assert(sizeof(OcclusionBuffer) + 15 <= kOcclusionBufferBytes, "the buffer does not fit its block");

namespace
{
const float kLargestCoordinate = 3.3230747e35f; // 2 to the power 118

bool InsideBounds(const float bounds[6], const float minimum[3], const float maximum[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (minimum[axis] < bounds[axis] || maximum[axis] > bounds[3 + axis])
            return false;
    return true;
}

bool TestBoxAgainstDepthBuffer(const OcclusionBuffer& buffer, const float minimum[3], const float maximum[3])
{
    const OcclusionDepthBuffer& depth = buffer.depth;
    if (!depth.filled)
        return true;
    // Written as a negated range so that a NaN, which fails these comparisons, also leaves the box
    // visible instead of reaching the projection.
    for (int axis = 0; axis < 3; ++axis)
        if (!(minimum[axis] >= -kLargestCoordinate && minimum[axis] <= kLargestCoordinate &&
              maximum[axis] >= -kLargestCoordinate && maximum[axis] <= kLargestCoordinate))
            return true;
    ScreenRect rect;
    ProjectBoxToDepthTestRect(&buffer.view, &rect, minimum, maximum);
    const int x0 = rect.x0 > 0 ? rect.x0 : 0, y0 = rect.y0 > 0 ? rect.y0 : 0;
    const int x1 = rect.x1 < kOcclusionScreenSize ? rect.x1 : kOcclusionScreenSize;
    const int y1 = rect.y1 < kOcclusionScreenSize ? rect.y1 : kOcclusionScreenSize;
    if (x1 <= x0 || y1 <= y0 || !TestBoxAgainstPlanes(&buffer.view, minimum, maximum))
        return false;
    // The depth pixels decide only for boxes wholly inside the scene bounds; one that reaches past
    // them counts as visible.
    if (!InsideBounds(depth.sceneBounds, minimum, maximum))
        return true;
    const uint16_t key = DepthKey(GetBoxNearestDepth(&buffer.view, minimum, maximum));
    // One corner pixel is tried first as a quick way out. A tie counts as visible, because keys
    // drop the low bits and equal keys can conceal a small difference in depth.
    if (depth.pixels[DepthPixelIndex(x0, y0)] >= key)
        return true;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (depth.pixels[DepthPixelIndex(x, y)] >= key)
                return true;
    return false;
}

// The voxel of a coordinate on one axis, clamped into the grid.
int GridVoxel(const VisibleSpaceGrid& grid, int axis, float coordinate)
{
    const int count = grid.counts[axis];
    const float size = (1.0f / float(count)) * (grid.bounds[3 + axis] - grid.bounds[axis]);
    const float voxel = (coordinate - grid.bounds[axis]) / size;
    // Catches NaN as well as negative values, neither of which may reach the conversion to int
    // below.
    if (!(voxel >= 0.0f))
        return 0;
    // A coordinate on the maximum face stays in the last voxel: with 4 voxels over 0 to 8,
    // coordinate 8 gives 4.0 and becomes 3.
    return voxel >= float(count - 1) ? count - 1 : int(voxel);
}

bool AnyVoxelSet(const VisibleSpaceGrid& grid, const float minimum[3], const float maximum[3])
{
    int low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        low[axis] = GridVoxel(grid, axis, minimum[axis]);
        high[axis] = GridVoxel(grid, axis, maximum[axis]);
    }
    for (int k = low[2]; k <= high[2]; ++k)
        for (int j = low[1]; j <= high[1]; ++j)
            for (int i = low[0]; i <= high[0]; ++i)
            {
                // With counts 4 and 3 on x and y, voxel (1, 2, 3) is bit 1 + 4 * (2 + 3 * 3) = 45,
                // found in word 1 at bit 13.
                const uint32_t bit = uint32_t(i + grid.counts[0] * (j + grid.counts[1] * k));
                if (grid.voxels[bit / 32] & (uint32_t(1) << (bit % 32)))
                    return true;
            }
    return false;
}

// The parts of a box outside the grid are seen through the grid's faces: each face takes the corners on
// its outer side, projected from the camera onto its plane, and tests the voxels under their rectangle.
bool AnyVoxelSeenThroughFaces(const VisibleSpaceGrid& grid, const float minimum[3], const float maximum[3])
{
    for (int face = 0; face < 6; ++face)
    {
        const int axis = face % 3;
        const bool high = face >= 3;
        const float plane = grid.bounds[face];
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        float low[3] = {}, top[3] = {};
        bool any = false;
        low[u] = low[v] = INFINITY;
        top[u] = top[v] = -INFINITY;
        for (int corner = 0; corner < 8; ++corner)
        {
            const float point[3] = {(corner & 1) ? maximum[0] : minimum[0], (corner & 2) ? maximum[1] : minimum[1],
                                    (corner & 4) ? maximum[2] : minimum[2]};
            if (high ? !(point[axis] > plane) : !(point[axis] < plane))
                continue;
            any = true;
            // A line from the camera parallel to the face meets it nowhere: the projection stays at the
            // origin of the rectangle, which only widens it towards the origin.
            float projected[3] = {0.0f, 0.0f, 0.0f};
            const float along = point[axis] - grid.cameraPosition[axis];
            if (along != 0.0f)
            {
                // With the camera at 0, the plane at 10 and the corner at 20, t is 0.5 and the
                // projection lies halfway to the corner.
                const float t = (plane - grid.cameraPosition[axis]) / along;
                for (int a = 0; a < 3; ++a)
                    projected[a] = grid.cameraPosition[a] + t * (point[a] - grid.cameraPosition[a]);
            }
            for (int a : {u, v})
            {
                low[a] = projected[a] < low[a] ? projected[a] : low[a];
                top[a] = projected[a] > top[a] ? projected[a] : top[a];
            }
        }
        if (!any)
            continue;
        if (top[u] < grid.bounds[u] || low[u] > grid.bounds[3 + u] || top[v] < grid.bounds[v] ||
            low[v] > grid.bounds[3 + v])
            continue;
        float boxMinimum[3], boxMaximum[3];
        // The rectangle has no thickness along this axis, so AnyVoxelSet looks at the single voxel
        // layer touching the face.
        boxMinimum[axis] = boxMaximum[axis] = plane;
        for (int a : {u, v})
        {
            boxMinimum[a] = low[a] > grid.bounds[a] ? low[a] : grid.bounds[a];
            boxMaximum[a] = top[a] < grid.bounds[3 + a] ? top[a] : grid.bounds[3 + a];
        }
        if (AnyVoxelSet(grid, boxMinimum, boxMaximum))
            return true;
    }
    return false;
}

bool TestBoxAgainstVisibleSpaceGrid(const OcclusionBuffer& buffer, const float minimum[3], const float maximum[3])
{
    const VisibleSpaceGrid& grid = buffer.grid;
    if (grid.frustumCheck && !TestBoxAgainstPlanes(&buffer.view, minimum, maximum))
        return false;
    // Without a grid nothing can be ruled out. Leaving here also keeps a zero count out of the
    // division in GridVoxel.
    if (grid.counts[0] == 0 || grid.counts[1] == 0 || grid.counts[2] == 0)
        return true;
    if (InsideBounds(grid.bounds, minimum, maximum))
        return AnyVoxelSet(grid, minimum, maximum);
    float clampedMinimum[3], clampedMaximum[3];
    bool overlaps = true;
    for (int axis = 0; axis < 3; ++axis)
    {
        clampedMinimum[axis] = minimum[axis] > grid.bounds[axis] ? minimum[axis] : grid.bounds[axis];
        clampedMaximum[axis] = maximum[axis] < grid.bounds[3 + axis] ? maximum[axis] : grid.bounds[3 + axis];
        overlaps = overlaps && clampedMinimum[axis] <= clampedMaximum[axis];
    }
    // The part inside the grid is looked up directly; the faces then cover what sticks out, or the
    // whole box when there is no overlap.
    if (overlaps && AnyVoxelSet(grid, clampedMinimum, clampedMaximum))
        return true;
    return AnyVoxelSeenThroughFaces(grid, minimum, maximum);
}
} // namespace

OcclusionBuffer* OcclusionBufferInBlock(void* block)
{
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + 15) & ~uintptr_t(15);
    return reinterpret_cast<OcclusionBuffer*>(start);
}

void InitOcclusionBuffer(void* block)
{
    OcclusionBuffer* buffer = OcclusionBufferInBlock(block);
    buffer->gridKind = 0;
    buffer->depthKind = 0;
    // The pixels are left unset here, and this flag keeps the depth test from reading them.
    buffer->depth.filled = 0;
}

uint16_t DepthKey(float depth)
{
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof(bits));
    // 1.0 is 0x3F800000 and gives 0x3F80, as does 1.001, while 2.0 gives 0x4000.
    return uint16_t(bits >> 16);
}

bool TestBoxAgainstOcclusionBuffer(const void* block, const float minimum[3], const float maximum[3])
{
    const OcclusionBuffer& buffer = *OcclusionBufferInBlock(const_cast<void*>(block));
    // Both kinds share one union, so the byte checked here also decides how that memory is read.
    if (buffer.depthKind)
        return TestBoxAgainstDepthBuffer(buffer, minimum, maximum);
    if (buffer.gridKind)
        return TestBoxAgainstVisibleSpaceGrid(buffer, minimum, maximum);
    return true;
}
