/*
 * Runs whole web files through ThreadedWebStream and checks that the members come back byte for
 * byte, or that the stream ends with the right message. Files are built in memory, fed in pieces
 * from the test's thread and worked on by the stream's own thread; WaitAndUpdate or
 * UpdateAllWebStreams brings the results over before the state is checked. Members are then read
 * from the sink's blocks at the offsets given by its directory. The later tests use the buffers,
 * the sinks and the LZMA allocator directly, without a stream.
 */
#include "Runtime/Serialize/LzmaStreamSink.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Serialize/WebMemorySinks.h"
#include "Runtime/Serialize/WebStreamBuffers.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

namespace
{
// Two members, the second spanning several 100 KB blocks.
WebArchiveMembers TwoMembers()
{
    // The directory takes 4 + 18 + 19 = 41 bytes, so the first member starts at 48 and ends at
    // 1048. The second starts at the next multiple of 16, 1056, and ends the archive at 261056.
    return {{"CAB-first", WebArchiveTestBytes(1000, 1)}, {"CAB-second", WebArchiveTestBytes(260000, 2)}};
}

// Owns one reference to a stream while a test uses it.
struct StreamHandle
{
    // Pass on the stream, not a copy of the handle: a copy would not Retain, yet its destructor
    // would still Release.
    ThreadedWebStream* stream;
    StreamHandle(const char* cacheURL, UInt32 crc) : stream(new ThreadedWebStream(cacheURL, crc))
    {
        stream->Retain();
    }
    ~StreamHandle() { stream->Release(); }
    ThreadedWebStream* operator->() const { return stream; }
};

// Feeds the file in pieces of 1 B to 1 MB (random, seeded), the last one marked.
void FeedInRandomPieces(ThreadedWebStream& stream, const std::vector<UInt8>& file, unsigned seed)
{
    // A fixed seed gives the same pieces on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    size_t offset = 0;
    while (offset < file.size())
    {
        // The random part is 0 to 1048575, so a piece has at least 1 byte and the loop always
        // moves on; the last piece is cut to what remains.
        const size_t count = std::min(file.size() - offset, size_t(1) + random() % (1u << 20));
        stream.FeedData(file.data() + offset, count, offset + count == file.size());
        offset += count;
    }
}

// Entry offsets count from the start of the archive, not from a block, and the reader gathers the
// range across block borders. The size read is end minus start, so the member must already be in
// memory in full.
std::vector<UInt8> ReadMember(WebStreamSink& sink, const WebArchiveEntry& entry,
                              const WebArchiveBlocks& blocks)
{
    MemoryCacherRead reader(blocks.GetBlockList(), sink.GetTotalSize());
    std::vector<UInt8> bytes(entry.end - entry.start);
    reader.DirectRead(bytes.data(), entry.start, UInt32(bytes.size()));
    return bytes;
}

// The two memory sinks each have their own GetBlocks, so the kind decides the cast. Any kind other
// than kCompressedInMemory is taken to be a RawMemorySink; do not pass other sinks.
const WebArchiveBlocks& BlocksOf(WebStreamSink& sink)
{
    if (sink.GetKind() == WebStreamSink::kCompressedInMemory)
        return static_cast<LzmaMemorySink&>(sink).GetBlocks();
    return static_cast<RawMemorySink&>(sink).GetBlocks();
}

// Entries must come in directory order. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void ExpectMembers(ThreadedWebStream& stream, const WebArchiveMembers& members)
{
    WebStreamSink* sink = stream.GetSink();
    ASSERT_NE(sink, nullptr);
    const std::vector<WebArchiveEntry> entries = sink->GetEntries();
    ASSERT_EQ(entries.size(), members.size());
    for (size_t i = 0; i < members.size(); ++i)
    {
        EXPECT_EQ(entries[i].name, members[i].first.c_str());
        // Compared inside EXPECT_TRUE so that a failure prints the member's name and not hundreds
        // of thousands of bytes.
        EXPECT_TRUE(ReadMember(*sink, entries[i], BlocksOf(*sink)) == members[i].second) << members[i].first;
    }
}

// One running CRC over the contents of the members in directory order. The directory and the
// padding between members are left out, so a CRC of the whole archive would not match.
UInt32 CRCOfMembers(const WebArchiveMembers& members)
{
    UInt32 crc = CRCBegin();
    for (const auto& member : members)
        crc = CRCFeed(crc, member.second.data(), member.second.size());
    return CRCDone(crc);
}
} // namespace

