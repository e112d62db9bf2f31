/*
 * Routes container blocks through malloc_internal and free_alloc_internal under one label which,
 * like the alignment, is part of the type, so the allocator itself holds no state.
 */
#pragma once
// Allocator of the standard containers: every element block is labelled.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>

template <typename T, MemLabelIdentifier LabelId = kMemSTLId,
          int Alignment = (alignof(T) > 4 ? int(alignof(T)) : 4)>
class stl_allocator
{
public:
    typedef T value_type;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;

    template <typename U> struct rebind
    {
        // Alignment only rises: from 4, a node type aligned to 8 gets 8, while from 16 it keeps
        // 16.
        typedef stl_allocator<U, LabelId, (alignof(U) > Alignment ? int(alignof(U)) : Alignment)> other;
    };

    stl_allocator() noexcept = default;
    template <typename U, MemLabelIdentifier L, int A> stl_allocator(const stl_allocator<U, L, A>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        void* block = malloc_internal(count * sizeof(T), Alignment, MemLabelId(LabelId), 0, "", __LINE__);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, std::size_t) noexcept { free_alloc_internal(pointer, MemLabelId(LabelId)); }

    template <typename U, MemLabelIdentifier L, int A>
    bool operator==(const stl_allocator<U, L, A>&) const noexcept
    {
        // Release passes on the label alone, so element type and alignment do not count here.
        return L == LabelId;
    }
};
