// Pooled heap: pools managed by TLSF heaps plus separately obtained large blocks.
//
// Index
//   [SECTION] Pool and large-allocation lists
//   [SECTION] Allocate / Deallocate / Reallocate
//   [SECTION] Queries
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include "Runtime/Allocator/AllocatorThreading.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <new>

using namespace DynamicHeapLayout;

namespace
{
// Takes the heap's lock for the whole operation when the heap is shared.
class ConditionalLock
{
public:
    ConditionalLock(Mutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr)
    {
        if (m_Mutex)
            m_Mutex->Lock();
    }
    ~ConditionalLock()
    {
        if (m_Mutex)
            m_Mutex->Unlock();
    }
    ConditionalLock(const ConditionalLock&) = delete;
    ConditionalLock& operator=(const ConditionalLock&) = delete;

private:
    Mutex* m_Mutex;
};
} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Pool and large-allocation lists
//-----------------------------------------------------------------------------

DynamicHeapAllocator::DynamicHeapAllocator(UInt32 poolIncrementSize, size_t splitLimit, bool useLocking,
                                           const char* name)
    : MemoryAllocator(name, kAllocatorKindHeap), m_SplitLimit(splitLimit), m_SmallPools(nullptr),
      m_LargePools(nullptr), m_UseLocking(useLocking), m_PoolIncrementSize(poolIncrementSize),
      m_LargeAllocations(nullptr), m_CacheHead(), m_CacheCount(), m_CacheTotal(0)
{
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Lock);
    for (PoolElement** head : {&m_SmallPools, &m_LargePools})
    {
        while (*head)
        {
            PoolElement* pool = *head;
            Unlink(*head, pool);
            LowLevelAllocator::Free(pool->memory);
            LowLevelAllocator::Free(pool);
        }
    }
    while (m_LargeAllocations)
    {
        LargeAllocation* large = m_LargeAllocations;
        m_LargeAllocations = large->next;
        LowLevelAllocator::Free(large->block);
        LowLevelAllocator::Free(large);
    }
}

void DynamicHeapAllocator::LinkFront(PoolElement*& head, PoolElement* pool)
{
    if (head == nullptr)
    {
        pool->prev = pool->next = pool;
    }
    else
    {
        pool->next = head;
        pool->prev = head->prev;
        head->prev->next = pool;
        head->prev = pool;
    }
    head = pool;
}

void DynamicHeapAllocator::Unlink(PoolElement*& head, PoolElement* pool)
{
    if (pool->next == pool)
    {
        head = nullptr;
        return;
    }
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    if (head == pool)
        head = pool->next;
}

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::FindPoolIn(PoolElement* head, const char* raw)
{
    PoolElement* pool = head;
    if (pool == nullptr)
        return nullptr;
    do
    {
        if (raw >= pool->memory && raw < pool->memory + pool->size)
            return pool;
        pool = pool->next;
    } while (pool != head);
    return nullptr;
}

inline DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::FindPool(const char* raw) const
{
    PoolElement* pool = FindPoolIn(m_SmallPools, raw);
    return pool ? pool : FindPoolIn(m_LargePools, raw);
}

DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLargeByUserPointer(const void* pointer) const
{
    for (LargeAllocation* large = m_LargeAllocations; large; large = large->next)
        if (large->userPointer == pointer)
            return large;
    return nullptr;
}

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::CreatePool(PoolElement*& head, size_t request)
{
    size_t poolSize = m_PoolIncrementSize;
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(poolSize));
    while (memory == nullptr && poolSize / 2 > 2 * request)
    {
        poolSize /= 2;
        memory = static_cast<char*>(LowLevelAllocator::Malloc(poolSize));
    }
    if (memory == nullptr)
        return nullptr;
    void* record = LowLevelAllocator::Malloc(sizeof(PoolElement));
    tlsf_t tlsf = record ? tlsf_create(memory, poolSize) : nullptr;
    if (tlsf == nullptr)
    {
        LowLevelAllocator::Free(record);
        LowLevelAllocator::Free(memory);
        return nullptr;
    }
    PoisonAllocatorMemory(memory, poolSize); // nothing in a new pool is handed out yet
    PoolElement* pool = new (record) PoolElement{nullptr, nullptr, tlsf, memory, poolSize, 0, 0, {}, {}, 0};
    m_TotalReservedMemory += poolSize;
    Mutex::AutoLock lock(m_Lock); // other threads may be walking the list in Contains
    LinkFront(head, pool);
    return pool;
}

