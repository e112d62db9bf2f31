/*
 * Sets an allocator's starting statistics and gives defaults for operations a derived class may
 * leave out: the counts and queries report nothing, and Reallocate returns null without touching
 * the block.
 */
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>
#include <cstring>

namespace
{
// The atomic increment keeps identifiers distinct across threads: the first allocator gets 16, the
// next 17.
std::atomic<int> s_NextAllocatorIdentifier{16};
}

MemoryAllocator::MemoryAllocator(const char* name, AllocatorKind kind)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1)), m_TotalRequestedBytes(0),
      m_TotalReservedMemory(0), m_BookKeepingMemoryUsage(0), m_PeakRequestedBytes(0), m_NumAllocations(0),
      m_Kind(kind)
{
}

void* MemoryAllocator::Reallocate(void*, size_t, int)
{
    return nullptr;
}

void MemoryAllocator::CountFreeBlocksBySize(UInt32*, int) {}

void MemoryAllocator::CountUsedBlocksBySize(UInt32*, int) {}

size_t MemoryAllocator::GetAllocationSize(const void*)
{
    return 0;
}

void* MemoryAllocator::GetAllocationHeader(const void*)
{
    return nullptr;
}

void MemoryAllocator::AssignToCurrentThread(MemoryAllocator*) {}

void* MemoryAllocator::MoveToNewAllocation(void* pointer, size_t oldSize, size_t size, int alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    // The copy must come before Deallocate. Growing 16 bytes to 64 copies 16, and so does
    // shrinking 64 to 16.
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}
