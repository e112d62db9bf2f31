/*
 * Presents memory through the block-based cacher interface: equal blocks or a byte vector for
 * reading, a growing byte vector for writing. Reads beyond the held data are filled with zeros,
 * and a read lock beyond it gives an empty range. A writer locks and fills blocks first;
 * CompleteWriting then cuts the vector to the real size.
 */
#include "Runtime/Serialize/MemoryCacher.h"

#include <algorithm>
#include <cstring>

namespace
{
// Where an empty block points, so that an empty lock never yields a null pointer.
UInt8 s_EmptyBlock[4];
} // namespace

// ---- MemoryCacherRead -------------------------------------------------------------------------------

MemoryCacherRead::MemoryCacherRead(const std::vector<UInt8*>& blocks, UInt32 fileLength, int blockSize)
    : m_Blocks(blocks), m_FileLength(fileLength), m_BlockSize(blockSize)
{
}

// Splits the read at block boundaries: with blocks of 100 bytes, 50 bytes from position 80 take 20
// from block 0 and 30 from block 1.
void MemoryCacherRead::DirectRead(void* dst, UInt32 position, UInt32 size)
{
    UInt8* out = static_cast<UInt8*>(dst);
    const UInt32 blockSize = UInt32(m_BlockSize);
    while (size > 0)
    {
        const UInt32 block = position / blockSize;
        const UInt32 offset = position % blockSize;
        const UInt32 piece = std::min(size, blockSize - offset);
        if (block < m_Blocks.size())
            std::memcpy(out, m_Blocks[block] + offset, piece);
        else
            std::memset(out, 0, piece);
        out += piece;
        position += piece;
        size -= piece;
    }
}

void MemoryCacherRead::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    // Computed in 64 bits so that a large block number cannot wrap round to a valid start.
    const UInt64 start = UInt64(UInt32(block)) * UInt32(m_BlockSize);
    if (block < 0 || size_t(block) >= m_Blocks.size() || start >= m_FileLength)
    {
        *begin = *end = s_EmptyBlock;
        return;
    }
    *begin = m_Blocks[size_t(block)];
    *end = *begin + std::min<UInt64>(UInt32(m_BlockSize), m_FileLength - start);
}

// ---- MemoryCacherVectorRead -------------------------------------------------------------------------

void MemoryCacherVectorRead::DirectRead(void* dst, UInt32 position, UInt32 size)
{
    // With 300 bytes held, a read of 150 from position 200 copies 100 and zeroes 50.
    const size_t available = position < m_Data.size() ? m_Data.size() - position : 0;
    const size_t copied = std::min<size_t>(size, available);
    if (copied != 0)
        std::memcpy(dst, m_Data.data() + position, copied);
    std::memset(static_cast<UInt8*>(dst) + copied, 0, size - copied);
}

void MemoryCacherVectorRead::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    // Counted even for an empty block, because the matching unlock counts down regardless.
    ++m_LockCount;
    const size_t start = size_t(UInt32(block)) * kBlockSize;
    if (block < 0 || start >= m_Data.size())
    {
        *begin = *end = s_EmptyBlock;
        return;
    }
    // The reader never writes through the block; the interface is shared with writable cachers.
    *begin = const_cast<UInt8*>(m_Data.data()) + start;
    *end = *begin + std::min<size_t>(kBlockSize, m_Data.size() - start);
}

// ---- MemoryCacherVectorWrite ------------------------------------------------------------------------

void MemoryCacherVectorWrite::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    const size_t needed = (size_t(block) + 1) * kBlockSize;
    if (m_Data.size() < needed)
    {
        // Doubling saves a copy for each new block. Growth may move the vector, which ends the
        // pointers of earlier locks.
        if (m_Data.capacity() < needed)
            m_Data.reserve(std::max(needed, m_Data.capacity() * 2));
        m_Data.resize(needed);
    }
    *begin = m_Data.data() + size_t(block) * kBlockSize;
    *end = *begin + kBlockSize;
}

bool MemoryCacherVectorWrite::CompleteWriting(UInt32 size)
{
    m_Data.resize(size);
    // A copy of the written bytes under the same memory label replaces the vector, so spare
    // capacity left from growing goes away with the old one.
    dynamic_array<UInt8> trimmed(m_Data.get_memory_label());
    trimmed.assign(m_Data.data(), m_Data.data() + size);
    m_Data.swap(trimmed);
    return true;
}