void DynamicHeapAllocator::ReleasePool(PoolElement*& head, PoolElement* pool)
{
    {
        Mutex::AutoLock lock(m_Lock);
        Unlink(head, pool);
        if (m_LatestReleasePool == pool)
            m_LatestReleasePool = nullptr;
        if (m_LatestReleasePoolBegin.load(std::memory_order_relaxed) == pool->memory)
        {
            m_LatestReleasePoolBegin.store(nullptr, std::memory_order_relaxed);
            m_LatestReleasePoolEnd.store(nullptr, std::memory_order_relaxed);
        }
    }
    m_TotalReservedMemory -= pool->size;
    LowLevelAllocator::Free(pool->memory);
    LowLevelAllocator::Free(pool);
}

// A kept block of the request's class, or a block from the pool's heap. Requests are rounded to
// their class's lower bound, so every block kept in that class holds them.
inline char* DynamicHeapAllocator::AllocateFromPool(PoolElement* pool, size_t request)
{
    size_t adjusted = TlsfAdjustedSize(request);
    if (pool->quickTotal != 0 && adjusted < kQuickMaxBlockSize)
    {
        int index = QuickClass(adjusted);
        if (char* raw = pool->quickHead[index])
        {
            pool->quickHead[index] = KeptBlockNext(raw);
            --pool->quickCount[index];
            --pool->quickTotal;
            return raw;
        }
    }
    char* raw = static_cast<char*>(tlsf_malloc(pool->tlsf, request));
    if (raw == nullptr && FlushQuickBlocks(pool))
        raw = static_cast<char*>(tlsf_malloc(pool->tlsf, request));
    return raw;
}

// Gives every kept block back to the pool's heap; false when there were none.
bool DynamicHeapAllocator::FlushQuickBlocks(PoolElement* pool)
{
    if (pool->quickTotal == 0)
        return false;
    for (int index = 0; index < kQuickClassCount; ++index)
    {
        char* raw = pool->quickHead[index];
        while (raw)
        {
            char* next = KeptBlockNext(raw);
            tlsf_free(pool->tlsf, raw);
            raw = next;
        }
        pool->quickHead[index] = nullptr;
        pool->quickCount[index] = 0;
    }
    pool->quickTotal = 0;
    return true;
}

void DynamicHeapAllocator::ReturnCachedBlocks()
{
    if (m_CacheTotal == 0)
        return;
    for (int bin = 0; bin < kCacheBinCount; ++bin)
    {
        for (char* p = m_CacheHead[bin]; p;)
        {
            CachedBlockLink link = ReadCachedBlockLink(p);
            PoolElement* pool = static_cast<PoolElement*>(link.pool);
            tlsf_free(pool->tlsf, RawStart(p));
            if (--pool->allocationCount == 0)
                ReleasePool(FindPoolIn(m_SmallPools, pool->memory) ? m_SmallPools : m_LargePools, pool);
            p = link.next;
        }
        m_CacheHead[bin] = nullptr;
        m_CacheCount[bin] = 0;
    }
    m_CacheTotal = 0;
}

void DynamicHeapAllocator::FlushAllQuickBlocks()
{
    for (PoolElement* head : {m_SmallPools, m_LargePools})
    {
        PoolElement* pool = head;
        if (pool == nullptr)
            continue;
        do
        {
            FlushQuickBlocks(pool);
            pool = pool->next;
        } while (pool != head);
    }
}

char* DynamicHeapAllocator::AllocateFromPools(PoolElement*& head, size_t request, PoolElement** servedBy)
{
    if (head)
    {
        if (char* raw = AllocateFromPool(head, request))
        {
            *servedBy = head;
            return raw;
        }
        // Oldest first; a pool that serves moves to the front.
        for (PoolElement* pool = head->prev; pool != head; pool = pool->prev)
        {
            if (char* raw = AllocateFromPool(pool, request))
            {
                Mutex::AutoLock lock(m_Lock);
                Unlink(head, pool);
                LinkFront(head, pool);
                *servedBy = pool;
                return raw;
            }
        }
    }
    if (m_CacheTotal != 0)
    {
        ReturnCachedBlocks(); // they may free enough room (or whole pools) first
        return AllocateFromPools(head, request, servedBy);
    }
    PoolElement* pool = CreatePool(head, request);
    if (pool == nullptr)
        return nullptr;
    char* raw = static_cast<char*>(tlsf_malloc(pool->tlsf, request));
    if (raw == nullptr)
    {
        ReleasePool(head, pool); // a halved pool too small for the request is not kept
        return nullptr;
    }
    *servedBy = pool;
    return raw;
}

