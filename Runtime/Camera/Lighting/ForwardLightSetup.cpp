/*
 * Writes the lights chosen for an object into shader parameters, device vertex lights and the
 * scissor rectangle. The base pass takes its SH, vertex lights and main light from a
 * ForwardLightsBlock, and each additive pass takes one light with a scale. ForwardAddLightSetups
 * and LightScissorCache do the same work as the plain functions but remember recent results, which
 * hold for as long as the lights and the viewport stay unchanged. The parameters and keywords are
 * shared state that outlives a call, so unused ones are cleared where an old value would show.
 */
#include "Runtime/Camera/Lighting/ForwardLightSetup.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Camera/Lighting/SphericalHarmonicsLighting.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <algorithm>
#include <cstring>

namespace
{
void SetVector(float* target, float x, float y, float z, float w)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
    target[3] = w;
}

// The four-light vectors of the base pass: positions by component, attenuations and colours.
void SetFourVertexLights(const ForwardLightsBlock& block)
{
    // The block's light list holds the additive lights first and the vertex lights after them, so
    // the additive ones are skipped.
    Light* const* lights = block.GetLights() + block.addLightCount;
    const int count = block.vertexLightCount;
    float* posX = GetLightingVector(kLighting4LightPosX0);
    float* posY = GetLightingVector(kLighting4LightPosY0);
    float* posZ = GetLightingVector(kLighting4LightPosZ0);
    float* atten = GetLightingVector(kLighting4LightAtten0);
    for (int i = 0; i < kMaxForwardVertexLights; ++i)
    {
        float* color = GetLightingVector(kLightingVertexLightColor0, i);
        // Unused slots get a black colour, so they add no light, and the values of the previous
        // object do not stay behind.
        if (i >= count)
        {
            posX[i] = posY[i] = posZ[i] = 0.0f;
            atten[i] = 1.0f;
            SetVector(color, 0, 0, 0, 0);
            continue;
        }
        const Light& light = *lights[i];
        const Vector3f& position = light.GetWorldPosition();
        // The positions are stored by component: light 2 at (1, 5, 9) writes 1 to posX[2], 5 to
        // posY[2] and 9 to posZ[2].
        posX[i] = position.x;
        posY[i] = position.y;
        posZ[i] = position.z;
        atten[i] = light.GetQuadraticAttenuation();
        float fade = 1.0f;
        // A point or spot light fading out of the pixel lights is listed first among the vertex
        // lights, and gets here what its pixel pass leaves over: a blend of 0.7 gives 0.3.
        if (i == 0 && block.lastAddLightBlend != 1.0f)
            fade = 1.0f - block.lastAddLightBlend;
        else if (i == count - 1)
            fade = block.lastVertexLightBlend;
        const ColorRGBAf c = GammaToActiveColorSpace(light.GetColor());
        const float scale = 2.0f * light.GetIntensity() * fade;
        SetVector(color, c.r * scale, c.g * scale, c.b * scale, c.a * scale);
    }
}

// "_WorldSpaceLightPos0": the direction towards a directional light, the position of another.
void GetLightPosition(const Light& light, float* position)
{
    if (light.GetType() == kLightDirectional)
    {
        // The light shines along its forward axis, so the direction towards it is the negative.
        // The last component tells the two kinds apart: 0 for a direction, 1 for a position.
        const Vector3f toLight = -light.GetWorldForward();
        SetVector(position, toLight.x, toLight.y, toLight.z, 0.0f);
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        SetVector(position, p.x, p.y, p.z, 1.0f);
    }
}

void SetLightPositionAndMatrix(const Light& light, const LightSetupParams& params)
{
    GetLightPosition(light, params.position);
    // A directional light without a cookie has no light matrix: the parameter keeps its value.
    if (const Matrix4x4f* matrix = light.GetCachedLightMatrix())
        std::memcpy(params.matrix, matrix->GetPtr(), sizeof(float) * 16);
    light.SetLightKeyword();
}
} // namespace

