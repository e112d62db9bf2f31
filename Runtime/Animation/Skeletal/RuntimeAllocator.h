#pragma once
// The allocator every skeletal runtime record and blob record is built and released through, so that
// one construction routine serves the animator's heap, an asset's blob arena and a caller's buffer.
// Nothing in the skeletal runtime calls the heap directly.

#include <cstddef>
#include <cstdint>
#include <new>

class RuntimeAllocator
{
public:
    // Rounds up to a power-of-two alignment.
    virtual void* AlignAddress(void* address, size_t alignment)
    {
        const uintptr_t value = reinterpret_cast<uintptr_t>(address);
        return reinterpret_cast<void*>(value + ((0 - value) & (alignment - 1)));
    }
    // Null when the memory is refused.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Null is ignored.
    virtual void Deallocate(void* pointer) = 0;
    // Called just before every Allocate of a construction routine; never changes what is allocated.
    virtual size_t ReportAllocation(size_t size, size_t count, size_t alignment, const char* label,
                                    const char* file, int line) = 0;

protected:
    ~RuntimeAllocator() = default; // never destroyed through the interface
};

// `count` default-constructed records of T: null for 0, or when the allocator refuses.
template <class T> T* ConstructRecords(RuntimeAllocator& allocator, size_t count, size_t alignment = alignof(T))
{
    if (count == 0 || count > size_t(-1) / sizeof(T))
        return nullptr;
    allocator.ReportAllocation(count * sizeof(T), count, alignment, "unknow", nullptr, 0);
    void* memory = allocator.Allocate(count * sizeof(T), alignment);
    if (memory == nullptr)
        return nullptr;
    T* records = static_cast<T*>(memory);
    for (size_t i = 0; i < count; ++i)
        new (records + i) T();
    return records;
}
