#pragma once
// One pass of CPU skinning jobs: Begin reserves the records and opens a job group, Skin maps stream 0 of
// the destination buffer (or keeps the record's own destination) and queues one job, and End waits for
// every job, unmaps the buffers and frees the pose arrays. Passes do not nest. The device's own skinning
// keeps one for the main thread; the threaded device's worker keeps its own.

#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Threads/JobScheduler.h"

#include <vector>

class VBO;

class SkinningBatch
{
public:
    void Begin(int maxSkinCount);
    // Skins into vbo's stream 0, or into the record's own destination when vbo is null. False when the
    // stream cannot be mapped: the buffer keeps its vertices and the pose array is freed.
    bool Skin(const SkinMeshInfo& skin, VBO* vbo);
    void End();

private:
    // The job's record: the kernels read the SkinMeshInfo at its start.
    struct Job
    {
        SkinMeshInfo info;
        VBO* vbo; // mapped until the pass ends; null when the record kept its own destination
    };

    std::vector<Job> m_Jobs; // reserved at Begin: the job workers hold pointers into it
    JobGroupID m_Group = JobScheduler::kNoJobGroup;
    bool m_Open = false;
};
