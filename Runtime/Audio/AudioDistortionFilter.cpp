/*
 * Stores one distortion level, serializes it and sends it to the kit unit. The base class makes
 * that unit in GetDSP and calls PushParameters at once, so the stored level, not the kit's
 * default, is what it starts with.
 */
#include "Runtime/Audio/AudioDistortionFilter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioDistortionFilter)

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode, AudioKit::kDSPTypeDistortion)
{
    Reset();
}

template <class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

// Changes the stored level only; a unit hears it at the next PushParameters.
void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::PushParameters()
{
    SetUnitParameter(AudioKit::kDistortionLevel, m_DistortionLevel);
}
