/*
 * Checks the queue that spreads path searches over several updates. Request hands out a handle,
 * Update spends a budget of search iterations, and TakeResult fetches the path and gives the
 * handle up. The tests follow a request through waiting, running, finished and gone, and also
 * cover a full queue and results that nobody takes.
 */
#include "Runtime/NavMesh/Library/PathRequestQueue.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"

using namespace navtest;

namespace
{
// A 12 × 1 corridor of cells: a path from one end to the other takes many iterations.
struct QueueWorld
{
    // The queue is declared after the mesh it is initialised with, so it is destroyed first.
    GridMesh grid;
    MeshPtr mesh;
    PathRequestQueue queue;

    QueueWorld()
    {
        GridDesc desc;
        desc.cellsPerTile = 12;
        desc.open = [](int, int gz) { return gz == 0; };
        grid = BuildGridMesh(desc);
        mesh = LoadMesh(grid.set);
        EXPECT_TRUE(queue.Init(256, 4096, mesh.get()));
    }

    PathQueueHandle RequestAcross(const LayerFilter& filter)
    {
        const float start[3] = {0.5f, 0, 0.5f}, end[3] = {11.5f, 0, 0.5f};
        return queue.Request(grid.RefAt(0, 0), grid.RefAt(11, 0), start, end, filter);
    }
};
} // namespace

TEST(PathRequestQueue, SpentBudgetResumesOnTheSameSlot)
{
    QueueWorld w;
    const LayerFilter filter;
    const PathQueueHandle handle = w.RequestAcross(filter);
    // Handle 0 means that the request was refused.
    ASSERT_NE(0u, handle);
    EXPECT_EQ(0u, w.queue.Status(handle)); // not started
    int updates = 0;
    // The limit of 50 updates keeps a search that never finishes from hanging the test.
    while (!NavMeshStatusSucceeded(w.queue.Status(handle)) && updates < 50)
    {
        w.queue.Update(2);
        updates++;
        ASSERT_FALSE(NavMeshStatusFailed(w.queue.Status(handle)));
    }
    // Two iterations per update cannot cross twelve cells at once, so several updates show that
    // the search went on from where it stopped.
    EXPECT_GT(updates, 3);
    PolyRef path[256];
    int count = 0;
    UInt32 stamp = 0;
    EXPECT_TRUE(NavMeshStatusSucceeded(w.queue.TakeResult(handle, path, &count, &stamp, 256)));
    ASSERT_EQ(12, count);
    EXPECT_EQ(w.grid.RefAt(11, 0), path[11]);
    // The stamp is the mesh's change counter, so a caller can compare it with the counter later.
    EXPECT_EQ(w.mesh->GetChangeCounter(), stamp);
    // Taken: the handle is gone.
    EXPECT_EQ(kNavMeshFailure, w.queue.Status(handle));
    EXPECT_EQ(kNavMeshFailure, w.queue.TakeResult(handle, path, &count, &stamp, 256));

    // A search marked stale while it runs hands out stamp 0.
    const PathQueueHandle second = w.RequestAcross(filter);
    w.queue.Update(2);
    ASSERT_TRUE(NavMeshStatusInProgress(w.queue.Status(second)));
    // The mark has to come while the search is running; it still finishes and yields its path.
    w.queue.DropStamp(second);
    w.queue.Update(10000);
    EXPECT_TRUE(NavMeshStatusSucceeded(w.queue.TakeResult(second, path, &count, &stamp, 256)));
    EXPECT_EQ(0u, stamp);
}

TEST(PathRequestQueue, EightSlotsAndUntakenResultsExpire)
{
    QueueWorld w;
    const LayerFilter filter;
    std::vector<PathQueueHandle> handles;
    for (int i = 0; i < PathRequestQueue::kSlotCount; i++)
        handles.push_back(w.RequestAcross(filter));
    EXPECT_EQ(0u, w.RequestAcross(filter)); // a ninth waits for a slot
    // A new queue numbers its handles from 1, so the eighth request gets 8.
    EXPECT_EQ(8u, handles.back());
    w.queue.Update(10000);
    for (PathQueueHandle handle : handles)
        EXPECT_TRUE(NavMeshStatusSucceeded(w.queue.Status(handle))) << handle;
    // Kept for three further updates, lost on the third.
    w.queue.Update(10000);
    w.queue.Update(10000);
    // Two further updates have passed. Asking for the status does not take the result, nor does it
    // prolong its stay.
    EXPECT_TRUE(NavMeshStatusSucceeded(w.queue.Status(handles[0])));
    w.queue.Update(10000);
    EXPECT_EQ(kNavMeshFailure, w.queue.Status(handles[0]));
    // The expired results have freed their slots. The refused ninth request used up no number, so
    // this one gets 9.
    EXPECT_EQ(9u, w.RequestAcross(filter));
}
