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
//
// Kept blocks: a heap used by one thread only (no locking) keeps released blocks under 1,024
// bytes whole, up to 255 per size class of each pool, and hands them to the next request of the
// same class without touching the TLSF lists. Merging every release at once cost about twice the
// C run time's allocator per small allocation. Kept blocks are merged back when a pool cannot
// serve a request (before another pool is opened) and before the block counts are taken, and
// they go with their pool when its last live allocation is released.
//
// Small-block cache: a heap used by one thread only also keeps released blocks of the default
// alignment with room for 1 to 512 user bytes, up to 32 per bin of 16 bytes, with their headers
// still written. A request of the default alignment takes the head of its bin and rewrites only
// the size word and the guard: the calling thread's common allocations skip the size-class
// arithmetic and the heap's lists. Small default-alignment blocks of such a heap are made with
// room for their whole bin, so they go back to the bin they came from. Cached blocks stay
// allocated in their pool (its live count includes them; its live bytes and the heap's
// statistics do not), and go back to their pool when a pool cannot serve a request, before the
// block counts are taken, and when the owning thread detaches (ReturnCachedBlocks).
//
// Sanitizer builds: every byte of a pool but the user bytes of its live blocks is poisoned (free
// space, kept blocks, headers, padding, guards), and so are a large block's bytes around its user
// bytes; see AllocatorSanitizer.h.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocatorLayout.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/TLSF.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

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
    // A guess, without the lock, that the block lies in the pool of this heap's latest release:
    // another thread releasing this heap's blocks one after the other (the main thread, the
    // objects the loading thread read) asks this heap first. TryDeallocate checks the guess.
    bool MayHoldInLatestReleasePool(const void* pointer) const
    {
        const char* p = static_cast<const char*>(pointer);
        return p >= m_LatestReleasePoolBegin.load(std::memory_order_relaxed) &&
               p < m_LatestReleasePoolEnd.load(std::memory_order_relaxed);
    }

    // Holds the heap's lock across a run of calls (each takes it again, recursively).
    void LockForRun() { m_Lock.Lock(); }
    void UnlockAfterRun() { m_Lock.Unlock(); }

    // Main-thread fast paths (heaps without locking, called only by their own thread), inline for
    // the memory manager's entry points: a kept block of the request's class in the front pool,
    // and keeping a released small block of a front pool. Null / false: take the full path.
    void* AllocateQuick(size_t size, int alignment);
    bool DeallocateQuick(void* pointer);
    // The small-block cache (see the top of this file), for the default alignment only.
    void* AllocateCached(size_t size);
    bool DeallocateCached(void* pointer);
    // Gives every cached block back to its pool (the owning thread detaches).
    void ReturnCachedBlocks();
    // Gives the whole pages inside the pools' free blocks back to the system (they read as zeros when
    // next touched). A heap used by one thread only is asked by that thread.
    void ReturnFreePagesToSystem();
    bool Contains(const void* pointer) override;
    // Checks every pool's heap; false when one of them is inconsistent.
    bool CheckIntegrity() override;
    void CountFreeBlocksBySize(UInt32* counts, int bucketCount) override;
    void CountUsedBlocksBySize(UInt32* counts, int bucketCount) override;
    size_t GetAllocationSize(const void* pointer) override;
    void* GetAllocationHeader(const void* pointer) override;

