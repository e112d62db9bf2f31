#include "Runtime/Threads/CrossThreadStreamBuffer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Runs a function on an engine thread; joined by Join or the destructor.
class TestThread
{
public:
    template <typename Function> explicit TestThread(Function function) : m_Function(function)
    {
        m_Thread.Run(Entry, this);
    }
    ~TestThread() { Join(); }
    void Join()
    {
        if (!m_Joined)
            m_Thread.WaitForExit(false);
        m_Joined = true;
    }

private:
    static void* Entry(void* self)
    {
        static_cast<TestThread*>(self)->m_Function();
        return nullptr;
    }
    std::function<void()> m_Function;
    Thread m_Thread;
    bool m_Joined = false;
};

bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 20000 && !condition(); ++i)
        Thread::Sleep(0.001);
    return condition();
}

UInt8 PatternByte(UInt32 item, UInt32 offset)
{
    return UInt8(item * 131 + offset * 7 + (offset >> 8));
}

void FillPattern(void* destination, UInt32 item, UInt32 size)
{
    UInt8* bytes = static_cast<UInt8*>(destination);
    for (UInt32 i = 0; i < size; ++i)
        bytes[i] = PatternByte(item, i);
}

bool MatchesPattern(const void* source, UInt32 item, UInt32 size)
{
    const UInt8* bytes = static_cast<const UInt8*>(source);
    for (UInt32 i = 0; i < size; ++i)
    {
        if (bytes[i] != PatternByte(item, i))
            return false;
    }
    return true;
}

UInt64 Checksum(const UInt8* bytes, size_t size)
{
    UInt64 sum = 1469598103934665603ull; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        sum = (sum ^ bytes[i]) * 1099511628211ull;
    return sum;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Growable and read-only streams
// ---------------------------------------------------------------------------------------------------

TEST(CrossThreadStreamBufferTests, GrowableStreamGrowsByTheStepAndReadsBackThroughAView)
{
    CrossThreadStreamBuffer recorder;
    ASSERT_TRUE(recorder.Create(CrossThreadStreamBuffer::kModeGrowable, 0));
    EXPECT_EQ(recorder.GetBufferSize(), 0u);
    recorder.WriteValueType<UInt32>(77);
    EXPECT_EQ(recorder.GetBufferSize(), 8192u); // the first 4-byte reservation grows by the step
    EXPECT_EQ(recorder.GetAllocatedSize(), 4u);

    // Past the first block, and an item larger than the step grows by its own size.
    for (UInt32 i = 0; i < 3000; ++i)
        recorder.WriteValueType<UInt32>(i);
    void* big = recorder.GetWriteDataPointer(20000, 16);
    ASSERT_NE(big, nullptr);
    FillPattern(big, 1, 20000);
    recorder.WriteValueType<double>(2.5, 8);
    EXPECT_EQ(recorder.GetCurrentSize(), 12016u + 20000 + 8); // the big item starts at 12004 aligned to 16
    EXPECT_GE(recorder.GetBufferSize(), recorder.GetCurrentSize());

    CrossThreadStreamBuffer view;
    view.CreateReadOnly(recorder.GetBuffer(), recorder.GetCurrentSize());
    EXPECT_EQ(view.ReadValueType<UInt32>(), 77u);
    for (UInt32 i = 0; i < 3000; ++i)
        ASSERT_EQ(view.ReadValueType<UInt32>(), i);
    EXPECT_TRUE(MatchesPattern(view.GetReadDataPointer(20000, 16), 1, 20000));
    EXPECT_EQ(view.ReadValueType<double>(8), 2.5);

    LogListenerCapture log;
    EXPECT_EQ(view.GetReadDataPointer(1, 1), nullptr); // a view never reads past its bytes
    EXPECT_TRUE(log.Contains("read past the end of the stream"));

    // Recording again keeps the buffer.
    const UInt32 bufferSize = recorder.GetBufferSize();
    recorder.ResetGrowable();
    EXPECT_EQ(recorder.GetCurrentSize(), 0u);
    EXPECT_EQ(recorder.GetBufferSize(), bufferSize);
    recorder.WriteValueType<UInt32>(5);
    EXPECT_EQ(*reinterpret_cast<UInt32*>(recorder.GetBuffer()), 5u);

    recorder.Destroy();
    EXPECT_EQ(recorder.GetBuffer(), nullptr);
    EXPECT_EQ(recorder.GetBufferSize(), 0u);
    EXPECT_EQ(recorder.GetMode(), CrossThreadStreamBuffer::kModeReadOnly);
}

TEST(CrossThreadStreamBufferTests, GrowthCoversAnItemAlignedPastTheOldEnd)
{
    CrossThreadStreamBuffer recorder;
    ASSERT_TRUE(recorder.Create(CrossThreadStreamBuffer::kModeGrowable, 100));
    recorder.GetWriteDataPointer(100, 4);
    // Aligned to 16 the item starts at 112, 12 bytes past the end of the 100-byte buffer.
    UInt8* item = static_cast<UInt8*>(recorder.GetWriteDataPointer(10000, 16));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item - recorder.GetBuffer(), 112);
    EXPECT_GE(recorder.GetBufferSize(), 112u + 10000u);
    memset(item, 0xab, 10000); // AddressSanitizer sees any overrun
}

