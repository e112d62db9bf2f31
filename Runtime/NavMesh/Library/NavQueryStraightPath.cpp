// NavQuery: string pulling of a polygon path into corner points (the funnel over its portals).
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/NavQuery.h"

namespace
{
struct StraightPathOutput
{
    float* points;
    UInt8* flags;
    PolyRef* refs;
    int count;
    int max;

    // Appends a corner, or re-flags the last one when it lies at the same place. Returns 0 to go
    // on, else the final status (the end was reached or the output is full).
    NavMeshStatus Append(const float* pos, UInt8 flag, PolyRef ref)
    {
        if (count > 0 && NavVEqual(&points[(count - 1) * 3], pos))
        {
            if (flags != nullptr)
                flags[count - 1] = flag;
            if (refs != nullptr)
                refs[count - 1] = ref;
        }
        else
        {
            NavVCopy(&points[count * 3], pos);
            if (flags != nullptr)
                flags[count] = flag;
            if (refs != nullptr)
                refs[count] = ref;
            count++;
        }
        if (count >= max)
            return kNavMeshSuccess | kNavMeshBufferTooSmall;
        if (flag == kStraightPathEnd)
            return kNavMeshSuccess;
        return 0;
    }
};

UInt8 CornerFlag(PolyRef ref, UInt8 type)
{
    if (ref == 0)
        return kStraightPathEnd;
    return type == kNavMeshPolyTypeOffMesh ? UInt8(kStraightPathOffMeshConnection) : UInt8(0);
}

// One side of the funnel: the portal end that may tighten it, and what it names.
struct FunnelSide
{
    float pos[3];
    PolyRef ref;
    UInt8 type;
    int index;
};
} // namespace

NavMeshStatus NavQuery::BuildStraightPath(const float* startPos, const float* endPos, const PolyRef* path,
                                          int pathCount, float* points, UInt8* flags, PolyRef* refs,
                                          int* count, int max) const
{
    *count = 0;
    if (pathCount <= 0 || path[0] == 0 || max <= 0 || points == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    float first[3], goal[3];
    if (NavMeshStatusFailed(NearestPointOfPolygon(path[0], startPos, first)) ||
        NavMeshStatusFailed(NearestPointOfPolygon(path[pathCount - 1], endPos, goal)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    StraightPathOutput out = {points, flags, refs, 0, max};
    NavMeshStatus done = out.Append(first, kStraightPathStart, path[0]);
    if (done != 0)
    {
        *count = out.count;
        return done;
    }

    float apex[3];
    NavVCopy(apex, first);
    FunnelSide left = {{first[0], first[1], first[2]}, path[0], 0, 0};
    FunnelSide right = left;
    int apexIndex = -1; // the portal the apex lies on; the start lies before portal 0
    for (int i = 0; i < pathCount; i++)
    {
        float portalLeft[3], portalRight[3];
        UInt8 fromType = 0, toType = 0;
        const PolyRef nextRef = i + 1 < pathCount ? path[i + 1] : 0;
        if (i + 1 < pathCount)
        {
            if (NavMeshStatusFailed(
                    PortalBetween(path[i], path[i + 1], portalLeft, portalRight, &fromType, &toType)))
            {
                float closest[3];
                if (NavMeshStatusFailed(ClosestPointOnOutline(path[i], endPos, closest)))
                    return kNavMeshFailure | kNavMeshInvalidParam;
                out.Append(closest, 0, path[i]);
                *count = out.count;
                return kNavMeshSuccess | (out.count >= max ? UInt32(kNavMeshBufferTooSmall) : 0u);
            }
            float t;
            if (i == 0 && NavDistancePtSegSqr2D(apex, portalLeft, portalRight, t) < 0.000001f)
                continue;
        }
        else
        {
            NavVCopy(portalLeft, goal);
            NavVCopy(portalRight, goal);
        }

        FunnelSide* newApex = nullptr;
        if (NavTriArea2D(apex, right.pos, portalRight) <= 0.0f)
        {
            if (NavVEqual(apex, right.pos) || NavTriArea2D(apex, left.pos, portalRight) > 0.0f)
                right = {{portalRight[0], portalRight[1], portalRight[2]}, nextRef, toType, i};
            else
                newApex = &left;
        }
        if (newApex == nullptr && NavTriArea2D(apex, left.pos, portalLeft) >= 0.0f)
        {
            if (NavVEqual(apex, left.pos) || NavTriArea2D(apex, right.pos, portalLeft) < 0.0f)
                left = {{portalLeft[0], portalLeft[1], portalLeft[2]}, nextRef, toType, i};
            else
                newApex = &right;
        }
        if (newApex == nullptr)
            continue;
        // A side becomes the apex only after it moved past the current apex, unless the portals are
        // not numbers (corrupt vertices): then the funnel would restart at the same portal for ever.
        if (newApex->index <= apexIndex)
            break;
        NavVCopy(apex, newApex->pos);
        apexIndex = newApex->index;
        done = out.Append(apex, CornerFlag(newApex->ref, newApex->type), newApex->ref);
        if (done != 0)
        {
            *count = out.count;
            return done;
        }
        const FunnelSide reset = {{apex[0], apex[1], apex[2]}, newApex->ref, newApex->type, apexIndex};
        left = right = reset;
        i = apexIndex;
    }
    if (out.count > 0 && NavVEqual(&points[(out.count - 1) * 3], goal))
        out.count--;
    done = out.Append(goal, kStraightPathEnd, 0);
    *count = out.count;
    return done != 0 ? done : kNavMeshSuccess;
}
