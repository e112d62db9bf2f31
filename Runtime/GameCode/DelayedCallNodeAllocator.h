#pragma once
// Allocator of the delayed-call tree: single tree nodes come from the delayed calls' own node pool
// (Runtime/Utilities/PoolNodeAllocator.h).
//
// The block size was 56 bytes with 32-bit pointers; on 64-bit a tree node is the four-word node
// header of the standard library plus the 56-byte call record, so the block is sized from that.

#include "Runtime/Utilities/PoolNodeAllocator.h"

struct DelayedCallNodePool
{
    static inline MemoryPool* s_Pool = nullptr;
};

template <typename T, typename Record = T> using DelayedCallNodeAllocator = PoolNodeAllocator<T, DelayedCallNodePool, Record>;

// Null before the first allocation.
inline const MemoryPool* GetDelayedCallNodePool()
{
    return DelayedCallNodePool::s_Pool;
}
