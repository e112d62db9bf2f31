// The mixer heard through OpenAL Soft's loopback device at 48 kHz.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <chrono>
#include <thread>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// A mono PCM16 sound holding `value` in every one of `frames` samples.
Sound* ConstantSound(System* system, float value, size_t frames, unsigned mode = kModeDefault)
{
    // The constant value makes each output sample show the gain directly. 16-bit storage is exact
    // to about 0.00003, which the 1e-4 tolerances of the tests allow for.
    return SoundFromMemory(system, MakeWav(std::vector<float>(frames, value), 1, kRate, 16), mode);
}
} // namespace

TEST(AudioKitMixerTests, SinePlaysAtItsPitchAndIsSilentAfterItsEnd)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    Sound* sound = SoundFromMemory(kit.Get(), MakeWav(Sine(1000, 0.5), 1, kRate, 16));
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    const std::vector<float> out = kit.Render(kRate);

    // The window covers 0.1 to 0.3 s, well inside the half second of tone, so neither its start
    // nor its end blurs the peak.
    EXPECT_NEAR(PeakFrequency(out, 0, 4800, 9600), 1000.0, 1.0);
    EXPECT_NEAR(PeakFrequency(out, 1, 4800, 9600), 1000.0, 1.0);
    EXPECT_NEAR(Rms(out, 0, 0, kRate / 2), 0.5 / std::sqrt(2.0), 0.002);
    // Exactly zero from just after the last frame, as no tail or noise may follow the sound.
    EXPECT_EQ(Rms(out, 0, kRate / 2 + 1, kRate), 0.0);
    EXPECT_EQ(Rms(out, 1, kRate / 2 + 1, kRate), 0.0);
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), kResultOK);
    EXPECT_FALSE(playing);

    uint64_t clock = 0;
    EXPECT_EQ(kit->getDSPClock(&clock), kResultOK);
    // The clock counts rendered frames, so one second of output moves it by exactly 48000.
    EXPECT_EQ(clock, uint64_t(kRate));
}

TEST(AudioKitMixerTests, GroupVolumeHalfIsMinusSixDecibels)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    ChannelGroup* master = nullptr;
    ChannelGroup* mainMix = nullptr;
    ASSERT_EQ(kit->getMasterChannelGroup(&master), kResultOK);
    ASSERT_EQ(kit->createChannelGroup("MainMix", &mainMix), kResultOK);
    ChannelGroup* parent = nullptr;
    // A new group hangs under the master group without being attached by hand.
    EXPECT_EQ(mainMix->getParentGroup(&parent), kResultOK);
    EXPECT_EQ(parent, master);
    Sound* sound = SoundFromMemory(kit.Get(), MakeWav(Sine(440, 1.0), 1, kRate, 16));

    Channel channel;
    // Started paused so that no frame is mixed before the channel has been moved to its group.
    ASSERT_EQ(kit->playSound(sound, true, &channel), kResultOK);
    ASSERT_EQ(channel.setChannelGroup(mainMix), kResultOK);
    ASSERT_EQ(channel.setPaused(false), kResultOK);
    const std::vector<float> full = kit.Render(9600);
    ASSERT_EQ(mainMix->setVolume(0.5f), kResultOK);
    // The same channel plays on. 9600 frames hold 88 whole cycles of 440 Hz, so both windows have
    // the same level apart from the volume, and the ratio is 20 * log10(0.5) = -6.02 dB.
    const std::vector<float> half = kit.Render(9600);

    EXPECT_NEAR(Decibels(Rms(half, 0, 0, 9600) / Rms(full, 0, 0, 9600)), -6.02, 0.05);
}

