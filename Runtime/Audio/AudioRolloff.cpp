/*
 * Turns a distance into a gain for 3D channels and edits the distance curves that sources keep.
 * The kit's callback finds the channel's owner through its user data and leaves the gain to that
 * source. Every curve edit works on the keys in place, so it must end by invalidating the curve's
 * cache.
 */
#include "Runtime/Audio/AudioRolloff.h"

#include "Runtime/Audio/AudioSource.h"

#include <algorithm>

float ComputeDistanceRolloff(int mode, float minDistance, float maxDistance, float rolloffScale,
                             float distance)
{
    float gain = 1.0f;
    if (mode == kRolloffLogarithmic)
    {
        // Only the part beyond the minimum is scaled: minimum 1, scale 2 and distance 3 give 5, so
        // the gain is 0.2.
        if (distance > minDistance && rolloffScale != 1.0f)
            distance = minDistance + (distance - minDistance) * rolloffScale;
        gain = minDistance / std::max(distance, 1e-06f);
    }
    else if (mode == kRolloffLinear)
    {
        float range = maxDistance - minDistance;
        // An empty or inverted range answers 1 rather than dividing by zero.
        gain = range <= 0.0f ? 1.0f : (maxDistance - distance) / range;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

float AudioChannelRolloff(AudioKit::Channel* channel, float distance)
{
    AudioSource* source = channel != nullptr ? GetChannelOwner(*channel) : nullptr;
    return source != nullptr ? source->GetRolloffGain(distance) : 0.0f;
}

void SetSingleKeyAudioCurve(AnimationCurve& curve, float value)
{
    curve.GetKeys().clear();
    curve.GetKeys().push_back(Keyframe{0.0f, value, 0.0f, 0.0f});
    curve.InvalidateCache();
}

void ScaleAudioCurveTimes(AnimationCurve& curve, float distance)
{
    for (Keyframe& key : curve.GetKeys())
    {
        key.time /= distance;
        key.inSlope *= distance;
        key.outSlope *= distance;
    }
    curve.InvalidateCache();
}

namespace
{
float LegacyRolloffGain(const LegacyRolloff& legacy, float distance)
{
    // Close to the source the divisor can drop below zero: factor 2 at distance 0 gives -1, and
    // the gain is then 1.
    const float divisor = legacy.rolloffFactor * (distance - 1.0f) + 1.0f;
    const float gain = divisor > 0.0f ? 1.0f / divisor : 1.0f;
    return std::max(std::min(legacy.volume * gain, legacy.maxVolume), legacy.minVolume);
}
} // namespace

void BuildLegacyRolloffCurve(const LegacyRolloff& legacy, float maxDistance, AnimationCurve& curve)
{
    dynamic_array<Keyframe>& keys = curve.GetKeys();
    keys.clear();
    keys.push_back(Keyframe{0.0f, LegacyRolloffGain(legacy, 0.0f), 0.0f, 0.0f});
    // Doubling keeps the keys few: a maximum of 500 takes 13 here, from 0.1 to 409.6.
    for (float x = 0.1f; x < maxDistance; x *= 2.0f)
    {
        const float step = x / 10.0f;
        const float gain = LegacyRolloffGain(legacy, x);
        keys.push_back(Keyframe{x, gain, (gain - LegacyRolloffGain(legacy, x - step)) / step,
                                (LegacyRolloffGain(legacy, x + step) - gain) / step});
    }
    keys.push_back(Keyframe{maxDistance, LegacyRolloffGain(legacy, maxDistance), 0.0f, 0.0f});
    curve.InvalidateCache();
    if (maxDistance > 0.0f)
        ScaleAudioCurveTimes(curve, maxDistance);
}
