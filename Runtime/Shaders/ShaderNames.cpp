/*
 * Gives the engine's own shader property names and keywords their ids at start-up. Two tables pair
 * the address of a global with its string; RegisterStartupShaderNames walks them in order and
 * writes the resulting id or index into each global. Until that has run, the keyword globals hold
 * -1 and the property globals are merely default-constructed, so code that uses them must run
 * later. The registration and the cleanup of the underlying tables are handed to the start-up
 * system as a pair.
 */
#include "Runtime/Shaders/ShaderNames.h"

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Utilities/StartupOrder.h"

FastPropertyName kPropMainTex;
FastPropertyName kPropShadowMapTexture;
FastPropertyName kPropLightPos;
FastPropertyName kPropLightDir;
FastPropertyName kPropLightColor;
FastPropertyName kPropLightTexture0;
FastPropertyName kPropLightTextureB0;
FastPropertyName kPropLightBuffer;
FastPropertyName kPropCameraDepthTexture;
FastPropertyName kPropCameraDepthNormalsTexture;
FastPropertyName kPropReflection;
FastPropertyName kPropFlareTexture;
FastPropertyName kPropHaloFalloff;
FastPropertyName kPropShadowProjectionParams;
FastPropertyName kPropCutoff;
FastPropertyName kPropMaxDistanceSqr;
FastPropertyName kPropCameraPosition;
FastPropertyName kPropWaveAndDistance;
FastPropertyName kPropWavingTint;
FastPropertyName kPropCameraRight;
FastPropertyName kPropCameraUp;
FastPropertyName kPropControl;
FastPropertyName kPropWind;
// Each element is a separate property with its own name: element 2 is registered as
// "_TerrainTreeLightDirections2". The colours below follow the same scheme.
FastPropertyName kPropTerrainTreeLightDirections[4];
FastPropertyName kPropTerrainTreeLightColors[4];
FastPropertyName kPropGrabTexture;
FastPropertyName kPropFogPatchCB;

// -1 marks an index not yet looked up; registration overwrites it.
int kKeywordHDRLightPrepassOn = -1;
int kKeywordEnableLODFade = -1;
int kKeywordSoftParticlesOn = -1;
int kKeywordVertexLightOn = -1;
int kKeywordLightmapOff = -1;
int kKeywordLightmapOn = -1;
int kKeywordDirLightmapOff = -1;
int kKeywordDirLightmapOn = -1;
// Positions matter, because ProgramVariants::UpdateShadowFlag reads elements 1 to 3 by number. All
// seven are spelled out since an element left out of the initializer would start at 0 instead of
// -1.
int kShadowKeywords[kShadowKeywordCount] = {-1, -1, -1, -1, -1, -1, -1};

