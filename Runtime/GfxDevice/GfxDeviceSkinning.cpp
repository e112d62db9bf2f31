// The device's CPU skinning batch: BeginSkinning opens a job group, SkinMesh maps stream 0 of the
// renderer's buffer (or keeps the record's own destination) and queues one job per renderer, and
// EndSkinning waits for every job, unmaps the buffers and frees the pose arrays.
//
// Skinning runs on the main thread and batches do not nest, so the open batch is one per process
// rather than per device.

#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Threads/JobScheduler.h"

#include <vector>

namespace
{
// The job's record: the kernels read the SkinMeshInfo at its start.
struct SkinJob
{
    SkinMeshInfo info;
    VBO* vbo; // mapped until the batch ends; null when the record kept its own destination
};

struct SkinningBatch
{
    std::vector<SkinJob> jobs; // reserved at the start: the workers hold pointers into it
    JobGroupID group = JobScheduler::kNoJobGroup;
    bool open = false;
};

SkinningBatch& OpenBatch()
{
    static SkinningBatch batch;
    return batch;
}
} // namespace

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    SkinningBatch& batch = OpenBatch();
    batch.jobs.clear();
    batch.jobs.reserve(size_t(maxSkinCount > 0 ? maxSkinCount : 0));
    JobScheduler* scheduler = GetJobScheduler();
    batch.group = scheduler != nullptr && maxSkinCount > 0 ? scheduler->BeginGroup(maxSkinCount)
                                                           : JobScheduler::kNoJobGroup;
    batch.open = true;
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    SkinningBatch& batch = OpenBatch();
    SkinMeshInfo info = skin;
    if (vbo != nullptr)
    {
        VertexStreamData mapped;
        if (!vbo->MapVertexStream(mapped, 0))
        {
            // The buffer keeps its old contents.
            info.FreePoses();
            return false;
        }
        info.outVertices = mapped.buffer;
    }
    // Past the reserved count (or outside a batch) the job runs here: the records must not move.
    if (!batch.open || batch.jobs.size() == batch.jobs.capacity())
    {
        DeformSkinnedMesh(info);
        info.FreePoses();
        if (vbo != nullptr)
            vbo->UnmapVertexStream(0);
        return true;
    }
    batch.jobs.push_back({info, vbo});
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && batch.group != JobScheduler::kNoJobGroup)
        scheduler->SubmitJob(batch.group, &DeformSkinnedMeshJob, &batch.jobs.back(), nullptr);
    else
        DeformSkinnedMesh(batch.jobs.back().info);
    return true;
}

void GfxDevice::EndSkinning()
{
    SkinningBatch& batch = OpenBatch();
    if (batch.group != JobScheduler::kNoJobGroup)
        GetJobScheduler()->WaitForGroup(batch.group);
    batch.group = JobScheduler::kNoJobGroup;
    for (SkinJob& job : batch.jobs)
    {
        if (job.vbo != nullptr)
            job.vbo->UnmapVertexStream(0);
        job.info.FreePoses();
    }
    batch.jobs.clear();
    batch.open = false;
}
