// The audio source: playing, pausing and scheduling through the manager, its refusals and retired
// properties, pitch, rolloff through the kit's callback, and the manager's pause.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
// Fixture for the source tests: one started manager, one clip that the sources share, and the game
// objects carrying those sources. The clip's form is fixed, so the sample counts and frequencies
// the tests expect can be worked out by hand from its 48000 Hz.
class AudioSourceTest : public AudioTest
{
protected:
    void SetUp() override
    {
        // The base class puts the manager in the context, StartManager then wakes it, and the clip
        // is filled last, with the kit already running.
        AudioTest::SetUp();
        StartManager();
        m_ClipObject = Object::Produce(ClassID(AudioClip));
        // One second of a 1000 Hz tone, mono, 16 bits at 48000 Hz. Half a second into it is
        // therefore sample 24000.
        const std::vector<uint8_t> wav =
            AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 1.0, 0.5, 48000), 1, 48000, 16);
        Clip().InitWithData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, 0, 0);
    }
    void TearDown() override
    {
        // The sources point at the clip, so they go first, then the clip, and the manager last in
        // the base class. Changing this order would leave a live source with a deleted clip.
        m_Objects.reset();
        DeleteObjectInternal(m_ClipObject);
        AudioTest::TearDown();
    }

    AudioClip& Clip() { return static_cast<AudioClip&>(*m_ClipObject); }
    // The game object belongs to m_Objects, so the reference lasts until TearDown or until a test
    // destroys the source itself. Each source gets the same clip; a test that needs another one
    // plays or sets it explicitly.
    AudioSource& MakeSource(const char* name = "speaker")
    {
        GameObject& gameObject = m_Objects->Make(name).GetGameObject();
        AddComponents(gameObject, {"AudioSource"});
        AudioSource& source = *gameObject.QueryComponent<AudioSource>();
        source.SetClip(&Clip());
        return source;
    }
    // The result check makes a dead handle fail the test here instead of passing quietly as "not
    // paused".
    static bool ChannelPaused(AudioKit::Channel channel)
    {
        bool paused = false;
        EXPECT_EQ(channel.getPaused(&paused), AudioKit::kResultOK);
        return paused;
    }

    // A plain pointer from Produce, deleted by hand in TearDown.
    Object* m_ClipObject = nullptr;
    // Held by pointer so that TearDown can destroy the objects early, before the clip, rather than
    // when the fixture itself goes.
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};
} // namespace

TEST_F(AudioSourceTest, PlayStartsOnTheManagersNextUpdate)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    // The handle is copied, since the source's own channel is replaced by the second Play below.
    AudioKit::Channel first = source.GetChannel();
    EXPECT_TRUE(ChannelPaused(first));
    Manager().Update();
    EXPECT_FALSE(ChannelPaused(first));
    EXPECT_TRUE(source.IsPlaying());
    // The channel carries its source as user data, which lets code that is handed just a channel
    // get back to the source.
    void* owner = nullptr;
    ASSERT_EQ(first.getUserData(&owner), AudioKit::kResultOK);
    EXPECT_EQ(owner, &source);

    // Playing again stops the first channel and starts a new one.
    source.Play(0.0);
    EXPECT_FALSE(source.GetChannel() == first);
    bool playing = false;
    // A stopped channel may answer in two ways: its handle is already invalid, or it is valid and
    // not playing. Either one proves the stop.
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
    // No manager update stands between this call and the checks: resuming takes effect at once,
    // while a fresh Play stays paused until the next update.
    source.Play(0.0);
    EXPECT_TRUE(source.GetChannel() == channel);
    EXPECT_FALSE(ChannelPaused(channel));
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, ScheduledPlaysSetTheirStartOnTheDSPClock)
{
    AudioSource& source = MakeSource();
    const int rate = Manager().GetOutputSampleRate();
    // Starts at 1 so that the zero expected below must have been written by getDelay.
    uint64_t start = 1;

    // A negative delay is taken as none: no start delay at all.
    source.PlayDelayed(-1.0);
    Manager().Update();
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockStart, &start), AudioKit::kResultOK);
    EXPECT_EQ(start, 0u);

    // An absolute time counts the DSP clock without the paused spans.
    Manager().SetPause(true);
    Manager().SetPause(false);
    // The time is in seconds and the delay in clock ticks. At an output rate of 48000, 2.0 seconds
    // become 96000 ticks, plus the ticks the manager counted as paused. That count depends on real
    // time, so the expected value asks the manager for it.
    source.PlayScheduled(2.0);
    Manager().Update();
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockStart, &start), AudioKit::kResultOK);
    EXPECT_EQ(start, Manager().GetAccumulatedPauseTicks() + uint64_t(2 * rate));

    // A delay counts from now.
    uint64_t before = 0;
    // Read before the call, which makes it a lower bound for the "now" the source uses.
    Manager().GetSystem()->getDSPClock(&before);
    source.PlayDelayed(1.0);
    Manager().Update();
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockStart, &start), AudioKit::kResultOK);
    EXPECT_GE(start, before + uint64_t(rate));
    // The clock may move on between the reading above and the scheduling, so a tenth of a second
    // is allowed. At 48000 the start must lie from 48000 up to, but not including, 52800 ticks
    // after the reading.
    EXPECT_LT(start, before + uint64_t(rate) + uint64_t(rate) / 10);
}