// Sets the whole base pass from one block. The block's light pointers must still be valid, since
// the lights are read here.
void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    SetSHConstants(block.sh);
    static const int vertexLightKeyword = GetShaderKeywordIndex("VERTEXLIGHT_ON");
    if (block.vertexLightCount > 0)
    {
        SetFourVertexLights(block);
        EnableShaderKeyword(g_ShaderKeywords, vertexLightKeyword);
    }
    else
    {
        // The keyword set is global, so an earlier object's vertex lights would otherwise leave it
        // switched on for this one.
        DisableShaderKeyword(g_ShaderKeywords, vertexLightKeyword);
    }
    const LightSetupParams params = GetLightSetupParams();
    if (block.mainLight == nullptr)
    {
        // A black colour switches the main light off for the shader. The light matrix and the
        // light keyword are not touched on this path.
        SetVector(params.position, 0, 0, 0, 0);
        SetVector(params.color, 0, 0, 0, 0);
        return;
    }
    SetLightPositionAndMatrix(*block.mainLight, params);
    block.mainLight->SetLightColorAndTexture(1.0f, params.color);
}

void SetupForwardAddLight(Light& light, float scale)
{
    const LightSetupParams params = GetLightSetupParams();
    SetLightPositionAndMatrix(light, params);
    light.SetLightColorAndTexture(scale, params.color);
}

// Looks the light up by address among up to four remembered entries. A hit reuses position, matrix
// and texture without noticing changes to the light, which is why Clear has to be called once a
// light may have changed.
void ForwardAddLightSetups::Setup(Light& light, float scale)
{
    // The parameter pointers are fetched once and are kept even across Clear.
    if (!m_HasParams)
    {
        m_Params = GetLightSetupParams();
        m_HasParams = true;
    }
    const Entry* found = nullptr;
    for (int i = 0; i < m_Count && found == nullptr; ++i)
        if (m_Entries[i].light == &light)
            found = &m_Entries[i];
    if (found == nullptr)
    {
        // The entries are filled in a ring: a fifth different light overwrites entry 0, the one
        // written longest ago. The count stops at four.
        Entry& entry = m_Entries[m_Next];
        m_Next = (m_Next + 1) % kEntryCount;
        m_Count = std::min(m_Count + 1, kEntryCount);
        entry.light = &light;
        GetLightPosition(light, entry.position);
        const Matrix4x4f* matrix = light.GetCachedLightMatrix();
        entry.hasMatrix = matrix != nullptr;
        if (matrix != nullptr)
            std::memcpy(entry.matrix, matrix->GetPtr(), sizeof(entry.matrix));
        entry.texture = light.ResolveLightTexture();
        found = &entry;
    }
    std::memcpy(m_Params.position, found->position, sizeof(found->position));
    // Without a matrix the shader parameter keeps its value, just as in SetLightPositionAndMatrix.
    if (found->hasMatrix)
        std::memcpy(m_Params.matrix, found->matrix, sizeof(found->matrix));
    // Keyword and colour are not remembered: the keyword is shared state that other lights change,
    // and the scale can differ from object to object.
    light.SetLightKeyword();
    // As Light::SetLightColorAndTexture, without resolving the texture and finding its property each time.
    light.SetLightColor(scale, m_Params.color);
    if (found->texture != nullptr)
    {
        ShaderPropertySheet& globals = GetGlobalProperties();
        const FastPropertyName name = Light::GetLightTextureName();
        if (m_LightTexture == nullptr)
            m_LightTexture = &globals.GetOrCreateTexEnv(name);
        // Pass after pass binds the same texture (every point light's attenuation texture): assigning it
        // again would change nothing unless something else assigned another in between.
        if (m_AssignedTexture != found->texture || m_LightTexture->texEnv->GetTexture() != found->texture)
        {
            globals.SetTexture(name, *m_LightTexture, found->texture);
            m_AssignedTexture = found->texture;
        }
    }
}

void SetupVertexLights(int count, Light* const* lights)
{
    // Ten lights on a device with a maximum of 8 set lights 0 to 7, in list order. Unlike
    // SetupVertexLightsWithAmbient, this one needs the pointers it reaches to be non-null.
    const int n = std::min(count, GetGraphicsCaps().maxLights);
    for (int i = 0; i < n; ++i)
        lights[i]->SetAsVertexLight(i);
    GetGfxDevice().DisableLights(n);
}

