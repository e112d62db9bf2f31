// Recording from a capture device: a private PulseAudio server whose only source is a pipe fed a 700 Hz
// tone, recorded through OpenAL Soft's pulse backend in a child run of this test.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// Set only for the child run: the recording test skips without it, and the test that starts the
// server skips with it.
const char* const kCaptureChildVariable = "AUDIOKIT_CAPTURE_CHILD";
const char* const kCaptureFifoVariable = "AUDIOKIT_CAPTURE_FIFO";
const char* const kPipeSourceName = "Test Pipe Microphone";
constexpr double kToneFrequency = 700.0;
constexpr double kToneAmplitude = 0.5;

// Starts a program found through PATH, with `variables` appended to the inherited environment, and
// returns its pid or -1. The arguments come by value because the spawn call wants writable
// strings.
pid_t Spawn(std::vector<std::string> arguments, const std::vector<std::string>& variables)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), variables.begin(), variables.end());
    // Gathered only once the strings are complete, since growing a vector afterwards would leave
    // these pointers dangling.
    std::vector<char*> environmentPointers, argumentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    for (std::string& argument : arguments)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                                     environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// Writes the tone into the pipe source's FIFO at the pace it plays (20 ms a write) until stopped. A burst
// of seconds at once would overflow the server's record queue whenever the recording thread runs late,
// and what overflows is dropped.
class PacedToneFeeder
{
public:
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of hanging, and
    // Opened then reports false.
    explicit PacedToneFeeder(const char* fifo) : m_File(open(fifo, O_WRONLY | O_NONBLOCK))
    {
        if (m_File >= 0)
            m_Thread = std::thread([this] { Feed(); });
    }
    // Stop, join, then close: closing first could leave the thread writing to a descriptor that is
    // gone or reused.
    ~PacedToneFeeder()
    {
        m_Stop.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_File >= 0)
            close(m_File);
    }
    bool Opened() const { return m_File >= 0; }

private:
    void Feed()
    {
        // 48000 / 50 is 960 frames, or 1920 bytes. That is under Linux's atomic pipe write size,
        // so a chunk goes in whole or not at all.
        constexpr int kChunkFrames = kRate / 50;
        // 1000 chunks of 20 ms end the feeding after about 20 seconds even if nobody stops it.
        constexpr int kMaxChunks = 50 * 20;
        std::vector<int16_t> chunk(kChunkFrames);
        auto deadline = std::chrono::steady_clock::now();
        for (int written = 0; written < kMaxChunks && !m_Stop.load(); ++written)
        {
            // The phase comes from the frame's index in the whole tone, so chunks join without a
            // jump: chunk 2, sample 5 is frame 1925.
            for (int i = 0; i < kChunkFrames; ++i)
                chunk[size_t(i)] = int16_t(std::lround(
                    32767.0 * kToneAmplitude *
                    std::sin(2 * kPi * kToneFrequency * double(written * kChunkFrames + i) / kRate)));
            // A full pipe (the server stalled) loses this chunk rather than blocking the test.
            if (write(m_File, chunk.data(), chunk.size() * sizeof(int16_t)) < 0 && errno != EAGAIN)
                return;
            // Stepped from the previous deadline, not from the current time, so a late wake-up is
            // caught up and the average pace holds.
            deadline += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(deadline);
        }
    }

    int m_File;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// Signals the child and waits for it, so no zombie is left. The guard matters because kill treats
// 0 and -1 as groups of processes, and -1 is what Spawn returns on failure.
void End(pid_t child, int signal)
{
    if (child <= 0)
        return;
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
}
} // namespace

