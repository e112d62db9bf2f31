// The audio group as a game's scripts use it, heard on the loopback output: the source's properties and
// playback, clips filled from script, the global settings, the listener and the microphone, then the
// reverb zone and the built-in filters. Bad arguments are refused with a warning or raise; none breaks.

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/AudioLoopbackTestSupport.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>

namespace
{
// Each test hands native objects to a C# fixture method through Call or Invoke and compares the
// text it returns with the expected values, often checking the native getters and the recorded log
// as well. Objects travel as script wrappers and plain values by address, so a local variable
// holds each value for the length of the call. Sources come from MakeSource, which lists their
// game objects in m_Made for TearDown to destroy. Sound exists only as far as a test renders it,
// and a played source needs a manager update before the render.
class AudioComponentBindings : public LoopbackAudioTest
{
protected:
    static MonoObject* Wrap(Object* object) { return ObjectToScriptingObject(object); }
    // The component goes on the source's own game object, so it is destroyed along with it and
    // needs no entry in m_Made. The cast relies on T being the class whose ID is passed.
    template <class T> T& Add(AudioSource& source)
    {
        return *static_cast<T*>(AddComponent(source.GetGameObject(), T::GetClassIDStatic()));
    }
    static std::vector<std::string> Split(const std::string& text)
    {
        // Splitting is on whitespace, so repeated spaces give no empty words. The empty braces
        // below stand for the end-of-stream iterator.
        std::istringstream words(text);
        return std::vector<std::string>(std::istream_iterator<std::string>(words), {});
    }
    // The entries that carried this message, all expected with the one mode and context.
    static int CountWith(const std::string& message, int mode, int instanceID)
    {
        int count = 0;
        for (const LogModeRecorder::Entry& entry : LogModeRecorder::Entries())
            if (entry.message == message)
            {
                // Only the asked bits must be present; an entry may carry others. A wrong mode or
                // context fails the test but the entry still counts, so the caller's number
                // depends on the text alone.
                EXPECT_EQ(entry.mode & mode, mode) << message;
                EXPECT_EQ(entry.instanceID, instanceID) << message;
                ++count;
            }
        return count;
    }
};
} // namespace

TEST_F(AudioComponentBindings, SourcePropertiesKeepTheirRangesAndRefuseNonFiniteValues)
{
    AudioSource& source = MakeSource();
    LogModeRecorder log;
    // pitch (NaN and ±∞ kept 1.5), volume after NaN, volume 7, spread 400, pan level -1, max below min,
    // minVolume.
    EXPECT_EQ(Call("AudioSourceFixture", "Ranges", {Wrap(&source)}), "1.5 0.25 1 360 0 4 0");
    const int id = source.GetInstanceID();
    EXPECT_EQ(CountWith("Attempt to set pitch to NaN value from script ignored!", kScriptingWarning, id), 1);
    // Plus and minus infinity produce the same text, hence two entries.
    EXPECT_EQ(CountWith("Attempt to set pitch to infinite value from script ignored!", kScriptingWarning, id),
              2);
    EXPECT_EQ(CountWith("Attempt to set volume to NaN value from script ignored!", kScriptingWarning, id), 1);
    EXPECT_EQ(
        LogModeRecorder::Count("minVolume is not supported anymore. Use min-, maxDistance and rolloffMode "
                               "instead."),
        2);
    // The native value is read as well, so a refused pitch that reached the source would show even
    // if the script's getter hid it.
    EXPECT_EQ(source.GetPitch(), 1.5f);

    EXPECT_EQ(Call("AudioSourceFixture", "Flags", {Wrap(&source)}), "True True True True False Linear 255");
    EXPECT_TRUE(source.GetMute() && source.GetBypassEffects() && source.GetIgnoreListenerPause());
    EXPECT_FALSE(source.GetPlayOnAwake());
}

TEST_F(AudioComponentBindings, TheComponentShortcutIsTheSource)
{
    AudioSource& source = MakeSource();
    // The fixture gets the game object here, not the source, because the shortcut has to find the
    // source by itself.
    EXPECT_EQ(Call("AudioSourceFixture", "Shortcut", {Wrap(&source.GetGameObject())}), "AudioSource True");
}

