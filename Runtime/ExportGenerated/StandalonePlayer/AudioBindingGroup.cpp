// The core-and-audio binding group: layer names, the global audio settings and the listener, clips, the
// microphone, sources, the reverb zone and the built-in filters, then the player preferences, the
// machine's facts (each class's bindings are in a file of their own), the coroutine's release,
// script-made data objects, the resource folders, asset bundles, and the profiler and reproduction hooks
// the player does not carry.

#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>

void WarnOfRefusedAudioValue(const Object& component, const char* property, const char* what)
{
    DebugStringToFile(Format("Attempt to set %s to %s from script ignored!", property, what), 0, __FILE__,
                      __LINE__, kScriptingWarning, component.GetInstanceID());
}

bool AcceptAudioValue(const Object& component, const char* property, float value)
{
    if (std::isfinite(value))
        return true;
    WarnOfRefusedAudioValue(component, property, std::isnan(value) ? "NaN value" : "infinite value");
    return false;
}

void Export_ZeltaEngineAudio()
{
    RegisterLayerMaskBindings();
    RegisterAudioSettingsBindings();
    RegisterAudioClipBindings();
    RegisterMicrophoneBindings();
    RegisterAudioSourceBindings();
    RegisterAudioReverbZoneBindings();
    RegisterAudioFilterBindings();
    RegisterPlayerPrefsBindings();
    RegisterSystemInfoBindings();
    RegisterCoroutineInternalCalls();
    RegisterScriptableObjectBindings();
    RegisterResourcesBindings();
    RegisterAssetBundleBindings();
    RegisterProfilerBindings();
    RegisterReproductionBindings();
}
