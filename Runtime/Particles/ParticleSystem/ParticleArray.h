#pragma once
// ParticleArray: one attribute column of a particle buffer. It either owns its memory (grown under the
// particle label) or views memory owned elsewhere, which it never grows nor frees; the view bit lives in
// the capacity word.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

template <class T> class ParticleArray
{
public:
    ParticleArray() = default;
    ParticleArray(const ParticleArray&) = delete;
    ParticleArray& operator=(const ParticleArray&) = delete;
    ~ParticleArray() { Release(); }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool IsView() const { return (m_Capacity & kNotOwnedBit) != 0; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

    // Room for count elements in an owned array. False, with the array as it was, when the memory
    // manager refuses the memory. A view never grows: its size stays within what it was given.
    bool Grow(size_t count)
    {
        if (count <= capacity() || IsView())
            return true;
        // Doubling first; exactly what is asked when that much is refused.
        if (count <= capacity() * 2 && Reallocate(capacity() * 2))
            return true;
        return Reallocate(count);
    }
    // New slots are left as they are; a refused growth leaves the size within the capacity.
    void resize_uninitialized(size_t count)
    {
        Grow(count);
        m_Size = count <= capacity() ? count : capacity();
    }
    void resize_filled(size_t count, const T& value)
    {
        resize_uninitialized(count);
        for (size_t i = 0; i < m_Size; ++i)
            m_Data[i] = value;
    }

    // Points the array at count elements of memory owned elsewhere.
    void SetView(T* memory, size_t count)
    {
        Release();
        m_Data = memory;
        m_Size = count;
        m_Capacity = count | kNotOwnedBit;
    }

    void Release()
    {
        if (!IsView() && m_Data != nullptr)
            ENGINE_FREE(kMemParticles, m_Data);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

private:
    bool Reallocate(size_t count)
    {
        size_t bytes;
        if (__builtin_mul_overflow(count, sizeof(T), &bytes))
            return false;
        void* memory =
            m_Data == nullptr
                ? malloc_internal(bytes, 16, kMemParticles, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
                : realloc_internal(m_Data, bytes, 16, kMemParticles, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                   __LINE__);
        if (memory == nullptr)
            return false;
        m_Data = static_cast<T*>(memory);
        m_Capacity = count;
        return true;
    }

    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
