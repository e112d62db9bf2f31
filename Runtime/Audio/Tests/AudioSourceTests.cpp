// The audio source: playing, pausing and scheduling through the manager, its refusals and retired
// properties, pitch, rolloff through the kit's callback, and the manager's pause.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
class AudioSourceTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        StartManager();
        m_ClipObject = Object::Produce(ClassID(AudioClip));
        const std::vector<uint8_t> wav =
            AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 1.0, 0.5, 48000), 1, 48000, 16);
        Clip().InitWithData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, 0, 0);
    }
    void TearDown() override
    {
        m_Objects.reset();
        DeleteObjectInternal(m_ClipObject);
        AudioTest::TearDown();
    }

    AudioClip& Clip() { return static_cast<AudioClip&>(*m_ClipObject); }
    AudioSource& MakeSource(const char* name = "speaker")
    {
        GameObject& gameObject = m_Objects->Make(name).GetGameObject();
        AddComponents(gameObject, {"AudioSource"});
        AudioSource& source = *gameObject.QueryComponent<AudioSource>();
        source.SetClip(&Clip());
        return source;
    }
    static bool ChannelPaused(AudioKit::Channel channel)
    {
        bool paused = false;
        EXPECT_EQ(channel.getPaused(&paused), AudioKit::kResultOK);
        return paused;
    }

    Object* m_ClipObject = nullptr;
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};
} // namespace

TEST_F(AudioSourceTest, PlayStartsOnTheManagersNextUpdate)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    AudioKit::Channel first = source.GetChannel();
    EXPECT_TRUE(ChannelPaused(first));
    Manager().Update();
    EXPECT_FALSE(ChannelPaused(first));
    EXPECT_TRUE(source.IsPlaying());
    void* owner = nullptr;
    ASSERT_EQ(first.getUserData(&owner), AudioKit::kResultOK);
    EXPECT_EQ(owner, &source);

    // Playing again stops the first channel and starts a new one.
    source.Play(0.0);
    EXPECT_FALSE(source.GetChannel() == first);
    bool playing = false;
    const AudioKit::Result result = first.isPlaying(&playing);
    EXPECT_TRUE(result == AudioKit::kResultInvalidHandle || !playing);

    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayAfterPauseResumesTheSameChannel)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    Manager().Update();
    AudioKit::Channel channel = source.GetChannel();
    source.Pause();
    EXPECT_TRUE(ChannelPaused(channel));
    EXPECT_FALSE(source.IsPlaying());
    source.Play(0.0);
    EXPECT_TRUE(source.GetChannel() == channel);
    EXPECT_FALSE(ChannelPaused(channel));
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, ScheduledPlaysSetTheirStartOnTheDSPClock)
{
    AudioSource& source = MakeSource();
    const int rate = Manager().GetOutputSampleRate();
    uint64_t start = 1;

    // A negative delay is taken as none: no start delay at all.
    source.PlayDelayed(-1.0);
    Manager().Update();
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockStart, &start), AudioKit::kResultOK);
    EXPECT_EQ(start, 0u);

    // An absolute time counts the DSP clock without the paused spans.
    Manager().SetPause(true);
    Manager().SetPause(false);
    source.PlayScheduled(2.0);
    Manager().Update();
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockStart, &start), AudioKit::kResultOK);
    EXPECT_EQ(start, Manager().GetAccumulatedPauseTicks() + uint64_t(2 * rate));

    // A delay counts from now.
    uint64_t before = 0;
    Manager().GetSystem()->getDSPClock(&before);
    source.PlayDelayed(1.0);
    Manager().Update();
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockStart, &start), AudioKit::kResultOK);
    EXPECT_GE(start, before + uint64_t(rate));
    EXPECT_LT(start, before + uint64_t(rate) + uint64_t(rate) / 10);
}

