// Pooled heap: pools managed by TLSF heaps plus separately obtained large blocks.
//
// Index
//   [SECTION] Header layout
//   [SECTION] Pool and large-allocation lists
//   [SECTION] Allocate / Deallocate / Reallocate
//   [SECTION] Queries
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include "Runtime/Allocator/AllocatorThreading.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <new>

//-----------------------------------------------------------------------------
// [SECTION] Header layout
//-----------------------------------------------------------------------------

namespace
{
constexpr size_t kHeaderSize = 8;
constexpr UInt32 kGuard = 0xFDFDFDFD;
constexpr UInt16 kHeaderMagic = 0xDFA0;
constexpr UInt32 kSizeInLargeRecord = 0x7FFFFFFF; // size field value: read the large record
// Larger requests would overflow the size arithmetic; no system could serve them anyway.
constexpr size_t kMaxRequestSize = size_t(1) << 62;

inline UInt32& SizeWord(const void* p)
{
    return *reinterpret_cast<UInt32*>(const_cast<char*>(static_cast<const char*>(p)) - 8);
}
inline UInt32& PaddingWord(const void* p)
{
    return *reinterpret_cast<UInt32*>(const_cast<char*>(static_cast<const char*>(p)) - 12);
}
inline UInt16& IdentifierWord(const void* p)
{
    return *reinterpret_cast<UInt16*>(const_cast<char*>(static_cast<const char*>(p)) - 4);
}
inline UInt16& MagicWord(const void* p)
{
    return *reinterpret_cast<UInt16*>(const_cast<char*>(static_cast<const char*>(p)) - 2);
}
inline size_t PaddingOf(const void* p)
{
    return (SizeWord(p) & 1) ? PaddingWord(p) : 0;
}
inline char* RawStart(const void* p)
{
    return const_cast<char*>(static_cast<const char*>(p)) - kHeaderSize - PaddingOf(p);
}
inline size_t OverheadOf(const void* p)
{
    return (size_t(1) << (MagicWord(p) & 0xF)) + 11;
}
inline int Log2(size_t value)
{
    return 63 - __builtin_clzll(UInt64(value));
}

// size + alignment + 11: the header, the guard and the worst padding.
inline size_t RequestSize(size_t size, int alignment)
{
    return size + size_t(alignment) + 11;
}
// Rounded up to the heap's list boundary so the first block of the list found fits.
inline size_t RoundedRequestSize(size_t size, int alignment)
{
    size_t request = RequestSize(size, alignment);
    if (request > 32)
    {
        size_t granule = size_t(1) << (Log2(request) - 5);
        request = (request + granule - 1) & ~(granule - 1);
    }
    return request;
}

inline char* AlignUp(char* address, size_t alignment)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    if ((alignment & (alignment - 1)) == 0)
        value = (value + alignment - 1) & ~uintptr_t(alignment - 1);
    else
        value = (value + alignment - 1) / alignment * alignment;
    return reinterpret_cast<char*>(value);
}

// Writes the header below p and the guard after its bytes.
inline void WriteHeader(char* p, char* raw, size_t size, int alignment, int allocatorIdentifier)
{
    size_t padding = size_t(p - kHeaderSize - raw);
    UInt32 sizeField = size < kSizeInLargeRecord ? UInt32(size) : kSizeInLargeRecord;
    SizeWord(p) = (sizeField << 1) | (padding ? 1u : 0u);
    if (padding)
        PaddingWord(p) = UInt32(padding);
    IdentifierWord(p) = UInt16(allocatorIdentifier);
    MagicWord(p) = UInt16(kHeaderMagic | (Log2(size_t(alignment)) & 0xF));
    memcpy(p + size, &kGuard, sizeof(kGuard)); // may be unaligned
}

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
      m_LargeAllocations(nullptr)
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
    PoolElement* pool = new (record) PoolElement{nullptr, nullptr, tlsf, memory, poolSize, 0, 0};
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
    }
    m_TotalReservedMemory -= pool->size;
    LowLevelAllocator::Free(pool->memory);
    LowLevelAllocator::Free(pool);
}