TEST(AudioKitMixerTests, DelaysStartAndEndOnTheirSample)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // Two seconds of data, so the end heard below comes from the end delay and not from the sound
    // running out.
    Sound* sound = ConstantSound(kit.Get(), 0.5f, kRate * 2);
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, true, &channel), kResultOK);
    // Both delays are absolute positions on the DSP clock, set while the channel is paused so that
    // it cannot start early.
    ASSERT_EQ(channel.setDelay(kDelayDSPClockStart, 48000), kResultOK);
    ASSERT_EQ(channel.setDelay(kDelayDSPClockEnd, 48000 + 1000), kResultOK);
    uint64_t start = 0;
    EXPECT_EQ(channel.getDelay(kDelayDSPClockStart, &start), kResultOK);
    EXPECT_EQ(start, 48000u);
    ASSERT_EQ(channel.setPaused(false), kResultOK);

    // Rendered in odd pieces, so the start and end fall inside mixer blocks.
    std::vector<float> out;
    // The third piece ends at frame 48001, so the start falls on its very last frame; the end at
    // 49000 lies inside the fourth. The pieces add up to 96000 frames.
    for (unsigned piece : {1000u, 30001u, 17000u, 1777u, 46222u})
    {
        const std::vector<float> rendered = kit.Render(piece);
        out.insert(out.end(), rendered.begin(), rendered.end());
    }
    // The end clock is exclusive: the sound fills frames 48000 to 48999, and 49000 is already
    // silent.
    ASSERT_EQ(FirstSoundingFrame(out), 48000u);
    EXPECT_NEAR(out[48000 * 2], 0.5f, 1e-4f);
    EXPECT_NEAR(out[(48000 + 999) * 2 + 1], 0.5f, 1e-4f);
    EXPECT_EQ(Rms(out, 0, 48000 + 1000, out.size() / 2), 0.0);
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), kResultOK);
    // Reaching the end clock ends the channel, although its sound still has data left.
    EXPECT_FALSE(playing);
}

TEST(AudioKitMixerTests, PanFollowsTheBalanceLaw)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    Sound* sound = ConstantSound(kit.Get(), 0.5f, kRate);
    struct Case
    {
        float pan, left, right;
    };
    // Panning lowers the far side and leaves the near one alone: 0.25 gives 0.5 * (1 - 0.25) =
    // 0.375 on the left and 0.5 on the right.
    for (const Case& c :
         {Case{0, 0.5f, 0.5f}, Case{1, 0, 0.5f}, Case{-0.5f, 0.5f, 0.25f}, Case{0.25f, 0.375f, 0.5f}})
    {
        Channel channel;
        ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
        // The channel is already running, but the loopback output moves only when Render is
        // called, so the pan applies from the first frame.
        ASSERT_EQ(channel.setPan(c.pan), kResultOK);
        const std::vector<float> out = kit.Render(256);
        EXPECT_NEAR(out[200], c.left, 1e-4f) << "pan " << c.pan;
        EXPECT_NEAR(out[201], c.right, 1e-4f) << "pan " << c.pan;
        // Otherwise the one-second sound would be mixed into the next case.
        channel.stop();
    }
}

TEST(AudioKitMixerTests, FrequencyResamplesAndLoopingWraps)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // 0.1 s of 500 Hz at 24 kHz played at 48 kHz sounds at 1 kHz and, looping, past its end.
    Sound* sound =
        SoundFromMemory(kit.Get(), MakeWav(Sine(500, 0.1, 0.5, 24000), 1, 24000, 16), kModeLoopNormal);
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    // Sets the rate at which samples are read. Doubling it from 24000 doubles the pitch and
    // shortens a pass to 2400 output frames.
    ASSERT_EQ(channel.setFrequency(48000.0f), kResultOK);
    const std::vector<float> out = kit.Render(kRate / 2);
    // Frame 12000 comes after five complete passes, so a sound that failed to loop would be silent
    // here.
    EXPECT_NEAR(PeakFrequency(out, 0, 12000, 4800), 1000.0, 1.0);
    EXPECT_NEAR(Rms(out, 0, 12000, 24000), 0.5 / std::sqrt(2.0), 0.01);
}

