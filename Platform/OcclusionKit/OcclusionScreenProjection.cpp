/*
 * Takes world-space boxes and portal quads through the view's matrix into clip space and reduces
 * them to cell rectangles on the 128-cell grid or to a single depth bound. An entry point
 * transforms its corners first, then tests them against the clip planes and merges what each
 * corner contributes into a minimum and a maximum. The functions that can reject a shape work on a
 * local rectangle and write the caller's only on success. Nothing is kept between calls, but the
 * view must have been built beforehand.
 */
#include "Platform/OcclusionKit/OcclusionScreenProjection.h"

#include "Platform/OcclusionKit/OcclusionVectorForm.h"

#include <cmath>
#include <xmmintrin.h>

namespace
{
struct ClipPoint
{
    float x, y, z, w;
};

// A point in clip space: each clip coordinate is ((x r0 + y r1) + z r2) + r3.
ClipPoint TransformPointScalar(const OcclusionView* view, float x, float y, float z)
{
    // Row i of transposedRows is column i of the matrix, so each lane gathers one clip coordinate
    // and r[3] is the translation.
    const float(*r)[4] = view->transposedRows;
    float c[4];
    for (int lane = 0; lane < 4; ++lane)
        c[lane] = x * r[0][lane] + y * r[1][lane] + z * r[2][lane] + r[3][lane];
    return {c[0], c[1], c[2], c[3]};
}

// The same point, its four clip coordinates a vector, in the same order of operations.
ClipPoint TransformPointVector(const OcclusionView* view, float x, float y, float z)
{
    const __m128 r0 = _mm_loadu_ps(view->transposedRows[0]), r1 = _mm_loadu_ps(view->transposedRows[1]);
    const __m128 r2 = _mm_loadu_ps(view->transposedRows[2]), r3 = _mm_loadu_ps(view->transposedRows[3]);
    // Float addition is not associative: regrouping these sums could change the last bits and
    // break the exact agreement with the scalar form.
    const __m128 c = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), r0), _mm_mul_ps(_mm_set1_ps(y), r1)),
                                           _mm_mul_ps(_mm_set1_ps(z), r2)),
                                r3);
    float lanes[4];
    _mm_storeu_ps(lanes, c);
    return {lanes[0], lanes[1], lanes[2], lanes[3]};
}

// The form is passed in, so that it is chosen once per shape and the corners of one shape cannot
// mix forms.
ClipPoint TransformPoint(const OcclusionView* view, const float point[3], bool vectorForm)
{
    return vectorForm ? TransformPointVector(view, point[0], point[1], point[2])
                      : TransformPointScalar(view, point[0], point[1], point[2]);
}

// The eight corners in clip space: lanes (min x, min y), (max x, min y), (min x, max y), (max x, max y),
// first at the minimum z, then at the maximum z.
void TransformCorners(const OcclusionView* view, const float minimum[3], const float maximum[3], ClipPoint out[8])
{
    const bool vectorForm = UseOcclusionVectorForm();
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of the index choose the maximum on x, y and z: corner 5 takes maximum x,
        // minimum y, maximum z.
        const float point[3] = {(corner & 1) ? maximum[0] : minimum[0], (corner & 2) ? maximum[1] : minimum[1],
                                (corner & 4) ? maximum[2] : minimum[2]};
        out[corner] = TransformPoint(view, point, vectorForm);
    }
}

// Maps -1 to 0 and 1 to 127 after the division by w: clip 1 with w 2 gives 0.5 x 63.5 + 63.5 =
// 95.25, cell 95. A negative w mirrors the point, so callers must not use the result for a corner
// behind the eye.
float GridCoordinate(float clip, float w)
{
    const float reciprocal = w == 0.0f ? 1.0f : 1.0f / w;
    return (clip * reciprocal) * 63.5f + 63.5f;
}

// Truncation toward zero, saturated to the 32-bit range (NaN becomes the smallest value).
int32_t TruncateSaturated(float value)
{
    // Negated because comparisons with NaN are false; this way NaN is caught before the cast,
    // which is undefined for it.
    if (!(value > -2147483648.0f))
        return INT32_MIN;
    // INT32_MAX has no exact float; 2147483648 is the first float above it, hence the inclusive
    // comparison.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(value);
}

