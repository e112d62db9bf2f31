// Bindings of ZeltaEngine.Microphone: a device named by a script resolves to a record driver (driver 0
// when unknown), and the audio manager records it into a clip.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Each call that takes a device name resolves it anew, so no driver number is kept between calls.
// As an unknown name gives driver 0, the functions below then act on that driver.
int DeviceID(MonoString* deviceName)
{
    return GetAudioManager().GetMicrophoneDeviceID(ScriptingStringToCpp(deviceName));
}

// The names listed here are the ones a script passes back as deviceName in the other calls.
MonoArray* Microphone_Get_devices()
{
    return StringVectorToScriptingArray(GetAudioManager().GetRecordDevices());
}

MonoObject* Microphone_CUSTOM_Start(MonoString* deviceName, ScriptingBool loop, int lengthSec, int frequency)
{
    // StartRecording answers with the clip's instance ID, not a pointer; the wrapper is found from
    // that number.
    const int clip = GetAudioManager().StartRecording(DeviceID(deviceName), ScriptingBoolIsTrue(loop),
                                                      lengthSec, frequency);
    return PPtrToScriptingObject(clip);
}

// Recording is stopped by driver, not by clip: a script needs the device name it started with, not
// the clip it received.
void Microphone_CUSTOM_End(MonoString* deviceName)
{
    GetAudioManager().EndRecording(DeviceID(deviceName));
}

ScriptingBool Microphone_CUSTOM_IsRecording(MonoString* deviceName)
{
    return GetAudioManager().IsRecording(DeviceID(deviceName));
}

// The position is narrowed to the int that the managed method declares.
int Microphone_CUSTOM_GetPosition(MonoString* deviceName)
{
    return int(GetAudioManager().GetRecordPosition(DeviceID(deviceName)));
}

// Both results are written through the managed caller's pointers, which go to the audio manager
// untouched.
void Microphone_CUSTOM_GetDeviceCaps(MonoString* deviceName, int* minFreq, int* maxFreq)
{
    GetAudioManager().GetRecordDeviceCaps(DeviceID(deviceName), minFreq, maxFreq);
}

const char* const kMicrophoneBindingNames[] = {
    "ZeltaEngine.Microphone::get_devices",
    "ZeltaEngine.Microphone::Start",
    "ZeltaEngine.Microphone::End",
    "ZeltaEngine.Microphone::IsRecording",
    "ZeltaEngine.Microphone::GetPosition",
    "ZeltaEngine.Microphone::GetDeviceCaps",
    nullptr,
};

// Paired with the names by position. The assertion below compares only the lengths, so the order
// has to be kept by hand.
const void* const kMicrophoneBindingFunctions[] = {
    BINDING_FUNCTION(Microphone_Get_devices),
    BINDING_FUNCTION(Microphone_CUSTOM_Start),
    BINDING_FUNCTION(Microphone_CUSTOM_End),
    BINDING_FUNCTION(Microphone_CUSTOM_IsRecording),
    BINDING_FUNCTION(Microphone_CUSTOM_GetPosition),
    BINDING_FUNCTION(Microphone_CUSTOM_GetDeviceCaps),
    nullptr,
};
static_assert(std::size(kMicrophoneBindingNames) == std::size(kMicrophoneBindingFunctions));
} // namespace

void RegisterMicrophoneBindings()
{
    RegisterInternalCallTable(kMicrophoneBindingNames, kMicrophoneBindingFunctions);
}
