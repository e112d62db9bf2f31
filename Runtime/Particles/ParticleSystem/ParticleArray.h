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

    // New slots are left as they are; a view keeps its size within what it was given.
    void resize_uninitialized(size_t count)
    {
        if (count > capacity() && !IsView())
        {
            const size_t grown = count > capacity() * 2 ? count : capacity() * 2;
            void* memory = m_Data == nullptr
                               ? ENGINE_MALLOC_ALIGNED(kMemParticles, grown * sizeof(T), 16)
                               : realloc_internal(m_Data, grown * sizeof(T), 16, kMemParticles, 0, __FILE__, __LINE__);
            m_Data = static_cast<T*>(memory);
            m_Capacity = grown;
        }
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
    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
