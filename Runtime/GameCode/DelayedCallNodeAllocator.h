#pragma once
// Allocator of the delayed-call tree: single tree nodes come from one MemoryPool ("mempoolalloc",
// bubbles of 32,768 bytes) created and registered on first use; the pool registry deletes it at exit.
// Anything else (never needed by the tree, but allowed by the allocator interface) goes to the heap.
//
// The block size was 56 bytes with 32-bit pointers; on 64-bit a tree node is the four-word node
// header of the standard library plus the 56-byte call record, so the block is sized from that.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <new>

class MemoryPool;

enum
{
    kDelayedCallPoolBubbleSize = 32768
};

// The pool is created (and registered for deletion at exit) by the first allocation, with that
// allocation's block size.
void* AllocateDelayedCallNode(size_t blockSize);
void DeallocateDelayedCallNode(void* node);
// Null before the first allocation.
const MemoryPool* GetDelayedCallNodePool();

template <typename T, typename Record = T> class DelayedCallNodeAllocator
{
public:
    typedef T value_type;

    // Red-black tree nodes of this library: colour and three links, then the value.
    static constexpr size_t kNodeBlockSize = 4 * sizeof(void*) + sizeof(Record);

    template <typename U> struct rebind
    {
        typedef DelayedCallNodeAllocator<U, Record> other;
    };

    DelayedCallNodeAllocator() noexcept = default;
    template <typename U> DelayedCallNodeAllocator(const DelayedCallNodeAllocator<U, Record>&) noexcept {}

    T* allocate(size_t count)
    {
        if constexpr (sizeof(T) <= kNodeBlockSize)
        {
            if (count == 1)
                return static_cast<T*>(AllocateDelayedCallNode(kNodeBlockSize));
        }
        return static_cast<T*>(ENGINE_MALLOC(kMemPoolAlloc, count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if constexpr (sizeof(T) <= kNodeBlockSize)
        {
            if (count == 1)
            {
                DeallocateDelayedCallNode(pointer);
                return;
            }
        }
        ENGINE_FREE(kMemPoolAlloc, pointer);
    }

    template <typename U> bool operator==(const DelayedCallNodeAllocator<U, Record>&) const noexcept
    {
        return true;
    }
};
