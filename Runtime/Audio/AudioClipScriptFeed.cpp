// AudioClip: a clip whose samples a script supplies on demand, through the kit's PCM callbacks.
#include "Runtime/Audio/AudioClipScriptFeed.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipFormat.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Utilities/HookTables.h"

#include <atomic>
#include <cstdint>

namespace
{
std::atomic<const AudioClipScriptFeed*> s_AudioClipScriptFeed{nullptr};

AudioClip* ClipOfSound(AudioKit::Sound* sound)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != AudioKit::kResultOK)
        return nullptr;
    return static_cast<AudioClip*>(userData);
}

AudioKit::Result ReadScriptSamples(AudioKit::Sound* sound, void* data, unsigned length)
{
    AudioClip* clip = ClipOfSound(sound);
    const AudioClipScriptFeed* feed = GetAudioClipScriptFeed();
    if (clip != nullptr && feed != nullptr && feed->readSamples != nullptr)
        feed->readSamples(*clip, static_cast<float*>(data), length / sizeof(float));
    return AudioKit::kResultOK;
}

AudioKit::Result SetScriptPosition(AudioKit::Sound* sound, int, unsigned position, AudioKit::TimeUnit)
{
    AudioClip* clip = ClipOfSound(sound);
    const AudioClipScriptFeed* feed = GetAudioClipScriptFeed();
    if (clip != nullptr && feed != nullptr && feed->setPosition != nullptr)
        feed->setPosition(*clip, int(position));
    return AudioKit::kResultOK;
}
} // namespace

void SetAudioClipScriptFeed(const AudioClipScriptFeed* feed)
{
    RecordHookTableInstalled("AudioClipScriptFeed", feed != nullptr);
    s_AudioClipScriptFeed.store(feed);
}

const AudioClipScriptFeed* GetAudioClipScriptFeed()
{
    return s_AudioClipScriptFeed.load();
}

bool AudioClip::CreateUserSound(const std::string& name, unsigned lengthSamples, int channels, int frequency,
                                bool is3D, bool stream)
{
    Reset();
    ReleaseSounds();
    m_ScriptFed = true;
    m_ScriptLengthSamples = lengthSamples;
    m_ScriptStream = stream;
    m_Frequency = frequency;
    m_Channels = SInt16(channels);
    m_3D = is3D;
    m_Format = AudioKit::kFormatPCMFloat;
    m_BitsPerSample = 32;
    SetName(name.c_str());
    m_Sound = CreateSound();
    return true;
}

AudioKit::Sound* AudioClip::CreateScriptSound(AudioManager& manager)
{
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // A length past 32 bits goes to the kit as 0, which it refuses (and logs) like any unusable one.
    const uint64_t bytes = uint64_t(m_Channels > 0 ? m_Channels : 0) * m_ScriptLengthSamples * sizeof(float);
    info.length = bytes <= UINT32_MAX ? unsigned(bytes) : 0u;
    info.numChannels = m_Channels;
    info.defaultFrequency = m_Frequency;
    info.format = AudioKit::kFormatPCMFloat;
    info.suggestedSoundType = AudioKit::SoundType(m_Type);
    info.pcmReadCallback = ReadScriptSamples;
    info.pcmSetPosCallback = SetScriptPosition;
    info.userData = this;
    return manager.CreateSound(GetName(), ComputeMode(), &info);
}
