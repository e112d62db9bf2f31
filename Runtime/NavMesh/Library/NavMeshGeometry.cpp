/*
 * Answers geometric questions about triangles, convex polygons and edges for the mesh and its
 * queries. Polygon loops walk i with j as the vertex before it, so the first edge handled is the
 * closing one, from the last vertex to vertex 0. The convex containment test and the segment clip
 * expect the same winding: NavTriArea2D(edge start, edge end, inner point) must not be negative.
 * Nothing is kept between calls, and results go to the caller's variables and arrays.
 */
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"

namespace
{
float NavDot2D(const float* u, const float* v)
{
    return u[0] * v[0] + u[2] * v[2];
}

// Finds the range poly covers along axis. Point 0 seeds both ends, so count must be at least 1.
void NavProjectPoly(const float* axis, const float* poly, int count, float& rmin, float& rmax)
{
    rmin = rmax = NavDot2D(axis, &poly[0]);
    for (int i = 1; i < count; i++)
    {
        const float d = NavDot2D(axis, &poly[i * 3]);
        rmin = std::fmin(rmin, d);
        rmax = std::fmax(rmax, d);
    }
}

// Tries only the edge normals of A as separating axes, so a full test needs a second call with the
// polygons exchanged.
bool NavPolySeparatedByEdgesOf(const float* polyA, int countA, const float* polyB, int countB)
{
    const float kEps = 1e-4f;
    for (int i = 0, j = countA - 1; i < countA; j = i++)
    {
        const float* va = &polyA[j * 3];
        const float* vb = &polyA[i * 3];
        // The edge turned by a quarter in x/z. It is not normalised, so the projections grow with
        // the edge length while kEps stays fixed.
        const float n[3] = {vb[2] - va[2], 0, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        NavProjectPoly(n, polyA, countA, amin, amax);
        NavProjectPoly(n, polyB, countB, bmin, bmax);
        // Ranges that merely meet count as separated: with A over 0..2 and B over 2..4, bmin 2 is
        // above 2 - kEps.
        if (bmax < amin + kEps || bmin > amax - kEps)
            return true;
    }
    return false;
}
} // namespace

// Finds which feature of the triangle is nearest in 3D: a corner, an edge or the inside. Each test
// relies on the earlier ones having failed, so their order matters.
void NavClosestPointOnTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    NavVSub(ab, b, a);
    NavVSub(ac, c, a);
    NavVSub(ap, p, a);
    auto dot = [](const float* u, const float* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return NavVCopy(closest, a);
    float bp[3];
    NavVSub(bp, p, b);
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return NavVCopy(closest, b);
    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the quotient is p's projection onto it. For a =
    // (0,0,0), b = (4,0,0), p = (1,0,-1), it is 4 / 16 = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return NavVLerp(closest, a, b, d1 / (d1 - d3));
    float cp[3];
    NavVSub(cp, p, c);
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return NavVCopy(closest, c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return NavVLerp(closest, a, c, d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return NavVLerp(closest, b, c, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are now the unscaled weights of a, b and c. With c = (0,0,4) and p = (1,5,1)
    // they are 128, 64 and 64, so v = w = 0.25 and the result is (1,0,1).
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom, w = vc * denom;
    for (int k = 0; k < 3; k++)
        closest[k] = a[k] + ab[k] * v + ac[k] * w;
}

float NavDistancePtSegSqr2D(const float* p, const float* a, const float* b, float& t)
{
    const float pqx = b[0] - a[0], pqz = b[2] - a[2];
    const float d = pqx * pqx + pqz * pqz;
    // A segment of zero length in x/z takes t = 0, which measures the distance to a and avoids
    // dividing by zero.
    t = d > 0 ? NavClamp((pqx * (p[0] - a[0]) + pqz * (p[2] - a[2])) / d, 0.0f, 1.0f) : 0.0f;
    const float dx = a[0] + t * pqx - p[0], dz = a[2] + t * pqz - p[2];
    return dx * dx + dz * dz;
}

// Solves for p's weights in x/z, u for c and v for b, then blends the corner heights with them.
// p's own y plays no part, and height is left unset on false.
bool NavClosestHeightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& height)
{
    float v0[3], v1[3], v2[3];
    NavVSub(v0, c, a);
    NavVSub(v1, b, a);
    NavVSub(v2, p, a);
    const float dot00 = NavDot2D(v0, v0), dot01 = NavDot2D(v0, v1), dot02 = NavDot2D(v0, v2);
    const float dot11 = NavDot2D(v1, v1), dot12 = NavDot2D(v1, v2);
    const float denom = dot00 * dot11 - dot01 * dot01;
    // The triangle has no area in x/z, for example because it is vertical, so no single height
    // exists.
    if (denom == 0.0f)
        return false;
    const float inv = 1.0f / denom;
    const float u = (dot11 * dot02 - dot01 * dot12) * inv;
    const float v = (dot00 * dot12 - dot01 * dot02) * inv;
    const float kEps = 1e-4f;
    // The tolerance keeps a point on an edge shared by two triangles from being missed by both
    // through rounding.
    if (u >= -kEps && v >= -kEps && (u + v) <= 1 + kEps)
    {
        height = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

bool NavPointInConvexPolygon2D(const float* p, const float* verts, int count)
{
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The comparison is strict, so points exactly on an edge count as inside. With the
        // opposite winding, inner points would be rejected.
        if ((p[2] - vj[2]) * (vi[0] - vj[0]) > (vi[2] - vj[2]) * (p[0] - vj[0]))
            return false;
    }
    return true;
}

bool NavDistancePtPolyEdgesSqr(const float* p, const float* verts, int count, float* edgeDist, float* edgeT)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Treating one end as strictly above p and the other as not counts a crossing at a vertex
        // once and keeps the divisor from being zero.
        if (((vi[2] > p[2]) != (vj[2] > p[2])) &&
            (p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        edgeDist[j] = NavDistancePtSegSqr2D(p, vj, vi, edgeT[j]);
    }
    return inside;
}

// Clips p0–p1 against each edge line, raising tmin where it enters and lowering tmax where it
// leaves. Crossing a square of side 2 from x = -1 to x = 3 gives tmin 0.25 and tmax 0.75. segMin
// or segMax stays -1 when that end of the segment was not clipped.
bool NavIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int count, float& tmin,
                               float& tmax, int& segMin, int& segMax)
{
    const float kEps = 1e-8f;
    tmin = 0;
    tmax = 1;
    segMin = segMax = -1;
    float dir[3];
    NavVSub(dir, p1, p0);
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        float edge[3], diff[3];
        NavVSub(edge, &verts[i * 3], &verts[j * 3]);
        NavVSub(diff, p0, &verts[j * 3]);
        const float n = edge[2] * diff[0] - edge[0] * diff[2];
        const float d = edge[0] * dir[2] - dir[0] * edge[2];
        // The segment runs parallel to this edge, so the edge cannot clip it; it can only rule it
        // out when p0 lies on the outer side.
        if (std::fabs(d) < kEps)
        {
            if (n < 0)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
            }
        }
        else if (t < tmax)
        {
            tmax = t;
            segMax = j;
        }
        if (tmin > tmax)
            return false;
    }
    return true;
}

bool NavOverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB)
{
    // NavProjectPoly reads point 0, so empty polygons must be turned away here.
    if (countA == 0 || countB == 0)
        return false;
    return !NavPolySeparatedByEdgesOf(polyA, countA, polyB, countB) &&
           !NavPolySeparatedByEdgesOf(polyB, countB, polyA, countA);
}

bool NavOverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px,
                     float py)
{
    const float minx = std::fmax(amin[0] + px, bmin[0] + px);
    const float maxx = std::fmin(amax[0] - px, bmax[0] - px);
    // With px above 0 this also ends the call for a slab of zero width, before its slope would
    // divide by zero.
    if (minx > maxx)
        return false;
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float aminy = ad * minx + ak, amaxy = ad * maxx + ak;
    const float bminy = bd * minx + bk, bmaxy = bd * maxx + bk;
    const float dmin = bminy - aminy, dmax = bmaxy - amaxy;
    // The height difference changes sign between the two ends, so the edges cross.
    if (dmin * dmax < 0)
        return true;
    // Compared squared: a gap of up to 2 × py at either end is accepted, so py = 0.5 allows a gap
    // of 1.
    const float thr = (py * 2) * (py * 2);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}
