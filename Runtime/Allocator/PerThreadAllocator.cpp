/*
 * Gives each dispatcher an index at construction and uses it to find, in the calling thread's own
 * array, the allocator that does the work. A thread must go through AssignToCurrentThread before
 * its calls reach an allocator; until then, and after ClearCurrentThread, they return null, zero
 * or false, or do nothing. Lookups take no lock because the array pointer is thread-local; only
 * the index counter is shared.
 */
#include "Runtime/Allocator/PerThreadAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <atomic>

namespace
{
std::atomic<int> s_NextSlotIndex{0};
}

PerThreadAllocator::PerThreadAllocator(const char* name) : MemoryAllocator(name, kAllocatorKindDispatcher)
{
    // The counter only grows, so an index is not reused: with ten slots, the eleventh dispatcher
    // draws 10, stores -1 and finds no allocator on any thread.
    int index = s_NextSlotIndex.fetch_add(1);
    m_SlotIndex = index < kMaxThreadSlots ? index : -1;
}

void* PerThreadAllocator::Allocate(size_t size, int alignment)
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator ? allocator->Allocate(size, alignment) : nullptr;
}

void* PerThreadAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator ? allocator->Reallocate(pointer, size, alignment) : nullptr;
}

void PerThreadAllocator::Deallocate(void* pointer)
{
    if (MemoryAllocator* allocator = GetThreadAllocator())
        allocator->Deallocate(pointer);
}

bool PerThreadAllocator::Contains(const void* pointer)
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator && allocator->Contains(pointer);
}

// Covers the calling thread's allocator alone, not a sum over threads.
size_t PerThreadAllocator::GetAllocatedSize() const
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator ? allocator->GetAllocatedSize() : 0;
}

size_t PerThreadAllocator::GetAllocatedSizeWithOverhead() const
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator ? allocator->GetAllocatedSizeWithOverhead() : 0;
}

size_t PerThreadAllocator::GetReservedSize() const
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator ? allocator->GetReservedSize() : 0;
}

size_t PerThreadAllocator::GetAllocationSize(const void* pointer)
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator ? allocator->GetAllocationSize(pointer) : 0;
}

void* PerThreadAllocator::GetAllocationHeader(const void* pointer)
{
    MemoryAllocator* allocator = GetThreadAllocator();
    return allocator ? allocator->GetAllocationHeader(pointer) : nullptr;
}

void PerThreadAllocator::AssignToCurrentThread(MemoryAllocator* allocator)
{
    if (m_SlotIndex < 0)
        return;
    // Creates the array on a thread's first assignment; if it is still null afterwards, nothing is
    // assigned.
    CreateThreadSlots();
    MemoryAllocator** slots = t_ThreadAllocatorSlots;
    if (slots && slots[m_SlotIndex] == nullptr)
        slots[m_SlotIndex] = allocator;
}

void PerThreadAllocator::ClearCurrentThread()
{
    if (m_SlotIndex >= 0 && t_ThreadAllocatorSlots)
        t_ThreadAllocatorSlots[m_SlotIndex] = nullptr;
}

void PerThreadAllocator::CreateThreadSlots()
{
    if (t_ThreadAllocatorSlots)
        return;
    t_ThreadAllocatorSlots = static_cast<MemoryAllocator**>(calloc_internal(
        kMaxThreadSlots, sizeof(MemoryAllocator*), kDefaultMemoryAlignment, kMemThread, 0, "", __LINE__));
}

void PerThreadAllocator::FreeThreadSlots()
{
    MemoryAllocator** slots = t_ThreadAllocatorSlots;
    if (slots == nullptr)
        return;
    // The slots stay readable during the release; clearing the pointer afterwards makes later
    // lookups find null instead of freed memory.
    free_alloc_internal(slots, kMemThread);
    t_ThreadAllocatorSlots = nullptr;
}