namespace
{
// Ties a global to the string it is interned under. A global declared above but absent from the
// table would never receive its name.
struct StartupPropertyName
{
    FastPropertyName* target;
    const char* name;
};

// Registration order fixes the ordinary ids: _MainTex is the first name of every process.
const StartupPropertyName kStartupPropertyNames[] = {
    {&kPropMainTex, "_MainTex"},
    {&kPropShadowMapTexture, "_ShadowMapTexture"},
    {&kPropLightPos, "_LightPos"},
    {&kPropLightDir, "_LightDir"},
    {&kPropLightColor, "_LightColor"},
    {&kPropLightTexture0, "_LightTexture0"},
    {&kPropLightTextureB0, "_LightTextureB0"},
    {&kPropLightBuffer, "_LightBuffer"},
    {&kPropCameraDepthTexture, "_CameraDepthTexture"},
    {&kPropCameraDepthNormalsTexture, "_CameraDepthNormalsTexture"},
    {&kPropReflection, "_Reflection"},
    {&kPropFlareTexture, "_FlareTexture"},
    {&kPropHaloFalloff, "_HaloFalloff"},
    {&kPropShadowProjectionParams, "_ShadowProjectionParams"},
    {&kPropCutoff, "_Cutoff"},
    {&kPropMaxDistanceSqr, "_maxDistanceSqr"},
    {&kPropCameraPosition, "_CameraPosition"},
    {&kPropWaveAndDistance, "_WaveAndDistance"},
    {&kPropWavingTint, "_WavingTint"},
    {&kPropCameraRight, "_CameraRight"},
    {&kPropCameraUp, "_CameraUp"},
    {&kPropControl, "_Control"},
    {&kPropWind, "_Wind"},
    {&kPropTerrainTreeLightDirections[0], "_TerrainTreeLightDirections0"},
    {&kPropTerrainTreeLightDirections[1], "_TerrainTreeLightDirections1"},
    {&kPropTerrainTreeLightDirections[2], "_TerrainTreeLightDirections2"},
    {&kPropTerrainTreeLightDirections[3], "_TerrainTreeLightDirections3"},
    {&kPropTerrainTreeLightColors[0], "_TerrainTreeLightColors0"},
    {&kPropTerrainTreeLightColors[1], "_TerrainTreeLightColors1"},
    {&kPropTerrainTreeLightColors[2], "_TerrainTreeLightColors2"},
    {&kPropTerrainTreeLightColors[3], "_TerrainTreeLightColors3"},
    {&kPropGrabTexture, "_GrabTexture"},
    {&kPropFogPatchCB, "ZeltaFogPatchCB"},
};

// The keyword counterpart: the target is a plain int, which receives the index looked up for the
// name.
struct StartupKeyword
{
    int* target;
    const char* name;
};

// ENABLE_LOD_FADE is the first keyword beyond the initial list, so it takes index 19.
const StartupKeyword kStartupKeywords[] = {
    {&kKeywordHDRLightPrepassOn, "HDR_LIGHT_PREPASS_ON"},
    {&kKeywordEnableLODFade, "ENABLE_LOD_FADE"},
    {&kKeywordSoftParticlesOn, "SOFTPARTICLES_ON"},
    {&kKeywordVertexLightOn, "VERTEXLIGHT_ON"},
    {&kKeywordLightmapOff, "LIGHTMAP_OFF"},
    {&kKeywordLightmapOn, "LIGHTMAP_ON"},
    {&kKeywordDirLightmapOff, "DIRLIGHTMAP_OFF"},
    {&kKeywordDirLightmapOn, "DIRLIGHTMAP_ON"},
    {&kShadowKeywords[0], "SHADOWS_OFF"},
    {&kShadowKeywords[1], "SHADOWS_DEPTH"},
    {&kShadowKeywords[2], "SHADOWS_SCREEN"},
    {&kShadowKeywords[3], "SHADOWS_CUBE"},
    {&kShadowKeywords[4], "SHADOWS_SOFT"},
    {&kShadowKeywords[5], "SHADOWS_SPLIT_SPHERES"},
    {&kShadowKeywords[6], "SHADOWS_NATIVE"},
};
} // namespace

// Names are interned strictly in table order, so inserting or moving a row shifts the ids of the
// rows after it; a new name disturbs least at the end. Running this again overwrites all the
// targets, which is what allows the tables to be started over.
void RegisterStartupShaderNames()
{
    for (const StartupPropertyName& entry : kStartupPropertyNames)
        entry.target->SetName(entry.name);
    for (const StartupKeyword& entry : kStartupKeywords)
        *entry.target = GetShaderKeywordIndex(entry.name);
}

// The globals are not reset here: they keep their old ids and indices, which mean nothing once the
// tables are gone, until RegisterStartupShaderNames runs again.
void CleanupShaderNameTables()
{
    CleanupFastPropertyNames();
    CleanupShaderKeywords();
}

// The first constant identifies this pair to the start-up system, which takes the initializer
// first and the cleanup second.
ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairShaderNames, RegisterStartupShaderNames,
                                        CleanupShaderNameTables);
