// Custom DSP units in group chains and as channels, and the recording kit.
#include "Platform/AudioKit/RecordingAudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <atomic>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// out = in × the gain in the user data.
Result ScaleRead(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    // The float is read through the pointer on each call, so the variable handed to MakeUnit has
    // to live as long as the unit can still be run.
    const float gain = *static_cast<float*>(state->userData);
    // One index walks both buffers, which works only while input and output have the same channel
    // count.
    EXPECT_EQ(inChannels, outChannels);
    // `length` counts frames and the samples are interleaved, so the loop covers length × channels
    // floats.
    for (unsigned i = 0; i < length * unsigned(outChannels); ++i)
        out[i] = in[i] * gain;
    return kResultOK;
}

// out = in + the value in the user data (a generator when played as a channel).
Result OffsetRead(DSPState* state, float* in, float* out, unsigned length, int, int outChannels)
{
    const float offset = *static_cast<float*>(state->userData);
    // The input is read even when the unit plays as a channel; a generated level equal to the
    // offset therefore relies on a silent input (0 + 0.3 = 0.3).
    for (unsigned i = 0; i < length * unsigned(outChannels); ++i)
        out[i] = in[i] + offset;
    return kResultOK;
}

DSP* MakeUnit(System* system, DSPReadCallback read, float* userData)
{
    DSPDescription description{};
    description.read = read;
    description.userData = userData;
    DSP* unit = nullptr;
    // ASSERT_EQ returns without a value and cannot be used in a function that returns one, so a
    // failure is recorded here and the caller still gets `unit`.
    EXPECT_EQ(system->createDSP(&description, &unit), kResultOK);
    return unit;
}
} // namespace

// The expected level tells the two possible orders apart: adding first gives (0.5 + 0.1) × 0.5 =
// 0.3, while scaling first would give 0.5 × 0.5 + 0.1 = 0.35.
TEST(AudioKitDSPTests, GroupChainRunsOnTheGroupSumInOrder)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // The 4800 frames outlast the four renders of 64 frames below, so no check can run into the
    // end of the sound.
    Sound* sound = SoundFromMemory(kit.Get(), MakeWav(std::vector<float>(4800, 0.5f), 1, kRate, 16));
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kit->createChannelGroup("Wet Group", &group), kResultOK);
    float half = 0.5f, offset = 0.1f;
    DSP* scale = MakeUnit(kit.Get(), ScaleRead, &half);
    DSP* add = MakeUnit(kit.Get(), OffsetRead, &offset);
    ASSERT_EQ(group->addDSP(add), kResultOK);
    ASSERT_EQ(group->addDSP(scale), kResultOK); // added last, nearest the output: runs last
    Channel channel;
    // Starting paused lets the channel join the group before its first frame is mixed.
    ASSERT_EQ(kit->playSound(sound, true, &channel), kResultOK);
    channel.setChannelGroup(group);
    channel.setPaused(false);
    // Rendered audio is interleaved stereo, so index 10 is the left sample of frame 5.
    EXPECT_NEAR(kit.Render(64)[10], (0.5f + 0.1f) * 0.5f, 1e-5f);

    // With the adder bypassed, just the scale is left: 0.5 × 0.5 = 0.25.
    ASSERT_EQ(add->setBypass(true), kResultOK);
    EXPECT_NEAR(kit.Render(64)[10], 0.25f, 1e-5f);
    // Now one unit is bypassed and the other detached, so the source level of 0.5 comes through
    // unchanged.
    ASSERT_EQ(scale->remove(), kResultOK);
    EXPECT_NEAR(kit.Render(64)[10], 0.5f, 1e-5f);
    void* userData = nullptr;
    // remove() detaches the unit without destroying it: its user data can still be queried, and it
    // needs a release() of its own.
    EXPECT_EQ(scale->getUserData(&userData), kResultOK);
    EXPECT_EQ(userData, &half);
    EXPECT_EQ(scale->release(), kResultOK);
    EXPECT_EQ(group->release(), kResultOK); // its channel goes on in the master group
    EXPECT_NEAR(kit.Render(64)[10], 0.5f, 1e-5f);
}