// The child: records one second from the pipe source into a 48 kHz sound and measures it.
TEST(AudioKitCaptureTests, CaptureChildRecordsThePipeTone)
{
    if (std::getenv(kCaptureChildVariable) == nullptr)
        GTEST_SKIP() << "run by RecordingFromAPipeSourceGetsItsTone";
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kResultOK);
    // Released on every way out, so no capture thread outlives OpenAL Soft's globals at exit.
    const std::unique_ptr<System, Result (*)(System*)> released(system,
                                                                [](System* s) { return s->release(); });
    ASSERT_EQ(system->setOutput(kOutputNoSound), kResultOK);
    ASSERT_EQ(system->init(100, 0, nullptr), kResultOK);
    int count = 0;
    ASSERT_EQ(system->getRecordNumDrivers(&count), kResultOK);
    // Stays -1 when no name contains the source's description, which the assertion after the loop
    // catches.
    int driver = -1;
    for (int i = 0; i < count; ++i)
    {
        char name[256] = {};
        ASSERT_EQ(system->getRecordDriverInfo(i, name, sizeof(name)), kResultOK);
        if (std::string(name).find(kPipeSourceName) != std::string::npos)
            driver = i;
    }
    ASSERT_GE(driver, 0) << "the pipe source is not listed among " << count << " drivers";
    CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    info.format = kFormatPCM16;
    // In bytes: 48000 mono frames of 2 bytes are 96000, one second.
    info.length = kRate * 2;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(nullptr, kMode2D | kModeSoftware | kModeOpenUser, &info, &sound), kResultOK);
    ASSERT_EQ(system->recordStart(driver, sound, false), kResultOK);
    // Fed once the recording listens: the pipe source drops what arrives while nobody records.
    const char* fifo = std::getenv(kCaptureFifoVariable);
    ASSERT_NE(fifo, nullptr);
    // Declared after `released`, so it is destroyed first and the feeding stops before the system
    // is released.
    const PacedToneFeeder feeder(fifo);
    ASSERT_TRUE(feeder.Opened()) << fifo << ": " << std::strerror(errno);
    bool recording = true;
    // Allows about 10 seconds (1000 waits of 10 ms) for a one-second recording, and leaves as soon
    // as it ends.
    for (int wait = 0; wait < 1000 && recording; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(system->isRecording(driver, &recording), kResultOK);
    }
    unsigned position = 0;
    EXPECT_EQ(system->getRecordPosition(driver, &position), kResultOK);
    ASSERT_FALSE(recording) << "the recording did not fill its sound: " << position;
    // Counted in frames, so a full sound gives 48000, not its 96000 bytes.
    EXPECT_EQ(position, unsigned(kRate));

    void *first = nullptr, *second = nullptr;
    unsigned firstLength = 0, secondLength = 0;
    ASSERT_EQ(sound->lock(0, kRate * 2, &first, &second, &firstLength, &secondLength), kResultOK);
    // The measures expect interleaved stereo, so each mono sample goes to both sides. Frames that
    // the first locked part does not cover stay silent and would pull the level down.
    std::vector<float> stereo(size_t(kRate) * 2);
    for (unsigned i = 0; i < firstLength / 2; ++i)
    {
        int16_t sample;
        std::memcpy(&sample, static_cast<uint8_t*>(first) + i * 2, 2);
        stereo[i * 2] = stereo[i * 2 + 1] = float(sample) / 32768.0f;
    }
    sound->unlock(first, second, firstLength, secondLength);
    // The second half: the tone is running there, whatever the server did at the start.
    EXPECT_NEAR(PeakFrequency(stereo, 0, kRate / 2, kRate / 2), kToneFrequency, 2.0);
    // A sine of amplitude 0.5 has an RMS of about 0.354, which gives 0 dB here; 1 dB either way
    // accepts roughly 0.315 to 0.397.
    EXPECT_NEAR(Decibels(Rms(stereo, 0, kRate / 2, kRate) / (kToneAmplitude / std::sqrt(2.0))), 0.0, 1.0);
}

TEST(AudioKitCaptureTests, RecordingFromAPipeSourceGetsItsTone)
{
    if (std::getenv(kCaptureChildVariable) != nullptr)
        GTEST_SKIP();
    if (!HaveTool("pulseaudio"))
        GTEST_SKIP() << "pulseaudio is needed (build.sh installs it)";
    ToolFolder folder;
    ASSERT_FALSE(folder.Folder().empty());
    const std::string socket = folder.Path("native"), fifo = folder.Path("microphone.fifo");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child reads it.
    std::ofstream(folder.Path("alsoft.conf")) << "[general]\ndrivers = pulse\n";
    const std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + folder.Folder(), "HOME=" + folder.Folder()};
    // `-n` skips the default script, so just the two modules named here are loaded. Staying in the
    // foreground makes the returned pid the server's own, and the idle setting keeps it up before
    // a client connects. The pipe format matches what PacedToneFeeder writes: 16-bit, 48 kHz,
    // mono.
    const pid_t server = Spawn(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
         "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
         "module-pipe-source file=" + fifo +
             " format=s16le rate=48000 channels=1 source_name=testmic "
             "source_properties='device.description=\"" + kPipeSourceName + "\"'"},
        variables);
    ASSERT_GT(server, 0);
    // Waits up to about 5 seconds for both the socket and the FIFO. Running out of time is not
    // checked here; the child then fails to find its source.
    for (int wait = 0; wait < 500 && (access(socket.c_str(), F_OK) != 0 || access(fifo.c_str(), F_OK) != 0); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The backend and server are chosen through the environment, which has to be in place before
    // the child's libraries read it.
    const int status = RunSelf("AudioKitCaptureTests.CaptureChildRecordsThePipeTone",
                               {std::string(kCaptureChildVariable) + "=1", std::string(kCaptureFifoVariable) + "=" + fifo,
                                "PULSE_SERVER=unix:" + socket,
                                "PULSE_SOURCE=testmic", "ALSOFT_CONF=" + folder.Path("alsoft.conf"), variables[0],
                                variables[1]});
    // Ended before the status is checked and before `folder` removes the socket and FIFO the
    // server uses.
    End(server, SIGTERM);
    // RunSelf gives -1 for a child that could not start or died from a signal, so a crash fails
    // here too.
    EXPECT_EQ(status, 0);
}
