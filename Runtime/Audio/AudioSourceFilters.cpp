// AudioSource: the units of its game object's filters on its wet group.
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitErrors.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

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
        LogAudioKitError(unit->remove(), *this);
        LogAudioKitError(m_WetGroup->addDSP(unit), *this);
    }
}

void AudioSource::RemoveFilterUnits()
{
    std::vector<AudioKit::DSP*> units;
    GetFilterUnits(units, false);
    for (AudioKit::DSP* unit : units)
        LogAudioKitError(unit->remove(), *this);
}
