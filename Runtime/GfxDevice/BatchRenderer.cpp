/*
 * Queues sub-meshes that share channels and renderer kind, so that one batcher call can draw them
 * together. Drawing goes through a static table of callbacks installed from outside; Add reads the
 * kind and decides between queueing and drawing at once, and Flush hands the queue over. The last
 * entries stay undrawn until someone calls Flush.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/HookTables.h"

namespace
{
enum
{
    kBatchRendererReserved = 128,
    kBatchRendererKindCount = 256,
    // Target map bit of the position: a pass that reads no position has nothing to batch.
    kBatchRendererPositionTarget = 1u << kVertexCompVertex
};

struct BatchRendererDrawing
{
    BatchRendererGetKindFunc getKind;
    BatchRendererDrawFunc draw;
    // One slot for each value of the UInt8 kind, so no index needs a range check. Static storage
    // starts out null, meaning no batcher.
    BatchRendererBatcherFunc batchers[kBatchRendererKindCount];
};
BatchRendererDrawing s_BatchRendererDrawing;
} // namespace

void SetBatchRendererDrawing(BatchRendererGetKindFunc getKind, BatchRendererDrawFunc draw)
{
    RecordHookTableInstalled("BatchRendererDrawing", getKind != nullptr && draw != nullptr);
    s_BatchRendererDrawing.getKind = getKind;
    s_BatchRendererDrawing.draw = draw;
}

void SetBatchRendererBatcher(UInt8 kind, BatchRendererBatcherFunc batcher)
{
    s_BatchRendererDrawing.batchers[kind] = batcher;
}

BatchRendererBatcherFunc GetBatchRendererBatcher(UInt8 kind)
{
    return s_BatchRendererDrawing.batchers[kind];
}

BatchRenderer::BatchRenderer() : m_Channels(nullptr), m_RendererKind(kBatchRendererKindNone)
{
    m_Instances.reserve(kBatchRendererReserved);
}

void BatchRenderer::DrawOne(const BatchInstance& instance, const ChannelAssigns& channels)
{
    GetGfxDevice().SetWorldMatrixAndType(instance.worldMatrix.GetPtr(), instance.transformType);
    if (s_BatchRendererDrawing.draw)
        s_BatchRendererDrawing.draw(*instance.renderer, instance.subsetIndex, channels);
}

void BatchRenderer::Add(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels,
                        const Matrix4x4f& matrix, int transformType)
{
    const UInt8 kind = s_BatchRendererDrawing.getKind ? s_BatchRendererDrawing.getKind(renderer)
                                                      : UInt8(kBatchRendererKindNone);
    // Must come before the members are overwritten, because Flush draws the old entries with them.
    // They are compared only while entries wait: after a direct draw they still hold that entry's
    // values. Channels are kept by address and must live until the flush.
    if (!m_Instances.empty() && (&channels != m_Channels || kind != m_RendererKind))
        Flush();
    m_Channels = &channels;
    m_RendererKind = kind;

    const BatchInstance instance = {matrix, &renderer, subsetIndex, transformType};
    const bool batchable = s_BatchRendererDrawing.batchers[kind] != nullptr &&
                           (channels.GetTargetMap() & kBatchRendererPositionTarget) != 0;
    if (batchable)
        m_Instances.push_back(instance);
    else
        DrawOne(instance, channels);
}

void BatchRenderer::Flush()
{
    // The batcher is read from the table now, not at Add, so it has to stay installed while
    // several entries wait.
    if (m_Instances.size() == 1)
        DrawOne(m_Instances[0], *m_Channels);
    else if (m_Instances.size() > 1)
        s_BatchRendererDrawing.batchers[m_RendererKind](m_Instances.data(), m_Instances.size(), *m_Channels);
    m_Instances.resize_uninitialized(0);
    m_Channels = nullptr;
    m_RendererKind = kBatchRendererKindNone;
}
