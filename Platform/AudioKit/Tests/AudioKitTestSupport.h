#pragma once
// Test helpers for the audio kit: a system on OpenAL Soft's loopback device rendered on request,
// in-memory WAV files of every sample format, and level and pitch measures of rendered output.

#include "Platform/AudioKit/AudioKit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

extern char** environ;

namespace AudioKitTest
{
constexpr int kRate = 48000;
constexpr double kPi = 3.141592653589793;

// A system initialised on the loopback output (48 kHz stereo); released at the end of the scope.
class LoopbackKit
{
public:
    explicit LoopbackKit(AudioKit::OutputType output = AudioKit::kOutputLoopback)
    {
        EXPECT_EQ(AudioKit::System_Create(&m_System), AudioKit::kResultOK);
        EXPECT_EQ(m_System->setOutput(output), AudioKit::kResultOK);
        m_Result = m_System->init(100, 0, nullptr);
    }
    ~LoopbackKit() { m_System->release(); }
    AudioKit::System* operator->() { return m_System; }
    AudioKit::System* Get() { return m_System; }
    AudioKit::Result InitResult() const { return m_Result; }

    // Renders `frames` stereo frames (interleaved).
    std::vector<float> Render(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(m_System->renderLoopback(out.data(), frames), AudioKit::kResultOK);
        return out;
    }

private:
    AudioKit::System* m_System = nullptr;
    AudioKit::Result m_Result = AudioKit::kResultOK;
};

// ---- WAV writing
// -------------------------------------------------------------------------------------------

inline void PutU16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

// A WAV file of `samples` (interleaved, -1..1) in PCM of `bits` (8, 16, 24, 32) or float (tag 3).
inline std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, int bits,
                                    int tag = 1)
{
    std::vector<uint8_t> data;
    for (float sample : samples)
    {
        if (tag == 3)
        {
            uint32_t bitsOf;
            std::memcpy(&bitsOf, &sample, 4);
            PutU32(data, bitsOf);
            continue;
        }
        const double scaled = double(sample) * std::ldexp(1.0, bits - 1);
        const int64_t value = std::min<int64_t>(int64_t(std::lround(scaled)), (int64_t(1) << (bits - 1)) - 1);
        if (bits == 8)
            data.push_back(uint8_t(value + 128));
        else
            for (int i = 0; i < bits / 8; ++i)
                data.push_back(uint8_t(uint64_t(value) >> (8 * i)));
    }
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    PutU32(file, uint32_t(36 + data.size()));
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    PutU32(file, 16);
    PutU16(file, unsigned(tag));
    PutU16(file, unsigned(channels));
    PutU32(file, uint32_t(rate));
    PutU32(file, uint32_t(rate * channels * bits / 8));
    PutU16(file, unsigned(channels * bits / 8));
    PutU16(file, unsigned(bits));
    PutTag(file, "data");
    PutU32(file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// `seconds` of a mono sine of `frequency` Hz and `amplitude`.
inline std::vector<float> Sine(double frequency, double seconds, double amplitude = 0.5, int rate = kRate)
{
    std::vector<float> samples(size_t(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(amplitude * std::sin(2 * kPi * frequency * double(i) / rate));
    return samples;
}

inline AudioKit::Sound* SoundFromMemory(AudioKit::System* system, const std::vector<uint8_t>& bytes,
                                        unsigned mode = AudioKit::kModeDefault)
{
    AudioKit::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(bytes.size());
    AudioKit::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                  mode | AudioKit::kModeOpenMemory, &info, &sound),
              AudioKit::kResultOK);
    return sound;
}

// ---- measures
// --------------------------------------------------------------------------------------------------

// Root mean square of one channel (0 left, 1 right) of interleaved stereo frames [begin, end).
inline double Rms(const std::vector<float>& stereo, int channel, size_t begin, size_t end)
{
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += double(stereo[i * 2 + size_t(channel)]) * stereo[i * 2 + size_t(channel)];
    return std::sqrt(sum / double(end - begin));
}

inline double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The frequency (Hz) with the most energy in one channel of frames [begin, begin + count), found by a
// coarse scan in 10 Hz steps refined to 1 Hz.
inline double PeakFrequency(const std::vector<float>& stereo, int channel, size_t begin, size_t count,
                            int rate = kRate)
{
    auto power = [&](double frequency)
    {
        double re = 0, im = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const double phase = 2 * kPi * frequency * double(i) / rate;
            re += stereo[(begin + i) * 2 + size_t(channel)] * std::cos(phase);
            im += stereo[(begin + i) * 2 + size_t(channel)] * std::sin(phase);
        }
        return re * re + im * im;
    };
    double best = 20, bestPower = power(best);
    for (double f = 30; f < 10000; f += 10)
        if (const double p = power(f); p > bestPower)
        {
            best = f;
            bestPower = p;
        }
    double refined = best;
    for (double f = best - 10; f <= best + 10; f += 1)
        if (const double p = power(f); p > bestPower)
        {
            refined = f;
            bestPower = p;
        }
    return refined;
}

// Index of the first frame whose left or right sample is not zero, or the frame count.
inline size_t FirstSoundingFrame(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[i * 2] != 0.0f || stereo[i * 2 + 1] != 0.0f)
            return i;
    return stereo.size() / 2;
}
// ---- files made by command-line tools (sox, oggenc)
// ---------------------------------------------------------------

// A scratch folder of files made by command-line tools; removed at the end of the scope.
class ToolFolder
{
public:
    ToolFolder()
    {
        char pattern[] = "/tmp/audiokit-XXXXXX";
        m_Path = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~ToolFolder()
    {
        if (!m_Path.empty())
            std::system(("rm -rf '" + m_Path + "'").c_str());
    }
    ToolFolder(const ToolFolder&) = delete;
    ToolFolder& operator=(const ToolFolder&) = delete;

    const std::string& Folder() const { return m_Path; }
    std::string Path(const std::string& name) const { return m_Path + "/" + name; }
    // Runs a command in the folder; false when it fails.
    bool Run(const std::string& command) const
    {
        return !m_Path.empty() &&
               std::system(("cd '" + m_Path + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
    }

private:
    std::string m_Path;
};

// Runs this test binary on one test with extra environment variables, its standard error into
// `errorFile` when one is named; its exit status.
inline int RunSelf(const std::string& filter, const std::vector<std::string>& variables,
            const std::string& errorFile = "")
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filterArgument = "--gtest_filter=" + filter;
    char* arguments[] = {self.data(), filterArgument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
inline bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}
} // namespace AudioKitTest
