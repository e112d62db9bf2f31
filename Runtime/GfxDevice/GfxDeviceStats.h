#pragma once
// GfxDeviceStats: the frame statistics one device keeps. Counters advance only while `active` is set
// (between EndClientFrameStats and EndRenderFrameStats); every place that counts tests it first.
//
// With the threaded client in front the record is split: the real device on the worker keeps the
// device counters and workerRenderTime; the client keeps the scene counters and renderTime. The
// batching group (batches to batchTime) is counted where batching runs: on the worker when it has a
// thread, else on the client.

#include "Runtime/Utilities/BaseTypes.h"

struct GfxDeviceStats
{
    enum
    {
        kSceneCounterCount = 6
    };

    // Device counters (what the device itself does).
    SInt32 renderTargetChanges;
    SInt32 vertexBufferUploads;
    SInt32 vertexBufferUploadBytes;
    SInt32 indexBufferUploads;
    SInt32 indexBufferUploadBytes;
    SInt32 drawCalls;
    SInt32 triangleCount;
    SInt32 submittedTriangleCount; // every draw path advances it with triangleCount
    SInt32 vertexCount;
    SInt32 batches;
    SInt32 batchedDrawCalls;
    SInt32 batchedTriangles;
    SInt32 batchedVertices;
    SInt64 batchTime; // performance-counter ticks

    // Scene counters, advanced by the render loops.
    SInt32 sceneCounters[kSceneCounterCount];

    // Screen group (UpdateScreenMemoryStats).
    SInt32 screenWidth;
    SInt32 screenHeight;
    SInt32 frontBufferBytesPerPixel;
    SInt32 depthBytesPerPixel;
    SInt32 backBufferBytesPerPixel;
    SInt32 antiAliasing;
    SInt32 screenBytes;

    double timerStart;      // seconds since start-up
    float renderTime;       // seconds of rendering on the thread that keeps this record
    float workerRenderTime; // seconds of rendering on the device worker
    bool active;            // counting is on

    // Counters zeroed, the screen group at 64 x 64 with 4 bytes per pixel in each buffer and no
    // anti-aliasing (screenBytes 49152), timers zero, inactive.
    GfxDeviceStats();

    // Zeroes the device counters, batchTime and every scene counter but the second.
    void ResetFrame();
    // The batching group alone: batches, the three batched counts and batchTime.
    void ResetBatchCounters();
    void CopyBatchCountersFrom(const GfxDeviceStats& other);
    // Copies the device counters, batchTime, the scene counters, renderTime and workerRenderTime.
    void CopyFrameCountersFrom(const GfxDeviceStats& other);
    // Stores width and height; the four further values replace the stored ones only when 0 or more;
    // then recomputes screenBytes (an antiAliasing of 0 or less counts as 1).
    void UpdateScreenMemoryStats(int width, int height, int depthBytes, int frontBytes, int backBytes,
                                 int antiAliasing);
};