TEST(AudioKitMixerTests, ReusedChannelAnswersInvalidHandle)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    Sound* sound = ConstantSound(kit.Get(), 0.25f, 100);
    Channel first;
    ASSERT_EQ(kit->playSound(sound, false, &first), kResultOK);
    // 200 frames run past the 100 of the sound, so the channel has ended and can be taken for the
    // next one.
    kit.Render(200);
    bool playing = true;
    EXPECT_EQ(first.isPlaying(&playing), kResultOK) << "an ended channel still answers until it is reused";
    EXPECT_FALSE(playing);

    Channel second;
    // This takes over the ended channel, and from then on the old handle is refused both for
    // questions and for changes, so it cannot act on the new sound.
    ASSERT_EQ(kit->playSound(sound, false, &second), kResultOK);
    EXPECT_EQ(first.isPlaying(&playing), kResultInvalidHandle);
    EXPECT_EQ(first.setVolume(1.0f), kResultInvalidHandle);
    EXPECT_EQ(second.isPlaying(&playing), kResultOK);
    EXPECT_TRUE(playing);
    // A handle that was never given a channel answers the same way.
    EXPECT_EQ(Channel().stop(), kResultInvalidHandle);
}

TEST(AudioKitMixerTests, WrappingLockGivesTwoPieces)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    Sound* sound = ConstantSound(kit.Get(), 0.0f, 1000); // 2000 bytes
    void* first = nullptr;
    void* second = nullptr;
    unsigned firstLength = 0, secondLength = 0;
    // 1900 + 300 goes 200 past the end of the 2000 bytes: the first piece is the last 100 bytes
    // and the second is the 200 at the start of the data, hence the pointers 1900 apart.
    ASSERT_EQ(sound->lock(1900, 300, &first, &second, &firstLength, &secondLength), kResultOK);
    EXPECT_EQ(firstLength, 100u);
    EXPECT_EQ(secondLength, 200u);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 1900);
    EXPECT_EQ(sound->unlock(first, second, firstLength, secondLength), kResultOK);

    // A range that fits gives one piece, with the second pointer null and its length 0.
    ASSERT_EQ(sound->lock(0, 300, &first, &second, &firstLength, &secondLength), kResultOK);
    EXPECT_EQ(firstLength, 300u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondLength, 0u);
    // An offset equal to the length is already outside; it does not wrap to the start.
    EXPECT_EQ(sound->lock(2000, 10, &first, &second, &firstLength, &secondLength), kResultInvalidPosition);

    // What is written through a lock is what plays.
    ASSERT_EQ(sound->lock(0, 2000, &first, &second, &firstLength, &secondLength), kResultOK);
    int16_t* samples = static_cast<int16_t*>(first);
    for (int i = 0; i < 1000; ++i)
        samples[i] = 16384;
    // Unlocked before playing, with the same pointers and lengths that lock gave.
    sound->unlock(first, second, firstLength, secondLength);
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    EXPECT_NEAR(kit.Render(64)[10], 0.5f, 1e-4f);
}

TEST(AudioKitMixerTests, PausedMutedAndStoppedChannelsAreSilent)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    Sound* sound = ConstantSound(kit.Get(), 0.5f, kRate);
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, true, &channel), kResultOK);
    EXPECT_EQ(Rms(kit.Render(512), 0, 0, 512), 0.0);
    // Starts at 1 so that the 0 expected below has to come from the call.
    unsigned position = 1;
    EXPECT_EQ(channel.getPosition(&position, kTimeUnitPCM), kResultOK);
    EXPECT_EQ(position, 0u) << "a paused channel keeps its place";
    channel.setPaused(false);
    channel.setMute(true);
    EXPECT_EQ(Rms(kit.Render(512), 0, 0, 512), 0.0);
    channel.setMute(false);
    channel.setVolume(0.5f);
    // The sound's 0.5 times the volume 0.5 is 0.25, which also shows that unmuting brings the
    // channel back.
    EXPECT_NEAR(kit.Render(512)[100], 0.25f, 1e-4f);
    channel.stop();
    EXPECT_EQ(Rms(kit.Render(512), 0, 0, 512), 0.0);
}