TEST(AudioKitDSPTests, UnitPlaysAsAChannelAndStopsWhenRemoved)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    float level = 0.3f;
    DSP* generator = MakeUnit(kit.Get(), OffsetRead, &level);
    Channel channel;
    ASSERT_EQ(kit->playDSP(generator, true, &channel), kResultOK);
    // The channel was started paused, so the generator must not be heard yet.
    EXPECT_EQ(Rms(kit.Render(64), 0, 0, 64), 0.0);
    channel.setPaused(false);
    // Panned fully right, the generator's 0.3 must be missing from the left sample of frame 10
    // (index 20) and whole in the right one (index 21).
    channel.setPan(1);
    const std::vector<float> out = kit.Render(64);
    EXPECT_NEAR(out[20], 0.0f, 1e-6f);
    EXPECT_NEAR(out[21], 0.3f, 1e-6f);
    // A non-null start value shows that the call itself wrote the null: a channel playing a unit
    // has no sound.
    Sound* sound = reinterpret_cast<Sound*>(1);
    EXPECT_EQ(channel.getCurrentSound(&sound), kResultOK);
    EXPECT_EQ(sound, nullptr);

    // Removing the unit ends the channel that plays it. `playing` starts as true so that the false
    // below must come from the call.
    ASSERT_EQ(generator->remove(), kResultOK);
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), kResultOK);
    EXPECT_FALSE(playing);
    // The right side is measured because the pan above left the left side silent anyway.
    EXPECT_EQ(Rms(kit.Render(64), 1, 0, 64), 0.0);
}

TEST(AudioKitDSPTests, GroupsFormATreeAndRefuseCycles)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    ChannelGroup *master = nullptr, *outer = nullptr, *inner = nullptr;
    kit->getMasterChannelGroup(&master);
    kit->createChannelGroup("outer", &outer);
    kit->createChannelGroup("inner", &inner);
    ASSERT_EQ(outer->addGroup(inner), kResultOK);
    // `outer` is already the parent of `inner`, so this would close a loop; the master group in
    // the next call is an ancestor too, one level further up.
    EXPECT_EQ(inner->addGroup(outer), kResultInvalidParam);
    EXPECT_EQ(inner->addGroup(master), kResultInvalidParam);
    ChannelGroup* parent = nullptr;
    inner->getParentGroup(&parent);
    EXPECT_EQ(parent, outer);

    Sound* sound = SoundFromMemory(kit.Get(), MakeWav(std::vector<float>(4800, 0.5f), 1, kRate, 16));
    Channel channel;
    kit->playSound(sound, true, &channel);
    channel.setChannelGroup(inner);
    channel.setPaused(false);
    // Volumes multiply on the way up the tree: 0.5 × 0.5 (inner) × 0.5 (outer) = 0.125.
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    EXPECT_NEAR(kit.Render(64)[10], 0.125f, 1e-5f);
    float wave[32];
    // A group's wave data includes the volumes applied up to and including its own, whereas the
    // channel's, read below, is still at the source level of 0.5.
    ASSERT_EQ(outer->getWaveData(wave, 32, 0), kResultOK);
    EXPECT_NEAR(wave[31], 0.125f, 1e-5f);
    ASSERT_EQ(channel.getWaveData(wave, 32, 1), kResultOK);
    EXPECT_NEAR(wave[31], 0.5f, 1e-5f);
    outer->release(); // inner moves up to the master group
    inner->getParentGroup(&parent);
    EXPECT_EQ(parent, master);
    // With `outer` gone its volume no longer counts, which leaves 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(kit.Render(64)[10], 0.25f, 1e-5f);
}

// Blocks of uneven lengths, one of them longer than the history ring, carry the ring's write position
// across its end: the wave data still reads the newest output, oldest first.
TEST(AudioKitDSPTests, WaveDataIsTheNewestOutputAcrossTheHistoryRingsEnd)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // The three renders take 17001 frames in total, so the ramp does not run out. Its values
    // repeat every 997 frames, far more than the 64 compared, so a window read from a slightly
    // wrong position shows up as a mismatch.
    std::vector<float> ramp(40000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i % 997) / 997.0f - 0.5f;
    Sound* sound = SoundFromMemory(kit.Get(), MakeWav(ramp, 1, kRate, 16));
    Channel channel;
    kit->playSound(sound, false, &channel);
    ChannelGroup* master = nullptr;
    kit->getMasterChannelGroup(&master);
    for (const unsigned frames : {5000u, 9000u, 3001u})
    {
        const std::vector<float> out = kit.Render(frames);
        float wave[64];
        ASSERT_EQ(master->getWaveData(wave, 64, 1), kResultOK);
        // The comparison is exact, since the history must hold the very floats that were rendered.
        // For 5000 frames, wave[0] is the right sample of frame 4936, at out[9873].
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(wave[i], out[(frames - 64 + unsigned(i)) * 2 + 1]) << frames << " " << i;
    }
}

