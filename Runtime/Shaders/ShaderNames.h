#pragma once
// Property names and keywords that the engine's own code uses, interned once at start-up (before the
// player starts the engine) and kept here, so that the code using them compares ids only.

#include "Runtime/GfxDevice/FastPropertyName.h"

extern FastPropertyName kPropMainTex;
extern FastPropertyName kPropShadowMapTexture;
extern FastPropertyName kPropLightPos;
extern FastPropertyName kPropLightDir;
extern FastPropertyName kPropLightColor;
extern FastPropertyName kPropLightTexture0;
extern FastPropertyName kPropLightTextureB0;
extern FastPropertyName kPropLightBuffer;
extern FastPropertyName kPropCameraDepthTexture;
extern FastPropertyName kPropCameraDepthNormalsTexture;
extern FastPropertyName kPropReflection;
extern FastPropertyName kPropFlareTexture;
extern FastPropertyName kPropHaloFalloff;
extern FastPropertyName kPropShadowProjectionParams;
extern FastPropertyName kPropCutoff;
extern FastPropertyName kPropMaxDistanceSqr;
extern FastPropertyName kPropCameraPosition;
extern FastPropertyName kPropWaveAndDistance;
extern FastPropertyName kPropWavingTint;
extern FastPropertyName kPropCameraRight;
extern FastPropertyName kPropCameraUp;
extern FastPropertyName kPropControl;
extern FastPropertyName kPropWind;
extern FastPropertyName kPropTerrainTreeLightDirections[4];
extern FastPropertyName kPropTerrainTreeLightColors[4];
extern FastPropertyName kPropGrabTexture;
extern FastPropertyName kPropFogPatchCB; // "ZeltaFogPatchCB"

// Keyword indices (GetShaderKeywordIndex).
extern int kKeywordHDRLightPrepassOn;
extern int kKeywordEnableLODFade;
extern int kKeywordSoftParticlesOn;
extern int kKeywordVertexLightOn;
extern int kKeywordLightmapOff;
extern int kKeywordLightmapOn;
extern int kKeywordDirLightmapOff;
extern int kKeywordDirLightmapOn;
enum
{
    kShadowKeywordCount = 7
};
// SHADOWS_OFF, SHADOWS_DEPTH, SHADOWS_SCREEN, SHADOWS_CUBE, SHADOWS_SOFT, SHADOWS_SPLIT_SPHERES,
// SHADOWS_NATIVE, in that order.
extern int kShadowKeywords[kShadowKeywordCount];

// The start-up registration (run by the start-up pairs; exposed for tests that start the tables over).
void RegisterStartupShaderNames();
// Frees the property name and keyword tables at shutdown.
void CleanupShaderNameTables();
