/*
 * Indexes the entry folders of one cache by last use and deletes old ones to stay under a byte
 * limit. Open starts a scan thread that measures each folder and passes it to AddToIndex, which
 * either drops it as expired or files it by time; MakeRoom then evicts from the front of that
 * list. The mutex is taken per entry rather than for the whole scan, so other threads can use the
 * index meanwhile. The ready flag reports a finished scan and, when set from outside, stops a
 * running one.
 */
#include "Runtime/Misc/DownloadCache.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>
#include <ctime>

namespace
{
SInt64 CacheTimeNow()
{
    return SInt64(std::time(nullptr));
}

UInt64 GetCacheFolderSize(const EngineString& folder)
{
    FilePathSet paths;
    ListDirectoryContents(folder.c_str(), paths);
    UInt64 size = 0;
    // Subfolders are measured recursively, so the sum covers files at any depth.
    for (const EngineString& path : paths)
        size += IsDirectoryCreated(path.c_str()) ? GetCacheFolderSize(path) : GetFileLength(path.c_str());
    return size;
}

// The digits after the '@' of an entry folder's name, 0 without one.
int VersionOfEntryFolder(const EngineString& folder)
{
    // A slash after the last '@' means it belongs to a parent folder: "/c/hero@12" gives 12,
    // "/a@b/hero" gives 0.
    const size_t at = folder.rfind('@');
    if (at == EngineString::npos || folder.find('/', at) != EngineString::npos)
        return 0;
    return std::atoi(folder.c_str() + at + 1);
}
} // namespace

DownloadCache::DownloadCache(const EngineString& root) : m_Root(root)
{
    m_IndexThread.SetName("CacheIndex");
}

DownloadCache::~DownloadCache()
{
    m_Ready = true; // ends the scan at the next entry
    // The thread works on this object's members, so it must have ended before they are destroyed.
    m_IndexThread.WaitForExit(true);
}

EngineString DownloadCache::GetFolder() const
{
    return JoinPath(m_Root, m_Name);
}

void DownloadCache::Open(const EngineString& name, bool buildIndex)
{
    m_Name = name;
    m_ExpirationTime = CacheTimeNow() + m_ExpirationDelay;
    SInt64 expiration;
    SInt64 oldest;
    // A stored expiration replaces the one just computed from the delay, so opening alone does not
    // prolong the cache's life.
    if (ReadCacheInfo(GetFolder().c_str(), expiration, oldest))
        m_ExpirationTime = expiration;
    if (!buildIndex)
    {
        m_Ready = true;
        return;
    }
    // Must be cleared before the thread starts, or the scan would take it as a request to stop.
    m_Ready = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
    }
    m_IndexThread.Run(ScanThread, this);
}

void* DownloadCache::ScanThread(void* cache)
{
    static_cast<DownloadCache*>(cache)->Scan();
    return nullptr;
}

void DownloadCache::Scan()
{
    FilePathSet entries;
    ListDirectoryContents(GetFolder().c_str(), entries);
    for (const EngineString& entry : entries)
    {
        if (m_Ready || m_IndexThread.IsQuitSignaled())
            break;
        if (IsDirectoryCreated(entry.c_str()))
            AddToIndex(entry, UInt32(GetCacheFolderSize(entry)));
    }
    // Readiness comes last, after the index is filled and its oldest time is written to the info
    // file.
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfo(false);
    m_Ready = true;
}

// Keeps the list sorted; the caller holds the mutex. Among times 5, 8, 8 a new 8 goes to the end
// and a 6 goes right after the 5.
void DownloadCache::InsertByTime(const CacheIndexEntry& entry)
{
    std::list<CacheIndexEntry>::iterator place = m_Index.begin();
    while (place != m_Index.end() && place->lastUsed <= entry.lastUsed)
        ++place;
    m_Index.insert(place, entry);
}

void DownloadCache::AddToIndex(const EngineString& entryFolder, UInt32 bytes)
{
    SInt64 lastUsed = 0;
    std::vector<EngineString> names;
    // An entry without readable info gets time 0: it is exempt from expiry below but sorts to the
    // front, so it is the first candidate for eviction.
    if (!ReadEntryInfo(entryFolder.c_str(), lastUsed, names))
        lastUsed = 0;
    // With the default delay and a current time of 1700000000, entries last used before 1687040000
    // are deleted.
    if (lastUsed > 0 && lastUsed < CacheTimeNow() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(entryFolder.c_str());
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed += bytes;
    InsertByTime({entryFolder, bytes, VersionOfEntryFolder(entryFolder), lastUsed});
}

void DownloadCache::UpdateIndexTime(const EngineString& entryFolder, SInt64 time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (std::list<CacheIndexEntry>::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path != entryFolder)
            continue;
        // Copied first, because erasing the node destroys the original. An entry not in the index
        // is left out silently.
        CacheIndexEntry entry = *it;
        entry.lastUsed = time;
        m_Index.erase(it);
        InsertByTime(entry);
        return;
    }
}

bool DownloadCache::MakeRoom(SInt64 bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    std::list<CacheIndexEntry>::iterator it = m_Index.begin();
    // Comparing the free space avoids overflowing a sum of used and requested bytes. With a
    // maximum of 100, 90 used and 30 wanted, evicting entries of 15 and 10 bytes raises the free
    // space from 10 to 35 and ends the loop.
    while (m_MaximumBytes - m_BytesUsed < bytes && it != m_Index.end())
    {
        const char* path = it->path.c_str();
        // A folder that is already gone just leaves the index; one that is in use or cannot be
        // deleted stays, still counted.
        if (IsDirectoryCreated(path) && (IsFileOrDirectoryInUse(path) || !DeleteFileOrDirectory(path)))
        {
            ++it;
            continue;
        }
        m_BytesUsed -= it->bytes;
        it = m_Index.erase(it);
    }
    return m_MaximumBytes - m_BytesUsed >= bytes;
}

void DownloadCache::SetExpirationDelay(int seconds)
{
    if (seconds > kMaxCacheExpirationDelay)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", kMaxCacheExpirationDelay));
        seconds = kMaxCacheExpirationDelay;
    }
    m_ExpirationDelay = seconds;
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfo(true);
}

// Takes no lock although it reads the index; Scan and SetExpirationDelay call it with the mutex
// held. The front of the sorted list supplies the oldest use, 0 when empty.
void DownloadCache::WriteCacheInfo(bool refreshExpiration)
{
    const EngineString folder = GetFolder();
    if (!IsDirectoryCreated(folder.c_str()))
        return;
    if (refreshExpiration)
        m_ExpirationTime = CacheTimeNow() + m_ExpirationDelay;
    ::WriteCacheInfo(folder.c_str(), m_ExpirationTime, m_Index.empty() ? 0 : m_Index.front().lastUsed);
}

bool DownloadCache::CleanCache()
{
    if (!m_Ready)
    {
        m_Ready = true;
        // Waits before locking: the scan takes the mutex itself, so waiting with it held would
        // deadlock.
        m_IndexThread.WaitForExit(true);
    }
    Mutex::AutoLock lock(m_Mutex);
    // On refusal the index and the byte count stay as they were.
    if (!CleanCacheFolder(GetFolder()))
        return false;
    m_BytesUsed = 0;
    m_Index.clear();
    return true;
}

bool CleanCacheFolder(const EngineString& folder)
{
    if (IsFileOrDirectoryInUse(folder.c_str()))
        return false;
    return DeleteFileOrDirectory(folder.c_str());
}
