/*
 * Adds a single level to AudioFilter, which owns the unit and its lifetime. Changes by the setter
 * go through the base's SetSetting, and the base sends the level by calling PushParameters.
 */
#pragma once
// AudioDistortionFilter: the kit's distortion unit. Serialized: m_DistortionLevel (0..1).

#include "Runtime/Audio/AudioFilter.h"

class AudioDistortionFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioDistortionFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float level) { SetSetting(m_DistortionLevel, level); }

protected:
    ~AudioDistortionFilter() override = default;
    void PushParameters() override;

private:
    // Gets its first value from Reset in the constructor.
    float m_DistortionLevel;
};
