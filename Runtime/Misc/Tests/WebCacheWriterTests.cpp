/*
 * Checks that a downloaded web archive ends up in the download cache as one file per member, or
 * not at all. The first tests drive the writer directly: Begin opens a temporary folder, Write
 * takes pieces of the archive by offset, and Finish moves the members into the folder named after
 * URL and version. The later ones reach the cache through a stream or its sink, with compressed
 * and stored bodies. Each test works inside its own cache scope, and counting temporary folders
 * shows whether anything unfinished stayed behind.
 */
#include "Runtime/Misc/WebCacheWriter.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/Tests/CacheHomeScope.h"
#include "Runtime/Misc/WebCacheSinks.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The tests supply the bytes themselves, so this serves as the key of the cache entries and
// nothing is requested from it.
const char kWriterTestURL[] = "http://127.0.0.1:8080/data/bundle.zelta?x=1";

// Offsets count from the start of the archive, directory included, and end is exclusive: 40 to 340
// is a member of 300 bytes.
WebArchiveEntry CacheTestEntry(const char* name, UInt32 start, UInt32 end)
{
    WebArchiveEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    return entry;
}

// The pattern runs 7, 38, 69 and repeats every 256 bytes, so a piece written at a wrong offset
// shows up unless it is off by a multiple of 256.
std::vector<UInt8> CacheTestBytes(size_t size)
{
    std::vector<UInt8> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = UInt8(i * 31 + 7);
    return bytes;
}

// Rebuilds the folder path of an entry from the current cache, the test URL and the version, so it
// has to be called while the scope's cache is current.
EngineString EntryFolder(int version)
{
    return JoinPath(GetCachingManager().GetCurrentCache()->GetFolder(),
                    BuildCacheEntryName(kWriterTestURL, version));
}
} // namespace

TEST(WebCacheWriterTest, MembersWrittenInPiecesMoveIntoTheirEntryFolder)
{
    CachingManagerScope scope("cache-writer");
    // A directory of 40 bytes, then two members.
    const std::vector<UInt8> archive = CacheTestBytes(40 + 300 + 5000);
    const std::vector<WebArchiveEntry> entries = {CacheTestEntry("CAB-first", 40, 340),
                                                  CacheTestEntry("CAB-second", 340, 5340)};
    for (int pass = 0; pass < 2; ++pass) // the second download replaces the first
    {
        WebCacheWriter writer(kWriterTestURL, 3);
        ASSERT_TRUE(writer.Begin(entries, UInt32(archive.size()))) << writer.GetError();
        // Begin alone already creates the temporary folder, before a byte is written.
        EXPECT_EQ(CountCacheTempFolders(), 1u);
        // Pieces ignore member borders. The first, bytes 0 to 777, holds the directory, all of the
        // first member and 437 bytes of the second; the last, from 4662, has just 678 bytes.
        for (UInt32 offset = 0; offset < archive.size(); offset += 777)
            writer.Write(offset, archive.data() + offset, std::min<size_t>(777, archive.size() - offset));
        ASSERT_TRUE(writer.Finish()) << writer.GetError();
    }
    EXPECT_EQ(CountCacheTempFolders(), 0u);
    const EngineString folder = EntryFolder(3);
    for (const WebArchiveEntry& entry : entries)
    {
        EngineString member;
        ASSERT_TRUE(ReadStringFromFile(&member, JoinPath(folder, entry.name).c_str()));
        const std::vector<UInt8> expected(archive.begin() + entry.start, archive.begin() + entry.end);
        EXPECT_TRUE(std::vector<UInt8>(member.begin(), member.end()) == expected) << entry.name;
    }
    // The finished entry must not keep a lock file.
    EXPECT_FALSE(IsFileCreated(JoinPath(folder, "__lock").c_str()));
    EXPECT_TRUE(GetCachingManager().IsVersionCached(kWriterTestURL, 3));
    // 5300 is the two members' 300 and 5000 bytes without the directory; the check is a lower
    // bound, so other files of the entry may add to it.
    EXPECT_GE(GetCachingManager().GetCurrentCache()->GetBytesUsed(), 5300);
}

