/*
 * Turns requests to move an agent's target into corridors, with at most one request per agent in a
 * packed array. RequestMoveTarget and AdjustMoveTarget only record what is wanted.
 * UpdatePathRequests then applies adjustments and queues waiting searches, lets the queue run, and
 * finally collects results and drops finished requests. The agent's pendingRequest flag is raised
 * when a request is opened, and a request whose flag is down is discarded.
 */
#include "Runtime/NavMesh/Library/CrowdSim.h"

#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/PathMerge.h"

#include <algorithm>
#include <cstring>

namespace
{
enum
{
    kMaxAdjustVisited = 16
};
} // namespace

PathRequest* CrowdSim::FindRequestOf(int agent)
{
    for (int i = 0; i < m_RequestCount; i++)
    {
        if (m_Requests[i].agent == agent)
            return &m_Requests[i];
    }
    return nullptr;
}

const PathRequest* CrowdSim::FindRequest(int agent) const
{
    return const_cast<CrowdSim*>(this)->FindRequestOf(agent);
}

// The new entry is zeroed, so it starts with no handle, no adjustment and an empty scratch path.
// The returned pointer is good only until UpdatePathRequests packs the array.
PathRequest* CrowdSim::AppendRequest(int agent)
{
    if (m_RequestCount >= m_MaxAgents)
        return nullptr;
    PathRequest* request = &m_Requests[m_RequestCount++];
    std::memset(request, 0, sizeof(*request));
    request->agent = agent;
    return request;
}

// Reuses the agent's request if there is one and leaves its state alone; stateIfNew applies only
// to a fresh entry. Returns null for an unknown agent, a zero polygon or a full array.
PathRequest* CrowdSim::OpenRequest(int index, PolyRef ref, UInt8 stateIfNew)
{
    SimAgent* agent = GetAgent(index);
    if (agent == nullptr || ref == 0)
        return nullptr;
    PathRequest* request = FindRequestOf(index);
    if (request == nullptr)
    {
        request = AppendRequest(index);
        if (request == nullptr)
            return nullptr;
        request->state = stateIfNew;
    }
    // An agent crossing a link keeps that state, so a new target does not break off the traversal.
    if (agent->state != kSimAgentOnLink)
        agent->state = kSimAgentWalking;
    agent->pendingRequest = 1;
    return request;
}

bool CrowdSim::RequestMoveTarget(int index, PolyRef ref, const float* point)
{
    PathRequest* request = OpenRequest(index, ref, kPathRequestWaiting);
    if (request == nullptr)
        return false;
    request->targetRef = ref;
    NavVCopy(request->targetPoint, point);
    request->handle = 0;
    request->state = kPathRequestWaiting;
    // The scratch path records where the target wanders after the request; it starts at the
    // requested polygon.
    request->scratch[0] = ref;
    request->scratchCount = 1;
    return true;
}

// Without an open request this makes an adjust-only one, which moves the corridor's target without
// a search. With one open, the adjustment is applied to that request's target instead.
bool CrowdSim::AdjustMoveTarget(int index, PolyRef ref, const float* point)
{
    PathRequest* request = OpenRequest(index, ref, kPathRequestAdjustOnly);
    if (request == nullptr)
        return false;
    request->adjustedRef = ref;
    NavVCopy(request->adjustedPoint, point);
    return true;
}

void CrowdSim::InvalidateAgentPath(int index)
{
    SimAgent* agent = GetAgent(index);
    if (agent == nullptr || !agent->active)
        return;
    agent->corridor.MarkStale(true);
    // The pending search must be told as well, since CompleteQueuedRequest later writes the
    // result's stamp over the stale mark just set.
    const PathRequest* request = agent->pendingRequest ? FindRequestOf(index) : nullptr;
    if (request != nullptr)
        m_PathQueue.DropStamp(request->handle);
}

