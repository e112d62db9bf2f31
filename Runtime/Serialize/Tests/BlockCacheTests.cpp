// Block caches: values crossing block ends, whole-block runs, range checks, the file cacher's
// least-recently-used blocks, the memory and vector cachers, the cached writer and resource images.

#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/CacheWriter.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Bytes 0, 1, 2, ... (mod 251, so no pattern repeats at a power-of-two block size).
std::vector<UInt8> Pattern(size_t size)
{
    std::vector<UInt8> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = UInt8(i % 251);
    return bytes;
}

// A temporary file holding `bytes`, removed at the end of the scope.
class ScopedTempFile
{
public:
    explicit ScopedTempFile(const std::vector<UInt8>& bytes)
    {
        const char* folder = std::getenv("TMPDIR");
        m_Path = std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/blockcacheXXXXXX";
        const int file = mkstemp(m_Path.data());
        if (file >= 0)
        {
            EXPECT_EQ(write(file, bytes.data(), bytes.size()), ssize_t(bytes.size()));
            close(file);
        }
    }
    ~ScopedTempFile() { unlink(m_Path.c_str()); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// A list of memory blocks of `blockSize` over `bytes`.
struct BlockList
{
    std::vector<std::vector<UInt8>> storage;
    std::vector<UInt8*> blocks;
    BlockList(const std::vector<UInt8>& bytes, size_t blockSize)
    {
        for (size_t at = 0; at < bytes.size(); at += blockSize)
        {
            storage.emplace_back(blockSize, 0);
            std::copy(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + blockSize),
                      storage.back().begin());
        }
        for (auto& block : storage)
            blocks.push_back(block.data());
    }
};
} // namespace

TEST(CachedReader, ValueStraddlingTwoBlocksIsReadFromBothHalves)
{
    const std::vector<UInt8> bytes = Pattern(64);
    BlockList list(bytes, 8);
    MemoryCacherRead cacher(list.blocks, 64, 8);
    CachedReader reader;
    reader.InitRead(cacher, 5, 20);
    EXPECT_EQ(reader.GetPosition(), 5u);
    UInt8 first;
    reader.Read(first);
    UInt32 straddling;
    reader.Read(straddling); // bytes 6..9 across the block end at 8
    EXPECT_EQ(first, 5);
    EXPECT_EQ(straddling, 0x09080706u);
    EXPECT_EQ(reader.GetPosition(), 10u);
    EXPECT_EQ(reader.End(), 10u);
}

TEST(CachedReader, LongReadsCopyWholeBlocksDirectlyAndTheRestThroughTheCache)
{
    const std::vector<UInt8> bytes = Pattern(1000);
    ScopedTempFile file(bytes);
    FileCacherRead cacher(file.Path(), 16, 2);
    CachedReader reader;
    reader.InitRead(cacher, 0, 1000);
    for (UInt32 start : {0u, 3u, 16u, 900u})
        for (UInt32 size : {1u, 15u, 16u, 17u, 47u, 100u})
        {
            std::vector<UInt8> out(size, 0xCC);
            reader.SetPosition(start);
            reader.Read(out.data(), size);
            EXPECT_EQ(out, std::vector<UInt8>(bytes.begin() + start, bytes.begin() + start + size))
                << start << "+" << size;
            EXPECT_EQ(reader.GetPosition(), start + size);
        }
    EXPECT_LE(cacher.GetResidentBlockCount(), 2);
    reader.End();
}