char* DynamicHeapAllocator::AllocateLarge(size_t request, size_t size, LargeAllocation** record)
{
    LargeAllocation* large =
        static_cast<LargeAllocation*>(LowLevelAllocator::Malloc(sizeof(LargeAllocation)));
    char* block = large ? static_cast<char*>(LowLevelAllocator::Malloc(request)) : nullptr;
    if (block == nullptr)
    {
        LowLevelAllocator::Free(large);
        ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
        return nullptr;
    }
    large->block = block;
    large->userPointer = nullptr;
    large->size = size;
    m_TotalReservedMemory += size;
    Mutex::AutoLock lock(m_Lock);
    large->next = m_LargeAllocations;
    m_LargeAllocations = large;
    *record = large;
    return block;
}

bool DynamicHeapAllocator::ReleaseLarge(char* raw)
{
    LargeAllocation* found = nullptr;
    {
        Mutex::AutoLock lock(m_Lock);
        for (LargeAllocation** link = &m_LargeAllocations; *link; link = &(*link)->next)
        {
            if ((*link)->block == raw)
            {
                found = *link;
                *link = found->next;
                break;
            }
        }
    }
    if (found == nullptr)
        return false;
    m_TotalReservedMemory -= found->size;
    LowLevelAllocator::Free(found->block);
    LowLevelAllocator::Free(found);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Allocate / Deallocate / Reallocate
//-----------------------------------------------------------------------------

void* DynamicHeapAllocator::FinishAllocation(char* raw, size_t size, int alignment)
{
    char* p = AlignUp(raw + kHeaderSize, size_t(alignment));
    WriteHeader(p, raw, size, alignment, m_AllocatorIdentifier);
    RegisterAllocationData(size, (size_t(1) << (Log2(size_t(alignment)) & 0xF)) + 11); // as OverheadOf(p)
    return p;
}

void* DynamicHeapAllocator::Allocate(size_t size, int alignment)
{
    if (size > kMaxRequestSize || alignment <= 0)
        return nullptr;
    ConditionalLock lock(m_Lock, m_UseLocking);
    size_t request = RoundedRequestSize(CacheableSize(size, alignment), alignment);
    PoolElement*& head = request < m_SplitLimit ? m_SmallPools : m_LargePools;

    if (size < m_PoolIncrementSize / 4)
    {
        PoolElement* pool = nullptr;
        if (char* raw = AllocateFromPools(head, request, &pool))
        {
            ++pool->allocationCount;
            pool->allocationSize += size;
            void* p = FinishAllocation(raw, size, alignment);
            ExposeUserBytes(raw, tlsf_block_size(raw), p, size);
            return p;
        }
    }

    LargeAllocation* large = nullptr;
    char* raw = AllocateLarge(request, size, &large);
    if (raw == nullptr)
        return nullptr;
    void* p = FinishAllocation(raw, size, alignment);
    ExposeUserBytes(raw, request, p, size);
    large->userPointer = p;
    return p;
}

// Heaps of one thread keep small blocks whole for reuse; the others merge them at once.
void DynamicHeapAllocator::ReleaseToPool(PoolElement* pool, char* raw)
{
    size_t blockSize = tlsf_block_size(raw);
    PoisonAllocatorMemory(raw, blockSize);
    if (!m_UseLocking && blockSize < kQuickMaxBlockSize)
    {
        int index = QuickClass(blockSize);
        if (pool->quickCount[index] < kQuickDepth)
        {
            SetKeptBlockNext(raw, pool->quickHead[index]);
            pool->quickHead[index] = raw;
            ++pool->quickCount[index];
            ++pool->quickTotal;
            return;
        }
    }
    tlsf_free(pool->tlsf, raw);
}

void DynamicHeapAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (!TryDeallocate(pointer))
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
}

