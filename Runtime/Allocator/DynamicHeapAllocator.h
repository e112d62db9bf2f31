#pragma once
// A heap made of large pools, each managed by a two-level segregated-fit heap, plus a list of
// separately obtained large blocks for requests of a quarter of the pool size or more.
//
// Header of every block, just below the pointer p handed out:
//   p - 12  UInt32  padding between the raw block and p - 8 (only when bit 0 of p - 8 is set)
//   p - 8   UInt32  requested size * 2 | padding-present bit
//   p - 4   UInt16  allocator identifier
//   p - 2   UInt16  0xDFA0 | log2(alignment)
// and the guard 0xFDFDFDFD right after the requested bytes.
//
// 64-bit: a request of 2^31 - 1 bytes or more does not fit the size word. Such requests are
// always large allocations (far above a quarter of any pool), so their size word holds
// kSizeInLargeRecord and the full size is read from the large-allocation record.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/TLSF.h"
#include "Runtime/Threads/Mutex.h"

class DynamicHeapAllocator final : public MemoryAllocator
{
public:
    DynamicHeapAllocator(UInt32 poolIncrementSize, size_t splitLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    // Contains and Deallocate in one search: false (nothing done) when the block is not ours.
    bool TryDeallocate(void* pointer);
    bool Contains(const void* pointer) override;
    // Checks every pool's heap; false when one of them is inconsistent.
    bool CheckIntegrity() override;
    void CountFreeBlocksBySize(UInt32* counts, int bucketCount) override;
    void CountUsedBlocksBySize(UInt32* counts, int bucketCount) override;
    size_t GetAllocationSize(const void* pointer) override;
    void* GetAllocationHeader(const void* pointer) override;

private:
    struct PoolElement
    {
        PoolElement* prev; // circular list, most recently promoted first
        PoolElement* next;
        tlsf_t tlsf;           // heap inside `memory`
        char* memory;          // system block
        size_t size;           // bytes of `memory`
        int allocationCount;   // live allocations; the pool is returned when it reaches 0
        size_t allocationSize; // live requested bytes
    };
    struct LargeAllocation
    {
        LargeAllocation* next; // newest first
        char* block;           // system block (the raw start)
        void* userPointer;
        size_t size; // requested size
    };

    static PoolElement* FindPoolIn(PoolElement* head, const char* raw);
    PoolElement* FindPool(const char* raw) const;
    LargeAllocation* FindLargeByUserPointer(const void* pointer) const;
    static void LinkFront(PoolElement*& head, PoolElement* pool);
    static void Unlink(PoolElement*& head, PoolElement* pool);

    char* AllocateFromPools(PoolElement*& head, size_t request, PoolElement** servedBy);
    PoolElement* CreatePool(PoolElement*& head, size_t request);
    void ReleasePool(PoolElement*& head, PoolElement* pool);
    char* AllocateLarge(size_t request, size_t size, LargeAllocation** record);
    bool ReleaseLarge(char* raw);
    void* FinishAllocation(char* raw, size_t size, int alignment);
    void WalkPools(void (*walker)(void*, size_t, int, void*), void* user);

    size_t m_SplitLimit;       // rounded requests below it use the small-pool list
    PoolElement* m_SmallPools; // head of the small-pool list, or null
    PoolElement* m_LargePools; // head of the list for all other pool requests, or null
    Mutex m_Lock;
    bool m_UseLocking;          // take m_Lock for every operation (heaps shared by threads)
    UInt32 m_PoolIncrementSize; // bytes of a new pool
    LargeAllocation* m_LargeAllocations;
};
