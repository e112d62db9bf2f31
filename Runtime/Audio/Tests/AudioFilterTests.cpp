// The audio filters: their settings pushed to the kit's effect units (recording kit), and their units
// in the chains of sources and listeners, heard on the loopback output.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Puts filter components beside a source or a listener, changes them through their setters and
// checks the outcome in one of two ways. Tests that call StartManager read parameters and bypass
// back from the kit's units; tests that call StartOnLoopback render the mix and compare levels.
// MakeSource needs the manager started and hands m_ClipObject to the source when a clip exists, so
// the clip has to be made first. TearDown undoes this in reverse: objects, then the clip, then the
// base fixture.
class AudioFilterTest : public AudioTest
{
protected:
    // The manager on the loopback output, rendered by the test, and a clip of a 1 kHz sine.
    void StartOnLoopback()
    {
        // The output has to be forced before StartManager, which creates and initialises the kit's
        // system.
        RecordingAudioKit::ForceOutput(AudioKit::kOutputLoopback);
        StartManager();
        m_ClipObject = Object::Produce(ClassID(AudioClip));
        // The sine peaks at 0.5, so its unfiltered level is 0.5 / √2 ≈ 0.354, the figure the
        // loopback tests compare with.
        const std::vector<uint8_t> wav =
            AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 1.0, 0.5, 48000), 1, 48000, 16);
        static_cast<AudioClip&>(*m_ClipObject).InitWithData(wav.data(), wav.size(), false, false,
                                                            AudioClip::kDecompressOnLoad, 0, 0);
    }
    void TearDown() override
    {
        // The sources hold the clip by plain pointer, so the game objects go before it. The base
        // fixture comes last, so that components and clip are destroyed while the audio system
        // they use is still up.
        m_Objects.reset();
        // Still null in tests that made no clip.
        if (m_ClipObject != nullptr)
            DeleteObjectInternal(m_ClipObject);
        AudioTest::TearDown();
    }

    // A game object with an AudioSource (playing the clip, when there is one) and the named components.
    AudioSource& MakeSource(const std::vector<const char*>& filters, const char* name = "speaker")
    {
        GameObject& gameObject = m_Objects->Make(name).GetGameObject();
        // The source is added first and the filters follow in list order. That order becomes the
        // order of the units in the chain, so the order of the names passed in matters.
        AddComponents(gameObject, {"AudioSource"});
        AddComponents(gameObject, filters);
        AudioSource& source = *gameObject.QueryComponent<AudioSource>();
        // Without a clip the source still gets its filter units, which is enough for the tests
        // that only read parameters.
        if (m_ClipObject != nullptr)
            source.SetClip(static_cast<AudioClip*>(m_ClipObject));
        return source;
    }
    // Dereferences the lookup directly: the source's game object must already have a T.
    template <class T> static T& Filter(AudioSource& source) { return *source.GetGameObject().QueryComponent<T>(); }

    static float Parameter(AudioKit::DSP* unit, int index)
    {
        float value = -1;
        // EXPECT_NE records a failure but does not leave the function, so the null check below is
        // still needed; a null unit then gives -1.
        EXPECT_NE(unit, nullptr);
        if (unit != nullptr)
        {
            EXPECT_EQ(unit->getParameter(index, &value), AudioKit::kResultOK);
        }
        return value;
    }
    static bool Bypassed(AudioKit::DSP* unit)
    {
        bool bypass = false;
        // Calls the unit without a null check, so callers pass only a unit they know exists.
        EXPECT_EQ(unit->getBypass(&bypass), AudioKit::kResultOK);
        return bypass;
    }
    // Level of the left channel of 0.1 s of the mix, after 0.05 s to settle.
    double RenderedLevel()
    {
        // 7200 frames at 48 kHz are 0.15 s, two floats a frame. Frames 2400 to 7200 of channel 0
        // are measured, which leaves out the first 0.05 s. Each call moves the mix on by the whole
        // 0.15 s, so levels taken one after another come from successive stretches of the sound.
        std::vector<float> mix(size_t(7200) * 2);
        EXPECT_EQ(Manager().GetSystem()->renderLoopback(mix.data(), 7200), AudioKit::kResultOK);
        return AudioKitTest::Rms(mix, 0, 2400, 7200);
    }

    // Owned by the fixture and deleted in TearDown; sources are only given the pointer.
    Object* m_ClipObject = nullptr;
    // Held by pointer so that TearDown can destroy the objects at a chosen moment, ahead of the
    // clip and the base fixture, rather than when the fixture itself is destroyed.
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};
} // namespace

