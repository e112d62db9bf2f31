// The audio manager: the kit's start and its failures, the listener volume, pause and the DSP clock,
// and restarts at another rate or block size.

#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Waits until the kit's clock moved on (the no-sound output mixes in real time).
void WaitForMixing(AudioManager& manager)
{
    // Polls up to 200 times with 5 ms between, about a second at least, and returns quietly if the
    // clock still stands. A caller that needs the clock to have moved must check it itself.
    const uint64_t start = manager.GetDSPClock();
    for (int i = 0; i < 200 && manager.GetDSPClock() == start; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
} // namespace

TEST_F(AudioTest, WithoutDriverTheManagerStartsOnTheNoSoundOutput)
{
    StartManager();
    ASSERT_NE(Manager().GetSystem(), nullptr);
    EXPECT_EQ(RecordingAudioKit::CountOf("System::setOutput"), 1);
    EXPECT_EQ(RecordingAudioKit::CountOf("System::init"), 1);
    ASSERT_NE(Manager().GetMainMix(), nullptr);
    ASSERT_NE(Manager().GetIgnoreMix(), nullptr);
    AudioKit::ChannelGroup* parent = nullptr;
    // Both mixes hang directly under the master group, side by side, so the volume of one does not
    // scale the other.
    ASSERT_EQ(Manager().GetMainMix()->getParentGroup(&parent), AudioKit::kResultOK);
    EXPECT_EQ(parent, Manager().GetMasterGroup());
    ASSERT_EQ(Manager().GetIgnoreMix()->getParentGroup(&parent), AudioKit::kResultOK);
    EXPECT_EQ(parent, Manager().GetMasterGroup());
    EXPECT_EQ(RecordingAudioKit::CountOf("System::set3DSettings"), 1);
    // The clock runs with nothing to hear.
    WaitForMixing(Manager());
    EXPECT_GT(Manager().GetDSPTime(), 0.0);
}

TEST_F(AudioTest, EachFailingStartStepLogsItsLineAndLeavesNoSystem)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    // Several steps share a text, such as System_Create and System::init, so the trace with the
    // call's name is what tells their failures apart.
    const Case cases[] = {
        {"System_Create", "FMOD failed to initialize ... "},
        {"System::getNumDrivers", "FMOD failed to get number of drivers ... "},
        {"System::setOutput", "FMOD failed to initialize nosound device ... "},
        {"System::getDriverCaps", "FMOD failed to get driver capabilities ... "},
        {"System::init", "FMOD failed to initialize ... "},
        {"System::setStreamBufferSize", "FMOD failed to initialize ... "},
        {"System::setCallback", "FMOD failed to setup system callbacks ... "},
        {"System::set3DRolloffCallback", "FMOD failed to setup channel callbacks ... "},
        {"System::createChannelGroup", "FMOD failed to setup channel groups ... "},
        {"ChannelGroup::addGroup", "FMOD failed to setup channel groups ... "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The test framework sets up the fixture once per test, so each case repeats it by hand to
        // begin with a manager that has not been started.
        TearDown();
        SetUp();
        // Armed before the start. With no count given, each call of this name fails.
        RecordingAudioKit::Fail(c.call, AudioKit::kResultMemory);
        ScopedLogCatcher log;
        StartManager();
        // The logged line is the step's text followed directly by the kit's text for the result.
        EXPECT_TRUE(log.Contains(std::string(c.message) + AudioKit::ResultText(AudioKit::kResultMemory)));
        // A start that fails partway must not leave a half-made system behind: GetSystem gives
        // null and the error stays readable.
        EXPECT_EQ(Manager().GetSystem(), nullptr);
        EXPECT_EQ(Manager().GetLastError(), AudioKit::kResultMemory);
        EXPECT_EQ(Manager().GetLastErrorString(), AudioKit::ResultText(AudioKit::kResultMemory));
        // Per-frame work and creation are skipped.
        Manager().Update();
        EXPECT_EQ(Manager().CreateSound("x.wav", AudioKit::kModeDefault, nullptr), nullptr);
    }
}

TEST_F(AudioTest, RefusedSpeakerModeFallsBackToStereo)
{
    // The count of 1 makes only the first call fail. The second, with stereo, succeeds, which
    // gives the two calls counted below.
    RecordingAudioKit::Fail("System::setSpeakerMode", AudioKit::kResultInvalidParam, 1);
    ScopedLogCatcher log;
    StartManager();
    EXPECT_TRUE(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. "
                             "Falling back to stereo."));
    EXPECT_EQ(RecordingAudioKit::CountOf("System::setSpeakerMode"), 2);
    EXPECT_NE(Manager().GetSystem(), nullptr);

    TearDown();
    SetUp();
    // Without a count the stereo attempt is refused too, so the start gives up. The log catcher
    // from the first half is still listening.
    RecordingAudioKit::Fail("System::setSpeakerMode", AudioKit::kResultInvalidParam);
    StartManager();
    EXPECT_TRUE(log.Contains("FMOD failed to set speaker mode ... "));
    EXPECT_EQ(Manager().GetSystem(), nullptr);
}