// The deprecated delay counts samples at 44.1 kHz: 44,100 of them are one second, 48,000 frames of the
// loopback output.
TEST_F(AudioComponentBindings, PlayWithADelayInSamplesStartsOneSecondLaterAndWarns)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Clip);
    LogModeRecorder log;
    const std::string deprecated =
        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
    // The argument is passed by address, so its width has to match the 64-bit parameter on the
    // script side.
    UInt64 delay = 44100;
    Invoke("AudioSourceFixture", "Play", {Wrap(&source), &delay});
    EXPECT_EQ(CountWith(deprecated, kScriptingWarning, source.GetInstanceID()), 1);
    // The script only asks for playback, so the update that Start would normally make has to be
    // made here before rendering.
    GetAudioManager().Update();
    // Two seconds are rendered, so that a start at the one-second mark falls well inside the mix.
    const std::vector<float> mix = Render(96000);
    EXPECT_NEAR(double(AudioKitTest::FirstSoundingFrame(mix)), 48000.0, 2.0);

    // Stopping first means that IsPlaying below can only be true because of the second Play.
    source.Stop();
    delay = 0;
    Invoke("AudioSourceFixture", "Play", {Wrap(&source), &delay});
    // The same recorder is still running, so a count of one is the first call's warning and shows
    // that a zero delay adds none.
    EXPECT_EQ(LogModeRecorder::Count(deprecated), 1);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioComponentBindings, ADestroyedSourceRaisesNullReferenceAfterTheDelayWarning)
{
    // The wrapper is taken while the source lives, because it has to outlast the native object for
    // the script to use it afterwards.
    MonoObject* wrapper = Wrap(&MakeSource());
    DestroyObjectHighLevel(m_Made.back());
    // TearDown destroys everything left in m_Made, so an object destroyed by the test must leave
    // the list or it would be destroyed twice.
    m_Made.pop_back();
    LogModeRecorder log;
    EXPECT_EQ(Call("AudioSourceFixture", "Destroyed", {wrapper}),
              "NullReferenceException NullReferenceException NullReferenceException NullReferenceException");
    // The warning is logged although the object is gone, and with no object to point at its
    // context is instance ID 0.
    EXPECT_EQ(
        CountWith(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
            kScriptingWarning, 0),
        1);
}

// Two frames set and read back from frame 1 of a two-channel clip; an array shorter than a frame, or none,
// moves nothing.
TEST_F(AudioComponentBindings, AScriptsClipTellsItsFormatAndMovesWholeFrames)
{
    // The 4800 counts frames, not single values: 4800 / 48000 gives the length of 0.1 seconds. The
    // four values are two frames of left and right.
    EXPECT_EQ(Call("AudioSourceFixture", "ClipData"), "4800 2 48000 0.1 True 0.5,-0.5,0.25,-0.25 0");
}

TEST_F(AudioComponentBindings, AClipTooLongForTheKitIsRefusedWithoutHarm)
{
    // The mark limits the check below to text logged after this point.
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("AudioSourceFixture", "HugeClip"), "True 0");
    EXPECT_FALSE(ScriptTestLog::Text(mark).empty());
}

TEST_F(AudioComponentBindings, SettingsClampTheBufferAndTheCurrentRateDoesNotRestart)
{
    unsigned length = 0;
    int count = 0;
    ASSERT_EQ(GetAudioManager().GetSystem()->getDSPBufferSize(&length, &count), AudioKit::kResultOK);
    // A restart would close the kit's system, so an unchanged count of closes proves that setting
    // the current rate left it running.
    const int closes = RecordingAudioKit::CountOf("System::close");
    int rate = 48000;
    Invoke("AudioSourceFixture", "SetOutputSampleRate", {&rate});
    EXPECT_EQ(RecordingAudioKit::CountOf("System::close"), closes);

    // One request lies below the range and one above it: 16 is raised to 64 and 10000 is lowered
    // to 4096, while the rate and speaker mode stay as they were.
    for (const auto& [asked, used] : {std::pair{16, "64"}, std::pair{10000, "4096"}})
    {
        int bufferLength = asked;
        EXPECT_EQ(Call("AudioSourceFixture", "Settings", {&bufferLength}),
                  std::string(used) + " 48000 Stereo");
    }
    // The length read at the start is put back, so the checks that follow do not run on the 4096
    // buffer.
    int original = int(length);
    Call("AudioSourceFixture", "Settings", {&original});

    // A rate the kit refuses is logged, and the kit starts again at the one it had.
    const size_t mark = ScriptTestLog::Mark();
    rate = -5;
    Invoke("AudioSourceFixture", "SetOutputSampleRate", {&rate});
    EXPECT_TRUE(ScriptTestLog::Contains("-5Hz is an invalid output samplerate for this platform", mark));
    EXPECT_EQ(GetAudioManager().GetOutputSampleRate(), 48000);
}