TEST_F(AudioFilterTest, DisabledUnitsAreBypassedAndEnablingPushesBeforeUnbypassing)
{
    StartManager();
    AudioSource& source = MakeSource({"AudioEchoFilter"});
    AudioEchoFilter& echo = Filter<AudioEchoFilter>(source);
    AudioKit::DSP* unit = echo.GetExistingDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(Bypassed(unit));
    echo.SetEnabled(false);
    EXPECT_TRUE(Bypassed(unit));

    // Remembers how many calls were recorded so far, so that only those made by SetEnabled(true)
    // are compared.
    const size_t before = RecordingAudioKit::Calls().size();
    echo.SetEnabled(true);
    // Copied, so that both iterators below belong to the same vector.
    const std::vector<std::string> calls = RecordingAudioKit::Calls();
    // The echo's four settings go out while the unit is still bypassed and the bypass is lifted
    // last. In the other order the unit could be mixed for a moment with old values.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + long(before), calls.end()),
              (std::vector<std::string>{"DSP::setParameter", "DSP::setParameter", "DSP::setParameter",
                                        "DSP::setParameter", "DSP::setBypass"}));
    EXPECT_FALSE(Bypassed(unit));
    // Nothing has set the delay or the decay yet, so these are the component's defaults, 500 and
    // 0.5.
    EXPECT_EQ(Parameter(unit, AudioKit::kEchoDelay), 500.0f);
    EXPECT_EQ(Parameter(unit, AudioKit::kEchoDecayRatio), 0.5f);

    // Settings are kept in range and reach the unit.
    echo.SetDelay(3);
    // The delay is limited to 10 to 5000: 3 becomes 10, and 9000 below becomes 5000. Getter and
    // unit agree, so the limited value is what the component stores.
    EXPECT_EQ(echo.GetDelay(), 10u);
    EXPECT_EQ(Parameter(unit, AudioKit::kEchoDelay), 10.0f);
    echo.SetDelay(9000);
    EXPECT_EQ(echo.GetDelay(), 5000u);
    EXPECT_EQ(Parameter(unit, AudioKit::kEchoDelay), 5000.0f);
    echo.SetWetMix(3);
    // The wet mix stops at 1, so 3 arrives as 1.
    EXPECT_EQ(Parameter(unit, AudioKit::kEchoWetMix), 1.0f);
}

TEST_F(AudioFilterTest, ReverbFilterPresetsOverwriteTheRoomAndTheUserPresetSendsItsOwn)
{
    StartManager();
    AudioSource& source = MakeSource({"AudioReverbFilter"});
    AudioReverbFilter& reverb = Filter<AudioReverbFilter>(source);
    AudioKit::DSP* unit = reverb.GetExistingDSP();
    EXPECT_EQ(reverb.GetReverbPreset(), AudioReverbFilter::kUserPreset);
    // Setting the room also brings the rolloff into range, although nothing touched it: the check
    // below finds 0 in place of 10.
    reverb.SetRoom(-50);
    EXPECT_EQ(reverb.GetRoomRolloff(), 0.0f); // its default of 10 is out of range
    EXPECT_EQ(Parameter(unit, AudioKit::kReverbRoom), -50.0f);

    reverb.SetReverbPreset(5);
    // The kit's own table gives the expected values, so the test holds no copy of the preset's
    // numbers.
    const AudioKit::ReverbProperties& preset = AudioKit::ReverbPreset(5);
    reverb.SetRoom(-50); // overwritten again at the push
    // The getter gives the table's room too, so a push with a preset writes the preset into the
    // component's fields and does not only send it to the unit. The -50 is lost.
    EXPECT_EQ(reverb.GetRoom(), float(preset.room));
    EXPECT_EQ(Parameter(unit, AudioKit::kReverbRoom), float(preset.room));
    EXPECT_FLOAT_EQ(Parameter(unit, AudioKit::kReverbDecayTime), preset.decayTime);
    EXPECT_EQ(Parameter(unit, AudioKit::kReverbReflectionsLevel), float(preset.reflections));

    // A negative preset has no table entry: it sends the stored values and stays as set.
    reverb.SetReverbPreset(-3);
    reverb.SetRoom(-70);
    EXPECT_EQ(Parameter(unit, AudioKit::kReverbRoom), -70.0f);
    EXPECT_EQ(reverb.GetReverbPreset(), -3);
}

