// AudioClip: its sound made again when the audio system restarts (a new output rate or DSP buffer).
// The kit's close frees every sound; what each clip makes its new one from depends on where its samples
// are once the old one is gone.
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool AudioClip::SoundHoldsTheOnlySamples() const
{
    if (m_ScriptFed)
        return !m_ScriptStream;
    // A clip of a data file of its own is read again from it. A level's objects are not kept as
    // objects of their file once loaded, so theirs cannot be: their decoded sample is all there is.
    return !m_FromDownloadOrMovie && m_AudioData.empty() && !IsPersistent();
}

void AudioClip::PrepareForRestart()
{
    if (m_Sound == nullptr)
        return;
    m_HadSoundBeforeRestart = true;
    if (SoundHoldsTheOnlySamples())
        KeepSamples();
}

void AudioClip::KeepSamples()
{
    AudioKit::SoundType type = AudioKit::kSoundTypeUnknown;
    AudioKit::SoundFormat format = AudioKit::kFormatNone;
    int channels = 0;
    int bits = 0;
    unsigned bytes = 0;
    void* piece1 = nullptr;
    void* piece2 = nullptr;
    unsigned bytes1 = 0;
    unsigned bytes2 = 0;
    if (m_Sound->getFormat(&type, &format, &channels, &bits) != AudioKit::kResultOK ||
        m_Sound->getLength(&bytes, AudioKit::kTimeUnitPCMBytes) != AudioKit::kResultOK || bytes == 0 ||
        m_Sound->lock(0, bytes, &piece1, &piece2, &bytes1, &bytes2) != AudioKit::kResultOK)
        return;
    const UInt8* samples = static_cast<const UInt8*>(piece1);
    m_SamplesKept.assign(samples, samples + bytes1);
    m_SamplesKeptFormat = format;
    m_Sound->unlock(piece1, piece2, bytes1, bytes2);
}

void AudioClip::ReloadSound()
{
    const bool hadSound = m_HadSoundBeforeRestart;
    m_HadSoundBeforeRestart = false;
    if (!m_AudioData.empty() || m_FromDownloadOrMovie)
        LoadSound();
    // One that had no sound (its feed or the kit refused it) has none to make again either.
    else if (!hadSound)
        return;
    else if (m_ScriptFed)
        ReloadScriptSound();
    else if (IsPersistent())
        GetPersistentManager().ReloadFromDisk(*this);
    else
        ReloadKeptSamples();
}

void AudioClip::ReloadKeptSamples()
{
    dynamic_array<UInt8> kept(kMemAudioData);
    kept.swap(m_SamplesKept);
    AudioManager* manager = GetAudioManagerPtr();
    if (!kept.empty() && manager != nullptr)
    {
        // The kept bytes are the decoded samples: the sound takes them as they are, at the clip's rate.
        AudioKit::CreateSoundExInfo info = {};
        info.cbsize = sizeof(info);
        info.length = unsigned(kept.size());
        info.format = AudioKit::SoundFormat(m_SamplesKeptFormat);
        info.numChannels = m_Channels;
        info.defaultFrequency = m_Frequency;
        info.suggestedSoundType = AudioKit::kSoundTypeRaw;
        info.userData = this;
        const unsigned mode =
            (ComputeMode() & ~unsigned(AudioKit::kModeCreateCompressedSample)) | AudioKit::kModeOpenRaw;
        m_Sound = manager->CreateSound(reinterpret_cast<const char*>(kept.data()), mode, &info);
    }
    if (m_Sound == nullptr)
    {
        DebugStringToFile(Format("The AudioClip '%s' was lost when the audio system restarted: its samples "
                                 "could not be kept or made into a sound again (%s).",
                                 GetName(),
                                 kept.empty() || manager == nullptr ? "nothing was kept"
                                                                    : manager->GetLastErrorString().c_str()),
                          0, __FILE__, __LINE__, kWarning, GetInstanceID());
        return;
    }
    m_Sound->setMode(AudioKit::kModeLoopOff);
    m_LoadState = kLoaded;
    ReadFormatFromSound();
}