TEST_F(AudioSourceTest, RefusalsAndRetiredPropertiesLogTheirTexts)
{
    AudioSource& source = MakeSource();
    ScopedLogCatcher log;
    source.PlayWithDelaySamples(441);
    EXPECT_TRUE(log.Contains(
        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    // Disabling alone is enough for the refusal: the source still has its clip and a running
    // manager.
    source.SetEnabled(false);
    source.Play(0.0);
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));

    // The retired getters answer zero and log one shared sentence that begins with the property's
    // name, so the loop below can build each text from the name.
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
    // The clip's 48000 Hz times the pitch of 2. There was no update in between, so the setter
    // reaches a channel that already exists directly.
    EXPECT_EQ(frequency, 96000.0f);

    ScopedLogCatcher log;
    source.SetPitch(std::numeric_limits<float>::infinity());
    source.SetPitch(-std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log.Contains("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
    source.SetPitch(std::nanf(""));
    EXPECT_TRUE(log.Contains("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    // Checked after all three refused values: neither infinity nor NaN may replace the pitch set
    // earlier.
    EXPECT_EQ(source.GetPitch(), 2.0f);
}

TEST_F(AudioSourceTest, RolloffCallbackAsksTheOwnerAndAnswersZeroOnceItIsGone)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    AudioKit::Channel channel = source.GetChannel();
    // With its default settings a source fades as one over the distance, here 1 / 4.
    EXPECT_FLOAT_EQ(AudioChannelRolloff(&channel, 4.0f), 0.25f);
    source.SetRolloffMode(kRolloffLinear);
    source.SetMaxDistance(11.0f);
    // Linear rolloff falls from 1 at the default min distance of 1 to 0 at the max distance: (11 -
    // 6) / (11 - 1) = 0.5.
    EXPECT_FLOAT_EQ(AudioChannelRolloff(&channel, 6.0f), 0.5f);

    // From here on the source reference dangles and just the copied channel may be used. The
    // callback must notice that the owner is gone instead of reading it.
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
    // The curve is read at distance / max distance, 2 / 8 = 0.25. Smoothstep there is 3 × 0.0625 -
    // 2 × 0.015625 = 0.15625, which leaves 0.84375. Distance 20 gives time 2.5, past the last key,
    // so that key's value of 0 holds.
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
    // The getter hands out a const reference to the source's own curve; casting that away changes
    // the source in place, much as reading a data file would.
    AnimationCurve& curve = const_cast<AnimationCurve&>(stored);
    // A new source's curves already hold keys, and one left behind would bend the line.
    curve.RemoveKeys(0, curve.GetKeyCount());
    // Over a time span of 1 the slope equals the rise. Giving both keys this slope makes the cubic
    // between them a straight line: from 1 to 0 the slope is -1, and time 0.5 reads 0.5.
    const float slope = to - from;
    curve.AddKey(Keyframe{0.0f, from, slope, slope});
    curve.AddKey(Keyframe{1.0f, to, slope, slope});
}

struct PanAndSpread
{
    // From 0 to 1, the same scale as its curve.
    float panLevel;
    // In degrees, while the curve holds a fraction of 360: a curve value of 0.5 arrives at the
    // channel as 180.
    float spread;
};

PanAndSpread ChannelPanAndSpread(AudioKit::Channel channel)
{
    // Neither value can be negative, so a getter that wrote nothing shows up in the comparison.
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

    // The ear is never moved, so the speaker's position alone decides the distance.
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
    // The max distance is 10, so distance 5 reads both curves at time 0.5: pan level 1 - 0.5 and
    // spread 0.5 × 360. The position (3, 0, 4) has the same length, 5, and must give the same
    // pair.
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
        // Moving the transform alone does not touch the channel; the manager's update measures the
        // distance and hands on the new values.
        Manager().Update();
        values = ChannelPanAndSpread(source.GetChannel());
        // The z coordinate differs in each row, so printing it names the failing case.
        EXPECT_NEAR(values.panLevel, c.panLevel, 1e-5f) << c.position.z;
        EXPECT_NEAR(values.spread, c.spread, 1e-3f) << c.position.z;
    }
}

TEST_F(AudioSourceTest, TheManagersPauseHoldsAndResumesPlayingSources)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    Manager().Update();
    // Takes effect on the channel at once, with no update before the check.
    Manager().SetPause(true);
    EXPECT_TRUE(ChannelPaused(source.GetChannel()));
    // A source played while the manager is paused waits with it.
    AudioSource& late = MakeSource("late");
    late.Play(0.0);
    // This update would normally release a freshly played channel. While the manager is paused it
    // must leave the channel held.
    Manager().Update();
    EXPECT_TRUE(ChannelPaused(late.GetChannel()));

    Manager().SetPause(false);
    EXPECT_FALSE(ChannelPaused(source.GetChannel()));
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, NewSourceCurvesAndRangesAreKeptConsistent)
{
    AudioSource& source = MakeSource();
    // The defaults matter to the other tests: the rolloff curve spans times 0 to 1, so it scales
    // with the max distance, while the single keys of pan level and spread hold one value at every
    // distance.
    ASSERT_EQ(source.GetRolloffCustomCurve().GetKeyCount(), 2);
    EXPECT_EQ(source.GetRolloffCustomCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source.GetRolloffCustomCurve().GetKey(1).time, 1.0f);
    ASSERT_EQ(source.GetPanLevelCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetPanLevelCustomCurve().GetKey(0).value, 1.0f);
    ASSERT_EQ(source.GetSpreadCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetSpreadCustomCurve().GetKey(0).value, 0.0f);
    // Values out of range are clamped rather than refused, unlike an infinite pitch: 3 becomes 1,
    // and the min distance of -2 below becomes 0.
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
    // Follows the same rule as PlayScheduled: 3.0 seconds times the output rate, plus the paused
    // ticks. The channel already exists, so the end is set on it without waiting for an update.
    source.SetScheduledEndTime(3.0);
    uint64_t end = 0;
    ASSERT_EQ(source.GetChannel().getDelay(AudioKit::kDelayDSPClockEnd, &end), AudioKit::kResultOK);
    EXPECT_EQ(end, Manager().GetAccumulatedPauseTicks() + uint64_t(3 * Manager().GetOutputSampleRate()));
}

TEST_F(AudioSourceTest, VersionTwoCurvesAreRescaledToTheMaxDistance)
{
    AudioSource& source = MakeSource();
    source.SetMaxDistance(10.0f);
    // The tree and the bytes come from the current class, and just the version number is changed
    // below. The same data is thus read once as old and once as current, and any difference comes
    // from the version alone.
    TypeTree tree;
    GenerateTypeTree(source, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(source, &data);
    tree.m_Version = 2;

    // A second source takes the data, so its max distance of 10 can come from nowhere but the
    // stored bytes.
    AudioSource& read = MakeSource("read");
    SafeReadObject(read, tree, data, 0);
    ASSERT_EQ(read.GetRolloffCustomCurve().GetKeyCount(), 2);
    // Key times of version 2 are distances, so the last key's time of 1 is divided by the max
    // distance: 1 / 10 = 0.1.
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
    // Setting up and playing have already recorded calls; the search below must look past them to
    // see just what closing does.
    const size_t before = RecordingAudioKit::Calls().size();
    Manager().CloseAudioSystem();
    // One copy of the list, so that the iterators the lambda compares belong to the same vector.
    const std::vector<std::string> calls = RecordingAudioKit::Calls();
    // Gives the index of the first such call after closing began, or the size of the list if there
    // was none.
    auto first = [&](const char* call)
    { return std::find(calls.begin() + long(before), calls.end(), call) - calls.begin(); };
    // Channels stop first, then their groups and sounds are released, and the system closes last.
    // Each comparison also fails when its left-hand call is missing, since that index would then
    // be the list's size; the one against calls.size() does this for System::close.
    EXPECT_LT(first("Channel::stop"), first("ChannelGroup::release"));
    EXPECT_LT(first("ChannelGroup::release"), first("Sound::release"));
    EXPECT_LT(first("Sound::release"), first("System::close"));
    EXPECT_LT(first("System::close"), long(calls.size()));
    EXPECT_EQ(Manager().GetSystem(), nullptr);
    // With the system gone the source must still be able to answer, and it answers no.
    EXPECT_FALSE(source.IsPlaying());

    // A restart rebuilds the source's groups; the clip gave its bytes to its sample, so it stays silent.
    Manager().ReloadAudioSystem();
    EXPECT_NE(Manager().GetSystem(), nullptr);
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheMainChannelUntilTheirSoundEnds)
{
    ScopedObject shortObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& blip = static_cast<AudioClip&>(*shortObject);
    // Just 0.02 seconds, 960 samples, so it ends long before the one-second clip used for the
    // other one-shot.
    const std::vector<uint8_t> wav =
        AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 0.02, 0.5, 48000), 1, 48000, 16);
    ASSERT_TRUE(blip.InitWithData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, 0, 0));

    AudioSource& source = MakeSource();
    source.SetVolume(0.5f);
    source.PlayOneShot(Clip(), 0.5f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    AudioKit::Channel shot = source.GetOneShotChannel(0);
    // No update has run yet: a one-shot sounds at once, where Play would wait for the manager.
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
    // One-shots are listed in the order they were played, so the newer one has index 1.
    AudioKit::Channel blipChannel = source.GetOneShotChannel(1);
    // The sound ends in real time, so the test waits for it, at most 200 × 5 ms = 1 second. An
    // invalid handle also ends the loop, since a finished channel may lose its handle.
    for (int i = 0; i < 200 && blipChannel.isPlaying(&playing) == AudioKit::kResultOK && playing; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Manager().Update();
    EXPECT_EQ(source.GetOneShotCount(), 1u);

    // Stop ends everything.
    source.Stop();
    // Stop drops the one-shots itself, without an update. The old handle then no longer leads to a
    // source, and the rolloff callback answers zero as it does for a destroyed one.
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_EQ(AudioChannelRolloff(&shot, 4.0f), 0.0f);
}

TEST_F(AudioSourceTest, TimeIsTheChannelsPositionOrWherePlayWillStart)
{
    AudioSource& source = MakeSource();
    EXPECT_EQ(source.GetTime(), 0.0f);
    // Without a channel the position is just stored, in samples of the clip: 0.25 × 48000 = 12000.
    source.SetTime(0.25f);
    EXPECT_EQ(source.GetTimeSamples(), 12000u);
    EXPECT_FLOAT_EQ(source.GetTime(), 0.25f);

    // Play starts where the stored position says.
    source.Play(0.0);
    EXPECT_EQ(source.GetTimeSamples(), 12000u);
    // Now a channel exists and the same calls move it: 24000 / 48000 is 0.5 seconds, and 0.75
    // seconds is sample 36000. The channel is still paused, for want of an update, so these
    // positions can be compared exactly.
    source.SetTimeSamples(24000);
    EXPECT_FLOAT_EQ(source.GetTime(), 0.5f);
    source.SetTime(0.75f);
    EXPECT_EQ(source.GetTimeSamples(), 36000u);

    source.Stop();
    // With no clip there is nothing to take a position in, so one second still reads back as
    // sample 0.
    source.SetClip(nullptr);
    source.SetTime(1.0f);
    EXPECT_EQ(source.GetTimeSamples(), 0u);
}

// Each property setter keeps its value in range and applies it to the main channel and every one-shot.
TEST_F(AudioSourceTest, PropertySettersClampAndReachEveryChannel)
{
    // One row per setter: the kit call it must cause, how to set and read the property, and the
    // value kept. The lambdas capture nothing and so convert to plain function pointers; bools and
    // ints are compared as floats, exact for such small values.
    struct Case
    {
        const char* kitCall;
        void (*set)(AudioSource&);
        float (*get)(const AudioSource&);
        float expected;
    };
    // Some inputs lie out of range to show the clamp: priority 300 becomes 255, pan -4 becomes -1,
    // Doppler level 9 becomes 5 and the outside volume 2 becomes 1.
    const Case cases[] = {
        {"Channel::setMute", [](AudioSource& s) { s.SetMute(true); },
         [](const AudioSource& s) { return float(s.GetMute()); }, 1.0f},
        {"Channel::setPriority", [](AudioSource& s) { s.SetPriority(300); },
         [](const AudioSource& s) { return float(s.GetPriority()); }, 255.0f},
        {"Channel::setPan", [](AudioSource& s) { s.SetPan(-4.0f); }, [](const AudioSource& s) { return s.GetPan(); },
         -1.0f},
        {"Channel::set3DDopplerLevel", [](AudioSource& s) { s.SetDopplerLevel(9.0f); },
         [](const AudioSource& s) { return s.GetDopplerLevel(); }, 5.0f},
        {"Channel::set3DConeSettings", [](AudioSource& s) { s.SetConeOutsideVolume(2.0f); },
         [](const AudioSource& s) { return s.GetConeOutsideVolume(); }, 1.0f},
        {"Channel::set3DConeSettings", [](AudioSource& s) { s.SetConeInsideAngle(90.0f); },
         [](const AudioSource& s) { return s.GetConeInsideAngle(); }, 90.0f},
        {"Channel::set3DConeSettings", [](AudioSource& s) { s.SetConeOutsideAngle(180.0f); },
         [](const AudioSource& s) { return s.GetConeOutsideAngle(); }, 180.0f},
    };
    AudioSource& source = MakeSource();
    source.Play(0.0);
    // Gives the source a second channel, which is why each setter must cause exactly two kit
    // calls.
    source.PlayOneShot(Clip(), 0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kitCall);
        // Counted anew for each row: playing may already have made such calls, and three rows
        // share the cone call.
        const int before = RecordingAudioKit::CountOf(c.kitCall);
        c.set(source);
        EXPECT_EQ(c.get(source), c.expected);
        EXPECT_EQ(RecordingAudioKit::CountOf(c.kitCall) - before, 2);
    }
}