// The half-open candidates of a corner on one axis: inside is "not beyond the low plane", high "not
// beyond the high plane".
void HalfOpenCandidates(bool low, bool high, float grid, int32_t& minimum, int32_t& maximum)
{
    const int32_t cell = TruncateSaturated(grid);
    // Inside both planes, grid 95.25 gives 95 and 96. Beyond only the low plane both candidates
    // are 0, beyond only the high plane both are 128. Failing both tests is possible only with a
    // negative w, and then the corner opens the whole axis, 0 to 128.
    const int32_t lowCandidate = !low ? 0 : high ? cell : kOcclusionScreenSize;
    const int32_t highCandidate = !high ? kOcclusionScreenSize : low ? cell + 1 : 0;
    minimum = lowCandidate < minimum ? lowCandidate : minimum;
    maximum = highCandidate > maximum ? highCandidate : maximum;
}

// The clip flags of a point, one nibble each: left, right, bottom, top, near, far.
uint32_t ClipCode(const ClipPoint& c, bool nearPassed)
{
    // A nibble is full when the point is on the inner side of that plane, planes included. ORed
    // over several points, a nibble stays empty only if no point passes that plane.
    return (c.x + c.w >= 0.0f ? 0x00000Fu : 0u) | (c.x <= c.w ? 0x0000F0u : 0u) | (c.y + c.w >= 0.0f ? 0x000F00u : 0u) |
           (c.y <= c.w ? 0x00F000u : 0u) | (nearPassed ? 0x0F0000u : 0u) | (c.z <= c.w ? 0xF00000u : 0u);
}

// The inclusive candidates of a corner on one axis (limit 127).
void InclusiveCandidates(bool low, bool high, float grid, int32_t& minimum, int32_t& maximum)
{
    const int32_t cell = TruncateSaturated(grid);
    // The same four cases as the half-open form, but the end is the last cell itself: beyond the
    // high plane gives 127 and 127, failing both tests gives 0 and 127.
    const int32_t lowCandidate = !low ? 0 : high ? cell : kOcclusionScreenSize - 1;
    const int32_t highCandidate = !high ? kOcclusionScreenSize - 1 : low ? cell : 0;
    minimum = lowCandidate < minimum ? lowCandidate : minimum;
    maximum = highCandidate > maximum ? highCandidate : maximum;
}

// The inclusive rectangle of the points, or 0 when a clip flag is missing from every point.
int InclusiveRect(const ClipPoint* points, int count, bool portal, ScreenRect* rect)
{
    uint32_t code = 0;
    for (int i = 0; i < count; ++i)
        code |= ClipCode(points[i], portal ? points[i].w >= 0.0f : points[i].z >= 0.0f);
    // Points all outside one plane are a sure miss. Points outside different planes still pass, so
    // a shape near an edge of the volume can be accepted without touching it.
    if (code != 0xFFFFFFu)
        return 0;
    // Starts reversed, so that the first point replaces all four values.
    ScreenRect out = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i)
    {
        const ClipPoint& c = points[i];
        InclusiveCandidates(c.x + c.w >= 0.0f, c.x <= c.w, GridCoordinate(c.x, c.w), out.x0, out.x1);
        InclusiveCandidates(c.y + c.w >= 0.0f, c.y <= c.w, GridCoordinate(c.y, c.w), out.y0, out.y1);
    }
    *rect = out;
    return 1;
}
} // namespace

int ProjectBoxToScreenRect(const OcclusionView* view, ScreenRect* rect, const float minimum[3], const float maximum[3])
{
    ClipPoint corners[8];
    TransformCorners(view, minimum, maximum, corners);
    ScreenRect candidate;
    if (!InclusiveRect(corners, 8, false, &candidate))
        return 0;
    // The extra planes: the box's farthest corner along the plane decides; lying on the plane passes.
    for (int plane = 6; plane < view->planeCount; ++plane)
    {
        // The first six planes are the clip planes, which the clip codes have already covered;
        // only the camera's extra ones are left.
        const float* p = view->testPlanes[plane];
        float distance = p[3];
        // Taking the maximum where the component is positive and the minimum elsewhere gives the
        // largest distance in the box. For plane (1, -1, 0, -2) and a box from 0 to 1 that is -2 +
        // 1 - 0 = -1, so the whole box is outside.
        for (int k = 0; k < 3; ++k)
            distance += p[k] * (p[k] > 0.0f ? maximum[k] : minimum[k]);
        if (distance < 0.0f)
            return 0;
    }
    *rect = candidate;
    return 1;
}

