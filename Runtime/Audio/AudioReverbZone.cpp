/*
 * Places a reverb in the world by keeping a kit reverb object in step with a zone's position,
 * distances and room values. AddToManager creates and activates that object, sends the properties
 * and links the zone into the manager's list; from then on the manager's frame update calls
 * Update, which sends the position and distances. The room values come from the kit's preset table
 * or from the zone's own fields, and GetProperties makes that choice. A null m_KitReverb means
 * that there is no kit object, and the methods that send data then do nothing.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioKitErrors.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioReverbZone)

namespace
{
// The properties the kit's user record does not take from the zone.
constexpr unsigned kUserReverbFlags = 0x33F;
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Node(this), m_KitReverb(nullptr)
{
    Reset();
}

// Unlinking matters as much as the release: the manager's list would otherwise still lead to a
// destroyed zone.
AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    m_Node.RemoveFromList();
}

// The strings are the keys of the saved data, so they must stay as they are even if a field is
// renamed.
template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AudioReverbZone)

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    VerifyValues();
}

void AudioReverbZone::VerifyValues()
{
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Uses the minimum corrected just above, so the order counts: 20 and 15 become 20 and 20, and
    // -5 and -8 become 0 and 0.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    for (int* level : {&m_Room, &m_RoomHF, &m_RoomLF})
        *level = std::clamp(*level, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    // Must be set before ApplyPreset, which chooses its source by it. With the user preset it
    // would read the room fields, which the constructor has not initialised.
    m_ReverbPreset = 1;
    ApplyPreset();
}

// Returns a full record by value. A preset at or above kUserPreset takes the zone's fields; what
// the zone has no field for gets the fixed values below.
AudioKit::ReverbProperties AudioReverbZone::GetProperties() const
{
    // A negative preset has no table entry: like the user preset, it takes the zone's own values.
    if (m_ReverbPreset >= 0 && m_ReverbPreset < kUserPreset)
        return AudioKit::ReverbPreset(m_ReverbPreset);
    AudioKit::ReverbProperties user = {};
    user.instance = 0;
    user.environment = -1;
    user.environmentDiffusion = 1.0f;
    user.room = m_Room;
    user.roomHF = m_RoomHF;
    user.roomLF = m_RoomLF;
    user.decayTime = m_DecayTime;
    user.decayHFRatio = m_DecayHFRatio;
    user.decayLFRatio = 1.0f;
    user.reflections = m_Reflections;
    user.reflectionsDelay = m_ReflectionsDelay;
    user.reverb = m_Reverb;
    user.reverbDelay = m_ReverbDelay;
    user.modulationTime = 0.25f;
    user.modulationDepth = 0.0f;
    user.hfReference = m_HFReference;
    user.lfReference = m_LFReference;
    user.diffusion = m_Diffusion;
    user.density = m_Density;
    user.flags = kUserReverbFlags;
    return user;
}

// Copies a table preset into the fields, so that they show what is heard and become the starting
// point when the preset is later switched to user. With the user preset the values from
// GetProperties are the fields' own and come back unchanged.
void AudioReverbZone::ApplyPreset()
{
    const AudioKit::ReverbProperties properties = GetProperties();
    m_Room = properties.room;
    m_RoomHF = properties.roomHF;
    m_RoomLF = properties.roomLF;
    m_DecayTime = properties.decayTime;
    m_DecayHFRatio = properties.decayHFRatio;
    m_Reflections = properties.reflections;
    m_ReflectionsDelay = properties.reflectionsDelay;
    m_Reverb = properties.reverb;
    m_ReverbDelay = properties.reverbDelay;
    m_HFReference = properties.hfReference;
    m_LFReference = properties.lfReference;
    m_Diffusion = properties.diffusion;
    m_Density = properties.density;
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::ApplyProperties()
{
    if (m_KitReverb == nullptr)
        return;
    // Position and distances go first, so the kit has the zone in place when the new room values
    // arrive.
    Update();
    const AudioKit::ReverbProperties properties = GetProperties();
    LogAudioKitError(m_KitReverb->setProperties(&properties), *this);
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    // An unchanged preset returns early and leaves the fields as they are.
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    ApplyPreset();
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes before ApplyProperties: under a table preset the loaded room values are replaced by
    // the table's before anything is sent.
    ApplyPreset();
    ApplyProperties();
}

// Does nothing when the kit object already exists, so AddToManager can call it each time the zone
// is added.
void AudioReverbZone::CreateReverb()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    if (m_KitReverb != nullptr || system == nullptr)
        return;
    if (const AudioKit::Result result = system->createReverb(&m_KitReverb); result != AudioKit::kResultOK)
    {
        LogAudioKitError(result, *this);
        // Keeps the rule that a non-null pointer is a usable reverb, whatever the failed call left
        // in it.
        m_KitReverb = nullptr;
    }
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->release();
    // Cleared so that a second call releases nothing and CreateReverb can make a new object.
    m_KitReverb = nullptr;
}

void AudioReverbZone::AddToManager()
{
    CreateReverb();
    // Without a kit object the zone is not linked either, so the manager does not visit it.
    if (m_KitReverb == nullptr)
        return;
    m_KitReverb->setActive(true);
    ApplyProperties();
    AudioManager& manager = GetAudioManager();
    // Runs the kit's update at once, so the new reverb need not wait for the manager's next frame.
    manager.GetSystem()->update();
    manager.AddReverbZone(m_Node);
}

// Only deactivates the kit object and keeps it, so adding the zone again reuses it; ReleaseReverb
// is what gives it up.
void AudioReverbZone::RemoveFromManager()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    m_Node.RemoveFromList();
}

// Called by the manager for linked zones and by ApplyProperties. The position is read anew each
// time, so a moving zone carries its reverb along.
void AudioReverbZone::Update()
{
    if (m_KitReverb == nullptr)
        return;
    const Vector3f position = GetGameObject().GetComponent<Transform>().GetPosition();
    const AudioKit::Vector kitPosition{position.x, position.y, position.z};
    LogAudioKitError(m_KitReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance), *this);
}
