#pragma once
// The interface every allocator of the memory manager implements, with the statistics they share.
// 64-bit: sizes and counters are size_t (they are 32-bit words on the 32-bit player).

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

// Lets the memory manager's hot path call the two allocator types it routes to most without a
// virtual call (both are final).
enum AllocatorKind : UInt8
{
    kAllocatorKindOther,
    kAllocatorKindHeap,      // DynamicHeapAllocator
    kAllocatorKindDispatcher // PerThreadAllocator
};

class MemoryAllocator
{
public:
    explicit MemoryAllocator(const char* name, AllocatorKind kind = kAllocatorKindOther);
    virtual ~MemoryAllocator() {}
    MemoryAllocator(const MemoryAllocator&) = delete;
    MemoryAllocator& operator=(const MemoryAllocator&) = delete;

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* pointer, size_t size, int alignment);
    virtual void Deallocate(void* pointer) = 0;
    // True when the pointer is a live allocation of this allocator.
    virtual bool Contains(const void* pointer) = 0;
    virtual bool IsUsableOnThisThread() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedSize() const { return m_TotalRequestedBytes; }
    virtual size_t GetAllocatedSizeWithOverhead() const
    {
        return m_TotalRequestedBytes + m_BookKeepingMemoryUsage;
    }
    virtual size_t GetReservedSize() const { return m_TotalReservedMemory; }
    virtual size_t GetPeakAllocatedSize() const { return m_PeakRequestedBytes; }
    virtual void CountFreeBlocksBySize(UInt32* counts, int bucketCount);
    virtual void CountUsedBlocksBySize(UInt32* counts, int bucketCount);
    // Requested size of a live allocation.
    virtual size_t GetAllocationSize(const void* pointer);
    virtual void* GetAllocationHeader(const void* pointer);
    virtual bool IsAvailable() const { return true; }
    virtual const char* GetName() const { return m_Name; }
    virtual void AssignToCurrentThread(MemoryAllocator* allocator);

    AllocatorKind GetKind() const { return m_Kind; }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    int GetNumberOfAllocations() const { return m_NumAllocations; }

protected:
    // Reallocation by moving: a new block of this allocator gets the smaller of the two sizes'
    // bytes, then the old block is released. When no new block can be had the old one stays
    // live and unchanged, and null is returned.
    void* MoveToNewAllocation(void* pointer, size_t oldSize, size_t size, int alignment);

    void RegisterAllocationData(size_t requestedSize, size_t overhead)
    {
        m_TotalRequestedBytes += requestedSize;
        m_BookKeepingMemoryUsage += overhead;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        ++m_NumAllocations;
    }
    void RegisterDeallocationData(size_t requestedSize, size_t overhead)
    {
        m_TotalRequestedBytes -= requestedSize;
        m_BookKeepingMemoryUsage -= overhead;
        --m_NumAllocations;
    }

    const char* m_Name;              // shown in reports ("ALLOC_DEFAULT" ...)
    int m_AllocatorIdentifier;       // unique per constructed allocator, from 16; in heap headers
    size_t m_TotalRequestedBytes;    // bytes requested by live allocations
    size_t m_TotalReservedMemory;    // bytes held from the system
    size_t m_BookKeepingMemoryUsage; // headers and padding of live allocations
    size_t m_PeakRequestedBytes;     // highest m_TotalRequestedBytes so far
    int m_NumAllocations;            // live allocations
    AllocatorKind m_Kind;
};
