// NavQuery: the ray cast that records crossed polygons and the wall it hits, and the ground-plane
// ray cast that sums layer costs.
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/NavQuery.h"

#include <cfloat>

namespace
{
// Walks a straight ray over the mesh polygon by polygon, in the ground plane (x and z), until it
// ends or meets something it cannot cross. Both casts find the edge where the ray leaves the
// current polygon, follow a link over that edge and keep t as the share of the ray covered so far.
// One lists the crossed polygons and gives the wall point; the other sums length times layer cost
// and gives the flags of a polygon the filter refuses. A step limit ends a walk that loops.
void NormalizeGround(float* v)
{
    const float len = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    if (len > 0.0f)
    {
        v[0] /= len;
        v[2] /= len;
    }
}

// Whether a tile-border link's part of the edge holds the ray's crossing point.
bool BorderLinkHoldsCrossing(const NavMeshLink& link, const float* left, const float* right,
                             const float* crossing)
{
    int axis;
    // Sides 0 and 4 are measured along z, sides 2 and 6 along x; a link on another side never
    // holds the crossing.
    if (link.side == 0 || link.side == 4)
        axis = 2;
    else if (link.side == 2 || link.side == 6)
        axis = 0;
    else
        return false;
    const float s = 1.0f / 255.0f;
    // bmin and bmax mark a part of the edge, from 0 at left to 255 at right. With left at 0, right
    // at 10, bmin 51 and bmax 102, the link covers 2 to 4.
    float lmin = left[axis] + (right[axis] - left[axis]) * (link.bmin * s);
    float lmax = left[axis] + (right[axis] - left[axis]) * (link.bmax * s);
    if (lmin > lmax)
        std::swap(lmin, lmax);
    return crossing[axis] >= lmin && crossing[axis] <= lmax;
}
} // namespace