bool DynamicHeapAllocator::TryDeallocate(void* pointer)
{
    // Other threads may only ask about a heap without locking; the lock keeps its lists still.
    ConditionalLock lock(m_Lock, m_UseLocking || !AllocatorIsOnMainThread());
    // The block's own range is checked before its header is read: `pointer` may not be ours.
    // A shared heap releases runs of blocks of one pool (a destroyed level's objects): the pool of
    // its latest release is tried before the lists are searched.
    const char* raw = static_cast<const char*>(pointer);
    PoolElement* pool = nullptr;
    PoolElement** head = nullptr;
    PoolElement* latest = m_LatestReleasePool;
    if (m_UseLocking && latest != nullptr && raw >= latest->memory && raw < latest->memory + latest->size)
    {
        pool = latest;
        head = m_LatestReleaseHead;
    }
    else
    {
        pool = FindPoolIn(m_SmallPools, raw);
        head = &m_SmallPools;
        if (pool == nullptr)
        {
            pool = FindPoolIn(m_LargePools, raw);
            head = &m_LargePools;
        }
    }
    if (__builtin_expect(pool != nullptr, 1))
    {
        if (m_UseLocking)
        {
            m_LatestReleasePool = pool;
            m_LatestReleaseHead = head;
        }
        m_LatestReleasePoolBegin.store(pool->memory, std::memory_order_relaxed);
        m_LatestReleasePoolEnd.store(pool->memory + pool->size, std::memory_order_relaxed);
        size_t size = SizeFieldOf(pointer);
        RegisterDeallocationData(size, OverheadOf(pointer));
        pool->allocationSize -= size;
        ReleaseToPool(pool, RawStart(pointer));
        if (--pool->allocationCount == 0)
            ReleasePool(*head, pool); // empty pools are never kept
        return true;
    }
    LargeAllocation* large = FindLargeByUserPointer(pointer);
    if (large == nullptr)
        return false;
    size_t size = large->size;
    RegisterDeallocationData(size, OverheadOf(pointer));
    ReleaseLarge(large->block);
    return true;
}

void* DynamicHeapAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size > kMaxRequestSize || alignment <= 0)
        return nullptr;

    size_t oldSize;
    {
        ConditionalLock lock(m_Lock, m_UseLocking);
        oldSize = GetAllocationSize(pointer);
        size_t copySize = oldSize < size ? oldSize : size;
        size_t oldPadding = PaddingOf(pointer);
        // Read now: once the heap has moved the block, the old header lies in free memory.
        size_t oldOverhead = OverheadOf(pointer);
        char* raw = RawStart(pointer);
        PoolElement* pool = FindPool(raw);
        size_t oldBlockBytes = pool ? tlsf_block_size(raw) : 0;
        // The heap keeps (or copies) the bytes at their old offset from the raw start. With a
        // smaller alignment the new request can end before them, and trimming the block there
        // would write a free-block header over them: the block keeps them all until they have
        // moved to their new place, and is trimmed to the request after.
        size_t request = RequestSize(size, alignment);
        size_t keptBytes = kHeaderSize + oldPadding + copySize;
        char* newRaw = nullptr;
        if (pool && (newRaw = static_cast<char*>(
                         tlsf_realloc(pool->tlsf, raw, keptBytes > request ? keptBytes : request))))
        {
            RegisterDeallocationData(oldSize, oldOverhead);
            char* p = AlignUp(newRaw + kHeaderSize, size_t(alignment));
            size_t newPadding = size_t(p - kHeaderSize - newRaw);
            size_t newBlockBytes = tlsf_block_size(newRaw);
            // The old block's bytes are now free or part of the new block; the new block's bytes
            // must be addressable while the user bytes shift.
            PoisonAllocatorMemory(raw, oldBlockBytes);
            UnpoisonAllocatorMemory(newRaw, newBlockBytes);
            if (newPadding != oldPadding)
                memmove(p, newRaw + kHeaderSize + oldPadding, copySize);
            if (keptBytes > request)
                tlsf_realloc(pool->tlsf, newRaw, request); // shrinks in place, never moves
            WriteHeader(p, newRaw, size, alignment, m_AllocatorIdentifier);
            ExposeUserBytes(newRaw, newBlockBytes, p, size); // the trimmed tail is free again
            RegisterAllocationData(size, OverheadOf(p));
            pool->allocationSize += size;
            pool->allocationSize -= oldSize;
            return p;
        }
    }

    return MoveToNewAllocation(pointer, oldSize, size, alignment);
}

