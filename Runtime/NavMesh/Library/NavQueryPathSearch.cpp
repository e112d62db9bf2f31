// NavQuery: portals between polygons and the sliced A* path search.
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/NavQuery.h"

#include <cstring>

namespace
{
// Keeps the estimate just below the straight distance, 99.9 for 100 units, so that it stays under
// the real remaining cost where the layer multiplier is 1. Multipliers below 1 can still make the
// true cost smaller than the estimate, and the path found may then not be the cheapest.
const float kHeuristicScale = 0.999f;

// Returns the first match in the chain, or null when the polygon has no link to the target.
const NavMeshLink* FindLinkTo(const NavMeshTile* tile, const NavMeshPoly* poly, PolyRef target)
{
    for (UInt32 i = poly->firstLink; i != UInt32(kNavMeshNullLink); i = tile->links[i].next)
    {
        if (tile->links[i].ref == target)
            return &tile->links[i];
    }
    return nullptr;
}
} // namespace

// A node is placed at the portal point nearest its parent's, kept 5 % away from either end so the
// search does not cost its paths as if they cut every corner exactly.
void PlaceSearchNodeOnPortal(float* pos, const float* from, const float* left, const float* right)
{
    float e[3];
    NavVSub(e, right, left);
    const float lenSqr = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    // A portal shorter than about 0.01 units, such as the single point of an off-mesh link, has no
    // usable direction; returning here also avoids dividing by a zero length.
    if (lenSqr <= 0.0001f)
    {
        NavVCopy(pos, left);
        return;
    }
    const float dot = (from[0] - left[0]) * e[0] + (from[1] - left[1]) * e[1] + (from[2] - left[2]) * e[2];
    // For a portal from x = 0 to x = 10 and a parent at x = 12 the fraction 1.2 is clamped to
    // 0.95, which puts the node at x = 9.5.
    NavVLerp(pos, left, right, NavClamp(dot / lenSqr, 0.05f, 0.95f));
}

