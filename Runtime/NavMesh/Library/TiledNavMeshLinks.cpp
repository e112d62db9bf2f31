// Linking a tile: its internal edges, its off-mesh connection ends, and the portals and
// connections shared with the tiles of its own and the eight neighbouring cells.
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/TiledNavMesh.h"

#include <cfloat>

namespace
{
// The coordinate that stays fixed along a border of the given side.
float SlabCoordinate(const float* v, int side)
{
    // Borders on sides 0 and 4 keep x fixed, those on sides 2 and 6 keep z fixed. For other sides
    // both edges yield 0, so the position test in FindPortalPolys passes without telling them
    // apart.
    if (side == 0 || side == 4)
        return v[0];
    if (side == 2 || side == 6)
        return v[2];
    return 0;
}

// The edge reduced to (coordinate along the border, height), ordered along the border.
void CalcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    const int axis = (side == 0 || side == 4) ? 2 : ((side == 2 || side == 6) ? 0 : -1);
    if (axis < 0)
    {
        bmin[0] = bmin[1] = bmax[0] = bmax[1] = 0;
        return;
    }
    // The two edges of a portal may run in opposite directions, so both are put in rising order
    // before they are compared. Each height stays with its own end: on side 0, an edge from y 2, z
    // 9 to y 1, z 3 gives bmin (3, 1) and bmax (9, 2).
    const bool aFirst = va[axis] < vb[axis];
    const float* lo = aFirst ? va : vb;
    const float* hi = aFirst ? vb : va;
    bmin[0] = lo[axis];
    bmin[1] = lo[1];
    bmax[0] = hi[axis];
    bmax[1] = hi[1];
}

// A degenerate edge divides 0 by 0: a position that is not a number is the edge's start, never a
// float-to-byte conversion out of range.
UInt8 PortalByte(float t)
{
    // The cast truncates: 0.5 becomes 127, and 1 or more becomes 255.
    return t > 0.0f ? UInt8(NavClamp(t, 0.0f, 1.0f) * 255.0f) : 0;
}
} // namespace

// Moves a record from the tile's free list to the front of the polygon's list. When the free list
// is empty the link is silently dropped, so the polygon is merely not joined there.
void TiledNavMesh::AddLink(NavMeshTile* tile, NavMeshPoly* poly, PolyRef target, UInt8 edge, UInt8 side,
                           UInt8 bmin, UInt8 bmax)
{
    const UInt32 index = tile->linksFreeList;
    if (index == UInt32(kNavMeshNullLink))
        return;
    NavMeshLink& link = tile->links[index];
    // The free list has to advance before link.next is reused for the polygon's list below.
    tile->linksFreeList = link.next;
    link.ref = target;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = poly->firstLink;
    poly->firstLink = index;
}

// Resets firstLink of each polygon, off-mesh ones included, so it has to run before the other
// linking steps write to this tile; links added earlier would drop out of their lists.
void TiledNavMesh::ConnectInternalLinks(NavMeshTile* tile)
{
    const PolyRef base = GetPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; i++)
    {
        NavMeshPoly* poly = &tile->polys[i];
        poly->firstLink = UInt32(kNavMeshNullLink);
        if (poly->GetType() == kNavMeshPolyTypeOffMesh)
            continue;
        // AddLink puts new links in front, so counting down leaves the internal links in rising
        // edge order.
        for (int j = poly->vertCount - 1; j >= 0; j--)
        {
            // An inner neighbour is stored as its index plus one, which leaves 0 for no neighbour:
            // code 5 leads to polygon 4. Border edges carry the external flag and wait for
            // ConnectExternalLinks.
            const UInt16 code = poly->neis[j];
            if (code == 0 || (code & kNavMeshExternalLink))
                continue;
            AddLink(tile, poly, base | PolyRef(code - 1), UInt8(j), kNavMeshInsideTile, 0, 0);
        }
    }
}

// Joins connection ends to the nearest ground polygon of the same tile. The start is always tried
// here; the end only if the connection stays inside the tile, otherwise
// ConnectExternalOffMeshLinks handles it.
void TiledNavMesh::LinkOffMeshEndpoints(NavMeshTile* tile)
{
    const PolyRef base = GetPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; i++)
    {
        OffMeshConnection* con = &tile->offMeshCons[i];
        NavMeshPoly* poly = &tile->polys[con->poly];
        const float extents[3] = {con->rad, tile->header->walkableClimb, con->rad};
        const int endCount = con->side == kNavMeshInsideTile ? 2 : 1;
        for (int end = 0; end < endCount; end++)
        {
            const float* p = &con->pos[end * 3];
            float nearest[3];
            const PolyRef ref = FindNearestTilePoly(tile, p, extents, nearest);
            // The search box reaches further at its corners than the radius, about 1.41 for a
            // radius of 1, so the horizontal distance is checked again.
            if (ref == 0 || NavVDist2DSqr(p, nearest) > con->rad * con->rad)
                continue;
            // The connection's vertex moves onto the ground point found, while con->pos keeps the
            // authored position.
            NavVCopy(&tile->verts[poly->verts[end] * 3], nearest);
            AddLink(tile, poly, ref, UInt8(end), kNavMeshInsideTile, 0, 0);
            // This is the link from the ground into the connection. At the far end it exists only
            // for bidirectional connections, so a one-way connection can be left there but not
            // entered.
            if (end == 0 || (con->flags & kNavMeshOffMeshBidirectional))
                AddLink(tile, &tile->polys[GetPolyIndex(ref)], base | PolyRef(con->poly), 0xff,
                        kNavMeshInsideTile, 0, 0);
        }
    }
}

