// System::update: the 3D gain, pan and Doppler pitch of every 3D voice, worked out on the calling
// thread (the rolloff callback runs there too) and handed to the mixer under its lock.
#include "Platform/AudioKit/KitState.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
constexpr float kSpeedOfSound = 340.0f; // metres per second, scaled by the distance factor
constexpr float kMaxDopplerPitch = 10.0f;
constexpr float kDegreesToRadians = 0.017453292519943295f;

Vector Sub(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(const Vector& a)
{
    return std::sqrt(Dot(a, a));
}
Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector Scale(const Vector& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
Vector Normalized(const Vector& a)
{
    const float length = Length(a);
    return length > 1e-6f ? Scale(a, 1.0f / length) : Vector{0, 0, 0};
}

// Inverse-distance rolloff: full gain inside the minimum distance, min / d beyond it (distances past
// the minimum scaled by the rolloff scale), no further fall past the maximum distance.
float DefaultRolloff(const Voice3D& params, float distance, float rolloffScale)
{
    const float clamped = std::min(distance, params.m_MaxDistance);
    if (clamped <= params.m_MinDistance || params.m_MinDistance <= 0.0f)
        return params.m_MinDistance <= 0.0f && clamped > 0.0f ? 0.0f : 1.0f;
    return params.m_MinDistance / (params.m_MinDistance + (clamped - params.m_MinDistance) * rolloffScale);
}

// Full volume inside half the inside angle, the outside volume beyond half the outside angle, linear
// between.
float ConeGain(const Voice3D& params, const Vector& towardListener)
{
    if (params.m_ConeInside >= 360.0f)
        return 1.0f;
    const Vector facing = Normalized(params.m_ConeOrientation);
    if (Length(facing) == 0.0f || Length(towardListener) == 0.0f)
        return 1.0f;
    const float angle =
        2.0f * std::acos(std::clamp(Dot(facing, towardListener), -1.0f, 1.0f)) / kDegreesToRadians;
    if (angle <= params.m_ConeInside)
        return 1.0f;
    if (angle >= params.m_ConeOutside)
        return params.m_ConeOutsideVolume;
    const float t = (angle - params.m_ConeInside) / (params.m_ConeOutside - params.m_ConeInside);
    return 1.0f + (params.m_ConeOutsideVolume - 1.0f) * t;
}

void Compute3D(const SystemState& state, Pending3D& pending)
{
    const Voice3D& params = pending.m_Params;
    const Vector offset = Sub(params.m_Position, state.m_ListenerPosition);
    const float distance = Length(offset);
    const Vector direction = Normalized(offset); // listener to source

    float gain;
    if (pending.m_CustomRolloff && state.m_RolloffCallback != nullptr)
        gain = state.m_RolloffCallback(&pending.m_Channel, distance);
    else
        gain = DefaultRolloff(params, distance, state.m_RolloffScale);
    gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
    gain *= ConeGain(params, Scale(direction, -1.0f));

    // Pan: the sine of the source's angle to the listener's right, narrowed by the spread (two virtual
    // sources spread/2 either side of the direction average to sin(angle) × cos(spread / 2)).
    const Vector right = Normalized(Cross(state.m_ListenerUp, state.m_ListenerForward));
    const float pan = Dot(direction, right) * std::cos(params.m_Spread * 0.5f * kDegreesToRadians);

    // Doppler: the approach speeds of listener and source along the line between them.
    const float speed = kSpeedOfSound * state.m_DistanceFactor;
    const float scale = state.m_DopplerScale * params.m_DopplerLevel;
    const float listenerApproach = Dot(state.m_ListenerVelocity, direction) * scale;
    const float sourceApproach = -Dot(params.m_Velocity, direction) * scale;
    const float denominator = std::max(speed - sourceApproach, speed * 0.01f);
    const float pitch = std::clamp((speed + listenerApproach) / denominator, 0.0f, kMaxDopplerPitch);

    pending.m_Result.m_Gain = gain;
    pending.m_Result.m_Pan = std::clamp(pan, -1.0f, 1.0f);
    pending.m_Result.m_Pitch = std::isfinite(pitch) ? pitch : 1.0f;
}
} // namespace

bool SystemState::Collect3D(uint32_t index, Pending3D& out)
{
    const Voice& voice = m_Voices[index];
    if (!voice.m_Active || !(voice.m_Mode & kMode3D))
        return false;
    const unsigned mode = voice.m_Mode | (voice.m_Sound != nullptr ? voice.m_Sound->m_Mode : 0u);
    out = {MakeChannel(index), voice.m_3D, (mode & kMode3DCustomRolloff) != 0, Voice3DResult()};
    return true;
}

void SystemState::Compute3DResult(Pending3D& entry) const
{
    Compute3D(*this, entry);
}

void SystemState::Apply3D(const Pending3D& entry)
{
    if (Voice* voice = FindVoice(entry.m_Channel))
        voice->m_3DResult = entry.m_Result;
}

Result System::update()
{
    AUDIOKIT_RECORD("System::update");
    SystemState& state = *m_State;
    if (!state.m_Initialized)
        return kResultUninitialized;
    std::vector<Pending3D>& pending = state.m_Pending3D;
    pending.clear();
    {
        std::lock_guard<std::mutex> lock(state.m_MixLock);
        Pending3D entry;
        for (uint32_t i = 0; i < state.m_Voices.size(); ++i)
            if (state.Collect3D(i, entry))
                pending.push_back(entry);
    }
    for (Pending3D& entry : pending)
        Compute3D(state, entry);
    std::lock_guard<std::mutex> lock(state.m_MixLock);
    for (const Pending3D& entry : pending)
        state.Apply3D(entry);
    state.UpdateMasterReverb();
    return kResultOK;
}
} // namespace AudioKit