TEST(CachedReader, RangeViolationsAreReportedOncePerReaderAndYieldZeros)
{
    const std::vector<UInt8> bytes = Pattern(64);
    BlockList list(bytes, 16);
    MemoryCacherRead cacher(list.blocks, 64, 16);
    {
        CachedReader reader;
        reader.InitRead(cacher, 8, 16);
        ScopedLogCatcher log;
        reader.SetPosition(4);
        EXPECT_TRUE(
            log.Contains("The file 'none' is corrupted! Remove it and launch zelta again!\n[Position out of "
                         "bounds! 4 < 8]"));
        EXPECT_EQ(reader.GetPosition(), 8u) << "a refused position does not move the reader";
        reader.SetPosition(30);
        EXPECT_EQ(log.Count(), 1u);
    }
    {
        CachedReader reader;
        reader.InitRead(cacher, 8, 16);
        ScopedLogCatcher log;
        UInt32 value = 0xFFFFFFFF;
        reader.SetPosition(22);
        reader.Read(value); // 22..26 passes the range end at 24
        EXPECT_EQ(value, 0u);
        UInt8 narrower = 0xFF;
        reader.Read(narrower); // 22..23 lies inside the range, but the object is already corrupt
        EXPECT_EQ(narrower, 0u) << "no byte of the failed read comes back";
        value = 0xFFFFFFFF;
        reader.Read(value);
        EXPECT_EQ(value, 0u) << "every read after the report yields zeros";
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains("[Position out of bounds! 26 > 24]"));
    }
    {
        CachedReader reader;
        reader.InitRead(cacher, 60, 100); // the range runs past the stream
        ScopedLogCatcher log;
        UInt64 value = 1;
        reader.Read(value);
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(log.Contains("[Position out of bounds! 68 > 64]"));
        EXPECT_EQ(log.Count(), 1u);
    }
}

TEST(CachedReader, AlignmentSkipsPaddingInTheBlockAcrossBlockEndsAndNotPastTheRangeEnd)
{
    const std::vector<UInt8> bytes = Pattern(64);
    BlockList list(bytes, 16);
    MemoryCacherRead cacher(list.blocks, 64, 16);
    ScopedLogCatcher log;
    CachedReader reader;
    reader.InitRead(cacher, 8, 24);
    UInt8 byte = 0;
    reader.Read(byte);
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 12u) << "padding inside the locked block";
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 12u) << "an aligned position stays";
    reader.SetPosition(15);
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 16u);
    UInt32 value = 0;
    reader.Read(value);
    EXPECT_EQ(value, 16u | 17u << 8 | 18u << 16 | 19u << 24) << "the padding crossed into the next block";
    EXPECT_EQ(log.Count(), 0u);

    reader.SetPosition(31);
    reader.Align4Read(); // the range end itself is a valid position
    EXPECT_EQ(reader.GetPosition(), 32u);
    reader.End();

    reader.InitRead(cacher, 8, 22); // the range ends at 30, inside the padding
    reader.SetPosition(29);
    reader.Align4Read();
    EXPECT_TRUE(log.Contains("[Position out of bounds! 32 > 30]"));
    EXPECT_EQ(reader.GetPosition(), 29u) << "a refused alignment does not move the reader";
    reader.SetPosition(29);
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 29u) << "nor does any move of the reader marked corrupt";
    EXPECT_EQ(log.Count(), 1u) << "the violation is reported once";
}

TEST(CachedReader, ArrayCountsMustFitTheBytesLeft)
{
    // One block holding the whole range, and blocks of 8 bytes: there the elements that fit the range
    // run past the locked block, and are accepted all the same.
    for (const unsigned blockSize : {32u, 8u})
    {
        SCOPED_TRACE(blockSize);
        const std::vector<UInt8> bytes = Pattern(32);
        BlockList list(bytes, blockSize);
        MemoryCacherRead cacher(list.blocks, 32, blockSize);
        CachedReader reader;
        reader.InitRead(cacher, 0, 32);
        reader.Skip(4);
        ScopedLogCatcher log;
        EXPECT_TRUE(reader.CheckArrayCount(1, 4));
        EXPECT_TRUE(reader.CheckArrayCount(7, 4));
        EXPECT_TRUE(reader.CheckArrayCount(0, 4));
        EXPECT_FALSE(reader.CheckArrayCount(8, 4));
        EXPECT_FALSE(reader.CheckArrayCount(-1, 1));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(reader.IsOutOfBoundsReported());
    }
}

