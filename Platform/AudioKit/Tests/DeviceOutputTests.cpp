// The device output, heard through OpenAL Soft's wave-file backend: the test runs itself again with a
// configuration that makes the default device write what it plays into a WAV file.
#include "Platform/AudioKit/SoundDecoding.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
const char* const kWaveChildVariable = "AUDIOKIT_WAVE_CHILD";

// A fresh folder under /tmp for one test's files; empty when none could be made.
std::string MakeTestFolder(const std::string& name)
{
    std::string pattern = "/tmp/audiokit-" + name + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}
} // namespace

// The child: plays 0.5 s of a 1 kHz tone on the default device, in real time.
TEST(AudioKitDeviceOutputTests, WaveChildPlaysATone)
{
    if (std::getenv(kWaveChildVariable) == nullptr)
        GTEST_SKIP() << "run by DeviceStreamsTheMixToOpenAL";
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kResultOK);
    int drivers = 0;
    ASSERT_EQ(system->getNumDrivers(&drivers), kResultOK);
    ASSERT_EQ(drivers, 1);
    ASSERT_EQ(system->init(100, 0, nullptr), kResultOK);
    CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    const std::vector<uint8_t> tone = MakeWav(Sine(1000, 0.5), 1, kRate, 16);
    info.length = unsigned(tone.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(tone.data()), kModeOpenMemory, &info, &sound),
              kResultOK);
    Channel channel;
    ASSERT_EQ(system->playSound(sound, false, &channel), kResultOK);
    bool playing = true;
    for (int i = 0; i < 300 && playing; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        channel.isPlaying(&playing);
    }
    EXPECT_FALSE(playing);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint64_t clock = 0;
    system->getDSPClock(&clock);
    EXPECT_GE(clock, uint64_t(kRate / 2));
    system->release();
}

TEST(AudioKitDeviceOutputTests, DeviceStreamsTheMixToOpenAL)
{
    if (std::getenv(kWaveChildVariable) != nullptr)
        GTEST_SKIP();
    const std::string folder = MakeTestFolder("wave");
    ASSERT_FALSE(folder.empty());
    const std::string config = folder + "/alsoft.conf";
    const std::string written = folder + "/out.wav";
    std::ofstream(config) << "drivers = wave\n[wave]\nfile = " << written << "\n";

    ASSERT_EQ(RunSelf("AudioKitDeviceOutputTests.WaveChildPlaysATone",
                      {std::string(kWaveChildVariable) + "=1", "ALSOFT_CONF=" + config}),
              0);
    std::ifstream file(written, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_GT(bytes.size(), 44u);

    // The wave writer leaves its sizes unset until it closes; read what was written as float or PCM16.
    DecodedSound decoded;
    std::string error;
    ASSERT_EQ(DecodeWav(bytes.data(), bytes.size(), kMaxDecodedBytes, decoded, error), kResultOK) << error;
    ASSERT_EQ(decoded.m_Channels, 2);
    ASSERT_EQ(decoded.m_Frequency, kRate);
    std::vector<float> stereo(size_t(decoded.m_Frames) * 2);
    for (size_t i = 0; i < stereo.size(); ++i)
    {
        if (decoded.m_Format == kFormatPCMFloat)
            std::memcpy(&stereo[i], decoded.m_Samples.Data() + i * 4, 4);
        else if (decoded.m_Format == kFormatPCM16)
        {
            int16_t value;
            std::memcpy(&value, decoded.m_Samples.Data() + i * 2, 2);
            stereo[i] = float(value) / 32768.0f;
        }
    }
    const size_t start = FirstSoundingFrame(stereo);
    ASSERT_LT(start + kRate / 2, stereo.size() / 2);
    EXPECT_NEAR(PeakFrequency(stereo, 0, start + 2400, 9600), 1000.0, 1.0);
    EXPECT_NEAR(Decibels(Rms(stereo, 1, start + 2400, start + 21600) / (0.5 / std::sqrt(2.0))), 0.0, 0.5);
}

namespace
{
// A unit on the master group that stalls the thread feeding the device once, for longer than the
// buffers queued on the OpenAL source last, so that the source runs dry and stops.
Result StallOnce(DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    static int calls = 0;
    if (++calls == 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    return kResultOK;
}

constexpr int kRampFrames = 30000;

// The written file's left channel, as the steps of the ramp (0 is silence).
std::vector<int> WrittenRampSteps(const std::vector<uint8_t>& bytes)
{
    DecodedSound decoded;
    std::string error;
    std::vector<int> steps;
    if (DecodeWav(bytes.data(), bytes.size(), kMaxDecodedBytes, decoded, error) != kResultOK)
        return steps;
    for (size_t i = 0; i < size_t(decoded.m_Frames); ++i)
    {
        float value = 0.0f;
        if (decoded.m_Format == kFormatPCMFloat)
            std::memcpy(&value, decoded.m_Samples.Data() + i * 8, 4);
        else if (decoded.m_Format == kFormatPCM16)
        {
            int16_t sample;
            std::memcpy(&sample, decoded.m_Samples.Data() + i * 4, 2);
            value = float(sample) / 32768.0f;
        }
        steps.push_back(int(std::lround(value * 32768.0f)));
    }
    return steps;
}
} // namespace

// The child: loops a ramp (1, 2, ... 30000, 1, ...) on the default device while a unit stalls the mix once.
TEST(AudioKitDeviceOutputTests, WaveChildStallsTheMix)
{
    if (std::getenv(kWaveChildVariable) == nullptr)
        GTEST_SKIP() << "run by AStalledMixGoesOnWhereItStopped";
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kResultOK);
    ASSERT_EQ(system->init(100, 0, nullptr), kResultOK);
    std::vector<float> ramp(kRampFrames);
    for (int i = 0; i < kRampFrames; ++i)
        ramp[size_t(i)] = float(i + 1) / 32768.0f;
    const std::vector<uint8_t> wav = MakeWav(ramp, 1, kRate, 16);
    Sound* sound = SoundFromMemory(system, wav, kModeLoopNormal);
    ASSERT_NE(sound, nullptr);
    DSPDescription description{};
    description.read = &StallOnce;
    DSP* stall = nullptr;
    ASSERT_EQ(system->createDSP(&description, &stall), kResultOK);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), kResultOK);
    ASSERT_EQ(master->addDSP(stall), kResultOK);
    Channel channel;
    ASSERT_EQ(system->playSound(sound, false, &channel), kResultOK);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    system->release();
}