TEST_F(AudioComponentBindings, TheListenerSetsTheVolumeAndPauseAndReadsTheMix)
{
    float volume = 0.5f;
    EXPECT_EQ(Call("AudioSourceFixture", "Listener", {&volume}), "0.5 True False 256 -1");
    // The recorder starts after the valid call and spans the whole loop, so the totals below are
    // one for NaN and two for the infinities.
    LogModeRecorder log;
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
    {
        volume = bad;
        EXPECT_EQ(Call("AudioSourceFixture", "Listener", {&volume}), "0.5 True False 256 -1") << bad;
    }
    EXPECT_EQ(LogModeRecorder::Count("Attempt to set the listener volume to NaN value from script ignored!"),
              1);
    EXPECT_EQ(
        LogModeRecorder::Count("Attempt to set the listener volume to infinite value from script ignored!"), 2);
    // Below silent and far past full, the volume is held to the mix's range.
    volume = -5.0f;
    EXPECT_EQ(Call("AudioSourceFixture", "Listener", {&volume}), "0 True False 256 -1");
    // 1e30 is huge but finite, so it is clamped to 1 and not refused as infinity is.
    volume = 1e30f;
    EXPECT_EQ(Call("AudioSourceFixture", "Listener", {&volume}), "1 True False 256 -1");
    // The volume belongs to the manager and not to an object of this test, so it goes back to full
    // for tests that measure loudness.
    GetAudioManager().SetListenerVolume(1.0f);
}

TEST_F(AudioComponentBindings, TheMicrophoneListsNamedDevicesAndRefusesBadStarts)
{
    RecordingAudioKit::ListRecordDrivers({});
    EXPECT_EQ(Call("AudioSourceFixture", "Microphones"), "0 True False 0");

    AudioManager::SetMicrophoneAccessQuery([] { return true; });
    // Both devices carry the same name, and the list must keep both entries.
    RecordingAudioKit::ListRecordDrivers({"Mic", "Mic"});
    const size_t mark = ScriptTestLog::Mark();
    // A length of zero seconds is the bad start: it has to be refused with the logged message.
    int length = 0;
    EXPECT_EQ(Call("AudioSourceFixture", "NamedMicrophones", {&length}), "Mic,Mic 1 True");
    EXPECT_TRUE(ScriptTestLog::Contains("Length of the recording must be greater than zero (0)", mark));
    // The query is set through a static function, so it is cleared here to keep it from answering
    // for later tests.
    AudioManager::SetMicrophoneAccessQuery(nullptr);
}

// While the 1 kHz sine plays, the whole mix sounds and the source's strongest spectrum bin (1024 bins over
// 24 kHz) is 1 kHz's.
TEST_F(AudioComponentBindings, TheListenerAndTheSourceTellWhatPlays)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Clip);
    Start(source);
    // A tenth of a second is rendered first, since the level and spectrum can only describe sound
    // already mixed.
    Render(4800);
    const std::vector<std::string> heard = Split(Call("AudioSourceFixture", "Heard", {Wrap(&source)}));
    // The assertion stops the test before the two words are indexed.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_GT(std::stof(heard[0]), 0.1f);
    // Integer division gives 1024000 / 24000 = 42 where the exact value is 42.67, so the tolerance
    // of one admits bins 41 to 43.
    EXPECT_NEAR(std::stoi(heard[1]), 1000 * 1024 / 24000, 1);
}

// A source played while the listener is paused waits silently, playing as far as the script can tell, and
// is heard once the pause ends.
TEST_F(AudioComponentBindings, ASourcePlayedDuringThePauseIsHeardWhenThePauseEnds)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Clip);
    // The pause must come before Start, otherwise this would test pausing a source that already
    // sounds.
    GetAudioManager().SetPause(true);
    Start(source);
    EXPECT_TRUE(source.IsPlaying());
    // The comparison is exact: a paused listener must give true silence, not just a quiet mix.
    EXPECT_EQ(AudioKitTest::Rms(Render(4800), 0, 0, 4800), 0.0);
    GetAudioManager().SetPause(false);
    GetAudioManager().Update();
    const std::vector<float> mix = Render(9600);
    // The first 2400 frames, 50 ms, are left out so the start of the sound does not lower the
    // level. A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354, and half a decibel
    // allows roughly 6% either way.
    EXPECT_NEAR(AudioKitTest::Decibels(AudioKitTest::Rms(mix, 0, 2400, 9600) / (0.5 / std::sqrt(2.0))), 0.0, 0.5);
    // Rms takes an end frame but PeakFrequency a frame count, so this one covers frames 2400 to
    // 7200.
    EXPECT_NEAR(AudioKitTest::PeakFrequency(mix, 0, 2400, 4800), 1000.0, 2.0);
}

