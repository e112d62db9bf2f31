/*
 * Keeps one device's frame record: counters that are zeroed or copied as a group, and a screen
 * group from which the memory use is computed. The batching counters have their own reset and
 * copy, which the whole-frame versions call, so a new batching counter belongs in those two. The
 * screen group, timerStart and active are left alone by both resets and both copies.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <cstring>

GfxDeviceStats::GfxDeviceStats()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    UpdateScreenMemoryStats(64, 64, 4, 4, 4, 0);
}

void GfxDeviceStats::ResetFrame()
{
    renderTargetChanges = 0;
    vertexBufferUploads = vertexBufferUploadBytes = 0;
    indexBufferUploads = indexBufferUploadBytes = 0;
    drawCalls = 0;
    triangleCount = submittedTriangleCount = 0;
    vertexCount = 0;
    ResetBatchCounters();
    // The second scene counter survives the reset: the render loops keep it across frames.
    for (int i = 0; i < kSceneCounterCount; ++i)
    {
        if (i != 1)
            sceneCounters[i] = 0;
    }
}

// Overwrites the batching group and all the scene counters too, including the one ResetFrame
// keeps; whatever the receiver had counted there is lost.
void GfxDeviceStats::CopyFrameCountersFrom(const GfxDeviceStats& o)
{
    renderTargetChanges = o.renderTargetChanges;
    vertexBufferUploads = o.vertexBufferUploads;
    vertexBufferUploadBytes = o.vertexBufferUploadBytes;
    indexBufferUploads = o.indexBufferUploads;
    indexBufferUploadBytes = o.indexBufferUploadBytes;
    drawCalls = o.drawCalls;
    triangleCount = o.triangleCount;
    submittedTriangleCount = o.submittedTriangleCount;
    vertexCount = o.vertexCount;
    CopyBatchCountersFrom(o);
    std::memcpy(sceneCounters, o.sceneCounters, sizeof(sceneCounters));
    renderTime = o.renderTime;
    workerRenderTime = o.workerRenderTime;
}

void GfxDeviceStats::ResetBatchCounters()
{
    batches = batchedDrawCalls = batchedTriangles = batchedVertices = 0;
    batchTime = 0;
}

void GfxDeviceStats::CopyBatchCountersFrom(const GfxDeviceStats& o)
{
    batches = o.batches;
    batchedDrawCalls = o.batchedDrawCalls;
    batchedTriangles = o.batchedTriangles;
    batchedVertices = o.batchedVertices;
    batchTime = o.batchTime;
}

void GfxDeviceStats::UpdateScreenMemoryStats(int width, int height, int depthBytes, int frontBytes,
                                             int backBytes, int aa)
{
    screenWidth = width;
    screenHeight = height;
    // A negative argument keeps the stored value, so a caller can change the size alone.
    if (depthBytes >= 0)
        depthBytesPerPixel = depthBytes;
    if (frontBytes >= 0)
        frontBufferBytesPerPixel = frontBytes;
    if (backBytes >= 0)
        backBufferBytesPerPixel = backBytes;
    if (aa >= 0)
        antiAliasing = aa;
    // Only the depth and back buffers are multiplied by the samples; the front buffer counts once.
    // At 100 x 100 with 4 bytes in each buffer and 4 samples: 100 * (4 + 8 * 4) * 100 = 360000.
    const int samples = antiAliasing > 0 ? antiAliasing : 1;
    screenBytes = width *
                  (frontBufferBytesPerPixel + (depthBytesPerPixel + backBufferBytesPerPixel) * samples) *
                  height;
}
