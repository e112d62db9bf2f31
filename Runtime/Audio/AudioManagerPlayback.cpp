// AudioManager: pause, the DSP clock, the per-frame drive of the kit, and sound and channel creation.
#include "Runtime/Audio/AudioManager.h"

uint64_t AudioManager::GetDSPClock() const
{
    if (m_IsPaused)
        return m_PauseStartTicks;
    uint64_t clock = 0;
    if (m_System != nullptr)
        m_System->getDSPClock(&clock);
    return clock;
}

double AudioManager::GetDSPTime() const
{
    int rate = GetOutputSampleRate();
    if (rate <= 0)
        return 0.0;
    // Unsigned: the clock never runs behind the paused span it includes.
    return double(GetDSPClock() - m_AccumulatedPauseTicks) / double(rate);
}

void AudioManager::SetPause(bool pause)
{
    if (pause == m_IsPaused)
        return;
    uint64_t clock = 0;
    if (m_System != nullptr)
        m_System->getDSPClock(&clock);
    m_IsPaused = pause;
    if (pause)
        m_PauseStartTicks = clock;
    else
        m_AccumulatedPauseTicks += clock - m_PauseStartTicks;
}

void AudioManager::Update()
{
    if (!m_SystemRunning)
        return;
    m_System->update();
}

AudioKit::Sound* AudioManager::CreateSound(const char* nameOrData, unsigned mode,
                                           const AudioKit::CreateSoundExInfo* exInfo)
{
    if (!m_SystemRunning)
        return nullptr;
    AudioKit::Sound* sound = nullptr;
    AudioKit::Result result = m_System->createSound(nameOrData, mode, exInfo, &sound);
    if (result == AudioKit::kResultOK)
        return sound;
    RecordError(result);
    return nullptr;
}

AudioKit::Channel AudioManager::PlaySound(AudioKit::Sound* sound, bool paused)
{
    AudioKit::Channel channel;
    if (!m_SystemRunning)
        return channel;
    AudioKit::Result result = m_System->playSound(sound, paused || m_IsPaused, &channel);
    if (result != AudioKit::kResultOK)
    {
        RecordError(result);
        return AudioKit::Channel();
    }
    return channel;
}
