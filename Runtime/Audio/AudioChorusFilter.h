/*
 * Declares a chorus filter as a set of eight float settings on top of AudioFilter. Each setter
 * hands its field and the new value to the inherited SetSetting, so changes take one common path,
 * while getters return the stored field directly. The unit is fed separately, through the
 * PushParameters override.
 */
#pragma once
// AudioChorusFilter: the kit's chorus unit. Serialized: m_DryMix, m_WetMix1..3 (0..1), m_Delay
// (0.1..100 ms), m_Rate (0..20 Hz), m_Depth (0..1), m_FeedBack (0..1).

#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioChorusFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    float GetDryMix() const { return m_DryMix; }
    // No range check is made at this point: the limits are kept in CheckConsistency.
    void SetDryMix(float mix) { SetSetting(m_DryMix, mix); }
    float GetWetMix1() const { return m_WetMix1; }
    void SetWetMix1(float mix) { SetSetting(m_WetMix1, mix); }
    float GetWetMix2() const { return m_WetMix2; }
    void SetWetMix2(float mix) { SetSetting(m_WetMix2, mix); }
    float GetWetMix3() const { return m_WetMix3; }
    void SetWetMix3(float mix) { SetSetting(m_WetMix3, mix); }
    float GetDelay() const { return m_Delay; }
    void SetDelay(float milliseconds) { SetSetting(m_Delay, milliseconds); }
    float GetRate() const { return m_Rate; }
    void SetRate(float hertz) { SetSetting(m_Rate, hertz); }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { SetSetting(m_Depth, depth); }
    float GetFeedback() const { return m_FeedBack; }
    void SetFeedback(float feedback) { SetSetting(m_FeedBack, feedback); }

protected:
    ~AudioChorusFilter() override = default;
    void PushParameters() override;

private:
    // Left without initialisers: the constructor fills all eight by calling Reset, so a field
    // added here needs a value there.
    float m_DryMix;
    float m_WetMix1;
    float m_WetMix2;
    float m_WetMix3;
    float m_Delay;
    float m_Rate;
    float m_Depth;
    float m_FeedBack;
};
