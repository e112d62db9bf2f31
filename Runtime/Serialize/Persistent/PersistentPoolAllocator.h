#pragma once
// Allocator of the persistent manager's node containers (the remapper's maps, the activation queue,
// the loading set): single nodes come from the MemoryPool the container was built with; anything
// larger than the pool's block, or any allocation without a pool, goes to the heap under the
// pool-allocator label. The pool is not locked: the container's owner guards both.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstddef>
#include <new>

// Node sizes of the standard containers on this platform: a red-black tree node is colour plus three
// links before the value, a list node two links. Rounded to pointer alignment.
constexpr size_t PersistentPoolTreeNodeSize(size_t valueSize)
{
    return (4 * sizeof(void*) + valueSize + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
}
constexpr size_t PersistentPoolListNodeSize(size_t valueSize)
{
    return (2 * sizeof(void*) + valueSize + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
}

template <typename T> class PersistentPoolAllocator
{
public:
    typedef T value_type;

    template <typename U> struct rebind
    {
        typedef PersistentPoolAllocator<U> other;
    };

    PersistentPoolAllocator() noexcept = default;
    explicit PersistentPoolAllocator(MemoryPool* pool) noexcept : m_Pool(pool) {}
    template <typename U>
    PersistentPoolAllocator(const PersistentPoolAllocator<U>& other) noexcept : m_Pool(other.GetPool())
    {
    }

    T* allocate(size_t count)
    {
        void* block = nullptr;
        if (m_Pool != nullptr && count == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize()))
            block = m_Pool->Allocate(sizeof(T));
        else
            block = ENGINE_MALLOC(kMemPoolAlloc, count * sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if (m_Pool != nullptr && count == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize()))
            m_Pool->Deallocate(pointer);
        else
            ENGINE_FREE(kMemPoolAlloc, pointer);
    }

    MemoryPool* GetPool() const { return m_Pool; }

    template <typename U> bool operator==(const PersistentPoolAllocator<U>& other) const noexcept
    {
        return m_Pool == other.GetPool();
    }
    template <typename U> bool operator!=(const PersistentPoolAllocator<U>& other) const noexcept
    {
        return m_Pool != other.GetPool();
    }

private:
    MemoryPool* m_Pool = nullptr;
};
