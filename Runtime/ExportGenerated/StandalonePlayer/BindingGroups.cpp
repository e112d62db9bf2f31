/*
 * Registers the engine's script bindings with the managed runtime, one area at a time. A constant
 * table pairs each group's name with its export function, and RegisterBindingGroups walks it from
 * top to bottom, calling each function once. The export functions do the real work of handing
 * their names and native functions to the runtime, so this code holds no state and sees no result
 * from them. A new group needs its export function declared in the header and a row in the table,
 * at its proper place in the order; a declaration alone registers nothing here.
 */
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

namespace
{
// The order is fixed: the engine areas' order, which scripts never see but the registration keeps. The
// graphics group registers with its GUI elements and text after it, and the GUI group holds the utility,
// layout utility and settings tables, in that order.
const BindingGroup kBindingGroups[] = {
    {"ZeltaEngineAudio", &Export_ZeltaEngineAudio},
    {"ZeltaEngineAnimation", &Export_ZeltaEngineAnimation},
    {"ZeltaEngineAnimator", &Export_ZeltaEngineAnimator},
    {"ZeltaEngineGradient", &Export_ZeltaEngineGradient},
    {"ZeltaEngineAvatar", &Export_ZeltaEngineAvatar},
    {"ZeltaEngineGraphics", &Export_ZeltaEngineGraphics},
    {"ZeltaEngineGUIElements", &Export_ZeltaEngineGUIElements},
    {"ZeltaEngineText", &Export_ZeltaEngineText},
    {"ZeltaEngineGUI", &Export_ZeltaEngineGUI},
    {"ZeltaEngineGUIStyle", &Export_ZeltaEngineGUIStyle},
    {"ZeltaEngineGizmos", &Export_ZeltaEngineGizmos},
    {"ZeltaEngineMath", &Export_ZeltaEngineMath},
    {"ZeltaEngineParticles", &Export_ZeltaEngineParticles},
    {"ZeltaEngineAsyncOperation", &Export_ZeltaEngineAsyncOperation},
    {"ZeltaEngineObject", &Export_ZeltaEngineObject},
    {"ZeltaEngineCamera", &Export_ZeltaEngineCamera},
    {"ZeltaEngineComponent", &Export_ZeltaEngineComponent},
    {"ZeltaEngineComputeShader", &Export_ZeltaEngineComputeShader},
    {"ZeltaEngineGameObject", &Export_ZeltaEngineGameObject},
    {"ZeltaEngineMonoBehaviour", &Export_ZeltaEngineMonoBehaviour},
    {"ZeltaEngineTransform", &Export_ZeltaEngineTransform},
    {"ZeltaEngineLODGroup", &Export_ZeltaEngineLODGroup},
    {"ZeltaEngineTime", &Export_ZeltaEngineTime},
    {"ZeltaEngineBehaviour", &Export_ZeltaEngineBehaviour},
    {"ZeltaEngineDebug", &Export_ZeltaEngineDebug},
    {"ZeltaEngineDisplay", &Export_ZeltaEngineDisplay},
    {"ZeltaEngineLight", &Export_ZeltaEngineLight},
    {"ZeltaEngineRandom", &Export_ZeltaEngineRandom},
    {"ZeltaEngineInput", &Export_ZeltaEngineInput},
    {"ZeltaEngineApplication", &Export_ZeltaEngineApplication},
    {"ZeltaEngineWebCamTexture", &Export_ZeltaEngineWebCamTexture},
    {"ZeltaEngineLightProbeGroup", &Export_ZeltaEngineLightProbeGroup},
    {"ZeltaEngineCursor", &Export_ZeltaEngineCursor},
    {"ZeltaEngineNetwork", &Export_ZeltaEngineNetwork},
    {"ZeltaEnginePhysics", &Export_ZeltaEnginePhysics},
    {"ZeltaEngineTextAsset", &Export_ZeltaEngineTextAsset},
    {"ZeltaEngineTerrain", &Export_ZeltaEngineTerrain},
    {"ZeltaEngineWWW", &Export_ZeltaEngineWWW},
    {"ZeltaEngineProceduralMaterial", &Export_ZeltaEngineProceduralMaterial},
};
} // namespace

void RegisterBindingGroups()
{
    // The loop takes its length from the array, so unlike the binding tables this one has no null
    // row at its end, and adding one would make the loop call a null pointer. The group's name is
    // not used here, so a mistake in it changes no registration.
    for (const BindingGroup& group : kBindingGroups)
        group.exportFunction();
}