TEST_F(AudioComponentBindings, ADestroyedClipGivenToASourceCountsAsNone)
{
    AudioSource& source = MakeSource();
    m_Clip->SetName("Sine");
    EXPECT_EQ(Call("AudioSourceFixture", "ClipOf", {Wrap(&source), Wrap(m_Clip)}), "Sine");
    AudioClip* clip = Object::Produce<AudioClip>();
    MonoObject* destroyed = Wrap(clip);
    DestroyObjectHighLevel(clip);
    // The source was given "Sine" just before, so "null" shows that the destroyed clip replaced it
    // and was not simply ignored.
    EXPECT_EQ(Call("AudioSourceFixture", "ClipOf", {Wrap(&source), destroyed}), "null");
}

TEST_F(AudioComponentBindings, ZoneDelaysReadAsWholeSecondsAndRangesHold)
{
    AudioReverbZone& zone = Add<AudioReverbZone>(MakeSource());
    // reflectionsDelay and reverbDelay 0.05, room -20000, min 3 then max 1, the user preset.
    EXPECT_EQ(Call("AudioFilterSettingsFixture", "Zone", {Wrap(&zone)}), "0 0 -10000 3 User");
    // Both delays read as 0 in the script for different reasons: the reflections delay loses its
    // fraction when it is set, while the reverb delay keeps 0.05 and loses it only when read.
    EXPECT_EQ(zone.GetReflectionsDelay(), 0.0f);
    EXPECT_EQ(zone.GetReverbDelay(), 0.05f);
}

TEST_F(AudioComponentBindings, EchoDelaysAreWholeMillisecondsInTheEchosRange)
{
    AudioEchoFilter& echo = Add<AudioEchoFilter>(MakeSource());
    const struct
    {
        // The rows run in order on one echo, so the NaN row expects the 40 left by the row before
        // it. Fractions are cut, not rounded (499.9 gives 499), 3 is raised to 10, and a negative
        // delay ends at the top of the range, 5000.
        float asked;
        const char* read;
    } cases[] = {{499.9f, "499"},
                 {3.0f, "10"},
                 {9000.0f, "5000"},
                 {-1.0f, "5000"},
                 {1e30f, "5000"},
                 {40.0f, "40"},
                 // Not a number: the delay stays, and the script is told.
                 {std::numeric_limits<float>::quiet_NaN(), "40"}};
    LogModeRecorder log;
    for (const auto& c : cases)
    {
        float delay = c.asked;
        EXPECT_EQ(Call("AudioFilterSettingsFixture", "Echo", {Wrap(&echo), &delay}), c.read) << c.asked;
    }
    // One recorder covers all rows, so a single entry also shows that the finite values out of
    // range are clamped without this warning.
    EXPECT_EQ(LogModeRecorder::Count("Attempt to set the echo delay to NaN value from script ignored!"), 1);
}

TEST_F(AudioComponentBindings, FilterSettersReachTheirEffectsAtOnce)
{
    AudioSource& source = MakeSource();
    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(source);
    AudioChorusFilter& chorus = Add<AudioChorusFilter>(source);
    AudioReverbFilter& reverb = Add<AudioReverbFilter>(source);
    // The chorus refuses a NaN feedback; the cave preset's values replace the reverb's.
    EXPECT_EQ(Call("AudioFilterSettingsFixture", "Filters", {Wrap(&lowPass), Wrap(&chorus), Wrap(&reverb)}),
              "1000 2 3 Cave");
    // The expected decay comes from the kit's own preset table, so the test holds no copy of the
    // number.
    EXPECT_EQ(reverb.GetDecayTime(), AudioKit::ReverbPreset(9).decayTime);
    float cutoff = 0.0f;
    ASSERT_NE(lowPass.GetExistingDSP(), nullptr);
    // The cutoff is read from the effect unit itself. No update or render lies between the
    // script's setter and this read, so the value must have been passed on immediately.
    ASSERT_EQ(lowPass.GetExistingDSP()->getParameter(AudioKit::kLowPassCutoff, &cutoff), AudioKit::kResultOK);
    EXPECT_EQ(cutoff, 1000.0f);
}

