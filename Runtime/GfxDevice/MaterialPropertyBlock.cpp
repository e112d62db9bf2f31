/*
 * Stores property entries and their floats in two growable arrays whose elements are copied as raw
 * bytes. AddProperty appends to both, and growth and assignment go through MoveTo when the storage
 * must be replaced. The top bit of m_Capacity tells whether m_Data belongs to the caller, and so
 * whether it may be freed.
 */
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

template <class T> PropertyBlockArray<T>::PropertyBlockArray(const PropertyBlockArray& other)
{
    *this = other;
}

template <class T> PropertyBlockArray<T>& PropertyBlockArray<T>::operator=(const PropertyBlockArray& other)
{
    if (this == &other)
        return *this;
    // With the size at 0, MoveTo carries none of the old elements over; they are about to be
    // replaced.
    m_Size = 0;
    // Caller storage is never written: a copy goes to storage of the array's own.
    if (IsCallerStorage() || other.m_Size > capacity())
        MoveTo(other.m_Size > capacity() ? other.m_Size : capacity());
    if (other.m_Size != 0)
        std::memcpy(static_cast<void*>(m_Data), other.m_Data, other.m_Size * sizeof(T));
    m_Size = other.m_Size;
    return *this;
}

template <class T> PropertyBlockArray<T>::~PropertyBlockArray()
{
    if (!IsCallerStorage())
        free_alloc_internal(m_Data, kMemRenderer);
}

template <class T> void PropertyBlockArray<T>::MoveTo(size_t capacity)
{
    T* moved = static_cast<T*>(malloc_internal(capacity * sizeof(T), int(alignof(T) > 4 ? alignof(T) : 4),
                                               kMemRenderer, 0, __FILE__, __LINE__));
    if (m_Size != 0)
        std::memcpy(static_cast<void*>(moved), m_Data, m_Size * sizeof(T));
    if (!IsCallerStorage())
        free_alloc_internal(m_Data, kMemRenderer);
    m_Data = moved;
    // A plain count has the top bit clear, so the array owns this block from now on and its
    // destructor frees it.
    m_Capacity = capacity;
}

template <class T> void PropertyBlockArray<T>::reserve(size_t count)
{
    // Caller storage is never written past what the caller gave: any growth moves first.
    if (count > capacity() || (IsCallerStorage() && count > m_Size))
        MoveTo(count > capacity() ? count : capacity());
}

template <class T> void PropertyBlockArray<T>::resize(size_t count)
{
    reserve(count);
    m_Size = count;
}

template <class T> void PropertyBlockArray<T>::push_back(const T& value)
{
    const T copy = value; // value may live inside the storage that is about to move
    // Doubles when full, so capacity goes 0, 1, 2, 4, 8. Otherwise reserve still runs, because
    // cleared caller storage has room but must not be written.
    if (m_Size == capacity())
        reserve(capacity() == 0 ? 1 : capacity() * 2);
    else
        reserve(m_Size + 1);
    m_Data[m_Size++] = copy;
}

// The template bodies are visible only here, so an element type used elsewhere needs its
// instantiation in this list.
template class PropertyBlockArray<MaterialPropertyBlockEntry>;
template class PropertyBlockArray<float>;

void MaterialPropertyBlock::CopyFrom(const MaterialPropertyBlock& other)
{
    m_Properties = other.m_Properties;
    m_Buffer = other.m_Buffer;
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Buffer.clear();
}

void MaterialPropertyBlock::AddProperty(FastPropertyName name, const float* values, int rows, int cols,
                                        int arraySize)
{
    MaterialPropertyBlockEntry entry;
    entry.name = name;
    entry.rows = UInt8(rows);
    entry.cols = UInt8(cols);
    entry.arraySize = arraySize;
    // Taken before the buffer grows: after one 4 x 4 matrix in an empty block, the next entry gets
    // 16.
    entry.firstFloat = SInt32(m_Buffer.size());
    m_Properties.push_back(entry);
    const size_t count = size_t(rows) * size_t(cols) * size_t(arraySize);
    const size_t first = m_Buffer.size();
    m_Buffer.resize(first + count);
    if (count != 0)
        std::memcpy(m_Buffer.data() + first, values, count * sizeof(float));
}
