/*
 * Hands out fixed-size download buffers, limiting how many one counter may have in use and keeping
 * some released ones for reuse. The limit belongs to the counter, flag and semaphore the caller
 * passes, while the pool of free buffers is shared by the process under a mutex. An acquired
 * buffer goes back with the same counter and semaphore, which wakes a waiting acquirer.
 */
#include "Runtime/Serialize/WebStreamBuffers.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
// A stack: the first freeCount entries of free are buffers the pool owns, and the mutex guards
// both.
struct WebStreamBufferPool
{
    Mutex mutex;
    UInt8* free[kMaxPooledWebStreamBuffers] = {};
    int freeCount = 0;
};

WebStreamBufferPool& GetPool()
{
    static WebStreamBufferPool pool;
    return pool;
}

void ReleasePooledWebStreamBuffers()
{
    WebStreamBufferPool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    while (pool.freeCount > 0)
        ENGINE_FREE(kMemFile, pool.free[--pool.freeCount]);
}

struct WebStreamBufferPoolCleanupRegistration
{
    WebStreamBufferPoolCleanupRegistration()
    {
        RegisterInitializeCleanupPair(nullptr, ReleasePooledWebStreamBuffers);
    }
} s_WebStreamBufferPoolCleanup;

void ReturnToPool(UInt8* buffer)
{
    WebStreamBufferPool& pool = GetPool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (pool.freeCount < kMaxPooledWebStreamBuffers)
        {
            pool.free[pool.freeCount++] = buffer;
            return;
        }
    }
    // The pool is full; the lock has already been dropped, so other threads do not wait for the
    // free.
    ENGINE_FREE(kMemFile, buffer);
}
} // namespace

UInt8* AcquireWebStreamBuffer(std::atomic<int>& buffersInUse, const std::atomic<bool>& streamFailed,
                              Semaphore& bufferReleased)
{
    // Reserves a slot before testing the limit, so two threads cannot both take the last one; a
    // reservation over the limit is undone at once.
    while (buffersInUse.fetch_add(1) + 1 > kMaxWebStreamBuffersInUse)
    {
        buffersInUse.fetch_sub(1);
        if (streamFailed)
            return nullptr;
        // The timeout lets the loop notice a failed stream even if no buffer is released.
        bufferReleased.WaitForSignal(0.05);
    }
    WebStreamBufferPool& pool = GetPool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (pool.freeCount > 0)
            return pool.free[--pool.freeCount];
    }
    return static_cast<UInt8*>(ENGINE_MALLOC(kMemFile, kWebStreamBufferSize));
}

void ReleaseWebStreamBuffer(std::atomic<int>& buffersInUse, UInt8* buffer, Semaphore& bufferReleased)
{
    // The slot and the buffer are given back before the signal, so a woken waiter can find both.
    buffersInUse.fetch_sub(1);
    ReturnToPool(buffer);
    bufferReleased.Signal();
}

int GetPooledWebStreamBufferCount()
{
    WebStreamBufferPool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    return pool.freeCount;
}
