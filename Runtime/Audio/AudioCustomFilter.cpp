/*
 * Runs a script behaviour as a kit audio effect. The script runtime installs a hook table, and
 * GetAudioCustomFilter asks it for a behaviour's record. Each record makes a kit unit with itself
 * as user data, and the kit calls Read with that pointer to pass sample blocks to the script. The
 * hook table pointer is atomic because the mixer thread reads it too.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include "Runtime/Audio/AudioKitErrors.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/HookTables.h"

namespace
{
std::atomic<const AudioScriptFilterHooks*> s_AudioScriptFilterHooks{nullptr};
}

void SetAudioScriptFilterHooks(const AudioScriptFilterHooks* hooks)
{
    RecordHookTableMembers(
        "AudioScriptFilterHooks", hooks,
        {HOOK_TABLE_MEMBER(currentDomain), HOOK_TABLE_MEMBER(readFilter), HOOK_TABLE_MEMBER(filterOf)});
    s_AudioScriptFilterHooks.store(hooks);
}

const AudioScriptFilterHooks* GetAudioScriptFilterHooks()
{
    return s_AudioScriptFilterHooks.load();
}

AudioCustomFilter* GetAudioCustomFilter(Zelta::Component& component, bool create)
{
    const AudioScriptFilterHooks* hooks = GetAudioScriptFilterHooks();
    // The hook is asked about script behaviours only; other components have no record.
    if (hooks == nullptr || component.GetClassID() != ClassID(MonoBehaviour))
        return nullptr;
    return hooks->filterOf(component, create);
}

AudioCustomFilter::AudioCustomFilter(Behaviour& behaviour) : m_Behaviour(behaviour)
{
    GetDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

AudioKit::DSP* AudioCustomFilter::GetDSP()
{
    // Done before the early return, so the domain is refreshed even when the unit already exists.
    if (const AudioScriptFilterHooks* hooks = GetAudioScriptFilterHooks())
        m_Domain = hooks->currentDomain();
    if (m_DSP != nullptr)
        return m_DSP;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    if (system == nullptr)
        return nullptr;
    AudioKit::DSPDescription description = {};
    description.read = &AudioCustomFilter::Read;
    description.userData = this;
    const AudioKit::Result result = system->createDSP(&description, &m_DSP);
    LogAudioKitError(result, m_Behaviour);
    if (result != AudioKit::kResultOK)
    {
        // A null pointer means no unit, so a later call tries again.
        m_DSP = nullptr;
        return nullptr;
    }
    // ApplyEnabled has to run after the unit is made, or an enabled behaviour stays bypassed.
    m_DSP->setBypass(true);
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    // The source goes first, while the unit it plays still exists.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    if (m_DSP == nullptr)
        return;
    LogAudioKitError(m_DSP->release(), m_Behaviour);
    m_DSP = nullptr;
}

void AudioCustomFilter::ApplyEnabled()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(!m_Behaviour.GetEnabled());
}

// Static because the kit takes a plain function; the record comes from the user data set in
// GetDSP. The hook gets the input channel count, so 1024 frames of 2 channels are 2048 floats.
AudioKit::Result AudioCustomFilter::Read(AudioKit::DSPState* state, float* in, float* out, unsigned length,
                                         int inChannels, int)
{
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(state->userData);
    if (!filter.m_Behaviour.GetEnabled())
        return AudioKit::kResultOK;
    const AudioScriptFilterHooks* hooks = GetAudioScriptFilterHooks();
    if (hooks == nullptr)
        return AudioKit::kResultOK;
    // Raised just around the script call, which is what IsInCallback reports to other threads.
    filter.m_InCallback.store(1);
    hooks->readFilter(filter, in, out, length, inChannels);
    filter.m_InCallback.store(0);
    return AudioKit::kResultOK;
}