int ProjectPortalToScreenRect(const OcclusionView* view, ScreenRect* rect, float* depth, const uint32_t record[4],
                              const float frameMinimum[3], const float frameMaximum[3])
{
    // The top two bits name the axis the quad is perpendicular to; the value 3 is taken as 2,
    // which keeps the index inside the three-element arrays.
    const uint32_t code = record[0] >> 30;
    const int axis = code > 2 ? 2 : int(code);
    // The other two axes in cyclic order: axis 1 gives s = 2 and t = 0.
    const int s = (axis + 1) % 3, t = (axis + 2) % 3;
    const uint32_t plane = record[1] & 0xFFFF;
    const uint32_t sValues[2] = {record[2] >> 16, record[2] & 0xFFFF}, tValues[2] = {record[3] >> 16, record[3] & 0xFFFF};
    const int pairs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const bool vectorForm = UseOcclusionVectorForm();
    ClipPoint corners[4];
    float sum = 0.0f;
    for (int corner = 0; corner < 4; ++corner)
    {
        uint32_t units[3];
        units[axis] = plane;
        units[s] = sValues[pairs[corner][0]];
        units[t] = tValues[pairs[corner][1]];
        float point[3];
        // Unit 0 lands on the frame's minimum and 65535 on its maximum, up to rounding.
        for (int k = 0; k < 3; ++k)
            point[k] = frameMinimum[k] + (frameMaximum[k] - frameMinimum[k]) * (1.0f / 65535.0f) * float(units[k]);
        corners[corner] = TransformPoint(view, point, vectorForm);
        // A sum, not an average: four corners with w 5 give a depth of 20.
        sum += corners[corner].w;
    }
    // Rejection leaves both the rectangle and the depth as the caller had them.
    ScreenRect candidate;
    if (!InclusiveRect(corners, 4, true, &candidate))
        return 0;
    *rect = candidate;
    *depth = sum > 0.0f ? sum : 0.0f;
    return 1;
}

float GetBoxNearestDepth(const OcclusionView* view, const float minimum[3], const float maximum[3])
{
    ClipPoint corners[8];
    TransformCorners(view, minimum, maximum, corners);
    // Clip z is used without dividing by w. It is linear in the point, so its extremes over the
    // box lie at corners.
    float nearest = corners[0].z;
    for (const ClipPoint& corner : corners)
        nearest = corner.z < nearest ? corner.z : nearest;
    return nearest < 0.0f ? 0.0f : nearest;
}

float GetBoxFarthestDepth(const OcclusionView* view, const float minimum[3], const float maximum[3])
{
    ClipPoint corners[8];
    TransformCorners(view, minimum, maximum, corners);
    float farthest = corners[0].z;
    for (const ClipPoint& corner : corners)
        farthest = corner.z > farthest ? corner.z : farthest;
    return farthest < 0.0f ? 0.0f : farthest;
}

int ProjectBoxToDepthTestRect(const OcclusionView* view, ScreenRect* rect, const float minimum[3],
                              const float maximum[3])
{
    ClipPoint corners[8];
    TransformCorners(view, minimum, maximum, corners);
    // One corner with negative w is enough to leave the plain projection, because dividing by that
    // w would put the corner on the wrong side of the screen.
    bool behind = false;
    for (const ClipPoint& corner : corners)
        behind = behind || corner.w < 0.0f;
    if (!behind)
    {
        // The high end adds half a cell plus one for the half-open end: a range of 10.2 to 12.7
        // becomes 9.7 and 14.2, so cells 9 to 13 with an end of 14. fmin and fmax pass over a NaN
        // coordinate.
        float lowX = INFINITY, lowY = INFINITY, highX = -INFINITY, highY = -INFINITY;
        for (const ClipPoint& corner : corners)
        {
            const float gx = GridCoordinate(corner.x, corner.w), gy = GridCoordinate(corner.y, corner.w);
            lowX = std::fmin(lowX, gx);
            lowY = std::fmin(lowY, gy);
            highX = std::fmax(highX, gx);
            highY = std::fmax(highY, gy);
        }
        *rect = {TruncateSaturated(lowX - 0.5f), TruncateSaturated(lowY - 0.5f), TruncateSaturated(highX + 1.5f),
                 TruncateSaturated(highY + 1.5f)};
        return 1;
    }
    *rect = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const ClipPoint& corner : corners)
    {
        HalfOpenCandidates(corner.x + corner.w >= 0.0f, corner.x <= corner.w, GridCoordinate(corner.x, corner.w),
                           rect->x0, rect->x1);
        HalfOpenCandidates(corner.y + corner.w >= 0.0f, corner.y <= corner.w, GridCoordinate(corner.y, corner.w),
                           rect->y0, rect->y1);
    }
    return 2;
}