TEST_F(AudioSourceTest, RefusalsAndRetiredPropertiesLogTheirTexts)
{
    AudioSource& source = MakeSource();
    ScopedLogCatcher log;
    source.PlayWithDelaySamples(441);
    EXPECT_TRUE(log.Contains(
        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    source.SetEnabled(false);
    source.Play(0.0);
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));

    EXPECT_EQ(source.GetMinVolume(), 0.0f);
    EXPECT_EQ(source.GetMaxVolume(), 0.0f);
    EXPECT_EQ(source.GetRolloffFactor(), 0.0f);
    for (const char* name : {"minVolume", "maxVolume", "rolloffFactor"})
        EXPECT_TRUE(log.Contains(
            std::string(name) + " is not supported anymore. Use min-, maxDistance and rolloffMode instead."));
}

TEST_F(AudioSourceTest, PitchScalesTheFrequencyAndRefusesInfinityAndNaN)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    source.SetPitch(2.0f);
    float frequency = 0.0f;
    ASSERT_EQ(source.GetChannel().getFrequency(&frequency), AudioKit::kResultOK);
    EXPECT_EQ(frequency, 96000.0f);

    ScopedLogCatcher log;
    source.SetPitch(std::numeric_limits<float>::infinity());
    source.SetPitch(-std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log.Contains("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
    source.SetPitch(std::nanf(""));
    EXPECT_TRUE(log.Contains("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    EXPECT_EQ(source.GetPitch(), 2.0f);
}

TEST_F(AudioSourceTest, RolloffCallbackAsksTheOwnerAndAnswersZeroOnceItIsGone)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    AudioKit::Channel channel = source.GetChannel();
    EXPECT_FLOAT_EQ(AudioChannelRolloff(&channel, 4.0f), 0.25f);
    source.SetRolloffMode(kRolloffLinear);
    source.SetMaxDistance(11.0f);
    EXPECT_FLOAT_EQ(AudioChannelRolloff(&channel, 6.0f), 0.5f);

    DestroyObjectHighLevel(&source, true);
    EXPECT_EQ(AudioChannelRolloff(&channel, 6.0f), 0.0f);
}

TEST_F(AudioSourceTest, CustomRolloffFollowsItsCurveOverTheMaxDistance)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    AudioKit::Channel channel = source.GetChannel();
    // The default custom curve runs from 1 at distance 0 to 0 at the max distance with flat ends.
    source.SetRolloffMode(kRolloffCustom);
    source.SetMaxDistance(8.0f);
    ASSERT_EQ(source.GetRolloffCustomCurve().GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(AudioChannelRolloff(&channel, 0.0f), 1.0f);
    EXPECT_NEAR(AudioChannelRolloff(&channel, 2.0f), 0.84375f, 1e-5f); // 1 - smoothstep(0.25)
    EXPECT_NEAR(AudioChannelRolloff(&channel, 4.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(AudioChannelRolloff(&channel, 20.0f), 0.0f);
}

namespace
{
// Data files fill the distance curves (the source has no setter): a straight line from `from` at 0
// to `to` at 1.
void SetLineCurve(const AnimationCurve& stored, float from, float to)
{
    AnimationCurve& curve = const_cast<AnimationCurve&>(stored);
    curve.RemoveKeys(0, curve.GetKeyCount());
    const float slope = to - from;
    curve.AddKey(Keyframe{0.0f, from, slope, slope});
    curve.AddKey(Keyframe{1.0f, to, slope, slope});
}

struct PanAndSpread
{
    float panLevel;
    float spread;
};

PanAndSpread ChannelPanAndSpread(AudioKit::Channel channel)
{
    PanAndSpread values{-1.0f, -1.0f};
    EXPECT_EQ(channel.get3DPanLevel(&values.panLevel), AudioKit::kResultOK);
    EXPECT_EQ(channel.get3DSpread(&values.spread), AudioKit::kResultOK);
    return values;
}
} // namespace

TEST_F(AudioSourceTest, PanLevelAndSpreadCurvesFollowTheDistanceToTheListener)
{
    AudioSource& source = MakeSource();
    source.SetMaxDistance(10.0f);
    source.Play(0.0);
    Manager().Update();

    // No listener: the channel keeps the kit's defaults.
    PanAndSpread values = ChannelPanAndSpread(source.GetChannel());
    EXPECT_EQ(values.panLevel, 1.0f);
    EXPECT_EQ(values.spread, 0.0f);

    Transform& ear = m_Objects->Make("ear");
    AddComponents(ear.GetGameObject(), {"AudioListener"});
    Transform& speaker = source.GetGameObject().GetComponent<Transform>();
    SetLineCurve(source.GetPanLevelCustomCurve(), 1.0f, 0.0f);
    SetLineCurve(source.GetSpreadCustomCurve(), 0.0f, 1.0f);
    struct Case
    {
        Vector3f position;
        float panLevel;
        float spread;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 5), 0.5f, 180.0f},    // half the max distance
        {Vector3f(3, 0, 4), 0.5f, 180.0f},    // the distance, not one axis
        {Vector3f(0, 0, 30), 0.0f, 360.0f},   // beyond the last key: its value
        {Vector3f(0, 0, 0), 1.0f, 0.0f},      // at the listener: the first key
        {Vector3f(0, 0, 2.5f), 0.75f, 90.0f}, // a step back inside after a clamped read
    };
    for (const Case& c : cases)
    {
        speaker.SetPosition(c.position);
        Manager().Update();
        values = ChannelPanAndSpread(source.GetChannel());
        EXPECT_NEAR(values.panLevel, c.panLevel, 1e-5f) << c.position.z;
        EXPECT_NEAR(values.spread, c.spread, 1e-3f) << c.position.z;
    }
}

TEST_F(AudioSourceTest, TheManagersPauseHoldsAndResumesPlayingSources)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    Manager().Update();
    Manager().SetPause(true);
    EXPECT_TRUE(ChannelPaused(source.GetChannel()));
    // A source played while the manager is paused waits with it.
    AudioSource& late = MakeSource("late");
    late.Play(0.0);
    Manager().Update();
    EXPECT_TRUE(ChannelPaused(late.GetChannel()));

    Manager().SetPause(false);
    EXPECT_FALSE(ChannelPaused(source.GetChannel()));
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, NewSourceCurvesAndRangesAreKeptConsistent)
{
    AudioSource& source = MakeSource();
    ASSERT_EQ(source.GetRolloffCustomCurve().GetKeyCount(), 2);
    EXPECT_EQ(source.GetRolloffCustomCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source.GetRolloffCustomCurve().GetKey(1).time, 1.0f);
    ASSERT_EQ(source.GetPanLevelCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetPanLevelCustomCurve().GetKey(0).value, 1.0f);
    ASSERT_EQ(source.GetSpreadCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetSpreadCustomCurve().GetKey(0).value, 0.0f);
    source.SetVolume(3.0f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    source.SetMinDistance(-2.0f);
    EXPECT_EQ(source.GetMinDistance(), 0.0f);
}

TEST_F(AudioSourceTest, ScheduledEndCountsTheDSPClockWithoutPausedSpans)
{
    AudioSource& source = MakeSource();
    source.SetScheduledEndTime(1.0); // no channel yet: nothing
    source.Play(0.0);
    Manager().Update();
    Manager().SetPause(true);
    Manager().SetPause(false);
    source.SetScheduledEndTime(3.0);
    uint64_t end = 0;
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockEnd, &end), AudioKit::kResultOK);
    EXPECT_EQ(end, Manager().GetAccumulatedPauseTicks() + uint64_t(3 * Manager().GetOutputSampleRate()));
}

