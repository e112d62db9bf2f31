// Bindings of ZeltaEngine.AudioSource: playback, its properties (setters keep the source's ranges), and
// the retired properties, which only say that they are gone.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <iterator>

namespace
{
AudioSource& Source(MonoObject* self)
{
    return ResolveSelf<AudioSource>(self);
}

// A warning about a script's call, naming the source when it resolves (0 when it does not).
void WarnAboutSource(MonoObject* self, const char* message)
{
    AudioSource* source = ResolveScriptingWrapper<AudioSource>(self);
    DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptingWarning,
                      source != nullptr ? source->GetInstanceID() : 0);
}

// The first key's value of a curve that keeps one value at every distance (0 for an empty curve).
float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

// ---- playback --------------------------------------------------------------------------------------------
MonoObject* AudioSource_Get_clip(MonoObject* self)
{
    return ObjectToScriptingObject(Source(self).GetClip());
}

void AudioSource_Set_clip(MonoObject* self, MonoObject* clip)
{
    Source(self).SetClip(ResolveScriptingWrapper<AudioClip>(clip));
}

// The delay counts samples at 44,100 Hz whatever the output rate; the warning comes before the source
// is checked.
void AudioSource_CUSTOM_Play(MonoObject* self, UInt64 delay)
{
    AudioSource* source = ResolveScriptingWrapper<AudioSource>(self);
    if (source != nullptr)
    {
        source->PlayWithDelaySamples(delay);
        return;
    }
    if (delay != 0)
        AudioSource::WarnOfDeprecatedDelay(0);
    RaiseNullExceptionObject(self);
}

void AudioSource_CUSTOM_PlayDelayed(MonoObject* self, float delay)
{
    Source(self).PlayDelayed(delay);
}

void AudioSource_CUSTOM_PlayScheduled(MonoObject* self, double time)
{
    Source(self).PlayScheduled(time);
}

void AudioSource_CUSTOM_SetScheduledStartTime(MonoObject* self, double time)
{
    Source(self).SetScheduledStartTime(time);
}

void AudioSource_CUSTOM_SetScheduledEndTime(MonoObject* self, double time)
{
    Source(self).SetScheduledEndTime(time);
}

void AudioSource_CUSTOM_Stop(MonoObject* self)
{
    Source(self).Stop(true);
}

void AudioSource_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    Source(self).Pause();
}

ScriptingBool AudioSource_Get_isPlaying(MonoObject* self)
{
    return Source(self).IsPlaying();
}

// A missing clip returns before the source is checked.
void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    AudioClip* audioClip = ResolveScriptingWrapper<AudioClip>(clip);
    if (audioClip == nullptr)
        return;
    Source(self).PlayOneShot(*audioClip, volumeScale);
}

float AudioSource_Get_time(MonoObject* self)
{
    return Source(self).GetTime();
}

void AudioSource_Set_time(MonoObject* self, float seconds)
{
    Source(self).SetTime(seconds);
}

int AudioSource_Get_timeSamples(MonoObject* self)
{
    return int(Source(self).GetTimeSamples());
}

void AudioSource_Set_timeSamples(MonoObject* self, int samples)
{
    Source(self).SetTimeSamples(unsigned(samples));
}

void AudioSource_CUSTOM_GetOutputDataHelper(MonoObject* self, MonoArray* samples, int channel)
{
    AudioSource& source = Source(self);
    if (const int count = GetScriptingArraySizeOrZero(samples))
        source.GetOutputData(static_cast<float*>(GetScriptingArrayStart(samples)), count, channel);
}

void AudioSource_CUSTOM_GetSpectrumDataHelper(MonoObject* self, MonoArray* samples, int channel, int window)
{
    AudioSource& source = Source(self);
    if (const int count = GetScriptingArraySizeOrZero(samples))
        source.GetSpectrumData(static_cast<float*>(GetScriptingArrayStart(samples)), count, channel,
                               AudioKit::SpectrumWindow(window));
}

// ---- properties ------------------------------------------------------------------------------------------
float AudioSource_Get_volume(MonoObject* self)
{
    return Source(self).GetVolume();
}

// A NaN volume is refused like a NaN pitch: no range can be kept with it.
void AudioSource_Set_volume(MonoObject* self, float volume)
{
    if (std::isnan(volume))
    {
        WarnAboutSource(self, "Attempt to set volume to NaN value from script ignored!");
        return;
    }
    Source(self).SetVolume(volume);
}

float AudioSource_Get_pitch(MonoObject* self)
{
    return Source(self).GetPitch();
}

void AudioSource_Set_pitch(MonoObject* self, float pitch)
{
    if (std::isnan(pitch))
    {
        WarnAboutSource(self, "Attempt to set pitch to NaN value from script ignored!");
        return;
    }
    if (std::isinf(pitch))
    {
        WarnAboutSource(self, "Attempt to set pitch to infinite value from script ignored!");
        return;
    }
    Source(self).SetPitch(pitch);
}

