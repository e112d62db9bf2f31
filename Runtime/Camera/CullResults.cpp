/*
 * Starts culling parameters out zeroed and stores per-layer cull distances in the form the chosen
 * mode uses.
 */
#include "Runtime/Camera/CullResults.h"

#include <cstring>

CullingParameters::CullingParameters()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void SetLayerCullDistances(CullingParameters& parameters, const float layerCullDistances[kNumLayers],
                           bool spherical, float farPlane, float base)
{
    for (int i = 0; i < kNumLayers; ++i)
    {
        // Planar mode replaces 0 with the far plane and adds base: with farPlane 1000 and base 5,
        // distances 0 and 50 become 1005 and 55. Spherical mode copies the values as given.
        if (spherical)
            parameters.layerFarCullDistances[i] = layerCullDistances[i];
        else
            parameters.layerFarCullDistances[i] = (layerCullDistances[i] != 0.0f ? layerCullDistances[i] : farPlane) + base;
    }
    parameters.layerCull = spherical ? kLayerCullSpherical : kLayerCullPlanar;
}
