/*
 * Feeds built headers, whole, cut short or altered, to the web stream header parser and checks
 * which of its three answers comes back: complete, more data needed, or not a web stream. The
 * difference matters to a download, since a short header may still be completed by later bytes
 * while a wrong one never can. The last tests cover the primitive readers under the parser and the
 * progress figures worked out from a parsed level table.
 */
#include "Runtime/Serialize/Tests/WebStreamTestSupport.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
int Parse(const std::vector<UInt8>& bytes, WebStreamHeader& header)
{
    return WebStream::ParseHeader(header, bytes.data(), bytes.data() + bytes.size());
}

// For tests that care only about the answer; the parsed fields are thrown away.
int Parse(const std::vector<UInt8>& bytes)
{
    WebStreamHeader header;
    return Parse(bytes, header);
}
} // namespace

TEST(WebStreamHeaderTest, CompleteHeadersParseByVersion)
{
    struct Case
    {
        UInt32 version;
        UInt32 fileSize;
    };
    // Version 1 ends after the level table; 2 adds the file size; 3 the directory size as well.
    for (const Case& c : {Case{1, 0}, Case{2, 5000}, Case{3, 5000}, Case{9, 5000}})
    {
        // The builder writes 5000 only from version 2 on, so version 1 must report 0. Version 9 is
        // read like 3. The 3 bytes of padding lie inside the stated header size, and the parser
        // has to accept them after the last field it knows.
        WebStreamHeaderLayout layout;
        layout.formatVersion = c.version;
        layout.completeFileSize = 5000;
        layout.levels = {{10, 20}, {30, 40}};
        layout.padding = 3;
        WebStreamHeader header;
        ASSERT_EQ(Parse(BuildWebStreamHeader(layout), header), WebStream::kHeaderComplete) << c.version;
        EXPECT_TRUE(header.parsed);
        EXPECT_FALSE(header.compressed);
        EXPECT_EQ(header.formatVersion, c.version);
        EXPECT_EQ(header.completeFileSize, c.fileSize);
        EXPECT_EQ(header.playerVersion, "4.1.3f3");
        EXPECT_EQ(header.levels, (std::vector<std::pair<UInt32, UInt32>>{{10, 20}, {30, 40}}));
    }
    WebStreamHeaderLayout compressed;
    compressed.signature = "ZeltaWeb";
    WebStreamHeader header;
    ASSERT_EQ(Parse(BuildWebStreamHeader(compressed), header), WebStream::kHeaderComplete);
    EXPECT_TRUE(header.compressed);
}

TEST(WebStreamHeaderTest, SignaturesOtherThanTheTwoAreNotWebStreams)
{
    // One letter too many, one too few, a different word and no letters at all. Each is followed
    // by its NUL, so nothing that arrives later could change the answer.
    for (const char* signature : {"ZeltaWebX", "ZeltaWe", "UnityRaw", ""})
    {
        WebStreamHeaderLayout layout;
        layout.signature = signature;
        EXPECT_EQ(Parse(BuildWebStreamHeader(layout)), WebStream::kNotAWebStream) << signature;
    }
    // All eight letters match, but without the NUL this could still be the start of a longer,
    // wrong word.
    std::vector<UInt8> noNulYet = {'Z', 'e', 'l', 't', 'a', 'W', 'e', 'b'};
    EXPECT_EQ(Parse(noNulYet), WebStream::kNeedMoreData);
    // A ninth byte that is no NUL decides it, however much text follows.
    noNulYet.resize(100000, 'x');
    EXPECT_EQ(Parse(noNulYet), WebStream::kNotAWebStream);
    EXPECT_EQ(Parse(std::vector<UInt8>()), WebStream::kNeedMoreData);
}

TEST(WebStreamHeaderTest, EveryTruncationAndAnOversizedHeaderSizeNeedMoreData)
{
    const std::vector<UInt8> full = BuildWebStreamHeader(WebStreamHeaderLayout());
    for (size_t size = 0; size < full.size(); ++size)
        EXPECT_EQ(Parse(std::vector<UInt8>(full.begin(), full.begin() + long(size))),
                  WebStream::kNeedMoreData)
            << size;

    WebStreamHeaderLayout oversized;
    // The header claims 4096 bytes, more than are there, so the parser waits although every field
    // could already be read.
    oversized.headerSize = 4096;
    EXPECT_EQ(Parse(BuildWebStreamHeader(oversized)), WebStream::kNeedMoreData);
}

