#pragma once
// MemoryPool: fixed-size blocks carved from larger bubbles. Released blocks go onto a free list
// threaded through their first word and are handed out again most recently released first; memory
// goes back to the system only when the pool is destroyed (or DeallocateAll is called).
// No locking: the owner protects a pool shared between threads.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryPool
{
public:
    // threadCheck and name are kept for the callers' sake; nothing uses them on this platform.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabelId label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block, or null when size exceeds the block size (an error is logged) or memory runs out.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored.
    void Deallocate(void* block);
    // Frees every bubble; blocks handed out before become invalid.
    void DeallocateAll();

    int GetBlockSize() const { return int(m_BlockSize); }
    int GetBlocksPerBubble() const { return int(m_BlocksPerBubble); }
    int GetBubbleCount() const { return int(m_Bubbles.size()); }

private:
    void AddBubble();

    UInt32 m_BlockSize;                  // at least kMinBlockSize
    UInt32 m_BubbleSize;                 // bytes obtained per bubble
    UInt32 m_BlocksPerBubble;            // bubble size / block size
    dynamic_array<void*> m_Bubbles;      // every bubble obtained, under the pool's label
    void* m_FreeList = nullptr;          // first free block; each free block's first word links the next
    bool m_AllocateMoreWhenEmpty = true; // grow: obtain a new bubble when the free list is empty
    MemLabelId m_Label;                  // label of the bubbles
};

// Adds a pool (allocated with ENGINE_NEW under kMemPoolAlloc) to the global registry; the registry's
// cleanup at shutdown deletes it.
void RegisterMemoryPool(MemoryPool* pool);