TEST(WebCacheWriterTest, AFailedOrAbandonedDownloadLeavesNothingBehind)
{
    CachingManagerScope scope("cache-writer-failed");
    const std::vector<UInt8> archive = CacheTestBytes(100);
    {
        // Only 50 of 100 bytes arrive and Finish is never called, so the destructor has to remove
        // the temporary folder.
        WebCacheWriter abandoned(kWriterTestURL, 1);
        ASSERT_TRUE(abandoned.Begin({CacheTestEntry("CAB-one", 20, 100)}, 100));
        abandoned.Write(0, archive.data(), 50);
    }
    // None of these is a plain file name inside the entry folder, so Begin must refuse them. Write
    // has to tolerate the failed Begin, and Finish still reports the failure.
    for (const char* name : {"../escape", "a/b", ".."})
    {
        WebCacheWriter refused(kWriterTestURL, 1);
        EXPECT_FALSE(refused.Begin({CacheTestEntry(name, 20, 100)}, 100)) << name;
        refused.Write(0, archive.data(), archive.size());
        EXPECT_FALSE(refused.Finish());
        EXPECT_EQ(refused.GetError(), "Couldn't write to cache file!");
    }
    // The member needs 80 bytes, more than the 50 now allowed, so Begin fails before anything is
    // written.
    GetCachingManager().GetCurrentCache()->SetMaximumBytes(50);
    {
        WebCacheWriter full(kWriterTestURL, 1);
        EXPECT_FALSE(full.Begin({CacheTestEntry("CAB-one", 20, 100)}, 100));
        EXPECT_EQ(full.GetError(), "Not enough space in cache to write file.");
    }
    // Covers all the writers above, which have been destroyed by now.
    EXPECT_EQ(CountCacheTempFolders(), 0u);
    EXPECT_FALSE(IsDirectoryCreated(EntryFolder(1).c_str()));
    EXPECT_FALSE(IsFileCreated(JoinPath(GetCachingManager().GetCacheRoot(), "escape").c_str()));
}

// Through the stream: a cached download, compressed or stored and fed in small pieces, lands in its
// entry folder; with caching off the same download completes from memory.
TEST(WebCacheWriterTest, CachedStreamsWriteTheirMembersIntoTheCache)
{
    CachingManagerScope scope("cache-stream");
    SetWebStreamCacheSinkCreator(CreateWebStreamCacheSink);
    const WebArchiveMembers members = {{"CAB-first", WebArchiveTestBytes(1000, 1)},
                                       {"CAB-second", WebArchiveTestBytes(300000, 2)}};
    const std::vector<UInt8> archive = BuildWebArchive(members);
    // Each body is cached under its own version, so the second pass cannot pass on files left by
    // the first.
    int version = 1;
    for (bool compressed : {true, false})
    {
        const std::vector<UInt8> body = compressed ? CompressLzmaAlone(archive) : archive;
        const std::vector<UInt8> file = BuildWebStreamFile(body, UInt32(archive.size()), compressed);
        ThreadedWebStream* stream = new ThreadedWebStream(kWriterTestURL, 0, version);
        // The stream is reference counted: this reference keeps it alive through the checks, and
        // Release gives it up.
        stream->Retain();
        for (size_t offset = 0; offset < file.size(); offset += 5000)
        {
            const size_t count = std::min<size_t>(5000, file.size() - offset);
            // The last argument is true just for the piece that reaches the end of the file, which
            // tells the stream the download is over.
            stream->FeedData(file.data() + offset, count, offset + count == file.size());
        }
        stream->WaitAndUpdate();
        EXPECT_TRUE(stream->IsDone());
        EXPECT_TRUE(stream->IsReady()) << stream->GetError();
        EXPECT_EQ(stream->GetCacheURL(), kWriterTestURL);
        stream->Release();
        const EngineString folder = EntryFolder(version++);
        for (const auto& member : members)
        {
            EngineString bytes;
            ASSERT_TRUE(ReadStringFromFile(&bytes, JoinPath(folder, member.first.c_str()).c_str()));
            EXPECT_TRUE(std::vector<UInt8>(bytes.begin(), bytes.end()) == member.second) << member.first;
        }
    }

    // Version 9 is used nowhere else in this test, so a folder for it could come only from this
    // uncached download.
    GetCachingManager().SetEnabled(false);
    ThreadedWebStream* stream = new ThreadedWebStream(kWriterTestURL, 0, 9);
    stream->Retain();
    const std::vector<UInt8> file = BuildWebStreamFile(archive, UInt32(archive.size()), false);
    stream->FeedData(file.data(), file.size(), true);
    stream->WaitAndUpdate();
    EXPECT_TRUE(stream->IsReady()) << stream->GetError();
    EXPECT_EQ(stream->GetCacheURL(), "");
    EXPECT_FALSE(IsDirectoryCreated(EntryFolder(9).c_str()));
    stream->Release();
    GetCachingManager().SetEnabled(true);
    EXPECT_EQ(CountCacheTempFolders(), 0u);
}

