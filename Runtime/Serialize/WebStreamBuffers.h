#pragma once
// The 128 KB buffers a web stream queues its downloaded bytes in. A stream has at most 9 in use (its
// producer waits for the decompression thread meanwhile); the process keeps at most 4 freed ones.

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <atomic>

enum
{
    kWebStreamBufferSize = 131072,
    kMaxWebStreamBuffersInUse = 9,
    kMaxPooledWebStreamBuffers = 4
};

// Waits while the stream holds its most, looking again at each release of one of its buffers and at
// least every 0.05 s; null, taking nothing, once the stream has failed.
UInt8* AcquireWebStreamBuffer(std::atomic<int>& buffersInUse, const std::atomic<bool>& streamFailed,
                              Semaphore& bufferReleased);
// Signals bufferReleased, so that a producer waiting for one of the stream's buffers goes on at once.
void ReleaseWebStreamBuffer(std::atomic<int>& buffersInUse, UInt8* buffer, Semaphore& bufferReleased);
int GetPooledWebStreamBufferCount();
