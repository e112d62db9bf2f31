// Reading and writing a loaded clip's samples as floats: the conversion of every sample format, the
// clamps to the clip's length with their warnings, a range that wraps to the start, and refusals.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <vector>

namespace
{
// Round-trips samples through GetData and SetData on real clips built from WAV bytes in memory.
// The fixture owns one clip object, and LoadClip initialises that same object anew on each call,
// so references from earlier calls name the clip that was loaded last. Tests fill their read
// buffers with 9.0, a value that no stored sample has, to tell elements that were written from
// those left alone. The sample values are mostly binary fractions, which lets the tests compare
// floats for equality.
class AudioClipSampleDataTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The manager is started before the clip exists, since loading sound data needs a running
        // audio system.
        StartManager();
        m_Object = Object::Produce(ClassID(AudioClip));
    }
    void TearDown() override
    {
        // The clip goes first, while the audio system that its sound belongs to is still up.
        DeleteObjectInternal(m_Object);
        AudioTest::TearDown();
    }

    // A mono clip of `samples` stored in PCM of `bits`, or float for tag 3.
    AudioClip& LoadClip(const std::vector<float>& samples, int bits, int tag = 1,
                        int streamMode = AudioClip::kDecompressOnLoad)
    {
        const std::vector<uint8_t> wav = AudioKitTest::MakeWav(samples, 1, 48000, bits, tag);
        AudioClip& clip = static_cast<AudioClip&>(*m_Object);
        EXPECT_TRUE(clip.InitWithData(
            wav.data(), wav.size(), false, false, streamMode,
            streamMode == AudioClip::kDecompressOnLoad ? 0 : AudioKit::kSoundTypeOggVorbis, 0));
        return clip;
    }

    Object* m_Object = nullptr;
};

std::vector<float> Ramp(size_t count)
{
    std::vector<float> values(count);
    // Steps of 1/128 are exact in 16-bit samples, 256 units each, so a ramp survives the trip
    // unchanged. Counts up to 128 stay below 1.0 and don't saturate; the longest used here, 100,
    // ends at 99/128.
    for (size_t i = 0; i < count; ++i)
        values[i] = float(i) / 128.0f;
    return values;
}
} // namespace

TEST_F(AudioClipSampleDataTest, EveryFormatConvertsExactlyBothWays)
{
    struct Case
    {
        int bits, tag, format;
        float readSign; // 32-bit integer samples read (and are written) negated
    };
    const Case cases[] = {
        {8, 1, AudioKit::kFormatPCM8, 1.0f},      {16, 1, AudioKit::kFormatPCM16, 1.0f},
        {24, 1, AudioKit::kFormatPCM24, 1.0f},    {32, 1, AudioKit::kFormatPCM32, -1.0f},
        {32, 3, AudioKit::kFormatPCMFloat, 1.0f},
    };
    // Each value is a multiple of 1/128, so even the 8-bit format holds it exactly.
    const std::vector<float> stored = {0.5f, -0.25f, -1.0f, 0.75f};
    const std::vector<float> written = {0.25f, -0.5f, 0.125f, -0.75f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, tag " << c.tag);
        AudioClip& clip = LoadClip(stored, c.bits, c.tag);
        ASSERT_EQ(clip.GetFormat(), c.format);
        std::vector<float> read(4, 9.0f);
        clip.GetData(read.data(), 4, 0);
        // For 32-bit integers the stored 0.5 is expected back as -0.5, and -1.0 as 1.0.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(read[i], stored[i] * c.readSign) << i;

        clip.SetData(written.data(), 4, 0);
        clip.GetData(read.data(), 4, 0);
        // No sign is applied here: the write negates and the read negates again, so 0.25 comes
        // back as 0.25 in the 32-bit integer case too.
        EXPECT_EQ(read, written);
    }
}

TEST_F(AudioClipSampleDataTest, OutOfRangeValuesSaturateIntegerSamples)
{
    AudioClip& clip = LoadClip(std::vector<float>(3, 0.0f), 16);
    // 16-bit samples run from -32768 to 32767, so 1.0, which would be 32768, lands one step lower.
    // -2.0 stops at -32768, read as -1.0, and 40000.0 must stop at the top instead of wrapping
    // round.
    const float loud[] = {1.0f, -2.0f, 40000.0f};
    clip.SetData(loud, 3, 0);
    float read[3] = {};
    clip.GetData(read, 3, 0);
    EXPECT_EQ(read[0], 32767.0f / 32768.0f);
    EXPECT_EQ(read[1], -1.0f);
    EXPECT_EQ(read[2], 32767.0f / 32768.0f);
}

