/*
 * Hands out fixed-size heap blocks by index: LockCacheBlock grows the list on demand,
 * CompleteWriting fits it to the final size, and the destructor frees what is left.
 */
#include "Runtime/BaseClasses/MemoryCacheWriter.h"

#include "Runtime/Allocator/MemoryMacros.h"

MemoryCacheWriter::MemoryCacheWriter(MemLabelId label) : m_Label(label)
{
    m_CacheBlocks.reserve(256);
}

MemoryCacheWriter::~MemoryCacheWriter()
{
    ResizeBlocks(0);
}

void MemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_CacheBlocks.size() > count)
    {
        free_alloc_internal(m_CacheBlocks.back(), m_Label);
        m_CacheBlocks.pop_back();
    }
    while (m_CacheBlocks.size() < count)
    {
        // The vector doubles its capacity when it is too small.
        m_CacheBlocks.push_back(static_cast<UInt8*>(
            malloc_internal(kCacheSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__)));
    }
}

bool MemoryCacheWriter::CompleteWriting(UInt32 size)
{
    m_FileLength = size;
    // Sizes 0 and 255 keep one block, 256 keeps two.
    ResizeBlocks(size / kCacheSize + 1);
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    // Growing may move the vector's storage but not the blocks, so pointers from earlier locks
    // stay valid.
    if (m_CacheBlocks.size() < size_t(block) + 1)
        ResizeBlocks(size_t(block) + 1);
    *begin = m_CacheBlocks[block];
    *end = m_CacheBlocks[block] + kCacheSize;
    ++m_LockCount;
}