TEST_F(AudioSourceTest, BypassAndIgnoreListenerVolumeMoveTheChannelsGroups)
{
    AudioSource& source = MakeSource();
    source.Play(0.0);
    AudioKit::Channel channel = source.GetChannel();
    AudioKit::ChannelGroup* wet = nullptr;
    ASSERT_EQ(channel.getChannelGroup(&wet), AudioKit::kResultOK);
    source.SetBypassEffects(true);
    AudioKit::ChannelGroup* dry = nullptr;
    ASSERT_EQ(channel.getChannelGroup(&dry), AudioKit::kResultOK);
    // A source has two groups, and bypassing moves its existing channel from one to the other
    // without restarting it.
    EXPECT_NE(dry, wet);
    AudioKit::ChannelGroup* parent = nullptr;
    ASSERT_EQ(dry->getParentGroup(&parent), AudioKit::kResultOK);
    EXPECT_EQ(parent, Manager().GetMainMix());

    // The groups go under "IgnoreMix"; setting the same value again changes nothing.
    source.SetIgnoreListenerVolume(true);
    ASSERT_EQ(dry->getParentGroup(&parent), AudioKit::kResultOK);
    EXPECT_EQ(parent, Manager().GetIgnoreMix());
    // The parent would look the same after a needless second move, so the test counts the kit's
    // calls instead.
    const int moves = RecordingAudioKit::CountOf("ChannelGroup::addGroup");
    source.SetIgnoreListenerVolume(true);
    EXPECT_EQ(RecordingAudioKit::CountOf("ChannelGroup::addGroup"), moves);

    source.SetBypassEffects(false);
    AudioKit::ChannelGroup* current = nullptr;
    ASSERT_EQ(channel.getChannelGroup(&current), AudioKit::kResultOK);
    // The very same group as at the start: it is kept while unused, not made anew.
    EXPECT_EQ(current, wet);
}