private:
    enum
    {
        // Kept blocks (see the top of this file).
        kQuickMaxBlockSize = 1024,
        kQuickClassCount = 128, // the heap's size classes below 1,024 bytes
        kQuickDepth = 255,
        // Small-block cache (see the top of this file).
        kCacheGranule = 16,
        kCacheMaxSize = 512,
        kCacheBinCount = kCacheMaxSize / kCacheGranule + 1, // bin b: sizes above 16 (b - 1) up to 16 b
        kCacheDepth = 255
    };
    struct PoolElement
    {
        PoolElement* prev; // circular list, most recently promoted first
        PoolElement* next;
        tlsf_t tlsf;           // heap inside `memory`
        char* memory;          // system block
        size_t size;           // bytes of `memory`
        int allocationCount;   // live allocations; the pool is returned when it reaches 0
        size_t allocationSize; // live requested bytes
        // Kept blocks: still used in the TLSF heap, linked through their first 8 bytes.
        char* quickHead[kQuickClassCount];
        UInt8 quickCount[kQuickClassCount];
        int quickTotal;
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
    char* AllocateFromPool(PoolElement* pool, size_t request);
    bool FlushQuickBlocks(PoolElement* pool);
    void ReleaseToPool(PoolElement* pool, char* raw);
    void FlushAllQuickBlocks();
    PoolElement* CreatePool(PoolElement*& head, size_t request);
    void ReleasePool(PoolElement*& head, PoolElement* pool);
    char* AllocateLarge(size_t request, size_t size, LargeAllocation** record);
    bool ReleaseLarge(char* raw);
    void* FinishAllocation(char* raw, size_t size, int alignment);
    static size_t CacheBinOf(size_t size) { return (size + kCacheGranule - 1) / kCacheGranule; }
    // The size a new block is made for: a block the cache may hold gets room for its whole bin.
    size_t CacheableSize(size_t size, int alignment) const
    {
        bool cacheable =
            !m_UseLocking && alignment == kDefaultMemoryAlignment && size - 1 < size_t(kCacheMaxSize);
        return cacheable ? CacheBinOf(size) * kCacheGranule : size;
    }
    void WalkPools(void (*walker)(void*, size_t, int, void*), void* user);

    size_t m_SplitLimit;       // rounded requests below it use the small-pool list
    PoolElement* m_SmallPools; // head of the small-pool list, or null
    PoolElement* m_LargePools; // head of the list for all other pool requests, or null
    Mutex m_Lock;
    bool m_UseLocking;          // take m_Lock for every operation (heaps shared by threads)
    UInt32 m_PoolIncrementSize; // bytes of a new pool
    LargeAllocation* m_LargeAllocations;
    // Small-block cache: user pointers linked through a CachedBlockLink in their first bytes.
    char* m_CacheHead[kCacheBinCount];
    UInt8 m_CacheCount[kCacheBinCount];
    int m_CacheTotal;
    // The memory of the pool of the latest release (empty when that pool is gone). Written under
    // the heap's lock discipline, read without it: a torn pair only makes a wrong guess.
    std::atomic<const char*> m_LatestReleasePoolBegin{nullptr};
    std::atomic<const char*> m_LatestReleasePoolEnd{nullptr};
    // The same pool and its list, used under the lock by heaps shared by threads only.
    PoolElement* m_LatestReleasePool = nullptr;
    PoolElement** m_LatestReleaseHead = nullptr;
};

// ----------------------------------------------------------------------------------------------
// Inline fast paths
// ----------------------------------------------------------------------------------------------

inline __attribute__((always_inline)) void* DynamicHeapAllocator::AllocateQuick(size_t size, int alignment)
{
    using namespace DynamicHeapLayout;
    if (m_UseLocking || size >= kQuickMaxBlockSize)
        return nullptr;
    size_t request = RoundedRequestSize(CacheableSize(size, alignment), alignment);
    PoolElement* pool = request < m_SplitLimit ? m_SmallPools : m_LargePools;
    size_t adjusted = TlsfAdjustedSize(request);
    if (pool == nullptr || pool->quickTotal == 0 || adjusted >= kQuickMaxBlockSize)
        return nullptr;
    int index = QuickClass(adjusted);
    char* raw = pool->quickHead[index];
    if (raw == nullptr)
        return nullptr;
    pool->quickHead[index] = KeptBlockNext(raw);
    --pool->quickCount[index];
    --pool->quickTotal;
    ++pool->allocationCount;
    pool->allocationSize += size;
    char* p = AlignUp(raw + kHeaderSize, size_t(alignment));
    WriteHeader(p, raw, size, alignment, m_AllocatorIdentifier);
    ExposeUserBytes(raw, tlsf_block_size(raw), p, size);
    RegisterAllocationData(size, (size_t(1) << (Log2(size_t(alignment)) & 0xF)) + 11);
    return p;
}

