#pragma once
// The restarts of the audio system a game's settings cause, one after another, as the tests that hear
// clips across them take them: two output rates, then another DSP buffer at the second rate.

#include "Runtime/Audio/AudioManager.h"

struct AudioRestartStep
{
    const char* name;
    int rate;         // the output rate after the step
    int bufferLength; // 0: the step changes the rate
};

inline constexpr AudioRestartStep kAudioRestartSteps[] = {
    {"rate 44100", 44100, 0}, {"rate 32000", 32000, 0}, {"DSP buffer 512", 32000, 512}};

inline void RestartAudioSystem(AudioManager& manager, const AudioRestartStep& step)
{
    if (step.bufferLength != 0)
        manager.SetDSPBufferSize(step.bufferLength, 4);
    else
        manager.SetOutputSampleRate(step.rate);
}