TEST_F(AudioClipSampleDataTest, LongerArraysAreCutToTheClipWithAWarning)
{
    AudioClip& clip = LoadClip(std::vector<float>(60, 0.0f), 16);
    clip.SetName("short");
    const std::vector<float> ramp = Ramp(100);
    ScopedLogCatcher log;
    clip.SetData(ramp.data(), 100, 0);
    // The two warnings count different things: the write reports the 40 samples that were dropped
    // (100 - 60), the read below reports the 60 that were delivered.
    EXPECT_TRUE(log.Contains("Data too long to fit the audioclip: short. 40 sample(s) discarded"));

    std::vector<float> read(100, 9.0f);
    clip.GetData(read.data(), 100, 0);
    EXPECT_TRUE(log.Contains("Data longer than the AudioClip: short. 60 sample(s) copied"));
    EXPECT_EQ(std::vector<float>(read.begin(), read.begin() + 60),
              std::vector<float>(ramp.begin(), ramp.begin() + 60));
    // The first element past the clip's length keeps its fill value, so the read stopped at 60.
    EXPECT_EQ(read[60], 9.0f);
}

TEST_F(AudioClipSampleDataTest, ARangePastTheEndWrapsToTheStart)
{
    AudioClip& clip = LoadClip(std::vector<float>(60, 0.0f), 16);
    const std::vector<float> ramp = Ramp(20);
    // Ten samples fit at 50 to 59 and the other ten continue at 0 to 9.
    clip.SetData(ramp.data(), 20, 50);
    std::vector<float> all(60, 9.0f);
    clip.GetData(all.data(), 60, 0);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(all[50 + i], ramp[i]) << i;
        EXPECT_EQ(all[i], ramp[10 + i]) << i;
    }
    // The sample just after the wrapped part is still silent, so the write ended where it should.
    EXPECT_EQ(all[10], 0.0f);

    // Reading the same range wraps in the same way and returns the ramp in its original order.
    std::vector<float> read(20, 9.0f);
    clip.GetData(read.data(), 20, 50);
    EXPECT_EQ(read, ramp);
}

TEST_F(AudioClipSampleDataTest, OffsetsOutsideTheClipAndStreamsAreRefused)
{
    AudioClip& clip = LoadClip(std::vector<float>(60, 0.25f), 16);
    clip.SetName("tone");
    const float value = 0.5f;
    {
        ScopedLogCatcher log;
        // Valid offsets are 0 to 59, so 60 is the first one refused; it does not wrap to the
        // start.
        clip.SetData(&value, 1, 60);
        EXPECT_TRUE(log.Contains("Sample offset 60 is outside the AudioClip tone of 60 samples"));
        float read = 9.0f;
        // This offset is too large for a signed 32-bit integer, and the message must still show it
        // as a positive number.
        clip.GetData(&read, 1, 4000000000u);
        EXPECT_TRUE(log.Contains("Sample offset 4000000000 is outside the AudioClip tone of 60 samples"));
        EXPECT_EQ(read, 9.0f);
    }
    // The refused write must have left every sample at 0.25.
    std::vector<float> all(60, 9.0f);
    clip.GetData(all.data(), 60, 0);
    EXPECT_EQ(all, std::vector<float>(60, 0.25f));

    // Reloads the fixture's object in a compressed mode, for which both directions are refused and
    // the caller's buffer stays as it was.
    AudioClip& streamed = LoadClip(std::vector<float>(60, 0.25f), 16, 1, AudioClip::kCompressedInMemory);
    ScopedLogCatcher log;
    streamed.SetData(&value, 1, 0);
    EXPECT_TRUE(log.Contains("Cannot set data on streamed sample"));
    float read = 9.0f;
    streamed.GetData(&read, 1, 0);
    EXPECT_TRUE(log.Contains("Cannot get data from streamed sample"));
    EXPECT_EQ(read, 9.0f);
}
