/*
 * Holds a contiguous block of elements with a size, a capacity and the memory label the block was
 * allocated under. Adding elements goes through reserve, the one place that allocates or
 * reallocates, so growth can move the block and leave older pointers and iterators dangling.
 * Removing elements only lowers the size, and clear_dealloc or the destructor gives the block
 * back. Indexes and positions are not checked, so callers must keep them in range.
 */
#pragma once
// dynamic_array: the engine's growable array of plain elements. Its storage is labelled with a
// run-time memory label (default kMemDynamicArray) and may ask for a larger alignment. Elements are
// moved as bytes (realloc), so only trivially copyable types are allowed.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstring>
#include <type_traits>

// The default alignment is that of T, but at least 4.
template <typename T, size_t Alignment = (alignof(T) > 4 ? alignof(T) : 4)> class dynamic_array
{
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array moves its elements as bytes");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    dynamic_array() = default;
    explicit dynamic_array(MemLabelId label) : m_Label(label) {}
    dynamic_array(size_t count, const T& value, MemLabelId label = kMemDynamicArray) : m_Label(label)
    {
        resize(count, value);
    }
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    // Swaps with the fresh members of this object, so other ends up empty and with the default
    // label.
    dynamic_array(dynamic_array&& other) noexcept { swap(other); }
    // Empty arrays (most of the short-lived ones) own no storage: nothing to give back.
    ~dynamic_array()
    {
        if (m_Data != nullptr)
            free_alloc_internal(m_Data, m_Label);
    }

    dynamic_array& operator=(const dynamic_array& other)
    {
        // Copies elements only: the target keeps its own label. The test avoids a memcpy of a
        // block onto itself.
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        // Frees nothing here; other takes over the old block and releases it when it is destroyed
        // or cleared with clear_dealloc.
        swap(other);
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
        // The label must travel with its block, because freeing and reallocating pass it along
        // with the pointer.
        std::swap(m_Label, other.m_Label);
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // Grows to twice the capacity (at least one element) when full.
    void push_back(const T& value)
    {
        if (m_Size == m_Capacity)
        {
            T copy = value; // value may live inside the storage that is about to move
            reserve(m_Capacity == 0 ? 1 : m_Capacity * 2);
            m_Data[m_Size++] = copy;
            return;
        }
        m_Data[m_Size++] = value;
    }
    // The array must not be empty: the unsigned size would wrap around.
    void pop_back() { --m_Size; }

    void reserve(size_t count)
    {
        // Never shrinks, so a smaller request keeps both block and capacity.
        if (count <= m_Capacity)
            return;
        void* memory =
            m_Data == nullptr
                ? malloc_internal(count * sizeof(T), int(Alignment), m_Label, 0, __FILE__, __LINE__)
                : realloc_internal(m_Data, count * sizeof(T), int(Alignment), m_Label, 0, __FILE__, __LINE__);
        m_Data = static_cast<T*>(memory);
        m_Capacity = count;
    }

    // New elements are left as the allocator returned them.
    void resize_uninitialized(size_t count)
    {
        // Takes the larger of the request and twice the capacity, so repeated small growth stays
        // cheap: from capacity 8, a size of 9 reserves 16 and a size of 40 reserves 40.
        if (count > m_Capacity)
            reserve(count > m_Capacity * 2 ? count : m_Capacity * 2);
        m_Size = count;
    }
    void resize(size_t count, const T& value = T())
    {
        size_t oldSize = m_Size;
        resize_uninitialized(count);
        // Writes only the added elements: growing from 3 to 5 fills indexes 3 and 4, and shrinking
        // writes none.
        for (size_t i = oldSize; i < count; ++i)
            m_Data[i] = value;
    }

    void assign(const T* first, const T* last)
    {
        size_t count = size_t(last - first);
        // The range must lie outside this array, since reserve may move the block and memcpy
        // allows no overlap.
        m_Size = 0;
        reserve(count);
        // An empty range may come with null pointers, which memcpy must not be given.
        if (count != 0)
            std::memcpy(static_cast<void*>(m_Data), first, count * sizeof(T));
        m_Size = count;
    }

    iterator insert(iterator position, const T& value)
    {
        // Taken before the resize, after which position may point into a block that has moved.
        size_t index = size_t(position - m_Data);
        // Copied first, as value may be an element of this array that is about to move.
        T copy = value;
        resize_uninitialized(m_Size + 1);
        // m_Size already counts the new element. Inserting at index 1 of 4 makes it 5, and 5 - 1 -
        // 1 = 3 elements move up.
        std::memmove(static_cast<void*>(m_Data + index + 1), m_Data + index,
                     (m_Size - 1 - index) * sizeof(T));
        m_Data[index] = copy;
        return m_Data + index;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last)
    {
        size_t count = size_t(last - first);
        // Source and target may overlap, which memmove permits. The returned position then holds
        // the element that followed the erased range, or is the new end.
        std::memmove(static_cast<void*>(first), last, size_t(end() - last) * sizeof(T));
        m_Size -= count;
        return first;
    }

    // Keeps the storage; clear_dealloc also gives it back.
    void clear() { m_Size = 0; }
    void clear_dealloc()
    {
        if (m_Data != nullptr)
            free_alloc_internal(m_Data, m_Label);
        // Null pointer and zero capacity go together: they send the next reserve to
        // malloc_internal instead of reallocating a freed block. The label stays.
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

private:
    // Null until the first growth, so building an empty array allocates nothing.
    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    MemLabelId m_Label = kMemDynamicArray;
};
