/*
 * Feeds two settings, cutoff and resonance, to the unit the base class holds. A setter stores,
 * clamps and pushes a value in one call through the base's SetSetting, while Reset rewrites the
 * fields and leaves the unit as it is.
 */
#include "Runtime/Audio/AudioHighPassFilter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioHighPassFilter)

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode, AudioKit::kDSPTypeHighPass)
{
    // Gives both fields their first values, since the initializer list leaves them unset.
    Reset();
}

template <class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A cutoff of 5 becomes 10 and one of 30000 becomes 22000.
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::PushParameters()
{
    SetUnitParameter(AudioKit::kHighPassCutoff, m_CutoffFrequency);
    SetUnitParameter(AudioKit::kHighPassResonance, m_HighpassResonanceQ);
}