TEST(CrossThreadStreamBufferTests, ReadOnlyViewRefusesWritesAndKeepsItsBytes)
{
    const UInt32 words[3] = {10, 20, 30};
    CrossThreadStreamBuffer view;
    view.CreateReadOnly(words, sizeof(words));
    EXPECT_EQ(view.GetMode(), CrossThreadStreamBuffer::kModeReadOnly);
    EXPECT_EQ(view.GetAllocatedSize(), sizeof(words));

    LogListenerCapture log;
    EXPECT_EQ(view.GetWriteDataPointer(4, 4), nullptr);
    EXPECT_TRUE(log.Contains("a read-only stream cannot be written"));

    EXPECT_EQ(view.ReadValueType<UInt32>(), 10u);
    EXPECT_EQ(view.ReadValueType<UInt32>(), 20u);
    view.ResetPositions(); // reads again from the start
    EXPECT_EQ(view.ReadValueType<UInt32>(), 10u);
    view.Destroy(); // the view does not own, and so does not free, the bytes
    EXPECT_EQ(words[2], 30u);
}

TEST(CrossThreadStreamBufferTests, StreamingLayoutIsSizeThenChunksEachFollowedByTheMarker)
{
    CrossThreadStreamBuffer recorder;
    ASSERT_TRUE(recorder.Create(CrossThreadStreamBuffer::kModeGrowable, 0));
    EXPECT_TRUE(recorder.WriteStreamingData(nullptr, 0, 16, 8)); // only the size word
    EXPECT_EQ(recorder.GetCurrentSize(), 4u);

    UInt8 data[21];
    FillPattern(data, 3, sizeof(data));
    EXPECT_TRUE(recorder.WriteStreamingData(data, sizeof(data), 16, 8));
    // Size word at 4; chunks of 8, 8 and 5 bytes, each padded to 16, at 16, 48 and 80, each followed by
    // its marker.
    const UInt32 expectedWords[][2] = {{4, 21}, {32, 1234}, {64, 1234}, {96, 1234}};
    for (const auto& word : expectedWords)
        EXPECT_EQ(*reinterpret_cast<const UInt32*>(recorder.GetBuffer() + word[0]), word[1]) << word[0];
    EXPECT_EQ(recorder.GetCurrentSize(), 100u);

    CrossThreadStreamBuffer view;
    view.CreateReadOnly(recorder.GetBuffer(), recorder.GetCurrentSize());
    EXPECT_TRUE(view.ReadStreamingData(nullptr, 0, 16, 8));
    UInt8 copy[21] = {};
    EXPECT_TRUE(view.ReadStreamingData(copy, sizeof(copy), 16, 8));
    EXPECT_EQ(memcmp(copy, data, sizeof(data)), 0);
}

