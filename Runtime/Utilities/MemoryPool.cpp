#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StartupOrder.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// The free-list link is a pointer stored in the block itself. The smallest block was 4 bytes with
// 32-bit pointers; on 64-bit a block must hold an 8-byte pointer.
const UInt32 kMinBlockSize = sizeof(void*);

inline void* GetNextFree(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next)); // blocks need not be pointer-aligned (e.g. 12-byte blocks)
    return next;
}
inline void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemLabelId label)
    : m_BlockSize(blockSize < int(kMinBlockSize) ? kMinBlockSize : UInt32(blockSize)),
      m_BubbleSize(bubbleSize < 0 ? 0 : UInt32(bubbleSize)), m_BlocksPerBubble(m_BubbleSize / m_BlockSize),
      m_Bubbles(label), m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        ErrorString(Format("requested larger amount than block size! requested: %d, blocksize: %d", int(size),
                           int(m_BlockSize)));
        return nullptr;
    }
    if (m_FreeList == nullptr)
        AddBubble();
    void* block = m_FreeList;
    if (block != nullptr)
        m_FreeList = GetNextFree(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    SetNextFree(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        free_alloc_internal(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    m_FreeList = nullptr;
}

void MemoryPool::AddBubble()
{
    if (!m_AllocateMoreWhenEmpty || m_BlocksPerBubble == 0)
        return;
    char* bubble = static_cast<char*>(malloc_internal(
        m_BubbleSize, alignof(void*), m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);

    // Link the blocks in address order, the last one onto the former free list.
    char* last = bubble + (m_BlocksPerBubble - 1) * m_BlockSize;
    for (char* block = bubble; block != last; block += m_BlockSize)
        SetNextFree(block, block + m_BlockSize);
    SetNextFree(last, m_FreeList);
    m_FreeList = bubble;
}

// ---- Global registry ---------------------------------------------------------------------------

namespace
{
dynamic_array<MemoryPool*>* s_MemoryPools = nullptr;

// Pools of the pooled container allocator are registered on first use, from whichever thread.
Mutex& GetRegistryLock()
{
    static Mutex s_Lock;
    return s_Lock;
}

void CreateRegistryLocked()
{
    if (s_MemoryPools == nullptr)
        s_MemoryPools = ENGINE_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void InitializeMemoryPools()
{
    Mutex::AutoLock lock(GetRegistryLock());
    CreateRegistryLocked();
}

void CleanupMemoryPools()
{
    Mutex::AutoLock lock(GetRegistryLock());
    if (s_MemoryPools == nullptr)
        return;
    for (MemoryPool* pool : *s_MemoryPools)
        ENGINE_DELETE(pool, kMemPoolAlloc);
    ENGINE_DELETE(s_MemoryPools, kMemPoolAlloc);
}
} // namespace

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairMemoryPoolRegistry, InitializeMemoryPools,
                                        CleanupMemoryPools);

void RegisterMemoryPool(MemoryPool* pool)
{
    Mutex::AutoLock lock(GetRegistryLock());
    CreateRegistryLocked(); // a pool created before the start-up callbacks ran is still cleaned up
    s_MemoryPools->push_back(pool);
}
