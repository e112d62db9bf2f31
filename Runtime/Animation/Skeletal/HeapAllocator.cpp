/*
 * Hands out aligned blocks cut from larger ones taken from the memory manager, and recovers the
 * larger block's address on release.
 */
#include "Runtime/Animation/Skeletal/HeapAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include <limits>

void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    // Room for the back-link and for the alignment padding in front of the result.
    const size_t overhead = alignment + sizeof(void*) - 1;
    // Without this test the sum below could wrap around to a tiny block.
    if (size > std::numeric_limits<size_t>::max() - overhead)
        return nullptr;
    void* block = malloc_internal(size + overhead, int(alignment), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    // With 16-byte alignment and 8-byte pointers the result lies 8 to 23 bytes into the block.
    void* result = AlignAddress(static_cast<char*>(block) + sizeof(void*), alignment);
    std::memcpy(static_cast<char*>(result) - sizeof(void*), &block, sizeof(void*));
    return result;
}

void HeapAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    void* block;
    std::memcpy(&block, static_cast<char*>(pointer) - sizeof(void*), sizeof(void*));
    free_alloc_internal(block, m_Label);
}