TEST(CrossThreadStreamBufferTests, CreateRefusesViewsAndBadStreamingArguments)
{
    LogListenerCapture log;
    CrossThreadStreamBuffer stream;
    EXPECT_FALSE(stream.Create(CrossThreadStreamBuffer::kModeReadOnly, 16));
    EXPECT_EQ(stream.GetBuffer(), nullptr);

    ASSERT_TRUE(stream.Create(CrossThreadStreamBuffer::kModeGrowable, 0));
    UInt8 data[8] = {};
    EXPECT_FALSE(stream.WriteStreamingData(data, sizeof(data), 4, 0)); // would never advance
    EXPECT_FALSE(stream.WriteStreamingData(nullptr, 8, 4, 4));
    EXPECT_EQ(stream.GetCurrentSize(), 0u); // nothing written, so both sides stay in step
    EXPECT_TRUE(log.Contains("streaming needs data and a chunk size above 0"));
}

// ---------------------------------------------------------------------------------------------------
// Threaded ring
// ---------------------------------------------------------------------------------------------------

TEST(CrossThreadStreamBufferTests, RingItemThatWouldPassTheEndWrapsAndWaitsForTheReader)
{
    CrossThreadStreamBuffer ring;
    ASSERT_TRUE(ring.Create(CrossThreadStreamBuffer::kModeThreaded, 64));
    std::atomic<bool> wrapped{false};
    UInt8* wrappedItem = nullptr;
    TestThread writer(
        [&]
        {
            FillPattern(ring.GetWriteDataPointer(40, 4), 0, 40);
            ring.PublishWritePosition();
            wrappedItem = static_cast<UInt8*>(ring.GetWriteDataPointer(32, 4));
            wrapped = true;
            FillPattern(wrappedItem, 1, 32);
            ring.PublishWritePosition();
        });

    // The reader mirrors the writer's items: 24 + 16 bytes make its 40.
    const UInt8* first = static_cast<const UInt8*>(ring.GetReadDataPointer(24, 4));
    EXPECT_EQ(first, ring.GetBuffer());
    EXPECT_TRUE(MatchesPattern(first, 0, 24));
    ring.PublishReadPosition();
    ASSERT_TRUE(WaitUntil([&] { return ring.IsWriterWaiting(); }));
    Thread::Sleep(0.01);
    EXPECT_FALSE(wrapped.load()) << "the writer overwrote bytes the reader has not given back";

    const UInt8* rest = static_cast<const UInt8*>(ring.GetReadDataPointer(16, 4));
    ASSERT_EQ(rest, first + 24);
    EXPECT_EQ(rest[15], PatternByte(0, 39));
    ring.PublishReadPosition(); // 40 >= 32: the wrapped item fits in front of the reader
    writer.Join();
    EXPECT_EQ(wrappedItem, ring.GetBuffer());
    EXPECT_GT(ring.GetWriteWaitTime(), 0.0);

    // The reader wraps at the same point and never reads the 24 unused bytes at the end.
    const UInt8* second = static_cast<const UInt8*>(ring.GetReadDataPointer(32, 4));
    EXPECT_EQ(second, ring.GetBuffer());
    EXPECT_TRUE(MatchesPattern(second, 1, 32));
    ring.PublishReadPosition();
}

TEST(CrossThreadStreamBufferTests, WrappedItemLongerThanTheLapBeforeItDoesNotHang)
{
    // After 20 bytes a 48-byte item wraps; the reader can publish at most 20 in the old lap, so the
    // writer goes on only because the reader, holding nothing, publishes its own wrap.
    CrossThreadStreamBuffer ring;
    ASSERT_TRUE(ring.Create(CrossThreadStreamBuffer::kModeThreaded, 64));
    TestThread writer(
        [&]
        {
            FillPattern(ring.GetWriteDataPointer(20, 4), 0, 20);
            ring.PublishWritePosition();
            FillPattern(ring.GetWriteDataPointer(48, 4), 1, 48);
            ring.PublishWritePosition();
        });
    EXPECT_TRUE(MatchesPattern(ring.GetReadDataPointer(20, 4), 0, 20));
    ring.PublishReadPosition();
    const void* wrapped = ring.GetReadDataPointer(48, 4);
    EXPECT_EQ(wrapped, ring.GetBuffer());
    EXPECT_TRUE(MatchesPattern(wrapped, 1, 48));
    ring.PublishReadPosition();
    writer.Join();
}

