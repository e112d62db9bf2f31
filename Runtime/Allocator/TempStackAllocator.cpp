/*
 * Serves temp memory by advancing through one block and turns to the heap when a request does not
 * fit. Allocations of both kinds are chained downwards through previousTop in their headers, which
 * Pop follows; m_Overflowed holds the upward link of the overflowed ones, so Reallocate can repair
 * the header above a moved allocation. A change of m_Top or of an overflowed address has to keep
 * both directions in step. Nothing here locks.
 */
#include "Runtime/Allocator/TempStackAllocator.h"

#include "Runtime/Allocator/AllocatorSanitizer.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace
{
// Keeps size << 1 within 64 bits and leaves headroom for adding the header and rounding up.
constexpr size_t kMaxTempRequestSize = size_t(1) << 62;

inline size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
inline uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}
// The least multiple of both the requested alignment and the header's: an alignment that is no multiple of
// 8 (12, 20, ...) would otherwise put the header's 8-byte words, and the allocation, off an 8-byte boundary.
inline size_t EffectiveAlignment(int alignment)
{
    if (alignment < TempStackAllocator::kMinAlignment)
        return size_t(TempStackAllocator::kMinAlignment);
    // 12 shares the factor 4 with 8, giving 12 / 4 * 8 = 24; 16 stays 16.
    return size_t(alignment) / std::gcd(size_t(alignment), size_t(TempStackAllocator::kMinAlignment)) *
           size_t(TempStackAllocator::kMinAlignment);
}
} // namespace

TempStackAllocator::TempStackAllocator(size_t blockSize, const char* name)
    : MemoryAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block ? blockSize : 0), m_Top(nullptr)
{
    m_TotalReservedMemory = m_BlockSize;
    PoisonAllocatorMemory(m_Block, m_BlockSize);
}

TempStackAllocator::~TempStackAllocator()
{
    // Popping reads headers that lie in the block, so the block is freed last; the loop also
    // returns overflow blocks to the heap.
    while (m_Top)
        Deallocate(m_Top);
    LowLevelAllocator::Free(m_Block);
}

ENGINE_NO_SANITIZE_ADDRESS char* TempStackAllocator::FreePosition() const
{
    // With an overflowed top this is the end of that allocation's bytes in heap space, not the
    // fill level of the block.
    return m_Top ? m_Top + (HeaderOf(m_Top)->sizeAndReleased >> 1) : m_Block;
}

ENGINE_NO_SANITIZE_ADDRESS void* TempStackAllocator::Allocate(size_t size, int alignment)
{
    size_t align = EffectiveAlignment(alignment);
    if (size > kMaxTempRequestSize || align > size_t(INT_MAX))
        return nullptr;
    // Padding goes below the header so that p itself is aligned: size 100 at alignment 16 gives a
    // header of 32 and a total of RoundUp(132, 16) = 144.
    size_t header = RoundUp(kHeaderSize, align);
    size_t total = RoundUp(header + size, align);
    uintptr_t start = RoundUp(Address(FreePosition()), align);
    uintptr_t blockStart = Address(m_Block);
    uintptr_t blockEnd = blockStart + m_BlockSize;

    char* space;
    // Ending exactly at the block end counts as not fitting.
    if (m_Block && start >= blockStart && start < blockEnd && total < blockEnd - start)
    {
        // The strict comparison keeps even a zero-size p below the block end, so InBlock(p) still
        // holds for it in Reallocate.
        space = m_Block + (start - blockStart);
    }
    else
    {
        // Index room is secured before the heap call, so the Insert below needs no failure path
        // that would have to give the space back.
        if (!m_Overflowed.ReserveOneMore())
            return nullptr;
        space = static_cast<char*>(malloc_internal(total, int(align), kMemTempOverflow, 0, "", __LINE__));
        if (space == nullptr)
            return nullptr;
        PoisonAllocatorMemory(space, header); // as the block's free space is
    }

    char* p = space + header;
    Header* h = HeaderOf(p);
    h->sizeAndReleased = size << 1;
    h->previousTop = m_Top;
    h->start = space;
    // If the former top overflowed, its upward link must now name p; a block allocation or null is
    // not in the table.
    if (char** aboveBelow = m_Overflowed.AboveOf(m_Top))
        *aboveBelow = p;
    if (!InBlock(space))
        m_Overflowed.Insert(p, nullptr);
    UnpoisonAllocatorMemory(p, size);
    m_Top = p;
    RegisterAllocationData(size, kHeaderSize);
    return p;
}