void CrowdSim::CompleteQueuedRequest(PathRequest& request)
{
    const NavMeshStatus status = m_PathQueue.Status(request.handle);
    if (NavMeshStatusFailed(status))
    {
        // The agent keeps its present corridor, and the state makes UpdatePathRequests drop the
        // request.
        request.handle = 0;
        request.state = kPathRequestNone;
        return;
    }
    if (!NavMeshStatusSucceeded(status))
        return; // still searching
    SimAgent& agent = m_Agents[request.agent];
    Corridor& corridor = agent.corridor;
    int count = 0;
    UInt32 stamp = 0;
    const NavMeshStatus taken =
        m_PathQueue.TakeResult(request.handle, m_PathResult, &count, &stamp, kMaxPathResult);
    request.handle = 0;
    corridor.SetMeshStamp(stamp);
    // More than one scratch polygon means the target moved after the request, so the result's end
    // is extended or trimmed to follow it.
    if (request.scratchCount > 1)
        count = MergeEndMoved(m_PathResult, count, kMaxPathResult, request.scratch, request.scratchCount);
    const bool valid = NavMeshStatusSucceeded(taken) && count > 0;
    request.state = kPathRequestNone;
    // The result can only be joined on if it begins at the polygon where the corridor now ends.
    if (!valid || corridor.GetLastPoly() != m_PathResult[0])
        return;
    // The agent went on walking its old corridor: keep what it has not passed yet in front.
    const int kept = corridor.GetPathCount() - 1;
    if (kept > 0)
    {
        // The corridor's last polygon is left out because the result starts with it. A corridor of
        // 3 and a result of 5 give 2 kept in front and 7 in all. If the sum exceeds the buffer,
        // the far end of the result is cut.
        count = std::min(count, kMaxPathResult - kept);
        std::memmove(m_PathResult + kept, m_PathResult, sizeof(PolyRef) * size_t(count));
        std::memcpy(m_PathResult, corridor.GetPath(), sizeof(PolyRef) * size_t(kept));
        count += kept;
    }
    float target[3];
    NavVCopy(target, request.targetPoint);
    // When the path ends on another polygon than the one requested, the target is pulled to the
    // nearest point on that last polygon, so that it lies on the path.
    if (m_PathResult[count - 1] != request.targetRef &&
        !NavMeshStatusSucceeded(
            m_Query->NearestPointOfPolygon(m_PathResult[count - 1], request.targetPoint, target)))
        return;
    corridor.SetCorridor(target, m_PathResult, count, NavMeshStatusDetail(status, kNavMeshPartialResult));
    request.state = kPathRequestDone;
}

void CrowdSim::UpdatePathRequests()
{
    for (int i = 0; i < m_RequestCount; i++)
    {
        PathRequest& request = m_Requests[i];
        SimAgent& agent = m_Agents[request.agent];
        // Marked here and removed by the second loop, so the array is not changed while this loop
        // walks it.
        if (!agent.active || !agent.pendingRequest)
        {
            request.state = kPathRequestNone;
            continue;
        }
        if (request.adjustedRef != 0)
        {
            RefreshFilter(request.agent);
            const LayerFilter& filter = m_Filters[request.agent];
            if (request.state == kPathRequestAdjustOnly)
            {
                agent.corridor.MoveTargetPosition(request.adjustedPoint, *m_Query, filter);
                request.state = kPathRequestDone;
                continue;
            }
            float slid[3];
            PolyRef visited[kMaxAdjustVisited];
            int n = 0;
            // Starts from the last scratch polygon, where the target now is. There is at least
            // one, because adjust-only requests, which have none, were handled above.
            m_Query->SlideAlongSurface(request.scratch[request.scratchCount - 1], request.targetPoint,
                                       request.adjustedPoint, filter, slid, visited, &n, kMaxAdjustVisited);
            request.scratchCount =
                MergeEndMoved(request.scratch, request.scratchCount, PathRequest::kMaxScratch, visited, n);
            NavVCopy(request.targetPoint, slid);
            // Cleared so that the same adjustment is not applied again on the next update.
            request.adjustedRef = 0;
            std::memset(request.adjustedPoint, 0, sizeof(request.adjustedPoint));
        }
        if (request.state == kPathRequestWaiting)
        {
            RefreshFilter(request.agent);
            float start[3];
            NavVCopy(start, agent.corridor.GetPosition());
            const PolyRef startRef = agent.corridor.GetFirstPoly();
            request.handle = m_PathQueue.Request(startRef, request.targetRef, start, request.targetPoint,
                                                 m_Filters[request.agent]);
            // A handle of 0 leaves the request waiting, to be tried again on the next update.
            // Otherwise the corridor shrinks to the search's start polygon, which is what lets
            // CompleteQueuedRequest match its end with the start of the result.
            if (request.handle != 0)
            {
                // The agent holds still on its polygon while the search runs.
                agent.corridor.SetCorridor(start, &startRef, 1, false);
                request.state = kPathRequestQueued;
            }
        }
    }

    // Runs between the loops, so a search queued above can already finish and be collected below.
    m_PathQueue.Update(m_PathIterationBudget);

    // Packs the surviving requests to the front in their old order: of done, queued, done,
    // waiting, the queued one moves to slot 0, the waiting one to slot 1, and the count becomes 2.
    int kept = 0;
    for (int i = 0; i < m_RequestCount; i++)
    {
        PathRequest& request = m_Requests[i];
        if (request.state == kPathRequestQueued)
            CompleteQueuedRequest(request);
        if (request.state == kPathRequestNone || request.state == kPathRequestDone)
        {
            m_Agents[request.agent].pendingRequest = 0;
            continue;
        }
        if (kept != i)
            m_Requests[kept] = request;
        kept++;
    }
    m_RequestCount = kept;
}
