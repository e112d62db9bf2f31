#pragma once
// AudioReverbZone: one kit 3D reverb around its game object, heard fully within the minimum distance and
// fading out to the maximum. Its properties come from a preset (0 to 26, the kit's table) or, with
// preset 27 (user), from its own fields; every preset sets the room rolloff factor to 0.
//
// Serialized: m_MinDistance, m_MaxDistance, m_ReverbPreset, m_Room, m_RoomHF, m_DecayTime,
// m_DecayHFRatio, m_Reflections, m_ReflectionsDelay, m_Reverb, m_ReverbDelay, m_HFReference,
// m_RoomRolloffFactor, m_Diffusion, m_Density, m_LFReference, m_RoomLF.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kUserPreset = 27;

    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Moves the kit reverb with the game object (the manager, once a frame).
    void Update() override;

    // The fields kept in range.
    void VerifyValues();
    // The preset's values copied into the fields (the user preset keeps them); room rolloff := 0.
    void ApplyPreset();
    // The kit record: the preset's, or one built from the fields for the user preset.
    AudioKit::ReverbProperties GetProperties() const;
    // Hands the place, extent and properties to the kit reverb, when there is one.
    void ApplyProperties();
    // Releases the kit reverb (the kit closing); CreateReverb makes it again.
    void ReleaseReverb();
    void CreateReverb();
    AudioKit::Reverb* GetKitReverb() const { return m_KitReverb; }

    int GetReverbPreset() const { return m_ReverbPreset; }
    // A change of preset copies its values into the fields; the kit gets them at the next apply.
    void SetReverbPreset(int preset);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance) { SetSetting(m_MinDistance, distance); }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance) { SetSetting(m_MaxDistance, distance); }
    int GetRoom() const { return m_Room; }
    void SetRoom(int level) { SetSetting(m_Room, level); }
    int GetRoomHF() const { return m_RoomHF; }
    void SetRoomHF(int level) { SetSetting(m_RoomHF, level); }
    int GetRoomLF() const { return m_RoomLF; }
    void SetRoomLF(int level) { SetSetting(m_RoomLF, level); }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float seconds) { SetSetting(m_DecayTime, seconds); }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    void SetDecayHFRatio(float ratio) { SetSetting(m_DecayHFRatio, ratio); }
    int GetReflections() const { return m_Reflections; }
    void SetReflections(int level) { SetSetting(m_Reflections, level); }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    void SetReflectionsDelay(float seconds) { SetSetting(m_ReflectionsDelay, seconds); }
    int GetReverb() const { return m_Reverb; }
    void SetReverb(int level) { SetSetting(m_Reverb, level); }
    float GetReverbDelay() const { return m_ReverbDelay; }
    void SetReverbDelay(float seconds) { SetSetting(m_ReverbDelay, seconds); }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float hertz) { SetSetting(m_HFReference, hertz); }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float hertz) { SetSetting(m_LFReference, hertz); }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    void SetRoomRolloffFactor(float factor) { SetSetting(m_RoomRolloffFactor, factor); }
    float GetDiffusion() const { return m_Diffusion; }
    void SetDiffusion(float percent) { SetSetting(m_Diffusion, percent); }
    float GetDensity() const { return m_Density; }
    void SetDensity(float percent) { SetSetting(m_Density, percent); }

protected:
    ~AudioReverbZone() override;

    // Enabled: the kit reverb is made when missing, activated and given the properties.
    void AddToManager() override;
    // Disabled: the reverb is deactivated, not released.
    void RemoveFromManager() override;

private:
    template <class T> void SetSetting(T& field, T value)
    {
        field = value;
        VerifyValues();
        ApplyProperties();
    }

    ListNode<AudioReverbZone> m_Node; // in the manager's zone list while added
    float m_MinDistance;
    float m_MaxDistance;
    int m_ReverbPreset;
    int m_Room;
    int m_RoomHF;
    int m_RoomLF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb; // the late reverb level
    float m_ReverbDelay;
    float m_HFReference;
    float m_LFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;
    AudioKit::Reverb* m_KitReverb;
};
