// AudioClip: a clip whose samples a script supplies on demand, through the kit's PCM callbacks.
#include "Runtime/Audio/AudioClipScriptFeed.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipFormat.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{
// Installed by the script runtime and read on the kit's threads, hence atomic. Just the pointer is
// kept, so the table must outlive its installation.
std::atomic<const AudioClipScriptFeed*> s_AudioClipScriptFeed{nullptr};

// Gets the clip back from the user data that CreateScriptSound attached. Null for a missing sound
// or a failed query, which both callbacks take as nothing to do.
AudioClip* ClipOfSound(AudioKit::Sound* sound)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != AudioKit::kResultOK)
        return nullptr;
    return static_cast<AudioClip*>(userData);
}

// The kit counts bytes and the reader counts floats over all channels: 4096 bytes become 1024
// floats, or 512 stereo frames. The answer is OK even when no reader ran.
AudioKit::Result ReadScriptSamples(AudioKit::Sound* sound, void* data, unsigned length)
{
    AudioClip* clip = ClipOfSound(sound);
    // Loaded once into a local, so the null checks and the call use the same table even if another
    // is installed meanwhile.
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
    RecordHookTableMembers("AudioClipScriptFeed", feed,
                           {HOOK_TABLE_MEMBER(readSamples), HOOK_TABLE_MEMBER(setPosition)});
    s_AudioClipScriptFeed.store(feed);
}

const AudioClipScriptFeed* GetAudioClipScriptFeed()
{
    return s_AudioClipScriptFeed.load();
}

bool AudioClip::CreateUserSound(const std::string& name, unsigned lengthSamples, int channels, int frequency,
                                bool is3D, bool stream)
{
    // Clearing comes before the fields are written, so that nothing it resets can undo the new
    // settings.
    Reset();
    ReleaseSounds();
    m_ScriptFed = true;
    m_ScriptLengthSamples = lengthSamples;
    m_ScriptStream = stream;
    m_Frequency = frequency;
    m_Channels = SInt16(channels);
    m_3D = is3D;
    // Must agree with the format and the sizeof(float) that CreateScriptSound uses.
    m_Format = AudioKit::kFormatPCMFloat;
    m_BitsPerSample = 32;
    SetName(name.c_str());
    // Comes last: the sound is described from the fields above, and the reader may be called with
    // this clip before the sound is returned.
    m_Sound = CreateSound();
    return true;
}

void AudioClip::ReloadScriptSound()
{
    // A stream's reader reads again as it plays; a sample's reader has read it whole by now, and what
    // SetData changed since comes back from the copy kept before the restart.
    m_Sound = CreateSound();
    dynamic_array<UInt8> kept(kMemAudioData);
    // The swap takes the copy out of the clip, so it is used for one reload and freed on every way
    // out of here.
    kept.swap(m_SamplesKept);
    if (kept.empty())
        return;
    void* piece1 = nullptr;
    void* piece2 = nullptr;
    unsigned bytes1 = 0;
    unsigned bytes2 = 0;
    if (m_Sound == nullptr || m_Sound->lock(0, unsigned(kept.size()), &piece1, &piece2, &bytes1, &bytes2) !=
                                  AudioKit::kResultOK)
    {
        DebugStringToFile(Format("The samples of the AudioClip '%s' were lost when the audio system restarted.",
                                 GetName()),
                          0, __FILE__, __LINE__, kWarning, GetInstanceID());
        return;
    }
    // Bounded by both sizes: neither the locked piece nor the kept copy is overrun when they
    // differ.
    std::memcpy(piece1, kept.data(), std::min<size_t>(bytes1, kept.size()));
    m_Sound->unlock(piece1, piece2, bytes1, bytes2);
}

AudioKit::Sound* AudioClip::CreateScriptSound(AudioManager& manager)
{
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // A length past 32 bits goes to the kit as 0, which it refuses (and logs) like any unusable one.
    const uint64_t bytes = uint64_t(m_Channels > 0 ? m_Channels : 0) * m_ScriptLengthSamples * sizeof(float);
    // Two channels of 44100 samples give 2 * 44100 * 4 = 352800 bytes. Two channels of 536870912
    // samples give 4294967296, one past the limit, and so 0. The 64-bit product keeps that from
    // wrapping to a small, believable length.
    info.length = bytes <= UINT32_MAX ? unsigned(bytes) : 0u;
    info.numChannels = m_Channels;
    info.defaultFrequency = m_Frequency;
    info.format = AudioKit::kFormatPCMFloat;
    info.suggestedSoundType = AudioKit::SoundType(m_Type);
    info.pcmReadCallback = ReadScriptSamples;
    info.pcmSetPosCallback = SetScriptPosition;
    // The callbacks find their clip through this pointer, so the clip must outlive the sound.
    info.userData = this;
    return manager.CreateSound(GetName(), ComputeMode(), &info);
}