char* DynamicHeapAllocator::AllocateFromPools(PoolElement*& head, size_t request, PoolElement** servedBy)
{
    if (head)
    {
        if (char* raw = static_cast<char*>(tlsf_malloc(head->tlsf, request)))
        {
            *servedBy = head;
            return raw;
        }
        // Oldest first; a pool that serves moves to the front.
        for (PoolElement* pool = head->prev; pool != head; pool = pool->prev)
        {
            if (char* raw = static_cast<char*>(tlsf_malloc(pool->tlsf, request)))
            {
                Mutex::AutoLock lock(m_Lock);
                Unlink(head, pool);
                LinkFront(head, pool);
                *servedBy = pool;
                return raw;
            }
        }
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

inline void* DynamicHeapAllocator::FinishAllocation(char* raw, size_t size, int alignment)
{
    char* p = AlignUp(raw + kHeaderSize, size_t(alignment));
    WriteHeader(p, raw, size, alignment, m_AllocatorIdentifier);
    RegisterAllocationData(size, OverheadOf(p));
    return p;
}

void* DynamicHeapAllocator::Allocate(size_t size, int alignment)
{
    if (size > kMaxRequestSize || alignment <= 0)
        return nullptr;
    ConditionalLock lock(m_Lock, m_UseLocking);
    size_t request = RoundedRequestSize(size, alignment);
    PoolElement*& head = request < m_SplitLimit ? m_SmallPools : m_LargePools;

    if (size < m_PoolIncrementSize / 4)
    {
        PoolElement* pool = nullptr;
        if (char* raw = AllocateFromPools(head, request, &pool))
        {
            ++pool->allocationCount;
            pool->allocationSize += size;
            return FinishAllocation(raw, size, alignment);
        }
    }

    LargeAllocation* large = nullptr;
    char* raw = AllocateLarge(request, size, &large);
    if (raw == nullptr)
        return nullptr;
    void* p = FinishAllocation(raw, size, alignment);
    large->userPointer = p;
    return p;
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
    PoolElement* pool = FindPoolIn(m_SmallPools, static_cast<const char*>(pointer));
    PoolElement** head = &m_SmallPools;
    if (pool == nullptr)
    {
        pool = FindPoolIn(m_LargePools, static_cast<const char*>(pointer));
        head = &m_LargePools;
    }
    if (__builtin_expect(pool != nullptr, 1))
    {
        size_t size = SizeWord(pointer) >> 1;
        RegisterDeallocationData(size, OverheadOf(pointer));
        pool->allocationSize -= size;
        tlsf_free(pool->tlsf, RawStart(pointer));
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
        char* raw = RawStart(pointer);
        PoolElement* pool = FindPool(raw);
        char* newRaw = nullptr;
        if (pool &&
            (newRaw = static_cast<char*>(tlsf_realloc(pool->tlsf, raw, RequestSize(size, alignment)))))
        {
            RegisterDeallocationData(oldSize, OverheadOf(pointer));
            char* p = AlignUp(newRaw + kHeaderSize, size_t(alignment));
            size_t newPadding = size_t(p - kHeaderSize - newRaw);
            // The heap kept (or copied) the bytes at their old offset from the raw start.
            if (newPadding != oldPadding)
                memmove(p, newRaw + kHeaderSize + oldPadding, copySize);
            WriteHeader(p, newRaw, size, alignment, m_AllocatorIdentifier);
            RegisterAllocationData(size, OverheadOf(p));
            pool->allocationSize += size;
            pool->allocationSize -= oldSize;
            return p;
        }
    }

    // Move to a new block. When none can be had the old block stays live and unchanged.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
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
    UInt32 field = SizeWord(pointer) >> 1;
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
