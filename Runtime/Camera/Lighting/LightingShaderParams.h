#pragma once
// The built-in shader vectors and matrix the lighting code writes, found in the device's built-in
// tables by name once and then addressed by index.

enum LightingVector
{
    kLightingWorldSpaceLightPos0, // "_WorldSpaceLightPos0"
    kLightingLightColor0,         // "_LightColor0"
    kLightingSHAr,                // "zelta_SHAr", then SHAg, SHAb, SHBr, SHBg, SHBb, SHC in order
    kLightingSHAg,
    kLightingSHAb,
    kLightingSHBr,
    kLightingSHBg,
    kLightingSHBb,
    kLightingSHC,
    kLighting4LightPosX0, // "zelta_4LightPosX0"
    kLighting4LightPosY0,
    kLighting4LightPosZ0,
    kLighting4LightAtten0,
    kLightingVertexLightColor0,       // "zelta_LightColor0"; lights 1..3 follow it
    kLightingLightPositionRange,      // "_LightPositionRange"
    kLightingLightmapFade,            // "zelta_LightmapFade"
    kLightingShadowOffsets0,          // "_ShadowOffsets0"; 1..3 follow it
    kLightingLightShadowData,         // "_LightShadowData"
    kLightingLightShadowBias,         // "zelta_LightShadowBias"
    kLightingLightSplitsNear,         // "_LightSplitsNear"
    kLightingLightSplitsFar,          // "_LightSplitsFar"
    kLightingShadowSplitSpheres0,     // "zelta_ShadowSplitSpheres0"; 1..3 follow it
    kLightingShadowSplitSqRadii,      // "zelta_ShadowSplitSqRadii"
    kLightingShadowFadeCenterAndType, // "zelta_ShadowFadeCenterAndType"
    kLightingVectorCount
};

// The vector's storage among the device's built-in values; offset picks a later vector of a run
// ("zelta_LightColor0" + 2 is "zelta_LightColor2").
float* GetLightingVector(LightingVector which, int offset = 0);
// The storage of `count` lighting vectors in enum order from `first`, the device looked up once for all.
void GetLightingVectors(LightingVector first, int count, float* out[]);
// "_LightMatrix0".
float* GetLightMatrixParam();
// The storage a light's set-up writes, the device and table looked up once for all three.
struct LightSetupParams
{
    float* position; // "_WorldSpaceLightPos0"
    float* color;    // "_LightColor0"
    float* matrix;   // "_LightMatrix0"
};
LightSetupParams GetLightSetupParams();
// "_World2Shadow" for cascade 0, "_World2Shadow1" to "_World2Shadow3" for the others.
float* GetWorldToShadowMatrixParam(int cascade);
