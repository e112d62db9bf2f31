/*
 * Stores the four echo settings, serializes them and sends them to the kit's echo unit. The base
 * class makes the unit and calls PushParameters, so one made anew gets all four values again.
 * CheckConsistency limits what is stored, and PushParameters sends it on without another check.
 */
#include "Runtime/Audio/AudioEchoFilter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioEchoFilter)

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode, AudioKit::kDSPTypeEcho)
{
    Reset();
}

template <class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_Delay, "m_Delay", "unsigned int");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The limits are unsigned like the delay: 3 becomes 10 and 9000 becomes 5000.
    m_Delay = std::clamp(m_Delay, 10u, 5000u);
    m_DecayRatio = std::clamp(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = std::clamp(m_WetMix, 0.0f, 1.0f);
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::PushParameters()
{
    // Unit parameters are floats; a delay within the limits converts exactly.
    SetUnitParameter(AudioKit::kEchoDelay, float(m_Delay));
    SetUnitParameter(AudioKit::kEchoDecayRatio, m_DecayRatio);
    SetUnitParameter(AudioKit::kEchoDryMix, m_DryMix);
    SetUnitParameter(AudioKit::kEchoWetMix, m_WetMix);
}