void SetupVertexLightsWithAmbient(int count, Light* const* lights)
{
    GfxDevice& device = GetGfxDevice();
    // The colour is converted before it is halved; halving the gamma value first would give a
    // different result in linear space. Alpha is not halved.
    ColorRGBAf ambient = GammaToActiveColorSpace(GetRenderSettings().GetAmbientLight());
    ambient.r *= 0.5f;
    ambient.g *= 0.5f;
    ambient.b *= 0.5f;
    device.SetAmbient(ambient.GetPtr());
    const int maxLights = GetGraphicsCaps().maxLights;
    int used = 0;
    // The device index advances for non-null entries alone: a list of A, null, B sets A as light 0
    // and B as light 1, and the lights are then disabled from 2 on.
    for (int i = 0; i < count && used < maxLights; ++i)
        if (lights[i] != nullptr)
            lights[i]->SetAsVertexLight(used++);
    device.DisableLights(used);
}

namespace
{
// Whole pixels by rounding both edges, so that neighbouring rectangles share their edge pixels.
void RoundScissorRect(const float rect[4], int out[4])
{
    const int x = RoundfToInt(rect[0]);
    const int y = RoundfToInt(rect[1]);
    // The far edge is rounded, not the width. From x 10.4 with width 5.2 the edges are 10 and 16,
    // so the width is 6; a neighbour starting at 15.6 also starts at pixel 16. Rounding the width
    // to 5 would leave a gap of one pixel.
    const int right = RoundfToInt(rect[0] + rect[2]);
    const int top = RoundfToInt(rect[1] + rect[3]);
    out[0] = x;
    out[1] = y;
    out[2] = right - x;
    out[3] = top - y;
}

// A light's scissor in pixels from the bottom-left corner, set in the device's own orientation.
void SetDeviceLightScissor(const int pixels[4])
{
    GfxDevice& device = GetGfxDevice();
    const RectInt rect = FlipScreenRectForTarget(device, {pixels[0], pixels[1], pixels[2], pixels[3]});
    device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
}
} // namespace

void SetOrDisableScissor(bool enable, const float rect[4])
{
    GfxDevice& device = GetGfxDevice();
    if (!enable)
    {
        device.DisableScissor();
        return;
    }
    int pixels[4];
    RoundScissorRect(rect, pixels);
    // The rectangle goes to the device as given, without the flip that light rectangles get in
    // SetDeviceLightScissor.
    device.SetScissorRect(pixels[0], pixels[1], pixels[2], pixels[3]);
}

void GetLightScissorPixels(const float rect[4], const int viewport[4], bool noOffset, int out[4])
{
    // With the viewport (100, 50, 800, 600), the rectangle (0.25, 0.5, 0.5, 0.25) becomes (200,
    // 300, 400, 150), and (300, 350, 400, 150) once the offset is added. Rounding comes last, so
    // that it sees the final edges.
    float pixels[4] = {rect[0] * float(viewport[2]), rect[1] * float(viewport[3]),
                       rect[2] * float(viewport[2]), rect[3] * float(viewport[3])};
    if (!noOffset)
    {
        pixels[0] += float(viewport[0]);
        pixels[1] += float(viewport[1]);
    }
    RoundScissorRect(pixels, out);
}

void SetLightScissorRect(const float rect[4], const int viewport[4], bool noOffset)
{
    int pixels[4];
    GetLightScissorPixels(rect, viewport, noOffset, pixels);
    SetDeviceLightScissor(pixels);
}

LightScissorCache::LightScissorCache(const int viewport[4])
{
    // The viewport is copied, so the caller's array need not outlive the cache; a changed viewport
    // needs a new cache.
    std::memcpy(m_Viewport, viewport, sizeof(m_Viewport));
}

void LightScissorCache::Set(const float rect[4])
{
    const Entry* found = nullptr;
    // Comparing bits can miss for equal values such as 0 and -0, which merely costs a
    // recomputation.
    for (int i = 0; i < m_Count && found == nullptr; ++i)
        if (std::memcmp(m_Entries[i].rect, rect, sizeof(float) * 4) == 0)
            found = &m_Entries[i];
    if (found == nullptr)
    {
        Entry& entry = m_Entries[m_Next];
        // Alternates between 0 and 1, so the older of the two entries is replaced.
        m_Next = 1 - m_Next;
        m_Count = std::min(m_Count + 1, 2);
        std::memcpy(entry.rect, rect, sizeof(entry.rect));
        GetLightScissorPixels(rect, m_Viewport, false, entry.pixels);
        found = &entry;
    }
    // The flip for the target is done at each call and is not part of the remembered pixels.
    SetDeviceLightScissor(found->pixels);
}
