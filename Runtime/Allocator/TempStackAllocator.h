#pragma once
// A per-thread stack of short-lived allocations in one fixed block; what does not fit overflows
// to the ordinary heap (label kMemTempOverflow). Releases out of order only mark the allocation;
// its space comes back when everything above it has been released. A side index
// (TempOverflowIndex) knows which overflowed allocations are live and what lies above each.
//
// Header just below every allocation p (64-bit: three 8-byte words where the 32-bit player has
// three 4-byte words, since two of them are pointers):
//   p - 24  requested size * 2 | released-but-not-popped bit
//   p - 16  the previous top allocation (null for the first)
//   p - 8   the start of this allocation's space (in the block, or the overflow block)
// Allocations are aligned to a multiple of 8 as well as of the requested alignment, so these words are
// naturally aligned.
//
// Sanitizer builds: the block's free space, the headers and released allocations are poisoned (of
// an overflow block, the header); the functions that read headers are ENGINE_NO_SANITIZE_ADDRESS.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/TempOverflowIndex.h"

class TempStackAllocator final : public MemoryAllocator
{
public:
    enum
    {
        kHeaderSize = 24,
        kMinAlignment = 8
    };

    TempStackAllocator(size_t blockSize, const char* name);
    ~TempStackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetAllocationSize(const void* pointer) override;

private:
    struct Header
    {
        size_t sizeAndReleased;
        char* previousTop;
        char* start;
    };
    static Header* HeaderOf(const void* pointer)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(pointer)) - kHeaderSize);
    }
    bool InBlock(const void* pointer) const
    {
        const char* p = static_cast<const char*>(pointer);
        return p >= m_Block && p < m_Block + m_BlockSize;
    }
    char* FreePosition() const;
    void Pop();

    char* m_Block; // system block; null when it could not be obtained (everything overflows)
    size_t m_BlockSize;
    char* m_Top; // most recent live allocation, null when empty
    TempOverflowIndex m_Overflowed;
};