// Removes the top allocation, then every allocation below it that was already released.
ENGINE_NO_SANITIZE_ADDRESS void TempStackAllocator::Pop()
{
    // Needs a non-null m_Top. With A live, B released and C on top, freeing C pops C, then B
    // because its bit is set, and stops at A.
    do
    {
        char* popped = m_Top;
        Header* h = HeaderOf(popped);
        char* start = h->start;
        m_Top = h->previousTop; // read before an overflow block (holding the header) goes
        if (!InBlock(start))
        {
            m_Overflowed.Erase(popped);
            free_alloc_internal(start, kMemTempOverflow);
        }
    } while (m_Top && (HeaderOf(m_Top)->sizeAndReleased & 1));
    // An overflowed allocation that becomes the top still records a popped one above it.
    if (char** aboveTop = m_Overflowed.AboveOf(m_Top))
        *aboveTop = nullptr;
}

ENGINE_NO_SANITIZE_ADDRESS void TempStackAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    Header* h = HeaderOf(pointer);
    if (!(h->sizeAndReleased & 1))
    {
        RegisterDeallocationData(h->sizeAndReleased >> 1, kHeaderSize);
        // Released, whether its space comes back now or with the allocations above it.
        PoisonAllocatorMemory(pointer, h->sizeAndReleased >> 1);
    }
    if (pointer == m_Top)
        Pop();
    else
        h->sizeAndReleased |= 1;
}

ENGINE_NO_SANITIZE_ADDRESS void* TempStackAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    size_t align = EffectiveAlignment(alignment);
    if (size > kMaxTempRequestSize || align > size_t(INT_MAX))
        return nullptr;
    char* p = static_cast<char*>(pointer);
    Header* h = HeaderOf(p);
    size_t oldSize = h->sizeAndReleased >> 1;
    bool inBlock = InBlock(p);

    // In place: the top may grow up to the block end; any allocation may shrink.
    intptr_t room = intptr_t(Address(m_Block) + m_BlockSize) + intptr_t(oldSize) -
                    intptr_t(RoundUp(Address(FreePosition()), align));
    // For the top at p with 1000 bytes to the block end, old size 100 and align 8, the free
    // position rounds up to p + 104, so room is 1000 + 100 - 104 = 996 and the new size must be
    // below that.
    if ((p == m_Top || size <= oldSize) && inBlock && Address(p) % align == 0 && intptr_t(size) < room)
    {
        h->sizeAndReleased = (size << 1) | (h->sizeAndReleased & 1);
        PoisonAllocatorMemory(p, oldSize);
        UnpoisonAllocatorMemory(p, size);
        RegisterDeallocationData(oldSize, kHeaderSize);
        RegisterAllocationData(size, kHeaderSize);
        return p;
    }

    size_t offset = size_t(p - h->start);
    // The offset is kept across the heap reallocation, so it must suit the new alignment: 24 at
    // align 16 leaves 8, and the allocation is moved instead.
    if (inBlock || offset % align != 0)
        return MoveToNewAllocation(p, oldSize, size, alignment);

    // An overflowed allocation grows or shrinks with its overflow block; its header moves along
    // (the heap copies it, so it is addressable meanwhile).
    UnpoisonAllocatorMemory(h->start, offset);
    char* start = static_cast<char*>(realloc_internal(h->start, RoundUp(offset + size, align), int(align),
                                                      kMemTempOverflow, 0, "", __LINE__));
    // On failure the old block is still live, so its header is the one to cover again.
    PoisonAllocatorMemory(start ? start : h->start, offset);
    if (start == nullptr)
        return nullptr;
    char* moved = start + offset;
    Header* movedHeader = HeaderOf(moved);
    movedHeader->sizeAndReleased = (size << 1) | (movedHeader->sizeAndReleased & 1);
    movedHeader->start = start;
    // From here p serves only as a lookup key, since its memory may be gone. The link is copied
    // out because Erase can overwrite the slot.
    char** aboveSlot = m_Overflowed.AboveOf(p);
    char* above = aboveSlot ? *aboveSlot : nullptr;
    if (p == m_Top)
        m_Top = moved;
    else if (above)
        HeaderOf(above)->previousTop = moved;
    else
        DebugStringToFile("Allocation no found in temp allocation list", 0, __FILE__, __LINE__, kFatalError);
    if (aboveSlot)
    {
        m_Overflowed.Erase(p);
        m_Overflowed.Insert(moved, above);
    }
    if (char** aboveBelow = m_Overflowed.AboveOf(movedHeader->previousTop))
        *aboveBelow = moved;
    RegisterDeallocationData(oldSize, kHeaderSize);
    RegisterAllocationData(size, kHeaderSize);
    return moved;
}

bool TempStackAllocator::Contains(const void* pointer)
{
    if (m_Top == nullptr)
        return false;
    // Any address within the block counts, even free space; for overflowed allocations only the
    // exact pointer handed out matches.
    return InBlock(pointer) || m_Overflowed.Contains(pointer);
}

ENGINE_NO_SANITIZE_ADDRESS size_t TempStackAllocator::GetAllocationSize(const void* pointer)
{
    return HeaderOf(pointer)->sizeAndReleased >> 1;
}
