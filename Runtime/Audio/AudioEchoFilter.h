/*
 * Extends AudioFilter with a delay, a decay ratio and separate wet and dry levels. Each setter
 * hands its field to the base's SetSetting, and PushParameters is the base's way to send all four
 * to the unit, which the base creates and releases.
 */
#pragma once
// AudioEchoFilter: the kit's echo unit. Serialized: m_Delay ("unsigned int", 10..5000 ms),
// m_DecayRatio, m_WetMix, m_DryMix (0..1).

#include "Runtime/Audio/AudioFilter.h"

class AudioEchoFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    unsigned GetDelay() const { return m_Delay; }
    void SetDelay(unsigned milliseconds) { SetSetting(m_Delay, milliseconds); }
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float ratio) { SetSetting(m_DecayRatio, ratio); }
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float mix) { SetSetting(m_WetMix, mix); }
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float mix) { SetSetting(m_DryMix, mix); }

protected:
    ~AudioEchoFilter() override = default;
    void PushParameters() override;

private:
    // These fields have no initializers; Reset, called by the constructor, fills them.
    unsigned m_Delay;
    float m_DecayRatio;
    float m_WetMix;
    float m_DryMix;
};
