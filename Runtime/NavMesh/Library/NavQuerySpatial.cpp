// NavQuery: polygons in a box, nearest polygon, closest points and heights.
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/NavMeshTileQueries.h"
#include "Runtime/NavMesh/Library/NavQuery.h"

#include <cfloat>

namespace
{
// Answers position queries on the mesh: which polygons touch a box, which of them is nearest, and
// where a point lands on a polygon. The nearest search collects candidates tile by tile, moves the
// centre onto each one and keeps the shortest distance. Landing on a ground polygon takes two
// steps: the point is first brought onto the outline in the ground plane, then its height is
// looked up there. Overloads that take only a ref check it and pass the tile and polygon on; the
// others rely on that check having been made.
enum
{
    // Size of the stack buffer in the nearest search; in a box that holds more polygons, only the
    // first 128 collected are compared.
    kNearestPolygonCandidates = 128
};
} // namespace

int NavQuery::CollectPolygonsInTile(const NavMeshTile* tile, const float* qmin, const float* qmax,
                                    const LayerFilter& filter, PolyRef* polys, int max) const
{
    const PolyRef base = m_Mesh->GetPolyRefBase(tile);
    int n = 0;
    // The two paths test differently: with a tree, quantized boxes and PassFilter decide; without
    // one, each polygon is checked against the box itself with PassFlags, and off-mesh connections
    // are skipped.
    if (tile->bvTree != nullptr)
    {
        UInt16 bmin[3], bmax[3];
        QuantizeNavMeshQueryBox(*tile->header, qmin, qmax, bmin, bmax);
        WalkNavMeshTree(tile, bmin, bmax,
                        [&](int polyIndex)
                        {
                            // Matches past max are dropped without a sign here; the caller sees a
                            // full buffer from the count.
                            if (filter.PassFilter(&tile->polys[polyIndex]) && n < max)
                                polys[n++] = base | PolyRef(polyIndex);
                            return true;
                        });
        return n;
    }
    for (int i = 0; i < tile->header->polyCount; i++)
    {
        const NavMeshPoly* poly = &tile->polys[i];
        if (poly->GetType() == kNavMeshPolyTypeOffMesh || !filter.PassFlags(poly) ||
            !GroundPolyOverlapsBox(tile, poly, qmin, qmax))
            continue;
        if (n < max)
            polys[n++] = base | PolyRef(i);
    }
    return n;
}

NavMeshStatus NavQuery::CollectPolygons(const float* center, const float* halfExtents,
                                        const LayerFilter& filter, PolyRef* polys, int* count, int max) const
{
    const float qmin[3] = {center[0] - halfExtents[0], center[1] - halfExtents[1],
                           center[2] - halfExtents[2]};
    const float qmax[3] = {center[0] + halfExtents[0], center[1] + halfExtents[1],
                           center[2] + halfExtents[2]};
    int minx, miny, maxx, maxy;
    m_Mesh->CalcTileLoc(qmin, &minx, &miny);
    m_Mesh->CalcTileLoc(qmax, &maxx, &maxy);
    int n = 0;
    *count = 0;
    // A negative extent (or a negative stored tile size) gives an empty range on one axis: no cell,
    // however long the other axis.
    if (maxx < minx || maxy < miny)
        return kNavMeshSuccess;
    // Collects from one tile; true once the output is full.
    auto collectFrom = [&](const NavMeshTile* tile)
    {
        // Each tile writes behind the polygons already collected and gets only the room left, so n
        // cannot pass max.
        n += CollectPolygonsInTile(tile, qmin, qmax, filter, polys + n, max - n);
        return n >= max;
    };
    bool full = false;
    // A box over more cells than the mesh has tile slots visits the slots instead, so a huge box
    // (or a tiny stored tile size) cannot turn into a walk over millions of empty cells.
    const SInt64 cells = (SInt64(maxx) - minx + 1) * (SInt64(maxy) - miny + 1);
    if (cells > m_Mesh->GetTileCapacity())
    {
        for (int i = 0; i < m_Mesh->GetTileCapacity() && !full; i++)
        {
            const NavMeshTile* tile = m_Mesh->GetTile(i);
            // The order matters: a slot without a header is ruled out before its fields are read,
            // and collectFrom runs only for a tile inside the cell range.
            full = tile->header != nullptr && tile->header->x >= minx && tile->header->x <= maxx &&
                   tile->header->y >= miny && tile->header->y <= maxy && collectFrom(tile);
        }
    }
    else
    {
        for (int y = miny; y <= maxy && !full; y++)
        {
            for (int x = minx; x <= maxx && !full; x++)
            {
                const NavMeshTile* tiles[kMaxTilesPerCell];
                const int tileCount = m_Mesh->GetTilesAt(x, y, tiles, kMaxTilesPerCell);
                for (int j = 0; j < tileCount && !full; j++)
                    full = collectFrom(tiles[j]);
            }
        }
    }
    *count = n;
    // The walk stops as soon as max is reached, so a box with exactly max polygons also reports a
    // buffer that is too small.
    return full ? kNavMeshSuccess | kNavMeshBufferTooSmall : kNavMeshSuccess;
}

