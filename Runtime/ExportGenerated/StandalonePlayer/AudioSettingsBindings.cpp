// Bindings of ZeltaEngine.AudioSettings (the audio manager's output settings and clock) and
// ZeltaEngine.AudioListener (the listener volume and pause, and the whole mix's latest output).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <iterator>

namespace
{
// ---- AudioSettings ---------------------------------------------------------------------------------------
// What the driver can play, as a speaker mode.
int AudioSettings_Get_driverCaps()
{
    return GetAudioManager().GetDriverSpeakerMode();
}

int AudioSettings_Get_speakerMode()
{
    // Reads the manager's own setting, whereas driverCaps above asks for the driver's mode; the
    // two are separate calls and can differ.
    return GetAudioManager().GetSpeakerMode();
}

void AudioSettings_Set_speakerMode(int mode)
{
    GetAudioManager().SetSpeakerMode(mode);
}

double AudioSettings_Get_dspTime()
{
    return GetAudioManager().GetDSPTime();
}

int AudioSettings_Get_outputSampleRate()
{
    return GetAudioManager().GetOutputSampleRate();
}

void AudioSettings_Set_outputSampleRate(int rate)
{
    GetAudioManager().SetOutputSampleRate(rate);
}

void AudioSettings_CUSTOM_SetDSPBufferSize(int bufferLength, int numBuffers)
{
    GetAudioManager().SetDSPBufferSize(bufferLength, numBuffers);
}

void AudioSettings_CUSTOM_GetDSPBufferSize(int* bufferLength, int* numBuffers)
{
    // With no kit system there is nothing to ask, so both of the script's values stay as they were
    // passed in and nothing is logged.
    AudioKit::System* system = GetAudioManager().GetSystem();
    if (system == nullptr)
        return;
    // The kit takes the length as unsigned while the script's variable is an int, so the value
    // goes through a local. It starts from the caller's number, so a call that writes no length
    // hands that same number back.
    unsigned length = unsigned(*bufferLength);
    const AudioKit::Result result = system->getDSPBufferSize(&length, numBuffers);
    *bufferLength = int(length);
    // A failed query is only logged: no exception reaches the script, which carries on with
    // whatever the two variables hold by then.
    if (result != AudioKit::kResultOK)
        ErrorString(AudioKit::ResultText(result));
}

// ---- AudioListener ---------------------------------------------------------------------------------------
float AudioListener_Get_volume()
{
    return GetAudioManager().GetListenerVolume();
}

void AudioListener_Set_volume(float volume)
{
    // The kit refuses a volume that is not a number: the last one stays, and the script is told, as for a
    // source's pitch.
    if (!std::isfinite(volume))
    {
        // NaN gets its own word; positive and negative infinity both read as "infinite". Finite
        // values, negative ones included, pass this test and go on to the manager.
        WarningString(Format("Attempt to set the listener volume to %s value from script ignored!",
                             std::isnan(volume) ? "NaN" : "infinite"));
        return;
    }
    GetAudioManager().SetListenerVolume(volume);
}

ScriptingBool AudioListener_Get_pause()
{
    return GetAudioManager().GetPause();
}

void AudioListener_Set_pause(ScriptingBool pause)
{
    GetAudioManager().SetPause(ScriptingBoolIsTrue(pause));
}

int AudioListener_Get_velocityUpdateMode(MonoObject* self)
{
    // ResolveSelf raises into the script when the wrapper is null or is not an AudioListener, so
    // the call after it has a real object.
    return ResolveSelf<AudioListener>(self).GetVelocityUpdateMode();
}

void AudioListener_Set_velocityUpdateMode(MonoObject* self, int mode)
{
    ResolveSelf<AudioListener>(self).SetVelocityUpdateMode(mode);
}

// The master group of the running kit, or null.
AudioKit::ChannelGroup* MasterGroup()
{
    AudioKit::System* system = GetAudioManager().GetSystem();
    AudioKit::ChannelGroup* master = nullptr;
    // The system is tested first because the second half calls through it. A failed lookup returns
    // null rather than whatever the kit left in the pointer, so callers need only one test.
    if (system == nullptr || system->getMasterChannelGroup(&master) != AudioKit::kResultOK)
        return nullptr;
    return master;
}

// Turns a kit result into a log line, and does nothing on success. The script gets no exception,
// so a failed read below shows only in the log.
void LogKitError(AudioKit::Result result)
{
    if (result != AudioKit::kResultOK)
        ErrorString(AudioKit::ResultText(result));
}

// Fills the script's own array in place, and its length decides how many samples are asked for. A
// null or empty array, or no master group, ends the call quietly with the array unchanged.
void AudioListener_CUSTOM_GetOutputDataHelper(MonoArray* samples, int channel)
{
    AudioKit::ChannelGroup* master = MasterGroup();
    const int count = GetScriptingArraySizeOrZero(samples);
    if (master != nullptr && count > 0)
        LogKitError(
            master->getWaveData(static_cast<float*>(GetScriptingArrayStart(samples)), count, channel));
}

// Works as GetOutputDataHelper does, with the array's length as the number of spectrum values
// asked for. The script's window number is cast to the kit's enum as it comes.
void AudioListener_CUSTOM_GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
{
    AudioKit::ChannelGroup* master = MasterGroup();
    const int count = GetScriptingArraySizeOrZero(samples);
    if (master != nullptr && count > 0)
        LogKitError(master->getSpectrum(static_cast<float*>(GetScriptingArrayStart(samples)), count, channel,
                                        AudioKit::SpectrumWindow(window)));
}

// Row i here is bound to row i of the function table below, so a new binding needs its row at the
// same place in both. The closing null is what stops the registration loop.
const char* const kAudioSettingsBindingNames[] = {
    "ZeltaEngine.AudioSettings::get_driverCaps",
    "ZeltaEngine.AudioSettings::get_speakerMode",
    "ZeltaEngine.AudioSettings::set_speakerMode",
    "ZeltaEngine.AudioSettings::get_dspTime",
    "ZeltaEngine.AudioSettings::get_outputSampleRate",
    "ZeltaEngine.AudioSettings::set_outputSampleRate",
    "ZeltaEngine.AudioSettings::SetDSPBufferSize",
    "ZeltaEngine.AudioSettings::GetDSPBufferSize",
    "ZeltaEngine.AudioListener::get_volume",
    "ZeltaEngine.AudioListener::set_volume",
    "ZeltaEngine.AudioListener::get_pause",
    "ZeltaEngine.AudioListener::set_pause",
    "ZeltaEngine.AudioListener::get_velocityUpdateMode",
    "ZeltaEngine.AudioListener::set_velocityUpdateMode",
    "ZeltaEngine.AudioListener::GetOutputDataHelper",
    "ZeltaEngine.AudioListener::GetSpectrumDataHelper",
    nullptr,
};

// Rows marked ANY_THREAD can also be called from inside OnAudioFilterRead: here they are getters
// that go through the audio manager alone. The setters, the bindings that resolve a listener and
// the two sample readers are refused there before their body runs.
const void* const kAudioSettingsBindingFunctions[] = {
    BINDING_FUNCTION_ANY_THREAD(AudioSettings_Get_driverCaps),
    BINDING_FUNCTION_ANY_THREAD(AudioSettings_Get_speakerMode),
    BINDING_FUNCTION(AudioSettings_Set_speakerMode),
    BINDING_FUNCTION_ANY_THREAD(AudioSettings_Get_dspTime),
    BINDING_FUNCTION_ANY_THREAD(AudioSettings_Get_outputSampleRate),
    BINDING_FUNCTION(AudioSettings_Set_outputSampleRate),
    BINDING_FUNCTION(AudioSettings_CUSTOM_SetDSPBufferSize),
    BINDING_FUNCTION_ANY_THREAD(AudioSettings_CUSTOM_GetDSPBufferSize),
    BINDING_FUNCTION_ANY_THREAD(AudioListener_Get_volume),
    BINDING_FUNCTION(AudioListener_Set_volume),
    BINDING_FUNCTION_ANY_THREAD(AudioListener_Get_pause),
    BINDING_FUNCTION(AudioListener_Set_pause),
    BINDING_FUNCTION(AudioListener_Get_velocityUpdateMode),
    BINDING_FUNCTION(AudioListener_Set_velocityUpdateMode),
    BINDING_FUNCTION(AudioListener_CUSTOM_GetOutputDataHelper),
    BINDING_FUNCTION(AudioListener_CUSTOM_GetSpectrumDataHelper),
    nullptr,
};
// Compares lengths only: a row left out of one table stops the build, but two rows swapped in one
// table still compile and bind names to the wrong functions.
static_assert(std::size(kAudioSettingsBindingNames) == std::size(kAudioSettingsBindingFunctions));
} // namespace

void RegisterAudioSettingsBindings()
{
    RegisterInternalCallTable(kAudioSettingsBindingNames, kAudioSettingsBindingFunctions);
}
