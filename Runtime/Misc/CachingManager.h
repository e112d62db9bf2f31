#pragma once
// The process's download caches: the current cache (one per game), the "Temp" folder that downloads
// are written into before they move into place, and the queries of cached versions.
//
// The cache root is $XDG_CACHE_HOME (else ~/.cache) + "Zelta/WebPlayer/Cache", or the older
// "Zelta/Web Player/Cache" when only that exists.

#include "Runtime/Misc/DownloadCache.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <memory>
#include <vector>

class CacheLoadOperation;

// One cache of the cache root, as scripts list them.
struct CacheListing
{
    EngineString name;
    SInt64 bytesUsed;
    SInt64 expiration;
};

class CachingManager
{
public:
    // Opens the cache of that name (refreshing its expiration, building its index), deletes expired
    // caches and the folders in "Temp" that no download is writing, and enables caching; without a
    // cache root (no home folder) caching stays off and there is no current cache.
    void Initialize(const EngineString& cacheName);
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    // Null before Initialize.
    DownloadCache* GetCurrentCache() { return m_Current.get(); }
    const EngineString& GetCacheRoot() const { return m_Root; }

    // A new folder inside "Temp" (made with its parents) for a download being written; false when it
    // cannot be made.
    bool CreateTempFolder(EngineString& path);
    // The current cache's folder joined with the relative path; with createFolders the folders are
    // made, and the result is empty when that fails.
    EngineString GetCachePath(const EngineString& relativePath, bool createFolders);

    // True when the entry's "__info" reads with its member names.
    bool IsVersionCached(const char* url, int version);
    // Rewrites the entry's "__info" with the current time and makes it the newest in the index.
    bool MarkAsUsed(const char* url, int version);
    // The queued opening of the entry of that URL and version (crc 0: not checked); the caller's
    // reference.
    CacheLoadOperation* LoadCachedBundle(const char* url, int version, UInt32 crc);
    // Every cache under the root, each indexed; expired ones are deleted instead of listed.
    std::vector<CacheListing> ListCaches();
    // Deletes that cache's folder unless anything in it is in use; a name that is not a plain folder
    // name is refused.
    bool CleanNamedCache(const EngineString& name);

private:
    void DeleteExpiredCaches();
    // The names of the cache folders under the root ("Temp" is none).
    std::vector<EngineString> ListCacheNames();
    void CleanTempFolder();

    EngineString m_Root;
    std::unique_ptr<DownloadCache> m_Current;
    std::atomic<bool> m_Enabled{false};
};

// The cache root for the environment at hand; empty without a home folder.
EngineString FindCacheRoot();

CachingManager& GetCachingManager();
