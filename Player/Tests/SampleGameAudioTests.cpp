// The sample game's sound as the player loop plays it: the tone source plays on awake, heard by the
// listener on the camera at the level its distance gives, and level 1's radio plays on after the output
// rate and the DSP buffer change. The kit is forced onto OpenAL Soft's loopback device, so the test renders
// the mix itself, a frame's worth after each frame of the real loop.

#include "Platform/AudioKit/RecordingAudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Player/PlayerLoop.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioRestartSteps.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
const unsigned kFramesPerLoop = AudioKitTest::kRate / 50;
const int kLoops = 10;
// The tone the build makes: 1 kHz sine at half level, half a second long.
const double kToneAmplitude = 0.5;
const double kToneFrequency = 1000.0;

Vector3f PositionOf(const char* gameObjectName)
{
    GameObject* gameObject = FindGameObject(gameObjectName);
    EXPECT_NE(gameObject, nullptr) << gameObjectName;
    return gameObject != nullptr ? gameObject->GetComponent<Transform>().GetPosition() : Vector3f::zero;
}

void TheToneIsHeardAtItsDistancesLevel()
{
    AudioKit::System* system = GetAudioManager().GetSystem();
    ASSERT_NE(system, nullptr);
    std::vector<float> mix;
    for (int loop = 0; loop < kLoops; ++loop)
    {
        ASSERT_TRUE(PlayerLoop(true));
        std::vector<float> block(size_t(kFramesPerLoop) * 2);
        ASSERT_EQ(system->renderLoopback(block.data(), kFramesPerLoop), AudioKit::kResultOK);
        mix.insert(mix.end(), block.begin(), block.end());
    }

    // Logarithmic rolloff from a minimum distance of 1: the gain is 1 / distance. The source is straight
    // ahead of the listener, so both sides carry it at that gain.
    const float distance = Magnitude(PositionOf("Tone") - PositionOf("Main Camera"));
    ASSERT_GT(distance, 1.0f);
    const size_t start = AudioKitTest::FirstSoundingFrame(mix);
    const size_t window = kFramesPerLoop * 4;
    ASSERT_LE(start + window, mix.size() / 2) << "the tone did not start within the first frames";
    const double expectedRms = kToneAmplitude / distance / std::sqrt(2.0);
    for (int channel = 0; channel < 2; ++channel)
    {
        const double rms = AudioKitTest::Rms(mix, channel, start + kFramesPerLoop / 4, start + window);
        EXPECT_NEAR(AudioKitTest::Decibels(rms / expectedRms), 0.0, 0.5) << "channel " << channel;
        EXPECT_NEAR(AudioKitTest::PeakFrequency(mix, channel, start, kFramesPerLoop), kToneFrequency, 2.0);
    }
}

// The mix of `loops` frames of the player loop, at the output rate.
std::vector<float> PlayFrames(int loops)
{
    AudioKit::System* system = GetAudioManager().GetSystem();
    std::vector<float> mix;
    const unsigned frames = unsigned(GetAudioManager().GetOutputSampleRate()) / 50;
    for (int loop = 0; loop < loops && system != nullptr; ++loop)
    {
        EXPECT_TRUE(PlayerLoop(true));
        std::vector<float> block(size_t(frames) * 2);
        EXPECT_EQ(system->renderLoopback(block.data(), frames), AudioKit::kResultOK);
        mix.insert(mix.end(), block.begin(), block.end());
    }
    return mix;
}

// The radio's loop (440 Hz and 4 kHz, a quarter level each, in 2D, its low-pass at 1 kHz switched on and
// off) is in level 1's own file: played again after each restart of the audio system, it is heard at the
// listener volume the game set.
void TheRadioPlaysAfterEachRestart()
{
    ASSERT_TRUE(LoadLevelAndWait(1));
    GameObject* radio = FindGameObject("Radio");
    ASSERT_NE(radio, nullptr);
    AudioSource& source = *radio->QueryComponent<AudioSource>();
    GetAudioManager().SetListenerVolume(0.5f);
    for (const AudioRestartStep& restart : kAudioRestartSteps)
    {
        SCOPED_TRACE(restart.name);
        RestartAudioSystem(GetAudioManager(), restart);
        ASSERT_EQ(GetAudioManager().GetOutputSampleRate(), restart.rate);
        // A restart stops every source: the game plays the radio again.
        source.Play(0.0);
        const std::vector<float> mix = PlayFrames(30);
        const size_t start = AudioKitTest::FirstSoundingFrame(mix);
        const size_t window = size_t(restart.rate) / 5;
        ASSERT_LE(start + 2 * window, mix.size() / 2) << "the radio was not heard";
        // 440 Hz at a quarter, with 4 kHz beside it while the low-pass is off; halved by the listener.
        const double rms = AudioKitTest::Rms(mix, 0, start + window, start + 2 * window);
        EXPECT_GT(rms, 0.5 * 0.25 / std::sqrt(2.0) * 0.8);
        EXPECT_LT(rms, 0.5 * 0.25 * 1.2);
        EXPECT_NEAR(AudioKitTest::PeakFrequency(mix, 0, start + window, window, restart.rate), 440.0, 3.0);
    }
}

// No OpenAL device is probed for; the manager's kit opens the loopback device instead.
void RunOnTheLoopbackDevice(void (*body)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((setenv("ALSOFT_DRIVERS", "no-such-backend", 1), RecordingAudioKit::Install(),
                 RecordingAudioKit::ForceOutput(AudioKit::kOutputLoopback),
                 std::_Exit(RunOnSampleGame(body, true))),
                testing::ExitedWithCode(0), "");
}

TEST(SampleGameAudio, TheToneOnAwakeIsHeardOnTheCameraAtItsDistancesLevel)
{
    RunOnTheLoopbackDevice(&TheToneIsHeardAtItsDistancesLevel);
}

TEST(SampleGameAudio, LevelOnesRadioPlaysAfterTheOutputRateAndTheDSPBufferChange)
{
    RunOnTheLoopbackDevice(&TheRadioPlaysAfterEachRestart);
}
} // namespace
