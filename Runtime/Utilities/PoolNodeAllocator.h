#pragma once
// Allocator of the nodes of an ordered container: single nodes come from a MemoryPool ("mempoolalloc",
// bubbles of 32,768 bytes) of the container's kind, created and registered on first use; the pool
// registry deletes it at exit. Anything else (never needed by the trees, but allowed by the allocator
// interface) goes to the heap.
//
// Pool is a type with a static `MemoryPool* s_Pool` member (null before the first node), one per kind
// of container; Record is the container's value type, which sizes the blocks.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <new>

class MemoryPool;

enum
{
    kNodePoolBubbleSize = 32768
};

// A block of the pool, which the first call creates (and registers) with that call's block size; the
// heap's when memory runs out (still node-sized, so the pool may take it back).
void* AllocatePoolNode(MemoryPool*& pool, size_t blockSize);
void DeallocatePoolNode(MemoryPool* pool, void* node);

template <typename T, typename Pool, typename Record = T> class PoolNodeAllocator
{
public:
    typedef T value_type;

    // Red-black tree nodes of this library: colour and three links, then the value.
    static constexpr size_t kNodeBlockSize = 4 * sizeof(void*) + sizeof(Record);

    template <typename U> struct rebind
    {
        typedef PoolNodeAllocator<U, Pool, Record> other;
    };

    PoolNodeAllocator() noexcept = default;
    template <typename U> PoolNodeAllocator(const PoolNodeAllocator<U, Pool, Record>&) noexcept {}

    T* allocate(size_t count)
    {
        if constexpr (sizeof(T) <= kNodeBlockSize)
        {
            if (count == 1)
                return static_cast<T*>(AllocatePoolNode(Pool::s_Pool, kNodeBlockSize));
        }
        return static_cast<T*>(ENGINE_MALLOC(kMemPoolAlloc, count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if constexpr (sizeof(T) <= kNodeBlockSize)
        {
            if (count == 1)
            {
                DeallocatePoolNode(Pool::s_Pool, pointer);
                return;
            }
        }
        ENGINE_FREE(kMemPoolAlloc, pointer);
    }

    template <typename U> bool operator==(const PoolNodeAllocator<U, Pool, Record>&) const noexcept { return true; }
};
