#pragma once
// Up to 8 sliced A* searches sharing one query under an iteration budget per update. Slots are
// visited round-robin from the head; a slot whose search spent the budget is continued first in the
// next update, so at most one search is ever in progress on the query. Finished results wait to
// be taken and are dropped after 3 further updates.

#include "Runtime/NavMesh/Library/NavQuery.h"

typedef UInt32 PathQueueHandle; // 0 = none

class PathRequestQueue
{
public:
    enum
    {
        kSlotCount = 8,
        kKeepAliveUpdates = 2 // a finished result survives this many further visits
    };

    PathRequestQueue() = default;
    ~PathRequestQueue() { Purge(); }
    PathRequestQueue(const PathRequestQueue&) = delete;
    PathRequestQueue& operator=(const PathRequestQueue&) = delete;

    bool Init(int maxPathSize, int maxSearchNodes, const TiledNavMesh* mesh);
    void Purge();

    // 0 when every slot is busy. The slot searches with its own copy of the filter: the agent's
    // filter moves when the crowd grows, and the search must not read it after that.
    PathQueueHandle Request(PolyRef startRef, PolyRef endRef, const float* startPoint, const float* endPoint,
                            const LayerFilter& filter);
    void Update(int maxIterations);
    NavMeshStatus Status(PathQueueHandle handle) const;
    // Frees the slot as it reads it; stamp is the mesh's change counter when the search began.
    NavMeshStatus TakeResult(PathQueueHandle handle, PolyRef* path, int* count, UInt32* stamp, int max);
    // The result of a search still running is marked stale.
    void DropStamp(PathQueueHandle handle);

private:
    struct Slot
    {
        PathQueueHandle handle = 0; // 0 = free
        float startPoint[3] = {0, 0, 0};
        float endPoint[3] = {0, 0, 0};
        PolyRef startRef = 0, endRef = 0;
        PolyRef* path = nullptr; // owned, maxPathSize entries
        int pathCount = 0;
        NavMeshStatus status = 0; // 0 = not started
        int keepAlive = 0;
        LayerFilter filter;
        UInt32 meshStamp = 0; // the mesh's change counter when the search began; 0 = stale
    };

    Slot* FindSlot(PathQueueHandle handle);
    const Slot* FindSlot(PathQueueHandle handle) const;
    // Advances one slot's search; false when the budget ran out on it.
    bool VisitSlot(Slot& slot, int* iterationsLeft);

    Slot m_Slots[kSlotCount];
    PathQueueHandle m_NextHandle = 1;
    int m_MaxPathSize = 0;
    int m_Head = 0;
    NavQuery* m_Query = nullptr;
};