//-----------------------------------------------------------------------------
// [SECTION] Queries
//-----------------------------------------------------------------------------

bool DynamicHeapAllocator::Contains(const void* pointer)
{
    ConditionalLock lock(m_Lock, m_UseLocking || !AllocatorIsOnMainThread());
    const char* p = static_cast<const char*>(pointer);
    if (FindPool(p))
        return true;
    return FindLargeByUserPointer(pointer) != nullptr;
}

size_t DynamicHeapAllocator::GetAllocationSize(const void* pointer)
{
    UInt32 field = SizeFieldOf(pointer);
    if (__builtin_expect(field != kSizeInLargeRecord, 1))
        return field;
    Mutex::AutoLock lock(m_Lock);
    LargeAllocation* large = FindLargeByUserPointer(pointer);
    return large ? large->size : 0;
}

void* DynamicHeapAllocator::GetAllocationHeader(const void* pointer)
{
    return const_cast<char*>(static_cast<const char*>(pointer)) - kHeaderSize;
}

void DynamicHeapAllocator::WalkPools(void (*walker)(void*, size_t, int, void*), void* user)
{
    Mutex::AutoLock lock(m_Lock);
    ReturnCachedBlocks(); // cached and kept blocks are free memory for these counts
    FlushAllQuickBlocks();
    for (PoolElement* head : {m_SmallPools, m_LargePools})
    {
        PoolElement* pool = head;
        if (pool == nullptr)
            continue;
        do
        {
            tlsf_walk_heap(pool->tlsf, walker, user);
            pool = pool->next;
        } while (pool != head);
    }
}

namespace
{
// A free block's first bytes link it into its free list and its last word is the next block's link
// back to it; the pages between are unused.
void ReturnFreeBlockPages(void* pointer, size_t size, int used, void*)
{
    const uintptr_t pageSize = uintptr_t(LowLevelAllocator::GetPageSize());
    if (used != 0 || size < 2 * pageSize)
        return;
    const uintptr_t begin = (uintptr_t(pointer) + 16 + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = (uintptr_t(pointer) + size - 16) & ~(pageSize - 1);
    if (end > begin)
        LowLevelAllocator::ReturnPagesToSystem(reinterpret_cast<void*>(begin), end - begin);
}
} // namespace

void DynamicHeapAllocator::ReturnFreePagesToSystem()
{
    WalkPools(ReturnFreeBlockPages, nullptr);
}

bool DynamicHeapAllocator::CheckIntegrity()
{
    bool intact = true;
    Mutex::AutoLock lock(m_Lock);
    for (PoolElement* head : {m_SmallPools, m_LargePools})
    {
        PoolElement* pool = head;
        if (pool == nullptr)
            continue;
        do
        {
            if (tlsf_check_heap(pool->tlsf) != 0)
                intact = false;
            pool = pool->next;
        } while (pool != head);
    }
    return intact;
}

namespace
{
struct BlockCounter
{
    UInt32* counts;
    int bucketCount;
    int used; // count blocks with this used flag
};
void CountBlock(void*, size_t size, int used, void* user)
{
    BlockCounter* counter = static_cast<BlockCounter*>(user);
    if ((used != 0) != (counter->used != 0))
        return;
    int bucket = size ? Log2(size) : 0;
    ++counter->counts[bucket < counter->bucketCount - 1 ? bucket : counter->bucketCount - 1];
}
} // namespace

void DynamicHeapAllocator::CountFreeBlocksBySize(UInt32* counts, int bucketCount)
{
    if (bucketCount <= 0)
        return;
    memset(counts, 0, sizeof(UInt32) * size_t(bucketCount));
    BlockCounter counter = {counts, bucketCount, 0};
    WalkPools(CountBlock, &counter);
}

void DynamicHeapAllocator::CountUsedBlocksBySize(UInt32* counts, int bucketCount)
{
    if (bucketCount <= 0)
        return;
    BlockCounter counter = {counts, bucketCount, 1};
    WalkPools(CountBlock, &counter);
}
