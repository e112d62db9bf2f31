/*
 * Gives the lighting code direct pointers into the device's built-in shader values, so that
 * writing light data needs no look-up by name each time. On first use the names are resolved to
 * table indices, which one shared object then keeps. The accessors apply such an index to the
 * current device's values and return raw float storage for the caller to fill. As the indices are
 * resolved once, the built-in tables must keep their numbering afterwards.
 */
#include "Runtime/Camera/Lighting/LightingShaderParams.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The order must match LightingVector, since an enum value is the position of its name here. Of a
// numbered run such as _ShadowOffsets0 only the first name is listed.
const char* const kLightingVectorNames[kLightingVectorCount] = {"_WorldSpaceLightPos0",
                                                                "_LightColor0",
                                                                "zelta_SHAr",
                                                                "zelta_SHAg",
                                                                "zelta_SHAb",
                                                                "zelta_SHBr",
                                                                "zelta_SHBg",
                                                                "zelta_SHBb",
                                                                "zelta_SHC",
                                                                "zelta_4LightPosX0",
                                                                "zelta_4LightPosY0",
                                                                "zelta_4LightPosZ0",
                                                                "zelta_4LightAtten0",
                                                                "zelta_LightColor0",
                                                                "_LightPositionRange",
                                                                "zelta_LightmapFade",
                                                                "_ShadowOffsets0",
                                                                "_LightShadowData",
                                                                "zelta_LightShadowBias",
                                                                "_LightSplitsNear",
                                                                "_LightSplitsFar",
                                                                "zelta_ShadowSplitSpheres0",
                                                                "zelta_ShadowSplitSqRadii",
                                                                "zelta_ShadowFadeCenterAndType"};

struct LightingParamIndices
{
    int vectors[kLightingVectorCount];
    int lightMatrix;
    int worldToShadow[4];
    // Out of line: inlined into Indices() it made every look-up (dozens per object drawn) save and restore
    // the registers its loops use.
    __attribute__((noinline)) LightingParamIndices()
    {
        for (int i = 0; i < kLightingVectorCount; ++i)
            GetBuiltinVectorParamIndex(kLightingVectorNames[i], vectors[i]);
        GetBuiltinMatrixParamIndex("_LightMatrix0", lightMatrix);
        const char* const shadowNames[4] = {"_World2Shadow", "_World2Shadow1", "_World2Shadow2",
                                            "_World2Shadow3"};
        for (int i = 0; i < 4; ++i)
            GetBuiltinMatrixParamIndex(shadowNames[i], worldToShadow[i]);
    }
};

const LightingParamIndices& Indices()
{
    // Built on the first call and shared by all later ones.
    static const LightingParamIndices indices;
    return indices;
}
} // namespace

float* GetLightingVector(LightingVector which, int offset)
{
    // The offset is added to the resolved parameter index, not to the enum value, so the device
    // table must number a run consecutively. kLightingVertexLightColor0 with offset 2 uses
    // vectors[13] + 2; enum value 15 would be the lightmap fade.
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(Indices().vectors[which] + offset);
}

void GetLightingVectors(LightingVector first, int count, float* out[])
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const LightingParamIndices& indices = Indices();
    // Each vector goes through its own index, so these need not be neighbours in the device table:
    // kLightingSHAr with a count of 7 fills out[0] to out[6]. first + count must not pass
    // kLightingVectorCount.
    for (int i = 0; i < count; ++i)
        out[i] = values.GetVectorParam(indices.vectors[first + i]);
}

float* GetLightMatrixParam()
{
    return GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(Indices().lightMatrix);
}

LightSetupParams GetLightSetupParams()
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const LightingParamIndices& indices = Indices();
    return {values.GetVectorParam(indices.vectors[kLightingWorldSpaceLightPos0]),
            values.GetVectorParam(indices.vectors[kLightingLightColor0]),
            values.GetMatrixParam(indices.lightMatrix)};
}

float* GetWorldToShadowMatrixParam(int cascade)
{
    // cascade must be 0 to 3, the range of the four-entry index table.
    return GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(Indices().worldToShadow[cascade]);
}
