#pragma once
// The 128 KB buffers a web stream queues its downloaded bytes in. A stream has at most 9 in use (its
// producer waits for the decompression thread meanwhile); the process keeps at most 4 freed ones.

#include "Runtime/Utilities/BaseTypes.h"

#include <atomic>

enum
{
    kWebStreamBufferSize = 131072,
    kMaxWebStreamBuffersInUse = 9,
    kMaxPooledWebStreamBuffers = 4
};

// Waits (polling every 0.05 s) while the stream holds its most; null, taking nothing, once the stream
// has failed.
UInt8* AcquireWebStreamBuffer(std::atomic<int>& buffersInUse, const std::atomic<bool>& streamFailed);
void ReleaseWebStreamBuffer(std::atomic<int>& buffersInUse, UInt8* buffer);
int GetPooledWebStreamBufferCount();