// Finds the shared opening from the link between the two polygons. If either one is an off-mesh
// link, the opening shrinks to one of its end points and left equals right; otherwise it is the
// linked edge of the from polygon, or part of it.
NavMeshStatus NavQuery::PortalPointsOf(PolyRef from, const NavMeshPoly* fromPoly, const NavMeshTile* fromTile,
                                       PolyRef to, const NavMeshPoly* toPoly, const NavMeshTile* toTile,
                                       float* left, float* right) const
{
    const NavMeshLink* link = FindLinkTo(fromTile, fromPoly, to);
    if (link == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (fromPoly->GetType() == kNavMeshPolyTypeOffMesh)
    {
        // The link's edge tells which end of the off-mesh link is being left; an edge out of range
        // falls back to vertex 0.
        NavVCopy(left,
                 NavMeshPolyVertex(fromTile, fromPoly, link->edge < fromPoly->vertCount ? link->edge : 0));
        NavVCopy(right, left);
        return kNavMeshSuccess;
    }
    if (toPoly->GetType() == kNavMeshPolyTypeOffMesh)
    {
        // The ground polygon's own link does not say which end it touches, so the link pointing
        // back from the off-mesh polygon is needed to pick the vertex.
        const NavMeshLink* back = FindLinkTo(toTile, toPoly, from);
        if (back == nullptr || back->edge >= toPoly->vertCount)
            return kNavMeshFailure | kNavMeshInvalidParam;
        NavVCopy(left, NavMeshPolyVertex(toTile, toPoly, back->edge));
        NavVCopy(right, left);
        return kNavMeshSuccess;
    }
    if (link->edge >= fromPoly->vertCount)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const float* v0 = NavMeshPolyVertex(fromTile, fromPoly, link->edge);
    const float* v1 = NavMeshPolyVertex(fromTile, fromPoly, (link->edge + 1) % fromPoly->vertCount);
    // A link within the tile spans its whole edge. Across tiles the edges may overlap only in
    // part, and bmin and bmax then give the shared stretch in 255ths of the edge.
    if (link->side == kNavMeshInsideTile || (link->bmin == 0 && link->bmax == 255))
    {
        NavVCopy(left, v0);
        NavVCopy(right, v1);
        return kNavMeshSuccess;
    }
    const float s = 1.0f / 255.0f;
    const float tmin = link->bmin * s > 0.0f ? link->bmin * s : 0.0f;
    const float tmax = link->bmax * s < 1.0f ? link->bmax * s : 1.0f;
    // With bmin 51 and bmax 204 the portal runs from 0.2 to 0.8 of the way from v0 to v1.
    NavVLerp(left, v0, v1, tmin);
    NavVLerp(right, v0, v1, tmax);
    return kNavMeshSuccess;
}

NavMeshStatus NavQuery::PortalBetween(PolyRef from, PolyRef to, float* left, float* right, UInt8* fromType,
                                      UInt8* toType) const
{
    const NavMeshTile *fromTile, *toTile;
    const NavMeshPoly *fromPoly, *toPoly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(to, &toTile, &toPoly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    *fromType = UInt8(fromPoly->GetType());
    *toType = UInt8(toPoly->GetType());
    return PortalPointsOf(from, fromPoly, fromTile, to, toPoly, toTile, left, right);
}

// Checks the input and queues the start polygon; StepPathSearch does the searching and one of the
// End methods collects the path. The start polygon is not tested against the filter, whereas the
// end polygon must pass it to be reached as a neighbour.
NavMeshStatus NavQuery::BeginPathSearch(PolyRef startRef, PolyRef endRef, const float* startPos,
                                        const float* endPos, const LayerFilter& filter)
{
    std::memset(&m_Search, 0, sizeof(m_Search));
    // Set before the checks, so a rejected request leaves a state that the Step and End methods
    // treat as failed.
    m_Search.status = kNavMeshFailure;
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    NavVCopy(m_Search.startPos, startPos);
    NavVCopy(m_Search.endPos, endPos);
    // Only the address is kept: the filter must outlive the last StepPathSearch call.
    m_Search.filter = &filter;
    if (startRef == 0 || endRef == 0 || !m_Mesh->IsValidPolyRef(startRef) || !m_Mesh->IsValidPolyRef(endRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (!NavVIsFinite(startPos) || !NavVIsFinite(endPos))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Finished without touching the pool; bestNode stays null, and FinishPathSearch writes the
    // single polygon without reading it.
    if (startRef == endRef)
    {
        m_Search.status = kNavMeshSuccess;
        return kNavMeshSuccess;
    }
    m_MainPool.Clear();
    m_OpenHeap.Clear();
    float nearest[3];
    NearestPointOfPolygon(startRef, endPos, nearest);
    const float h = NavVDist(nearest, endPos) * kHeuristicScale;
    SearchNode* start = m_MainPool.Get(startRef);
    NavVCopy(start->pos, startPos);
    start->cost = 0;
    start->total = h;
    start->heuristic = h;
    start->flags = kSearchNodeOpen;
    m_OpenHeap.Push(start);
    m_Search.bestNode = start;
    m_Search.bestHeuristic = h;
    m_Search.status = kNavMeshInProgress;
    return kNavMeshInProgress;
}

// Runs at most maxIterations expansions and can be called again while the status is in progress.
// The two early returns leave iterationsDone unwritten.
NavMeshStatus NavQuery::StepPathSearch(int maxIterations, int* iterationsDone)
{
    if (!NavMeshStatusInProgress(m_Search.status))
        return m_Search.status;
    // The mesh may have changed since the previous slice, so both references are checked again.
    if (!m_Mesh->IsValidPolyRef(m_Search.startRef) || !m_Mesh->IsValidPolyRef(m_Search.endRef))
    {
        m_Search.status = kNavMeshFailure;
        return m_Search.status;
    }
    int iterations = 0;
    while (iterations < maxIterations && !m_OpenHeap.Empty())
    {
        SearchNode* best = m_OpenHeap.Pop();
        iterations++;
        best->flags = (best->flags & ~kSearchNodeOpen) | kSearchNodeClosed;
        // The search stops when the end is popped, not when it is first reached, because a cheaper
        // route can still lower its total while it waits in the heap.
        if (best->id == m_Search.endRef)
        {
            // Set explicitly because an earlier polygon may already have an estimate of 0, and the
            // strict comparison in ExpandSearchNode would then not have chosen the end.
            m_Search.bestNode = best;
            m_Search.status = kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
            break;
        }
        ExpandSearchNode(best);
        if (NavMeshStatusFailed(m_Search.status))
            break;
    }
    // Running out of open nodes still counts as success: bestNode then holds the polygon closest
    // to the end, and EndPathSearch marks the path as partial.
    if (m_OpenHeap.Empty() && NavMeshStatusInProgress(m_Search.status))
        m_Search.status = kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
    if (iterationsDone != nullptr)
        *iterationsDone = iterations;
    return m_Search.status;
}

// Relaxes every link of a popped node. A neighbour gets its position and estimate on first
// contact, then is queued, moved up in the heap or reopened if the route through this node has a
// lower total.
void NavQuery::ExpandSearchNode(SearchNode* best)
{
    const LayerFilter& filter = *m_Search.filter;
    const NavMeshTile* bestTile;
    const NavMeshPoly* bestPoly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(best->id, &bestTile, &bestPoly)))
    {
        m_Search.status = kNavMeshFailure;
        return;
    }
    PolyRef parentRef = 0;
    if (SearchNode* parent = m_MainPool.NodeAt(best->GetParentIndex()))
        parentRef = parent->id;
    for (UInt32 i = bestPoly->firstLink; i != UInt32(kNavMeshNullLink); i = bestTile->links[i].next)
    {
        const PolyRef neighbourRef = bestTile->links[i].ref;
        if (neighbourRef == 0 || neighbourRef == parentRef)
            continue;
        const NavMeshTile* neighbourTile;
        const NavMeshPoly* neighbourPoly;
        if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)) ||
            !filter.PassFilter(neighbourPoly))
            continue;
        SearchNode* neighbour = m_MainPool.Get(neighbourRef);
        if (neighbour == nullptr)
        {
            // Recorded as a detail bit while the loop goes on, since later links may lead to
            // polygons that already have nodes.
            m_Search.status |= kNavMeshOutOfNodes;
            continue;
        }
        if ((neighbour->flags & (kSearchNodeOpen | kSearchNodeClosed)) == 0)
        {
            float left[3], right[3];
            if (NavMeshStatusFailed(PortalPointsOf(best->id, bestPoly, bestTile, neighbourRef, neighbourPoly,
                                                   neighbourTile, left, right)))
            {
                m_Search.status = kNavMeshFailure;
                return;
            }
            PlaceSearchNodeOnPortal(neighbour->pos, best->pos, left, right);
            // The estimate depends on the polygon and the end alone: each further neighbour that
            // reaches this node reuses it instead of finding the polygon's nearest point again.
            if (neighbourRef != m_Search.endRef)
            {
                // The neighbour's tile and polygon are at hand: only an off-mesh link needs the
                // general lookup, which would find them again from the reference.
                float nearest[3];
                if (neighbourPoly->GetType() != kNavMeshPolyTypeOffMesh)
                    ClosestPointInPolygon(neighbourRef, neighbourTile, neighbourPoly, m_Search.endPos, nearest);
                else
                    NearestPointOfPolygon(neighbourRef, m_Search.endPos, nearest);
                neighbour->heuristic = NavVDist(nearest, m_Search.endPos) * kHeuristicScale;
            }
        }
        // The leg up to the portal lies inside the polygon being left, so that polygon sets its
        // price. The leg inside the end polygon has no later step to charge it and is added below:
        // a cost of 10, 4 units at multiplier 2 and a last 3 units at multiplier 1 make 21.
        const float toNode = TraversalCost(best->pos, neighbour->pos, bestTile, bestPoly, filter);
        float cost = best->cost + toNode;
        // Written as >= so that a cost that is not a number fails it just as a negative one does.
        bool regularStep = toNode >= 0.0f;
        float heuristic;
        if (neighbourRef == m_Search.endRef)
        {
            const float toEnd =
                TraversalCost(neighbour->pos, m_Search.endPos, neighbourTile, neighbourPoly, filter);
            cost += toEnd;
            regularStep = regularStep && toEnd >= 0.0f;
            heuristic = 0;
        }
        else
            heuristic = neighbour->heuristic;
        // Remembers the polygon nearest the end for a partial result. A node met for the first
        // time cannot be skipped by the tests below, so a new best node does get its parent.
        if (heuristic < m_Search.bestHeuristic)
        {
            m_Search.bestHeuristic = heuristic;
            m_Search.bestNode = neighbour;
        }
        const float total = cost + heuristic;
        // Only a value that is not a number differs from itself.
        if (!regularStep || !(total == total))
            m_Search.irregularCosts = true;
        const bool visited = (neighbour->flags & (kSearchNodeOpen | kSearchNodeClosed)) != 0;
        if (visited && total >= neighbour->total)
            continue;
        // With costs that never fall along a chain an ancestor cannot improve through its
        // descendant. A negative cost or one that is not a number (a layer cost from data) can
        // pass the test above: re-parenting an ancestor onto its descendant would close the chain.
        if (visited && m_Search.irregularCosts && m_MainPool.IsAncestorOf(neighbour, best))
            continue;
        neighbour->SetParentIndex(m_MainPool.IndexOf(best));
        neighbour->cost = cost;
        neighbour->total = total;
        neighbour->id = neighbourRef;
        // A closed node that improves is opened again, so that its lower cost reaches its own
        // neighbours.
        neighbour->flags &= ~kSearchNodeClosed;
        // The open flag means the node is in the heap: its changed total calls for a move there,
        // while a new or reopened node has to be pushed.
        if (neighbour->flags & kSearchNodeOpen)
            m_OpenHeap.Modify(neighbour);
        else
        {
            neighbour->flags |= kSearchNodeOpen;
            m_OpenHeap.Push(neighbour);
        }
    }
}