// ---- block lease ----------------------------------------------------------------------------------------

namespace
{
// Counts the locks asked of it and those still held, per block.
class CountingCacher : public MemoryCacherRead
{
public:
    using MemoryCacherRead::MemoryCacherRead;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override
    {
        ++locksTaken;
        ++held[block];
        MemoryCacherRead::LockCacheBlock(block, begin, end);
    }
    void UnlockCacheBlock(int block) override { --held[block]; }
    int HeldTotal() const
    {
        int total = 0;
        for (const auto& entry : held)
            total += entry.second;
        return total;
    }
    int locksTaken = 0;
    std::map<int, int> held;
};

// Reads the 4-byte value at `position` through a reader started on the lease; answers its first byte.
UInt8 ReadThroughLease(CachedBlockLease& lease, UInt32 position, UInt32 size)
{
    CachedReader reader;
    reader.InitRead(lease, position, size);
    UInt32 value = 0;
    reader.Read(value);
    reader.End();
    return UInt8(value & 0xFF);
}
} // namespace

TEST(CachedBlockLease, ConsecutiveRangesInOneBlockLockItOnceAndTheLeaseFollowsTheReader)
{
    const std::vector<UInt8> bytes = Pattern(64);
    BlockList list(bytes, 16);
    CountingCacher cacher(list.blocks, 64, 16);
    {
        CachedBlockLease lease;
        lease.Attach(cacher);
        for (UInt32 position : {0u, 4u, 8u})
            EXPECT_EQ(ReadThroughLease(lease, position, 4), bytes[position]);
        EXPECT_EQ(cacher.locksTaken, 1) << "one lock for three objects of one block";
        EXPECT_EQ(cacher.held[0], 1) << "the lease keeps block 0";

        EXPECT_EQ(ReadThroughLease(lease, 14, 4), bytes[14]); // crosses into block 1
        EXPECT_EQ(cacher.held[0], 0);
        EXPECT_EQ(cacher.held[1], 1) << "the block the reader ended in is kept";
        EXPECT_EQ(ReadThroughLease(lease, 16, 4), bytes[16]);
        EXPECT_EQ(cacher.locksTaken, 2);

        EXPECT_EQ(ReadThroughLease(lease, 48, 4), bytes[48]); // a far block: the kept one is given back
        EXPECT_EQ(cacher.held[1], 0);
        EXPECT_EQ(cacher.held[3], 1);

        // A reader started while another holds the lease's lock locks its own block; the two hand their
        // blocks back in turn and the lease ends with one lock.
        CachedReader outer;
        outer.InitRead(lease, 52, 4);
        EXPECT_EQ(ReadThroughLease(lease, 32, 4), bytes[32]);
        outer.End();
        EXPECT_EQ(cacher.HeldTotal(), 1);
    }
    EXPECT_EQ(cacher.HeldTotal(), 0) << "the lease unlocks its block when it goes";
}

