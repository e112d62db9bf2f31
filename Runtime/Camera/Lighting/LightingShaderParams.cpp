#include "Runtime/Camera/Lighting/LightingShaderParams.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const char* const kLightingVectorNames[kLightingVectorCount] = {
    "_WorldSpaceLightPos0", "_LightColor0",      "zelta_SHAr",
    "zelta_SHAg",           "zelta_SHAb",        "zelta_SHBr",
    "zelta_SHBg",           "zelta_SHBb",        "zelta_SHC",
    "zelta_4LightPosX0",    "zelta_4LightPosY0", "zelta_4LightPosZ0",
    "zelta_4LightAtten0",   "zelta_LightColor0"};

struct LightingParamIndices
{
    int vectors[kLightingVectorCount];
    int lightMatrix;
    LightingParamIndices()
    {
        for (int i = 0; i < kLightingVectorCount; ++i)
            GetBuiltinVectorParamIndex(kLightingVectorNames[i], vectors[i]);
        GetBuiltinMatrixParamIndex("_LightMatrix0", lightMatrix);
    }
};

const LightingParamIndices& Indices()
{
    static const LightingParamIndices indices;
    return indices;
}
} // namespace

float* GetLightingVector(LightingVector which, int offset)
{
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(Indices().vectors[which] + offset);
}

float* GetLightMatrixParam()
{
    return GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(Indices().lightMatrix);
}
