// Bindings of ZeltaEngine.AudioSource: playback, its properties (setters keep the source's ranges and refuse
// values none can hold), and the retired properties, which only say that they are gone.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
// Resolves self for the bindings below, raising the null-reference exception when no AudioSource
// is behind the wrapper. The raise skips native destructors, so callers do this before they make
// any temporaries.
AudioSource& Source(MonoObject* self)
{
    return ResolveSelf<AudioSource>(self);
}

// The first key's value of a curve that keeps one value at every distance (0 for an empty curve).
float FirstKeyValue(const AnimationCurve& curve)
{
    // The count is tested first because an empty curve has no key 0 to read. On a curve with
    // several keys the later ones are ignored, so the property built on it reports only the value
    // at the first key.
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

// ---- playback --------------------------------------------------------------------------------------------
MonoObject* AudioSource_Get_clip(MonoObject* self)
{
    return ObjectToScriptingObject(Source(self).GetClip());
}

void AudioSource_Set_clip(MonoObject* self, MonoObject* clip)
{
    // Only self is required here. A null clip, or a wrapper of another class, resolves to null
    // without a raise, and SetClip is called with that null.
    Source(self).SetClip(ResolveScriptingWrapper<AudioClip>(clip));
}

// The delay counts samples at 44,100 Hz whatever the output rate; the warning comes before the source
// is checked.
void AudioSource_CUSTOM_Play(MonoObject* self, UInt64 delay)
{
    // Uses the resolver that returns null, not Source(), which would raise at once and leave the
    // binding before the warning below could be given.
    AudioSource* source = ResolveScriptingWrapper<AudioSource>(self);
    if (source != nullptr)
    {
        source->PlayWithDelaySamples(delay);
        return;
    }
    // Reached only when no source was found. A plain Play() has a delay of 0 and gives no warning,
    // just the exception; Play(44100) gives the warning and then the exception.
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
    // A null clip, or a wrapper that is no AudioClip, makes the whole call do nothing. So
    // PlayOneShot(null) on a destroyed source raises nothing, while a real clip on that source
    // raises at Source(self).
    AudioClip* audioClip = ResolveScriptingWrapper<AudioClip>(clip);
    if (audioClip == nullptr)
        return;
    Source(self).PlayOneShot(*audioClip, volumeScale);
}

float AudioSource_Get_time(MonoObject* self)
{
    return Source(self).GetTime();
}

// A play position counts milliseconds (or samples, before play) in 32 bits, from the clip's start.
void AudioSource_Set_time(MonoObject* self, float seconds)
{
    AudioSource& source = Source(self);
    // A value refused here ends the setter before any arithmetic, so the source keeps its
    // position.
    if (!AcceptAudioValue(source, "time", seconds))
        return;
    const AudioClip* clip = source.GetClip();
    // Takes the finer of the two units, so that the position fits 32 bits in either. A 44,100 Hz
    // clip is limited by its samples, to about 97,391 seconds; with no clip, or one below 1,000
    // Hz, milliseconds set the limit, at about 4,294,967 seconds.
    const double unitsPerSecond = std::max(1000.0, clip != nullptr ? double(clip->GetFrequency()) : 0.0);
    // Negative times are turned away first, as the upper limit alone would let them through. The
    // product in the next test is computed in double, since a float cannot hold every whole number
    // up to the 32-bit maximum. Either refusal warns and leaves SetTime uncalled.
    if (seconds < 0.0f)
        WarnOfRefusedAudioValue(source, "time", "a negative value");
    else if (seconds * unitsPerSecond > double(std::numeric_limits<UInt32>::max()))
        WarnOfRefusedAudioValue(source, "time", "a value past any play position");
    else
        source.SetTime(seconds);
}

int AudioSource_Get_timeSamples(MonoObject* self)
{
    return int(Source(self).GetTimeSamples());
}

void AudioSource_Set_timeSamples(MonoObject* self, int samples)
{
    AudioSource& source = Source(self);
    // The sign has to be tested before the cast: -1 turned into unsigned would be 4,294,967,295, a
    // huge position instead of an error. Zero is accepted and means the clip's start.
    if (samples < 0)
        WarnOfRefusedAudioValue(source, "timeSamples", "a negative value");
    else
        source.SetTimeSamples(unsigned(samples));
}

void AudioSource_CUSTOM_GetOutputDataHelper(MonoObject* self, MonoArray* samples, int channel)
{
    // The source is resolved before the array is looked at, so a destroyed source raises even when
    // the array is null or empty.
    AudioSource& source = Source(self);
    // The count is also the condition: a null or empty array gives 0 and the source is not asked.
    // Otherwise the samples are written straight into the script's array.
    if (const int count = GetScriptingArraySizeOrZero(samples))
        source.GetOutputData(static_cast<float*>(GetScriptingArrayStart(samples)), count, channel);
}

void AudioSource_CUSTOM_GetSpectrumDataHelper(MonoObject* self, MonoArray* samples, int channel, int window)
{
    // Keeps the order of GetOutputDataHelper: source first, then the array, whose length is the
    // number of values asked for.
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

void AudioSource_Set_volume(MonoObject* self, float volume)
{
    AudioSource& source = Source(self);
    // The pattern of the float setters here: the source is resolved first, since AcceptAudioValue
    // takes it along with the property's name, and a refused value never reaches the source's own
    // setter.
    if (AcceptAudioValue(source, "volume", volume))
        source.SetVolume(volume);
}

float AudioSource_Get_pitch(MonoObject* self)
{
    return Source(self).GetPitch();
}

void AudioSource_Set_pitch(MonoObject* self, float pitch)
{
    AudioSource& source = Source(self);
    if (AcceptAudioValue(source, "pitch", pitch))
        source.SetPitch(pitch);
}

float AudioSource_Get_panLevel(MonoObject* self)
{
    // The level has no field of its own to read here: it comes from the pan level curve, so a
    // script that sets a curve with several keys gets back only the first key's value.
    return FirstKeyValue(Source(self).GetPanLevelCustomCurve());
}

void AudioSource_Set_panLevel(MonoObject* self, float level)
{
    AudioSource& source = Source(self);
    if (AcceptAudioValue(source, "panLevel", level))
        source.SetPanLevel(level);
}

float AudioSource_Get_spread(MonoObject* self)
{
    // The curve holds the spread as a fraction of a full circle, and scripts see degrees: a first
    // key of 0.25 reads as 90, and an empty curve as 0. The setter below hands over degrees, so
    // the scaling must stay on this side.
    return 360.0f * FirstKeyValue(Source(self).GetSpreadCustomCurve());
}

void AudioSource_Set_spread(MonoObject* self, float degrees)
{
    AudioSource& source = Source(self);
    if (AcceptAudioValue(source, "spread", degrees))
        source.SetSpread(degrees);
}

// ---- retired properties ----------------------------------------------------------------------------------
float AudioSource_Get_minVolume(MonoObject* self)
{
    return Source(self).GetMinVolume();
}

void AudioSource_Set_minVolume(MonoObject* self, float)
{
    // The script's value is dropped, which is why the parameter has no name. The getter is called
    // for the notice that the property is gone, and its result is not used; the two setters below
    // do the same.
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

// One property name becomes two rows, getter then setter: pitch gives
// "ZeltaEngine.AudioSource::get_pitch" and "ZeltaEngine.AudioSource::set_pitch". The expansion
// carries its own commas, so the lines that use it have none. The function macro below must keep
// the same getter-first order, because the tables are matched by position.
#define AUDIO_SOURCE_PROPERTY_NAMES(name)                                                                    \
    "ZeltaEngine.AudioSource::get_" #name, "ZeltaEngine.AudioSource::set_" #name,
// The source's own accessors (named AudioSource_Get_name and AudioSource_Set_name above).
#define AUDIO_SOURCE_PROPERTY_FUNCTIONS(name)                                                                \
    BINDING_FUNCTION(AudioSource_Get_##name), BINDING_FUNCTION(AudioSource_Set_##name),

// The names the macros put together here, written out for a search by name:
//   ZeltaEngine.AudioSource::get_volume set_volume get_pitch set_pitch get_time set_time get_timeSamples
//       set_timeSamples get_clip set_clip get_loop set_loop get_ignoreListenerVolume
//       set_ignoreListenerVolume get_playOnAwake set_playOnAwake get_ignoreListenerPause
//       set_ignoreListenerPause get_velocityUpdateMode set_velocityUpdateMode get_panLevel set_panLevel
//       get_bypassEffects set_bypassEffects get_dopplerLevel set_dopplerLevel get_spread set_spread
//       get_priority set_priority get_mute set_mute get_minDistance set_minDistance get_maxDistance
//       set_maxDistance get_pan set_pan get_rolloffMode set_rolloffMode get_minVolume set_minVolume
//       get_maxVolume set_maxVolume get_rolloffFactor set_rolloffFactor
// One row a line, as the property macros expand.
// clang-format off
const char* const kAudioSourceBindingNames[] = {
    AUDIO_SOURCE_PROPERTY_NAMES(volume)
    AUDIO_SOURCE_PROPERTY_NAMES(pitch)
    AUDIO_SOURCE_PROPERTY_NAMES(time)
    AUDIO_SOURCE_PROPERTY_NAMES(timeSamples)
    AUDIO_SOURCE_PROPERTY_NAMES(clip)
    "ZeltaEngine.AudioSource::Play",
    "ZeltaEngine.AudioSource::PlayDelayed",
    "ZeltaEngine.AudioSource::PlayScheduled",
    "ZeltaEngine.AudioSource::SetScheduledStartTime",
    "ZeltaEngine.AudioSource::SetScheduledEndTime",
    "ZeltaEngine.AudioSource::Stop",
    "ZeltaEngine.AudioSource::INTERNAL_CALL_Pause",
    "ZeltaEngine.AudioSource::get_isPlaying",
    "ZeltaEngine.AudioSource::PlayOneShot",
    AUDIO_SOURCE_PROPERTY_NAMES(loop)
    AUDIO_SOURCE_PROPERTY_NAMES(ignoreListenerVolume)
    AUDIO_SOURCE_PROPERTY_NAMES(playOnAwake)
    AUDIO_SOURCE_PROPERTY_NAMES(ignoreListenerPause)
    AUDIO_SOURCE_PROPERTY_NAMES(velocityUpdateMode)
    AUDIO_SOURCE_PROPERTY_NAMES(panLevel)
    AUDIO_SOURCE_PROPERTY_NAMES(bypassEffects)
    AUDIO_SOURCE_PROPERTY_NAMES(dopplerLevel)
    AUDIO_SOURCE_PROPERTY_NAMES(spread)
    AUDIO_SOURCE_PROPERTY_NAMES(priority)
    AUDIO_SOURCE_PROPERTY_NAMES(mute)
    AUDIO_SOURCE_PROPERTY_NAMES(minDistance)
    AUDIO_SOURCE_PROPERTY_NAMES(maxDistance)
    AUDIO_SOURCE_PROPERTY_NAMES(pan)
    AUDIO_SOURCE_PROPERTY_NAMES(rolloffMode)
    AUDIO_SOURCE_PROPERTY_NAMES(minVolume)
    AUDIO_SOURCE_PROPERTY_NAMES(maxVolume)
    AUDIO_SOURCE_PROPERTY_NAMES(rolloffFactor)
    "ZeltaEngine.AudioSource::GetOutputDataHelper",
    "ZeltaEngine.AudioSource::GetSpectrumDataHelper",
    nullptr,
};

// Must follow the name table row for row, including where Play and its kin sit between clip and
// loop. Properties with an accessor written above use AUDIO_SOURCE_PROPERTY_FUNCTIONS; the others
// use the FLAG and PROPERTY macros, given the class, the script name and the native name. Each of
// those has to yield a getter and a setter, in that order, to match its two names. When a property
// gains a hand-written accessor, change its line here and leave the name table alone.
const void* const kAudioSourceBindingFunctions[] = {
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(volume)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(pitch)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(time)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(timeSamples)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(clip)
    BINDING_FUNCTION(AudioSource_CUSTOM_Play),
    BINDING_FUNCTION(AudioSource_CUSTOM_PlayDelayed),
    BINDING_FUNCTION(AudioSource_CUSTOM_PlayScheduled),
    BINDING_FUNCTION(AudioSource_CUSTOM_SetScheduledStartTime),
    BINDING_FUNCTION(AudioSource_CUSTOM_SetScheduledEndTime),
    BINDING_FUNCTION(AudioSource_CUSTOM_Stop),
    BINDING_FUNCTION(AudioSource_CUSTOM_INTERNAL_CALL_Pause),
    BINDING_FUNCTION(AudioSource_Get_isPlaying),
    BINDING_FUNCTION(AudioSource_CUSTOM_PlayOneShot),
    AUDIO_FLAG_FUNCTIONS(AudioSource, loop, Loop)
    AUDIO_FLAG_FUNCTIONS(AudioSource, ignoreListenerVolume, IgnoreListenerVolume)
    AUDIO_FLAG_FUNCTIONS(AudioSource, playOnAwake, PlayOnAwake)
    AUDIO_FLAG_FUNCTIONS(AudioSource, ignoreListenerPause, IgnoreListenerPause)
    AUDIO_PROPERTY_FUNCTIONS(AudioSource, int, velocityUpdateMode, VelocityUpdateMode)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(panLevel)
    AUDIO_FLAG_FUNCTIONS(AudioSource, bypassEffects, BypassEffects)
    AUDIO_PROPERTY_FUNCTIONS(AudioSource, float, dopplerLevel, DopplerLevel)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(spread)
    AUDIO_PROPERTY_FUNCTIONS(AudioSource, int, priority, Priority)
    AUDIO_FLAG_FUNCTIONS(AudioSource, mute, Mute)
    AUDIO_PROPERTY_FUNCTIONS(AudioSource, float, minDistance, MinDistance)
    AUDIO_PROPERTY_FUNCTIONS(AudioSource, float, maxDistance, MaxDistance)
    AUDIO_PROPERTY_FUNCTIONS(AudioSource, float, pan, Pan)
    AUDIO_PROPERTY_FUNCTIONS(AudioSource, int, rolloffMode, RolloffMode)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(minVolume)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(maxVolume)
    AUDIO_SOURCE_PROPERTY_FUNCTIONS(rolloffFactor)
    BINDING_FUNCTION(AudioSource_CUSTOM_GetOutputDataHelper),
    BINDING_FUNCTION(AudioSource_CUSTOM_GetSpectrumDataHelper),
    nullptr,
};
// clang-format on
static_assert(std::size(kAudioSourceBindingNames) == std::size(kAudioSourceBindingFunctions));
#undef AUDIO_SOURCE_PROPERTY_NAMES
#undef AUDIO_SOURCE_PROPERTY_FUNCTIONS
} // namespace

void RegisterAudioSourceBindings()
{
    // The names' closing null ends the registration; the one in the function table only keeps the
    // two lengths equal for the assert above.
    RegisterInternalCallTable(kAudioSourceBindingNames, kAudioSourceBindingFunctions);
}