// ---- The stream end to end ------------------------------------------------------------------------

TEST(WebStreamTest, EveryEncodingFedInRandomPiecesGivesTheMembersBack)
{
    const WebArchiveMembers members = TwoMembers();
    const std::vector<UInt8> archive = BuildWebArchive(members);
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's scratch file.
    const std::vector<UInt8> xzBody = CompressWithXz(archive, testing::TempDir() + "web-archive-" + std::to_string(getpid()) + ".bin");
    ASSERT_FALSE(xzBody.empty()) << "xz --format=lzma failed";
    struct Case
    {
        const char* name;
        std::vector<UInt8> body;
        bool compressed;
    };
    const Case cases[] = {
        {"liblzma", CompressLzmaAlone(archive), true}, {"xz", xzBody, true}, {"stored", archive, false}};
    unsigned seed = 1;
    for (const Case& c : cases)
    {
        const std::vector<UInt8> file = BuildWebStreamFile(c.body, UInt32(archive.size()), c.compressed);
        // A CRC of 0 asks for no check: these members pass with it although it is not computed
        // from them. The second value makes the stream really compare.
        for (UInt32 crc : {0u, CRCOfMembers(members)})
        {
            StreamHandle stream(nullptr, crc);
            // The seed goes up each time, so each of the six runs splits its file differently.
            FeedInRandomPieces(*stream.stream, file, seed++);
            stream->WaitAndUpdate();
            EXPECT_TRUE(stream->IsDone()) << c.name << " " << stream->GetError();
            EXPECT_TRUE(stream->IsReady());
            EXPECT_FALSE(stream->HasFailed()) << c.name << " " << stream->GetError();
            EXPECT_EQ(stream->GetProgress(), 1.0f);
            // The expected size is that of the whole file, header included, not of the body or the
            // unpacked archive.
            EXPECT_EQ(stream->GetExpectedSize(), file.size());
            ExpectMembers(*stream.stream, members);
        }
    }
}

TEST(WebStreamTest, LevelsBecomeReadyInOrderWhileTheFileArrives)
{
    const WebArchiveMembers members = {{"CAB-level0", WebArchiveTestBytes(200000, 3)},
                                       {"CAB-level1", WebArchiveTestBytes(400000, 4)}};
    const std::vector<UInt8> archive = BuildWebArchive(members);
    // The second member ends the archive, so subtracting its size gives its start: 600048 - 400000
    // = 200048. The first level is complete once everything before that point is in. Both numbers
    // of a level are equal because the body is stored as is.
    const UInt32 firstEnd = UInt32(archive.size() - members[1].second.size());
    const std::vector<UInt8> file =
        BuildWebStreamFile(archive, UInt32(archive.size()), false,
                           {{firstEnd, firstEnd}, {UInt32(archive.size()), UInt32(archive.size())}});
    StreamHandle stream(nullptr, CRCOfMembers(members));
    EXPECT_EQ(stream->GetProgress(), 0.0f);
    // Two full buffers hold the first level; the stream works on full buffers before the download ends.
    const size_t firstPart = 2 * kWebStreamBufferSize;
    stream->FeedData(file.data(), firstPart, false);
    // Waits at most 400 times 0.01 s, about 4 seconds. WaitAndUpdate would not do here, since the
    // file has not ended yet; the results of the thread are picked up by updating between the
    // sleeps.
    for (int i = 0; i < 400 && !stream->IsReady(); ++i)
    {
        UpdateAllWebStreams();
        Thread::Sleep(0.01);
    }
    EXPECT_TRUE(stream->IsReady()); // one level needed
    // Progress measures the needed level and not the file, so it is 1 while most of the second
    // member is still to come.
    EXPECT_EQ(stream->GetProgress(), 1.0f);
    // The directory stands at the front of the archive, so both members are listed already,
    // although the second one cannot be read in full yet.
    EXPECT_EQ(stream->GetSink()->GetEntries().size(), 2u);
    EXPECT_FALSE(stream->IsDone()); // the CRC is checked once the thread has everything
    stream->FeedData(file.data() + firstPart, file.size() - firstPart, true);
    stream->WaitAndUpdate();
    EXPECT_TRUE(stream->IsDone());
    ExpectMembers(*stream.stream, members);
}