NavMeshStatus NavQuery::NearestPolygon(const float* center, const float* halfExtents,
                                       const LayerFilter& filter, PolyRef* nearestRef,
                                       float* nearestPoint) const
{
    PolyRef polys[kNearestPolygonCandidates];
    int count = 0;
    // A full buffer still counts as success, so the search goes on with the candidates it has.
    if (NavMeshStatusFailed(
            CollectPolygons(center, halfExtents, filter, polys, &count, kNearestPolygonCandidates)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    PolyRef best = 0;
    float bestDist = FLT_MAX;
    float bestPoint[3] = {0, 0, 0};
    for (int i = 0; i < count; i++)
    {
        float closest[3];
        // The point found includes the height on the polygon, so the distance below is a full 3D
        // one and tells stacked floors apart.
        if (NavMeshStatusFailed(NearestPointOfPolygon(polys[i], center, closest)))
            continue;
        const float d = NavVDistSqr(center, closest);
        if (d < bestDist)
        {
            bestDist = d;
            best = polys[i];
            NavVCopy(bestPoint, closest);
        }
    }
    *nearestRef = best;
    // Finding nothing is still a success: nearestRef is 0 and nearestPoint keeps what the caller
    // had in it. Callers must check the ref.
    if (best != 0 && nearestPoint != nullptr)
        NavVCopy(nearestPoint, bestPoint);
    return kNavMeshSuccess;
}

NavMeshStatus NavQuery::ClosestPointOnOutline(PolyRef ref, const float* point, float* closest) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    ClosestPointOnOutline(tile, poly, point, closest);
    return kNavMeshSuccess;
}

void NavQuery::ClosestPointOnOutline(const NavMeshTile* tile, const NavMeshPoly* poly, const float* point,
                                     float* closest)
{
    float verts[kNavMeshMaxPolyVertices * 3];
    float edgeDist[kNavMeshMaxPolyVertices], edgeT[kNavMeshMaxPolyVertices];
    const int count = PolygonVertices(tile, poly, verts);
    // A point inside the outline is its own closest point and keeps its y. The same call fills
    // edgeDist and edgeT, which the search below needs for a point outside.
    if (count == 0 || NavDistancePtPolyEdgesSqr(point, verts, count, edgeDist, edgeT))
    {
        NavVCopy(closest, point);
        return;
    }
    int best = 0;
    for (int i = 1; i < count; i++)
    {
        if (edgeDist[i] < edgeDist[best])
            best = i;
    }
    // Edge i runs from vertex i to the next one, wrapping at the end. The interpolation covers y
    // as well, so the result lies on the edge in 3D.
    NavVLerp(closest, &verts[best * 3], &verts[((best + 1) % count) * 3], edgeT[best]);
}

void NavQuery::ClosestPointInPolygon(PolyRef ref, const float* point, float* closest) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    // There is no status to return: with a bad ref, closest is left untouched.
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return;
    ClosestPointInPolygon(ref, tile, poly, point, closest);
}

void NavQuery::ClosestPointInPolygon(PolyRef ref, const NavMeshTile* tile, const NavMeshPoly* poly,
                                     const float* point, float* closest) const
{
    ClosestPointOnOutline(tile, poly, point, closest);
    float height;
    // The height is asked for at the point already moved onto the polygon, not at the caller's,
    // which may lie outside every triangle. The comparison is exact, so a success with extra
    // status bits goes to the fallback too.
    if (PolygonHeight(ref, tile, poly, closest, &height) == kNavMeshSuccess)
    {
        closest[1] = height;
        return;
    }
    // The polygon's own corners serve as a fallback, only in tiles with header flag 1. If that
    // fails as well, y stays as the outline step left it.
    if ((tile->header->flags & 1) && NavMeshStatusSucceeded(FanHeight(tile, poly, closest, &height)))
        closest[1] = height;
}

NavMeshStatus NavQuery::NearestPointOfPolygon(PolyRef ref, const float* point, float* closest) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (poly->GetType() != kNavMeshPolyTypeOffMesh)
    {
        ClosestPointInPolygon(ref, tile, poly, point, closest);
        return kNavMeshSuccess;
    }
    const float* v0 = NavMeshPolyVertex(tile, poly, 0);
    const float* v1 = NavMeshPolyVertex(tile, poly, 1);
    // An off-mesh connection is reached at its ends only, so the nearer end is the answer, never a
    // point between them; at equal distance it is v1.
    NavVCopy(closest, NavVDistSqr(point, v0) < NavVDistSqr(point, v1) ? v0 : v1);
    return kNavMeshSuccess;
}

