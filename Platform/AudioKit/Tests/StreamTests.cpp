// Sounds that load after they are created: through file callbacks (at once when the bytes are all
// there, on a loader thread as a stream while they arrive) and user-created streams whose reader
// callback runs on the loader thread.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <chrono>
#include <mutex>
#include <thread>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// Bytes arriving over time, served through the file callbacks: "not ready" until the next bytes
// arrive, end of file once all have.
struct ArrivingFile
{
    // Held by the test thread in Arrive and by the file callbacks, which a stream calls from the
    // loader thread. It covers m_Received and both counters; the tests fill m_Bytes before they
    // create a sound.
    std::mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
    // How much of m_Bytes may be served so far. It grows through Arrive and cannot pass
    // m_Bytes.size().
    size_t m_Received = 0;
    int m_Opens = 0;
    int m_Closes = 0;

    // Clamps at the full size, so a test may round its pieces up without working out the last one.
    void Arrive(size_t count)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Received = std::min(m_Bytes.size(), m_Received + count);
    }
};

// One open of the file: ArrivingOpen allocates it and ArrivingClose deletes it. m_Position never
// passes the file's m_Received, which ArrivingRead relies on for its subtraction.
struct ArrivingCursor
{
    ArrivingFile* m_File;
    size_t m_Position;
};

// Refuses to open until at least one byte has arrived, then reports the full final size rather
// than what is there so far. The name is ignored; the file comes from userData.
Result ArrivingOpen(const char*, unsigned* size, void** handle, void* userData)
{
    ArrivingFile* file = static_cast<ArrivingFile*>(userData);
    if (file == nullptr)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(file->m_Lock);
    if (file->m_Received == 0)
        return kResultNotReady;
    // Refused attempts return before this, so m_Opens counts successful opens only, however often
    // the loader tries.
    ++file->m_Opens;
    *size = unsigned(file->m_Bytes.size());
    *handle = new ArrivingCursor{file, 0};
    return kResultOK;
}

Result ArrivingClose(void* handle, void*)
{
    ArrivingCursor* cursor = static_cast<ArrivingCursor*>(handle);
    {
        // The file is reached through the cursor, so the count has to be taken before the cursor
        // is deleted.
        std::lock_guard<std::mutex> lock(cursor->m_File->m_Lock);
        ++cursor->m_File->m_Closes;
    }
    delete cursor;
    return kResultOK;
}

// Hands over what has arrived beyond the cursor, up to the size asked for. With 100 bytes
// received, a first request for 4096 gets 100 and "OK", and the next gets 0 and "not ready".
Result ArrivingRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    ArrivingCursor& cursor = *static_cast<ArrivingCursor*>(handle);
    ArrivingFile& file = *cursor.m_File;
    std::lock_guard<std::mutex> lock(file.m_Lock);
    const size_t count = std::min<size_t>(size, file.m_Received - cursor.m_Position);
    std::memcpy(buffer, file.m_Bytes.data() + cursor.m_Position, count);
    cursor.m_Position += count;
    *bytesRead = unsigned(count);
    // Tested before the empty case: a finished file also yields no bytes, and would otherwise
    // answer "not ready" for ever. End of file can come together with the last bytes, so bytesRead
    // still counts.
    if (cursor.m_Position == file.m_Bytes.size())
        return kResultFileEOF;
    return count == 0 ? kResultNotReady : kResultOK;
}

// The returned info points at the file instead of copying it, so the file has to outlive the use
// of its callbacks.
CreateSoundExInfo ArrivingInfo(ArrivingFile& file)
{
    CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.userData = &file;
    info.fileUserOpen = ArrivingOpen;
    info.fileUserClose = ArrivingClose;
    info.fileUserRead = ArrivingRead;
    return info;
}

const char* const kArrivingName = "download";