TEST_F(AudioFilterTest, LowPassCurveDefaultsRescalesOldFilesAndFollowsTheSourcesDistance)
{
    StartManager();
    AudioSource& source = MakeSource({"AudioLowPassFilter"});
    // The old curve below is rescaled by this distance, and the listener is later placed at half
    // of it.
    source.SetMaxDistance(10.0f);
    AudioLowPassFilter& lowPass = Filter<AudioLowPassFilter>(source);
    ASSERT_EQ(lowPass.GetLowpassLevelCustomCurve().GetKeyCount(), 1);
    // A new filter has a single key at 1 - 5000/22000 ≈ 0.773. Levels run against frequency: the
    // higher the level, the lower the cutoff.
    EXPECT_FLOAT_EQ(lowPass.GetLowpassLevelCustomCurve().GetKey(0).value, 1.0f - 5000.0f / 22000.0f);

    AnimationCurve curve;
    // Key times are plain distances here, 0 and 10, as in the old layout; the current one uses
    // fractions of the source's max distance.
    curve.GetKeys().push_back(Keyframe{0.0f, 0.0f, 0.0f, 0.0f});
    curve.GetKeys().push_back(Keyframe{10.0f, 1.0f, 0.0f, 0.0f});
    // The keys were pushed straight into the curve's array, so cached evaluation data has to be
    // dropped by hand.
    curve.InvalidateCache();
    lowPass.SetLowpassLevelCustomCurve(curve);
    // Makes an old file out of the current object: its layout and bytes are written as they are,
    // then the tree is marked version 2 before reading back. The version has to change before
    // SafeReadObject, which gets the tree to read by.
    TypeTree tree;
    GenerateTypeTree(lowPass, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(lowPass, &data);
    tree.m_Version = 2;
    SafeReadObject(lowPass, tree, data, 0);
    lowPass.AwakeFromLoad(kDidLoadFromDisk);
    // The second key moved from time 10 to 10 / 10 = 1, the max distance being 10.
    EXPECT_FLOAT_EQ(lowPass.GetLowpassLevelCustomCurve().GetKey(1).time, 1.0f);

    // A listener half the max distance away: level 0.5 on the rescaled curve.
    GameObject& ear = m_Objects->Make("ear").GetGameObject();
    ear.GetComponent<Transform>().SetPosition(Vector3f(5, 0, 0));
    AddComponents(ear, {"AudioListener"});
    // This test runs on StartManager and made its source before any clip existed, so it makes the
    // clip and sets it itself. Keeping it in m_ClipObject leaves the deletion to TearDown.
    m_ClipObject = Object::Produce(ClassID(AudioClip));
    const std::vector<uint8_t> wav = AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 1.0), 1, 48000, 16);
    static_cast<AudioClip&>(*m_ClipObject).InitWithData(wav.data(), wav.size(), true, false,
                                                        AudioClip::kDecompressOnLoad, 0, 0);
    source.SetClip(static_cast<AudioClip*>(m_ClipObject));
    source.Play(0.0);
    // The source has to be playing and the manager updated before the cutoff is read, since it now
    // depends on where the listener is.
    Manager().Update();
    // The listener is 5 away of 10, so the curve is read at 0.5. With flat tangents between 0 and
    // 1 its middle is 0.5, and the cutoff is 22000 - 0.5 × 21990 = 11005. The unit must hold the
    // same value as the component.
    EXPECT_NEAR(lowPass.GetCutoffFrequency(), 22000.0f - 0.5f * 21990.0f, 1.0f);
    EXPECT_NEAR(Parameter(lowPass.GetExistingDSP(), AudioKit::kLowPassCutoff), 22000.0f - 0.5f * 21990.0f, 1.0f);
}

TEST_F(AudioFilterTest, SourceFiltersActInComponentOrderAndBypassingSkipsThem)
{
    StartOnLoopback();
    AudioSource& plain = MakeSource({});
    plain.Play(0.0);
    Manager().Update();
    const double dry = RenderedLevel();
    EXPECT_NEAR(dry, 0.5 / std::sqrt(2.0), 0.02);

    // Added while it plays: the filter joins the chain.
    AddComponents(plain.GetGameObject(), {"AudioLowPassFilter"});
    // The sine is at 1 kHz, ten times the cutoff, so the level must drop below 0.354 / 20 ≈ 0.018.
    Filter<AudioLowPassFilter>(plain).SetCutoffFrequency(100.0f);
    EXPECT_LT(RenderedLevel(), dry / 20);
    // The filter stays enabled here; bypassing on the source alone brings the dry level back.
    plain.SetBypassEffects(true);
    EXPECT_NEAR(RenderedLevel(), dry, 0.02);
    // Stopped so that its sine does not add to the levels measured next.
    plain.Stop();

    // Distortion before a low-pass leaves a little of a loud square; after it, a quiet sine is driven up.
    double levels[2];
    for (int order = 0; order < 2; ++order)
    {
        // Both sources get the same two filters with the same settings, so the component order is
        // all that can make their levels differ.
        AudioSource& source = order == 0 ? MakeSource({"AudioDistortionFilter", "AudioLowPassFilter"}, "a")
                                         : MakeSource({"AudioLowPassFilter", "AudioDistortionFilter"}, "b");
        Filter<AudioDistortionFilter>(source).SetDistortionLevel(0.9f);
        Filter<AudioLowPassFilter>(source).SetCutoffFrequency(100.0f);
        source.Play(0.0);
        Manager().Update();
        levels[order] = RenderedLevel();
        // The next source has to be heard alone.
        source.Stop();
    }
    // A chain that ignored component order would give two equal levels; the factor of 3 keeps a
    // small difference from passing.
    EXPECT_LT(levels[0] * 3, levels[1]);
}