ScriptingBool AudioSource_Get_loop(MonoObject* self)
{
    return Source(self).GetLoop();
}

void AudioSource_Set_loop(MonoObject* self, ScriptingBool loop)
{
    Source(self).SetLoop(ScriptingBoolIsTrue(loop));
}

ScriptingBool AudioSource_Get_ignoreListenerVolume(MonoObject* self)
{
    return Source(self).GetIgnoreListenerVolume();
}

void AudioSource_Set_ignoreListenerVolume(MonoObject* self, ScriptingBool ignore)
{
    Source(self).SetIgnoreListenerVolume(ScriptingBoolIsTrue(ignore));
}

ScriptingBool AudioSource_Get_playOnAwake(MonoObject* self)
{
    return Source(self).GetPlayOnAwake();
}

void AudioSource_Set_playOnAwake(MonoObject* self, ScriptingBool play)
{
    Source(self).SetPlayOnAwake(ScriptingBoolIsTrue(play));
}

ScriptingBool AudioSource_Get_ignoreListenerPause(MonoObject* self)
{
    return Source(self).GetIgnoreListenerPause();
}

void AudioSource_Set_ignoreListenerPause(MonoObject* self, ScriptingBool ignore)
{
    Source(self).SetIgnoreListenerPause(ScriptingBoolIsTrue(ignore));
}

int AudioSource_Get_velocityUpdateMode(MonoObject* self)
{
    return Source(self).GetVelocityUpdateMode();
}

void AudioSource_Set_velocityUpdateMode(MonoObject* self, int mode)
{
    Source(self).SetVelocityUpdateMode(mode);
}

float AudioSource_Get_panLevel(MonoObject* self)
{
    return FirstKeyValue(Source(self).GetPanLevelCustomCurve());
}

void AudioSource_Set_panLevel(MonoObject* self, float level)
{
    Source(self).SetPanLevel(level);
}

ScriptingBool AudioSource_Get_bypassEffects(MonoObject* self)
{
    return Source(self).GetBypassEffects();
}

void AudioSource_Set_bypassEffects(MonoObject* self, ScriptingBool bypass)
{
    Source(self).SetBypassEffects(ScriptingBoolIsTrue(bypass));
}

float AudioSource_Get_dopplerLevel(MonoObject* self)
{
    return Source(self).GetDopplerLevel();
}

void AudioSource_Set_dopplerLevel(MonoObject* self, float level)
{
    Source(self).SetDopplerLevel(level);
}

float AudioSource_Get_spread(MonoObject* self)
{
    return 360.0f * FirstKeyValue(Source(self).GetSpreadCustomCurve());
}

void AudioSource_Set_spread(MonoObject* self, float degrees)
{
    Source(self).SetSpread(degrees);
}

int AudioSource_Get_priority(MonoObject* self)
{
    return Source(self).GetPriority();
}

void AudioSource_Set_priority(MonoObject* self, int priority)
{
    Source(self).SetPriority(priority);
}

ScriptingBool AudioSource_Get_mute(MonoObject* self)
{
    return Source(self).GetMute();
}

void AudioSource_Set_mute(MonoObject* self, ScriptingBool mute)
{
    Source(self).SetMute(ScriptingBoolIsTrue(mute));
}

float AudioSource_Get_minDistance(MonoObject* self)
{
    return Source(self).GetMinDistance();
}

void AudioSource_Set_minDistance(MonoObject* self, float distance)
{
    Source(self).SetMinDistance(distance);
}

float AudioSource_Get_maxDistance(MonoObject* self)
{
    return Source(self).GetMaxDistance();
}

void AudioSource_Set_maxDistance(MonoObject* self, float distance)
{
    Source(self).SetMaxDistance(distance);
}

float AudioSource_Get_pan(MonoObject* self)
{
    return Source(self).GetPan();
}

void AudioSource_Set_pan(MonoObject* self, float pan)
{
    Source(self).SetPan(pan);
}

int AudioSource_Get_rolloffMode(MonoObject* self)
{
    return Source(self).GetRolloffMode();
}

void AudioSource_Set_rolloffMode(MonoObject* self, int mode)
{
    Source(self).SetRolloffMode(mode);
}

// ---- retired properties ----------------------------------------------------------------------------------
float AudioSource_Get_minVolume(MonoObject* self)
{
    return Source(self).GetMinVolume();
}

void AudioSource_Set_minVolume(MonoObject* self, float)
{
    Source(self).GetMinVolume();
}

float AudioSource_Get_maxVolume(MonoObject* self)
{
    return Source(self).GetMaxVolume();
}

void AudioSource_Set_maxVolume(MonoObject* self, float)
{
    Source(self).GetMaxVolume();
}

float AudioSource_Get_rolloffFactor(MonoObject* self)
{
    return Source(self).GetRolloffFactor();
}

