#pragma once
// small_dynamic_array: a growable array of plain elements whose first InlineCount elements live inside
// the array itself. Lists that are short in nearly every object (a game object's components, a
// transform's children) then cost no heap block to build and none to give back when the object dies;
// past InlineCount the elements move to a block labelled with the array's memory label. Elements are
// moved as bytes, so only trivially copyable types are allowed.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstring>
#include <type_traits>

template <typename T, size_t InlineCount> class small_dynamic_array
{
    static_assert(std::is_trivially_copyable_v<T>, "small_dynamic_array moves its elements as bytes");
    static_assert(InlineCount > 0, "use dynamic_array for an array without inline elements");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    explicit small_dynamic_array(MemLabelId label) : m_Label(label) {}
    small_dynamic_array(const small_dynamic_array& other) : m_Label(other.m_Label)
    {
        assign(other.begin(), other.end());
    }
    ~small_dynamic_array()
    {
        if (!IsInline())
            free_alloc_internal(m_Data, m_Label);
    }

    small_dynamic_array& operator=(const small_dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }

    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    void push_back(const T& value)
    {
        T copy = value; // value may live inside the storage that is about to move
        if (m_Size == m_Capacity)
            reserve(m_Capacity * 2);
        m_Data[m_Size++] = copy;
    }
    void pop_back() { --m_Size; }

    void reserve(size_t count)
    {
        if (count <= m_Capacity)
            return;
        void* memory = IsInline()
                           ? malloc_internal(count * sizeof(T), int(alignof(T)), m_Label, 0, __FILE__, __LINE__)
                           : realloc_internal(m_Data, count * sizeof(T), int(alignof(T)), m_Label, 0, __FILE__,
                                              __LINE__);
        if (IsInline() && m_Size != 0)
            std::memcpy(memory, m_Inline, m_Size * sizeof(T));
        m_Data = static_cast<T*>(memory);
        m_Capacity = UInt32(count);
    }

    void resize(size_t count, const T& value = T())
    {
        if (count > m_Capacity)
            reserve(count > m_Capacity * 2 ? count : m_Capacity * 2);
        for (size_t i = m_Size; i < count; ++i)
            m_Data[i] = value;
        m_Size = UInt32(count);
    }

    void assign(const T* first, const T* last)
    {
        size_t count = size_t(last - first);
        m_Size = 0;
        reserve(count);
        if (count != 0)
            std::memcpy(static_cast<void*>(m_Data), first, count * sizeof(T));
        m_Size = UInt32(count);
    }

    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last)
    {
        std::memmove(static_cast<void*>(first), last, size_t(end() - last) * sizeof(T));
        m_Size -= UInt32(last - first);
        return first;
    }

    // Keeps the storage, as a vector's clear does.
    void clear() { m_Size = 0; }

private:
    bool IsInline() const { return m_Data == reinterpret_cast<const T*>(m_Inline); }

    T* m_Data = reinterpret_cast<T*>(m_Inline);
    UInt32 m_Size = 0;
    UInt32 m_Capacity = UInt32(InlineCount);
    MemLabelId m_Label;
    alignas(T) unsigned char m_Inline[InlineCount * sizeof(T)];
};
