#pragma once
// Runs the render manager's queue renderables interleaved with a phase's objects: a renderable at
// queue Q runs after every object of a lower queue and before those of a higher one, and before the
// objects of Q itself unless Q is the phase's first queue. Each runs at most once per phase. The
// phase's batch renderer is flushed first, so what was queued before draws before the renderables.

#include "Runtime/Camera/RenderManager.h"

class BatchRenderer;

class QueueRenderableRunner
{
public:
    QueueRenderableRunner(const RenderManager::QueueRenderables& renderables, int queueStart, int queueEnd,
                          bool hasReplacementShader, BatchRenderer* batch = nullptr);
    // Before drawing an object of queue Q: runs the renderables due; true when one ran.
    bool RunBefore(int queue);
    // After the phase's last object: runs the renderables left in the phase.
    void RunRemaining();

private:
    // True when a renderable ran.
    bool RunUpTo(int lastQueueIncluded);
    void FlushBatch();

    RenderManager::QueueRenderables::const_iterator m_Next;
    RenderManager::QueueRenderables::const_iterator m_End;
    int m_QueueStart;
    int m_QueueEnd;
    int m_LastQueueDrawn;
    bool m_HasReplacementShader;
    BatchRenderer* m_Batch; // null: the phase draws without one
};