void AudioSource_Set_rolloffFactor(MonoObject* self, float)
{
    Source(self).GetRolloffFactor();
}

#define AUDIO_SOURCE_PROPERTY(name)                                                                          \
    "ZeltaEngine.AudioSource::get_" #name, "ZeltaEngine.AudioSource::set_" #name
#define AUDIO_SOURCE_PROPERTY_FUNCTIONS(name)                                                                \
    BINDING_FUNCTION(AudioSource_Get_##name), BINDING_FUNCTION(AudioSource_Set_##name)

const char* const kAudioSourceBindingNames[] = {
    AUDIO_SOURCE_PROPERTY(volume),
    AUDIO_SOURCE_PROPERTY(pitch),
    AUDIO_SOURCE_PROPERTY(time),
    AUDIO_SOURCE_PROPERTY(timeSamples),
    AUDIO_SOURCE_PROPERTY(clip),
    "ZeltaEngine.AudioSource::Play",
    "ZeltaEngine.AudioSource::PlayDelayed",
    "ZeltaEngine.AudioSource::PlayScheduled",
    "ZeltaEngine.AudioSource::SetScheduledStartTime",
    "ZeltaEngine.AudioSource::SetScheduledEndTime",
    "ZeltaEngine.AudioSource::Stop",
    "ZeltaEngine.AudioSource::INTERNAL_CALL_Pause",
    "ZeltaEngine.AudioSource::get_isPlaying",
    "ZeltaEngine.AudioSource::PlayOneShot",
    AUDIO_SOURCE_PROPERTY(loop),
    AUDIO_SOURCE_PROPERTY(ignoreListenerVolume),
    AUDIO_SOURCE_PROPERTY(playOnAwake),
    AUDIO_SOURCE_PROPERTY(ignoreListenerPause),
    AUDIO_SOURCE_PROPERTY(velocityUpdateMode),
    AUDIO_SOURCE_PROPERTY(panLevel),
    AUDIO_SOURCE_PROPERTY(bypassEffects),
    AUDIO_SOURCE_PROPERTY(dopplerLevel),
    AUDIO_SOURCE_PROPERTY(spread),
    AUDIO_SOURCE_PROPERTY(priority),
    AUDIO_SOURCE_PROPERTY(mute),
    AUDIO_SOURCE_PROPERTY(minDistance),
    AUDIO_SOURCE_PROPERTY(maxDistance),
    AUDIO_SOURCE_PROPERTY(pan),
    AUDIO_SOURCE_PROPERTY(rolloffMode),
    AUDIO_SOURCE_PROPERTY(minVolume),
    AUDIO_SOURCE_PROPERTY(maxVolume),
    AUDIO_SOURCE_PROPERTY(rolloffFactor),
    "ZeltaEngine.AudioSource::GetOutputDataHelper",
    "ZeltaEngine.AudioSource::GetSpectrumDataHelper",
    nullptr,
};

const void* const kAudioSourceBindingFunctions[] = {
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(volume),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(pitch),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(time),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(timeSamples),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(clip),
    BINDING_FUNCTION(AudioSource_CUSTOM_Play),
    BINDING_FUNCTION(AudioSource_CUSTOM_PlayDelayed),
    BINDING_FUNCTION(AudioSource_CUSTOM_PlayScheduled),
    BINDING_FUNCTION(AudioSource_CUSTOM_SetScheduledStartTime),
    BINDING_FUNCTION(AudioSource_CUSTOM_SetScheduledEndTime),
    BINDING_FUNCTION(AudioSource_CUSTOM_Stop),
    BINDING_FUNCTION(AudioSource_CUSTOM_INTERNAL_CALL_Pause),
    BINDING_FUNCTION(AudioSource_Get_isPlaying),
    BINDING_FUNCTION(AudioSource_CUSTOM_PlayOneShot),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(loop),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(ignoreListenerVolume),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(playOnAwake),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(ignoreListenerPause),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(velocityUpdateMode),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(panLevel),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(bypassEffects),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(dopplerLevel),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(spread),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(priority),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(mute),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(minDistance),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(maxDistance),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(pan),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(rolloffMode),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(minVolume),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(maxVolume),
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(rolloffFactor),
    BINDING_FUNCTION(AudioSource_CUSTOM_GetOutputDataHelper),
    BINDING_FUNCTION(AudioSource_CUSTOM_GetSpectrumDataHelper),
    nullptr,
};
static_assert(std::size(kAudioSourceBindingNames) == std::size(kAudioSourceBindingFunctions));
#undef AUDIO_SOURCE_PROPERTY
#undef AUDIO_SOURCE_PROPERTY_FUNCTIONS
} // namespace

void RegisterAudioSourceBindings()
{
    RegisterInternalCallTable(kAudioSourceBindingNames, kAudioSourceBindingFunctions);
}
