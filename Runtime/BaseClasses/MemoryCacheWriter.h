#pragma once
// MemoryCacheWriter: a block writer over a list of equal 256-byte blocks, carrying one object's data
// from a source to its clone. The blocks are kept from object to object, so a clone operation
// allocates only as many blocks as its largest object needs; they are read back through a
// MemoryCacherRead over the same blocks with block size 256.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CacheWriter.h"

#include <vector>

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kCacheSize = 256
    };

    explicit MemoryCacheWriter(MemLabelId label);
    ~MemoryCacheWriter() override;
    MemoryCacheWriter(const MemoryCacheWriter&) = delete;
    MemoryCacheWriter& operator=(const MemoryCacheWriter&) = delete;

    // Stores the size and keeps exactly size / 256 + 1 blocks.
    bool CompleteWriting(UInt32 size) override;
    bool DirectWrite(const void*, UInt32, UInt32) override { return false; }
    // Grows the list to at least block + 1 blocks (never shrinks it) and counts the lock.
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    int GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    UInt32 GetFileLength() const override { return m_FileLength; }

    const std::vector<UInt8*>& GetCacheBlocks() const { return m_CacheBlocks; }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    UInt32 m_FileLength = 0;           // the size given to the last CompleteWriting
    int m_LockCount = 0;               // locks not yet released
    MemLabelId m_Label;                // of the blocks
    std::vector<UInt8*> m_CacheBlocks; // each kCacheSize bytes, owned
};
