// AudioSource: its properties, each stored and applied to the main channel and every one-shot channel;
// pitch and the distance gain.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps each property in a member, the value that lasts, and pushes it to whatever channels exist
// at the moment. Setters limit and store the value first, then go through ForEachChannel, whose
// callbacks read the member back. ApplyCachedParameters replays the stored values onto the
// channels in one go. Pan level and spread are instead kept as curves that the per-frame update
// reads, and time falls back to a stored sample position when the channel can't answer.
void LogRetiredProperty(const char* name)
{
    ErrorString(std::string(name) +
                " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");
}
} // namespace

// ---- properties ---------------------------------------------------------------------------------------
template <class Apply> void AudioSource::ForEachChannel(Apply apply)
{
    // The main channel takes part as scale 1 and not a one-shot; the callbacks use the flag to
    // treat the two kinds differently.
    apply(m_Channel, 1.0f, false);
    for (AudioOneShot* shot : m_OneShots)
        apply(shot->channel, shot->volumeScale, true);
}

void AudioSource::SetVolume(float volume)
{
    // The stored volume excludes the one-shot's own scale, which is multiplied in per channel:
    // volume 0.5 with a scale of 0.4 gives that one-shot 0.2, while the main channel gets 0.5.
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel([this](AudioKit::Channel& channel, float scale, bool)
                   { channel.setVolume(m_Volume * scale); });
}

