/*
 * Checks the index of a single cache: building it from disk, evicting entries to make room, its
 * expiration and its cleaning. Entries are written to disk first and then either found by the
 * cache's own thread, when it is opened with true, or added by hand with chosen sizes, when it is
 * opened with false. An open member file stands for an entry in use, which neither eviction nor
 * cleaning may delete.
 */
#include "Runtime/Misc/DownloadCache.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>

namespace
{
// A fresh cache root for one test.
EngineString FreshCacheRoot(const char* name)
{
    const EngineString root = JoinPath(testing::TempDir(), std::string(name) + "-" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id would otherwise add its entries to the
    // index.
    DeleteFileOrDirectory(root.c_str());
    EXPECT_TRUE(MakeCacheFolders(root.c_str()));
    return root;
}

// An entry folder with one member of the given size, last used at the given time.
EngineString WriteCacheEntry(const EngineString& cacheFolder, const char* name, size_t bytes, SInt64 lastUsed)
{
    const EngineString folder = JoinPath(cacheFolder, name);
    EXPECT_TRUE(MakeCacheFolders(folder.c_str()));
    const std::vector<char> member(bytes, 'm');
    EXPECT_TRUE(WriteBytesToFile(member.data(), SInt64(bytes), JoinPath(folder, "CAB-member").c_str()));
    EXPECT_NE(WriteEntryInfo(folder.c_str(), {"CAB-member"}, lastUsed), 0u);
    return folder;
}

// For caches opened with true, whose index is built on another thread. Until it returns, the used
// bytes and the deletions on disk are not settled.
void WaitUntilReady(const DownloadCache& cache)
{
    while (!cache.IsReady())
        Thread::Sleep(0.001);
}
} // namespace

TEST(DownloadCacheTest, TheIndexIsBuiltOnItsThreadAndExpiredEntriesAreDeleted)
{
    const EngineString root = FreshCacheRoot("cache-index");
    const EngineString cacheFolder = JoinPath(root, "Company_Product");
    const SInt64 now = SInt64(std::time(nullptr));
    const EngineString fresh = WriteCacheEntry(cacheFolder, "fresh@3", 100, now - 10);
    // Last used 100 seconds longer ago than the longest delay allowed, so it counts as expired
    // whatever delay is set.
    const EngineString expired =
        WriteCacheEntry(cacheFolder, "expired", 100, now - kMaxCacheExpirationDelay - 100);
    DownloadCache cache(root);
    cache.Open("Company_Product", true);
    WaitUntilReady(cache);
    EXPECT_FALSE(IsDirectoryCreated(expired.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(fresh.c_str()));
    // The member plus its "__info".
    EXPECT_EQ(cache.GetBytesUsed(), SInt64(100 + GetFileLength(JoinPath(fresh, "__info").c_str())));
    SInt64 expiration = 0;
    SInt64 oldest = 0;
    ASSERT_TRUE(ReadCacheInfo(cacheFolder.c_str(), expiration, oldest));
    // The expired entry is gone, so the oldest time recorded is that of the remaining one.
    EXPECT_EQ(oldest, now - 10);
}

TEST(DownloadCacheTest, MakingRoomEvictsTheLeastRecentlyUsedEntriesNotInUse)
{
    const EngineString root = FreshCacheRoot("cache-room");
    const EngineString cacheFolder = JoinPath(root, "Game");
    const SInt64 now = SInt64(std::time(nullptr));
    const EngineString older = WriteCacheEntry(cacheFolder, "older", 10, now - 20);
    const EngineString newer = WriteCacheEntry(cacheFolder, "newer", 10, now - 10);
    DownloadCache cache(root);
    cache.Open("Game", false);
    cache.SetMaximumBytes(1000);
    // The sizes in the index are made up and need not match the 10 bytes on disk. The newer entry
    // is added first, so eviction cannot pass by simply following the order of adding.
    cache.AddToIndex(newer, 500);
    cache.AddToIndex(older, 600);
    // 500 + 600 are in use, and 300 more would make 1400 of 1000. Dropping the older entry leaves
    // 500, and 500 + 300 fits.
    EXPECT_TRUE(cache.MakeRoom(300));
    EXPECT_FALSE(IsDirectoryCreated(older.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(newer.c_str()));
    EXPECT_EQ(cache.GetBytesUsed(), 500);

    // A member open for writing keeps its entry, even when it is the oldest.
    cache.UpdateIndexTime(newer, 0);
    const EngineString third = WriteCacheEntry(cacheFolder, "third", 10, now);
    cache.AddToIndex(third, 400);
    File open;
    ASSERT_TRUE(open.Open(JoinPath(newer, "CAB-member").c_str(), kReadWritePermission));
    // 900 are in use and 600 are wanted. The open entry is passed over and the third one deleted,
    // but 500 + 600 is still above 1000. The call fails although it has evicted something.
    EXPECT_FALSE(cache.MakeRoom(600));
    EXPECT_TRUE(IsDirectoryCreated(newer.c_str()));
    EXPECT_FALSE(IsDirectoryCreated(third.c_str()));
    EXPECT_EQ(cache.GetBytesUsed(), 500);
}

TEST(DownloadCacheTest, AnExpirationDelayAboveTheMostAllowedIsClamped)
{
    const EngineString root = FreshCacheRoot("cache-delay");
    ASSERT_TRUE(MakeCacheFolders(JoinPath(root, "Game").c_str()));
    DownloadCache cache(root);
    cache.Open("Game", false);
    LogListenerCapture log;
    // 200 days are 17280000 seconds; the most allowed is 12960000, which is 150 days.
    cache.SetExpirationDelay(200 * 24 * 3600);
    EXPECT_EQ(cache.GetExpirationDelay(), kMaxCacheExpirationDelay);
    EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000"));
    SInt64 expiration = 0;
    SInt64 oldest = 0;
    // The new expiration is written to the info file at once and matches the one in memory.
    ASSERT_TRUE(ReadCacheInfo(cache.GetFolder().c_str(), expiration, oldest));
    EXPECT_EQ(expiration, cache.GetExpirationTime());
}

TEST(DownloadCacheTest, CleaningWithAMemberOpenDeletesNothing)
{
    const EngineString root = FreshCacheRoot("cache-clean");
    const EngineString entry =
        WriteCacheEntry(JoinPath(root, "Game"), "entry", 10, SInt64(std::time(nullptr)));
    DownloadCache cache(root);
    cache.Open("Game", true);
    WaitUntilReady(cache);
    {
        // Lives in this inner block so that the file is closed before the second attempt to clean.
        File open;
        ASSERT_TRUE(open.Open(JoinPath(entry, "CAB-member").c_str(), kReadWritePermission));
        // One open member is enough to stop the cleaning before the first deletion: its info file
        // and the byte count stay as well.
        EXPECT_FALSE(cache.CleanCache());
        EXPECT_TRUE(IsFileCreated(JoinPath(entry, "CAB-member").c_str()));
        EXPECT_TRUE(IsFileCreated(JoinPath(entry, "__info").c_str()));
        EXPECT_NE(cache.GetBytesUsed(), 0);
    }
    EXPECT_TRUE(cache.CleanCache());
    // A successful cleaning removes the cache's own folder too, not just the entries in it.
    EXPECT_FALSE(IsDirectoryCreated(cache.GetFolder().c_str()));
    EXPECT_EQ(cache.GetBytesUsed(), 0);
}