TEST_F(AudioTest, SpeakerModeChangeRestartsTheKit)
{
    StartManager();
    // Asking for stereo here causes no restart, so the init count stays at 1; only a mode that
    // differs from the applied one closes the system and starts it again.
    Manager().SetSpeakerMode(AudioKit::kSpeakerModeStereo);
    EXPECT_EQ(RecordingAudioKit::CountOf("System::init"), 1);
    Manager().SetSpeakerMode(AudioKit::kSpeakerModeMatrix5Point1);
    EXPECT_EQ(RecordingAudioKit::CountOf("System::close"), 1);
    EXPECT_EQ(RecordingAudioKit::CountOf("System::init"), 2);
    EXPECT_EQ(Manager().GetAppliedSpeakerMode(), AudioKit::kSpeakerModeMatrix5Point1);
    EXPECT_NE(Manager().GetSystem(), nullptr);
}

TEST_F(AudioTest, ListenerVolumeIsTheMainMixVolume)
{
    Manager().SetListenerVolume(0.5f); // no system yet: nothing
    // Without a system there is no mix to hold the volume: the 0.5 is dropped and the getter
    // answers 1.
    EXPECT_EQ(Manager().GetListenerVolume(), 1.0f);
    StartManager();
    Manager().SetListenerVolume(0.25f);
    float volume = 0.0f;
    ASSERT_EQ(Manager().GetMainMix()->getVolume(&volume), AudioKit::kResultOK);
    EXPECT_EQ(volume, 0.25f);
    EXPECT_EQ(Manager().GetListenerVolume(), 0.25f);
    // The other mix keeps full volume, so what plays there is not turned down with the listener.
    ASSERT_EQ(Manager().GetIgnoreMix()->getVolume(&volume), AudioKit::kResultOK);
    EXPECT_EQ(volume, 1.0f);
}

TEST_F(AudioTest, DSPTimeStandsStillWhilePaused)
{
    StartManager();
    // Lets the clock leave its starting value, so that the time frozen below is not simply zero.
    WaitForMixing(Manager());
    Manager().SetPause(true);
    const double pausedAt = Manager().GetDSPTime();
    // While paused the clock reads as the moment the pause began, so this value must still come
    // back after the second SetPause(true).
    const uint64_t pauseStart = Manager().GetDSPClock();
    // A second pause changes nothing: the pause still began where it did.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Manager().SetPause(true);
    EXPECT_EQ(Manager().GetDSPClock(), pauseStart);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Manager().GetDSPTime(), pausedAt);

    Manager().SetPause(false);
    // The whole span since the first pause counts as paused (the clock moves a mixing block at a time).
    EXPECT_GT(Manager().GetAccumulatedPauseTicks(), 0u);
    EXPECT_GE(Manager().GetDSPTime(), pausedAt);
    // The pause lasted at least 60 ms, 30 before the second SetPause(true) and 30 after. Had that
    // second call begun the pause anew, the first 30 ms would count as played time and break this
    // bound.
    EXPECT_LT(Manager().GetDSPTime(), pausedAt + 0.03);
    Manager().SetPause(false);
}

