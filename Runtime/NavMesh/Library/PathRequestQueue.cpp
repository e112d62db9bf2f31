/*
 * Spreads path searches over several updates. Request stores the inputs in a free slot and returns
 * a handle; Update passes the slots in turn to VisitSlot, which begins, steps and finishes each
 * search; TakeResult copies the path out and frees the slot. The slot's status drives this: 0
 * waits to begin, in progress occupies the shared query, and success or failure waits to be
 * collected. Until Init succeeds, Request returns 0.
 */
#include "Runtime/NavMesh/Library/PathRequestQueue.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"

#include <algorithm>
#include <cstring>

bool PathRequestQueue::Init(int maxPathSize, int maxSearchNodes, const TiledNavMesh* mesh)
{
    Purge();
    m_Query = NavQuery::Create();
    if (m_Query == nullptr || NavMeshStatusFailed(m_Query->Init(mesh, maxSearchNodes)) || maxPathSize <= 0)
    {
        Purge();
        return false;
    }
    for (Slot& slot : m_Slots)
    {
        slot.path = static_cast<PolyRef*>(NavMeshAllocate(sizeof(PolyRef) * size_t(maxPathSize)));
        if (slot.path == nullptr)
        {
            Purge();
            return false;
        }
    }
    m_MaxPathSize = maxPathSize;
    return true;
}

void PathRequestQueue::Purge()
{
    for (Slot& slot : m_Slots)
    {
        NavMeshFree(slot.path);
        slot.path = nullptr;
        slot.handle = 0;
        slot.status = 0;
        slot.pathCount = 0;
    }
    NavQuery::Destroy(m_Query);
    m_Query = nullptr;
    m_MaxPathSize = 0;
    // m_NextHandle isn't reset, so a handle from before the purge doesn't match the next requests.
    m_Head = 0;
}

PathQueueHandle PathRequestQueue::Request(PolyRef startRef, PolyRef endRef, const float* startPoint,
                                          const float* endPoint, const LayerFilter& filter)
{
    if (m_Query == nullptr)
        return 0;
    for (Slot& slot : m_Slots)
    {
        if (slot.handle != 0)
            continue;
        slot.handle = m_NextHandle++;
        // On wrap-around 0 is skipped, as it marks a free slot.
        if (m_NextHandle == 0)
            m_NextHandle = 1;
        NavVCopy(slot.startPoint, startPoint);
        NavVCopy(slot.endPoint, endPoint);
        slot.startRef = startRef;
        slot.endRef = endRef;
        slot.filter = filter;
        slot.status = 0;
        slot.pathCount = 0;
        slot.keepAlive = 0;
        return slot.handle;
    }
    return 0;
}

bool PathRequestQueue::VisitSlot(Slot& slot, int* iterationsLeft)
{
    if (slot.handle == 0)
        return true;
    if (NavMeshStatusSucceeded(slot.status) || NavMeshStatusFailed(slot.status))
    {
        // With a limit of 2, the first two visits raise the count to 1 and 2, and the third makes
        // it 3 and frees the slot. The path buffer stays for the next request.
        if (++slot.keepAlive > kKeepAliveUpdates)
        {
            slot.handle = 0;
            slot.status = 0;
        }
        return true;
    }
    if (slot.status == 0)
    {
        slot.status =
            m_Query->BeginPathSearch(slot.startRef, slot.endRef, slot.startPoint, slot.endPoint, slot.filter);
        slot.meshStamp = m_Query->GetMesh()->GetChangeCounter();
    }
    if (NavMeshStatusInProgress(slot.status))
    {
        int done = 0;
        slot.status = m_Query->StepPathSearch(*iterationsLeft, &done);
        *iterationsLeft -= done;
    }
    // Runs in the same visit in which the search succeeds, and once only, because later visits
    // return early above. The final status is the one from copying the path out.
    if (NavMeshStatusSucceeded(slot.status))
        slot.status = m_Query->EndPathSearch(slot.path, &slot.pathCount, m_MaxPathSize);
    // Also false when the search finished exactly on the last iteration; the next update then
    // visits this slot again and starts counting its keep-alive.
    return *iterationsLeft > 0;
}

void PathRequestQueue::Update(int maxIterations)
{
    int iterationsLeft = maxIterations;
    // Capped at one round, so a slot is visited at most once per update even with budget left.
    for (int visited = 0; visited < kSlotCount && m_Query != nullptr; visited++)
    {
        if (!VisitSlot(m_Slots[m_Head % kSlotCount], &iterationsLeft))
            return; // the same slot continues first next time
        m_Head = (m_Head + 1) % kSlotCount;
    }
}

PathRequestQueue::Slot* PathRequestQueue::FindSlot(PathQueueHandle handle)
{
    return const_cast<Slot*>(static_cast<const PathRequestQueue*>(this)->FindSlot(handle));
}

const PathRequestQueue::Slot* PathRequestQueue::FindSlot(PathQueueHandle handle) const
{
    // Free slots carry handle 0 and would match it.
    if (handle == 0)
        return nullptr;
    for (const Slot& slot : m_Slots)
    {
        if (slot.handle == handle)
            return &slot;
    }
    return nullptr;
}

NavMeshStatus PathRequestQueue::Status(PathQueueHandle handle) const
{
    const Slot* slot = FindSlot(handle);
    return slot != nullptr ? slot->status : kNavMeshFailure;
}

NavMeshStatus PathRequestQueue::TakeResult(PathQueueHandle handle, PolyRef* path, int* count, UInt32* stamp,
                                           int max)
{
    *count = 0;
    Slot* slot = FindSlot(handle);
    if (slot == nullptr)
        return kNavMeshFailure;
    const NavMeshStatus status = slot->status;
    *count = std::min(slot->pathCount, max);
    std::memcpy(path, slot->path, sizeof(PolyRef) * size_t(*count));
    *stamp = slot->meshStamp;
    slot->handle = 0;
    slot->status = 0;
    return status;
}

void PathRequestQueue::DropStamp(PathQueueHandle handle)
{
    Slot* slot = FindSlot(handle);
    // A request that hasn't begun needs no mark: it takes a fresh stamp when its search starts.
    if (slot != nullptr && NavMeshStatusInProgress(slot->status))
        slot->meshStamp = 0;
}