// A search still in progress counts, so a caller may stop early and take the best path so far. The
// zeroed state left by a finished search has neither bit and fails.
bool NavQuery::HasSearchResult() const
{
    return !NavMeshStatusFailed(m_Search.status) &&
           (m_Search.status & (kNavMeshSuccess | kNavMeshInProgress)) != 0;
}

NavMeshStatus NavQuery::FinishPathSearch(SearchNode* node, PolyRef* path, int* count, int max)
{
    NavMeshStatus status = kNavMeshSuccess;
    if (m_Search.startRef == m_Search.endRef)
    {
        if (max > 0)
        {
            path[0] = m_Search.startRef;
            *count = 1;
        }
        else
            status |= kNavMeshBufferTooSmall;
    }
    else
    {
        // Taken before the state is cleared, so that details such as running out of nodes reach
        // the caller.
        status |= m_Search.status & kNavMeshStatusDetailMask;
        if (!m_MainPool.WriteReversedChain(node, path, count, max))
            status |= kNavMeshBufferTooSmall;
    }
    std::memset(&m_Search, 0, sizeof(m_Search));
    return status;
}

NavMeshStatus NavQuery::EndPathSearch(PolyRef* path, int* count, int max)
{
    *count = 0;
    // A search never begun, or already ended, has no result either.
    if (!HasSearchResult())
    {
        std::memset(&m_Search, 0, sizeof(m_Search));
        return kNavMeshFailure;
    }
    // The test on the references comes first because bestNode is null when start and end are the
    // same polygon.
    if (m_Search.startRef != m_Search.endRef && m_Search.bestNode->id != m_Search.endRef)
        m_Search.status |= kNavMeshPartialResult;
    return FinishPathSearch(m_Search.bestNode, path, count, max);
}

// Ends the search at the furthest polygon of an existing path that the search reached, rather than
// at the one closest to the end.
NavMeshStatus NavQuery::EndPathSearchNearest(const PolyRef* existing, int existingCount, PolyRef* path,
                                             int* count, int max)
{
    *count = 0;
    // Returns without touching the search, so EndPathSearch can still collect its result.
    if (existingCount <= 0)
        return kNavMeshFailure;
    if (!HasSearchResult())
    {
        std::memset(&m_Search, 0, sizeof(m_Search));
        return kNavMeshFailure;
    }
    SearchNode* node = nullptr;
    if (m_Search.startRef != m_Search.endRef)
    {
        // Scans from the back: if the path is A, B, C, D and the search has nodes for A, B and C,
        // the result ends at C.
        for (int i = existingCount - 1; i >= 0 && node == nullptr; i--)
            node = m_MainPool.Find(existing[i]);
        if (node == nullptr)
            return kNavMeshFailure;
    }
    return FinishPathSearch(node, path, count, max);
}
