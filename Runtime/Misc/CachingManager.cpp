/*
 * Manages the folder that holds the download caches: finds it, opens the current cache in it,
 * removes expired caches and leftover temporary folders, and maps URLs to entry folders.
 * Initialize has to run first; until it has found a root, GetCachePath returns an empty path and
 * the calls built on it report failure. A cache is a direct subfolder of the root, next to the
 * "Temp" folder, which is never listed as a cache.
 */
#include "Runtime/Misc/CachingManager.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Utilities/EngineGUID.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>
#include <ctime>

namespace
{
const char kCacheTempFolderName[] = "Temp";
const char kCacheLockFileName[] = "__lock";
} // namespace

EngineString FindCacheRoot()
{
    EngineString base;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // Only absolute paths count, so a relative XDG_CACHE_HOME is passed over in favour of HOME.
    // With HOME "/home/u" the result is normally "/home/u/.cache/Zelta/WebPlayer/Cache".
    if (cacheHome != nullptr && cacheHome[0] == '/')
        base = cacheHome;
    else if (home != nullptr && home[0] == '/')
        base = JoinPath(home, ".cache");
    else
        return EngineString();
    const EngineString zelta = JoinPath(base, "Zelta");
    const EngineString current = JoinPath(zelta, "WebPlayer/Cache");
    const EngineString older = JoinPath(zelta, "Web Player/Cache");
    // The older folder is used only while the current one does not exist, so existing caches stay
    // in use.
    if (!IsDirectoryCreated(current.c_str()) && IsDirectoryCreated(older.c_str()))
        return older;
    return current;
}

void CachingManager::Initialize(const EngineString& cacheName)
{
    // Drops the state of an earlier call first, so that the early return below leaves no cache and
    // caching disabled.
    m_Current.reset();
    m_Enabled = false;
    m_Root = FindCacheRoot();
    // Without a home folder there is nowhere to cache: downloads go on without the cache.
    if (m_Root.empty())
        return;
    m_Current.reset(new DownloadCache(m_Root));
    if (IsDirectoryCreated(JoinPath(m_Root, cacheName).c_str()))
    {
        m_Current->Open(cacheName, false);
        m_Current->WriteCacheInfo(true);
    }
    m_Current->Open(cacheName, true);
    // Needs m_Current to be open already, because it compares each name with the current cache's
    // name to spare that one.
    DeleteExpiredCaches();
    CleanTempFolder();
    m_Enabled = true;
}

std::vector<EngineString> CachingManager::ListCacheNames()
{
    std::vector<EngineString> names;
    FilePathSet folders;
    if (!m_Root.empty())
        ListDirectoryContents(m_Root.c_str(), folders);
    for (const EngineString& folder : folders)
    {
        // The listed paths start with the root, so the name begins one character after it, past
        // the slash: with the root "/c/Cache" (8 characters), "/c/Cache/Shared" gives "Shared".
        const EngineString name = folder.substr(m_Root.size() + 1);
        if (name != kCacheTempFolderName && IsDirectoryCreated(folder.c_str()))
            names.push_back(name);
    }
    return names;
}

void CachingManager::DeleteExpiredCaches()
{
    const SInt64 now = SInt64(std::time(nullptr));
    for (const EngineString& name : ListCacheNames())
    {
        if (name == m_Current->GetName())
            continue;
        DownloadCache cache(m_Root);
        cache.Open(name, false);
        // A cache whose expiration time equals the current second is kept.
        if (cache.GetExpirationTime() < now)
            DeleteFileOrDirectory(JoinPath(m_Root, name).c_str());
    }
}

// Not a plain query: expired caches are deleted on the way, and the caller is blocked until each
// cache has been opened.
std::vector<CacheListing> CachingManager::ListCaches()
{
    std::vector<CacheListing> caches;
    const SInt64 now = SInt64(std::time(nullptr));
    for (const EngineString& name : ListCacheNames())
    {
        DownloadCache cache(m_Root);
        cache.Open(name, true);
        // The size is asked for only once the cache reports that it is ready.
        while (!cache.IsReady())
            Thread::Sleep(0.001);
        if (cache.GetExpirationTime() < now)
            DeleteFileOrDirectory(JoinPath(m_Root, name).c_str());
        else
            caches.push_back(CacheListing{name, cache.GetBytesUsed(), cache.GetExpirationTime()});
    }
    return caches;
}

void CachingManager::CleanTempFolder()
{
    FilePathSet folders;
    ListDirectoryContents(JoinPath(m_Root, kCacheTempFolderName).c_str(), folders);
    for (const EngineString& folder : folders)
    {
        // A folder stays only when it has a "__lock" file and is in use; when the lock file is
        // absent, the second test is skipped.
        if (!IsFileCreated(JoinPath(folder, kCacheLockFileName).c_str()) ||
            !IsFileOrDirectoryInUse(folder.c_str()))
            DeleteFileOrDirectory(folder.c_str());
    }
}

// The GUID gives each caller a folder of its own. The path is set before the folders are made, so
// use it only when the result is true.
bool CachingManager::CreateTempFolder(EngineString& path)
{
    EngineGUID guid;
    if (m_Root.empty() || !guid.Init())
        return false;
    path = JoinPath(JoinPath(m_Root, kCacheTempFolderName), GUIDToString(guid));
    return MakeCacheFolders(path.c_str());
}

EngineString CachingManager::GetCachePath(const EngineString& relativePath, bool createFolders)
{
    // Without a cache root the path would be relative to the working folder.
    if (m_Current == nullptr || m_Root.empty())
        return EngineString();
    // The path is returned whether or not it exists, unless createFolders asks for it; then the
    // last part is made as a folder too.
    const EngineString path = JoinPath(m_Current->GetFolder(), relativePath);
    if (createFolders && !MakeCacheFolders(path.c_str()))
        return EngineString();
    return path;
}

bool CachingManager::IsVersionCached(const char* url, int version)
{
    SInt64 time;
    std::vector<EngineString> names;
    const EngineString folder = GetCachePath(BuildCacheEntryName(url, version), false);
    // The folder alone is not enough: its "__info" must be readable and list acceptable names. The
    // member files themselves are not looked at.
    return !folder.empty() && ReadEntryInfo(folder.c_str(), time, names);
}

bool CachingManager::MarkAsUsed(const char* url, int version)
{
    SInt64 time;
    std::vector<EngineString> names;
    const EngineString folder = GetCachePath(BuildCacheEntryName(url, version), false);
    if (folder.empty() || !ReadEntryInfo(folder.c_str(), time, names))
        return false;
    const SInt64 now = SInt64(std::time(nullptr));
    WriteEntryInfo(folder.c_str(), names, now);
    // m_Current needs no null test, since GetCachePath gives a path only when there is a current
    // cache.
    m_Current->UpdateIndexTime(folder, now);
    return true;
}

bool CachingManager::CleanNamedCache(const EngineString& name)
{
    // Keeps the deletion inside one cache: an empty name or "." would mean the whole root and ".."
    // its parent.
    if (m_Root.empty() || !IsValidCacheMemberName(name))
        return false;
    return CleanCacheFolder(JoinPath(m_Root, name));
}

// Made on the first call, which C++ guarantees happens once even when several threads arrive
// together. It holds no cache until Initialize is called.
CachingManager& GetCachingManager()
{
    static CachingManager manager;
    return manager;
}