// A source that ran dry while the mix stalled plays on from the first frame it had not played: no block
// is played twice and none is mixed and dropped (the DSP clock and what is heard stay together).
TEST(AudioKitDeviceOutputTests, AStalledMixGoesOnWhereItStopped)
{
    if (std::getenv(kWaveChildVariable) != nullptr)
        GTEST_SKIP();
    const std::string folder = MakeTestFolder("stall");
    ASSERT_FALSE(folder.empty());
    const std::string config = folder + "/alsoft.conf";
    const std::string written = folder + "/out.wav";
    std::ofstream(config) << "drivers = wave\n[wave]\nfile = " << written << "\n";
    ASSERT_EQ(RunSelf("AudioKitDeviceOutputTests.WaveChildStallsTheMix",
                      {std::string(kWaveChildVariable) + "=1", "ALSOFT_CONF=" + config}),
              0);
    std::ifstream file(written, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::system(("rm -rf '" + folder + "'").c_str());
    const std::vector<int> steps = WrittenRampSteps(bytes);
    // Silence (before the start, while the source waited for the mix) is skipped; every step heard
    // must follow the one heard before it.
    int heard = 0, gaps = 0, previous = 0; // gaps: silences the ramp came back from
    std::vector<std::string> breaks;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        if (steps[i] == 0)
            continue;
        gaps += heard > 0 && steps[i - 1] == 0;
        if (previous != 0 && steps[i] != previous % kRampFrames + 1 && breaks.size() < 5)
            breaks.push_back(std::to_string(previous) + " then " + std::to_string(steps[i]) + " at frame " +
                             std::to_string(i));
        previous = steps[i];
        ++heard;
    }
    EXPECT_GT(heard, kRate / 2);
    EXPECT_GE(gaps, 1) << "the stall did not make the source run dry";
    EXPECT_TRUE(breaks.empty()) << ::testing::PrintToString(breaks);
}

// The child: no OpenAL backend opens a device.
TEST(AudioKitDeviceOutputTests, NoDeviceChildHasZeroDrivers)
{
    if (std::getenv(kWaveChildVariable) == nullptr)
        GTEST_SKIP() << "run by NoDeviceMeansZeroDriversAndTheNoSoundOutput";
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kResultOK);
    int drivers = -1;
    ASSERT_EQ(system->getNumDrivers(&drivers), kResultOK);
    EXPECT_EQ(drivers, 0);
    EXPECT_EQ(system->init(100, 0, nullptr), kResultOutputInit);
    ASSERT_EQ(system->setOutput(kOutputNoSound), kResultOK);
    ASSERT_EQ(system->init(100, 0, nullptr), kResultOK);
    system->release();
}

TEST(AudioKitDeviceOutputTests, NoDeviceMeansZeroDriversAndTheNoSoundOutput)
{
    if (std::getenv(kWaveChildVariable) != nullptr)
        GTEST_SKIP();
    EXPECT_EQ(RunSelf("AudioKitDeviceOutputTests.NoDeviceChildHasZeroDrivers",
                      {std::string(kWaveChildVariable) + "=1", "ALSOFT_DRIVERS=no-such-backend"}),
              0);
}

// A sound card that is not there: ALSA and OpenAL Soft say so in a dozen lines of their own on standard
// error; the kit keeps them quiet (the engine says it in one line of its own).
TEST(AudioKitDeviceOutputTests, AMissingAlsaDeviceLeavesStandardErrorQuiet)
{
    if (std::getenv(kWaveChildVariable) != nullptr)
        GTEST_SKIP();
    const std::string folder = MakeTestFolder("alsa");
    ASSERT_FALSE(folder.empty());
    const std::string config = folder + "/alsoft.conf";
    const std::string errors = folder + "/errors.txt";
    std::ofstream(config) << "drivers = alsa\n[alsa]\ndevice = no-such-device\n";
    EXPECT_EQ(RunSelf("AudioKitDeviceOutputTests.NoDeviceChildHasZeroDrivers",
                      {std::string(kWaveChildVariable) + "=1", "ALSOFT_CONF=" + config}, errors),
              0);
    std::ifstream file(errors);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::system(("rm -rf '" + folder + "'").c_str());
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
    EXPECT_EQ(text.find("AL lib"), std::string::npos) << text;
}
