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
