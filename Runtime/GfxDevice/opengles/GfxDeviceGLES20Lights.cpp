/*
 * Converts lights into the built-in vectors that shader programs read, with positions and
 * directions in eye space. SetLight uses the view matrix current at the call, so the view must be
 * set first, and a later change of view does not update stored lights. DisableLights sets the
 * light count and blanks the slots from there on. The count and the light types also feed the
 * fixed-function program key.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cmath>

namespace
{
void SetVector(float* out, float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}
} // namespace

void GfxDeviceGLES20::DisableLights(int firstLight)
{
    m_LightCount = std::min(firstLight, GetGraphicsCaps().maxLights);
    // The first free slot equals the number of lights in use: 2 keeps slots 0 and 1 and blanks the
    // rest. A negative value blanks them all.
    for (int i = std::max(firstLight, 0); i < kMaxLights; ++i)
    {
        SetVector(m_BuiltinParamValues.GetVectorParam(kShaderVecLightColor0 + i), 0, 0, 0, 0);
        SetVector(m_BuiltinParamValues.GetVectorParam(kShaderVecLightPosition0 + i), 0, 0, 1, 0);
    }
}

void GfxDeviceGLES20::SetLight(int index, const GfxVertexLight& light)
{
    if (index < 0 || index >= kMaxLights)
        return;
    m_LightTypes[index] = light.type;
    Matrix4x4f view;
    std::copy(GetViewMatrix(), GetViewMatrix() + 16, view.m_Data);

    float* spotDirection = m_BuiltinParamValues.GetVectorParam(kShaderVecLightSpotDirection0 + index);
    if (light.spotAngle <= 0.0f)
        SetVector(spotDirection, 0, 0, 1, 0);
    else
    {
        // Transformed as a vector, so the view's translation has no effect, then negated to point
        // back towards the light.
        const Vector3f d = view.MultiplyVector3(
            Vector3f(light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]));
        SetVector(spotDirection, -d.x, -d.y, -d.z, 0);
    }

    float* position = m_BuiltinParamValues.GetVectorParam(kShaderVecLightPosition0 + index);
    const Vector3f p(light.position[0], light.position[1], light.position[2]);
    if (light.type == kLightDirectional)
    {
        const Vector3f d = view.MultiplyVector3(p);
        // The fourth component tells the kinds apart: 0 marks a direction towards the light, 1 a
        // position.
        SetVector(position, -d.x, -d.y, -d.z, 0);
    }
    else
    {
        const Vector3f v = view.MultiplyPoint3(p);
        SetVector(position, v.x, v.y, v.z, 1);
    }

    std::copy(light.color, light.color + 4,
              m_BuiltinParamValues.GetVectorParam(kShaderVecLightColor0 + index));

    // The cone's cosines for the programs' spot falloff: x the cosine of the half angle, y one over the
    // width of the falloff band.
    float* atten = m_BuiltinParamValues.GetVectorParam(kShaderVecLightAtten0 + index);
    // No cosine is below -1, so no direction falls outside the cone.
    if (light.spotAngle <= 0.0f)
        SetVector(atten, -1, 1, light.quadAtten, light.range * light.range);
    else
    {
        // For 60 degrees, outer is cos 30 = 0.866 and the inner edge cos 15 = 0.966, so y is about
        // 10.
        const float angle = light.spotAngle * float(M_PI) / 180.0f;
        const float outer = std::cos(angle * 0.5f);
        const float band = std::cos(angle * 0.25f) - outer;
        SetVector(atten, outer, band != 0.0f ? 1.0f / band : 1.0f, light.quadAtten,
                  light.range * light.range);
    }
}

void GfxDeviceGLES20::SetAmbient(const float ambient[4])
{
    std::copy(ambient, ambient + 4, m_BuiltinParamValues.GetVectorParam(kShaderVecLightModelAmbient));
}
