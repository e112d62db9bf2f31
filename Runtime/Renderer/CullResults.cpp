/*
 * Prepares culling parameters and per-node device state, with lodFade selecting the fade keyword
 * as well as being passed to the device.
 */
#include "Runtime/Renderer/CullResults.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <cstring>

CullingParameters::CullingParameters()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void SetLayerCullDistances(CullingParameters& parameters, const float layerCullDistances[kNumLayers],
                           bool spherical, float farPlane, float base)
{
    // Planar example: with a far plane distance of 1000 and a base of 10, a layer distance of 50
    // gives 60 and a layer distance of 0 gives 1010.
    for (int i = 0; i < kNumLayers; ++i)
    {
        if (spherical)
            parameters.layerFarCullDistances[i] = layerCullDistances[i];
        else
            parameters.layerFarCullDistances[i] =
                (layerCullDistances[i] != 0.0f ? layerCullDistances[i] : farPlane) + base;
    }
    parameters.layerCull = spherical ? kLayerCullSpherical : kLayerCullPlanar;
}

void SetupVisibleNodeDeviceParams(GfxDevice& device, float lodFade, float invScale)
{
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().instanceScale[2] = lodFade;
    // The exact float comparison works because LODGroupManager::GetLODFade returns this very
    // constant, both for unfaded nodes and as its upper limit.
    if (lodFade == kLODFadeNone)
        DisableShaderKeyword(g_ShaderKeywords, kKeywordEnableLODFade);
    else
        EnableShaderKeyword(g_ShaderKeywords, kKeywordEnableLODFade);
}
