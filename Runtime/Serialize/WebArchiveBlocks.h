#pragma once
// An archive held in memory in 100 KB blocks, so that no large contiguous allocation is needed: archive
// offset o lives in block o / 102400 at position o % 102400. The block array is made for the whole
// archive at the first write; each block is allocated when the data reaches it, so a damaged size
// costs only the array.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

#include <vector>

class WebArchiveBlocks
{
public:
    enum
    {
        kBlockSize = 102400
    };

    WebArchiveBlocks() = default;
    ~WebArchiveBlocks();
    WebArchiveBlocks(const WebArchiveBlocks&) = delete;
    WebArchiveBlocks& operator=(const WebArchiveBlocks&) = delete;

    // Copies bytes to their archive offset; offset + length must not pass totalSize. False with the
    // message in error when memory runs out.
    bool Write(UInt32 offset, const UInt8* data, size_t length, UInt32 totalSize, EngineString& error);
    // Null before the first write.
    UInt8* const* GetBlocks() const { return m_Blocks; }
    UInt32 GetBlockCount() const { return m_BlockCount; }
    // The list the persistent manager's memory reader takes.
    std::vector<UInt8*> GetBlockList() const
    {
        return std::vector<UInt8*>(m_Blocks, m_Blocks + m_BlockCount);
    }

private:
    bool AllocateBlockArray(UInt32 totalSize, EngineString& error);

    UInt8** m_Blocks = nullptr; // totalSize / 102400 + 1 entries, null until a block is needed
    UInt32 m_BlockCount = 0;
};
