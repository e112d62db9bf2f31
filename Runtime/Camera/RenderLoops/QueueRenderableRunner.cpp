/*
 * Walks one iterator forward through renderables ordered by ascending queue; RunBefore, called
 * with each object's queue in drawing order, and a closing RunRemaining share that position, so
 * nothing runs twice.
 */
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

bool QueueRenderableRunner::RunUpTo(int lastQueueIncluded)
{
    bool ran = false;
    for (; m_Next != m_End && m_Next->first <= lastQueueIncluded; ++m_Next)
    {
        // Renderables of earlier phases are passed over without a call.
        if (m_Next->first >= m_QueueStart)
        {
            m_Next->second->RenderQueue(m_HasReplacementShader);
            ran = true;
        }
    }
    return ran;
}

bool QueueRenderableRunner::RunBefore(int queue)
{
    // m_LastQueueDrawn starts at the phase's first queue. With start 0 and renderables at 0 and
    // 2000, objects of queue 0 trigger nothing, the first object of queue 2000 runs both, and the
    // second runs neither.
    if (queue <= m_LastQueueDrawn)
        return false;
    FlushBatch();
    const bool ran = RunUpTo(queue);
    m_LastQueueDrawn = queue;
    return ran;
}

void QueueRenderableRunner::RunRemaining()
{
    FlushBatch();
    RunUpTo(m_QueueEnd - 1);
}
