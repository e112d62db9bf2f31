// Ten seconds of 48 kHz stereo output from 32 looping voices, each in a group of its own (as a source's
// wet group) through a low-pass, an echo and a chorus unit, against the same voices unfiltered.

#include "Platform/AudioKit/AudioKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// MixVoices sets up a complete loopback system, starts one shared sound on every voice and then
// times only the rendering. Its flag decides whether the three units are added to each group.
// Groups, pitches and volumes are the same in both runs, so the difference between the two times
// is the cost of the units.
const int kFilteredVoices = 32;
const unsigned kTenSecondsOfFrames = 480000;
// Ten pieces of one second make up the ten seconds, so the output buffer needs to hold only one
// piece.
const unsigned kRenderPiece = 48000;

void MixVoices(benchmark::State& state, bool filtered)
{
    AudioKit::System* system = nullptr;
    AudioKit::System_Create(&system);
    system->setOutput(AudioKit::kOutputLoopback);
    if (system->init(kFilteredVoices, 0, nullptr) != AudioKit::kResultOK)
    {
        state.SkipWithError("the loopback device did not open");
        system->release();
        return;
    }
    std::vector<int16_t> samples(48000);
    // The buffer holds 440 whole cycles, so the loop point joins without a jump.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000.0 * std::sin(2.0 * 3.141592653589793 * 440.0 * double(i) / 48000.0));
    AudioKit::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    // Length is in bytes: 48000 samples of 2 bytes give 96000. Raw memory carries no header, so
    // these fields describe the format.
    info.length = unsigned(samples.size() * 2);
    info.numChannels = 1;
    info.defaultFrequency = 48000;
    info.format = AudioKit::kFormatPCM16;
    AudioKit::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(samples.data()),
                        AudioKit::kModeOpenMemory | AudioKit::kModeOpenRaw | AudioKit::kModeLoopNormal, &info, &sound);
    for (int i = 0; i < kFilteredVoices; ++i)
    {
        AudioKit::ChannelGroup* group = nullptr;
        system->createChannelGroup("Wet Group", &group);
        if (filtered)
            for (AudioKit::DSPType type : {AudioKit::kDSPTypeLowPass, AudioKit::kDSPTypeEcho, AudioKit::kDSPTypeChorus})
            {
                AudioKit::DSP* unit = nullptr;
                system->createDSPByType(type, &unit);
                group->addDSP(unit);
            }
        AudioKit::Channel channel;
        // Started paused so that the group, pitch and volume are in place before the voice sounds.
        system->playSound(sound, true, &channel);
        channel.setChannelGroup(group);
        // Ranges from 43200 Hz for voice 0 to 58080 Hz for voice 31; voice 10 plays at the sound's
        // own 48000 Hz.
        channel.setFrequency(48000.0f * (0.9f + 0.01f * float(i)));
        // 32 voices at 0.02 add up to a gain of 0.64 before any unit acts.
        channel.setVolume(0.02f);
        channel.setPaused(false);
    }
    std::vector<float> out(size_t(kRenderPiece) * 2);
    for (auto _ : state)
        for (unsigned done = 0; done < kTenSecondsOfFrames; done += kRenderPiece)
        {
            system->renderLoopback(out.data(), kRenderPiece);
            benchmark::DoNotOptimize(out.data());
        }
    system->release();
}

void BM_AudioMix32VoicesThroughLowPassEchoChorus(benchmark::State& state)
{
    MixVoices(state, true);
}
BENCHMARK(BM_AudioMix32VoicesThroughLowPassEchoChorus)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AudioMix32VoicesUnfiltered(benchmark::State& state)
{
    MixVoices(state, false);
}
BENCHMARK(BM_AudioMix32VoicesUnfiltered)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
