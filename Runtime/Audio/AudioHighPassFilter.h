/*
 * Declares a filter with two ranged settings, whose setters share the base's SetSetting so that
 * the unit is handed a value already clamped.
 */
#pragma once
// AudioHighPassFilter: the kit's high-pass unit. Serialized: m_CutoffFrequency (10..22000 Hz),
// m_HighpassResonanceQ (1..10).

#include "Runtime/Audio/AudioFilter.h"

class AudioHighPassFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioHighPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    // SetCutoffFrequency(30000) stores 30000, CheckConsistency cuts it to 22000 and Update pushes
    // that, so the getter then returns 22000.
    void SetCutoffFrequency(float frequency) { SetSetting(m_CutoffFrequency, frequency); }
    float GetHighpassResonanceQ() const { return m_HighpassResonanceQ; }
    void SetHighpassResonanceQ(float q) { SetSetting(m_HighpassResonanceQ, q); }

protected:
    ~AudioHighPassFilter() override = default;
    void PushParameters() override;

private:
    float m_CutoffFrequency;
    float m_HighpassResonanceQ;
};