TEST(CrossThreadStreamBufferTests, ReaderWaitsForPublishedDataAndCountsItsWaitingTime)
{
    CrossThreadStreamBuffer ring;
    ASSERT_TRUE(ring.Create(CrossThreadStreamBuffer::kModeThreaded, 256));
    UInt32 value = 0;
    TestThread reader(
        [&]
        {
            value = ring.ReadValueType<UInt32>();
            ring.PublishReadPosition();
        });
    ASSERT_TRUE(WaitUntil([&] { return ring.IsReaderWaiting(); }));
    Thread::Sleep(0.02);
    // Written but not yet published: still invisible to the reader.
    ring.WriteValueType<UInt32>(99);
    Thread::Sleep(0.01);
    EXPECT_TRUE(ring.IsReaderWaiting());
    ring.PublishWritePosition();
    reader.Join();
    EXPECT_EQ(value, 99u);
    EXPECT_GE(ring.GetReadWaitTime(), 0.02);
    EXPECT_EQ(ring.GetWriteWaitTime(), 0.0);
}

TEST(CrossThreadStreamBufferTests, PublicationsRacingTheReaderFallingAsleepAreNeverLost)
{
    // The reader watches the ring for a while before it sleeps. The writer measures that while, then
    // publishes each value after a pause close to it, so that publications land just before, during and
    // just after the reader's move to its semaphore; a lost wake-up leaves a published value unread,
    // which the writer sees as a missing answer.
    using Clock = std::chrono::steady_clock;
    const UInt32 kRounds = 4000;
    CrossThreadStreamBuffer ring;
    ASSERT_TRUE(ring.Create(CrossThreadStreamBuffer::kModeThreaded, 256));
    std::atomic<UInt32> answered{0};
    UInt32 wrongValues = 0;
    TestThread reader(
        [&]
        {
            for (UInt32 round = 0; round < kRounds; ++round)
            {
                if (ring.ReadValueType<UInt32>() != round)
                    ++wrongValues;
                ring.PublishReadPosition();
                answered.store(round + 1, std::memory_order_release);
            }
        });
    auto waitForAnswer = [&](UInt32 round)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
        while (answered.load(std::memory_order_acquire) != round + 1)
            if (Clock::now() > deadline)
                return false;
        return true;
    };

    UInt32 lostRound = kRounds;
    Clock::duration watching{};
    UInt32 state = 7;
    for (UInt32 round = 0; round < kRounds && lostRound == kRounds; ++round)
    {
        const Clock::time_point answeredAt = Clock::now();
        if (round < 8)
        {
            // The first rounds measure how long the reader watches before it sleeps.
            while (!ring.IsReaderWaiting())
            {
            }
            watching = std::max(watching, Clock::now() - answeredAt);
        }
        else
        {
            state = state * 1664525u + 1013904223u;
            const Clock::duration pause =
                watching + std::chrono::nanoseconds(SInt32((state >> 8) % 4000) - 2000);
            while (Clock::now() - answeredAt < pause)
            {
            }
        }
        ring.WriteValueType<UInt32>(round);
        ring.PublishWritePosition();
        if (!waitForAnswer(round))
            lostRound = round;
    }
    EXPECT_EQ(lostRound, kRounds) << "the reader slept through a publication";
    // Let a reader that slept through one finish, so that the test ends either way: every publication
    // wakes a reader whose flag is up.
    for (UInt32 round = answered.load() + 1; round < kRounds; ++round)
    {
        ring.WriteValueType<UInt32>(round);
        ring.PublishWritePosition();
    }
    while (answered.load() != kRounds)
    {
        ring.PublishWritePosition();
        Thread::Sleep(0.001);
    }
    reader.Join();
    EXPECT_EQ(wrongValues, 0u);
}