// Waits up to five seconds for the sound to finish loading (lock stops answering "not ready").
bool WaitUntilLoaded(Sound* sound)
{
    for (int i = 0; i < 1000; ++i)
    {
        void *first = nullptr, *second = nullptr;
        unsigned firstLength = 0, secondLength = 0;
        // Four bytes at offset 0 are enough to ask: the answer matters here, not the samples.
        const Result result = sound->lock(0, 4, &first, &second, &firstLength, &secondLength);
        // A failed load ends the wait at once, so false means either a failure or a timeout.
        if (result != kResultNotReady)
            return result == kResultOK;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
} // namespace

TEST(AudioKitStreamTests, SampleReadsAllBytesAtOnce)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    ArrivingFile file;
    file.m_Bytes = MakeWav(Sine(1000, 0.5), 1, kRate, 16);
    const CreateSoundExInfo info = ArrivingInfo(file);
    Sound* sound = nullptr;
    {
        LogListenerCapture log;
        // A sample needs its whole file during createSound. Nothing has arrived, so the "not
        // ready" of ArrivingOpen comes back as the result instead of leaving a sound that loads
        // later.
        EXPECT_EQ(kit->createSound(kArrivingName, kModeCreateSample, &info, &sound), kResultNotReady);
        EXPECT_TRUE(log.Contains("did not open"));
    }
    file.Arrive(file.m_Bytes.size());
    ASSERT_EQ(kit->createSound(kArrivingName, kModeCreateSample, &info, &sound), kResultOK);
    // The refused first attempt opened nothing, so the single close belongs to the second one, and
    // it has happened by the time createSound returns.
    EXPECT_EQ(file.m_Closes, 1);
    Channel channel;
    kit->playSound(sound, false, &channel);
    const std::vector<float> out = kit.Render(kRate);
    EXPECT_NEAR(PeakFrequency(out, 0, 4800, 9600), 1000.0, 1.0);
    // The tone has to be over after half a second; the extra frame keeps the check clear of the
    // boundary.
    EXPECT_EQ(Rms(out, 0, kRate / 2 + 1, kRate), 0.0);
}

TEST(AudioKitStreamTests, StreamWaitsForItsBytesThenPlaysFromItsStart)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    ArrivingFile file;
    file.m_Bytes = MakeWav(std::vector<float>(4800, 0.5f), 1, kRate, 16);
    const CreateSoundExInfo info = ArrivingInfo(file);
    Sound* sound = nullptr;
    // Unlike a sample, a stream is created successfully before its first byte is there.
    ASSERT_EQ(kit->createSound(kArrivingName, kModeCreateStream, &info, &sound), kResultOK);
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    EXPECT_EQ(Rms(kit.Render(4800), 0, 0, 4800), 0.0) << "nothing has arrived";
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), kResultOK);
    EXPECT_TRUE(playing) << "the channel waits for its stream";

    for (int piece = 0; piece < 4; ++piece)
    {
        // Rounded up so that four pieces cover any size: 10 bytes would arrive as 3, 6, 9 and then
        // 10, where Arrive clamps.
        file.Arrive(file.m_Bytes.size() / 4 + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WaitUntilLoaded(sound));
    const std::vector<float> out = kit.Render(9600);
    // The 4800 silent frames rendered earlier must not have moved the channel's position.
    EXPECT_NEAR(out[0], 0.5f, 1e-4f) << "it plays from its first sample";
    // The output interleaves two channels, so this is the left sample of frame 4799, the last one
    // of the sound.
    EXPECT_NEAR(out[4799 * 2], 0.5f, 1e-4f);
    EXPECT_EQ(Rms(out, 0, 4800, 9600), 0.0);
    unsigned frames = 0;
    sound->getLength(&frames, kTimeUnitPCM);
    EXPECT_EQ(frames, 4800u);
    // Running out of bytes midway must make the loader read again through the same handle, not
    // reopen the file.
    EXPECT_EQ(file.m_Opens, 1);
    EXPECT_EQ(file.m_Closes, 1);
}

TEST(AudioKitStreamTests, StreamThatNeverArrivesIsReleasedAtOnce)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    ArrivingFile file;
    file.m_Bytes = MakeWav(std::vector<float>(4800, 0.5f), 1, kRate, 16);
    // Enough for ArrivingOpen to succeed, after which the reads run dry and the loader is left
    // waiting.
    file.Arrive(100);
    const CreateSoundExInfo info = ArrivingInfo(file);
    Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound(kArrivingName, kModeCreateStream, &info, &sound), kResultOK);
    // Gives the loader time to open the file; without an open there would be no close to count
    // below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sound->release(), kResultOK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Checked straight after release, so the file has to be closed before release returns.
    EXPECT_EQ(file.m_Closes, 1);
}