// A reader kept for a run of objects: re-pointed at each range, it keeps its block between them, a
// violation in one object is not carried into the next, and no more blocks stay locked than with
// readers started on the lease one by one.
TEST(CachedBlockLease, AReaderKeptForARunLocksAsReadersOnTheLeaseDoAndResetsEachObject)
{
    const std::vector<UInt8> bytes = Pattern(64);
    BlockList list(bytes, 16);
    CountingCacher cacher(list.blocks, 64, 16);
    CachedBlockLease lease;
    lease.Attach(cacher);
    CachedReader kept;
    kept.StartRun(lease);
    auto readObject = [&](UInt32 position, UInt32 size)
    {
        kept.Repoint(position, size);
        UInt32 value = 1;
        kept.Read(value);
        EXPECT_EQ(kept.EndObject(), position + 4);
        return UInt8(value & 0xFF);
    };
    for (UInt32 position : {0u, 4u, 8u})
        EXPECT_EQ(readObject(position, 4), bytes[position]);
    EXPECT_EQ(cacher.locksTaken, 1) << "one lock for three objects of one block";
    EXPECT_EQ(readObject(14, 4), bytes[14]); // crosses into block 1
    EXPECT_EQ(readObject(48, 4), bytes[48]); // a far block: the kept one is given back
    EXPECT_EQ(cacher.HeldTotal(), 1);
    EXPECT_EQ(cacher.held[3], 1);

    {
        // An object that reads past its range reports it; the next one reads normally.
        ScopedLogCatcher log;
        kept.Repoint(52, 2);
        UInt32 value = 1;
        kept.Read(value);
        EXPECT_EQ(value, 0u);
        kept.EndObject();
        EXPECT_TRUE(log.Contains("[Position out of bounds! 56 > 54]"));
    }
    {
        // A move of the cursor by address is checked as any other (the end of an object relies on it).
        ScopedLogCatcher log;
        kept.Repoint(40, 4);
        kept.SetAbsoluteMemoryPosition(kept.GetAbsoluteMemoryPosition() + 8);
        EXPECT_EQ(kept.EndObject(), 40u);
        EXPECT_TRUE(log.Contains("[Position out of bounds! 48 > 44]"));
    }
    EXPECT_EQ(readObject(56, 4), bytes[56]);

    // A reader started on the lease during an object (a nested read) leaves its block with the lease;
    // the kept reader's end gives it back, so one block stays locked.
    kept.Repoint(60, 4);
    EXPECT_EQ(ReadThroughLease(lease, 20, 4), bytes[20]);
    UInt32 value = 0;
    kept.Read(value);
    EXPECT_EQ(kept.EndObject(), 64u);
    EXPECT_EQ(cacher.HeldTotal(), 1);

    kept.ParkRun(); // the block goes to the lease, which unlocks it when released
    EXPECT_EQ(cacher.HeldTotal(), 1);
    lease.Release();
    EXPECT_EQ(cacher.HeldTotal(), 0);
}

namespace
{
// Gives block 1 only its first half, though the stream length it claims covers the whole block, as a file
// cut short after it was opened does.
class ShortBlockCacher : public CountingCacher
{
public:
    using CountingCacher::CountingCacher;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override
    {
        CountingCacher::LockCacheBlock(block, begin, end);
        if (block == 1)
            *end = *begin + 8;
    }
};
} // namespace