// A download cut short, compressed or stored, is no entry: its temporary folder goes as the stream
// finishes, the index keeps its size, and the whole download caches after it.
TEST(WebCacheWriterTest, ACutDownloadLeavesNoEntryAndTheWholeOneCachesAfterIt)
{
    CachingManagerScope scope("cache-cut");
    SetWebStreamCacheSinkCreator(CreateWebStreamCacheSink);
    const std::vector<UInt8> archive = BuildWebArchive(
        {{"CAB-first", WebArchiveTestBytes(1000, 1)}, {"CAB-second", WebArchiveTestBytes(300000, 2)}});
    const DownloadCache& cache = *GetCachingManager().GetCurrentCache();
    // The stream's error once the first length bytes of the file were its whole download.
    const auto download = [](const std::vector<UInt8>& file, size_t length, int version)
    {
        ThreadedWebStream* stream = new ThreadedWebStream(kWriterTestURL, 0, version);
        stream->Retain();
        // The download is declared complete after length bytes, which is how a shorter length
        // plays a connection that was cut.
        stream->FeedData(file.data(), length, true);
        stream->WaitAndUpdate();
        // Counted before Release, so the folder must be gone because the stream finished, not
        // because it was destroyed.
        EXPECT_EQ(CountCacheTempFolders(), 0u);
        // Copied out first, since the stream may not outlive the Release.
        const EngineString error = stream->GetError();
        stream->Release();
        return error;
    };
    int version = 1;
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const std::vector<UInt8> body = compressed ? CompressLzmaAlone(archive) : archive;
        const std::vector<UInt8> file = BuildWebStreamFile(body, UInt32(archive.size()), compressed);
        // Taken anew for each body, as the previous pass has added an entry to the cache.
        const SInt64 used = cache.GetBytesUsed();
        StdoutCapture output;
        EXPECT_EQ(download(file, file.size() / 2, version), "Bad file length.");
        EXPECT_EQ(output.Stop().find("cached to"), std::string::npos);
        EXPECT_FALSE(IsDirectoryCreated(EntryFolder(version).c_str()));
        EXPECT_EQ(cache.GetBytesUsed(), used);

        // The whole file goes in under the version that just failed, so a leftover of the cut
        // attempt would get in its way here.
        EXPECT_EQ(download(file, file.size(), version), "");
        EXPECT_TRUE(GetCachingManager().IsVersionCached(kWriterTestURL, version));
        EXPECT_GT(cache.GetBytesUsed(), used);
        ++version;
    }
    SetWebStreamCacheSinkCreator(nullptr);
}

// A stored body that runs past its archive's end, fed to the cache sink as a stream feeds it, has every
// member whole; the stream fails it for its length all the same, so the sink keeps no entry.
TEST(WebCacheWriterTest, AStoredBodyPastItsArchivesEndIsNoEntry)
{
    CachingManagerScope scope("cache-overlong");
    const std::vector<UInt8> archive = BuildWebArchive({{"CAB-only", WebArchiveTestBytes(100, 3)}});
    const std::vector<UInt8> file = BuildWebStreamFile(archive, UInt32(archive.size()), false);
    WebStreamHeader header;
    // The header is parsed for its size, which marks where the body starts; the sink is fed the
    // body without the header.
    ASSERT_EQ(WebStream::ParseHeader(header, file.data(), file.data() + file.size()),
              WebStream::kHeaderComplete);
    std::vector<UInt8> body(file.begin() + header.headerSize, file.end());
    // Four bytes more than the archive holds; the member itself is complete, so only the total
    // length can give the body away.
    body.insert(body.end(), 4, 0x5A);
    WebStreamSink* sink = CreateWebStreamCacheSink(header, kWriterTestURL, 1);
    ASSERT_NE(sink, nullptr);
    sink->Feed(body.data(), body.size());
    sink->Finish();
    // Checked before the sink is deleted: Finish itself has to discard the temporary folder.
    EXPECT_EQ(CountCacheTempFolders(), 0u);
    delete sink;
    EXPECT_FALSE(GetCachingManager().IsVersionCached(kWriterTestURL, 1));
}
