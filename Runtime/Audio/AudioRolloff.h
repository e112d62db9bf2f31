#pragma once
// Distance gain of 3D channels: the kit asks for it through the rolloff callback once per 3D channel
// in its update, on the main thread.

#include "Platform/AudioKit/AudioKit.h"

enum AudioRolloffMode
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2
};

// Gain 0..1 at `distance` for the logarithmic and linear modes (other modes answer 1). The custom
// curve is evaluated by the source itself.
float ComputeDistanceRolloff(int mode, float minDistance, float maxDistance, float rolloffScale,
                             float distance);

// The kit's rolloff callback: the gain of the channel's owner source; 0 for a channel without one.
float AudioChannelRolloff(AudioKit::Channel* channel, float distance);
