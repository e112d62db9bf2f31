#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

#include <iterator>

namespace
{
// The order is fixed: later groups of areas not yet built take their places between these.
const BindingGroup kBindingGroups[] = {
    {"ZeltaEngineMath", &Export_ZeltaEngineMath},
    {"ZeltaEngineAsyncOperation", &Export_ZeltaEngineAsyncOperation},
    {"ZeltaEngineObject", &Export_ZeltaEngineObject},
    {"ZeltaEngineComponent", &Export_ZeltaEngineComponent},
    {"ZeltaEngineGameObject", &Export_ZeltaEngineGameObject},
    {"ZeltaEngineMonoBehaviour", &Export_ZeltaEngineMonoBehaviour},
    {"ZeltaEngineTransform", &Export_ZeltaEngineTransform},
    {"ZeltaEngineTime", &Export_ZeltaEngineTime},
    {"ZeltaEngineBehaviour", &Export_ZeltaEngineBehaviour},
    {"ZeltaEngineDebug", &Export_ZeltaEngineDebug},
    {"ZeltaEngineDisplay", &Export_ZeltaEngineDisplay},
    {"ZeltaEngineRandom", &Export_ZeltaEngineRandom},
    {"ZeltaEngineInput", &Export_ZeltaEngineInput},
    {"ZeltaEngineApplication", &Export_ZeltaEngineApplication},
    {"ZeltaEngineWebCamTexture", &Export_ZeltaEngineWebCamTexture},
    {"ZeltaEngineAudio", &Export_ZeltaEngineAudio},
    {"ZeltaEngineAnimation", &Export_ZeltaEngineAnimation},
    {"ZeltaEngineAnimator", &Export_ZeltaEngineAnimator},
    {"ZeltaEnginePhysics", &Export_ZeltaEnginePhysics},
    {"ZeltaEngineGraphics", &Export_ZeltaEngineGraphics},
    {"ZeltaEngineLODGroup", &Export_ZeltaEngineLODGroup},
    {"ZeltaEngineGradient", &Export_ZeltaEngineGradient},
    {"ZeltaEngineGizmos", &Export_ZeltaEngineGizmos},
    {"ZeltaEngineLightProbeGroup", &Export_ZeltaEngineLightProbeGroup},
    {"ZeltaEngineCursor", &Export_ZeltaEngineCursor},
    {"ZeltaEngineTextAsset", &Export_ZeltaEngineTextAsset},
    {"ZeltaEngineTerrain", &Export_ZeltaEngineTerrain},
    {"ZeltaEngineParticles", &Export_ZeltaEngineParticles},
    {"ZeltaEngineCamera", &Export_ZeltaEngineCamera},
    {"ZeltaEngineComputeShader", &Export_ZeltaEngineComputeShader},
    {"ZeltaEngineLight", &Export_ZeltaEngineLight},
    {"ZeltaEngineGUI", &Export_ZeltaEngineGUI},
    {"ZeltaEngineGUIStyle", &Export_ZeltaEngineGUIStyle},
    {"ZeltaEngineGUIElements", &Export_ZeltaEngineGUIElements},
    {"ZeltaEngineText", &Export_ZeltaEngineText},
    {"ZeltaEngineWWW", &Export_ZeltaEngineWWW},
    {"ZeltaEngineProceduralMaterial", &Export_ZeltaEngineProceduralMaterial},
    {"ZeltaEngineNetwork", &Export_ZeltaEngineNetwork},
};
} // namespace

const BindingGroup* GetBindingGroups(size_t& count)
{
    count = std::size(kBindingGroups);
    return kBindingGroups;
}

void RegisterBindingGroups()
{
    for (const BindingGroup& group : kBindingGroups)
        group.exportFunction();
}
