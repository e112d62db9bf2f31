#pragma once
// AudioReverbFilter: the kit's SFX reverb unit. A preset below 27 overwrites the room values from the
// kit's preset table at every push; 27 (user) sends the stored values. Room rolloff is stored only.
// Serialized: m_DryLevel, m_Room, m_RoomHF, m_RoomRolloff, m_DecayTime, m_DecayHFRatio,
// m_ReflectionsLevel, m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF,
// m_LFReference, m_ReflectionsDelay, m_ReverbPreset ("int").

#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kUserPreset = 27;

    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Applies the preset, then pushes when there is a unit.
    void Update() override;

    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset);
    float GetDryLevel() const { return m_DryLevel; }
    void SetDryLevel(float level) { SetSetting(m_DryLevel, level); }
    float GetRoom() const { return m_Room; }
    void SetRoom(float level) { SetSetting(m_Room, level); }
    float GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(float level) { SetSetting(m_RoomHF, level); }
    float GetRoomRolloff() const { return m_RoomRolloff; }
    void SetRoomRolloff(float factor) { SetSetting(m_RoomRolloff, factor); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float seconds) { SetSetting(m_DecayTime, seconds); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float ratio) { SetSetting(m_DecayHFRatio, ratio); }
    float GetReflectionsLevel() const { return m_ReflectionsLevel; }
    void SetReflectionsLevel(float level) { SetSetting(m_ReflectionsLevel, level); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float seconds) { SetSetting(m_ReflectionsDelay, seconds); }
    float GetReverbLevel() const { return m_ReverbLevel; }
    void SetReverbLevel(float level) { SetSetting(m_ReverbLevel, level); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float seconds) { SetSetting(m_ReverbDelay, seconds); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float percent) { SetSetting(m_Diffusion, percent); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float percent) { SetSetting(m_Density, percent); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float hertz) { SetSetting(m_HFReference, hertz); }
    float GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(float level) { SetSetting(m_RoomLF, level); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float hertz) { SetSetting(m_LFReference, hertz); }

protected:
    ~AudioReverbFilter() override = default;
    void PushParameters() override;

private:
    // A table preset copies its room values over the stored ones.
    void ApplyPreset();

    float m_DryLevel;
    float m_Room;
    float m_RoomHF;
    float m_RoomRolloff;
    float m_DecayTime;
    float m_DecayHFRatio;
    float m_ReflectionsLevel;
    float m_ReflectionsDelay;
    float m_ReverbLevel;
    float m_ReverbDelay;
    float m_Diffusion;
    float m_Density;
    float m_HFReference;
    float m_RoomLF;
    float m_LFReference;
    int m_ReverbPreset;
};
