// AudioSource: the units of its game object's filters on its wet group.
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioKitErrors.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Registers the handler that reacts to components added to the game object, and moves filter units
// between the source's wet group and its channel. GetFilterUnits is the shared way to gather the
// units, and its create flag is true where units are attached and false where they are only taken
// off. PlayScriptFilter makes the first unit the channel itself and remembers it in m_ChannelUnit,
// which ApplyFilters then leaves alone until StopScriptFilterChannel clears it.
void AudioSource::InitializeClass()
{
    Zelta::GameObject::RegisterMessageHandler(ClassID(AudioSource), kOnDidAddComponent,
                                              &AudioSource::OnDidAddComponent, kOnDidAddComponent.argumentType);
}

// A filter added later joins the chain of a source that already has one.
void AudioSource::OnDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(static_cast<Zelta::Component*>(receiver))->ApplyFilters();
}

void AudioSource::GetFilterUnits(std::vector<AudioKit::DSP*>& units, bool create) const
{
    if (const Zelta::GameObject* gameObject = GetGameObjectPtr())
        CollectFilterUnits(*gameObject, units, create);
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<AudioKit::DSP*> units;
    GetFilterUnits(units, true);
    for (AudioKit::DSP* unit : units)
    {
        // This unit is the channel's own sound; moving it onto the group would pull it out of the
        // channel that plays it.
        if (unit == m_ChannelUnit)
            continue;
        // Detaching first means a unit already on the group is moved, not added a second time, so
        // this can run again after each added component.
        LogAudioKitError(unit->remove(), *this);
        LogAudioKitError(m_WetGroup->addDSP(unit), *this);
    }
}

bool AudioSource::PlayScriptFilter(AudioManager& manager)
{
    std::vector<AudioKit::DSP*> units;
    GetFilterUnits(units, true);
    if (units.empty())
        return false;
    void* userData = nullptr;
    // Only the first unit is examined. Its user data must be the AudioCustomFilter behind it, as
    // the cast below relies on that.
    if (units[0]->getUserData(&userData) != AudioKit::kResultOK || userData == nullptr)
    {
        const Zelta::GameObject* gameObject = GetGameObjectPtr();
        DebugStringToFile(Format("Only custom filters can be played. Please add a custom filter or an audioclip "
                                 "to the audiosource (%s).",
                                 gameObject != nullptr ? gameObject->GetName() : "")
                              .c_str(),
                          0, __FILE__, __LINE__, kWarning, GetInstanceID());
        return false;
    }
    static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(this);
    m_ChannelUnit = units[0];
    LogAudioKitError(m_ChannelUnit->remove(), *this);
    LogAudioKitError(manager.GetSystem()->playDSP(m_ChannelUnit, true, &m_Channel), *this);
    // A source that plays a script filter as its channel is always 3D.
    LogAudioKitError(m_Channel.setMode(AudioKit::kMode3D), *this);
    return true;
}

void AudioSource::StopScriptFilterChannel()
{
    if (m_ChannelUnit == nullptr)
        return;
    // The filter's pointer back to this source is cleared while the unit is still known; once
    // m_ChannelUnit is null, ApplyFilters treats the unit like the others.
    m_ChannelUnit->remove();
    void* userData = nullptr;
    if (m_ChannelUnit->getUserData(&userData) == AudioKit::kResultOK && userData != nullptr)
        static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(nullptr);
    m_ChannelUnit = nullptr;
}

void AudioSource::RemoveFilterUnits()
{
    std::vector<AudioKit::DSP*> units;
    GetFilterUnits(units, false);
    for (AudioKit::DSP* unit : units)
        LogAudioKitError(unit->remove(), *this);
}
