// The sample game's sound as the player loop plays it: the tone source plays on awake, heard by the
// listener on the camera at the level its distance gives. The kit is forced onto OpenAL Soft's loopback
// device, so the test renders the mix itself, a frame's worth after each frame of the real loop.

#include "Platform/AudioKit/RecordingAudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Player/PlayerLoop.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/Audio/AudioManager.h"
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

TEST(SampleGameAudio, TheToneOnAwakeIsHeardOnTheCameraAtItsDistancesLevel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No OpenAL device is probed for; the manager's kit opens the loopback device instead.
    EXPECT_EXIT((setenv("ALSOFT_DRIVERS", "no-such-backend", 1), RecordingAudioKit::Install(),
                 RecordingAudioKit::ForceOutput(AudioKit::kOutputLoopback),
                 std::_Exit(RunOnSampleGame(&TheToneIsHeardAtItsDistancesLevel, true))),
                testing::ExitedWithCode(0), "");
}
} // namespace
