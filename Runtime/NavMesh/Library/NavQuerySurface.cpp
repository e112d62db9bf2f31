// NavQuery: the constrained slide, the non-overlapping neighbourhood, the wall pieces of a polygon
// and the nearest boundary edge.
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/NavQuery.h"

#include <cfloat>

namespace
{
// Explores the mesh outwards from one polygon: to slide a move along walls, to gather nearby
// polygons that do not overlap, and to find the nearest boundary, besides splitting one polygon's
// edges into walls and openings. The slide and the neighbourhood search go breadth first with
// nodes from the small pool; the boundary search goes nearest edge first with the main pool and
// the open heap. Each search clears its pool at the start, so nodes from an earlier search must
// not be used after that. Parent indices record the way back.
enum
{
    kSurfaceListSize = 48,     // breadth-first list of the slide and the neighbourhood search
    kBorderNeighbours = 8,     // links followed on one tile-border edge by the slide
    kWallIntervalCapacity = 16 // passable pieces of one tile-border edge
};

// Collects wall pieces into the caller's arrays, six floats for the two ends of each. refs is
// optional and runs parallel to segments.
struct SegmentOutput
{
    float* segments;
    PolyRef* refs;
    int count;
    int max;
    NavMeshStatus status;

    void Emit(const float* a, const float* b, PolyRef ref)
    {
        // Pieces that do not fit are dropped but noted in the status, so count stays within max
        // and the caller learns of the loss.
        if (count >= max)
        {
            status |= kNavMeshBufferTooSmall;
            return;
        }
        NavVCopy(&segments[count * 6], a);
        NavVCopy(&segments[count * 6 + 3], b);
        if (refs != nullptr)
            refs[count] = ref;
        count++;
    }

    // The piece of edge a→b between tmin and tmax on the 0..255 scale.
    void EmitPiece(const float* a, const float* b, int tmin, int tmax, PolyRef ref)
    {
        float p[3], q[3];
        // On an edge 10 long, the piece from 51 to 102 starts at 2 and ends at 4.
        NavVLerp(p, a, b, float(tmin) / 255.0f);
        NavVLerp(q, a, b, float(tmax) / 255.0f);
        Emit(p, q, ref);
    }
};

bool PolyLinksTo(const NavMeshTile* tile, const NavMeshPoly* poly, PolyRef target)
{
    for (UInt32 i = poly->firstLink; i != UInt32(kNavMeshNullLink); i = tile->links[i].next)
    {
        if (tile->links[i].ref == target)
            return true;
    }
    return false;
}
} // namespace

int InsertWallInterval(WallInterval* list, int count, int capacity, SInt16 tmin, SInt16 tmax, PolyRef ref)
{
    // A full list is returned unchanged, with no sign to the caller except the same count.
    if (count + 1 > capacity)
        return count;
    int index = 0;
    // The new piece goes before the first one that starts at or after its end, which keeps pieces
    // that do not overlap in order along the edge. Adding 0 to 100 to a list holding 100 to 255
    // puts it in front, as 100 < 100 is false.
    while (index < count && list[index].tmin < tmax)
        index++;
    // Moves from the back so that no entry is overwritten before it is copied.
    for (int i = count; i > index; i--)
        list[i] = list[i - 1];
    list[index] = {ref, tmin, tmax};
    return count + 1;
}

// Shared start of the slide and the neighbourhood search. The start node is closed at once, so
// neither search can queue it again through a neighbour.
SearchNode* NavQuery::StartSurfaceSearch(PolyRef startRef)
{
    m_SmallPool.Clear();
    SearchNode* start = m_SmallPool.Get(startRef);
    start->flags = kSearchNodeClosed;
    return start;
}