TEST(AudioKitStreamTests, DamagedStreamIsLoggedAndItsChannelEnds)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    ArrivingFile file;
    file.m_Bytes = MakeWav(std::vector<float>(4800, 0.5f), 1, kRate, 16);
    // The sizes in the header still describe the whole sound. Every remaining byte is delivered,
    // so the load ends with a decoding error rather than a wait.
    file.m_Bytes.resize(file.m_Bytes.size() / 2); // cut
    file.Arrive(file.m_Bytes.size());
    const CreateSoundExInfo info = ArrivingInfo(file);
    // Capturing starts before the stream exists, since the loader thread may log the error at any
    // time after that.
    LogListenerCapture log;
    Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound(kArrivingName, kModeCreateStream, &info, &sound), kResultOK);
    Channel channel;
    kit->playSound(sound, false, &channel);
    EXPECT_FALSE(WaitUntilLoaded(sound));
    // Gives the mixer a block in which to end the channel whose stream failed.
    kit.Render(64);
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), kResultOK);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(log.Contains("runs past the end"));
}

namespace
{
// These statics outlive a test, so a test using ConstantReader sets the counter and the failure
// switch first.
std::atomic<int> s_ReaderCalls{0};
std::thread::id s_ReaderThread;
std::atomic<bool> s_ReaderFails{false};

// Fills the piece with the float that the sound's user data points at. The length is in bytes,
// hence the division by 4. The failure switch changes the answer only, after the data is written.
Result ConstantReader(Sound* sound, void* data, unsigned length)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    s_ReaderThread = std::this_thread::get_id();
    ++s_ReaderCalls;
    for (unsigned i = 0; i < length / 4; ++i)
        static_cast<float*>(data)[i] = *static_cast<float*>(userData);
    return s_ReaderFails.load() ? kResultFileBad : kResultOK;
}
} // namespace

TEST(AudioKitStreamTests, UserStreamIsReadOnTheLoaderThread)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    float level = 0.375f;
    CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    // The length is in bytes: 48000 mono float samples.
    info.length = 48000 * 4;
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    info.format = kFormatPCMFloat;
    info.pcmReadCallback = ConstantReader;
    info.userData = &level;
    s_ReaderCalls = 0;
    s_ReaderFails = false;
    Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound("reader", kModeOpenUser | kModeCreateStream, &info, &sound), kResultOK);
    ASSERT_TRUE(WaitUntilLoaded(sound));
    EXPECT_NE(s_ReaderThread, std::this_thread::get_id());
    // 192000 / 16384 is 11.7, so eleven full pieces (180224 bytes) and one for the remaining
    // 11776. All of them are read before anything plays.
    EXPECT_EQ(s_ReaderCalls.load(), 12) << "16384-byte pieces of 192000 bytes";
    Channel channel;
    kit->playSound(sound, false, &channel);
    EXPECT_NEAR(kit.Render(64)[30], 0.375f, 1e-6f);

    // A reader that fails: logged, and the stream plays nothing.
    s_ReaderFails = true;
    LogListenerCapture log;
    ASSERT_EQ(kit->createSound("reader", kModeOpenUser | kModeCreateStream, &info, &sound), kResultOK);
    EXPECT_FALSE(WaitUntilLoaded(sound));
    EXPECT_TRUE(log.Contains("the reader callback failed"));
    // Starts at 1 so that the zero below must have been written by getLength.
    unsigned frames = 1;
    sound->getLength(&frames, kTimeUnitPCM);
    EXPECT_EQ(frames, 0u);
}

namespace
{
// Samples a test hands to a live stream; its reader answers "not ready" until a whole piece is there.
struct LiveFeed
{
    // Push and Drained run on the test thread while LiveFeedReader takes samples out from the
    // stream's side.
    std::mutex m_Lock;
    std::vector<float> m_Queued;
    void Push(float value, size_t count)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Queued.insert(m_Queued.end(), count, value);
    }
    // An empty queue means that the reader has taken everything, not that it has been played.
    bool Drained()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Queued.empty();
    }
};