TEST(WebStreamHeaderTest, LevelCountsAreCheckedBeforeTheTableIsSized)
{
    WebStreamHeaderLayout empty;
    empty.levelsNeeded = 0;
    empty.levels.clear();
    EXPECT_EQ(Parse(BuildWebStreamHeader(empty)), WebStream::kHeaderComplete);

    WebStreamHeaderLayout tooFew;
    // Four levels are needed but the table lists three. More bytes cannot mend that, so the answer
    // is a refusal rather than a wait.
    tooFew.levelsNeeded = 4;
    tooFew.levels = {{1, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(Parse(BuildWebStreamHeader(tooFew)), WebStream::kNotAWebStream);

    // A level count far beyond the bytes: more data needed, nothing allocated for it.
    std::vector<UInt8> huge = BuildWebStreamHeader(empty);
    const size_t countAt = huge.size() - 4 - 4 - 4; // before the file size and the directory size
    // The count is big-endian, so these two bytes make it 0x7FFF0000, or 2147418112 levels. At 8
    // bytes each that is about 17 GB, which must be held against the bytes present before the
    // vector grows.
    huge[countAt] = 0x7F;
    huge[countAt + 1] = 0xFF;
    WebStreamHeader header;
    EXPECT_EQ(Parse(huge, header), WebStream::kNeedMoreData);
    EXPECT_EQ(header.levels.capacity(), 0u);
}

TEST(WebStreamHeaderTest, PrimitiveReadersChangeNothingWhenShort)
{
    const UInt8 bytes[] = {0x01, 0x02, 0x03, 'a', 'b'};
    const UInt8* cursor = bytes;
    UInt32 value = 99;
    // Three bytes are one too few. With the fourth, 'a' (0x61), the value becomes 0x01020361.
    EXPECT_FALSE(ReadBigEndianUInt32(cursor, bytes + 3, value));
    EXPECT_EQ(cursor, bytes);
    EXPECT_EQ(value, 99u);
    ASSERT_TRUE(ReadBigEndianUInt32(cursor, bytes + 4, value));
    EXPECT_EQ(value, 0x01020361u);
    EngineString text = "kept";
    cursor = bytes + 3;
    // No NUL comes before the end, so neither the text nor the cursor may move, even though both
    // letters were looked at.
    EXPECT_FALSE(ReadNullTerminatedString(cursor, bytes + 5, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(cursor, bytes + 3);
}

TEST(WebStreamHeaderTest, LevelProgressFollowsTheTable)
{
    WebStreamHeaderLayout layout;
    layout.levelsNeeded = 2;
    layout.levels = {{100, 1000}, {400, 3000}};
    WebStreamHeader header;
    ASSERT_EQ(Parse(BuildWebStreamHeader(layout), header), WebStream::kHeaderComplete);

    // Levels are counted by archive bytes, the second number of each pair: 999 misses the first
    // bound of 1000 by one.
    EXPECT_EQ(CountCompleteWebStreamLevels(header, 999), 0u);
    EXPECT_EQ(CountCompleteWebStreamLevels(header, 1000), 1u);
    EXPECT_EQ(CountCompleteWebStreamLevels(header, 5000), 2u);
    // A complete level is exactly 1 whatever the byte ratio.
    EXPECT_EQ(GetProgressForLevel(header, 0, 1, 10), 1.0f);
    // Progress within a level uses the first number of the pair: 100 of 400 bytes is 0.25. The 800
    // below would give 2 and is held at 1.
    EXPECT_EQ(GetProgressForLevel(header, 1, 1, 100), 0.25f);
    EXPECT_EQ(GetProgressForLevel(header, 1, 1, 800), 1.0f);
    // Two levels are needed, so progress follows the second one: 200 / 400 = 0.5.
    EXPECT_EQ(GetWebStreamProgress(header, 1, 200), 0.5f);
    EXPECT_EQ(GetWebStreamProgress(WebStreamHeader(), 0, 200), 0.0f);

    WebStreamHeaderLayout noLevels;
    noLevels.levelsNeeded = 0;
    noLevels.levels.clear();
    WebStreamHeader empty;
    ASSERT_EQ(Parse(BuildWebStreamHeader(noLevels), empty), WebStream::kHeaderComplete);
    LogListenerCapture log;
    // With no level needed there is no level to measure, so the call logs a message and gives 0
    // instead of reading the empty table.
    EXPECT_EQ(GetWebStreamProgress(empty, 0, 0), 0.0f);
    EXPECT_TRUE(log.Contains("GetProgressForLevel level index is out of range"));
    EXPECT_EQ(GetProgressForLevel(header, 2, 2, 0), 0.0f);
}
