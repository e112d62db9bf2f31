#pragma once
// Points XDG_CACHE_HOME at a fresh folder of this process while a test runs, then back at the one it named before.
#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

struct CacheHomeScope
{
    EngineString home;
    std::string previous;
    bool hadPrevious;
    // The process id keeps the test programs of several builds, run at once, out of each other's caches.
    explicit CacheHomeScope(const char* name)
        : home(JoinPath(testing::TempDir(), std::string(name) + "-" + std::to_string(getpid())))
    {
        const char* value = std::getenv("XDG_CACHE_HOME");
        hadPrevious = value != nullptr;
        previous = hadPrevious ? value : "";
        DeleteFileOrDirectory(home.c_str());
        EXPECT_TRUE(MakeCacheFolders(home.c_str()));
        setenv("XDG_CACHE_HOME", home.c_str(), 1);
    }
    ~CacheHomeScope()
    {
        if (hadPrevious)
            setenv("XDG_CACHE_HOME", previous.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        DeleteFileOrDirectory(home.c_str());
    }
};

// The global caching manager on a fresh cache home, its "Game" cache indexed.
struct CachingManagerScope
{
    CacheHomeScope home;
    explicit CachingManagerScope(const char* name) : home(name)
    {
        GetCachingManager().Initialize("Game");
        while (!GetCachingManager().GetCurrentCache()->IsReady())
            Thread::Sleep(0.001);
    }
};

// The folders of downloads being written into the current cache's root.
inline size_t CountCacheTempFolders()
{
    FilePathSet folders;
    ListDirectoryContents(JoinPath(GetCachingManager().GetCacheRoot(), "Temp").c_str(), folders);
    return folders.size();
}
