#pragma once
// Cachers over memory: a list of equal blocks (files held in memory, clone buffers) and a growable
// byte vector (objects written to and read from memory).

#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/CacheWriter.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

// Block i is list entry i; the blocks are not owned and unlocking does nothing.
class MemoryCacherRead : public CacheReaderBase
{
public:
    enum
    {
        kDefaultBlockSize = 102400
    };
    MemoryCacherRead(const std::vector<UInt8*>& blocks, UInt32 fileLength, int blockSize = kDefaultBlockSize);

    void DirectRead(void* dst, UInt32 position, UInt32 size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override {}
    int GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    UInt32 GetFileLength() const override { return m_FileLength; }
    UInt8* GetAddressOfMemory() override { return m_Blocks.empty() ? nullptr : m_Blocks[0]; }

private:
    std::vector<UInt8*> m_Blocks;
    UInt32 m_FileLength;
    int m_BlockSize;
};

// Reads a byte vector in 256-byte blocks.
class MemoryCacherVectorRead : public CacheReaderBase
{
public:
    enum
    {
        kBlockSize = 256
    };
    explicit MemoryCacherVectorRead(const dynamic_array<UInt8>& data) : m_Data(data) {}

    void DirectRead(void* dst, UInt32 position, UInt32 size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    int GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    UInt32 GetFileLength() const override { return UInt32(m_Data.size()); }
    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<UInt8>& m_Data;
    int m_LockCount = 0;
};

// Writes into a byte vector it grows in 256-byte windows; CompleteWriting trims it to the written size.
class MemoryCacherVectorWrite : public CacheWriterBase
{
public:
    enum
    {
        kBlockSize = 256
    };
    explicit MemoryCacherVectorWrite(dynamic_array<UInt8>& data) : m_Data(data) {}

    bool CompleteWriting(UInt32 size) override;
    bool DirectWrite(const void*, UInt32, UInt32) override { return false; }
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override {}
    int GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    UInt32 GetFileLength() const override { return UInt32(m_Data.size()); }

private:
    dynamic_array<UInt8>& m_Data;
};
