/*
 * Keeps the settings of a reverb effect and sends them to the kit's DSP unit as a list of numbered
 * parameters. The stored fields are the single source for a push: a table preset is first copied
 * over them, and then the fields are sent. A value set by hand under a table preset therefore
 * lasts only until the next copy, while the user preset leaves the fields alone. Loaded values are
 * limited to their ranges in CheckConsistency.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioReverbFilter)

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode, AudioKit::kDSPTypeSFXReverb)
{
    Reset();
}

// The strings are the keys of the saved data; renaming one detaches the values already stored
// under it.
template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.TransferWithTypeString(m_ReverbPreset, "m_ReverbPreset", "int");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // These share one range, from -10000 up to 0, so a positive level becomes 0.
    for (float* level : {&m_DryLevel, &m_Room, &m_RoomHF, &m_RoomRolloff, &m_RoomLF})
        *level = std::clamp(*level, -10000.0f, 0.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

// Also called by the constructor, which initialises none of these fields itself.
void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = m_Room = m_RoomHF = m_RoomLF = 0.0f;
    // Outside the room rolloff's range: CheckConsistency makes it 0.
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_LFReference = 250.0f;
    m_ReverbPreset = kUserPreset;
}

// Overwrites the stored values, so switching from a table preset to the user one starts from that
// preset's numbers. The dry level is not part of the copy.
void AudioReverbFilter::ApplyPreset()
{
    // A negative preset has no table entry: it keeps the stored values, as the user preset does.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kUserPreset)
        return;
    const AudioKit::ReverbProperties& preset = AudioKit::ReverbPreset(m_ReverbPreset);
    m_Room = float(preset.room);
    m_RoomHF = float(preset.roomHF);
    m_DecayTime = preset.decayTime;
    m_DecayHFRatio = preset.decayHFRatio;
    m_ReflectionsLevel = float(preset.reflections);
    m_ReverbLevel = float(preset.reverb);
    m_ReverbDelay = preset.reverbDelay;
    m_Diffusion = preset.diffusion;
    m_Density = preset.density;
    m_HFReference = preset.hfReference;
    m_RoomLF = float(preset.roomLF);
    m_LFReference = preset.lfReference;
}

void AudioReverbFilter::Update()
{
    // Copied here as well as in PushParameters, so the getters show the preset's values even when
    // there is no unit to push to.
    ApplyPreset();
    Super::Update();
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    Update();
}

void AudioReverbFilter::PushParameters()
{
    // A push can come without Update, so the preset is applied again to keep the unit in step with
    // it.
    ApplyPreset();
    // The position in this array is the kit's parameter index, so the order must not change. It
    // differs from the field order: room rolloff is left out, which puts the decay time at 3, and
    // the last index is 13.
    const float values[] = {m_DryLevel,    m_Room,      m_RoomHF,       m_DecayTime,   m_DecayHFRatio,
                            m_ReflectionsLevel, m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay,
                            m_Diffusion,   m_Density,   m_HFReference,  m_RoomLF,      m_LFReference};
    for (int index = 0; index < int(sizeof(values) / sizeof(values[0])); ++index)
        SetUnitParameter(index, values[index]);
}