void AudioSource::SetPitch(float pitch)
{
    // Infinite and NaN pitches are refused before anything is stored, so the previous pitch stays
    // in force. Finite values, negative ones included, are taken without a limit.
    if (std::isinf(pitch))
    {
        ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    m_Pitch = pitch;
    ForEachChannel(
        [this](AudioKit::Channel& channel, float, bool oneShot)
        {
            // A one-shot has a sound of its own, so it is retuned even when the source has no
            // clip; the main channel needs the clip.
            if (oneShot || !m_AudioClip.IsNull())
                ApplyFrequency(channel);
        });
}

void AudioSource::ApplyFrequency(AudioKit::Channel& channel)
{
    AudioKit::Sound* sound = nullptr;
    float frequency = 0.0f;
    // A channel that plays only the script's filter (its clip could not be loaded) has no sound.
    if (channel.getCurrentSound(&sound) != AudioKit::kResultOK || sound == nullptr ||
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != AudioKit::kResultOK)
        return;
    // Starts from the sound's default frequency, not the channel's current one, so repeated calls
    // don't compound: a 48000 Hz sound at pitch 1.5 always gets 72000.
    channel.setFrequency(frequency * m_Pitch);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    ForEachChannel([this](AudioKit::Channel& channel, float, bool)
                   { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The max is held at or above the current min, so the order of calls matters: with a min of 5,
    // asking for 3 stores 5. Set the min first when changing both.
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachChannel([this](AudioKit::Channel& channel, float, bool)
                   { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetLoop(bool loop)
{
    // One-shots never loop, whatever the source's setting: UpdateSource drops them once they stop
    // playing, and a looping one would not stop.
    m_Loop = loop;
    m_Channel.setMode(loop ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff);
    for (AudioOneShot* shot : m_OneShots)
        shot->channel.setMode(AudioKit::kModeLoopOff);
}

float AudioSource::GetTime() const
{
    // A live channel gives the position. Otherwise the stored sample position is converted with
    // the clip's frequency, so 24000 samples at 48000 Hz read as 0.5 seconds; without a clip or a
    // positive frequency the result is 0.
    AudioKit::Channel channel = m_Channel;
    unsigned milliseconds = 0;
    if (channel.getPosition(&milliseconds, AudioKit::kTimeUnitMS) == AudioKit::kResultOK)
        return float(milliseconds) / 1000.0f;
    const AudioClip* clip = m_AudioClip;
    if (clip == nullptr || clip->GetFrequency() <= 0)
        return 0.0f;
    return float(m_SamplePosition) / float(clip->GetFrequency());
}

void AudioSource::SetTime(float seconds)
{
    // The channel takes whole milliseconds, so 1.5 seconds is sent as 1500. Only if it refuses is
    // the time kept as samples, 72000 for a 48000 Hz clip, or 0 with no clip to convert by.
    if (m_Channel.setPosition(unsigned(std::lround(seconds * 1000.0f)), AudioKit::kTimeUnitMS) ==
        AudioKit::kResultOK)
        return;
    const AudioClip* clip = m_AudioClip;
    m_SamplePosition = clip != nullptr ? unsigned(std::lround(seconds * float(clip->GetFrequency()))) : 0u;
}

unsigned AudioSource::GetTimeSamples() const
{
    AudioKit::Channel channel = m_Channel;
    unsigned samples = 0;
    if (channel.getPosition(&samples, AudioKit::kTimeUnitPCM) == AudioKit::kResultOK)
        return samples;
    return m_SamplePosition;
}

void AudioSource::SetTimeSamples(unsigned samples)
{
    // m_SamplePosition changes only when the channel refuses the position, the same case in which
    // GetTimeSamples reads it.
    if (m_Channel.setPosition(samples, AudioKit::kTimeUnitPCM) != AudioKit::kResultOK)
        m_SamplePosition = samples;
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([this](AudioKit::Channel& channel, float, bool) { channel.setMute(m_Mute); });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ForEachChannel([this](AudioKit::Channel& channel, float, bool) { channel.setPriority(m_Priority); });
}

void AudioSource::SetPan(float pan)
{
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    ForEachChannel([this](AudioKit::Channel& channel, float, bool) { channel.setPan(m_Pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([this](AudioKit::Channel& channel, float, bool) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::ApplyConeSettings()
{
    // The kit takes all three cone values in one call, so changing one resends the other two from
    // their members.
    ForEachChannel(
        [this](AudioKit::Channel& channel, float, bool)
        { channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
}

void AudioSource::SetConeInsideAngle(float degrees)
{
    m_ConeInsideAngle = degrees;
    ApplyConeSettings();
}

void AudioSource::SetConeOutsideAngle(float degrees)
{
    m_ConeOutsideAngle = degrees;
    ApplyConeSettings();
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyConeSettings();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    ForEachChannel([this](AudioKit::Channel& channel, float, bool) { ApplyChannelGroup(channel); });
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (ignore == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = ignore;
    // The groups are reassigned before the channels are visited, so that ApplyChannelGroup works
    // from the new assignment.
    AssignChannelGroups();
    ForEachChannel([this](AudioKit::Channel& channel, float, bool) { ApplyChannelGroup(channel); });
}

void AudioSource::SetPanLevel(float level)
{
    // Replaces the whole curve, custom keys included, with one key whose value holds at every
    // distance. No channel is touched here; UpdateChannel reads the curve on its next run.
    SetSingleKeyAudioCurve(m_PanLevelCustomCurve, std::clamp(level, 0.0f, 1.0f));
}

void AudioSource::SetSpread(float degrees)
{
    // The curve holds spread as a fraction of a full circle: 90 degrees is stored as 0.25, and
    // UpdateChannel multiplies by 360 again.
    SetSingleKeyAudioCurve(m_SpreadCustomCurve, std::clamp(degrees, 0.0f, 360.0f) / 360.0f);
}

void AudioSource::GetOutputData(float* samples, int count, int channelOffset)
{
    m_Channel.getWaveData(samples, count, channelOffset);
}

void AudioSource::GetSpectrumData(float* samples, int count, int channelOffset, AudioKit::SpectrumWindow window)
{
    m_Channel.getSpectrum(samples, count, channelOffset, window);
}

float AudioSource::GetMinVolume() const
{
    // Retired getters log the replacement properties and return 0, so callers get a fixed value
    // and not a setting.
    LogRetiredProperty("minVolume");
    return 0.0f;
}
float AudioSource::GetMaxVolume() const
{
    LogRetiredProperty("maxVolume");
    return 0.0f;
}
float AudioSource::GetRolloffFactor() const
{
    LogRetiredProperty("rolloffFactor");
    return 0.0f;
}

void AudioSource::ApplyCachedParameters()
{
    ForEachChannel([this](AudioKit::Channel& channel, float scale, bool oneShot)
                   { ApplyParametersTo(channel, scale, oneShot); });
    // Only the main channel follows the clip's 2D or 3D setting. Without a clip its mode is left
    // as it is, which keeps the 3D mode that PlayScriptFilter sets.
    if (AudioClip* clip = m_AudioClip)
        m_Channel.setMode(clip->Is3D() ? AudioKit::kMode3D : AudioKit::kMode2D);
}

void AudioSource::ApplyParametersTo(AudioKit::Channel& channel, float volumeScale, bool oneShot)
{
    channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    ApplyChannelGroup(channel);
    channel.set3DDopplerLevel(m_DopplerLevel);
    if (oneShot || !m_AudioClip.IsNull())
        ApplyFrequency(channel);
    channel.setPriority(m_Priority);
    channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    channel.setPan(m_Pan2D);
    channel.setVolume(m_Volume * volumeScale);
    // The same rule as in SetLoop: a one-shot gets looping off even when m_Loop is set.
    channel.setMode(m_Loop && !oneShot ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff);
    channel.setMute(m_Mute);
}

float AudioSource::GetRolloffGain(float distance) const
{
    if (m_RolloffMode == kRolloffCustom)
    {
        // Guards the division below; with no positive max distance the source plays at full gain.
        // Otherwise a distance of 125 with a max of 500 reads the curve at 0.25, and the result is
        // limited to 0..1.
        if (m_MaxDistance <= 0.0f)
            return 1.0f;
        // Curve time is the distance as a fraction of the max distance.
        return std::clamp(m_RolloffCustomCurve.EvaluateUncached(distance / m_MaxDistance), 0.0f, 1.0f);
    }
    AudioManager* manager = GetAudioManagerPtr();
    // Without an audio manager the rolloff scale is neutral, so a gain can still be computed.
    const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
    return ComputeDistanceRolloff(m_RolloffMode, m_MinDistance, m_MaxDistance, scale, distance);
}