// No level bound says when a file without levels is usable: it becomes ready once its body is all in.
TEST(WebStreamTest, AFileWithoutLevelsIsReadyOnceTheWholeBodyIsIn)
{
    const WebArchiveMembers members = TwoMembers();
    const std::vector<UInt8> archive = BuildWebArchive(members);
    WebStreamHeaderLayout layout;
    layout.signature = "ZeltaRaw";
    layout.levelsNeeded = 0;
    layout.levels.clear();
    // The size is filled in after the levels are cleared, because they change the header's length.
    // The value itself does not, so building the header once beforehand gives the right length.
    layout.completeFileSize = UInt32(BuildWebStreamHeader(layout).size() + archive.size());
    std::vector<UInt8> file = BuildWebStreamHeader(layout);
    file.insert(file.end(), archive.begin(), archive.end());
    StreamHandle stream(nullptr, 0);
    stream->FeedData(file.data(), file.size(), true);
    stream->WaitAndUpdate();
    EXPECT_TRUE(stream->IsReady()) << stream->GetError();
    EXPECT_TRUE(stream->IsDone());
    ExpectMembers(*stream.stream, members);
}

TEST(WebStreamTest, FailuresEndTheStreamWithTheirMessages)
{
    const WebArchiveMembers members = TwoMembers();
    const std::vector<UInt8> archive = BuildWebArchive(members);
    const std::vector<UInt8> compressed = CompressLzmaAlone(archive);
    std::vector<UInt8> corrupt = compressed;
    // Starts well behind the 13-byte LZMA header, so the decoder starts normally and fails in the
    // data.
    for (size_t i = 100; i < 400; ++i)
        corrupt[i] ^= 0x5A;
    std::vector<UInt8> oversized = compressed;
    SetLzmaHeaderSize(oversized, UInt64(kMaxWebArchiveSize) + 1);
    WebStreamHeaderLayout version1;
    // Version 1 has no field for the file size, so the parsed header reports 0 for it.
    version1.formatVersion = 1;
    std::vector<UInt8> storedVersion1 = BuildWebStreamHeader(version1);
    storedVersion1.insert(storedVersion1.end(), archive.begin(), archive.end());
    std::vector<UInt8> notAStream(300, 'x');
    // A directory longer than the first block cannot be read from memory.
    WebArchiveMembers manyMembers;
    // Each entry takes 38 to 41 bytes of directory, 162894 bytes in all, while the first block
    // holds about 100 KB.
    for (int i = 0; i < 4000; ++i)
        manyMembers.push_back({"CAB-member-with-a-long-name-" + std::to_string(i), {UInt8(i)}});
    const std::vector<UInt8> longDirectory = BuildWebArchive(manyMembers);

    // The error is only a part of the expected message, because some messages go on with values
    // that depend on the data.
    struct Case
    {
        const char* name;
        std::vector<UInt8> file;
        UInt32 crc;
        const char* error;
    };
    const Case cases[] = {
        {"not a stream", notAStream, 0, "Invalid Zelta Web File (Can't parse header)."},
        {"stored version 1", storedVersion1, 0, "Bad file length."},
        {"cut", std::vector<UInt8>(compressed.begin(), compressed.end() - 2000), 0, "Bad file length."},
        {"corrupt", BuildWebStreamFile(corrupt, UInt32(archive.size()), true), 0, "Decompression Failure"},
        {"oversized", BuildWebStreamFile(oversized, UInt32(archive.size()), true), 0, "more than the"},
        {"crc", BuildWebStreamFile(archive, UInt32(archive.size()), false), 0x1234u,
         "CRC Mismatch. Expected 1234, got"},
        {"long directory", BuildWebStreamFile(longDirectory, UInt32(longDirectory.size()), false), 0,
         "Invalid Zelta Web File (Can't read Directory)."},
    };
    for (const Case& c : cases)
    {
        StreamHandle stream(nullptr, c.crc);
        std::vector<UInt8> file = c.file;
        // Wrapped only now, so the header counts the body after the cut and the file is as long as
        // it claims. The loss shows only in the archive, which comes out shorter than the LZMA
        // header says.
        if (std::string(c.name) == "cut")
            file = BuildWebStreamFile(c.file, UInt32(archive.size()), true);
        stream->FeedData(file.data(), file.size(), true);
        stream->WaitAndUpdate();
        EXPECT_TRUE(stream->HasFailed()) << c.name;
        // A failed stream also counts as done, so a caller waiting for IsDone is not left hanging
        // and must ask HasFailed as well.
        EXPECT_TRUE(stream->IsDone()) << c.name;
        EXPECT_NE(stream->GetError().find(c.error), EngineString::npos)
            << c.name << ": " << stream->GetError();
        // This holds for the wrong CRC too, where all members arrived intact.
        EXPECT_FALSE(stream->IsReady()) << c.name;
    }
}