NavMeshStatus NavQuery::PolygonHeight(PolyRef ref, const float* point, float* height) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    return PolygonHeight(ref, tile, poly, point, height);
}

NavMeshStatus NavQuery::PolygonHeight(PolyRef ref, const NavMeshTile* tile, const NavMeshPoly* poly,
                                      const float* point, float* height) const
{
    if (poly->GetType() != kNavMeshPolyTypeOffMesh)
    {
        // A height provider replaces the detail mesh completely: if it fails, its status is
        // returned and the detail triangles are not tried.
        if (m_HeightProvider != nullptr)
            return m_HeightProvider->GetHeight(ref, point, height);
        return DetailHeight(ref, tile, poly, point, height);
    }
    const float* v0 = NavMeshPolyVertex(tile, poly, 0);
    const float* v1 = NavMeshPolyVertex(tile, poly, 1);
    // The height is shared out by the distances to both ends: with end heights 0 and 10, d0 = 3
    // and d1 = 1 it is 10 * 3 / 4 = 7.5. The sum is zero only when both ends lie at the point.
    const float d0 = NavVDist(point, v0), d1 = NavVDist(point, v1);
    const float sum = d0 + d1;
    *height = sum > 0.0f ? v0[1] + (v1[1] - v0[1]) * d0 / sum : v0[1];
    return kNavMeshSuccess;
}

NavMeshStatus NavQuery::DetailHeight(PolyRef ref, const float* point, float* height) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    return DetailHeight(ref, tile, poly, point, height);
}

NavMeshStatus NavQuery::DetailHeight(PolyRef ref, const NavMeshTile* tile, const NavMeshPoly* poly,
                                     const float* point, float* height) const
{
    if (poly->GetType() == kNavMeshPolyTypeOffMesh)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Detail meshes are found by the polygon index within ref, so ref must name the same polygon
    // as poly.
    const NavMeshDetailMesh& mesh = tile->detailMeshes[m_Mesh->GetPolyIndex(ref)];
    const bool highest = (tile->header->flags & 1) != 0;
    bool found = false;
    float best = -FLT_MAX;
    for (int j = 0; j < mesh.triCount; j++)
    {
        const float* v[3];
        DetailTriangle(tile, poly, mesh, j, v);
        float h;
        if (!NavClosestHeightOnTriangle(point, v[0], v[1], v[2], h))
            continue;
        // Without header flag 1 the first triangle that covers the point decides. With it all are
        // tried and the highest surface wins, so triangles at 2 and 5 give 5.
        if (!highest)
        {
            *height = h;
            return kNavMeshSuccess;
        }
        found = true;
        best = h > best ? h : best;
    }
    if (!found)
        return kNavMeshFailure | kNavMeshInvalidParam;
    *height = best;
    return kNavMeshSuccess;
}

void NavQuery::DetailTriangle(const NavMeshTile* tile, const NavMeshPoly* poly, const NavMeshDetailMesh& mesh,
                              int j, const float** v)
{
    const UInt16* tri = &tile->detailTris[(mesh.triBase + j) * 4];
    for (int k = 0; k < 3; k++)
    {
        // Indices below vertCount name the polygon's own corners, higher ones its extra detail
        // vertices. With vertCount 5, index 7 is detail vertex vertBase + 2. Each triangle takes
        // four entries, of which three are read here.
        v[k] = tri[k] < poly->vertCount
                   ? NavMeshPolyVertex(tile, poly, tri[k])
                   : &tile->detailVerts[(mesh.vertBase + (tri[k] - poly->vertCount)) * 3];
    }
}

NavMeshStatus NavQuery::FanHeight(const NavMeshTile* tile, const NavMeshPoly* poly, const float* point,
                                  float* height)
{
    if (height == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (poly->vertCount < 3)
        return kNavMeshFailure;
    // Splits the polygon into triangles that share corner 0: five corners give (0,1,2), (0,2,3)
    // and (0,3,4). The first one that covers the point sets the height.
    for (int i = 2; i < poly->vertCount; i++)
    {
        if (NavClosestHeightOnTriangle(point, NavMeshPolyVertex(tile, poly, 0),
                                       NavMeshPolyVertex(tile, poly, i - 1), NavMeshPolyVertex(tile, poly, i),
                                       *height))
            return kNavMeshSuccess;
    }
    return kNavMeshFailure;
}
