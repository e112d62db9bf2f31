// The device's CPU skinning: a SkinningBatch for the main thread behind BeginSkinning, SkinMesh and
// EndSkinning.
//
// Skinning runs on the main thread and passes do not nest, so the open pass is one per process rather
// than per device.

#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/SkinningBatch.h"
#include "Runtime/GfxDevice/VBO.h"

void SkinningBatch::Begin(int maxSkinCount)
{
    m_Jobs.clear();
    m_Jobs.reserve(size_t(maxSkinCount > 0 ? maxSkinCount : 0));
    JobScheduler* scheduler = GetJobScheduler();
    m_Group = scheduler != nullptr && maxSkinCount > 0 ? scheduler->BeginGroup(maxSkinCount)
                                                       : JobScheduler::kNoJobGroup;
    m_Open = true;
}

bool SkinningBatch::Skin(const SkinMeshInfo& skin, VBO* vbo)
{
    SkinMeshInfo info = skin;
    if (vbo != nullptr)
    {
        VertexStreamData mapped;
        if (!vbo->MapVertexStream(mapped, 0))
        {
            info.FreePoses();
            return false;
        }
        info.outVertices = mapped.buffer;
    }
    // Past the reserved count (or outside a pass) the job runs here: the records must not move.
    if (!m_Open || m_Jobs.size() == m_Jobs.capacity())
    {
        DeformSkinnedMesh(info);
        info.FreePoses();
        if (vbo != nullptr)
            vbo->UnmapVertexStream(0);
        return true;
    }
    m_Jobs.push_back({info, vbo});
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && m_Group != JobScheduler::kNoJobGroup)
        scheduler->SubmitJob(m_Group, &DeformSkinnedMeshJob, &m_Jobs.back(), nullptr);
    else
        DeformSkinnedMesh(m_Jobs.back().info);
    return true;
}

void SkinningBatch::End()
{
    if (m_Group != JobScheduler::kNoJobGroup)
        GetJobScheduler()->WaitForGroup(m_Group);
    m_Group = JobScheduler::kNoJobGroup;
    for (Job& job : m_Jobs)
    {
        if (job.vbo != nullptr)
            job.vbo->UnmapVertexStream(0);
        job.info.FreePoses();
    }
    m_Jobs.clear();
    m_Open = false;
}

namespace
{
SkinningBatch& MainThreadSkinning()
{
    static SkinningBatch batch;
    return batch;
}
} // namespace

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    MainThreadSkinning().Begin(maxSkinCount);
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    return MainThreadSkinning().Skin(skin, vbo);
}

void GfxDevice::EndSkinning()
{
    MainThreadSkinning().End();
}