// Adds links to tile only; the way back needs a second call with the two tiles swapped. A side of
// -1 accepts border edges of every direction.
void TiledNavMesh::ConnectExternalLinks(NavMeshTile* tile, NavMeshTile* target, int side)
{
    for (int i = 0; i < tile->header->polyCount; i++)
    {
        NavMeshPoly* poly = &tile->polys[i];
        if (poly->GetType() == kNavMeshPolyTypeOffMesh)
            continue;
        for (int j = 0; j < poly->vertCount; j++)
        {
            if (!(poly->neis[j] & kNavMeshExternalLink))
                continue;
            const int dir = poly->neis[j] & 0xff;
            if (side != -1 && dir != side)
                continue;
            const float* va = NavMeshPolyVertex(tile, poly, j);
            const float* vb = NavMeshPolyVertex(tile, poly, (j + 1) % poly->vertCount);
            PolyRef refs[4];
            float intervals[4 * 2];
            // An edge gets at most four neighbours from the target. The search uses the opposite
            // side because the target sees the shared border from the other direction.
            const int count =
                FindPortalPolys(va, vb, target, OppositeNavMeshDirection(dir), refs, intervals, 4);
            for (int k = 0; k < count; k++)
            {
                UInt8 bmin = 0, bmax = 0;
                const int axis = (dir == 0 || dir == 4) ? 2 : ((dir == 2 || dir == 6) ? 0 : -1);
                if (axis >= 0)
                {
                    // Turns the shared stretch into fractions of this edge. For an edge from 0 to
                    // 8 with overlap 2 to 6 they are 0.25 and 0.75, stored as 63 and 191. If the
                    // edge runs from 8 to 0 the fractions come out swapped, hence the ordering
                    // below.
                    const float t0 = (intervals[k * 2] - va[axis]) / (vb[axis] - va[axis]);
                    const float t1 = (intervals[k * 2 + 1] - va[axis]) / (vb[axis] - va[axis]);
                    bmin = PortalByte(t0 < t1 ? t0 : t1);
                    bmax = PortalByte(t0 < t1 ? t1 : t0);
                }
                AddLink(tile, poly, refs[k], UInt8(j), UInt8(dir), bmin, bmax);
            }
        }
    }
}

int TiledNavMesh::FindPortalPolys(const float* va, const float* vb, const NavMeshTile* tile, int side,
                                  PolyRef* polys, float* intervals, int max) const
{
    float amin[2], amax[2];
    CalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = SlabCoordinate(va, side);
    // The whole code is compared, so inner edges and borders of other sides both fail.
    const UInt16 code = UInt16(kNavMeshExternalLink | side);
    const PolyRef base = GetPolyRefBase(tile);
    int n = 0;
    for (int i = 0; i < tile->header->polyCount; i++)
    {
        const NavMeshPoly* poly = &tile->polys[i];
        for (int j = 0; j < poly->vertCount; j++)
        {
            if (poly->neis[j] != code)
                continue;
            const float* vc = NavMeshPolyVertex(tile, poly, j);
            const float* vd = NavMeshPolyVertex(tile, poly, (j + 1) % poly->vertCount);
            if (std::fabs(apos - SlabCoordinate(vc, side)) > 0.01f)
                continue;
            float bmin[2], bmax[2];
            CalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!NavOverlapSlabs(amin, amax, bmin, bmax, 0.01f, tile->header->walkableClimb))
                continue;
            if (n < max)
            {
                // The shared stretch runs from the larger start to the smaller end: 0 to 8 against
                // 6 to 12 gives 6 to 8.
                intervals[n * 2] = std::fmax(amin[0], bmin[0]);
                intervals[n * 2 + 1] = std::fmin(amax[0], bmax[0]);
                polys[n++] = base | PolyRef(i);
            }
            // One matching edge is enough, so a polygon is reported at most once. Matches beyond
            // max are not stored or counted.
            break;
        }
    }
    return n;
}

// Here the connections belong to target and their far ends are looked up in tile. Links may
// therefore be written to both tiles.
void TiledNavMesh::ConnectExternalOffMeshLinks(NavMeshTile* tile, NavMeshTile* target, int side)
{
    // The side is given as seen from tile, but con->side is seen from target, so it has to be
    // reversed before the comparison.
    const UInt8 oppositeSide = side == -1 ? UInt8(kNavMeshInsideTile) : UInt8(OppositeNavMeshDirection(side));
    const PolyRef targetBase = GetPolyRefBase(target);
    for (int i = 0; i < target->header->offMeshConCount; i++)
    {
        OffMeshConnection* con = &target->offMeshCons[i];
        if (con->side != oppositeSide)
            continue;
        NavMeshPoly* poly = &target->polys[con->poly];
        const float extents[3] = {con->rad, target->header->walkableClimb, con->rad};
        const float* p = &con->pos[3];
        float nearest[3];
        const PolyRef ref = FindNearestTilePoly(tile, p, extents, nearest);
        if (ref == 0 || NavVDist2DSqr(p, nearest) > con->rad * con->rad)
            continue;
        // Vertex 1 is the far end; vertex 0 was handled by LinkOffMeshEndpoints.
        NavVCopy(&target->verts[poly->verts[1] * 3], nearest);
        AddLink(target, poly, ref, 1, oppositeSide, 0, 0);
        if (con->flags & kNavMeshOffMeshBidirectional)
            AddLink(tile, &tile->polys[GetPolyIndex(ref)], targetBase | PolyRef(con->poly), 0xff, UInt8(side),
                    0, 0);
    }
}
