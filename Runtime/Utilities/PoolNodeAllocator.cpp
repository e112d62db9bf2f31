/*
 * Serves container nodes from a pool that is built on the first request, and hands them back to
 * it.
 */
#include "Runtime/Utilities/PoolNodeAllocator.h"

#include "Runtime/Utilities/MemoryPool.h"

void* AllocatePoolNode(MemoryPool*& pool, size_t blockSize)
{
    // pool is a reference, so the caller's pointer keeps the new pool.
    if (pool == nullptr)
    {
        pool = ENGINE_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", int(blockSize), kNodePoolBubbleSize,
                                                      kMemPoolAlloc);
        RegisterMemoryPool(pool);
    }
    void* node = pool->Allocate(blockSize);
    return node != nullptr ? node : ENGINE_MALLOC(kMemPoolAlloc, blockSize);
}

void DeallocatePoolNode(MemoryPool* pool, void* node)
{
    pool->Deallocate(node);
}