// An object placed or moved into the bytes the block lacks, or reading into them, is reported as corrupt
// once, whether or not it reads a byte there.
TEST(CachedBlockLease, PositionsPastTheBytesABlockHolds)
{
    const std::vector<UInt8> bytes = Pattern(32);
    BlockList list(bytes, 16);
    ShortBlockCacher cacher(list.blocks, 32, 16);
    CachedBlockLease lease;
    lease.Attach(cacher);
    CachedReader kept;
    kept.StartRun(lease);
    const struct
    {
        UInt32 position, size, moveTo, readSize;
        const char* report;
    } cases[] = {
        {28, 0, 0, 0, "[Position out of bounds! 28 > 24]"},  // placed there, reads nothing
        {22, 6, 26, 0, "[Position out of bounds! 26 > 24]"}, // moved there
        {20, 8, 0, 8, "[Position out of bounds! 28 > 24]"},  // reads across the missing end
    };
    for (const auto& c : cases)
    {
        ScopedLogCatcher log;
        kept.Repoint(c.position, c.size);
        if (c.moveTo != 0)
            kept.SetPosition(c.moveTo);
        UInt8 value[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        if (c.readSize != 0)
            kept.Read(value, c.readSize);
        kept.EndObject();
        EXPECT_TRUE(log.Contains(c.report)) << c.position;
        EXPECT_EQ(1u, log.Count()) << c.position;
        if (c.readSize != 0)
        {
            EXPECT_EQ(0, value[c.readSize - 1]) << "the missing bytes read as zeros";
        }
    }
    kept.ParkRun();
}

TEST(CachedBlockLease, RangesAtBlockEndsAndPastTheStreamBehaveAsWithoutTheLease)
{
    const std::vector<UInt8> bytes = Pattern(64);
    BlockList list(bytes, 16);
    CountingCacher cacher(list.blocks, 64, 16);
    CachedBlockLease lease;
    lease.Attach(cacher);
    EXPECT_EQ(ReadThroughLease(lease, 12, 4), bytes[12]); // ends exactly at block 0's end
    EXPECT_EQ(ReadThroughLease(lease, 16, 4), bytes[16]); // the next object starts block 1
    ScopedLogCatcher log;
    CachedReader reader;
    reader.InitRead(lease, 60, 100); // the range runs past the stream
    UInt64 value = 1;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(log.Contains("[Position out of bounds! 68 > 64]"));
    reader.End();
    lease.Release();
    EXPECT_EQ(cacher.HeldTotal(), 0);
}

// ---- file cacher -----------------------------------------------------------------------------------------

TEST(FileCacherRead, OneBlockCacheAlternatingBetweenBlocksReloadsEachTime)
{
    const std::vector<UInt8> bytes = Pattern(64);
    ScopedTempFile file(bytes);
    FileCacherRead cacher(file.Path(), 16, 1);
    EXPECT_EQ(cacher.GetFileLength(), 64u);
    EXPECT_EQ(cacher.GetPathName(), file.Path());
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    for (int round = 0; round < 4; ++round)
        for (UInt32 position : {2u, 40u})
        {
            reader.SetPosition(position);
            UInt16 value = 0;
            reader.Read(value);
            EXPECT_EQ(value, UInt16(bytes[position] | bytes[position + 1] << 8));
            EXPECT_EQ(cacher.GetResidentBlockCount(), 1);
        }
    reader.End();
}

TEST(FileCacherRead, LockedBlocksGrowTheCacheWhichShrinksBackOnUnlock)
{
    const std::vector<UInt8> bytes = Pattern(70);
    ScopedTempFile file(bytes);
    FileCacherRead cacher(file.Path(), 16, 2);
    UInt8* begin[5];
    UInt8* end[5];
    for (int block = 0; block < 5; ++block)
        cacher.LockCacheBlock(block, &begin[block], &end[block]);
    EXPECT_EQ(cacher.GetResidentBlockCount(), 5);
    EXPECT_EQ(end[4] - begin[4], 6) << "the last block holds the file's remaining bytes";
    EXPECT_EQ(begin[3][0], bytes[48]);
    for (int block = 0; block < 5; ++block)
        cacher.UnlockCacheBlock(block);
    EXPECT_EQ(cacher.GetResidentBlockCount(), 2);
}

TEST(FileCacherRead, MissingFileHasNoLengthAndSaysSo)
{
    ScopedLogCatcher log;
    FileCacherRead cacher("/nonexistent/folder/file.assets", 16, 2);
    EXPECT_EQ(cacher.GetFileLength(), 0u);
    EXPECT_TRUE(log.Contains("Could not open file /nonexistent/folder/file.assets for read"));
}

TEST(FileCacherRead, DirectReadPastTheEndSaysSoAndFillsZeros)
{
    const std::vector<UInt8> bytes = Pattern(20);
    ScopedTempFile file(bytes);
    FileCacherRead cacher(file.Path(), 16, 2);
    std::vector<UInt8> out(8, 0xCC);
    ScopedLogCatcher log;
    cacher.DirectRead(out.data(), 16, 8);
    EXPECT_TRUE(log.Contains("m_FileSize - position < size"));
    EXPECT_EQ(out, (std::vector<UInt8>{16, 17, 18, 19, 0, 0, 0, 0}));
}

// ---- memory cachers --------------------------------------------------------------------------------------

TEST(MemoryCachers, AddressOfMemoryOnlyWhereThereIsOne)
{
    const std::vector<UInt8> bytes = Pattern(300);
    BlockList list(bytes, 256);
    MemoryCacherRead blocks(list.blocks, 300, 256);
    EXPECT_EQ(blocks.GetAddressOfMemory(), list.blocks[0]);
    EXPECT_EQ(blocks.GetPathName(), "none");

    dynamic_array<UInt8> vector;
    MemoryCacherVectorRead vectorReader(vector);
    MemoryCacherVectorWrite vectorWriter(vector);
    ScopedLogCatcher log;
    EXPECT_EQ(vectorReader.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(vectorWriter.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
    EXPECT_FALSE(vectorWriter.DirectWrite(bytes.data(), 0, 4));
    EXPECT_EQ(vectorReader.GetPathName(), "MemoryStream");
}

TEST(MemoryCachers, BlockListDirectReadSpansBlocks)
{
    const std::vector<UInt8> bytes = Pattern(40);
    BlockList list(bytes, 8);
    MemoryCacherRead cacher(list.blocks, 40, 8);
    std::vector<UInt8> out(20);
    cacher.DirectRead(out.data(), 5, 20);
    EXPECT_EQ(out, std::vector<UInt8>(bytes.begin() + 5, bytes.begin() + 25));
}

TEST(MemoryCachers, VectorReaderBlocksAndLockCount)
{
    dynamic_array<UInt8> vector;
    for (UInt8 b : Pattern(300))
        vector.push_back(b);
    MemoryCacherVectorRead cacher(vector);
    UInt8* begin;
    UInt8* end;
    cacher.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(begin, vector.data() + 256);
    EXPECT_EQ(end - begin, 44);
    cacher.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(end, begin) << "empty beyond the end";
    EXPECT_EQ(cacher.GetLockCount(), 2);
    cacher.UnlockCacheBlock(1);
    cacher.UnlockCacheBlock(2);
    EXPECT_EQ(cacher.GetLockCount(), 0);
}

// ---- cached writer ---------------------------------------------------------------------------------------

TEST(CachedWriter, ValuesAcrossAndAtBlockEndsAndLongBlocksLandInOrder)
{
    dynamic_array<UInt8> vector;
    MemoryCacherVectorWrite cacher(vector);
    CachedWriter writer;
    writer.InitWrite(cacher);
    std::vector<UInt8> expected;
    const std::vector<UInt8> filler = Pattern(1000);
    // 252 bytes, then a word ending exactly at the block end, then one straddling the next end.
    writer.Write(filler.data(), 252);
    expected.insert(expected.end(), filler.begin(), filler.begin() + 252);
    const UInt32 atEnd = 0xA1A2A3A4, across = 0xB1B2B3B4;
    writer.Write(atEnd);
    writer.Write(filler.data(), 250);
    writer.Write(across);
    for (UInt32 word : {atEnd})
        for (int i = 0; i < 4; ++i)
            expected.push_back(UInt8(word >> (8 * i)));
    expected.insert(expected.end(), filler.begin(), filler.begin() + 250);
    for (int i = 0; i < 4; ++i)
        expected.push_back(UInt8(across >> (8 * i)));
    writer.Write(filler.data(), 1000); // longer than a block
    expected.insert(expected.end(), filler.begin(), filler.end());
    writer.Write(UInt8(7));
    expected.push_back(7);
    writer.Align4Write();
    while (expected.size() % 4 != 0)
        expected.push_back(0);
    EXPECT_EQ(writer.GetPosition(), UInt32(expected.size()));
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(std::vector<UInt8>(vector.begin(), vector.end()), expected);
    EXPECT_EQ(vector.capacity(), vector.size()) << "the storage is trimmed to the written size";
}

TEST(CachedWriter, NothingWrittenLeavesAnEmptyVector)
{
    dynamic_array<UInt8> vector;
    vector.push_back(1);
    MemoryCacherVectorWrite cacher(vector);
    CachedWriter writer;
    writer.InitWrite(cacher);
    writer.Align4Write();
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(vector.size(), 0u);
}

// ---- resource images -------------------------------------------------------------------------------------

TEST(ResourceImages, FetchNeedsAnActiveLoadedImageAndStaysInsideIt)
{
    const std::vector<UInt8> bytes = Pattern(100);
    ScopedTempFile file(bytes);
    ResourceImage loaded(file.Path(), false);
    ResourceImage streamed(file.Path() + ".resS", true);
    EXPECT_EQ(loaded.GetSize(), 100u);
    EXPECT_EQ(streamed.GetData(), nullptr);
    ResourceImageGroup group;
    group.resourceImages[kResourceImage] = &loaded;
    group.resourceImages[kStreamingResourceImage] = &streamed;

    dynamic_array<UInt8> stream(8, 0);
    MemoryCacherVectorRead cacher(stream);
    CachedReader reader;
    reader.InitRead(cacher, 0, 8);
    reader.InitResourceImages(group);
    {
        ScopedLogCatcher log;
        EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
        EXPECT_TRUE(log.Contains("Resource image for 'MemoryStream' couldn't be loaded!"));
    }
    reader.BeginResourceImage(kResourceImage);
    EXPECT_TRUE(reader.IsReadingResourceImage());
    UInt8* data = reader.FetchResourceImageData(10, 90);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 10);
    {
        ScopedLogCatcher log;
        EXPECT_EQ(reader.FetchResourceImageData(10, 91), nullptr) << "an offset past the image is refused";
        EXPECT_EQ(log.Count(), 1u);
    }
    reader.BeginResourceImage(kStreamingResourceImage);
    StreamingInfo info;
    reader.GetStreamingInfo(12, 34, &info);
    EXPECT_EQ(info.offset, 12u);
    EXPECT_EQ(info.size, 34u);
    EXPECT_EQ(info.path, file.Path() + ".resS");
    reader.EndResourceImage();
    EXPECT_FALSE(reader.IsReadingResourceImage());
    reader.End();
    EXPECT_STREQ(kResourceImageExtensions[kGPUResourceImage], "resG");
    EXPECT_STREQ(kResourceImageExtensions[kResourceImage], "res");
    EXPECT_STREQ(kResourceImageExtensions[kStreamingResourceImage], "resS");
}

TEST(ResourceImages, MissingFileIsNotLoadedCompletely)
{
    ScopedLogCatcher log;
    ResourceImage image("/nonexistent/file.resS", false);
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_TRUE(log.Contains("Resource image couldn't be loaded completely"));
}

TEST(CachedBlockLease, ReadsOfEveryShortLengthCopyTheirBytesAndAReaderStopsAtItsRangeEnd)
{
    // One block of 64 bytes, kept by the lease after a first read.
    const std::vector<UInt8> bytes = Pattern(64);
    BlockList list(bytes, bytes.size());
    CountingCacher cacher(list.blocks, UInt32(bytes.size()), int(bytes.size()));
    CachedBlockLease lease;
    lease.Attach(cacher);
    ASSERT_EQ(ReadThroughLease(lease, 0, 4), bytes[0]);
    for (UInt32 start : {1u, 7u})
        for (UInt32 size = 0; size <= 20; ++size)
        {
            SCOPED_TRACE(testing::Message() << "start " << start << ", size " << size);
            CachedReader reader;
            reader.InitRead(lease, start, size);
            std::vector<UInt8> copied(size + 1, 0xEE);
            reader.Read(copied.data(), size);
            EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + size, bytes.begin() + start));
            EXPECT_EQ(copied[size], 0xEE) << "nothing written past the bytes read";
            {
                // One byte more leaves the range even though the block goes on.
                ScopedLogCatcher log;
                UInt8 extra = 1;
                reader.Read(&extra, 1);
                EXPECT_EQ(extra, 0);
                EXPECT_TRUE(log.Contains("Position out of bounds!"));
            }
            reader.End();
        }
    EXPECT_EQ(cacher.locksTaken, 1) << "every reader started in the lease's block";
}