TEST(AudioKitMixerTests, NoSoundOutputMixesAndRunsTheClock)
{
    LoopbackKit kit(kOutputNoSound);
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // 480 frames, far fewer than the 2048 the clock has to pass below, so the sound should be over
    // by then.
    Sound* sound = ConstantSound(kit.Get(), 0.5f, 480); // 10 ms
    Channel channel;
    ASSERT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    uint64_t before = 0, after = 0;
    kit->getDSPClock(&before);
    // The mixer's own thread runs the clock: about 150 ms of it on a machine of its own, longer on a loaded
    // one (the bound only stops a clock that never runs).
    bool playing = true;
    // Waits until the clock has moved by more than 2048 frames and the sound has ended. The limit
    // is 1000 waits of at least 10 ms, some ten seconds.
    for (int wait = 0; wait < 1000 && (after <= before + 2048 || playing); ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit->getDSPClock(&after);
        EXPECT_EQ(channel.isPlaying(&playing), kResultOK);
    }
    EXPECT_GT(after, before + 2048);
    EXPECT_FALSE(playing);
    float out[4];
    // Pulling frames by hand belongs to the loopback output and is refused with any other.
    EXPECT_EQ(kit->renderLoopback(out, 2), kResultInvalidParam);
}

TEST(AudioKitMixerTests, SettingsBeforeInitOnly)
{
    // Made without LoopbackKit because the calls before init are what is tested, so it has to be
    // released by hand at the end.
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kResultOK);
    // A rate of 100 and a buffer length of 0 are refused when set, not later at init.
    EXPECT_EQ(system->setSoftwareFormat(100, kFormatPCM16, 0, 6, 1), kResultInvalidParam);
    EXPECT_EQ(system->setDSPBufferSize(0, 4), kResultInvalidParam);
    ASSERT_EQ(system->setSoftwareFormat(44100, kFormatPCM16, 0, 6, 1), kResultOK);
    ASSERT_EQ(system->setDSPBufferSize(512, 2), kResultOK);
    ASSERT_EQ(system->setOutput(kOutputNoSound), kResultOK);
    Sound* sound = nullptr;
    // Settings are accepted before init, but sounds cannot be made yet.
    EXPECT_EQ(system->createSound("x.wav", kModeDefault, nullptr, &sound), kResultUninitialized);
    ASSERT_EQ(system->init(100, 0, nullptr), kResultOK);
    int rate = 0;
    unsigned length = 0;
    int buffers = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    system->getDSPBufferSize(&length, &buffers);
    // The values read back after init are those set before it.
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(buffers, 2);
    // Once running, the format and buffer size are fixed, and a second init is refused with the
    // same code.
    EXPECT_EQ(system->setDSPBufferSize(1024, 4), kResultInitialized);
    EXPECT_EQ(system->setSoftwareFormat(48000, kFormatPCM16, 0, 6, 1), kResultInitialized);
    EXPECT_EQ(system->init(100, 0, nullptr), kResultInitialized);
    // close keeps the system for another init with new settings
    ASSERT_EQ(system->close(), kResultOK);
    EXPECT_EQ(system->setSoftwareFormat(48000, kFormatPCM16, 0, 6, 1), kResultOK);
    EXPECT_EQ(system->init(100, 0, nullptr), kResultOK);
    system->release();
}

TEST(AudioKitMixerTests, ResultTextsCoverTheCodesCallersTest)
{
    EXPECT_STREQ(ResultText(kResultOK), "No errors.");
    // These codes must have a text of their own; which one is left open.
    for (int code : {20, 22, 36, 37, 54})
        EXPECT_STRNE(ResultText(code), "Unknown error.") << code;
    // Codes above and below the known ones get the fallback text, so any integer can be passed.
    EXPECT_STREQ(ResultText(96), "Unknown error.");
    EXPECT_STREQ(ResultText(-1), "Unknown error.");
}