TEST(WebStreamTest, BuffersAreBoundedAndTheLastReleaseStopsTheThread)
{
    const std::vector<UInt8> file = BuildRawWebStreamFile(3 * kWebStreamBufferSize);
    {
        StreamHandle stream(nullptr, 0);
        // No last byte yet: the thread waits for more, and releasing the stream must end it.
        stream->FeedData(file.data(), kWebStreamBufferSize + 100, false);
        EXPECT_LE(stream->GetBuffersInUse(), kMaxWebStreamBuffersInUse);
        EXPECT_FALSE(stream->IsDone()) << stream->GetError();
    }
    EXPECT_LE(GetPooledWebStreamBufferCount(), kMaxPooledWebStreamBuffers);

    // A producer never holds more than 9 buffers, whatever it is handed at once.
    std::atomic<int> inUse{0};
    std::atomic<bool> failed{false};
    Semaphore released;
    std::vector<UInt8*> taken;
    // Takes exactly as many buffers as a producer may hold, which brings the count to its limit.
    for (int i = 0; i < kMaxWebStreamBuffersInUse; ++i)
        taken.push_back(AcquireWebStreamBuffer(inUse, failed, released));
    // Set only once the limit is reached: the next request then returns null instead of a buffer,
    // and the count stays where it was.
    failed = true;
    EXPECT_EQ(AcquireWebStreamBuffer(inUse, failed, released), nullptr);
    EXPECT_EQ(inUse.load(), kMaxWebStreamBuffersInUse);
    for (UInt8* buffer : taken)
        ReleaseWebStreamBuffer(inUse, buffer, released);
    EXPECT_EQ(inUse.load(), 0);
    // More buffers come back than the pool may keep or just as many, so it ends exactly full.
    EXPECT_EQ(GetPooledWebStreamBufferCount(), kMaxPooledWebStreamBuffers);
}

// ---- The sinks on their own -----------------------------------------------------------------------

