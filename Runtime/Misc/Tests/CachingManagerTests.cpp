/*
 * Runs the caching manager against a throwaway cache home and checks where the root lies, what
 * starting up deletes and how cached versions are found. The root is derived from the environment,
 * so a CacheHomeScope has to come before FindCacheRoot or Initialize. The current cache gets ready
 * in the background, and the tests wait for it before they look at the results.
 */
#include "Runtime/Misc/CachingManager.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/Tests/CacheHomeScope.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// Needs a current cache: with caching off GetCurrentCache returns null, so this must not be called
// then.
void WaitForCurrentCache(CachingManager& manager)
{
    while (!manager.GetCurrentCache()->IsReady())
        Thread::Sleep(0.001);
}
} // namespace

TEST(CachingManagerTest, TheRootFollowsTheCacheHomeAndKeepsTheOlderSpellingWhenOnlyItExists)
{
    CacheHomeScope scope("caching-root");
    // Neither folder exists yet, and the spelling without a space is the default. Once both exist
    // it wins again, as the last check shows.
    EXPECT_EQ(FindCacheRoot(), JoinPath(scope.home, "Zelta/WebPlayer/Cache"));
    const EngineString older = JoinPath(scope.home, "Zelta/Web Player/Cache");
    ASSERT_TRUE(MakeCacheFolders(older.c_str()));
    EXPECT_EQ(FindCacheRoot(), older);
    ASSERT_TRUE(MakeCacheFolders(JoinPath(scope.home, "Zelta/WebPlayer/Cache").c_str()));
    EXPECT_EQ(FindCacheRoot(), JoinPath(scope.home, "Zelta/WebPlayer/Cache"));
}

TEST(CachingManagerTest, WithoutAHomeFolderCachingStaysOffAndNamesNoPath)
{
    // XDG_CACHE_HOME is unset further down; the scope's destructor puts it back.
    CacheHomeScope scope("caching-homeless");
    const char* home = std::getenv("HOME");
    // Copied, because the pointer from getenv may no longer hold the old value after setenv
    // changes HOME.
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("XDG_CACHE_HOME");
    // A relative HOME counts as no home folder at all.
    setenv("HOME", "relative", 1);
    CachingManager manager;
    manager.Initialize("Game");
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_EQ(manager.GetCurrentCache(), nullptr);
    EXPECT_EQ(manager.GetCachePath("entry", false), "");
    EXPECT_FALSE(manager.IsVersionCached("http://127.0.0.1/a.zelta3d", 1));
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(CachingManagerTest, StartingUpDropsExpiredCachesAndTempFoldersNoDownloadWrites)
{
    CacheHomeScope scope("caching-start");
    const EngineString root = FindCacheRoot();
    const SInt64 past = SInt64(std::time(nullptr)) - 100;
    // Both caches expired 100 seconds ago. The one being opened is kept and gets a new expiration,
    // and the other is deleted.
    for (const char* name : {"Current_Game", "Other_Game"})
    {
        ASSERT_TRUE(MakeCacheFolders(JoinPath(root, name).c_str()));
        ASSERT_TRUE(WriteCacheInfo(JoinPath(root, name).c_str(), past, 0));
    }
    const EngineString abandoned = JoinPath(root, "Temp/0123456789abcdef0123456789abcdef");
    const EngineString writing = JoinPath(root, "Temp/fedcba9876543210fedcba9876543210");
    ASSERT_TRUE(MakeCacheFolders(abandoned.c_str()));
    // The lock file exists here but nobody holds it open, so its presence alone does not save the
    // folder.
    ASSERT_TRUE(WriteBytesToFile("x", 1, JoinPath(abandoned, "__lock").c_str()));
    ASSERT_TRUE(MakeCacheFolders(writing.c_str()));
    // Stays open until the end of the test, past Initialize, which marks the second folder as
    // still being written.
    File lock;
    ASSERT_TRUE(lock.Open(JoinPath(writing, "__lock").c_str(), kWritePermission));

    CachingManager manager;
    manager.Initialize("Current_Game");
    WaitForCurrentCache(manager);
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_TRUE(IsDirectoryCreated(JoinPath(root, "Current_Game").c_str())); // its expiration was refreshed
    EXPECT_GT(manager.GetCurrentCache()->GetExpirationTime(), past);
    EXPECT_FALSE(IsDirectoryCreated(JoinPath(root, "Other_Game").c_str()));
    EXPECT_FALSE(IsDirectoryCreated(abandoned.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(writing.c_str()));

    EngineString temp;
    ASSERT_TRUE(manager.CreateTempFolder(temp));
    EXPECT_TRUE(IsDirectoryCreated(temp.c_str()));
    // The new folder's name has 32 characters, as the two made by hand above.
    EXPECT_EQ(temp.size(), JoinPath(root, "Temp/").size() + 32);
}

TEST(CachingManagerTest, CachedVersionsAreFoundAndMarkedAsUsed)
{
    CacheHomeScope scope("caching-versions");
    CachingManager manager;
    manager.Initialize("Game");
    WaitForCurrentCache(manager);
    const char* url = "http://127.0.0.1:8080/bundle.zelta?t=1";
    EXPECT_FALSE(manager.IsVersionCached(url, 3));
    EXPECT_FALSE(manager.MarkAsUsed(url, 3));
    // Passing true also creates the folder, so the info file can be written straight into it.
    const EngineString entry = manager.GetCachePath(BuildCacheEntryName(url, 3), true);
    ASSERT_FALSE(entry.empty());
    // A time far in the past, so that the check below can tell that MarkAsUsed stored a newer one.
    ASSERT_NE(WriteEntryInfo(entry.c_str(), {"CAB-member"}, 100), 0u);
    EXPECT_TRUE(manager.IsVersionCached(url, 3));
    EXPECT_FALSE(manager.IsVersionCached(url, 4));
    EXPECT_TRUE(manager.MarkAsUsed(url, 3));
    SInt64 time = 0;
    std::vector<EngineString> names;
    ASSERT_TRUE(ReadEntryInfo(entry.c_str(), time, names));
    EXPECT_GT(time, 100);

    // Names that are empty, climb out of the root or contain a separator are refused before
    // anything is deleted.
    for (const char* name : {"..", "../Game", "Game/x", ""})
        EXPECT_FALSE(manager.CleanNamedCache(name)) << name;
    EXPECT_TRUE(IsDirectoryCreated(entry.c_str()));
    EXPECT_TRUE(manager.CleanNamedCache("Game"));
    EXPECT_FALSE(IsDirectoryCreated(entry.c_str()));
}