// A playing source destroyed with its game object: the components go one by one, so a source whose
// filters went first must not reach them (the sanitizer build sees it), and the mixer plays on.
TEST_F(AudioFilterTest, APlayingSourceDestroyedWithItsFiltersLeavesTheMixerPlaying)
{
    StartOnLoopback();
    // This source plays through the whole test as the reference. Its level alone, about 0.354, is
    // what must remain each time another source is destroyed.
    AudioSource& other = MakeSource({}, "other");
    other.Play(0.0);
    for (bool filtersFirst : {true, false})
    {
        GameObject& gameObject = m_Objects->Make(filtersFirst ? "filters first" : "source first").GetGameObject();
        // Built by hand because MakeSource puts the source first, and this case needs the filters
        // ahead of it.
        if (filtersFirst)
            AddComponents(gameObject, {"AudioEchoFilter", "AudioLowPassFilter", "AudioSource"});
        else
            AddComponents(gameObject, {"AudioSource", "AudioEchoFilter", "AudioLowPassFilter"});
        AudioSource& source = *gameObject.QueryComponent<AudioSource>();
        source.SetClip(static_cast<AudioClip*>(m_ClipObject));
        source.Play(0.0);
        Manager().Update();
        // Renders with both sources playing, so the mixer has really run the filter chain before
        // it is taken apart.
        EXPECT_GT(RenderedLevel(), 0.0);
        // Destroyed without a Stop: taking the playing channel and its filter units out of the mix
        // is left to the components.
        DestroyObjectHighLevel(&gameObject);
        Manager().Update();
        EXPECT_NEAR(RenderedLevel(), 0.5 / std::sqrt(2.0), 0.02);
    }
}

TEST_F(AudioFilterTest, ListenerFiltersActOnEverything)
{
    StartOnLoopback();
    AudioSource& source = MakeSource({});
    GameObject& ear = m_Objects->Make("ear").GetGameObject();
    AddComponents(ear, {"AudioListener", "AudioLowPassFilter"});
    // The filter sits beside the listener and the source has none, so the drop in level can only
    // come from the listener's chain.
    ear.QueryComponent<AudioLowPassFilter>()->SetCutoffFrequency(100.0f);
    source.Play(0.0);
    Manager().Update();
    EXPECT_LT(RenderedLevel(), 0.5 / std::sqrt(2.0) / 20);
    // Takes effect at the next render, with no manager update in between.
    ear.QueryComponent<AudioLowPassFilter>()->SetEnabled(false);
    EXPECT_NEAR(RenderedLevel(), 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(AudioFilterTest, ASampleRateChangeRestoresFilterSettings)
{
    StartManager();
    AudioSource& source = MakeSource({"AudioEchoFilter", "AudioChorusFilter"});
    Filter<AudioEchoFilter>(source).SetDelay(120);
    Filter<AudioChorusFilter>(source).SetEnabled(false);
    GameObject& ear = m_Objects->Make("ear").GetGameObject();
    AddComponents(ear, {"AudioListener", "AudioDistortionFilter"});
    ear.QueryComponent<AudioDistortionFilter>()->SetDistortionLevel(0.25f);

    // The change restarts the kit, so unit pointers from before it must not be used; the checks
    // below fetch them again.
    Manager().SetOutputSampleRate(44100);
    ASSERT_EQ(Manager().GetOutputSampleRate(), 44100);
    EXPECT_EQ(Parameter(ear.QueryComponent<AudioDistortionFilter>()->GetExistingDSP(), AudioKit::kDistortionLevel),
              0.25f);
    std::vector<AudioKit::DSP*> units;
    // The list holds both filters in component order, echo first, with the disabled chorus
    // included.
    source.GetFilterUnits(units, true);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(Parameter(units[0], AudioKit::kEchoDelay), 120.0f);
    EXPECT_FALSE(Bypassed(units[0]));
    // The disabled state is carried over as well: the chorus gets a unit again, but a bypassed
    // one.
    EXPECT_TRUE(Bypassed(units[1]));
}
