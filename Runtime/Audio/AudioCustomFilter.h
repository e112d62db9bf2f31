#pragma once
// AudioCustomFilter: the record that makes a script behaviour with an OnAudioFilterRead method an audio
// effect. It holds a custom kit unit whose read, on the kit's mixer thread, hands each block to the
// script and takes the block back. The unit sits in the chain of the source or listener on the same
// game object, or plays as a source's own channel when that source has no clip. The script runtime
// lies above the audio area: it installs the hooks below at start-up and owns one record per behaviour.

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>

class AudioSource;
class Behaviour;
namespace Zelta
{
class Component;
}

class AudioCustomFilter
{
public:
    // Makes its unit at once (none without a kit system).
    explicit AudioCustomFilter(Behaviour& behaviour);
    // Releases the unit as ReleaseDSP does.
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // The unit, made on first use (bypassed until the behaviour's state sets it); every call also
    // notes the current script domain, which the mixer thread attaches to.
    AudioKit::DSP* GetDSP();
    AudioKit::DSP* GetExistingDSP() const { return m_DSP; }
    // A source playing the unit stops first; then the unit is released.
    void ReleaseDSP();
    // The unit bypassed exactly while the behaviour is disabled.
    void ApplyEnabled();

    Behaviour& GetBehaviour() const { return m_Behaviour; }
    void* GetDomain() const { return m_Domain; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    bool IsInCallback() const { return m_InCallback.load() != 0; }

private:
    static AudioKit::Result Read(AudioKit::DSPState* state, float* in, float* out, unsigned length,
                                 int inChannels, int outChannels);

    void* m_Domain = nullptr;
    AudioKit::DSP* m_DSP = nullptr;
    Behaviour& m_Behaviour;
    std::atomic<int> m_InCallback{0};
    AudioSource* m_PlayingSource = nullptr;
};

struct AudioScriptFilterHooks
{
    // The script domain of the calling thread.
    void* (*currentDomain)();
    // Runs the behaviour's OnAudioFilterRead on `length` frames of `channels` floats: copies `in` into a
    // script array, calls the script and copies the result to `out`; on an exception (logged with the
    // behaviour named) `out` is left unwritten. Mixer thread.
    void (*readFilter)(AudioCustomFilter& filter, const float* in, float* out, unsigned length, int channels);
    // The record of a script behaviour whose script has OnAudioFilterRead; `create` makes a missing one.
    // Null for any other component.
    AudioCustomFilter* (*filterOf)(Zelta::Component& component, bool create);
};

// Null uninstalls: no component then has a script filter.
void SetAudioScriptFilterHooks(const AudioScriptFilterHooks* hooks);
const AudioScriptFilterHooks* GetAudioScriptFilterHooks();
// The record of `component` when it is a script behaviour with a script filter.
AudioCustomFilter* GetAudioCustomFilter(Zelta::Component& component, bool create);