TEST_F(AudioTest, OutputRateAndBlockChangesRestartTheKit)
{
    StartManager();
    Manager().SetListenerVolume(0.5f);
    Manager().SetOutputSampleRate(22050);
    EXPECT_EQ(Manager().GetOutputSampleRate(), 22050);
    ASSERT_NE(Manager().GetSystem(), nullptr);
    EXPECT_EQ(RecordingAudioKit::CountOf("System::init"), 2);

    ScopedLogCatcher log;
    // A refused rate must leave the manager usable: the old rate of 22050 is still reported and a
    // system exists.
    Manager().SetOutputSampleRate(1);
    EXPECT_TRUE(log.Contains("1Hz is an invalid output samplerate for this platform"));
    EXPECT_EQ(Manager().GetOutputSampleRate(), 22050);
    EXPECT_NE(Manager().GetSystem(), nullptr);

    Manager().SetDSPBufferSize(10, 1);
    // A length of 10 was asked for but the message speaks of 64, so the length is raised before it
    // is tried; the count of 1 goes through as given.
    EXPECT_TRUE(log.Contains("DSP ringbuffer of 64 samples (x 1) is invalid for this platform"));
    EXPECT_NE(Manager().GetSystem(), nullptr);
    Manager().SetDSPBufferSize(512, 4);
    unsigned length = 0;
    int count = 0;
    // Read from the kit's system rather than the manager, to show that the new size really reached
    // it.
    ASSERT_EQ(Manager().GetSystem()->getDSPBufferSize(&length, &count), AudioKit::kResultOK);
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(count, 4);
}

TEST_F(AudioTest, PlaySoundFollowsTheManagersPause)
{
    StartManager();
    // 44 bytes of header and 4800 two-byte samples of silence, 9644 bytes in all.
    std::vector<unsigned char> wav(44 + 4800 * 2, 0);
    const unsigned char header[] = {'R', 'I', 'F',  'F',  0,   0,   0,   0,    'W',  'A', 'V',
                                    'E', 'f', 'm',  't',  ' ', 16,  0,   0,    0,    1,   0,
                                    1,   0,   0x80, 0xBB, 0,   0,   0,   0x77, 1,    0,   2,
                                    0,   16,  0,    'd',  'a', 't', 'a', 0x80, 0x25, 0,   0};
    std::copy(std::begin(header), std::end(header), wav.begin());
    // A RIFF size leaves out the first 8 bytes, the tag and the size field itself: 9644 - 8 =
    // 9636, written at offset 4.
    const uint32_t riffSize = uint32_t(wav.size() - 8);
    std::memcpy(&wav[4], &riffSize, 4);
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // The sound is opened from memory, so the pointer passed in place of a name says nothing of
    // its size; the length has to come from here.
    info.length = unsigned(wav.size());
    AudioKit::Sound* sound =
        Manager().CreateSound(reinterpret_cast<const char*>(wav.data()), AudioKit::kModeOpenMemory, &info);
    ASSERT_NE(sound, nullptr);

    bool paused = false;
    AudioKit::Channel channel = Manager().PlaySound(sound, false);
    ASSERT_EQ(channel.getPaused(&paused), AudioKit::kResultOK);
    EXPECT_FALSE(paused);
    Manager().SetPause(true);
    // The same arguments as before, but now the manager is paused, so the channel starts paused as
    // well.
    channel = Manager().PlaySound(sound, false);
    ASSERT_EQ(channel.getPaused(&paused), AudioKit::kResultOK);
    EXPECT_TRUE(paused);

    RecordingAudioKit::Fail("System::playSound", AudioKit::kResultMemory);
    // A failed play still returns a channel object, one whose handle is invalid. Calls on it
    // report that, while the cause is kept as the manager's last error.
    channel = Manager().PlaySound(sound, false);
    EXPECT_EQ(channel.getPaused(&paused), AudioKit::kResultInvalidHandle);
    EXPECT_EQ(Manager().GetLastError(), AudioKit::kResultMemory);
}

TEST_F(AudioTest, SettingsAreStoredInTheirOrder)
{
    TypeTree tree;
    GenerateTypeTree(Manager(), tree);
    // Compared exactly, so a field that is renamed, moved, added or given another type fails here.
    // Six fields of 4 bytes make up the 24 of the first entry.
    const std::vector<std::string> expected = {
        "0|Base|AudioManager|24|0x0",   "1|m_Volume|float|4|0x0",       "1|Rolloff Scale|float|4|0x0",
        "1|m_SpeedOfSound|float|4|0x0", "1|Doppler Factor|float|4|0x0", "1|Default Speaker Mode|SInt32|4|0x0",
        "1|m_DSPBufferSize|int|4|0x0",
    };
    EXPECT_EQ(FlattenTree(tree), expected);
}
