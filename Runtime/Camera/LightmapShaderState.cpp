/*
 * Turns a renderer's lightmap index into global shader state in two stages: keywords first, then
 * textures and constants on the device. The keywords are written on every call, bound or not, so a
 * draw cannot inherit the lightmap variant of the renderer before it. Textures and vectors are
 * written only for a bound entry, since the no-lightmap variant is selected otherwise.
 */
#include "Runtime/Camera/LightmapShaderState.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <cstring>

namespace
{
// Keeps exactly one keyword of the pair on, whatever the set held before.
void SetKeywordPair(int onKeyword, int offKeyword, bool on)
{
    if (on)
    {
        EnableShaderKeyword(g_ShaderKeywords, onKeyword);
        DisableShaderKeyword(g_ShaderKeywords, offKeyword);
    }
    else
    {
        EnableShaderKeyword(g_ShaderKeywords, offKeyword);
        DisableShaderKeyword(g_ShaderKeywords, onKeyword);
    }
}

// An unset optional lightmap samples the built-in black texture, which is also what the lightmap
// environments hold before any lightmap is bound: black adds no light.
void AssignLightmapTexEnv(BuiltinShaderParamValues& values, int texEnvIndex, PPtr<Texture2D> texture)
{
    Texture2D* assigned = texture.IsNull() ? GetBuiltinBlackTexture() : static_cast<Texture2D*>(texture);
    values.texEnvs[texEnvIndex]->AssignTexture(assigned, nullptr, -1);
}
} // namespace

bool ApplyLightmapShaderState(const LightmapSettings& settings, int lightmapIndex,
                              const Vector4f& scaleOffset, bool setMatrix)
{
    const std::vector<LightmapData>& lightmaps = settings.GetLightmaps();
    // The tests run left to right, so the list is indexed only once the index is known to lie
    // inside it.
    const bool bound = lightmapIndex >= 0 && size_t(lightmapIndex) < lightmaps.size() &&
                       !lightmaps[lightmapIndex].m_Lightmap.IsNull();
    SetKeywordPair(kKeywordLightmapOn, kKeywordLightmapOff, bound);
    if (!bound)
    {
        SetKeywordPair(kKeywordDirLightmapOn, kKeywordDirLightmapOff, false);
        return false;
    }
    SetKeywordPair(kKeywordDirLightmapOn, kKeywordDirLightmapOff,
                   settings.GetLightmapsMode() == LightmapSettings::kDirectionalLightmapsMode);

    const LightmapData& entry = lightmaps[lightmapIndex];
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    AssignLightmapTexEnv(values, kShaderTexEnvZeltaLightmap, entry.m_Lightmap);
    AssignLightmapTexEnv(values, kShaderTexEnvZeltaLightmapInd, entry.m_IndirectLightmap);
    AssignLightmapTexEnv(values, kShaderTexEnvZeltaLightmapThird, entry.m_ThirdLightmap);

    const float st[4] = {scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w};
    std::memcpy(values.GetVectorParam(kShaderVecLightmapST), st, sizeof(st));
    // The matrix does the same mapping as the vector, uv * scale + offset, with the offset in the
    // fourth column. For (0.5, 0.5, 0.25, 0), u = 1 becomes 0.5 + 0.25 = 0.75.
    if (setMatrix)
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix.Get(0, 0) = scaleOffset.x;
        matrix.Get(1, 1) = scaleOffset.y;
        matrix.Get(0, 3) = scaleOffset.z;
        matrix.Get(1, 3) = scaleOffset.w;
        std::memcpy(values.GetMatrixParam(kShaderMatLightmap), matrix.GetPtr(), sizeof(float) * 16);
    }
    return true;
}