TEST(AudioKitDSPTests, SpectrumPeaksAtTheTonesBin)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    Sound* sound = SoundFromMemory(kit.Get(), MakeWav(Sine(1500, 0.5, 0.5), 1, kRate, 16));
    Channel channel;
    kit->playSound(sound, false, &channel);
    // More than the 2048 frames that the transform needs, and well within the half second of tone.
    kit.Render(8192);
    ChannelGroup* master = nullptr;
    kit->getMasterChannelGroup(&master);
    std::vector<float> spectrum(1024);
    ASSERT_EQ(master->getSpectrum(spectrum.data(), 1024, 0, kWindowHanning), kResultOK);
    // 2048-point transform at 48 kHz: 23.4375 Hz a bin, 1500 Hz is bin 64.
    const size_t peak = size_t(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
    EXPECT_EQ(peak, 64u);
    // The tone falls exactly on a bin, so that bin shows its amplitude of 0.5 with the window's
    // own loss made up for.
    EXPECT_NEAR(spectrum[64], 0.5f, 0.02f);
    EXPECT_EQ(master->getSpectrum(spectrum.data(), 100, 0, kWindowHanning), kResultInvalidParam);
    EXPECT_EQ(channel.getSpectrum(spectrum.data(), 1024, 1, kWindowRect), kResultOK);
}

TEST(AudioKitRecordingTests, LogsCallsAndFailsChosenOnes)
{
    // Installed before the kit exists, so that System_Create is the first call in the log.
    RecordingAudioKit::Install();
    // The last argument limits the failure to one call. Without it, as in the next line, the
    // failure stays until it is lifted.
    RecordingAudioKit::Fail("System::setSpeakerMode", kResultInvalidParam, 1);
    RecordingAudioKit::Fail("System::createChannelGroup", kResultMemory);
    {
        // The inner scope destroys the kit before the log is read, which is what puts
        // System::release and System::close at its end.
        LoopbackKit kit(kOutputNoSound);
        EXPECT_EQ(kit.InitResult(), kResultOK);
        EXPECT_EQ(kit->setSpeakerMode(kSpeakerMode5Point1), kResultInvalidParam);
        // This call reaches the real method, which refuses a new speaker mode because the system
        // is already initialized.
        EXPECT_EQ(kit->setSpeakerMode(kSpeakerModeStereo), kResultInitialized) << "the second call runs";
        ChannelGroup* group = nullptr;
        EXPECT_EQ(kit->createChannelGroup("MainMix", &group), kResultMemory);
        EXPECT_EQ(group, nullptr);
        // Choosing kResultOK as the result lifts the failure, and the next call creates a real
        // group.
        RecordingAudioKit::Fail("System::createChannelGroup", kResultOK);
        EXPECT_EQ(kit->createChannelGroup("MainMix", &group), kResultOK);
    }
    const std::vector<std::string> calls = RecordingAudioKit::Calls();
    RecordingAudioKit::Uninstall();
    // Calls that were made to fail are logged like the others, hence the two entries each for
    // setSpeakerMode and createChannelGroup.
    const std::vector<std::string> expected = {"System_Create",
                                               "System::setOutput",
                                               "System::init",
                                               "System::setSpeakerMode",
                                               "System::setSpeakerMode",
                                               "System::createChannelGroup",
                                               "System::createChannelGroup",
                                               "System::release",
                                               "System::close"};
    EXPECT_EQ(calls, expected);

    // Uninstalled, nothing is logged or failed.
    LoopbackKit kit(kOutputNoSound);
    EXPECT_EQ(kit.InitResult(), kResultOK);
    // The count outlives Uninstall and still holds the first kit's init; the second kit's init has
    // not been added to it.
    EXPECT_EQ(RecordingAudioKit::CountOf("System::init"), 1);
}
