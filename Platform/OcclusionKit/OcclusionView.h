#pragma once

// The camera a query is asked for, and the view a query builds from it: the world-to-clip matrix, the
// clip planes in world space with a corner selector each (so that a box meets a plane in one
// multiply-add), and the matrix's transposed rows for projecting points.

#include <cstdint>

const int kMaxExtraOcclusionPlanes = 16;
const int kMaxOcclusionViewPlanes = 6 + kMaxExtraOcclusionPlanes;

struct alignas(16) OcclusionCamera
{
    float matrix[16]; // row-major: clip = matrix x (x, y, z, 1)
    float extraPlanes[kMaxExtraOcclusionPlanes][4]; // normal and distance: inside where n.p + d > 0
    float position[3];
    int32_t extraPlaneCount;
    int32_t depthConvention;
};

struct alignas(16) OcclusionView
{
    float matrix[16];
    float planes[kMaxOcclusionViewPlanes][4];
    float testPlanes[kMaxOcclusionViewPlanes][4];
    float cornerSelectors[kMaxOcclusionViewPlanes][4];
    float transposedRows[4][4];
    float position[3];
    int32_t planeCount;
    int32_t depthConvention;
};

// Identity matrix, no extra planes, position at the origin, depth convention 0.
void InitOcclusionCamera(OcclusionCamera* camera);
// Copies count planes (at most 16; more are ignored) as the planes beyond the frustum.
void SetOcclusionCameraPlanes(OcclusionCamera* camera, const float (*planes)[4], int count);
// Layout flag 0: the 16 floats are transposed as they are copied (a column-major matrix becomes the
// runtime's row-major one). Depth convention 1: the third row becomes half the sum of the third and
// fourth (a clip depth from -w to w is brought to 0 to w).
void SetOcclusionCamera(OcclusionCamera* camera, const float matrix[16], const float position[3],
                        int depthConvention, int layoutFlag);
void BuildOcclusionView(OcclusionView* view, const OcclusionCamera* camera);

// Whether the box (minimum and maximum, x, y, z; w taken as 1) is at least partly inside every plane of
// the view; a box whose nearest corner lies exactly on a plane is not.
bool TestBoxAgainstPlanes(const OcclusionView* view, const float minimum[3], const float maximum[3]);

// The inverse of a row-major 4 x 4 matrix (result may be the matrix itself). An affine matrix (last row
// exactly 0, 0, 0, 1) inverts its 3 x 3 part and maps its translation through it; a singular matrix is
// not detected.
void InvertMatrix4(float result[16], const float matrix[16]);
