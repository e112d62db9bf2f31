// The core-and-audio binding group: the machine's facts, the global audio settings and the listener,
// clips, the microphone, sources, then the reverb zone and the built-in filters (each class's bindings
// are in a file of their own), and asset bundles.

#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

void Export_ZeltaEngineAudio()
{
    RegisterSystemInfoBindings();
    RegisterAudioSettingsBindings();
    RegisterAudioClipBindings();
    RegisterMicrophoneBindings();
    RegisterAudioSourceBindings();
    RegisterAudioReverbZoneBindings();
    RegisterAudioFilterBindings();
    RegisterAssetBundleBindings();
}