TEST_F(AudioSourceTest, PanLevelAndSpreadHoldAtEveryDistance)
{
    AudioSource& source = MakeSource();
    // Setting a plain value replaces the curve with a single key, which reads the same at any
    // distance. The value is clamped first, 1.5 to 1.
    source.SetPanLevel(1.5f);
    source.SetSpread(90.0f);
    ASSERT_EQ(source.GetPanLevelCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetPanLevelCustomCurve().GetKey(0).value, 1.0f);
    ASSERT_EQ(source.GetSpreadCustomCurve().GetKeyCount(), 1);
    // The setter takes degrees and the curve stores a fraction of the full circle: 90 / 360 =
    // 0.25.
    EXPECT_EQ(source.GetSpreadCustomCurve().GetKey(0).value, 0.25f);
    source.SetSpread(-10.0f);
    EXPECT_EQ(source.GetSpreadCustomCurve().GetKey(0).value, 0.0f);
}

// ---- version 1 ------------------------------------------------------------------------------------------
enum
{
    CLASS_OldAudioSourceLayout = 14 // an ID the player leaves free
};

// The first stored form of a source: a volume range and a rolloff factor instead of curves.
class OldAudioSourceLayout : public Behaviour
{
    REGISTER_DERIVED_CLASS(OldAudioSourceLayout, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    OldAudioSourceLayout(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    // These objects are made just to be written out, so they join no manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    PPtr<AudioClip> m_Clip;
    bool m_PlayOnAwake = false;
    float m_Volume = 1.0f, m_Pitch = 1.0f, m_MinVolume = 0.0f, m_MaxVolume = 1.0f, m_RolloffFactor = 1.0f;
    bool m_Loop = true;
};
IMPLEMENT_CLASS(OldAudioSourceLayout)

template <class TransferFunction> void OldAudioSourceLayout::Transfer(TransferFunction& transfer)
{
    // The names, types and order here are the stored form that AudioSource must be able to read,
    // so they must not follow later renames. "m_audioClip" and "Loop" differ from the members' own
    // names for this reason.
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Clip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // A bool takes one byte; the padding brings the floats after it back to an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_MinVolume, "m_MinVolume");
    transfer.Transfer(m_MaxVolume, "m_MaxVolume");
    transfer.Transfer(m_RolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(OldAudioSourceLayout)

namespace
{
// Makes the class known to the object model, so that the test can produce it by its ID.
void RecordAudioSourceTestClasses()
{
    RegisterClass_OldAudioSourceLayout();
}
} // namespace
RECORD_TEST_CLASSES(RecordAudioSourceTestClasses);

// gain(x) = max(min(volume / (factor × (x − 1) + 1), max volume), min volume), sampled at 0, 0.1, 0.2,
// 0.4, ... below the max distance (500) and at it, then scaled to times 0..1.
TEST_F(AudioSourceTest, AVersionOneSourceRebuildsItsRolloffCurve)
{
    ScopedObject oldObject(Object::Produce(CLASS_OldAudioSourceLayout));
    OldAudioSourceLayout& old = static_cast<OldAudioSourceLayout&>(*oldObject);
    old.m_Volume = 0.8f;
    old.m_Pitch = 1.5f;
    old.m_MinVolume = 0.1f;
    old.m_MaxVolume = 0.9f;
    old.m_RolloffFactor = 2.0f;
    TypeTree tree;
    GenerateTypeTree(old, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(old, &data);

    // Made as a normal source first, so the custom rolloff mode and the 15 keys found below must
    // come from the conversion, not from the defaults.
    AudioSource& source = MakeSource("read");
    SafeReadObject(source, tree, data, 0);
    EXPECT_EQ(source.GetRolloffMode(), int(kRolloffCustom));
    EXPECT_EQ(source.GetPitch(), 1.5f);
    EXPECT_TRUE(source.GetLoop());
    EXPECT_FALSE(source.GetPlayOnAwake());
    const AnimationCurve& curve = source.GetRolloffCustomCurve();
    // Keys at 0, 0.1 × 2^k for k = 0..12 (up to 409.6) and 500.
    ASSERT_EQ(curve.GetKeyCount(), 15);
    EXPECT_FLOAT_EQ(curve.GetKey(0).value, 0.8f); // the divisor at 0 is not positive: volume × 1
    // Key 0 is distance 0 and key k + 1 is 0.1 × 2^k, so key 5 is 0.1 × 16 = 1.6. The divisor
    // there is 2 × 0.6 + 1 = 2.2 and the gain about 0.364, inside both volume limits.
    const Keyframe& key = curve.GetKey(5);        // distance 1.6
    EXPECT_FLOAT_EQ(key.time, 1.6f / 500.0f);
    EXPECT_FLOAT_EQ(key.value, 0.8f / 2.2f);
    // The slope into a key is measured from a point a tenth of its distance before it, here 1.44,
    // where the gain is 0.8 / 1.88, about 0.426. The difference over 0.16 is about -0.387 per unit
    // of distance; times shrink by 500, so the slope grows by 500, to about -193.4.
    const float before = 0.8f / (2.0f * (1.6f - 0.16f - 1.0f) + 1.0f);
    EXPECT_NEAR(key.inSlope, (0.8f / 2.2f - before) / 0.16f * 500.0f, 0.01f);
    EXPECT_FLOAT_EQ(curve.GetKey(14).time, 1.0f);
    // The formula alone gives 0.8 / (2 × 499 + 1), about 0.0008.
    EXPECT_FLOAT_EQ(curve.GetKey(14).value, 0.1f); // held up by the min volume
    // Distance 250 of 500 reads the curve at 0.5. The cubic between two keys can overshoot, so the
    // gain is clamped to 0..1.
    EXPECT_FLOAT_EQ(source.GetRolloffGain(250.0f), std::clamp(curve.EvaluateUncached(0.5f), 0.0f, 1.0f));
}