TEST(WebStreamSinkTest, LzmaHeaderNeedsThirteenBytes)
{
    const std::vector<UInt8> body = CompressLzmaAlone(BuildWebArchive(TwoMembers()));
    LzmaMemorySink shortSink;
    // The header is one byte of properties, four of dictionary size and eight of unpacked size.
    // With 12 bytes the size is incomplete, while 13 with no data behind them are no error yet.
    shortSink.Feed(body.data(), 12);
    EXPECT_EQ(shortSink.GetError(), "Invalid Zelta Web File (LZMA header to short, got 12, needed 13).");
    LzmaMemorySink headerOnly;
    headerOnly.Feed(body.data(), 13);
    EXPECT_EQ(headerOnly.GetError(), "");
    std::vector<UInt8> badProperties = body;
    // The first byte packs three settings into one number of at most 224, so 0xFF is not valid.
    // Error 8 is liblzma's LZMA_OPTIONS_ERROR.
    badProperties[0] = 0xFF;
    LzmaMemorySink badSink;
    badSink.Feed(badProperties.data(), badProperties.size());
    EXPECT_NE(badSink.GetError().find("Couldn't Decode LZMA Header, Error 8, props: ff"), EngineString::npos)
        << badSink.GetError();
}

TEST(WebStreamSinkTest, DirectoryEntriesMustLieInsideTheArchive)
{
    RawMemorySink sink;
    std::vector<UInt8> empty;
    // A directory that is only a count of 0 is valid and gives an empty list.
    AppendBigEndian(empty, 0);
    sink.SetTotalSize(100);
    EXPECT_TRUE(sink.ReadDirectory(empty.data(), empty.size()));
    EXPECT_TRUE(sink.GetEntries().empty());

    std::vector<UInt8> archive = BuildWebArchive({{"CAB-a", std::vector<UInt8>(10, 1)}});
    // The directory takes 18 bytes, so the member lies at 32 to 42 and the archive is 42 bytes
    // long. Ending exactly at the total size is allowed; a total of 41 is not.
    sink.SetTotalSize(UInt32(archive.size()));
    EXPECT_TRUE(sink.ReadDirectory(archive.data(), archive.size()));
    sink.SetTotalSize(UInt32(archive.size() - 1)); // the member now ends past the archive
    // The last argument keeps the failure quiet: the call returns false but records no error, as
    // the next line checks.
    EXPECT_FALSE(sink.ReadDirectory(archive.data(), archive.size(), true));
    EXPECT_EQ(sink.GetError(), "");
    // Seven bytes hold the count and three letters of the name. This time the error is recorded,
    // and the entry from the earlier successful read must be gone.
    EXPECT_FALSE(sink.ReadDirectory(archive.data(), 7));
    EXPECT_EQ(sink.GetError(), "Invalid Zelta Web File (Can't read Directory).");
    EXPECT_TRUE(sink.GetEntries().empty());
}

TEST(WebStreamSinkTest, StoredSinkRefusesMoreThanItsSize)
{
    const std::vector<UInt8> archive = BuildWebArchive(TwoMembers());
    RawMemorySink sink;
    sink.SetTotalSize(UInt32(archive.size()));
    LogListenerCapture log;
    sink.Feed(archive.data(), archive.size());
    // The first call filled the sink exactly, so these 5 bytes are all surplus. They are logged
    // and still counted as processed: 261061 against 261056.
    sink.Feed(archive.data(), 5);
    EXPECT_TRUE(log.Contains(
        Format("Processing more than expected, %d < %d", int(archive.size() + 5), int(archive.size()))
            .c_str()));
    EXPECT_EQ(sink.GetProcessedSize(), archive.size() + 5);
}

TEST(WebStreamSinkTest, TheEightMegabyteDictionaryIsSharedByOneDecoderAtATime)
{
    const lzma_allocator& allocator = GetWebStreamLzmaAllocator();
    // The two sizes are multiplied, so both argument orders ask for the same 8388608 bytes. The
    // first request gets the block that is kept for reuse; while it is out, the second needs
    // memory of its own.
    void* first = allocator.alloc(allocator.opaque, 1, 8388608);
    void* second = allocator.alloc(allocator.opaque, 8388608, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The second block goes back first, so getting the first address again shows that the
    // allocator tells its kept block from an ordinary one.
    allocator.free(allocator.opaque, second);
    allocator.free(allocator.opaque, first);
    void* again = allocator.alloc(allocator.opaque, 1, 8388608);
    EXPECT_EQ(again, first); // the kept block
    allocator.free(allocator.opaque, again);
}