NavMeshStatus NavQuery::SlideAlongSurface(PolyRef startRef, const float* startPos, const float* endPos,
                                          const LayerFilter& filter, float* result, PolyRef* visited,
                                          int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    if (!m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Queue of polygons between head and tail. Nodes are closed when queued, so each enters once
    // and 48 slots bound the whole search.
    SearchNode* list[kSurfaceListSize] = {StartSurfaceSearch(startRef)};
    int head = 0, tail = 1;

    float bestPos[3];
    NavVCopy(bestPos, startPos);
    float bestDist = FLT_MAX;
    SearchNode* bestNode = nullptr;
    float searchPos[3];
    NavVLerp(searchPos, startPos, endPos, 0.5f);
    // The search stays within a circle around the middle of the move: from 0 to 10 on x, centre 5
    // and radius 5.001. The small extra keeps a move of no length from having an empty circle.
    const float searchRadius = NavVDist(startPos, endPos) * 0.5f + 0.001f;
    const float searchRadSqr = searchRadius * searchRadius;

    while (head < tail)
    {
        SearchNode* cur = list[head++];
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        m_Mesh->GetTileAndPolyByRefUnsafe(cur->id, &tile, &poly);
        float verts[kNavMeshMaxPolyVertices * 3];
        const int nv = PolygonVertices(tile, poly, verts);
        // The end can be reached, so it is the result as given, with its own y; no height is
        // looked up.
        if (NavPointInConvexPolygon2D(endPos, verts, nv))
        {
            bestNode = cur;
            NavVCopy(bestPos, endPos);
            break;
        }
        for (int j = 0; j < nv; j++)
        {
            PolyRef neighbours[kBorderNeighbours];
            int nneighbours = 0;
            // A border edge can have several neighbours, found through links. An inner edge has at
            // most one, stored as its index plus one: 5 means polygon 4, and 0 means a wall.
            if (poly->neis[j] & kNavMeshExternalLink)
            {
                for (UInt32 k = poly->firstLink; k != UInt32(kNavMeshNullLink); k = tile->links[k].next)
                {
                    const NavMeshLink& link = tile->links[k];
                    if (link.edge != j || link.ref == 0 || nneighbours >= kBorderNeighbours)
                        continue;
                    if (PolygonPasses(link.ref, filter))
                        neighbours[nneighbours++] = link.ref;
                }
            }
            else if (poly->neis[j] != 0)
            {
                const unsigned index = poly->neis[j] - 1u;
                if (filter.PassFilter(&tile->polys[index]))
                    neighbours[nneighbours++] = m_Mesh->GetPolyRefBase(tile) | PolyRef(index);
            }
            const float* vj = &verts[j * 3];
            const float* vi = &verts[((j + 1) % nv) * 3];
            float tseg;
            const float distSqr = NavDistancePtSegSqr2D(endPos, vj, vi, tseg);
            // Open edges are measured as well as walls, so if the search cannot reach the end, the
            // result is the nearest outline point it has seen.
            if (distSqr < bestDist)
            {
                NavVLerp(bestPos, vj, vi, tseg);
                bestDist = distSqr;
                bestNode = cur;
            }
            for (int k = 0; k < nneighbours; k++)
            {
                SearchNode* node = m_SmallPool.Get(neighbours[k]);
                if (node == nullptr || (node->flags & kSearchNodeClosed))
                    continue;
                // The polygon is not closed here, so it can still be reached over another edge
                // that lies within the circle.
                if (NavDistancePtSegSqr2D(searchPos, vj, vi, tseg) > searchRadSqr)
                    continue;
                if (tail < kSurfaceListSize)
                {
                    // The parent is set once, when the node is queued, so the chain from bestNode
                    // leads back to the start without loops.
                    node->SetParentIndex(m_SmallPool.IndexOf(cur));
                    node->flags |= kSearchNodeClosed;
                    list[tail++] = node;
                }
            }
        }
    }

    NavMeshStatus status = kNavMeshSuccess;
    // Following parents gives the way from the end to the start; the chain is written reversed. If
    // it does not fit, the result position still holds.
    if (bestNode != nullptr && !m_SmallPool.WriteReversedChain(bestNode, visited, visitedCount, maxVisited))
        status |= kNavMeshBufferTooSmall;
    NavVCopy(result, bestPos);
    return status;
}

NavMeshStatus NavQuery::LocalPolygonsAround(PolyRef startRef, const float* center, float radius,
                                            const LayerFilter& filter, PolyRef* refs, PolyRef* parents,
                                            int* count, int max)
{
    *count = 0;
    if (!m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    SearchNode* list[kSurfaceListSize] = {StartSurfaceSearch(startRef)};
    int head = 0, tail = 1;
    NavMeshStatus status = kNavMeshSuccess;
    int n = 0;
    if (max >= 1)
    {
        // The start polygon is taken without testing the filter or the radius, and its parent of 0
        // marks it as the root.
        refs[n] = startRef;
        if (parents != nullptr)
            parents[n] = 0;
        n++;
    }
    else
        status |= kNavMeshBufferTooSmall;
    const float radiusSqr = radius * radius;

    // Once the output is full and says so, the rest of the search could change nothing it returns:
    // it would only run overlap tests for polygons that are dropped anyway.
    while (head < tail && !(n >= max && (status & kNavMeshBufferTooSmall)))
    {
        SearchNode* cur = list[head++];
        const NavMeshTile* curTile;
        const NavMeshPoly* curPoly;
        m_Mesh->GetTileAndPolyByRefUnsafe(cur->id, &curTile, &curPoly);
        for (UInt32 i = curPoly->firstLink; i != UInt32(kNavMeshNullLink); i = curTile->links[i].next)
        {
            const PolyRef neighbourRef = curTile->links[i].ref;
            if (neighbourRef == 0)
                continue;
            SearchNode* node = m_SmallPool.Get(neighbourRef);
            if (node == nullptr || (node->flags & kSearchNodeClosed))
                continue;
            const NavMeshTile* tile;
            const NavMeshPoly* poly;
            m_Mesh->GetTileAndPolyByRefUnsafe(neighbourRef, &tile, &poly);
            if (poly->GetType() == kNavMeshPolyTypeOffMesh || !filter.PassFlags(poly))
                continue;
            float va[3], vb[3];
            if (NavMeshStatusFailed(
                    PortalPointsOf(cur->id, curPoly, curTile, neighbourRef, poly, tile, va, vb)))
                continue;
            float t;
            // The distance to the shared edge decides, not that to the polygon, so the search
            // spreads only through openings the circle touches.
            if (NavDistancePtSegSqr2D(center, va, vb, t) > radiusSqr)
                continue;
            // Closed before the overlap test: a polygon that overlaps an accepted one is neither
            // returned nor expanded, and is not tested again from another side. This keeps the
            // result free of, say, a floor above one already taken.
            node->flags |= kSearchNodeClosed;
            node->SetParentIndex(m_SmallPool.IndexOf(cur));

            float verts[kNavMeshMaxPolyVertices * 3];
            const int nv = PolygonVertices(tile, poly, verts);
            bool overlap = false;
            for (int k = 0; k < n && !overlap; k++)
            {
                // Polygons joined to the current one share edges with it, never area.
                if (PolyLinksTo(curTile, curPoly, refs[k]))
                    continue;
                const NavMeshTile* pastTile;
                const NavMeshPoly* pastPoly;
                m_Mesh->GetTileAndPolyByRefUnsafe(refs[k], &pastTile, &pastPoly);
                float pastVerts[kNavMeshMaxPolyVertices * 3];
                const int npast = PolygonVertices(pastTile, pastPoly, pastVerts);
                overlap = NavOverlapPolyPoly2D(verts, nv, pastVerts, npast);
            }
            if (overlap)
                continue;
            if (n < max)
            {
                refs[n] = neighbourRef;
                if (parents != nullptr)
                    parents[n] = cur->id;
                n++;
            }
            else
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
            // With the queue full, the polygon is still part of the result, but its neighbours are
            // not explored.
            if (tail < kSurfaceListSize)
                list[tail++] = node;
        }
    }
    *count = n;
    return status;
}

NavMeshStatus NavQuery::PolygonWallPieces(PolyRef ref, const LayerFilter& filter, float* segments,
                                          PolyRef* segmentRefs, int* count, int max) const
{
    *count = 0;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    SegmentOutput out = {segments, segmentRefs, 0, max, kNavMeshSuccess};
    const int nv = poly->vertCount;
    for (int i = 0, j = nv - 1; i < nv; j = i++)
    {
        const float* vj = NavMeshPolyVertex(tile, poly, j);
        const float* vi = NavMeshPolyVertex(tile, poly, i);
        if (poly->neis[j] & kNavMeshExternalLink)
        {
            WallInterval ints[kWallIntervalCapacity];
            int nints = 0;
            for (UInt32 k = poly->firstLink; k != UInt32(kNavMeshNullLink); k = tile->links[k].next)
            {
                const NavMeshLink& link = tile->links[k];
                if (link.edge == j && link.ref != 0 && PolygonPasses(link.ref, filter))
                    nints = InsertWallInterval(ints, nints, kWallIntervalCapacity, link.bmin, link.bmax,
                                               link.ref);
            }
            // Two end marks turn the stretches before the first opening and after the last into
            // ordinary gaps. One opening from 51 to 102 gives the list -1..0, 51..102, 255..256,
            // and so walls 0..51 and 102..255. Without openings the wall is 0..255.
            nints = InsertWallInterval(ints, nints, kWallIntervalCapacity, -1, 0, 0);
            nints = InsertWallInterval(ints, nints, kWallIntervalCapacity, 255, 256, 0);
            for (int k = 1; k < nints; k++)
            {
                // Openings are returned only if the caller asks for refs, and each comes before
                // the wall piece that precedes it on the edge. Ref 0 marks a wall.
                if (segmentRefs != nullptr && ints[k].ref != 0)
                    out.EmitPiece(vj, vi, ints[k].tmin, ints[k].tmax, ints[k].ref);
                // Openings that touch leave no wall between them.
                if (ints[k - 1].tmax != ints[k].tmin)
                    out.EmitPiece(vj, vi, ints[k - 1].tmax, ints[k].tmin, 0);
            }
            continue;
        }
        if (poly->neis[j] != 0)
        {
            const unsigned index = poly->neis[j] - 1u;
            const PolyRef neighbour = m_Mesh->GetPolyRefBase(tile) | PolyRef(index);
            if (segmentRefs != nullptr)
                out.Emit(vj, vi, neighbour);
            else if (!filter.PassFilter(&tile->polys[index]))
                out.Emit(vj, vi, 0);
            continue;
        }
        out.Emit(vj, vi, 0);
    }
    *count = out.count;
    return out.status;
}

// Queues a polygon under its distance from the point to the edge that leads to it, not a sum along
// the way. pos[0] holds no coordinate here but the edge's index in the parent. Walls have ref 0
// and so share one node, which keeps the nearest wall found.
void NavQuery::PushEdgeNode(PolyRef ref, float distance, SearchNode* parent, int edge)
{
    if (SearchNode* node = m_MainPool.Find(ref))
    {
        if ((node->flags & kSearchNodeClosed) || node->total <= distance)
            return;
        node->total = distance;
        node->pos[0] = float(edge);
        node->SetParentIndex(m_MainPool.IndexOf(parent));
        // Total has changed while the node is in the heap, so its place there must be updated.
        m_OpenHeap.Modify(node);
        return;
    }
    SearchNode* node = m_MainPool.Get(ref);
    if (node == nullptr)
        return;
    node->total = distance;
    node->pos[0] = float(edge);
    node->SetParentIndex(m_MainPool.IndexOf(parent));
    node->flags |= kSearchNodeOpen;
    m_OpenHeap.Push(node);
}

NavMeshStatus NavQuery::NearestEdge(PolyRef startRef, const float* point, const LayerFilter& filter,
                                    UInt32* flags, float* normal, float* hitPoint)
{
    if (!m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure;
    // Cleared together, because the heap holds pointers to nodes of this pool.
    m_MainPool.Clear();
    m_OpenHeap.Clear();
    SearchNode* start = m_MainPool.Get(startRef);
    start->pos[0] = -1;
    start->flags = kSearchNodeOpen;
    m_OpenHeap.Push(start);

    SearchNode* stop = nullptr;
    UInt32 stopFlags = 0;
    while (!m_OpenHeap.Empty() && stop == nullptr)
    {
        SearchNode* best = m_OpenHeap.Pop();
        best->flags = (best->flags & ~kSearchNodeOpen) | kSearchNodeClosed;
        // Edges leave the heap nearest first, so the first wall or refused polygon to come out is
        // no farther than those still queued.
        if (best->id == 0)
        {
            stop = best;
            break;
        }
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        m_Mesh->GetTileAndPolyByRefUnsafe(best->id, &tile, &poly);
        if (!filter.PassFilter(poly))
        {
            stop = best;
            stopFlags = poly->flags;
            break;
        }
        PolyRef neighbours[kNavMeshMaxPolyVertices];
        EdgeNeighbours(neighbours, tile, poly);
        for (int j = 0; j < poly->vertCount; j++)
        {
            const SearchNode* existing = m_MainPool.Find(neighbours[j]);
            if (existing != nullptr && (existing->flags & kSearchNodeClosed))
                continue;
            const float* a = NavMeshPolyVertex(tile, poly, j);
            const float* b = NavMeshPolyVertex(tile, poly, (j + 1) % poly->vertCount);
            float t, onEdge[3];
            NavDistancePtSegSqr2D(point, a, b, t);
            NavVLerp(onEdge, a, b, t);
            PushEdgeNode(neighbours[j], NavVDist(point, onEdge), best, j);
        }
    }
    // With no boundary reached, the call succeeds but leaves flags, normal and hitPoint unwritten.
    if (stop == nullptr)
        return kNavMeshSuccess;
    const SearchNode* parent = m_MainPool.NodeAt(stop->GetParentIndex());
    float a[3], b[3];
    // The start has no parent edge, so a start polygon that the filter refuses ends here as a
    // failure.
    if (parent == nullptr || !EdgeVertices(parent->id, int(stop->pos[0]), a, b))
        return kNavMeshFailure;
    float t;
    // The node kept only its distance and edge index, so the point on the edge is worked out
    // again.
    NavDistancePtSegSqr2D(point, a, b, t);
    NavVLerp(hitPoint, a, b, t);
    // Perpendicular to the edge in the ground plane: from a = (0, 0) to b = (10, 0) in x and z it
    // becomes (0, -1). An edge of no length leaves it zero.
    normal[0] = b[2] - a[2];
    normal[1] = 0;
    normal[2] = a[0] - b[0];
    const float len = std::sqrt(normal[0] * normal[0] + normal[2] * normal[2]);
    if (len > 0)
    {
        normal[0] /= len;
        normal[2] /= len;
    }
    *flags = stopFlags;
    return kNavMeshSuccess;
}
