#pragma once
// Small vector and polygon routines shared by the mesh and its queries. Points are 3 floats, y up;
// "2D" means the x/z plane. Polygons are arrays of count points.

#include <cmath>

inline bool NavVIsFinite(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
inline void NavVCopy(float* dest, const float* v)
{
    dest[0] = v[0];
    dest[1] = v[1];
    dest[2] = v[2];
}
inline void NavVSub(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] - b[0];
    dest[1] = a[1] - b[1];
    dest[2] = a[2] - b[2];
}
// dest = a + (b − a) × t
inline void NavVLerp(float* dest, const float* a, const float* b, float t)
{
    dest[0] = a[0] + (b[0] - a[0]) * t;
    dest[1] = a[1] + (b[1] - a[1]) * t;
    dest[2] = a[2] + (b[2] - a[2]) * t;
}
inline void NavVMin(float* v, const float* w)
{
    v[0] = std::fmin(v[0], w[0]);
    v[1] = std::fmin(v[1], w[1]);
    v[2] = std::fmin(v[2], w[2]);
}
inline void NavVMax(float* v, const float* w)
{
    v[0] = std::fmax(v[0], w[0]);
    v[1] = std::fmax(v[1], w[1]);
    v[2] = std::fmax(v[2], w[2]);
}
inline float NavVDistSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float NavVDist(const float* a, const float* b)
{
    return std::sqrt(NavVDistSqr(a, b));
}
inline float NavVDist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
inline float NavVDist2D(const float* a, const float* b)
{
    return std::sqrt(NavVDist2DSqr(a, b));
}
// Points closer than 1/16384 count as the same.
inline bool NavVEqual(const float* a, const float* b)
{
    const float kThreshold = 1.0f / 16384.0f;
    return NavVDistSqr(a, b) < kThreshold * kThreshold;
}
inline float NavClamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// Twice the signed 2D area of (a, b, c).
inline float NavTriArea2D(const float* a, const float* b, const float* c)
{
    const float abx = b[0] - a[0], abz = b[2] - a[2];
    const float acx = c[0] - a[0], acz = c[2] - a[2];
    return acx * abz - abx * acz;
}

void NavClosestPointOnTriangle(float* closest, const float* p, const float* a, const float* b,
                               const float* c);
// Squared 2D distance from p to segment a–b; t is the clamped projection parameter.
float NavDistancePtSegSqr2D(const float* p, const float* a, const float* b, float& t);
bool NavClosestHeightOnTriangle(const float* p, const float* a, const float* b, const float* c,
                                float& height);
bool NavPointInConvexPolygon2D(const float* p, const float* verts, int count);
// Even-odd containment, with per-edge squared distances and parameters stored under the edge's
// first vertex.
bool NavDistancePtPolyEdgesSqr(const float* p, const float* verts, int count, float* edgeDist, float* edgeT);
bool NavIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int count, float& tmin,
                               float& tmax, int& segMin, int& segMax);
// True when the polygons' interiors overlap in 2D (polygons touching along an edge do not).
bool NavOverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB);
// Whether two edge slabs (u, y pairs, ordered by u) overlap within px along u and py in height.
bool NavOverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px,
                     float py);