Result LiveFeedReader(Sound* sound, void* data, unsigned length)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    LiveFeed& feed = *static_cast<LiveFeed*>(userData);
    std::lock_guard<std::mutex> lock(feed.m_Lock);
    const size_t count = length / sizeof(float);
    // All or nothing: a shorter queue stays untouched, so no partial piece reaches the stream.
    // With pieces of 256 samples, 255 queued ones still answer "not ready".
    if (feed.m_Queued.size() < count)
        return kResultNotReady;
    std::memcpy(data, feed.m_Queued.data(), length);
    feed.m_Queued.erase(feed.m_Queued.begin(), feed.m_Queued.begin() + long(count));
    return kResultOK;
}

// Polls for about two seconds at most, then asks once more so that the last sleep counts too.
bool WaitUntilDrained(LiveFeed& feed)
{
    for (int i = 0; i < 1000 && !feed.Drained(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return feed.Drained();
}
} // namespace

TEST(AudioKitStreamTests, LiveStreamPlaysWhatItsReaderHasAndWaitsSilentlyForMore)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    LiveFeed feed;
    CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = 0xFFFFFFFFu; // unknown: as long as the reader gives
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    info.format = kFormatPCMFloat;
    // Makes a piece 256 frames, the unit in which the pushes below are counted.
    info.decodeBufferSize = 256;
    info.pcmReadCallback = LiveFeedReader;
    info.userData = &feed;
    Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound(nullptr, kModeOpenUser | kModeCreateStream | kModeLoopNormal, &info, &sound),
              kResultOK);
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    EXPECT_EQ(kit.Render(128)[100], 0.0f) << "nothing read yet";

    // The ring takes four pieces; the fifth waits until the channel has played one.
    feed.Push(0.25f, 256 * 4);
    ASSERT_TRUE(WaitUntilDrained(feed));
    feed.Push(-0.5f, 256);
    // Plays two of the four pieces in the ring, which makes room for the fifth; the wait below
    // sees the reader take it.
    std::vector<float> mix = kit.Render(512);
    EXPECT_NEAR(mix[2 * 10], 0.25f, 1e-6f);
    EXPECT_NEAR(mix[2 * 500], 0.25f, 1e-6f);
    ASSERT_TRUE(WaitUntilDrained(feed));
    // Two pieces of 0.25 are left, so frames 0 to 511 hold them, 512 to 767 hold the fifth piece,
    // and silence starts at 768.
    mix = kit.Render(1024);
    EXPECT_NEAR(mix[2 * 10], 0.25f, 1e-6f);
    EXPECT_NEAR(mix[2 * 600], -0.5f, 1e-6f) << "the fifth piece follows the fourth";
    EXPECT_EQ(mix[2 * 1000], 0.0f) << "past what the reader gave: silence";
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), kResultOK);
    EXPECT_TRUE(playing) << "a live stream waits for more";
    // Released before the feed is used again, as the next stream reads from the same queue.
    sound->release();

    // A declared length ends a channel that does not loop.
    info.length = 300 * sizeof(float);
    ASSERT_EQ(kit->createSound(nullptr, kModeOpenUser | kModeCreateStream | kModeLoopOff, &info, &sound),
              kResultOK);
    // The reader is asked for whole pieces even though 300 frames end inside the second one: the
    // queue drains only if all 512 samples are taken.
    feed.Push(0.125f, 256 * 2);
    ASSERT_TRUE(WaitUntilDrained(feed));
    ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    unsigned frames = 0;
    EXPECT_EQ(sound->getLength(&frames, kTimeUnitPCM), kResultOK);
    EXPECT_EQ(frames, 300u);
    mix = kit.Render(512);
    EXPECT_NEAR(mix[2 * 290], 0.125f, 1e-6f);
    // The feed supplied 0.125 up to frame 511, so silence here comes from the declared length and
    // not from a lack of data.
    EXPECT_EQ(mix[2 * 310], 0.0f);
    playing = true;
    channel.isPlaying(&playing);
    EXPECT_FALSE(playing) << "the channel ended";
    sound->release();
}
