// AudioSource: the per-frame 3D update of its channels.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

namespace
{
AudioKit::Vector ToSourceKitVector(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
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
        if (AudioLowPassFilter* lowPass = GetGameObject().QueryComponent<AudioLowPassFilter>())
            lowPass->ApplyDistance(t);
    }
    m_LastPosition = position;
    return true;
}