TEST(CrossThreadStreamBufferTests, TwentyMegabytesPassThroughAnEightMegabyteRingInOneMegabyteChunks)
{
    const UInt32 kSize = 20u << 20;
    const UInt32 kChunk = 1u << 20;
    std::vector<UInt8> source(kSize);
    UInt32 state = 12345;
    for (UInt8& byte : source)
    {
        state = state * 1664525u + 1013904223u;
        byte = UInt8(state >> 24);
    }
    std::vector<UInt8> destination(kSize, 0);

    CrossThreadStreamBuffer ring;
    ASSERT_TRUE(ring.Create(CrossThreadStreamBuffer::kModeThreaded, 8u << 20));
    bool written = false;
    TestThread writer(
        [&]
        {
            written = ring.WriteStreamingData(source.data(), kSize, 16, kChunk);
            ring.WriteValueType<UInt32>(0xfeedu); // what follows the block arrives intact too
            ring.PublishWritePosition();
        });
    bool read = false;
    UInt32 trailer = 0;
    TestThread reader(
        [&]
        {
            read = ring.ReadStreamingData(destination.data(), kSize, 16, kChunk);
            trailer = ring.ReadValueType<UInt32>();
            ring.PublishReadPosition();
        });
    writer.Join();
    reader.Join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(read);
    EXPECT_EQ(trailer, 0xfeedu);
    EXPECT_EQ(Checksum(destination.data(), kSize), Checksum(source.data(), kSize));
}

TEST(CrossThreadStreamBufferTests, RandomItemsThroughASmallRingArriveIntact)
{
    // Both sides derive the same item sequence from the same seed, as the protocol requires.
    struct ItemSequence
    {
        UInt32 state = 99;
        UInt32 Next()
        {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        }
    };
    const UInt32 kRingSize = 256;
    const UInt32 kItems = 20000;
    const UInt32 alignments[] = {1, 4, 8, 16};

    // A writer in batches larger than the ring publishes only when it waits for room; that must be
    // enough, since the reader then has everything it needs to make room.
    for (UInt32 batchSize : {0u, 100u, kRingSize * 2})
    {
        SCOPED_TRACE(batchSize);
        CrossThreadStreamBuffer ring;
        ASSERT_TRUE(ring.Create(CrossThreadStreamBuffer::kModeThreaded, kRingSize));
        TestThread writer(
            [&]
            {
                ItemSequence sequence;
                for (UInt32 item = 0; item < kItems; ++item)
                {
                    const UInt32 size = sequence.Next() % (kRingSize + 1); // up to the whole ring
                    const UInt32 alignment = alignments[sequence.Next() % 4];
                    FillPattern(ring.GetWriteDataPointer(size, alignment), item, size);
                    ring.PublishWritePositionInBatches(batchSize);
                }
                ring.PublishWritePosition();
            });
        ItemSequence sequence;
        UInt32 mismatches = 0;
        for (UInt32 item = 0; item < kItems; ++item)
        {
            const UInt32 size = sequence.Next() % (kRingSize + 1);
            const UInt32 alignment = alignments[sequence.Next() % 4];
            const void* data = ring.GetReadDataPointer(size, alignment);
            if (data == nullptr || !MatchesPattern(data, item, size) ||
                (reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(ring.GetBuffer())) %
                        alignment !=
                    0)
                ++mismatches;
            ring.PublishReadPosition();
        }
        writer.Join();
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(CrossThreadStreamBufferTests, ReservationLargerThanTheRingIsAnErrorNotAHang)
{
    CrossThreadStreamBuffer ring;
    ASSERT_TRUE(ring.Create(CrossThreadStreamBuffer::kModeThreaded, 64));
    LogListenerCapture log;
    EXPECT_EQ(ring.GetWriteDataPointer(65, 4), nullptr);
    EXPECT_EQ(ring.GetReadDataPointer(65, 4), nullptr);
    EXPECT_TRUE(log.Contains("65 bytes can never fit in a ring of 64 bytes"));

    // A streamed block whose chunks cannot fit is refused whole by both sides alike.
    UInt8 data[200] = {};
    EXPECT_FALSE(ring.WriteStreamingData(data, sizeof(data), 4, 100));
    EXPECT_FALSE(ring.ReadStreamingData(nullptr, sizeof(data), 4, 100));

    // The ring still works.
    ring.WriteValueType<UInt32>(8);
    ring.PublishWritePosition();
    EXPECT_EQ(ring.ReadValueType<UInt32>(), 8u);
}
