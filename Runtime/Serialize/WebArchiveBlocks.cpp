/*
 * Spreads archive bytes over separately allocated blocks, splitting a write wherever it crosses a
 * block boundary. The first write makes the pointer array from the total size it is given; later
 * writes reuse that array, so the total must stay the same from call to call. Allocation failures
 * are printed and also returned as text to the caller.
 */
#include "Runtime/Serialize/WebArchiveBlocks.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

WebArchiveBlocks::~WebArchiveBlocks()
{
    for (UInt32 i = 0; i < m_BlockCount; ++i)
        ENGINE_FREE(kMemFile, m_Blocks[i]);
    ENGINE_FREE(kMemFile, m_Blocks);
}

bool WebArchiveBlocks::AllocateBlockArray(UInt32 totalSize, EngineString& error)
{
    // The extra entry takes a partial last block: 250000 bytes give 2 + 1 = 3. An exact multiple
    // leaves one entry that stays null.
    const UInt32 count = totalSize / kBlockSize + 1;
    m_Blocks = static_cast<UInt8**>(ENGINE_MALLOC_NULL(kMemFile, sizeof(UInt8*) * count));
    if (m_Blocks == nullptr)
    {
        std::printf("Could not allocate decompress buffer blocks array (size %d)\n", int(totalSize));
        error = Format("Could not allocate decompress buffer blocks array (size %d)", int(totalSize));
        return false;
    }
    // Write takes null to mean that a block still has to be allocated.
    std::fill(m_Blocks, m_Blocks + count, nullptr);
    m_BlockCount = count;
    return true;
}

bool WebArchiveBlocks::Write(UInt32 offset, const UInt8* data, size_t length, UInt32 totalSize,
                             EngineString& error)
{
    if (m_Blocks == nullptr && !AllocateBlockArray(totalSize, error))
        return false;
    while (length > 0)
    {
        const UInt32 block = offset / kBlockSize;
        const UInt32 position = offset % kBlockSize;
        // A piece stops at the block's end: 30 bytes at offset 102390 become 10 in block 0 and 20
        // at the start of block 1.
        const size_t piece = std::min<size_t>(length, kBlockSize - position);
        if (m_Blocks[block] == nullptr)
        {
            m_Blocks[block] = static_cast<UInt8*>(ENGINE_MALLOC_NULL(kMemFile, kBlockSize));
            if (m_Blocks[block] == nullptr)
            {
                std::printf("Could not allocate small decompress buffer block (size %d)\n", int(kBlockSize));
                error = Format("Could not allocate small decompress buffer block (size %d)", int(kBlockSize));
                return false;
            }
        }
        std::memcpy(m_Blocks[block] + position, data, piece);
        data += piece;
        offset += UInt32(piece);
        length -= piece;
    }
    return true;
}
