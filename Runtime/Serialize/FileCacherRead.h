#pragma once
// Reads a file through a small set of resident blocks, evicting the least recently used unlocked one.

#include "Runtime/Serialize/CacheReader.h"

#include <map>

class FileCacherRead : public CacheReaderBase
{
public:
    // Takes the file's length at construction (0 for a missing file; "Could not open file %s for
    // read" is logged then).
    FileCacherRead(const std::string& pathName, int cacheSize, int cacheCount);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* dst, UInt32 position, UInt32 size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int block) override;
    int GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    UInt32 GetFileLength() const override { return m_FileSize; }
    bool IsOpen() const { return m_File >= 0; }

    // Blocks resident now (for tests of the eviction rule).
    int GetResidentBlockCount() const { return int(m_Blocks.size()); }

private:
    struct CacheBlock
    {
        UInt8* data = nullptr; // label kMemFile
        UInt32 validBytes = 0;
        int lockCount = 0;
        UInt32 lastUse = 0; // stamp of the use counter at the last lock
    };
    // Frees the unlocked block with the smallest stamp; false when every block is locked.
    bool EvictLeastRecentlyUsed();

    std::string m_Path;
    int m_CacheSize;
    int m_CacheCount;
    UInt32 m_FileSize = 0;
    int m_File = -1; // descriptor; -1 when the file could not be opened
    UInt32 m_UseCounter = 0;
    std::map<int, CacheBlock> m_Blocks;
    // The entry found last: objects read one after another mostly lock the same block. Map nodes do
    // not move, so the pointer holds until that block is evicted.
    int m_LastBlock = -1;
    CacheBlock* m_LastEntry = nullptr;
    CacheBlock* FindBlock(int block);
};
