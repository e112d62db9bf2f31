#pragma once
// Rendering a light's shadow map: a temporary render texture holding the depth of the light's casters
// as seen from the light (directional lights in up to four cascades side by side, spot lights in one
// perspective map, point lights in a cube of distances), with the world-to-shadow matrices that take a
// world point into it.

#include "Runtime/Camera/Lighting/Shadows.h"

class Light;
class RenderTexture;

// The map of the light for receivers inside receiverBounds, or null when there is nothing to shadow,
// no caster, or no room for it. excludeLightmapped leaves lightmapped casters out. outMatrices gets
// one world-to-shadow matrix per cascade (the first one only for other lights); the cull data gets
// the cascade splits and spheres.
RenderTexture* RenderShadowMap(ShadowCullData& data, const MinMaxAABB& receiverBounds,
                               bool excludeLightmapped, const Light& light,
                               Matrix4x4f outMatrices[kMaxShadowCascades]);

// The scripts' terrains queue their shadow-casting patches on the current camera while a light's map is
// drawn; the script host hands the call in when the engine assembly has it (null: no terrains).
void SetTerrainShadowCasterCullFunction(void (*cullAllTerrainsShadowCaster)(const Light& light));

// "_World2Shadow1" to "_World2Shadow3", the split distances and the cascade spheres.
void SetCascadedShadowShaderParams(const Matrix4x4f matrices[kMaxShadowCascades],
                                   const float splitDistances[5],
                                   const Vector4f cascadeSpheres[kMaxShadowCascades]);
