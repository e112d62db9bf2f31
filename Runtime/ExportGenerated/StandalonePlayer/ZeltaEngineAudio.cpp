// The core-and-audio binding group: layer names, the machine's facts, the player preferences, the
// global audio settings and the listener, clips, the microphone, sources, then the reverb zone and the
// built-in filters (each class's bindings are in a file of their own), script-made data objects, the
// resource folders, asset bundles, and the profiler and reproduction hooks the player does not carry.

#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

void Export_ZeltaEngineAudio()
{
    RegisterLayerMaskBindings();
    RegisterSystemInfoBindings();
    RegisterPlayerPrefsBindings();
    RegisterAudioSettingsBindings();
    RegisterAudioClipBindings();
    RegisterMicrophoneBindings();
    RegisterAudioSourceBindings();
    RegisterAudioReverbZoneBindings();
    RegisterAudioFilterBindings();
    RegisterScriptableObjectBindings();
    RegisterResourcesBindings();
    RegisterAssetBundleBindings();
    RegisterProfilerBindings();
    RegisterReproductionBindings();
}
