#pragma once
// Block-cached writing under StreamedBinaryWrite: one block of a CacheWriterBase locked at a time,
// values copied straight into it; a value reaching the block end takes the slow path.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstring>
#include <string>

// ---- CacheWriterBase --------------------------------------------------------------------------------
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    // Finishes the stream at `size` bytes.
    virtual bool CompleteWriting(UInt32 size) = 0;
    virtual bool DirectWrite(const void* data, UInt32 position, UInt32 size) = 0;
    virtual void LockCacheBlock(int block, UInt8** begin, UInt8** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual int GetCacheSize() const = 0; // block size in bytes, a multiple of 4
    virtual std::string GetPathName() const = 0;
    virtual UInt32 GetFileLength() const = 0;
    // The base logs an error and answers null.
    virtual UInt8* GetAddressOfMemory();
};

// ---- CachedWriter -----------------------------------------------------------------------------------
class CachedWriter
{
public:
    CachedWriter() = default;

    // Locks block 0 and starts at position 0.
    void InitWrite(CacheWriterBase& cacher);
    // Unlocks the block and asks the cacher to finish at the current position.
    bool CompleteWriting();

    // The hot path: a value that ends strictly before the block end is one copy.
    void Write(const void* data, UInt32 size)
    {
        if (m_CachePosition + size < m_CacheEnd)
        {
            std::memcpy(m_CachePosition, data, size);
            m_CachePosition += size;
        }
        else
            WriteSlow(data, size);
    }
    template <class T> void Write(const T& data) { Write(&data, UInt32(sizeof(T))); }

    void Align4Write();
    UInt32 GetPosition() const
    {
        return UInt32(m_Block) * m_CacheSize + UInt32(m_CachePosition - m_CacheStart);
    }
    CacheWriterBase* GetCacher() const { return m_Cacher; }

private:
    void WriteSlow(const void* data, UInt32 size);
    // One piece of at most one block.
    void UpdateWriteCache(const void* data, UInt32 size);

    UInt8* m_CachePosition = nullptr;
    UInt8* m_CacheStart = nullptr;
    UInt8* m_CacheEnd = nullptr;
    int m_Block = -1; // locked block, -1 none
    UInt32 m_CacheSize = 0;
    CacheWriterBase* m_Cacher = nullptr;
};
