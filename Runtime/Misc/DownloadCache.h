#pragma once
// One download cache: a folder of entry folders (one per downloaded bundle, see CacheInfoFiles.h) and
// an index of them, oldest use first, that keeps the bytes used under a maximum by evicting the least
// recently used entries. The index is built by a thread of its own when the cache is opened.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <list>

struct CacheIndexEntry
{
    EngineString path; // the entry folder
    UInt32 bytes;
    int version;
    SInt64 lastUsed;
};

// Seconds an unused entry or cache is kept: the default and the most allowed (150 days).
const int kMaxCacheExpirationDelay = 12960000;

class DownloadCache
{
public:
    // The cache folders live in root; nothing is read before Open.
    explicit DownloadCache(const EngineString& root);
    // Stops the index thread.
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Takes the expiration time from the cache's "__info" when there is one. With buildIndex the index
    // is built anew on a thread (the cache is ready afterwards), else the cache is ready at once.
    void Open(const EngineString& name, bool buildIndex);
    bool IsReady() const { return m_Ready; }
    EngineString GetFolder() const;
    const EngineString& GetName() const { return m_Name; }

    // An entry whose last use lies further back than the delay is deleted instead.
    void AddToIndex(const EngineString& entryFolder, UInt32 bytes);
    void UpdateIndexTime(const EngineString& entryFolder, SInt64 time);
    // Evicts the least recently used entries not in use until bytes are free; false when they are not.
    bool MakeRoom(SInt64 bytes);

    SInt64 GetBytesUsed() const { return m_BytesUsed; }
    SInt64 GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(SInt64 bytes) { m_MaximumBytes = bytes; }
    SInt64 GetExpirationTime() const { return m_ExpirationTime; }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    // Clamped to kMaxCacheExpirationDelay with an error; refreshes the expiration time.
    void SetExpirationDelay(int seconds);
    // Rewrites the cache's "__info" (only when its folder exists), optionally from a fresh expiration.
    void WriteCacheInfo(bool refreshExpiration);

    // Deletes the whole cache folder unless anything in it is in use; empties the index when it did.
    bool CleanCache();

private:
    static void* ScanThread(void* cache);
    void Scan();
    void InsertByTime(const CacheIndexEntry& entry);

    EngineString m_Root;
    EngineString m_Name;
    std::atomic<SInt64> m_ExpirationTime{2147483647};
    std::atomic<SInt64> m_BytesUsed{0};
    std::atomic<SInt64> m_MaximumBytes{0x7FFFFFFFFFFFFFFF};
    std::atomic<int> m_ExpirationDelay{kMaxCacheExpirationDelay};
    Thread m_IndexThread;
    Mutex m_Mutex; // guards the index, the bytes used and the "__info" file
    std::atomic<bool> m_Ready{false};
    std::list<CacheIndexEntry> m_Index; // oldest use first; equal times keep their insertion order
};

// Deletes a cache folder unless anything in it is in use.
bool CleanCacheFolder(const EngineString& folder);