TEST_F(AudioComponentBindings, EverySetterOfADestroyedComponentRaises)
{
    AudioSource& source = MakeSource();
    MonoObject* lowPass = Wrap(&Add<AudioLowPassFilter>(source));
    MonoObject* echo = Wrap(&Add<AudioEchoFilter>(source));
    MonoObject* zone = Wrap(&Add<AudioReverbZone>(source));
    // Destroying the game object takes all its components with it, which leaves three wrappers
    // without a native object.
    DestroyObjectHighLevel(m_Made.back());
    m_Made.pop_back();
    EXPECT_EQ(Call("AudioFilterSettingsFixture", "Destroyed", {lowPass, echo, zone}),
              "NullReferenceException NullReferenceException NullReferenceException");
}

// NaN and infinities are refused by every float setter of a source and a zone; a play position before
// the start or past what a position counts is refused too. Each refusal is one warning naming the
// property, and the value set before is read back unchanged.
TEST_F(AudioComponentBindings, ValuesNoPropertyCanHoldAreRefusedAndTheOldValueKept)
{
    AudioSource& source = MakeSource();
    // The play position needs a clip to refer to: 0.25 seconds and 1000 samples both lie inside
    // this one-second sine.
    source.SetClip(m_Clip);
    AudioReverbZone& zone = Add<AudioReverbZone>(source);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Object* component;
        const char* property;
        // This valid value is set first, so that there is a known old value to keep.
        float good;
        float bad;
        // The phrase completes the expected warning after "to".
        const char* refused;
    };
    // These two cases are finite numbers that only a play position refuses, so they stand apart
    // from the table below.
    std::vector<Case> cases = {{&source, "time", 0.25f, -3.0f, "a negative value"},
                               {&source, "time", 0.25f, 1e30f, "a value past any play position"}};
    const std::pair<Object*, std::vector<std::pair<const char*, float>>> properties[] = {
        {&source,
         {{"time", 0.25f},
          {"volume", 0.5f},
          {"pitch", 1.5f},
          {"panLevel", 0.5f},
          {"spread", 90.0f},
          {"dopplerLevel", 2.0f},
          {"minDistance", 2.0f},
          {"maxDistance", 50.0f},
          {"pan", 0.5f}}},
        {&zone,
         {{"minDistance", 5.0f},
          {"maxDistance", 20.0f},
          {"decayTime", 2.0f},
          {"HFReference", 4000.0f},
          {"roomRolloffFactor", 1.0f},
          {"diffusion", 50.0f},
          {"density", 50.0f}}}};
    // Nine source and seven zone properties with three bad values each give 48 cases, 50 with the
    // two above.
    for (const auto& [component, list] : properties)
        for (const auto& [property, good] : list)
            for (const auto& [bad, refused] : {std::pair{nan, "NaN value"}, {inf, "infinite value"}, {-inf, "infinite value"}})
                cases.push_back({component, property, good, bad, refused});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.component->GetClassName() << "." << c.property << " = " << c.bad);
        float value = c.good;
        // The text read back after the valid value is the reference, so the test does not depend
        // on how the script formats the number.
        const std::string kept = Call("AudioSourceFixture", "SetFloat", {Wrap(c.component), ScriptingStringNew(c.property), &value});
        // Each case needs a fresh recorder: both infinities log the same text for a property, and
        // a shared one would count two for the second.
        LogModeRecorder log;
        value = c.bad;
        EXPECT_EQ(Call("AudioSourceFixture", "SetFloat", {Wrap(c.component), ScriptingStringNew(c.property), &value}), kept);
        EXPECT_EQ(CountWith(std::string("Attempt to set ") + c.property + " to " + c.refused + " from script ignored!",
                            kScriptingWarning, c.component->GetInstanceID()),
                  1);
    }

    // The sample position is an integer, which cannot be NaN or infinite, so a negative value is
    // the refusal tested here.
    int samples = 1000;
    EXPECT_EQ(Call("AudioSourceFixture", "SetInt", {Wrap(&source), ScriptingStringNew("timeSamples"), &samples}), "1000");
    LogModeRecorder log;
    samples = -1;
    EXPECT_EQ(Call("AudioSourceFixture", "SetInt", {Wrap(&source), ScriptingStringNew("timeSamples"), &samples}), "1000");
    EXPECT_EQ(CountWith("Attempt to set timeSamples to a negative value from script ignored!", kScriptingWarning,
                        source.GetInstanceID()),
              1);
}
