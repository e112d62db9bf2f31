// AudioSource: its properties applied to the channel, the per-frame 3D update, pitch and rolloff.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
AudioKit::Vector ToSourceKitVector(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}

void LogRetiredProperty(const char* name)
{
    ErrorString(std::string(name) +
                " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");
}

// A distance curve's value at t (distance over max distance): a single key's value holds at every
// distance; longer curves are read at t clamped to their key range.
float DistanceCurveValue(AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    return curve.EvaluateClamp(t);
}
} // namespace

// ---- properties ---------------------------------------------------------------------------------------
template <class Apply> void AudioSource::ForEachChannel(Apply apply)
{
    apply(m_Channel, 1.0f, false);
    for (AudioOneShot* shot : m_OneShots)
        apply(shot->channel, shot->volumeScale, true);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel([this](AudioKit::Channel& channel, float scale, bool)
                   { channel.setVolume(m_Volume * scale); });
}

void AudioSource::SetPitch(float pitch)
{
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
            if (oneShot || !m_AudioClip.IsNull())
                ApplyFrequency(channel);
        });
}

void AudioSource::ApplyFrequency(AudioKit::Channel& channel)
{
    AudioKit::Sound* sound = nullptr;
    float frequency = 0.0f;
    if (channel.getCurrentSound(&sound) != AudioKit::kResultOK ||
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != AudioKit::kResultOK)
        return;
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
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachChannel([this](AudioKit::Channel& channel, float, bool)
                   { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Channel.setMode(loop ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff);
    for (AudioOneShot* shot : m_OneShots)
        shot->channel.setMode(AudioKit::kModeLoopOff);
}

float AudioSource::GetTime() const
{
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
    if (m_Channel.setPosition(samples, AudioKit::kTimeUnitPCM) != AudioKit::kResultOK)
        m_SamplePosition = samples;
}

float AudioSource::GetMinVolume() const
{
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
    channel.setMode(m_Loop && !oneShot ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff);
    channel.setMute(m_Mute);
}

float AudioSource::GetRolloffGain(float distance) const
{
    if (m_RolloffMode == kRolloffCustom)
    {
        if (m_MaxDistance <= 0.0f)
            return 1.0f;
        // Curve time is the distance as a fraction of the max distance.
        return std::clamp(m_RolloffCustomCurve.EvaluateUncached(distance / m_MaxDistance), 0.0f, 1.0f);
    }
    AudioManager* manager = GetAudioManagerPtr();
    const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
    return ComputeDistanceRolloff(m_RolloffMode, m_MinDistance, m_MaxDistance, scale, distance);
}

// ---- per frame -----------------------------------------------------------------------------------------
bool AudioSource::RunsIn(int mode)
{
    if (m_VelocityUpdateMode == kVelocityUpdateModeAuto)
        m_VelocityUpdateMode = GetAudioManager().GetVelocityUpdateModeFor(GetGameObject());
    return m_VelocityUpdateMode == mode;
}

void AudioSource::Update()
{
    if (RunsIn(kVelocityUpdateModeDynamic))
        UpdateSource();
}

void AudioSource::FixedUpdate()
{
    if (RunsIn(kVelocityUpdateModeFixed))
        UpdateSource();
}

void AudioSource::UpdateSource()
{
    if (!GetEnabled() || !IsActive())
        return;
    // One-shots whose sound ended (or whose channel the kit reused) are dropped.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        AudioOneShot* shot = m_OneShots[i];
        bool playing = false;
        if (shot->channel.isPlaying(&playing) == AudioKit::kResultOK && playing &&
            UpdateChannel(shot->channel))
        {
            ++i;
            continue;
        }
        StopOneShot(shot);
        m_OneShots.erase(m_OneShots.begin() + long(i));
    }
    bool paused = false;
    if (m_Channel.getPaused(&paused) == AudioKit::kResultInvalidHandle)
    {
        // The kit gave the voice to another channel: this one is gone.
        m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
        m_Channel = AudioKit::Channel();
        return;
    }
    if (!paused)
        UpdateChannel(m_Channel);
}

bool AudioSource::UpdateChannel(AudioKit::Channel& channel)
{
    bool playing = false;
    if (channel.isPlaying(&playing) == AudioKit::kResultInvalidHandle)
        return false;
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    if (const Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>())
        m_LastVelocity = body->GetVelocity();
    else if (TimeManager* time = GetTimeManagerPtr())
        m_LastVelocity = (position - m_LastPosition) * time->GetInvDeltaTime();

    const AudioKit::Vector orientation =
        ToSourceKitVector(SafeNormalize(QuaternionToEuler(transform.GetRotation())));
    channel.set3DConeOrientation(&orientation);
    const AudioKit::Vector kitPosition = ToSourceKitVector(position);
    const AudioKit::Vector velocity = ToSourceKitVector(m_LastVelocity);
    channel.set3DAttributes(&kitPosition, &velocity);

    if (const AudioListener* listener = GetAudioManager().GetActiveListener())
    {
        // A zero max distance (min and max both 0) would give 0 / 0 at the listener: read the start.
        const float distance = Magnitude(position - listener->GetLastPosition());
        const float t = m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f;
        channel.set3DPanLevel(DistanceCurveValue(m_PanLevelCustomCurve, t));
        if (!m_AudioClip.IsNull())
            channel.set3DSpread(DistanceCurveValue(m_SpreadCustomCurve, t) * 360.0f);
    }
    m_LastPosition = position;
    return true;
}
