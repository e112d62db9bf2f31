// One second of 48 kHz stereo output mixed from 100 looping 3D voices, each resampled from a 44.1 kHz
// PCM16 sound at its own pitch (the kit's mixer through the loopback device, one update a second),
// against a plain loop summing 100 float buffers of the same length.

#include "Platform/AudioKit/AudioKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The first benchmark builds a loopback system, starts every voice on one shared sine sound and
// times the update and render calls. The second sums prepared buffers with no resampling, panning
// or pitch, giving a floor for the mixing alone. Both produce the same number of stereo frames per
// iteration, so their times can be set side by side.
const int kVoices = 100;
const unsigned kOutputFrames = 48000;
const int kSoundRate = 44100;

std::vector<int16_t> SineSamples()
{
    std::vector<int16_t> samples(kSoundRate);
    // 441 Hz at 44100 samples a second is exactly 100 samples per cycle, so the looped second ends
    // on a whole cycle.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000.0 * std::sin(2.0 * 3.141592653589793 * 441.0 * double(i) / kSoundRate));
    return samples;
}

void BM_AudioMix100Resampled3DVoices(benchmark::State& state)
{
    AudioKit::System* system = nullptr;
    AudioKit::System_Create(&system);
    system->setOutput(AudioKit::kOutputLoopback);
    if (system->init(kVoices, 0, nullptr) != AudioKit::kResultOK)
    {
        state.SkipWithError("the loopback device did not open");
        system->release();
        return;
    }
    const std::vector<int16_t> samples = SineSamples();
    AudioKit::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(samples.size() * 2);
    info.numChannels = 1;
    info.defaultFrequency = kSoundRate;
    info.format = AudioKit::kFormatPCM16;
    AudioKit::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(samples.data()),
                        AudioKit::kModeOpenMemory | AudioKit::kModeOpenRaw | AudioKit::kMode3D |
                            AudioKit::kModeLoopNormal,
                        &info, &sound);
    for (int i = 0; i < kVoices; ++i)
    {
        AudioKit::Channel channel;
        // Held paused until its position, pitch and volume are set, so no voice is heard with
        // default settings.
        system->playSound(sound, true, &channel);
        const float angle = float(i) * 0.37f;
        // Spreads the voices around the origin in the plane y = 0 at radii from 1 to 10; voice 12,
        // for example, lies at radius 3.
        const AudioKit::Vector position{std::cos(angle) * float(1 + i % 10), 0.0f,
                                        std::sin(angle) * float(1 + i % 10)};
        const AudioKit::Vector velocity{0.0f, 0.0f, float(i % 7) - 3.0f};
        channel.set3DAttributes(&position, &velocity);
        // Runs from 33075 Hz for voice 0 to about 54905 Hz for voice 99. Only voice 50 gets the
        // sound's own rate, a factor of 1.0.
        channel.setFrequency(float(kSoundRate) * (0.75f + 0.005f * float(i)));
        // 100 voices at 0.01 add up to a gain of 1 before any 3D attenuation.
        channel.setVolume(0.01f);
        channel.setPaused(false);
    }
    std::vector<float> out(size_t(kOutputFrames) * 2);
    for (auto _ : state)
    {
        system->update();
        system->renderLoopback(out.data(), kOutputFrames);
        benchmark::DoNotOptimize(out.data());
    }
    system->release();
}
BENCHMARK(BM_AudioMix100Resampled3DVoices)->Unit(benchmark::kMillisecond);

void BM_AudioSum100Buffers(benchmark::State& state)
{
    std::vector<std::vector<float>> buffers(kVoices, std::vector<float>(size_t(kOutputFrames) * 2));
    // At any index the 100 buffers hold each value from 0 to 0.0099 once, so every output sample
    // sums to about 0.495.
    for (size_t v = 0; v < buffers.size(); ++v)
        for (size_t i = 0; i < buffers[v].size(); ++i)
            buffers[v][i] = float((i + v) % 100) * 0.0001f;
    std::vector<float> out(size_t(kOutputFrames) * 2);
    for (auto _ : state)
    {
        // Cleared on each iteration, as the sums would otherwise carry over from the previous one.
        std::fill(out.begin(), out.end(), 0.0f);
        for (const std::vector<float>& buffer : buffers)
            for (size_t i = 0; i < out.size(); ++i)
                out[i] += buffer[i];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AudioSum100Buffers)->Unit(benchmark::kMillisecond);
} // namespace
