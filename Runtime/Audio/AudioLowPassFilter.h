#pragma once
// AudioLowPassFilter: the kit's low-pass unit, whose cutoff the AudioSource on the same game object can
// drive by distance through lowpassLevelCustomCurve. Serialized, version 3: m_CutoffFrequency
// (10..22000 Hz), m_LowpassResonanceQ (1..10), lowpassLevelCustomCurve (time: distance ÷ the source's
// max distance; version 2 and older kept world units).

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioFilter.h"

class AudioLowPassFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float frequency) { SetSetting(m_CutoffFrequency, frequency); }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float q) { SetSetting(m_LowpassResonanceQ, q); }
    const AnimationCurve& GetLowpassLevelCustomCurve() const { return m_LowpassLevelCustomCurve; }
    void SetLowpassLevelCustomCurve(const AnimationCurve& curve);
    // The source's distance drives the cutoff when the level curve has two or more keys: at t
    // (distance ÷ max distance) the cutoff becomes 22000 − level × 21990.
    void ApplyDistance(float t);

protected:
    ~AudioLowPassFilter() override = default;
    void PushParameters() override;

private:
    float m_CutoffFrequency;
    float m_LowpassResonanceQ;
    AnimationCurve m_LowpassLevelCustomCurve;
    bool m_NeedToNormalizeCurve; // read from version 2 or older: times are world units
};