TEST_F(AudioSourceTest, VersionTwoCurvesAreRescaledToTheMaxDistance)
{
    AudioSource& source = MakeSource();
    source.SetMaxDistance(10.0f);
    TypeTree tree;
    GenerateTypeTree(source, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(source, &data);
    tree.m_Version = 2;

    AudioSource& read = MakeSource("read");
    SafeReadObject(read, tree, data, 0);
    ASSERT_EQ(read.GetRolloffCustomCurve().GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(read.GetRolloffCustomCurve().GetKey(1).time, 0.1f);
    EXPECT_EQ(read.GetMaxDistance(), 10.0f);

    // The current version is read as stored.
    tree.m_Version = 3;
    SafeReadObject(read, tree, data, 0);
    EXPECT_FLOAT_EQ(read.GetRolloffCustomCurve().GetKey(1).time, 1.0f);
}

TEST_F(AudioSourceTest, ClosingStopsWhatPlaysBeforeReleasingWhatTheMixerReads)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    Manager().Update();
    const size_t before = RecordingAudioKit::Calls().size();
    Manager().CloseAudioSystem();
    const std::vector<std::string> calls = RecordingAudioKit::Calls();
    auto first = [&](const char* call)
    { return std::find(calls.begin() + long(before), calls.end(), call) - calls.begin(); };
    EXPECT_LT(first("Channel::stop"), first("ChannelGroup::release"));
    EXPECT_LT(first("ChannelGroup::release"), first("Sound::release"));
    EXPECT_LT(first("Sound::release"), first("System::close"));
    EXPECT_LT(first("System::close"), long(calls.size()));
    EXPECT_EQ(Manager().GetSystem(), nullptr);
    EXPECT_FALSE(source.IsPlaying());

    // A restart rebuilds the source's groups; the clip gave its bytes to its sample, so it stays silent.
    Manager().ReloadAudioSystem();
    EXPECT_NE(Manager().GetSystem(), nullptr);
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheMainChannelUntilTheirSoundEnds)
{
    ScopedObject shortObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& blip = static_cast<AudioClip&>(*shortObject);
    const std::vector<uint8_t> wav =
        AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 0.02, 0.5, 48000), 1, 48000, 16);
    ASSERT_TRUE(blip.InitWithData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, 0, 0));

    AudioSource& source = MakeSource();
    source.SetVolume(0.5f);
    source.PlayOneShot(Clip(), 0.5f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    AudioKit::Channel shot = source.GetOneShotChannel(0);
    EXPECT_FALSE(ChannelPaused(shot));
    // The kit finds the source behind a one-shot's channel.
    EXPECT_FLOAT_EQ(AudioChannelRolloff(&shot, 4.0f), 0.25f);

    // Playing the main channel again leaves the one-shot alone.
    source.Play(0.0);
    Manager().Update();
    source.Play(0.0);
    Manager().Update();
    bool playing = false;
    ASSERT_EQ(shot.isPlaying(&playing), AudioKit::kResultOK);
    EXPECT_TRUE(playing);

    // The manager's pause holds the one-shot too.
    Manager().SetPause(true);
    EXPECT_TRUE(ChannelPaused(shot));
    Manager().SetPause(false);
    EXPECT_FALSE(ChannelPaused(shot));

    // A one-shot whose sound ended is dropped by the next update.
    source.PlayOneShot(blip, 1.0f);
    ASSERT_EQ(source.GetOneShotCount(), 2u);
    AudioKit::Channel blipChannel = source.GetOneShotChannel(1);
    for (int i = 0; i < 200 && blipChannel.isPlaying(&playing) == AudioKit::kResultOK && playing; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Manager().Update();
    EXPECT_EQ(source.GetOneShotCount(), 1u);

    // Stop ends everything.
    source.Stop();
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_EQ(AudioChannelRolloff(&shot, 4.0f), 0.0f);
}

TEST_F(AudioSourceTest, TimeIsTheChannelsPositionOrWherePlayWillStart)
{
    AudioSource& source = MakeSource();
    EXPECT_EQ(source.GetTime(), 0.0f);
    source.SetTime(0.25f);
    EXPECT_EQ(source.GetTimeSamples(), 12000u);
    EXPECT_FLOAT_EQ(source.GetTime(), 0.25f);

    // Play starts where the stored position says.
    source.Play(0.0);
    EXPECT_EQ(source.GetTimeSamples(), 12000u);
    source.SetTimeSamples(24000);
    EXPECT_FLOAT_EQ(source.GetTime(), 0.5f);
    source.SetTime(0.75f);
    EXPECT_EQ(source.GetTimeSamples(), 36000u);

    source.Stop();
    source.SetClip(nullptr);
    source.SetTime(1.0f);
    EXPECT_EQ(source.GetTimeSamples(), 0u);
}