inline __attribute__((always_inline)) bool DynamicHeapAllocator::DeallocateQuick(void* pointer)
{
    using namespace DynamicHeapLayout;
    if (m_UseLocking)
        return false;
    const char* p = static_cast<const char*>(pointer);
    PoolElement* pool = m_SmallPools;
    // Range first: the header is read only once the block is known to be in this pool.
    if (pool == nullptr || p < pool->memory || p >= pool->memory + pool->size)
    {
        pool = m_LargePools;
        if (pool == nullptr || p < pool->memory || p >= pool->memory + pool->size)
            return false;
    }
    char* raw = RawStart(pointer);
    size_t blockSize = tlsf_block_size(raw);
    if (blockSize >= kQuickMaxBlockSize || pool->allocationCount == 1)
        return false;
    int index = QuickClass(blockSize);
    if (pool->quickCount[index] >= kQuickDepth)
        return false;
    size_t size = SizeFieldOf(pointer);
    RegisterDeallocationData(size, OverheadOf(pointer));
    pool->allocationSize -= size;
    --pool->allocationCount;
    PoisonAllocatorMemory(raw, blockSize);
    SetKeptBlockNext(raw, pool->quickHead[index]);
    pool->quickHead[index] = raw;
    ++pool->quickCount[index];
    ++pool->quickTotal;
    return true;
}

inline __attribute__((always_inline)) void* DynamicHeapAllocator::AllocateCached(size_t size)
{
    using namespace DynamicHeapLayout;
    if (size - 1 >= size_t(kCacheMaxSize))
        return nullptr;
    size_t bin = CacheBinOf(size);
    char* p = m_CacheHead[bin];
    if (p == nullptr) // always so for heaps with locking
        return nullptr;
    CachedBlockLink link = ReadCachedBlockLink(p);
    m_CacheHead[bin] = link.next;
    --m_CacheCount[bin];
    --m_CacheTotal;
    static_cast<PoolElement*>(link.pool)->allocationSize += size;
    WriteSizeAndGuard(p, size);
    UnpoisonAllocatorMemory(p, size);
    RegisterAllocationData(size, kDefaultMemoryAlignment + 11);
    return p;
}

inline __attribute__((always_inline)) bool DynamicHeapAllocator::DeallocateCached(void* pointer)
{
    using namespace DynamicHeapLayout;
    if (m_UseLocking)
        return false;
    char* p = static_cast<char*>(pointer);
    PoolElement* pool = m_SmallPools;
    // Range first: the header is read only once the block is known to be in this pool.
    if (pool == nullptr || p < pool->memory || p >= pool->memory + pool->size)
    {
        pool = m_LargePools;
        if (pool == nullptr || p < pool->memory || p >= pool->memory + pool->size)
            return false;
    }
    size_t size = SizeFieldOf(p);
    if (MagicOf(p) != kCachedBlockMagic || size - 1 >= size_t(kCacheMaxSize) || pool->allocationCount == 1)
        return false;
    char* raw = RawStart(p);
    size_t blockSize = tlsf_block_size(raw);
    size_t room = size_t(raw + blockSize - p) - sizeof(kGuard);
    size_t bin = room / kCacheGranule;
    bin = bin < size_t(kCacheBinCount) ? bin : size_t(kCacheBinCount - 1);
    if (bin == 0 || m_CacheCount[bin] >= kCacheDepth) // bin 0: no room for the link
        return false;
    RegisterDeallocationData(size, kDefaultMemoryAlignment + 11);
    pool->allocationSize -= size;
    PoisonAllocatorMemory(raw, blockSize);
    WriteCachedBlockLink(p, CachedBlockLink{m_CacheHead[bin], pool});
    m_CacheHead[bin] = p;
    ++m_CacheCount[bin];
    ++m_CacheTotal;
    return true;
}
