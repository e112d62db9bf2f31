/*
 * Keeps the settings of a chorus effect and passes them on to the audio kit's unit. Values come
 * from Reset, from a stored object through Transfer, or from the setters; CheckConsistency brings
 * them into range, and PushParameters copies them to the unit. A new setting has to be added to
 * all four of these functions.
 */
#include "Runtime/Audio/AudioChorusFilter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioChorusFilter)

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode, AudioKit::kDSPTypeChorus)
{
    // The fields have no initialisers, so this call gives them their first values. Inside a
    // constructor it runs this class's version, even for a derived object.
    Reset();
}

template <class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // These strings are the stored field names, and their order is the stream layout. Changing
    // either changes the format.
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_FeedBack, "m_FeedBack");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Depth and feedback share the 0 to 1 range of the mixes: 1.5 becomes 1 and -0.2 becomes 0.
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth, &m_FeedBack})
        *mix = std::clamp(*mix, 0.0f, 1.0f);
    m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
    m_FeedBack = 0.0f;
}

void AudioChorusFilter::PushParameters()
{
    // Sends all eight values each time, whichever of them changed.
    SetUnitParameter(AudioKit::kChorusDryMix, m_DryMix);
    SetUnitParameter(AudioKit::kChorusWetMix1, m_WetMix1);
    SetUnitParameter(AudioKit::kChorusWetMix2, m_WetMix2);
    SetUnitParameter(AudioKit::kChorusWetMix3, m_WetMix3);
    SetUnitParameter(AudioKit::kChorusDelay, m_Delay);
    SetUnitParameter(AudioKit::kChorusRate, m_Rate);
    SetUnitParameter(AudioKit::kChorusDepth, m_Depth);
    SetUnitParameter(AudioKit::kChorusFeedback, m_FeedBack);
}
