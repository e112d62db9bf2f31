/*
 * Copies a stream of values into cache blocks, holding one locked from InitWrite until
 * CompleteWriting. InitWrite must run first, as it supplies the block size that positions are
 * computed from. Writes reaching the block end pass through WriteSlow to UpdateWriteCache, which
 * moves to the next block.
 */
#include "Runtime/Serialize/CacheWriter.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

UInt8* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void CachedWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_CacheSize = UInt32(cacher.GetCacheSize());
    m_Block = 0;
    cacher.LockCacheBlock(0, &m_CacheStart, &m_CacheEnd);
    m_CachePosition = m_CacheStart;
}

bool CachedWriter::CompleteWriting()
{
    // Taken before the reset below, since GetPosition depends on the block and pointers.
    const UInt32 position = GetPosition();
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_CacheStart = m_CacheEnd = m_CachePosition = nullptr;
    return m_Cacher->CompleteWriting(position);
}

void CachedWriter::Align4Write()
{
    static const UInt8 kZeros[4] = {0, 0, 0, 0};
    const UInt32 padding = (4u - GetPosition() % 4u) % 4u;
    if (padding != 0)
        Write(kZeros, padding);
}

void CachedWriter::WriteSlow(const void* data, UInt32 size)
{
    const UInt8* src = static_cast<const UInt8*>(data);
    while (size > 0)
    {
        // A piece no larger than a block crosses at most one boundary.
        const UInt32 piece = std::min(size, m_CacheSize);
        UpdateWriteCache(src, piece);
        src += piece;
        size -= piece;
    }
}

void CachedWriter::UpdateWriteCache(const void* data, UInt32 size)
{
    const UInt8* src = static_cast<const UInt8*>(data);
    const UInt32 end = GetPosition() + size;
    const UInt32 fits = std::min(size, UInt32(m_CacheEnd - m_CachePosition));
    std::memcpy(m_CachePosition, src, fits);
    m_CachePosition += fits;
    if (int(end / m_CacheSize) == m_Block)
        return;
    // The value ends in the next block: continue there.
    m_Cacher->UnlockCacheBlock(m_Block);
    // With 16-byte blocks, 4 bytes at position 14 end at 18: two fill block 0, two start block 1.
    // Ending exactly at 16 also advances, with nothing left to copy.
    m_Block = int(end / m_CacheSize);
    m_Cacher->LockCacheBlock(m_Block, &m_CacheStart, &m_CacheEnd);
    m_CachePosition = m_CacheStart + end % m_CacheSize;
    const UInt32 rest = size - fits;
    std::memcpy(m_CachePosition - rest, src + fits, rest);
}
