#pragma once
// Test support: a file's bytes copied into the MemoryCacherRead-sized blocks that files read from
// memory expect (at least one block, the last zero-padded).

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <vector>

class TestMemoryBlocks
{
public:
    explicit TestMemoryBlocks(const dynamic_array<UInt8>& bytes) : m_Size(UInt32(bytes.size()))
    {
        const UInt32 blockSize = MemoryCacherRead::kDefaultBlockSize;
        for (UInt32 start = 0; start < m_Size || m_Blocks.empty(); start += blockSize)
        {
            UInt8* block = new UInt8[blockSize]();
            const UInt32 count = m_Size - start < blockSize ? m_Size - start : blockSize;
            if (count != 0)
                std::memcpy(block, bytes.data() + start, count);
            m_Blocks.push_back(block);
        }
    }
    ~TestMemoryBlocks()
    {
        for (UInt8* block : m_Blocks)
            delete[] block;
    }
    TestMemoryBlocks(const TestMemoryBlocks&) = delete;
    TestMemoryBlocks& operator=(const TestMemoryBlocks&) = delete;

    UInt8** Blocks() { return m_Blocks.data(); }
    UInt32 Size() const { return m_Size; }

private:
    std::vector<UInt8*> m_Blocks;
    UInt32 m_Size;
};
