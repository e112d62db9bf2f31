/*
 * Holds cutoff, resonance and a level curve that can replace the cutoff by distance. ApplyDistance
 * evaluates the curve and goes through the cutoff setter, so driven values are clamped and pushed
 * like those set by hand. CheckConsistency sees to it that the curve has at least one key.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioLowPassFilter)

namespace
{
constexpr float kHighestCutoff = 22000.0f;
}

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode, AudioKit::kDSPTypeLowPass), m_NeedToNormalizeCurve(false)
{
    Reset();
}

template <class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    // Only noted here, because the scaling needs the AudioSource's max distance, which
    // AwakeFromLoad looks up.
    if (transfer.IsOldVersion(2) || transfer.IsOldVersion(1))
        m_NeedToNormalizeCurve = true;
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, kHighestCutoff);
    m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    // An empty curve gets one key that matches the cutoff: 5000 gives 1 − 5000 ÷ 22000, about
    // 0.77. One key is too few for ApplyDistance, so the cutoff stays as set.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKeyAudioCurve(m_LowpassLevelCustomCurve, 1.0f - m_CutoffFrequency / kHighestCutoff);
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    m_NeedToNormalizeCurve = false;
    // Emptied so that the CheckConsistency call below builds a new key from the default cutoff.
    m_LowpassLevelCustomCurve.GetKeys().clear();
    m_LowpassLevelCustomCurve.InvalidateCache();
    CheckConsistency();
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_NeedToNormalizeCurve)
        if (const AudioSource* source = GetGameObject().QueryComponent<AudioSource>())
            ScaleAudioCurveTimes(m_LowpassLevelCustomCurve, source->GetMaxDistance());
    Super::AwakeFromLoad(mode);
}

void AudioLowPassFilter::SetLowpassLevelCustomCurve(const AnimationCurve& curve)
{
    m_LowpassLevelCustomCurve = curve;
    CheckConsistency();
}

void AudioLowPassFilter::ApplyDistance(float t)
{
    if (m_LowpassLevelCustomCurve.GetKeyCount() < 2)
        return;
    const float level = m_LowpassLevelCustomCurve.EvaluateClamp(t);
    // Level 0 gives 22000, level 0.5 gives 11005 and level 1 gives 10, so the levels 0 to 1 span
    // the clamped cutoff range.
    SetCutoffFrequency(kHighestCutoff - level * 21990.0f);
}

void AudioLowPassFilter::PushParameters()
{
    SetUnitParameter(AudioKit::kLowPassCutoff, m_CutoffFrequency);
    SetUnitParameter(AudioKit::kLowPassResonance, m_LowpassResonanceQ);
}
