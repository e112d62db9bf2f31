#include "Runtime/Camera/RenderLoops/QueueRenderableRunner.h"

#include "Runtime/GfxDevice/BatchRenderer.h"

QueueRenderableRunner::QueueRenderableRunner(const RenderManager::QueueRenderables& renderables,
                                             int queueStart, int queueEnd, bool hasReplacementShader,
                                             BatchRenderer* batch)
    : m_Next(renderables.begin()), m_End(renderables.end()), m_QueueStart(queueStart), m_QueueEnd(queueEnd),
      m_LastQueueDrawn(queueStart), m_HasReplacementShader(hasReplacementShader), m_Batch(batch)
{
}

void QueueRenderableRunner::FlushBatch()
{
    if (m_Batch)
        m_Batch->Flush();
}

void QueueRenderableRunner::RunUpTo(int lastQueueIncluded)
{
    for (; m_Next != m_End && m_Next->first <= lastQueueIncluded; ++m_Next)
    {
        // Renderables of earlier phases are passed over without a call.
        if (m_Next->first >= m_QueueStart)
            m_Next->second->RenderQueue(m_HasReplacementShader);
    }
}

void QueueRenderableRunner::RunBefore(int queue)
{
    if (queue <= m_LastQueueDrawn)
        return;
    FlushBatch();
    RunUpTo(queue);
    m_LastQueueDrawn = queue;
}

void QueueRenderableRunner::RunRemaining()
{
    FlushBatch();
    RunUpTo(m_QueueEnd - 1);
}
