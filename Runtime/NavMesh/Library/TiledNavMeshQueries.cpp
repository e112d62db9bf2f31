// Per-tile polygon queries used by linking and by the queries: polygons in a box, the nearest
// polygon of a tile and the closest point on one polygon.
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/NavMeshTileQueries.h"

#include <cfloat>

namespace
{
// Boxes that merely touch count as overlapping, because all comparisons are inclusive.
bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[1] <= bmax[1] && amax[1] >= bmin[1] &&
           amin[2] <= bmax[2] && amax[2] >= bmin[2];
}

// Truncation toward zero, kept inside the 16-bit range so a tile's odd factor cannot overflow it.
UInt16 TruncateToQuantCoordinate(float v)
{
    // The range is checked before the cast, since converting an out-of-range float is undefined. A
    // value that is not a number fails both comparisons and becomes 0.
    return v >= 65535.0f ? UInt16(65535) : (v >= 0.0f ? UInt16(v) : UInt16(0));
}
} // namespace

void QuantizeNavMeshQueryBox(const NavMeshTileHeader& header, const float* qmin, const float* qmax,
                             UInt16* bmin, UInt16* bmax)
{
    for (int k = 0; k < 3; k++)
    {
        // A box outside the tile is clamped to its border, so it can still match nodes lying
        // there.
        const float lo = NavClamp(qmin[k], header.bmin[k], header.bmax[k]) - header.bmin[k];
        const float hi = NavClamp(qmax[k], header.bmin[k], header.bmax[k]) - header.bmin[k];
        // The low end is rounded down to an even number and the high end up to an odd one, so the
        // box does not shrink. With 15 quantised units at both ends, low becomes 14 and high,
        // after the added 1, becomes 17.
        bmin[k] = UInt16(TruncateToQuantCoordinate(header.bvQuantFactor * lo) & 0xfffe);
        bmax[k] = UInt16(TruncateToQuantCoordinate(header.bvQuantFactor * hi + 1) | 1);
    }
}

// The box comes from the polygon's own vertices; heights of the detail mesh play no part.
bool GroundPolyOverlapsBox(const NavMeshTile* tile, const NavMeshPoly* poly, const float* qmin,
                           const float* qmax)
{
    // A polygon without vertices has no box; its first index slot is not checked and may be stale.
    if (poly->vertCount == 0)
        return false;
    float bmin[3], bmax[3];
    NavVCopy(bmin, NavMeshPolyVertex(tile, poly, 0));
    NavVCopy(bmax, bmin);
    for (int j = 1; j < poly->vertCount; j++)
    {
        NavVMin(bmin, NavMeshPolyVertex(tile, poly, j));
        NavVMax(bmax, NavMeshPolyVertex(tile, poly, j));
    }
    return OverlapBounds(qmin, qmax, bmin, bmax);
}

// Uses the tree when the tile has one and otherwise scans all polygons. The tree is searched with
// the quantised box, the scan with exact floats, so the two can differ near the edges of the box.
// A result equal to max may mean that more polygons matched.
int TiledNavMesh::QueryTilePolys(const NavMeshTile* tile, const float* qmin, const float* qmax,
                                 PolyRef* polys, int max) const
{
    const PolyRef base = GetPolyRefBase(tile);
    if (tile->bvTree != nullptr)
    {
        UInt16 bmin[3], bmax[3];
        QuantizeNavMeshQueryBox(*tile->header, qmin, qmax, bmin, bmax);
        int n = 0;
        WalkNavMeshTree(tile, bmin, bmax,
                        [&](int polyIndex)
                        {
                            if (n < max)
                                polys[n++] = base | PolyRef(polyIndex);
                            // The answer stays true when the buffer is full; further hits are
                            // simply not stored.
                            return true;
                        });
        return n;
    }
    int n = 0;
    for (int i = 0; i < tile->header->polyCount; i++)
    {
        const NavMeshPoly* poly = &tile->polys[i];
        if (poly->GetType() == kNavMeshPolyTypeOffMesh || !GroundPolyOverlapsBox(tile, poly, qmin, qmax))
            continue;
        if (n < max)
            polys[n++] = base | PolyRef(i);
    }
    return n;
}

// Returns 0 and leaves nearest untouched when nothing is found. The box only selects candidates,
// 128 at most, and the closest point may lie outside it, which is why the linking code checks the
// distance again.
PolyRef TiledNavMesh::FindNearestTilePoly(const NavMeshTile* tile, const float* center, const float* extents,
                                          float* nearest) const
{
    const float qmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float qmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    PolyRef polys[128];
    const int count = QueryTilePolys(tile, qmin, qmax, polys, 128);
    PolyRef best = 0;
    float bestDist = FLT_MAX;
    for (int i = 0; i < count; i++)
    {
        float closest[3];
        ClosestPointOnTilePoly(tile, GetPolyIndex(polys[i]), center, closest);
        const float d = NavVDistSqr(center, closest);
        // On a tie the earlier polygon wins. A polygon with fewer than three vertices returns
        // FLT_MAX coordinates, whose squared distance overflows to infinity and never passes this
        // test.
        if (d < bestDist)
        {
            if (nearest != nullptr)
                NavVCopy(nearest, closest);
            bestDist = d;
            best = polys[i];
        }
    }
    return best;
}

// Splits the polygon into a fan around vertex 0 and keeps the closest point over its triangles;
// five vertices give (0,1,2), (0,2,3) and (0,3,4). Heights come from these flat triangles, not
// from the detail mesh.
void TiledNavMesh::ClosestPointOnTilePoly(const NavMeshTile* tile, unsigned polyIndex, const float* pos,
                                          float* closest) const
{
    const NavMeshPoly* poly = &tile->polys[polyIndex];
    closest[0] = closest[1] = closest[2] = FLT_MAX;
    float bestDist = FLT_MAX;
    for (int i = 2; i < poly->vertCount; i++)
    {
        float point[3];
        NavClosestPointOnTriangle(point, pos, NavMeshPolyVertex(tile, poly, 0),
                                  NavMeshPolyVertex(tile, poly, i - 1), NavMeshPolyVertex(tile, poly, i));
        const float d = NavVDistSqr(pos, point);
        if (d < bestDist)
        {
            bestDist = d;
            NavVCopy(closest, point);
        }
    }
}