NavMeshStatus NavQuery::CastRay(PolyRef startRef, const float* startPos, const float* endPos,
                                const LayerFilter& filter, float* t, float* hitPos, float* hitNormal,
                                PolyRef* visited, int* visitedCount, int maxVisited) const
{
    *t = 0;
    if (visitedCount != nullptr)
        *visitedCount = 0;
    if (!m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0;
    NavMeshStatus status = kNavMeshSuccess;
    int n = 0;
    PolyRef cur = startRef;
    // Over convex polygons a ray meets each at most once; more steps than polygons means the
    // stored links and shapes disagree and would send it round in a loop.
    for (SInt64 steps = 0; cur != 0; steps++)
    {
        if (steps > m_Mesh->GetPolyCount())
        {
            status = kNavMeshFailure | kNavMeshInvalidParam;
            break;
        }
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        m_Mesh->GetTileAndPolyByRefUnsafe(cur, &tile, &poly);
        float verts[kNavMeshMaxPolyVertices * 3];
        const int nv = PolygonVertices(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        if (!NavIntersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax) &&
            segMax != -1)
            break;
        *t = tmax > *t ? tmax : *t;
        // A full list does not stop the ray: it goes on to find the wall, and the status tells
        // that polygons are absent from the list.
        if (n < maxVisited && visited != nullptr)
            visited[n++] = cur;
        else
            status |= kNavMeshBufferTooSmall;
        // Without an exit edge the ray ends in this polygon. FLT_MAX tells the caller that no wall
        // was hit; hitPos is not written.
        if (segMax == -1)
        {
            *t = FLT_MAX;
            break;
        }
        const float* left = &verts[segMax * 3];
        const float* right = &verts[((segMax + 1) % nv) * 3];
        float crossing[3];
        NavVLerp(crossing, startPos, endPos, tmax);
        PolyRef next = 0;
        for (UInt32 i = poly->firstLink; i != UInt32(kNavMeshNullLink) && next == 0; i = tile->links[i].next)
        {
            const NavMeshLink& link = tile->links[i];
            if (link.edge != segMax)
                continue;
            const NavMeshTile* nextTile;
            const NavMeshPoly* nextPoly;
            m_Mesh->GetTileAndPolyByRefUnsafe(link.ref, &nextTile, &nextPoly);
            if (nextPoly->GetType() == kNavMeshPolyTypeOffMesh || !filter.PassFilter(nextPoly))
                continue;
            // A link inside the tile, or one from 0 to 255, covers the whole edge. Another covers
            // a part, and the ray may use it only where it crosses that part.
            if (link.side == kNavMeshInsideTile || (link.bmin == 0 && link.bmax == 255) ||
                BorderLinkHoldsCrossing(link, left, right, crossing))
                next = link.ref;
        }
        if (next == 0)
        {
            hitNormal[0] = right[2] - left[2];
            hitNormal[2] = -(right[0] - left[0]);
            NormalizeGround(hitNormal);
            if (hitPos != nullptr)
            {
                NavVLerp(hitPos, startPos, endPos, *t);
                const float ex = right[0] - left[0], ez = right[2] - left[2];
                const float lenSqr = ex * ex + ez * ez;
                const float along =
                    lenSqr > 0 ? ((hitPos[0] - left[0]) * ex + (hitPos[2] - left[2]) * ez) / lenSqr : 0;
                // The height is taken from the edge at the hit, since the ray's own y need not
                // follow the surface.
                hitPos[1] = left[1] + (right[1] - left[1]) * along;
            }
            break;
        }
        cur = next;
    }
    if (visitedCount != nullptr)
        *visitedCount = n;
    return status;
}

NavMeshStatus NavQuery::CastRayCost(PolyRef startRef, const float* startPos, const float* endPos,
                                    const LayerFilter& filter, float* t, float* hitNormal,
                                    UInt32* blockingFlags, float* cost) const
{
    *t = 0;
    *cost = 0;
    *blockingFlags = 0;
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0;
    if (!m_Mesh->IsValidPolyRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const float d[3] = {endPos[0] - startPos[0], 0, endPos[2] - startPos[2]};
    const float lenSqr = d[0] * d[0] + d[2] * d[2];
    // Ground length, which turns a span of t into distance: going from 0.25 to 0.75 of a ray 8
    // long, in a layer of cost 2, adds 2 * 0.5 * 8 = 8.
    const float len = std::sqrt(lenSqr);
    PolyRef cur = startRef;
    for (SInt64 steps = 0; cur != 0; steps++)
    {
        if (steps > m_Mesh->GetPolyCount())
            return kNavMeshFailure | kNavMeshInvalidParam;
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        m_Mesh->GetTileAndPolyByRefUnsafe(cur, &tile, &poly);
        // Tested on entry, for the start polygon too, so t and hitNormal still describe the edge
        // crossed to get here.
        if (!filter.PassFilter(poly))
        {
            *blockingFlags = poly->flags;
            break;
        }
        float param = 1.0f;
        int exitEdge = -1;
        PolyRef neighbour = 0;
        float normal[3] = {0, 0, 0};
        const int nv = poly->vertCount;
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            float v[3], vp[3];
            NavVSub(v, NavMeshPolyVertex(tile, poly, i), startPos);
            NavVSub(vp, NavMeshPolyVertex(tile, poly, j), startPos);
            const float s = v[2] * d[0] - v[0] * d[2];
            const float sp = vp[2] * d[0] - vp[0] * d[2];
            // s and sp tell on which side of the ray's line the two ends lie. Only an edge going
            // from the positive to the negative side is an exit; the entry edge goes the other
            // way. The margins also keep sp - s above zero for the division, and a ray of no
            // ground length matches no edge.
            if (!((sp > 0.0001f && s <= 0.0f) || (sp >= 0.0f && s < -0.0001f)))
                continue;
            const float edgeParam =
                (sp * (v[0] * d[0] + v[2] * d[2]) - s * (vp[0] * d[0] + vp[2] * d[2])) / (sp - s) / lenSqr;
            // The nearest exit wins. A ray through a corner can match both edges there with equal
            // parameters; the second replaces the first only if the first led to no neighbour.
            if (exitEdge != -1 && (edgeParam > param || (edgeParam == param && neighbour != 0)))
                continue;
            param = edgeParam;
            exitEdge = j;
            neighbour = 0;
            for (UInt32 l = poly->firstLink; l != UInt32(kNavMeshNullLink); l = tile->links[l].next)
            {
                if (tile->links[l].edge == j)
                {
                    neighbour = tile->links[l].ref;
                    break;
                }
            }
            // The dot product of this normal with d is s - sp, which the exit test keeps negative,
            // so it points back against the ray.
            normal[0] = v[2] - vp[2];
            normal[2] = vp[0] - v[0];
        }
        // Only the part of the ray inside this polygon counts: where the end lies inside, the exit
        // edge is beyond it.
        *cost += filter.GetLayerCost(poly->GetArea()) * ((param < 1.0f ? param : 1.0f) - *t) * len;
        if (param > 0.9999f)
        {
            *t = 1.0f;
            hitNormal[0] = hitNormal[1] = hitNormal[2] = 0;
            return kNavMeshSuccess;
        }
        *t = param > 0.0f ? param : 0.0f;
        NavVCopy(hitNormal, normal);
        cur = neighbour;
    }
    NormalizeGround(hitNormal);
    return kNavMeshSuccess;
}
