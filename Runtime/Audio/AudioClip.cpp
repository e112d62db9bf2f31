/*
 * Turns stored or supplied audio bytes into audio kit sounds and starts channels that play them.
 * Loading runs from Transfer through AwakeFromLoad to LoadSound, where CreateSound picks the
 * source: movie, download, script or memory. CreateChannel then plays the result. m_Sound is the
 * current sound. While m_StreamInstances has entries, that list owns the sounds and m_Sound merely
 * points at one of them, a rule that release and playback both depend on.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioClipFormat.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cmath>

IMPLEMENT_CLASS(AudioClip)

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Frequency(0), m_Type(0), m_Format(0), m_Channels(0), m_3D(true),
      m_UseHardware(false), m_BitsPerSample(0), m_AudioData(kMemAudioData), m_Stream(kDecompressOnLoad),
      m_Sound(nullptr), m_LoadState(kNotLoaded)
{
}

AudioClip::~AudioClip()
{
    // Sounds go first, while the bytes that a memory stream reads and the download or movie are
    // still there.
    ReleaseSounds();
    DetachFromDownload();
    DetachFromMovie();
}

// ---- serialized form -----------------------------------------------------------------------------------
template <class TransferFunction> void AudioClip::TransferOldVersion(TransferFunction& transfer)
{
    // Versions 1 and 2: an old format index, a frequency, a sized block of bytes, a decode flag.
    OldAudioFormat old = {};
    transfer.Transfer(m_Format, "m_Format");
    // m_Format holds the old index only for a moment. It is kept aside because the converted
    // format overwrites the field below.
    const int index = m_Format;
    // An unknown index is logged and replaced by a fallback. Reading goes on, so the rest of the
    // record is still consumed.
    if (!ConvertOldAudioFormat(index, old))
    {
        ErrorString(Format("Unknown audio format %d in an old audio clip", index));
        old = OldAudioFormat{0, 0, 0, 2};
    }
    m_Format = old.format;
    m_Type = old.type;
    // Version 2 already uses today's field name, version 1 a shorter one.
    if (transfer.IsOldVersion(2))
        transfer.Transfer(m_Frequency, "m_Frequency");
    else
        transfer.Transfer(m_Frequency, "m_Freq");
    UInt32 size = 0;
    transfer.Transfer(size, "m_Size");
    UInt32 blockSize = 0;
    // The block is read in two steps, length first, so that the buffer can be sized before the
    // bytes arrive.
    transfer.TransferTypeless(&blockSize, "audio data");
    m_AudioData.resize_uninitialized(blockSize);
    transfer.TransferTypelessData(blockSize, m_AudioData.data());
    // The comparison comes after the read, so the stream stays in step even when the bytes are
    // then dropped.
    if (blockSize != size)
    {
        ErrorString(Format("An old audio clip holds %u bytes of audio data but says %u", unsigned(blockSize),
                           unsigned(size)));
        m_AudioData.clear_dealloc();
    }
    bool decompressOnLoad = true;
    transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
    m_Stream = decompressOnLoad ? kDecompressOnLoad : kCompressedInMemory;

    // Typeless bytes arrive unswapped, so 16-bit samples are turned round here. Ogg data is a byte
    // stream and has to stay as it is. An odd last byte is left alone: of 5 bytes, the pairs 0-1
    // and 2-3 are swapped.
    if (transfer.ConvertEndianess() && m_Type != AudioKit::kSoundTypeOggVorbis &&
        m_Format == AudioKit::kFormatPCM16)
        for (size_t i = 0; i + 1 < m_AudioData.size(); i += 2)
            std::swap(m_AudioData[i], m_AudioData[i + 1]);
    m_Channels = old.channels;
    // For Ogg the channel count is taken from the data itself and replaces the one from the format
    // table.
    if (m_Type == AudioKit::kSoundTypeOggVorbis)
        m_Channels = ProbeOggChannelCount(m_AudioData.data(), m_AudioData.size());
    // These versions store no 3D flag in this layout, so mono clips become 3D and others 2D.
    m_3D = m_Channels == 1;
    // Comes last because the header needs the final channel count and frequency, and because
    // swapping bytes afterwards would damage the header.
    if (m_Type == AudioKit::kSoundTypeRaw)
        WrapRawDataAsWav(old.bitsPerSample);
}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if (transfer.IsOldVersion(1) || transfer.IsOldVersion(2))
    {
        TransferOldVersion(transfer);
        return;
    }
    // Version 3 has no format field, so a new clip keeps 0 there until ReadFormatFromSound fills
    // it in.
    if (transfer.IsOldVersion(3))
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_3D, "m_3D");
        transfer.Transfer(m_AudioData, "m_AudioData");
        bool decompressOnLoad = true;
        transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
        m_Stream = decompressOnLoad ? kDecompressOnLoad : kCompressedInMemory;
        return;
    }
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_3D, "m_3D");
    transfer.Transfer(m_UseHardware, "m_UseHardware");
    // The two flags take one byte each. The padding puts m_Stream back on a four-byte boundary.
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream");
    transfer.Transfer(m_AudioData, "m_AudioData");
    // The byte array can have any length, so whatever follows the clip needs the padding.
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioClip)

void AudioClip::WrapRawDataAsWav(int bitsPerSample)
{
    dynamic_array<UInt8> wav =
        MakeWavHeader(m_Channels, m_Frequency, bitsPerSample, UInt32(m_AudioData.size()));
    // Noted before the resize, after which size() also counts the samples.
    const size_t headerSize = wav.size();
    wav.resize_uninitialized(headerSize + m_AudioData.size());
    // Flipping the top bit moves the signed range to the unsigned one: -128 (0x80) becomes 0, and
    // silence, 0, becomes 128.
    for (size_t i = 0; i < m_AudioData.size(); ++i)
        // Old 8-bit samples are signed; 8-bit WAV samples are unsigned.
        wav[headerSize + i] = bitsPerSample == 8 ? UInt8(m_AudioData[i] ^ 0x80) : m_AudioData[i];
    m_AudioData.swap(wav);
    m_Type = AudioKit::kSoundTypeWAV;
    // Every depth other than 8 is labelled as 16-bit.
    m_Format = bitsPerSample == 8 ? AudioKit::kFormatPCM8 : AudioKit::kFormatPCM16;
    m_BitsPerSample = bitsPerSample;
}

// ---- sounds ---------------------------------------------------------------------------------------------
void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    LoadSound();
}

// Tests the origin flags in the same order as CreateSound, download or movie before script. The
// two must agree, or a sound would be made with the mode of another origin.
unsigned AudioClip::ComputeMode() const
{
    AudioClipOrigin origin = kClipFromMemory;
    if (m_FromDownloadOrMovie)
        origin = kClipFromDownloadOrMovie;
    else if (m_ScriptFed)
        origin = kClipFromScript;
    return ComputeAudioClipMode(origin, m_3D, m_Stream, m_Type, m_ScriptStream);
}

AudioKit::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without a running audio system there is no sound, and callers treat null as not loaded.
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return nullptr;
    AudioKit::Sound* sound = nullptr;
    if (m_FromDownloadOrMovie)
        sound = m_Movie != nullptr ? CreateMovieSound(*manager) : CreateDownloadSound(*manager);
    else if (m_ScriptFed)
        sound = CreateScriptSound(*manager);
    else
        sound = CreateMemorySound(*manager);
    // Looping is the channel's choice: every sound is made looping and then set not to.
    if (sound != nullptr)
        sound->setMode(AudioKit::kModeLoopOff);
    return sound;
}

// Makes a sound from m_AudioData, or returns null when that is empty. For a non-stream mode the
// bytes are freed afterwards, so another LoadSound from memory needs m_AudioData filled again.
AudioKit::Sound* AudioClip::CreateMemorySound(AudioManager& manager)
{
    if (m_AudioData.empty())
        return nullptr;
    const unsigned mode = ComputeMode();
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // The sound is made from a bare pointer, so the byte count has to be passed along here.
    info.length = unsigned(m_AudioData.size());
    // Stored numbers from a damaged file may lie outside the enumerations: such a one tells nothing.
    info.suggestedSoundType = m_Type >= 0 && m_Type <= AudioKit::kSoundTypeMIDI ? AudioKit::SoundType(m_Type)
                                                                                : AudioKit::kSoundTypeUnknown;
    info.format = m_Format >= 0 && m_Format <= AudioKit::kFormatPCMFloat ? AudioKit::SoundFormat(m_Format)
                                                                         : AudioKit::kFormatNone;
    info.numChannels = m_Channels;
    info.defaultFrequency = m_Frequency;
    info.userData = this;
    AudioKit::Sound* sound =
        manager.CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), mode, &info);
    // A sample holds its own decoded copy: the clip's bytes are not needed any more.
    if (!IsStreamMode(mode))
        m_AudioData.clear_dealloc();
    return sound;
}

// Needs a non-null m_Sound. Type and format are filled in only where they are 0, so stored values
// win, whereas channels, bits, frequency and the 3D flag are replaced by what the sound reports.
void AudioClip::ReadFormatFromSound()
{
    AudioKit::SoundType type = AudioKit::kSoundTypeUnknown;
    AudioKit::SoundFormat format = AudioKit::kFormatNone;
    m_Sound->getFormat(&type, &format, &m_Channels, &m_BitsPerSample);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    float frequency = 0.0f;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = int(frequency);
    unsigned mode = 0;
    m_Sound->getMode(&mode);
    m_3D = (mode & AudioKit::kMode3D) != 0;
}

// Drops the present sounds before making a new one, so after a false result the clip has no sound
// at all.
bool AudioClip::LoadSound()
{
    ReleaseSounds();
    const bool stream = IsStreamMode(ComputeMode());
    m_Sound = CreateSound();
    if (m_Sound == nullptr)
        return false;
    m_LoadState = kLoaded;
    // A software stream starts the instance list with an empty channel, ready for
    // CreateStreamChannel to use for the first play. Other sounds stay out of the list and are
    // owned through m_Sound.
    if (stream && !m_UseHardware && !m_StreamWhileDownloading)
        m_StreamInstances.push_back({m_Sound, AudioKit::Channel()});
    ReadFormatFromSound();
    return true;
}

void AudioClip::ReleaseSounds()
{
    // m_Sound is released directly only when the list is empty. Otherwise it is also in the list,
    // and releasing it here would release it twice.
    if (m_StreamInstances.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->release();
    }
    for (auto& instance : m_StreamInstances)
    {
        instance.second.stop();
        instance.first->release();
    }
    m_StreamInstances.clear();
    m_Sound = nullptr;
}

// Takes over a finished sound, which ReleaseSounds will later release. The previous sounds are
// gone even when null is passed.
bool AudioClip::InitWithSound(AudioKit::Sound* sound)
{
    ReleaseSounds();
    if (sound == nullptr)
        return false;
    // The script feed's callbacks are process-wide (AudioClipScriptFeed): nothing to set up per clip.
    m_Sound = sound;
    m_LoadState = kLoaded;
    ReadFormatFromSound();
    m_Sound->setUserData(this);
    return true;
}

// Copies the bytes, so the caller may free its buffer afterwards. A type or format of 0 is filled
// in from the created sound.
bool AudioClip::InitWithData(const UInt8* data, size_t size, bool is3D, bool useHardware, int streamMode,
                             int type, int format)
{
    m_AudioData.assign(data, data + size);
    m_3D = is3D;
    m_UseHardware = useHardware;
    m_Stream = streamMode;
    m_Type = type;
    m_Format = format;
    return LoadSound();
}

// Starts the clip in one of three ways: a new sound for a clip that streams while downloading, the
// shared m_Sound for samples, or an instance of its own for streams. An empty channel is returned
// when there is no manager or no sound.
AudioKit::Channel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || m_Sound == nullptr)
        return AudioKit::Channel();
    AudioKit::Channel channel;
    if (m_Download != nullptr && m_StreamWhileDownloading)
    {
        // Each play reads the download afresh from its start.
        ReleaseSounds();
        m_Sound = CreateSound();
        if (m_Sound == nullptr)
            return AudioKit::Channel();
        channel = manager->PlaySound(m_Sound, true);
    }
    else if (m_StreamInstances.empty())
        channel = manager->PlaySound(m_Sound, true);
    else
        channel = CreateStreamChannel(*manager);
    // The channel gets its mode from the clip's current flag, whichever branch made it.
    channel.setMode(m_3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    return channel;
}

AudioKit::Channel AudioClip::CreateStreamChannel(AudioManager& manager)
{
    // A stream plays one position per sound: reuse an idle instance, else add one.
    for (auto& instance : m_StreamInstances)
    {
        bool playing = false;
        bool paused = false;
        // An instance is busy only if both queries succeed and it is playing or paused. A failed
        // query means the channel is no longer valid, so its sound can be reused.
        const bool alive = instance.second.isPlaying(&playing) == AudioKit::kResultOK &&
                           instance.second.getPaused(&paused) == AudioKit::kResultOK && (playing || paused);
        if (alive)
            continue;
        m_Sound = instance.first;
        AudioKit::Channel channel = manager.PlaySound(m_Sound, true);
        // This query serves as a test of whether the channel is valid. If it fails, the next
        // instance is tried.
        if (channel.getPaused(&paused) != AudioKit::kResultOK)
            continue;
        instance.second = channel;
        return channel;
    }
    // Reached when no instance could be used. With three overlapping plays, the first takes the
    // instance from LoadSound and the other two each add one, and the list keeps all three until
    // ReleaseSounds.
    AudioKit::Sound* sound = CreateSound();
    if (sound == nullptr)
        return AudioKit::Channel();
    m_Sound = sound;
    AudioKit::Channel channel = manager.PlaySound(sound, true);
    bool paused = false;
    if (channel.getPaused(&paused) == AudioKit::kResultOK)
        m_StreamInstances.push_back({sound, channel});
    else
        sound->release();
    return channel;
}

// Length in seconds, so 1500 ms gives 1.5. A movie answers for itself, and a missing sound or
// failed query gives 0.
float AudioClip::GetLength() const
{
    if (m_Movie != nullptr)
        return GetMovieLength();
    unsigned milliseconds = 0;
    if (m_Sound == nullptr || m_Sound->getLength(&milliseconds, AudioKit::kTimeUnitMS) != AudioKit::kResultOK)
        return 0.0f;
    return float(milliseconds) / 1000.0f;
}

unsigned AudioClip::GetSampleCount() const
{
    if (m_Movie != nullptr)
        return GetMovieSampleCount();
    unsigned samples = 0;
    // The null test comes first, so getLength is never called without a sound.
    if (m_Sound == nullptr || m_Sound->getLength(&samples, AudioKit::kTimeUnitPCM) != AudioKit::kResultOK)
        return 0;
    return samples;
}
