/*
 * Serves file bytes either straight into a caller's buffer or as locked blocks kept in memory.
 * LockCacheBlock looks a block up through FindBlock and loads it with ReadAt on a miss, evicting
 * an unlocked block first when the cache is full. Each lock needs a matching unlock, because only
 * blocks with a zero lock count can be evicted.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads `size` bytes at `position`, retrying short reads; answers the bytes read.
size_t ReadAt(int file, void* dst, size_t size, UInt64 position)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t got = pread(file, static_cast<UInt8*>(dst) + done, size - done, off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file and a negative value a real error; either way the caller gets the
        // count so far.
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}
} // namespace

FileCacherRead::FileCacherRead(const std::string& pathName, int cacheSize, int cacheCount)
    : m_Path(pathName), m_CacheSize(cacheSize), m_CacheCount(cacheCount)
{
    m_File = open(pathName.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_File < 0)
    {
        char message[PATH_MAX + 64];
        std::snprintf(message, sizeof(message), "Could not open file %s for read", pathName.c_str());
        ErrorString(static_cast<const char*>(message));
        return;
    }
    struct stat status;
    // Serialized files are addressed with 32-bit positions.
    if (fstat(m_File, &status) == 0)
        m_FileSize = UInt32(std::min<UInt64>(UInt64(status.st_size), UINT32_MAX));
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        ENGINE_FREE(kMemFile, entry.second.data);
    if (m_File >= 0)
        close(m_File);
}

void FileCacherRead::DirectRead(void* dst, UInt32 position, UInt32 size)
{
    if (UInt64(size) > (position < m_FileSize ? m_FileSize - position : 0))
        ErrorString("m_FileSize - position < size");
    const size_t got = m_File >= 0 ? ReadAt(m_File, dst, size, position) : 0;
    // Whatever could not be read becomes zeros, so the destination is fully written even without
    // an open file. In a 100-byte file, 8 bytes at position 96 log the error, then yield 4 file
    // bytes and 4 zeros.
    std::memset(static_cast<UInt8*>(dst) + got, 0, size - got);
}

FileCacherRead::CacheBlock* FileCacherRead::FindBlock(int block)
{
    if (m_LastEntry != nullptr && m_LastBlock == block)
        return m_LastEntry;
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
        return nullptr;
    m_LastBlock = block;
    m_LastEntry = &found->second;
    return m_LastEntry;
}

void FileCacherRead::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    CacheBlock* found = FindBlock(block);
    if (found == nullptr)
    {
        // Every resident block may be locked; the cache then grows beyond its count rather than wait,
        // and shrinks back as blocks are unlocked.
        if (int(m_Blocks.size()) >= m_CacheCount)
            EvictLeastRecentlyUsed();
        CacheBlock entry;
        entry.data = static_cast<UInt8*>(ENGINE_MALLOC(kMemFile, size_t(m_CacheSize)));
        // Widened before multiplying, so a high block number cannot wrap round to an offset inside
        // the file.
        const UInt64 start = UInt64(UInt32(block)) * UInt32(m_CacheSize);
        const UInt32 wanted =
            start < m_FileSize ? UInt32(std::min<UInt64>(UInt32(m_CacheSize), m_FileSize - start)) : 0;
        // The end pointer handed out follows this count, not the block size. With 16-byte blocks
        // and a 40-byte file, block 2 holds 8 bytes and block 3 is empty, its begin equal to its
        // end.
        entry.validBytes = m_File >= 0 ? UInt32(ReadAt(m_File, entry.data, wanted, start)) : 0;
        found = &m_Blocks.emplace(block, entry).first->second;
        m_LastBlock = block;
        m_LastEntry = found;
    }
    CacheBlock& entry = *found;
    ++m_UseCounter;
    ++entry.lockCount;
    entry.lastUse = m_UseCounter;
    *begin = entry.data;
    *end = entry.data + entry.validBytes;
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    CacheBlock* found = FindBlock(block);
    if (found == nullptr)
        return;
    // Only a cache that grew past its count shrinks here; otherwise the unlocked block stays
    // resident for the next lock.
    if (--found->lockCount == 0 && int(m_Blocks.size()) > m_CacheCount)
        EvictLeastRecentlyUsed();
}

bool FileCacherRead::EvictLeastRecentlyUsed()
{
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
        if (it->second.lockCount == 0 &&
            (victim == m_Blocks.end() || it->second.lastUse < victim->second.lastUse))
            victim = it;
    if (victim == m_Blocks.end())
        return false;
    ENGINE_FREE(kMemFile, victim->second.data);
    // Cleared before the erase destroys the node, or FindBlock would return a dangling pointer
    // when the same block is asked for again.
    if (&victim->second == m_LastEntry)
        m_LastEntry = nullptr;
    m_Blocks.erase(victim);
    return true;
}
