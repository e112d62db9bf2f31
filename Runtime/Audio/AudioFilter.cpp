/*
 * Manages the kit unit behind each audio filter component and gathers the units of a game object.
 * GetDSP makes the unit on demand, fills in its settings through the subclass's PushParameters and
 * sets its bypass from the enabled state. Enabling and disabling then just switch the bypass,
 * while ReleaseDSP drops the unit so that GetDSP can make a new one. CollectFilterUnits and
 * ReleaseFilterUnits do this across components, script filters included.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioKitErrors.h"
#include "Runtime/Audio/AudioManager.h"

IMPLEMENT_CLASS(AudioFilter)

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

AudioKit::DSP* AudioFilter::GetDSP()
{
    // A filter without a unit type answers null here and never reaches the kit.
    if (m_DSP != nullptr || m_UnitType == kNoUnitType)
        return m_DSP;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    if (system == nullptr)
        return nullptr;
    const AudioKit::Result result = system->createDSPByType(AudioKit::DSPType(m_UnitType), &m_DSP);
    LogAudioKitError(result, *this);
    if (result != AudioKit::kResultOK)
    {
        m_DSP = nullptr;
        return nullptr;
    }
    // A unit made again after the kit restarted must not fall back to the kit's defaults.
    PushParameters();
    m_DSP->setBypass(!GetEnabled());
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::Update()
{
    // Does not create a unit: one made later gets the current settings in GetDSP.
    if (m_DSP != nullptr)
        PushParameters();
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    // Null without a kit system, a unit type or a successful creation; the filter then has no
    // effect.
    if (GetDSP() == nullptr)
        return;
    PushParameters();
    m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    // The unit is kept, so enabling again needs no new one.
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::SetUnitParameter(int index, float value)
{
    // Without a unit the value is dropped, which loses nothing because the component still holds
    // it.
    if (m_DSP != nullptr)
        LogAudioKitError(m_DSP->setParameter(index, value), *this);
}

// Appends to the list in component order, without clearing it first. With create false only units
// that already exist are added, and nothing is made.
void CollectFilterUnits(const Zelta::GameObject& gameObject, std::vector<AudioKit::DSP*>& units, bool create)
{
    // A game object being destroyed deletes its components one by one: siblings may be gone already, and
    // each filter releases its own unit.
    if (gameObject.IsDestroying())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Zelta::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        AudioKit::DSP* unit = nullptr;
        if (component->IsDerivedFrom(ClassID(AudioFilter)))
        {
            AudioFilter& filter = static_cast<AudioFilter&>(*component);
            unit = create ? filter.GetDSP() : filter.GetExistingDSP();
        }
        else if (AudioCustomFilter* scriptFilter = GetAudioCustomFilter(*component, create))
            unit = create ? scriptFilter->GetDSP() : scriptFilter->GetExistingDSP();
        if (unit != nullptr)
            units.push_back(unit);
    }
}

// Safe on null is not all it checks: an object being destroyed is left alone too, since its
// filters release their own units.
void ReleaseFilterUnits(Zelta::GameObject* gameObject, bool withScriptFilters)
{
    if (gameObject == nullptr || gameObject->IsDestroying())
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Zelta::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(ClassID(AudioFilter)))
            static_cast<AudioFilter*>(component)->ReleaseDSP();
        else if (component != nullptr && withScriptFilters)
            if (AudioCustomFilter* scriptFilter = GetAudioCustomFilter(*component, false))
                scriptFilter->ReleaseDSP();
    }
}
