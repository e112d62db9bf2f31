// Clips whose samples a script supplies: the clip's PCM callbacks read through the installed script
// feed, here a stand-in that writes a 1 kHz sine and counts its calls.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipScriptFeed.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
std::atomic<unsigned> s_FedSamples{0};

float FeedSineSample(unsigned index)
{
    return 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * float(index) / 48000.0f);
}

// Mono: each call goes on where the last one stopped.
void FeedSine(AudioClip&, float* samples, unsigned count)
{
    const unsigned first = s_FedSamples.fetch_add(count);
    for (unsigned i = 0; i < count; ++i)
        samples[i] = FeedSineSample(first + i);
}

const AudioClipScriptFeed kSineFeed = {FeedSine, nullptr};

class AudioClipScriptFeedTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        StartManager();
        s_FedSamples = 0;
        SetAudioClipScriptFeed(&kSineFeed);
    }
    void TearDown() override
    {
        SetAudioClipScriptFeed(nullptr);
        AudioTest::TearDown();
    }
};
} // namespace

TEST_F(AudioClipScriptFeedTest, AScriptFedSampleIsReadWholeFromTheFeed)
{
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    ASSERT_TRUE(clip.CreateUserSound("Sine", 4800, 1, 48000, false, false));
    ASSERT_NE(clip.GetSound(), nullptr);
    EXPECT_TRUE(clip.IsScriptFed());
    EXPECT_STREQ(clip.GetName(), "Sine");
    EXPECT_EQ(clip.GetFormat(), int(AudioKit::kFormatPCMFloat));
    EXPECT_EQ(clip.GetBitsPerSample(), 32);
    EXPECT_EQ(clip.GetSampleCount(), 4800u);
    EXPECT_EQ(s_FedSamples.load(), 4800u);
    std::vector<float> samples(4800);
    clip.GetData(samples.data(), 4800, 0);
    for (unsigned i : {0u, 12u, 1000u, 4799u})
        EXPECT_FLOAT_EQ(samples[i], FeedSineSample(i)) << i;
    bool paused = false;
    EXPECT_EQ(clip.CreateChannel().getPaused(&paused), AudioKit::kResultOK);
}

TEST_F(AudioClipScriptFeedTest, AScriptFedStreamIsReadAsItPlays)
{
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    ASSERT_TRUE(clip.CreateUserSound("Stream", 4800, 2, 48000, true, true));
    ASSERT_NE(clip.GetSound(), nullptr);
    unsigned mode = 0;
    ASSERT_EQ(clip.GetSound()->getMode(&mode), AudioKit::kResultOK);
    EXPECT_NE(mode & AudioKit::kModeCreateStream, 0u);
    EXPECT_NE(mode & AudioKit::kMode3D, 0u);
    EXPECT_TRUE(SoundIsSetNotToLoop(clip.GetSound()));
    // The kit's stream thread reads the two channels' 9600 floats.
    for (int wait = 0; wait < 200 && s_FedSamples.load() < 9600u; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(s_FedSamples.load(), 9600u);
    ScopedLogCatcher log;
    std::vector<float> samples(10);
    clip.GetData(samples.data(), 5, 0);
    EXPECT_TRUE(log.Contains("Cannot get data from streamed sample"));
}

// A length whose bytes do not fit the kit's 32-bit length is refused by the kit, logged, and leaves the
// clip without a sound.
TEST_F(AudioClipScriptFeedTest, AnOversizedScriptFedClipIsRefused)
{
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    ScopedLogCatcher log;
    EXPECT_TRUE(clip.CreateUserSound("Huge", 0x40000000u, 8, 48000, false, false));
    EXPECT_EQ(clip.GetSound(), nullptr);
    EXPECT_TRUE(log.Contains("cannot create the sound"));
    EXPECT_EQ(s_FedSamples.load(), 0u);
    EXPECT_EQ(Manager().GetLastError(), int(AudioKit::kResultInvalidParam));
}
