#pragma once
// Owns no memory: forwards every call to the allocator assigned to the calling thread in this
// dispatcher's slot of the thread's slot array.

#include "Runtime/Allocator/BaseAllocator.h"

// The calling thread's slot array (kMaxThreadSlots entries), or null before the thread needs one.
// A thread-local pointer stands in for a thread-local-storage index.
inline thread_local MemoryAllocator** t_ThreadAllocatorSlots = nullptr;

class PerThreadAllocator final : public MemoryAllocator
{
public:
    enum
    {
        kMaxThreadSlots = 10 // at most this many dispatchers can exist
    };

    explicit PerThreadAllocator(const char* name);

    // The allocator assigned to the calling thread, or null.
    MemoryAllocator* GetThreadAllocator() const
    {
        MemoryAllocator** slots = t_ThreadAllocatorSlots;
        return slots && m_SlotIndex >= 0 ? slots[m_SlotIndex] : nullptr;
    }

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    bool IsUsableOnThisThread() const override { return GetThreadAllocator() != nullptr; }
    size_t GetAllocatedSize() const override;
    size_t GetAllocatedSizeWithOverhead() const override;
    size_t GetReservedSize() const override;
    size_t GetAllocationSize(const void* pointer) override;
    void* GetAllocationHeader(const void* pointer) override;
    // Fills the calling thread's slot only when it is empty: the first assignment wins.
    void AssignToCurrentThread(MemoryAllocator* allocator) override;
    // Empties the calling thread's slot (its allocator is being destroyed).
    void ClearCurrentThread();

    // Creates the calling thread's slot array (zero-filled, label kMemThread) when missing.
    static void CreateThreadSlots();
    // Frees the calling thread's slot array (worker threads, when they detach).
    static void FreeThreadSlots();

private:
    int m_SlotIndex; // -1 when all slots were taken
};
