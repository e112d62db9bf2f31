#include "Runtime/Audio/AudioRolloff.h"

#include "Runtime/Audio/AudioSource.h"

#include <algorithm>

float ComputeDistanceRolloff(int mode, float minDistance, float maxDistance, float rolloffScale,
                             float distance)
{
    float gain = 1.0f;
    if (mode == kRolloffLogarithmic)
    {
        if (distance > minDistance && rolloffScale != 1.0f)
            distance = minDistance + (distance - minDistance) * rolloffScale;
        gain = minDistance / std::max(distance, 1e-06f);
    }
    else if (mode == kRolloffLinear)
    {
        float range = maxDistance - minDistance;
        gain = range <= 0.0f ? 1.0f : (maxDistance - distance) / range;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

float AudioChannelRolloff(AudioKit::Channel* channel, float distance)
{
    AudioSource* source = channel != nullptr ? GetChannelOwner(*channel) : nullptr;
    return source != nullptr ? source->GetRolloffGain(distance) : 0.0f;
}
