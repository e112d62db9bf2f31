#pragma once
// dynamic_block_vector: a growable sequence stored in fixed-size blocks, so an element never moves
// once added (references to it stay valid while the sequence grows). Used where other tables keep
// pointers into the sequence, such as a serialized file's external references.

#include <cstddef>
#include <memory>
#include <vector>

template <typename T, size_t BlockSize = 1024> class dynamic_block_vector
{
public:
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    T& operator[](size_t index) { return m_Blocks[index / BlockSize][index % BlockSize]; }
    const T& operator[](size_t index) const { return m_Blocks[index / BlockSize][index % BlockSize]; }
    T& back() { return (*this)[m_Size - 1]; }

    void push_back(const T& value)
    {
        GrowTo(m_Size + 1);
        back() = value;
    }

    // New elements are value-initialised; shrinking resets the dropped elements but keeps the blocks.
    void resize(size_t count)
    {
        for (size_t i = count; i < m_Size; ++i)
            (*this)[i] = T();
        GrowTo(count);
        m_Size = count;
    }

    void clear()
    {
        m_Blocks.clear();
        m_Size = 0;
    }

private:
    void GrowTo(size_t count)
    {
        while (m_Blocks.size() * BlockSize < count)
            m_Blocks.push_back(std::make_unique<T[]>(BlockSize));
        if (count > m_Size)
            m_Size = count;
    }

    std::vector<std::unique_ptr<T[]>>
        m_Blocks; // each BlockSize elements; the block list may move, blocks never
    size_t m_Size = 0;
};
