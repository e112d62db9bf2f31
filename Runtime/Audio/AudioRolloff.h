#pragma once
// Distance gain of 3D channels: the kit asks for it through the rolloff callback once per 3D channel
// in its update, on the main thread.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/AnimationCurve.h"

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

// ---- distance curves (time: distance ÷ max distance) ------------------------------------------------
// The curve becomes one key (0, value).
void SetSingleKeyAudioCurve(AnimationCurve& curve, float value);
// Key times divided by `distance`, slopes multiplied by it: the same shape over 0..1.
void ScaleAudioCurveTimes(AnimationCurve& curve, float distance);

// The rolloff of the first stored sources: volume × 1 ÷ (factor × (distance − 1) + 1), kept within
// the volume range.
struct LegacyRolloff
{
    float volume = 1.0f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 1.0f;
};
// The legacy rolloff as a distance curve over 0..maxDistance: keys at 0, at 0.1 doubling while below
// maxDistance, and at maxDistance, with slopes from a tenth of the distance either side (0 at the
// ends); then scaled to times 0..1.
void BuildLegacyRolloffCurve(const LegacyRolloff& legacy, float maxDistance, AnimationCurve& curve);
